// Views of the text holders the string built-ins read (string, string-array element, character
// element) and the bounded conversions of their numeric arguments. Internal to kernel/strings.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "values/valuecell.h"

constexpr uint64_t CHAR_ELEMENT_BYTES = 8;

// One text: characters p[0..n), not necessarily terminated. buf holds a character element's
// bytes (zero-filled behind them) when the text comes from one.
struct StrText {
    const char* p = "";
    uint64_t n = 0;
    char buf[2 * CHAR_ELEMENT_BYTES] = {};
};

// Characters of a string value (its size counts a terminator; NUL bytes inside stay).
inline uint64_t strValueLength(const ValueCell* c) { return c->data && c->cols > 1 ? uint64_t(c->cols - 1) : 0; }

inline void strFromCharElement(double d, StrText* t) {
    std::memcpy(t->buf, &d, CHAR_ELEMENT_BYTES);
    t->p = t->buf;
    t->n = 0;
    while (t->n < CHAR_ELEMENT_BYTES && t->buf[t->n]) ++t->n;
}

inline void strFromString(const ValueCell* c, StrText* t) {
    t->p = c->data ? static_cast<const char*>(c->data) : "";
    t->n = strValueLength(c);
}

inline void strFromElement(const ValueCell* c, uint64_t k, StrText* t) {
    const StrArrayEntry& e = valStrArrayEntries(c)[k];
    t->p = valStrArrayChars(c) + e.offset;
    t->n = e.length ? e.length - 1 : 0;
}

inline uint64_t strElementCount(const ValueCell* c) { return uint64_t(c->rows) * uint64_t(c->cols); }

// A scalar held in the cell or a one-element real matrix: its character element.
inline bool strCharElementOf(const ValueCell* c, StrText* t) {
    if (valType(c) == VT_SCALAR) {
        strFromCharElement(c->value, t);
        return true;
    }
    if (valType(c) == VT_MAT && c->data && !valIsComplex(c) && c->rows * c->cols == 1) {
        strFromCharElement(static_cast<const double*>(c->data)[0], t);
        return true;
    }
    return false;
}

// Largest position or length the built-ins compute with; larger values are clamped to it, far
// beyond any text, before a conversion to an integer.
constexpr double STR_POS_LIMIT = 4611686018427387904.0; // 2^62

inline int64_t strClampToInt(double x) {
    if (x > STR_POS_LIMIT) return int64_t(STR_POS_LIMIT);
    if (x < -STR_POS_LIMIT) return -int64_t(STR_POS_LIMIT);
    return int64_t(x);
}

// Rounded to the nearest integer, halves away from zero; false for NaN.
inline bool strRoundArg(double x, int64_t* out) {
    if (std::isnan(x)) return false;
    *out = strClampToInt(std::round(x));
    return true;
}

// Truncated toward zero into a 32-bit integer; false for NaN, infinities and values outside.
inline bool strTruncInt32(double x, int32_t* out) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return false;
    *out = int32_t(std::trunc(x));
    return true;
}
