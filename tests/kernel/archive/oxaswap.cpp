#include "oxaswap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

template <class T> T get(const Bytes& b, size_t off) {
    T v;
    std::memcpy(&v, b.data() + off, sizeof v);
    return v;
}

void rev(Bytes& b, size_t off, size_t width) { std::reverse(b.begin() + long(off), b.begin() + long(off + width)); }

} // namespace

Bytes oxaToSwapped(const Bytes& in) {
    Bytes b = in;
    const uint32_t minusOne = 0xFFFFFFFFu;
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
        const uint32_t revision = get<uint32_t>(in, e + 16);
        const int64_t rows = get<int64_t>(in, e + 24), cols = get<int64_t>(in, e + 32);
        const uint64_t block = dataStart + get<uint64_t>(in, e + 48), size = get<uint64_t>(in, e + 56);
        for (size_t off = 0; off < 24; off += 4) rev(b, e + off, 4);
        for (size_t off = 24; off < 64; off += 8) rev(b, e + off, 8);
        if (size == 0) continue;
        if (type == 20 || type == 30)
            for (uint64_t w = 0; w < size / 8; ++w) rev(b, block + 8 * w, 8);
        if (type == 50) {
            const uint64_t words = 2 * uint64_t(rows * cols), width = revision < 8 ? 4 : 8;
            for (uint64_t w = 0; w < words; ++w) rev(b, block + width * w, width);
        }
    }
    return b;
}
