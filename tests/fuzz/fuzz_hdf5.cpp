// Fuzz target: the HDF5 built-ins that read, on arbitrary file contents: whole and partial blocks
// (h5read), attributes of numbers and texts (h5readAttribute), and handles opened for reading
// with their queries, names and rows (h5open, rowsf, colsf, vartypef, getnamef, readr). The
// reader of each file runs in a forked child of this target (h5child.h): the reader's request
// handling and the interpreter's side of the exchange both run under the sanitizers and in the
// coverage.
// Input: a selector byte (the program), then the file's bytes.
// Not the writers, which open a file in-process only after it opened cleanly in a reader.
#include <cstdint>
#include <cstdio>
#include <string>

#include "complisting.h"
#include "fuzzinput.h"
#include "h5child.h"

namespace {

// With F for the file's path; the seeds hold a set /x and a set /g1/g2/x.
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

std::string programFor(const char* program, const std::string& path) {
    std::string out;
    for (const char* p = program; *p; ++p) {
        if (*p == 'F' && (p == program || p[-1] == '(')) out += "\"" + path + "\"";
        else out += *p;
    }
    return out + " closeall;\n";
}

// One session for every input: each program closes what it opened.
CompSession& session() {
    static CompSession s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzH5ChildrenInstall();
    CompSession& s = session();
    const std::string& path = fuzzFilePath("hdf5");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    s.resetProgram();
    if (s.compileText(programFor(programs[data[0] % PROGRAM_COUNT], path).c_str()) == 0 && s.cp->code) s.run();
    fuzzH5ChildrenCheck();
    return 0;
}
