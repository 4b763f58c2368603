// libcurl, opened at the first HTTP built-in of a run, with its global state set up.
#pragma once

#include <curl/curl.h>

#include <string>

// The functions the HTTP built-ins call, by their names without the "curl_" prefix.
#define ORVEX_CURL_FUNCTIONS(X)                                                                            \
    X(global_init) X(easy_init) X(easy_setopt) X(easy_perform) X(easy_getinfo) X(easy_cleanup)             \
    X(easy_strerror) X(easy_escape) X(free)

struct CurlApi {
#define ORVEX_CURL_MEMBER(name) decltype(&::curl_##name) name;
    ORVEX_CURL_FUNCTIONS(ORVEX_CURL_MEMBER)
#undef ORVEX_CURL_MEMBER
};

// Filled by curlLoad; read only after it returned true.
extern CurlApi curl;

// Opens the library and runs its global set-up at the first call; true when both succeeded, else
// false with the reason in *why (the same at every later call).
bool curlLoad(std::string* why);
