// Size checks of the values that cross the embedding interface: counts that must not be negative
// and products that must not overflow, done before any block is allocated or copied.
// Not the records themselves (orvex.h) nor their operations.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/errortable.h"

constexpr uint64_t XFER_MAX_WORDS = uint64_t(1) << 58; // 2^61 bytes: far beyond any heap, never overflows
constexpr uint64_t XFER_PAIR_BYTES = 16;            // one {offset, length} pair of a string array

// a * b for non-negative counts; false when either is negative or the product leaves the bound.
inline bool xferMul(int64_t a, int64_t b, uint64_t* out) {
    if (a < 0 || b < 0) return false;
    uint64_t p;
    if (__builtin_mul_overflow(uint64_t(a), uint64_t(b), &p) || p > XFER_MAX_WORDS) return false;
    *out = p;
    return true;
}

inline bool xferAdd(uint64_t a, uint64_t b, uint64_t* out) {
    uint64_t s;
    if (__builtin_add_overflow(a, b, &s) || s > XFER_MAX_WORDS) return false;
    *out = s;
    return true;
}

// Words of a matrix: rows x cols, twice that when complex.
inline int32_t xferMatrixWords(int64_t rows, int64_t cols, int32_t complex, uint64_t* words) {
    uint64_t n;
    if (!xferMul(rows, cols, &n) || !xferMul(int64_t(n), (complex & 1) ? 2 : 1, words)) return ERR_ARG_RANGE;
    return 0;
}

// Words of an N-d array: N orders, then the elements (twice when complex).
inline int32_t xferArrayWords(int64_t dims, int64_t elements, int32_t complex, uint64_t* words) {
    uint64_t e;
    if (dims < 0 || !xferMul(elements, (complex & 1) ? 2 : 1, &e) || !xferAdd(uint64_t(dims), e, words))
        return ERR_ARG_RANGE;
    return 0;
}

// Product of the N orders leading a block, each truncated to an unsigned integer; 1 when N is 0.
inline int32_t xferArrayElements(int64_t dims, const double* orders, int64_t* elements) {
    if (dims < 0 || (dims > 0 && !orders)) return ERR_ARG_RANGE;
    uint64_t e = 1;
    for (int64_t i = 0; i < dims; ++i) {
        double o;
        memcpy(&o, orders + i, sizeof o);
        if (!(o >= 0) || o >= double(XFER_MAX_WORDS)) return ERR_ARG_RANGE;
        uint64_t oi = uint64_t(o);
        if (__builtin_mul_overflow(e, oi, &e) || e > XFER_MAX_WORDS) return ERR_ARG_RANGE;
    }
    *elements = int64_t(e);
    return 0;
}

// Words of a string: the length with its terminator, rounded up to whole words.
inline int32_t xferStringWords(int64_t length, uint64_t* words) {
    if (length < 1 || uint64_t(length) > XFER_MAX_WORDS) return ERR_ARG_RANGE;
    *words = (uint64_t(length) + 7) / 8;
    return 0;
}

// A string-array block of rows x cols pairs in words 8-byte words: every element inside the
// character area. 0, or ERR_ARG_RANGE.
inline int32_t xferStringArrayCheck(const void* data, int64_t rows, int64_t cols, int64_t words) {
    uint64_t n, table;
    if (words < 0 || uint64_t(words) > XFER_MAX_WORDS || !xferMul(rows, cols, &n) ||
        !xferMul(int64_t(n), int64_t(XFER_PAIR_BYTES), &table))
        return ERR_ARG_RANGE;
    const uint64_t bytes = uint64_t(words) * 8;
    if (table > bytes) return ERR_ARG_RANGE;
    if (n > 0 && !data) return ERR_ARG_RANGE;
    const uint64_t area = bytes - table;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t pair[2];
        memcpy(pair, p + i * XFER_PAIR_BYTES, sizeof pair);
        if (pair[0] > area || pair[1] > area - pair[0]) return ERR_ARG_RANGE;
    }
    return 0;
}
