// Opening ReadStat at its first use.
#include "rsbridge/rslib.h"

#include <iterator>

#include "dynlib/dynlib.h"

// Binds the ReadStat functions at run time: one macro list yields the symbol names and, in the
// same order, the members that fill assigns.
ReadStatApi readstat;

namespace {

constexpr const char* SYMBOLS[] = {
#define ORVEX_READSTAT_NAME(name) "readstat_" #name,
    ORVEX_READSTAT_FUNCTIONS(ORVEX_READSTAT_NAME)
#undef ORVEX_READSTAT_NAME
};

bool fill(void* const* a, std::string*) {
    size_t i = 0;
#define ORVEX_READSTAT_SET(name) readstat.name = reinterpret_cast<decltype(readstat.name)>(a[i++]);
    ORVEX_READSTAT_FUNCTIONS(ORVEX_READSTAT_SET)
#undef ORVEX_READSTAT_SET
    return true;
}

} // namespace

bool readstatLoad(std::string* why) {
    // Built once, even under concurrent first calls; later calls reuse the same object.
    static DynLibrary lib({ORVEX_READSTAT_LIBRARY, ORVEX_READSTAT_LIBRARY_NAME}, SYMBOLS, std::size(SYMBOLS), fill);
    return lib.load(why);
}
