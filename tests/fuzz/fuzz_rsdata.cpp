// Fuzz target: the statistical-package layer's importer calls on arbitrary files.
// Input: a selector byte (the format's suffix, the flag), two row numbers, then the file's bytes.
// The file is opened as a context (types and value labels) and read with rs_orvex_data_ex.
// Not the interpreter's statistical-file built-ins.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzzinput.h"
#include "rsbridge/rsbridge.h"

namespace {

void labels(RsContext* ctx) {
    double *types = nullptr, *idx = nullptr;
    int32_t nt = 0, ni = 0;
    rs_orvex_context_get_header_types_extended(ctx, &types, &nt);
    rs_orvex_context_get_lookup_idxs(ctx, &idx, &ni);
    for (int32_t k = 0; k < ni; ++k) {
        double* levels = nullptr;
        void* texts = nullptr;
        int32_t nl = 0, nx = 0;
        rs_orvex_context_get_lookups(ctx, int32_t(idx[k]), &levels, &nl, &texts, &nx);
        std::free(levels);
        std::free(texts);
    }
    std::free(types);
    std::free(idx);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t sel = in.byte();
    const double range[2] = {in.number(), in.number()};
    const char* suffixes[] = {".dta", ".sav", ".por", ".sas7bdat", ".xpt"};
    const std::string path = fuzzFilePath("rsdata") + suffixes[(sel & 7) % 5];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(in.p, 1, size_t(in.end - in.p), f);
    std::fclose(f);
    void* msgs = nullptr;
    int32_t nm = 0, rows = 0, cols = 0;
    RsContext* ctx = nullptr;
    if (rs_orvex_context_open(path.c_str(), nullptr, "", &msgs, &nm, &rows, &cols, &ctx) == 0) labels(ctx);
    rs_orvex_context_close(ctx);
    std::free(msgs);
    msgs = nullptr;
    void *strings = nullptr, *header = nullptr;
    double* numbers = nullptr;
    int32_t srows = 0, scols = 0, nh = 0;
    const double textCols[2] = {2, 1}, numberCols[2] = {1, 3};
    rs_orvex_data_ex(nullptr, path.c_str(), nullptr, "", &msgs, &nm, &numbers, &rows, &cols, &strings, &srows, &scols,
                     (sel >> 3) & 1, &header, &nh, range, textCols, (sel >> 4) & 1 ? 2 : 0, numberCols,
                     (sel >> 5) & 1 ? 2 : 0, nullptr, nullptr);
    for (void* p : {msgs, strings, header, static_cast<void*>(numbers)}) std::free(p);
    std::remove(path.c_str());
    return 0;
}
