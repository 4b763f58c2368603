// The companion library's entry point dlcsvload: 29 arguments by address, checked, turned into a
// request and the loader's blocks handed back on the C heap. Not the parser (csvload.cpp).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "csvload.h"
#include "engine/orveximport.h"
#include "rsbridge/textblock.h"

namespace {

// Column numbers and list lengths the loader takes: far above any real file's columns.
constexpr int64_t CSV_COLUMN_MAX = int64_t(1) << 20;
// Rows and lines named by an argument: what a double holds exactly.
constexpr double CSV_ROW_MAX = 9.0e15;

// A double argument as a whole number in [lo, hi]; false when absent or not one.
bool wholeArg(const void* p, double lo, double hi, int64_t* out) {
    if (!p) return false;
    const double d = *static_cast<const double*>(p);
    if (!std::isfinite(d) || d != std::floor(d) || d < lo || d > hi) return false;
    *out = int64_t(d);
    return true;
}

// A list of 1-based column numbers and its length, ascending and without repeats.
bool columnList(const void* list, const void* count, std::vector<int64_t>* out) {
    int64_t n = 0;
    if (!wholeArg(count, 0, double(CSV_COLUMN_MAX), &n)) return false;
    if (n > 0 && !list) return false;
    const auto* p = static_cast<const double*>(list);
    for (int64_t k = 0; k < n; ++k) {
        int64_t c = 0;
        if (!wholeArg(p + k, 1, double(CSV_COLUMN_MAX), &c)) return false;
        out->push_back(c);
    }
    std::sort(out->begin(), out->end());
    out->erase(std::unique(out->begin(), out->end()), out->end());
    return true;
}

// The request of arguments 5 to 19; false when one of them is missing or out of range.
bool requestOf(void* const* a, CsvRequest* req) {
    const auto* path = static_cast<const char*>(a[5]);
    const auto* delim = static_cast<const char*>(a[14]);
    const auto* quote = static_cast<const char*>(a[15]);
    int64_t type = 0, known = 0, skip = 0, header = 0, first = 0, count = 0;
    if (!path || !delim || !quote || !wholeArg(a[6], -1e9, 1e9, &type) || !wholeArg(a[7], -1, 0, &known) ||
        !wholeArg(a[16], 0, CSV_ROW_MAX, &skip) || !wholeArg(a[17], CSV_LOAD_DATA, CSV_LOAD_HEADER_FITTED, &header) ||
        !wholeArg(a[18], 0, CSV_ROW_MAX, &first) || !wholeArg(a[19], -1, CSV_ROW_MAX, &count))
        return false;
    req->path = path;
    req->importType = int(type);
    req->columnsKnown = known != 0;
    if (!columnList(a[8], a[9], &req->stringColumns) || !columnList(a[10], a[11], &req->numericColumns)) return false;
    if (!delim[0]) return false;
    req->delimiter = delim[0];
    req->quote = quote[0];
    req->skipLines = skip;
    req->headerOnly = header != CSV_LOAD_DATA;
    req->headerFitted = header == CSV_LOAD_HEADER_FITTED;
    req->firstRow = std::max<int64_t>(first, 1);
    req->rowCount = count <= 0 ? -1 : count;
    return true;
}

void putDouble(void* p, double v) {
    if (p) *static_cast<double*>(p) = v;
}

void putBlock(void* p, void* block) {
    if (p) *static_cast<void**>(p) = block;
    else std::free(block);
}

// The error tables: a heading row, then one row per error.
void putErrors(void* const* a, const std::vector<CsvError>& errors) {
    if (errors.empty()) return;
    std::vector<double> codes{0, 0, 0, 0, 0};
    std::vector<std::string> texts{"Message", "Detail"};
    for (const CsvError& e : errors) {
        codes.insert(codes.end(), {double(e.code), 0, 0, double(e.row), double(e.col)});
        texts.push_back(e.title);
        texts.push_back(e.detail);
    }
    void* codeBlock = textblockNumbers(codes);
    void* textBlock = textblockPack(texts);
    if (!codeBlock || !textBlock) {
        std::free(codeBlock);
        std::free(textBlock);
        return;
    }
    putBlock(a[2], codeBlock);
    putBlock(a[3], textBlock);
    putDouble(a[4], double(errors.size() + 1));
}

// Hands the result's blocks out; a block that cannot be had leaves its output null and fails.
int putResult(void* const* a, const CsvResult& r) {
    int status = r.status;
    const auto give = [&](void* out, void* block, bool wanted, void* countOut, double count) {
        if (wanted && !block) status = CSV_TOO_LARGE;
        putBlock(out, block);
        if (block) putDouble(countOut, count);
    };
    give(a[20], textblockPack(r.header), !r.header.empty(), a[21], double(r.header.size()));
    give(a[22], textblockNumbers(r.lookup), !r.lookup.empty(), a[23], double(r.lookupCols));
    void* strings = textblockPack(r.strings);
    give(a[24], strings, !r.strings.empty(), a[25], double(r.stringRows));
    if (strings) putDouble(a[26], double(r.stringCols));
    void* numbers = textblockNumbers(r.numbers);
    give(a[27], numbers, !r.numbers.empty(), a[28], double(r.matrixRows));
    if (numbers) putDouble(a[29], double(r.matrixCols));
    putErrors(a, r.errors);
    return status;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int dlcsvload(
    void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7, void* a8, void* a9, void* a10,
    void* a11, void* a12, void* a13, void* a14, void* a15, void* a16, void* a17, void* a18, void* a19,
    void* a20, void* a21, void* a22, void* a23, void* a24, void* a25, void* a26, void* a27, void* a28,
    void* a29) {
    // Numbered as the arguments are; a[0] is not one.
    void* const a[30] = {nullptr, a1,  a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10, a11, a12, a13, a14,
                         a15,     a16, a17, a18, a19, a20, a21, a22, a23, a24, a25, a26, a27, a28, a29};
    putDouble(a1, 0);
    for (int k : {2, 3, 20, 22, 24, 27})
        if (a[k]) *static_cast<void**>(a[k]) = nullptr;
    for (int k : {4, 21, 23, 25, 26, 28, 29}) putDouble(a[k], 0);
    CsvRequest req;
    if (!requestOf(a, &req)) {
        CsvResult bad;
        bad.status = CSV_BAD_ARGUMENTS;
        bad.errors.push_back({CSVERR_FILE, 0, 0, "Bad arguments", "dlcsvload was called with a missing or invalid argument"});
        return putResult(a, bad);
    }
    return putResult(a, csvLoad(req));
}
