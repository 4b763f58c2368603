// The error-number table, expanded from errortable.def.
// Not the reporters; they only read it.
#include "base/errortable.h"

namespace {
// The data file lists the numbers in order; this checks that none is missing or repeated.
constexpr int32_t countEntries() {
    int32_t expected = 0;
    bool inOrder = true;
#define ORVEX_ERRTEXT(num, name, text) inOrder = inOrder && (num) == expected++;
#include "base/errortable.def"
#undef ORVEX_ERRTEXT
    return inOrder ? expected : -1;
}
static_assert(countEntries() == ERR_TABLE_COUNT, "errortable.def must list 0..738 in order");
#define ORVEX_ERRTEXT(num, name, text) static_assert(name == (num), #name " must equal its number");
#include "base/errortable.def"
#undef ORVEX_ERRTEXT
} // namespace

const char* const errTable[ERR_TABLE_COUNT + 1] = {
#define ORVEX_ERRTEXT(num, name, text) text,
#include "base/errortable.def"
#undef ORVEX_ERRTEXT
    nullptr,
};

const char* errText(int32_t errnum) {
    if (errnum < 0 || errnum >= ERR_TABLE_COUNT) return "";
    return errTable[errnum];
}
