// Opening libcurl at its first use.
#include "extdata/curllib.h"

#include <iterator>

#include "dynlib/dynlib.h"

CurlApi curl;

namespace {

constexpr const char* SYMBOLS[] = {
#define ORVEX_CURL_NAME(name) "curl_" #name,
    ORVEX_CURL_FUNCTIONS(ORVEX_CURL_NAME)
#undef ORVEX_CURL_NAME
};

bool fill(void* const* a, std::string* why) {
    size_t i = 0;
#define ORVEX_CURL_SET(name) curl.name = reinterpret_cast<decltype(curl.name)>(a[i++]);
    ORVEX_CURL_FUNCTIONS(ORVEX_CURL_SET)
#undef ORVEX_CURL_SET
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        *why = "the library did not initialise";
        return false;
    }
    return true;
}

} // namespace

bool curlLoad(std::string* why) {
    static DynLibrary lib({ORVEX_CURL_LIBRARY, ORVEX_CURL_LIBRARY_NAME}, SYMBOLS, std::size(SYMBOLS), fill);
    return lib.load(why);
}
