// Byte-order probe block.
#include "files/io/probe.h"

#include <cstring>

namespace {

// Checks, writes and reads the 40-byte block of ten 32-bit words. The check takes the byte order
// from a flag in the block, and probeWord then uses that result to read words such as the magic
// number.
constexpr uint32_t ALL = 0xFFFFFFFFu;

// Copied with memcpy, so the block may lie at any alignment.
uint32_t word(const void* p, uint32_t off) {
    uint32_t w;
    std::memcpy(&w, static_cast<const char*>(p) + off, 4);
    return w;
}

} // namespace

int32_t checkByteOrderProbe(const void* block, int32_t* swapped, int32_t* bitOrder) {
    if (word(block, 0) != ALL || word(block, 4) != 0 || word(block, 8) != ALL || word(block, 12) != 0 ||
        word(block, 16) != ALL)
        return 0;
    // All ones and all zeros read the same in both byte orders, so this flag can be tested before
    // the order is known.
    uint32_t order = word(block, 20);
    if (order != 0 && order != ALL) return 0;
    *swapped = order == ALL;
    uint32_t bits = word(block, 24);
    if (bits != 0 && bits != ALL) return 0;
    *bitOrder = bits == ALL;
    return 1;
}

void byteOrderProbeFill(void* block, uint32_t magic, uint32_t version) {
    // Magic is word 7, at byte 28, and version word 8, at byte 32.
    const uint32_t words[10] = {ALL, 0, ALL, 0, ALL, 0, 0, magic, version, 0};
    std::memcpy(block, words, sizeof words);
}

void swapElements64(void* data, uint64_t n) {
    auto* p = static_cast<unsigned char*>(data);
    for (uint64_t i = 0; i < n; ++i) {
        uint64_t v;
        std::memcpy(&v, p + 8 * i, 8);
        v = swap64(v);
        std::memcpy(p + 8 * i, &v, 8);
    }
}

uint32_t probeWord(const void* p, uint32_t off, int32_t swapped) {
    uint32_t w = word(p, off);
    return swapped ? swap32(w) : w;
}
