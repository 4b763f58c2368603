// Scans of source text for hosts: the second parser's scan result behind an opaque record, with
// its tokens, symbols and errors read by index as plain records. Not the scanner or the parser.
#include <new>
#include <unordered_map>
#include <vector>

#include "base/errortable.h"
#include "engine/engineerror.h"
#include "engine/handles.h"
#include "engine/orvexhost.h"
#include "parser/srcparse.h"

// Parses a text while the workspace is entered, then builds two index tables so that later reads
// take only the record and a zero-based index. Both scan entry points go through scanSource, which
// returns null on failure; a record it returns is the caller's to release with ORVEX_ScanFree. The
// tables are filled before the record is handed out, and the readers take it as const. For a null
// record the counts give -1, while the item readers fail through engFail and leave the output
// unwritten.
struct ORVEX_Scan {
    ScanResult* result;
    std::vector<int64_t> tokenSymbol; // per token: its symbol's index, -1 for none
    std::vector<int64_t> errors;      // tokens with an error number
};

namespace {

// The scan's token-to-symbol and error indices.
void indexScan(ORVEX_Scan* scan) {
    const ScanResult& r = *scan->result;
    std::unordered_map<const SymbolRecord*, int64_t> symbols;
    // Tokens refer to their symbols by address, so this map turns an address into a position in
    // symbolStore, the same index that ORVEX_ScanSymbol takes.
    for (size_t i = 0; i < r.symbolStore.size(); ++i) symbols.emplace(r.symbolStore[i].get(), int64_t(i));
    scan->tokenSymbol.reserve(r.tokens.size());
    for (size_t i = 0; i < r.tokens.size(); ++i) {
        auto it = r.tokens[i].symbol ? symbols.find(r.tokens[i].symbol) : symbols.end();
        // Every token gets an entry, with or without a symbol, so tokenSymbol stays parallel to
        // tokens and one range check covers both.
        scan->tokenSymbol.push_back(it == symbols.end() ? -1 : it->second);
        // With errors on tokens 2 and 5 the list is {2, 5}, so error 1 is token 5.
        if (r.tokens[i].error) scan->errors.push_back(int64_t(i));
    }
}

ORVEX_Scan* scanUnderLock(Workspace* ws, const char* name, const char* text, int64_t length) {
    auto* scan = new (std::nothrow) ORVEX_Scan{};
    if (!scan) return nullptr;
    scan->result = srcScanParseQuiet(ws, name, text, size_t(length));
    if (!scan->result) {
        delete scan;
        return nullptr;
    }
    try {
        indexScan(scan);
    } catch (const std::bad_alloc&) {
        // The parse result already hangs on the record, so a plain delete would leak it.
        ORVEX_ScanFree(scan);
        return nullptr;
    }
    return scan;
}

// With n = 3 the indices 0 to 2 pass; with n = 0 none does. The sign is tested before the cast to
// unsigned.
bool inside(int64_t i, size_t n) { return i >= 0 && uint64_t(i) < n; }

ORVEX_Scan* scanSource(WorkspaceHandle* wh, EngLockMode mode, const char* name, const char* text, int64_t length,
                       int32_t* busy) {
    if (engWorkspaceEnterBusy(wh, mode, busy) != 0) return nullptr; // 495 or 217 recorded
    // The workspace is already entered here, so bad arguments must still reach engWorkspaceLeave
    // below. A null pointer is reported ahead of a negative length, and a length of 0 goes on to
    // the parser.
    int32_t err = !name || !text ? ERR_NULL_POINTER : length < 0 ? ERR_INVALID_ARG : 0;
    ORVEX_Scan* scan = nullptr;
    if (err == 0) {
        scan = scanUnderLock(wh->body->ws, name, text, length);
        // A null scan is reported as out of memory, whichever step gave it.
        if (!scan) err = ERR_NOMEM;
    }
    engWorkspaceLeave(wh);
    if (err) engFail(err);
    return scan;
}

} // namespace

extern "C" ORVEX_Scan* ORVEX_ScanSource(WorkspaceHandle* wh, const char* name, const char* text, int64_t length) {
    return scanSource(wh, EngLockMode::Shared, name, text, length, nullptr);
}

extern "C" ORVEX_Scan* ORVEX_ScanSourceNoWait(WorkspaceHandle* wh, const char* name, const char* text, int64_t length,
                                              int32_t* busy) {
    return scanSource(wh, EngLockMode::SharedNoWait, name, text, length, busy);
}

extern "C" void ORVEX_ScanFree(ORVEX_Scan* scan) {
    if (!scan) return;
    srcScanResultFree(scan->result);
    delete scan;
}

extern "C" int64_t ORVEX_ScanTokenCount(const ORVEX_Scan* scan) {
    return scan ? int64_t(scan->result->tokens.size()) : -1;
}

extern "C" int64_t ORVEX_ScanSymbolCount(const ORVEX_Scan* scan) {
    return scan ? int64_t(scan->result->symbolStore.size()) : -1;
}

extern "C" int64_t ORVEX_ScanErrorCount(const ORVEX_Scan* scan) { return scan ? int64_t(scan->errors.size()) : -1; }

extern "C" int32_t ORVEX_ScanToken(const ORVEX_Scan* scan, int64_t i, ORVEX_ScanToken_s* token) {
    if (!scan || !token) return engFail(ERR_NULL_POINTER);
    if (!inside(i, scan->result->tokens.size())) return engFail(ERR_INDEX_RANGE);
    const TokenRecord& t = scan->result->tokens[size_t(i)];
    *token = ORVEX_ScanToken_s{t.text,      t.kind,        t.error,   scan->tokenSymbol[size_t(i)],
                               t.startLine, t.startColumn, t.endLine, t.endColumn};
    return 0;
}

extern "C" int32_t ORVEX_ScanSymbol(const ORVEX_Scan* scan, int64_t i, ORVEX_ScanSymbol_s* symbol) {
    if (!scan || !symbol) return engFail(ERR_NULL_POINTER);
    if (!inside(i, scan->result->symbolStore.size())) return engFail(ERR_INDEX_RANGE);
    // A symbol without an owner is reported under "main", so the host gets a name there instead of
    // null.
    const SymbolRecord& s = *scan->result->symbolStore[size_t(i)];
    *symbol = ORVEX_ScanSymbol_s{s.name, s.kind, s.scopeClass, s.scopeNumber, s.line, s.column,
                                 s.owner ? s.owner : "main"};
    return 0;
}

extern "C" int32_t ORVEX_ScanError(const ORVEX_Scan* scan, int64_t i, int64_t* token) {
    if (!scan || !token) return engFail(ERR_NULL_POINTER);
    if (!inside(i, scan->errors.size())) return engFail(ERR_INDEX_RANGE);
    *token = scan->errors[size_t(i)];
    return 0;
}
