// Classification of a double's bit pattern for the number formatter.
// Not a test for missing values alone; every NaN-coded value falls in the quiet-NaN class.
#include "values/dblclassify.h"

#include <bit>
#include <cstring>

constexpr uint32_t DBL_SIGN = 0x80000000u;
constexpr uint32_t DBL_EXP_HIGH = 0x7ff00000u;   // exponent bits of the high word
constexpr uint32_t DBL_HIGH16_QNAN = 0x7ff0u;    // above this (sign cleared): a top mantissa bit set

int32_t dblClassify(const double* x) {
    uint64_t bits;
    std::memcpy(&bits, x, sizeof bits);
    uint32_t w = uint32_t(bits >> 32);
    uint32_t l = uint32_t(bits);
    uint32_t h = w >> 16;
    int32_t sign = (w & DBL_SIGN) ? -1 : 1;
    uint32_t exp = w & DBL_EXP_HIGH;

    if ((h & 0x7fffu) > DBL_HIGH16_QNAN) return DBL_CLASS_QNAN;
    if (exp == DBL_EXP_HIGH) {
        if ((w & ~DBL_SIGN) == DBL_EXP_HIGH && l == 0) return sign * DBL_CLASS_INF;
        return sign * DBL_CLASS_OTHER_NAN;
    }
    if (exp != 0) return sign * DBL_CLASS_NORMAL;
    if ((w & ~DBL_SIGN) != 0 || l != 0) return sign * DBL_CLASS_SUBNORMAL;
    return DBL_CLASS_ZERO;
}
