// Fuzz target: opening arbitrary files as data sets (v96, v92, a .dat/.dht pair, matrix files of
// every layout), then querying, reading, seeking and writing their rows through programs.
// Input: a selector byte (bits 0-1 the files: .dat alone, .dat with a .dht, .fmt; bits 2-3 the
// open mode), for the pair two bytes of the .dht's length, then the files' bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "complisting.h"
#include "fuzzrun.h"

namespace {

// Kept to the very end: the exit handler that removes the files still reads it.
const std::string& stem() {
    static const std::string* path = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* p = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-dataset-" +
                                  std::to_string(getpid()));
        std::atexit([] {
            for (const char* ext : {".dat", ".dht", ".fmt"}) std::remove((stem() + ext).c_str());
        });
        return p;
    }();
    return *path;
}

void writeFile(const std::string& path, const uint8_t* p, size_t n) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (n) std::fwrite(p, 1, n, f);
        std::fclose(f);
    }
}

// Each program is compiled once (its file's path is the same for every input) and closes what it
// opened.
void runProgram(const std::string& text) {
    if (CompSession* s = fuzzCompiledOnce(text)) s->run();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t sel = data[0];
    const uint8_t* p = data + 1;
    size_t n = size - 1;
    const int files = sel % 4 == 3 ? 0 : sel % 4;
    std::string path = stem() + (files == 2 ? ".fmt" : ".dat");
    for (const char* ext : {".dat", ".dht", ".fmt"}) std::remove((stem() + ext).c_str());
    if (files == 1) {
        size_t dht = n >= 2 ? size_t(p[0] | p[1] << 8) : 0;
        p += n >= 2 ? 2 : n;
        n -= n >= 2 ? 2 : n;
        if (dht > n) dht = n;
        writeFile(stem() + ".dht", p, dht);
        p += dht;
        n -= dht;
    }
    writeFile(path, p, n);
    static const char* const modes[] = {"", " for append", " for update", " for read"};
    const std::string open = "closeall; open f = \"" + path + "\"" + modes[(sel >> 2) % 4];
    const std::string bodies[] = {
        " varindx 3; print rowsf(f) colsf(f) typef(f) iscplxf(f);",
        "; x = getnamef(f); y = vartypef(f);",
        "; x = readr(f, 3); s = seekr(f, 2); x = readr(f, 1000); s = seekr(f, -1); s = seekr(f, 0);",
        "; if colsf(f) < 64; s = writer(f, ones(2, colsf(f))); s = seekr(f, 1); s = writer(f, 1e6*ones(1, colsf(f)));"
        " endif; s = close(f); open f = \"" + path + "\"; x = readr(f, 10);",
    };
    for (const std::string& body : bodies) runProgram(open + body + " closeall;\n");
    runProgram("x = getname(\"" + path + "\");\n");
    return 0;
}
