// CRC-32 by a 256-entry table built at compile time. Not the checksums of other formats.
#include "base/crc32.h"

#include <array>

namespace {

constexpr uint32_t CRC32_POLY = 0xEDB88320u; // reflected 0x04C11DB7

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CRC32_POLY ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> crcTable = makeTable();

} // namespace

uint32_t crc32Update(uint32_t crc, const void* bytes, size_t n) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t c = ~crc;
    for (size_t i = 0; i < n; ++i) c = crcTable[(c ^ p[i]) & 0xffu] ^ (c >> 8);
    return ~c;
}
