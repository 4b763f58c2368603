// Correctly rounded binary-to-decimal digits of a double and their layout as e, f and g text.
// Not the printf-style engine (cfmt.h) that pads, signs and places these texts.
#pragma once

#include <cstdint>

// Digits of |x| rounded to nearest, ties to even: mode 2 at most ndigits significant digits,
// mode 3 digits up to ndigits places after the point; trailing zeros removed. The value is
// 0.d1d2d3... x 10^decpt. Zero (also a value rounded away) gives "0" with decpt 1; an infinity
// "Infinity" and a NaN "NaN" with decpt 9999. Null when out of memory; free with freedtoa.
char* dtoa(double x, int32_t mode, int32_t ndigits, int32_t* decpt, int32_t* sign, char** rve);
void freedtoa(char* s);

// The unsigned text of x under conversion e, f, g, E, F or G with precision p, as printf writes
// it without the alternate flag; a new block (caller frees) or null when out of memory.
char* dblToText(double x, char conversion, int32_t p);
// The same text written with its terminator into out when it fits cap bytes; its length
// either way (without the terminator), UINT64_MAX when the digits cannot be made.
uint64_t dblToTextInto(double x, char conversion, int32_t p, char* out, uint64_t cap);

// Decimal places beyond which a double has no further non-zero digits (2^-1074 has 1074).
constexpr int32_t DTOA_MAX_FRACTION_DIGITS = 1100;
// Significant digits beyond which every double's exact expansion has ended (at most 767).
constexpr int32_t DTOA_MAX_SIGNIFICANT_DIGITS = 800;
