// The "C" numeric locale that every number-to-text and text-to-number conversion runs under.
// Not a change of the process locale: only the calling thread switches, for the guard's scope.
#pragma once

#include <locale.h>

// Switches the calling thread to the "C" locale while alive, then back to what it had.
class OutCLocale {
public:
    OutCLocale();
    ~OutCLocale();
    OutCLocale(const OutCLocale&) = delete;
    OutCLocale& operator=(const OutCLocale&) = delete;

private:
    locale_t saved_;
};
