// Opening the SQL connector at its first use.
#include "files/databases/sqlgatelib.h"

#include <iterator>

#include "dynlib/dynlib.h"

// Holds one process-wide table of connector functions. A single macro list yields both the symbol
// names looked up and the members filled, so a function is added in one place; the pointers stay
// null until a load fills them.
SqlGateApi sqlgate;

namespace {

constexpr const char* SYMBOLS[] = {
#define ORVEX_SQLGATE_NAME(name) #name,
    ORVEX_SQLGATE_FUNCTIONS(ORVEX_SQLGATE_NAME)
#undef ORVEX_SQLGATE_NAME
};

// Relies on a[] following the order of SYMBOLS.
bool fill(void* const* a, std::string*) {
    size_t i = 0;
#define ORVEX_SQLGATE_SET(name) sqlgate.name = reinterpret_cast<decltype(sqlgate.name)>(a[i++]);
    ORVEX_SQLGATE_FUNCTIONS(ORVEX_SQLGATE_SET)
#undef ORVEX_SQLGATE_SET
    return true;
}

DynLibrary& library() {
    static DynLibrary lib({dynlibProgramFolder() + ORVEX_SQLGATE_LIBRARY_NAME, ORVEX_SQLGATE_LIBRARY,
                           ORVEX_SQLGATE_LIBRARY_NAME},
                          SYMBOLS, std::size(SYMBOLS), fill, true);
    return lib;
}

} // namespace

bool sqlgateLoad(std::string* why) { return library().load(why); }

bool sqlgateLoaded() { return library().loaded(); }
