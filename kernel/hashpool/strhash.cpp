// String hashes of the hash-table layer.
#include "hashpool/strhash.h"

#include <cstring>

namespace {
constexpr uint32_t FNV32_OFFSET = 2166136261u;
constexpr uint32_t FNV32_PRIME = 16777619u;
} // namespace

uint32_t strHash32(const char* data, size_t len) {
    uint32_t h = FNV32_OFFSET;
    for (size_t i = 0; i < len; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= FNV32_PRIME;
    }
    return h;
}

uint32_t strHash32(const char* text) { return strHash32(text, text ? strlen(text) : 0); }
