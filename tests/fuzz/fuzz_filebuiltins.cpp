// Fuzz target: built-ins that read (and write back) files of formats with readers of their own,
// run from the language on arbitrary file contents: the archive's read-modify-write paths
// (oxaupdate, oxaappend, oxawritesome, oxapack, oxasave over an existing file, oxaload), getf
// and the stream line readers, the statistical-package files (Stata, SPSS, SAS transport and
// data files) and HDF5 data sets (their readers in forked children of this target, h5child.h).
// Input: a selector byte (the statement), then the file's bytes.
// Not the writers that create such files from nothing (their tests), nor the readers with
// targets of their own (archive, datasets, datafiles).
#include <cstdint>
#include <cstdio>
#include <string>

#include "complisting.h"
#include "fuzzinput.h"
#include "fuzzrun.h"
#include "h5child.h"

namespace {

struct FileCase {
    const char* extension; // the file's own, which some readers go by
    const char* program;   // with F for the file's path
    bool readOnly = false; // compiled once and run for every input: it changes nothing but its variables
};

const FileCase cases[] = {
    {".oxa", "call oxaupdate(F, 5, \"m\");"},
    {".oxa", "call oxaupdate(F, \"text\" $| \"more\", \"s\");"},
    {".oxa", "call oxaappend(F, 7~8~9, \"m\");"},
    {".oxa", "call oxawritesome(F, 1~2~3, \"m\", 2);"},
    {".oxa", "call oxapack(F);"},
    {".oxa", "vz = 3; call oxasave(F, \"vz\", 0, 1, 0);"},
    {".oxa", "call oxaload(F, 1, 0, 1, 0, 0, 1);"},
    {".bin", "x = getf(F, 0); y = getf(F, 1);", true},
    {".txt", "f = fopen(F, \"rb\"); x = fgetsa(f, 100); call fclose(f);"},
    {".txt", "f = fopen(F, \"rb\"); x = fgetsat(f, 100); y = fgets(f, 10); z = fgetst(f, 10); call fclose(f);"},
    {".dta", "x = loadd(F);", true},
    {".sav", "x = loadd(F);", true},
    {".xpt", "x = loadd(F);", true},
    {".sas7bdat", "x = loadd(F);", true},
    {".h5", "x = h5read(F, \"/x\");", true},
    {".h5", "x = h5read(F, \"/g1/g2/x\", 2|2, 3|2);", true},
};
constexpr size_t CASE_COUNT = sizeof cases / sizeof cases[0];

// The program with every F replaced by the quoted path.
std::string programFor(const FileCase& c, const std::string& path) {
    std::string out;
    for (const char* p = c.program; *p; ++p) {
        if (*p == 'F' && (p == c.program || p[-1] == '(')) out += "\"" + path + "\"";
        else out += *p;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzH5ChildrenInstall();
    const FileCase& c = cases[data[0] % CASE_COUNT];
    const std::string path = fuzzFilePath("filebuiltins") + c.extension;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    CompileOutput quiet;
    if (c.readOnly) {
        if (CompSession* s = fuzzCompiledOnce(programFor(c, path))) fuzzRun(*s);
    } else {
        CompSession s;
        if (s.compileText(programFor(c, path).c_str()) == 0) fuzzRun(s);
    }
    std::remove(path.c_str());
    fuzzH5ChildrenCheck();
    return 0;
}
