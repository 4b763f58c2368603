// Fuzz target: asciiconv's command language on an arbitrary command file: the settings pass, the
// INVAR and OUTVAR passes. A fatal stop is an ordinary end; messages go to /dev/null.
#include <cstdint>
#include <cstdio>
#include <string>

#include "asciiconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* quiet = std::freopen("/dev/null", "w", stdout);
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    AcSettings s;
    try {
        acPassSettings(s, text);
        acPassInvar(s, text);
        acPassOutvar(s, text);
    } catch (const AcStop&) {
    }
    return 0;
}
