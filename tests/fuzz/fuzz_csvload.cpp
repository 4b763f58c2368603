// Fuzz target: the companion library's CSV loader on arbitrary files and arguments.
// Input: a selector byte (delimiter, quote, import type, header call), four numbers (skipped
// lines, first row, row count, a column count), then the file's bytes. Not the importer's reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzinput.h"

extern "C" int dlcsvload(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*, void*,
                         void*, void*, void*);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t sel = in.byte();
    double skip = in.number(), first = in.number(), count = in.number(), nCols = in.number();
    const std::string text = in.text('\xff');
    const std::string& path = fuzzFilePath("csvload");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    const char* delims[] = {",", ";", "\t", " "};
    std::string delim = delims[sel & 3], quote = (sel & 4) ? "'" : "\"";
    double importType = (sel >> 3) & 1, known = (sel & 16) ? -1 : 0, header = (sel >> 5) & 1;
    double strCols[3] = {1, 3, 70000}, numCols[3] = {2, 4, 5};
    double nStr = nCols, nNum = (sel & 64) ? 3 : 0, zero = 0, unused = 0;
    double nErr = 0, nHead = 0, nLook = 0, sRows = 0, sCols = 0, mRows = 0, mCols = 0;
    void *codes = nullptr, *msgs = nullptr, *head = nullptr, *look = nullptr, *sa = nullptr, *mat = nullptr;
    // The lists hold three numbers: a longer count is the caller's fault, which no callee can see.
    if (!(nStr >= 0 && nStr <= 3)) nStr = 2;
    dlcsvload(&unused, &codes, &msgs, &nErr, const_cast<char*>(path.c_str()), &importType, &known, strCols, &nStr,
              numCols, &nNum, &zero, &zero, delim.data(), quote.data(), &skip, &header, &first, &count, &head, &nHead,
              &look, &nLook, &sa, &sRows, &sCols, &mat, &mRows, &mCols);
    for (void* p : {codes, msgs, head, look, sa, mat}) std::free(p);
    return 0;
}
