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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzzH5ChildrenInstall();
    const std::string& path = fuzzFilePath("hdf5");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    if (CompSession* s = fuzzH5Compiled(data[0], path)) s->run(); // each program closes what it opened
    fuzzH5ChildrenCheck();
    return 0;
}
