// Fuzz target: the dataloop translator (torvex -T) on arbitrary source text, written to a file
// of its own and translated into another.
// Not the run of what it writes.
#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/dataloopentry.h"
#include "engine/orvex.h"
#include "fuzzinput.h"

namespace {

void discard(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        ORVEX_SetErrorOutputHook(discard);
        return true;
    }();
    (void)quiet;
    const std::string& source = fuzzFilePath("dataloop");
    const std::string output = source + ".out";
    FILE* f = std::fopen(source.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    dataloopTranslateFile(output.c_str(), source.c_str());
    std::remove(output.c_str());
    return 0;
}
