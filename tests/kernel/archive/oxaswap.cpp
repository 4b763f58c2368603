/*
 * Builds the byte-swapped archive in a copy while types, counts and offsets are read from the
 * untouched native input, so a field may be reversed before or after its value is used. The fixed
 * header gives the place of the directory, which lies behind the data, and its 144-byte entries
 * lead to the data blocks. Plain blocks are reversed word by word; sparse and structure blocks go
 * to walkers that follow the lengths stored inside them, and structure tables can nest and hold
 * sparse blocks. Offsets are used as they stand, so the input must be a whole archive in this
 * machine's order.
 */
#include "oxaswap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Copied bytewise because an offset need not be aligned for T.
template <class T> T get(const Bytes& b, size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

void rev(Bytes& b, size_t off, size_t width) { std::reverse(b.begin() + long(off), b.begin() + long(off + width)); }
void revRun(Bytes& b, size_t off, uint64_t n, size_t width) {
    for (uint64_t k = 0; k < n; ++k) rev(b, off + width * k, width);
}

// A sparse block at `at`; its end.
size_t swapSparse(Bytes& b, const Bytes& in, size_t at, bool complex, bool narrow) {
    const size_t w = narrow ? 4 : 8;
    const uint32_t content = get<uint32_t>(in, at);
    rev(b, at, 4);
    at += 4;
    revRun(b, at, 8, 4);
    const int32_t cls = get<int32_t>(in, at + 16);
    const uint64_t rows = narrow ? get<uint32_t>(in, at + 32) : get<uint64_t>(in, at + 32);
    const uint64_t cols = narrow ? get<uint32_t>(in, at + 32 + w) : get<uint64_t>(in, at + 32 + w);
    // The seventh of the eight words behind the int32 fields: 32 + 6 * 4 = 56 when narrow, 32 + 6
    // * 8 = 80 when wide.
    const uint64_t diagLen = narrow ? get<uint32_t>(in, at + 56) : get<uint64_t>(in, at + 80);
    revRun(b, at + 32, 8, w);
    at += 32 + 8 * w;
    uint64_t count = 0;
    if (content & 3) {
        count = narrow ? get<uint32_t>(in, at) : get<uint64_t>(in, at);
        // Three words are reversed but four are passed; the fourth keeps its bytes.
        revRun(b, at, 3, w);
        at += 4 * w;
    }
    if (content & 2)
        for (uint64_t i = 0; i < count; ++i) {
            const uint64_t cap = narrow ? get<uint32_t>(in, at + w) : get<uint64_t>(in, at + w);
            revRun(b, at, 3, w);
            // The head is five words, six when complex. A wide real record with cap 3 takes 40 +
            // 24 + 24 = 88 bytes in all.
            at += (narrow ? 20 : 40) + (complex ? w : 0);
            const uint64_t doubles = cap * (complex ? 2 : 1);
            revRun(b, at, doubles, 8);
            at += doubles * 8;
            revRun(b, at, cap, w);
            at += cap * w;
        }
    if (content & 4) {
        const uint64_t n = complex && cls != 5 && cls != 6 ? 2 * diagLen : diagLen;
        revRun(b, at, n, 8);
        at += n * 8;
    }
    if (content & 8) {
        revRun(b, at, rows + cols + 2, w);
        at += (rows + cols + 2) * w;
    }
    return at;
}

// A member table of n records at `at` in a structure block starting at `start`; the end of its data.
size_t swapMembers(Bytes& b, const Bytes& in, size_t start, size_t at, uint64_t n, bool narrow) {
    // The end of what has been walked so far. A nested table is looked for here, not at its
    // record's offset, so records must be taken in order.
    size_t cur = at + 96 * n;
    for (uint64_t k = 0; k < n; ++k) {
        const size_t r = at + 96 * k;
        const int32_t type = get<int32_t>(in, r + 36);
        const uint64_t size = get<uint64_t>(in, r + 64), off = get<uint64_t>(in, r + 72);
        const uint64_t rows = get<uint64_t>(in, r + 80), cols = get<uint64_t>(in, r + 88);
        for (size_t f : {36, 48, 52, 56, 60}) rev(b, r + f, 4);
        for (size_t f : {40, 64, 72, 80, 88}) rev(b, r + f, 8);
        if (type == 19) {
            cur = swapMembers(b, in, start, cur, rows * cols * uint64_t(get<int32_t>(in, r + 60)), narrow);
            continue;
        }
        if (type == 38 && off) cur = swapSparse(b, in, start + off, get<int32_t>(in, r + 56) & 1, narrow);
        // Type 38 leaves here with cur already moved; type 13 goes on, but just to move cur, as
        // its bytes have no order to reverse.
        if (type != 6 && type != 13 && type != 15 && type != 17) continue;
        if (type == 6 || type == 17) revRun(b, start + off, size, 8);
        if (type == 15) revRun(b, start + off, 2 * rows * cols, narrow ? 4 : 8);
        // Here size counts 8-byte units, while a directory entry's size is in bytes.
        cur = start + off + size * 8;
    }
    return cur;
}

void swapStruct(Bytes& b, const Bytes& in, size_t start, int32_t defs, bool narrow) {
    size_t at = start;
    uint64_t members = 0;
    for (int32_t d = 0; d < defs; ++d, at += 44) {
        // Two definitions with 3 and 1 members make 2 + 4 records of 44 bytes, so the 56-byte head
        // starts at 264.
        members += uint64_t(get<int32_t>(in, at));
        rev(b, at, 4);
        rev(b, at + 4, 4);
    }
    for (uint64_t m = 0; m < members; ++m, at += 44) {
        rev(b, at, 4);
        rev(b, at + 4, 4);
    }
    const uint64_t n = get<uint64_t>(in, at + 40) * get<uint64_t>(in, at + 48) * uint64_t(get<int32_t>(in, at + 20));
    for (size_t f : {8, 12, 16, 20}) rev(b, at + f, 4);
    for (size_t f : {24, 40, 48}) rev(b, at + f, 8);
    swapMembers(b, in, start, at + 56, n, narrow);
}

} // namespace

