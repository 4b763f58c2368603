// Opening the HDF5 library at its first use.
#include "files/hdf5/h5lib.h"

#include <cstdlib>
#include <iterator>

#include "dynlib/dynlib.h"
#include "files/hdf5/h5replace.h"

H5Api h5;

namespace {

constexpr const char* SYMBOLS[] = {
#define ORVEX_H5_NAME(name) "H5" #name,
    ORVEX_H5_FUNCTIONS(ORVEX_H5_NAME)
#undef ORVEX_H5_NAME
#define ORVEX_H5_ID_NAME(name, variable) #variable,
    ORVEX_H5_IDS(ORVEX_H5_ID_NAME)
#undef ORVEX_H5_ID_NAME
};

void closeAtExit() {
    if (!h5WriteFailed()) h5.close();
}

bool fill(void* const* a, std::string* why) {
    size_t i = 0;
#define ORVEX_H5_SET(name) h5.name = reinterpret_cast<decltype(h5.name)>(a[i++]);
    ORVEX_H5_FUNCTIONS(ORVEX_H5_SET)
#undef ORVEX_H5_SET
    // The library's own handler at exit would flush a file whose write failed once more (and has
    // crashed doing so): ours, set before the library starts, closes it only when no write failed.
    if (h5.dont_atexit() < 0 || std::atexit(closeAtExit) != 0) {
        *why = "the library's exit handling could not be set";
        return false;
    }
    unsigned major = 0, minor = 0, release = 0;
    h5.get_libversion(&major, &minor, &release);
    if (major != H5_VERS_MAJOR || minor != H5_VERS_MINOR) { // the header's types must be the library's
        *why = "version " + std::to_string(major) + "." + std::to_string(minor) + " found, " +
               std::to_string(H5_VERS_MAJOR) + "." + std::to_string(H5_VERS_MINOR) + " needed";
        return false;
    }
    if (h5.open() < 0) {
        *why = "the library did not initialise";
        return false;
    }
    h5.Eset_auto2(H5E_DEFAULT, nullptr, nullptr); // failures are reported by the built-ins
#define ORVEX_H5_ID_SET(name, variable) h5.name = *static_cast<const hid_t*>(a[i++]);
    ORVEX_H5_IDS(ORVEX_H5_ID_SET)
#undef ORVEX_H5_ID_SET
    return true;
}

} // namespace

bool h5Load(std::string* why) {
    static DynLibrary lib({ORVEX_HDF5_LIBRARY, ORVEX_HDF5_LIBRARY_NAME}, SYMBOLS, std::size(SYMBOLS), fill);
    return lib.load(why);
}
