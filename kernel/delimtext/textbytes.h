// Bytes that tell a text file is no plain text: NUL bytes and UTF-16 without a byte order mark.
// The rules the text readers share (the loader's reader, the preview's, asciiconv's).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

// Where NUL bytes stop the n bytes at p: *end is the offset of the first NUL (n: none). NULs
// alone after it pad the end (what a killed writer or a preallocated copy leaves) and end the
// text there: -1. A byte other than NUL after it: the NUL's offset, a fault of the file.
inline int64_t textNulStop(const char* p, uint64_t n, uint64_t* end) {
    const char* nul = n ? static_cast<const char*>(std::memchr(p, 0, n)) : nullptr;
    *end = nul ? uint64_t(nul - p) : n;
    if (!nul || std::all_of(nul, p + n, [](char c) { return c == 0; })) return -1;
    return int64_t(nul - p);
}

enum class TextUtf16 { None, Little, Big };

// UTF-16 text without a byte order mark, told by its first bytes: NULs in one byte of a pair only,
// at least one pair in two (ASCII text as UTF-16 has one in every pair).
inline TextUtf16 textUtf16(const char* p, uint64_t n) {
    constexpr uint64_t LOOK = 512; // bytes looked at
    const uint64_t pairs = std::min(n, LOOK) / 2;
    uint64_t first = 0, second = 0; // pairs with a NUL as their first, their second byte
    for (uint64_t i = 0; i < pairs; ++i) {
        first += p[2 * i] == 0;
        second += p[2 * i + 1] == 0;
    }
    if (pairs == 0 || (first && second)) return TextUtf16::None;
    if (2 * second >= pairs) return TextUtf16::Little;
    if (2 * first >= pairs) return TextUtf16::Big;
    return TextUtf16::None;
}
