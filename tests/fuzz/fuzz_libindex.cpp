// Fuzz target: the reader of library index files (.lcg): source-file lines, symbol lines with
// kinds and line numbers, comments, on arbitrary bytes.
// Not the library statements that write the files.
#include <cstdint>
#include <cstdio>

#include "compiler/libindex.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzFilePath("libindex");
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    LibraryIndex li{};
    libIndexReadFile(f, 0, nullptr, "", 0, &li, path.c_str(), 0); // closes f
    libIndexClear(&li);
    return 0;
}
