// Fuzz target: the archive reader on arbitrary file contents: the open and header checks, the
// directory, every entry read whole and one record read by number.
// Input: a selector byte (the record number to read alone), then the file's bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "archive/oxaaccess.h"
#include "archive/oxaread.h"
#include "core/valuecell.h"
#include "files/fileio.h"

namespace {

const std::string& filePath() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-archive-" + std::to_string(getpid());
        std::atexit([] { std::remove(filePath().c_str()); });
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    FILE* f = std::fopen(filePath().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    ValueCell name{};
    char path[1100];
    std::snprintf(path, sizeof path, "%s", filePath().c_str());
    valSetString(&name, path, std::strlen(path) + 1);
    OxaArchive a;
    if (oxaOpenArchive(&name, FILEIO_READ, &a) != 0) return 0;
    ArchiveEntry e{};
    if (oxaReadRecord(&a, data[0], &e) == 0) {
        ValueCell v{};
        if (oxaReadValue(&a, &e, &v) == 0) std::free(v.data);
    }
    if (oxaReadDirectory(&a) != 0) return 0;
    for (size_t k = 0; k < a.entries.size(); ++k) {
        if (oxaEntryAt(&a, k, &e) != 0) continue;
        ValueCell v{};
        if (oxaReadValue(&a, &e, &v) == 0) std::free(v.data);
    }
    return 0;
}
