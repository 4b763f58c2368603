// Thread-local switch to the "C" locale around printf and strtod calls: the user's decimal
// comma must never reach printed numbers or numbers read from text.
#include "output/outlocale.h"

namespace {
locale_t cLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0)); // kept for the process
    return c;
}
} // namespace

OutCLocale::OutCLocale() : saved_(locale_t(0)) {
    if (locale_t c = cLocale()) saved_ = uselocale(c);
}

OutCLocale::~OutCLocale() {
    if (saved_) uselocale(saved_);
}