Bytes oxaToSwapped(const Bytes& in) {
    Bytes b = in;
    const uint32_t minusOne = 0xFFFFFFFFu;
    // All ones read the same in both byte orders.
    std::memcpy(b.data() + 20, &minusOne, 4);
    rev(b, 28, 4);
    rev(b, 32, 4);
    const int64_t count = get<int64_t>(in, 56);
    const uint64_t dataStart = get<uint32_t>(in, 64);
    const uint64_t dataSize = get<uint64_t>(in, 96);
    for (size_t off : {0, 4, 24}) rev(b, 40 + off, 4);
    for (size_t off : {16, 56, 64}) rev(b, 40 + off, 8);
    for (int64_t k = 0; k < count; ++k) {
        const size_t e = dataStart + dataSize + size_t(k) * 144;
        const int32_t type = get<int32_t>(in, e);
        const int32_t complexFlag = get<int32_t>(in, e + 12);
        const uint32_t revision = get<uint32_t>(in, e + 16);
        const int64_t rows = get<int64_t>(in, e + 24), cols = get<int64_t>(in, e + 32);
        const uint64_t block = dataStart + get<uint64_t>(in, e + 48), size = get<uint64_t>(in, e + 56);
        for (size_t off = 0; off < 24; off += 4) rev(b, e + off, 4);
        for (size_t off = 24; off < 64; off += 8) rev(b, e + off, 8);
        if (size == 0) continue;
        if (type == 20 || type == 30)
            for (uint64_t w = 0; w < size / 8; ++w) rev(b, block + 8 * w, 8);
        if (type == 60) swapSparse(b, in, block, complexFlag & 1, revision < 8);
        // For type 70 the complexFlag field carries the number of definitions.
        if (type == 70) swapStruct(b, in, block, complexFlag, revision < 8);
        if (type == 50) {
            const uint64_t words = 2 * uint64_t(rows * cols), width = revision < 8 ? 4 : 8;
            for (uint64_t w = 0; w < words; ++w) rev(b, block + width * w, width);
        }
    }
    return b;
}
