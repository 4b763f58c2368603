// The HDF5 fuzz targets' programs.
#include "h5programs.h"

#include "complisting.h"
#include "fuzzrun.h"

namespace {

// With F for the file's path.
const char* const programs[] = {
    "x = h5read(F, \"/x\");",
    "x = h5read(F, \"/x\", 2|1, 1|0); y = h5read(F, \"/g1/g2/x\", 2|2, 1|1);",
    "a = h5readAttribute(F, \"/x\", \"units\"); b = h5readAttribute(F, \"/x\", \"scale\");",
    "a = h5readAttribute(F, \"/x\", \"headers\"); b = h5readAttribute(F, \"/x\", \"types\");",
    // The default names of a set of very many columns take as long as there are columns.
    ("f = h5open(F, \"/x\", \"read\"); n = rowsf(f) + colsf(f); t = vartypef(f);"
     " if colsf(f) <= 4096; h = getnamef(f); endif; x = readr(f, 2); x = readr(f, 1000); call close(f);"),
    "trap 1; x = h5read(F, \"/g1/g2/x\"); a = h5readAttribute(F, \"/g1/g2/x\", \"units\"); trap 0;",
};
constexpr size_t PROGRAM_COUNT = sizeof programs / sizeof programs[0];

} // namespace

std::string fuzzH5Program(uint8_t selector, const std::string& path) {
    const char* program = programs[selector % PROGRAM_COUNT];
    std::string out;
    for (const char* p = program; *p; ++p) {
        if (*p == 'F' && (p == program || p[-1] == '(')) out += "\"" + path + "\"";
        else out += *p;
    }
    return out + " closeall;\n";
}

CompSession* fuzzH5Compiled(uint8_t selector, const std::string& path) {
    return fuzzCompiledOnce(fuzzH5Program(selector, path));
}

// A file (or a reader) may claim a set of any size, and reading it whole allocates what it claims,
// as it should: past 64 MB a block's allocation fails as the machine's memory would and the
// built-in says so (and no input spends its time clearing a claimed block), instead of the fuzzer
// taking the claim for a fault of the reading code. An operator new past it still fails the
// target: no count may be allocated before what it counts arrives.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "max_allocation_size_mb=64:allocator_may_return_null=1";
}
