// Fuzz target: the second parser's source scanner over arbitrary text.
// Input: the source text itself. Checks the records' invariants: the error count, bounded texts,
// positions that never run backwards.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "parser/scanresult.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char empty[] = "";
    const char* text = data ? reinterpret_cast<const char*>(data) : empty;
    ScanResult* r = srcScan(nullptr, "<fuzz>", text, size);
    if (!r) return 0;
    int32_t errors = 0;
    int64_t line = 1, column = 1;
    for (const TokenRecord& t : r->tokens) {
        if (t.error) ++errors;
        if (strlen(t.text) > static_cast<size_t>(SRC_TEXT_MAX)) abort();
        if (t.startLine < line || (t.startLine == line && t.startColumn < column)) abort();
        if (t.endLine < t.startLine || (t.endLine == t.startLine && t.endColumn < t.startColumn)) abort();
        line = t.startLine;
        column = t.startColumn;
    }
    if (errors != r->errorCount) abort();
    srcScanResultFree(r);
    return 0;
}
