// Fuzz target: the HDF5 built-ins that read (h5programs.h), on arbitrary file contents. The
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
#include "h5programs.h"

namespace {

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
    if (s.compileText(fuzzH5Program(data[0], path).c_str()) == 0 && s.cp->code) s.run();
    fuzzH5ChildrenCheck();
    return 0;
}
