// Byte helpers: the text end of a Ctrl-Z-terminated file and the element comparers of indnv and indcv.
// Not string functions; they take explicit lengths and never look for a terminator.
#include "base/membytes.h"

#include <cctype>
#include <cstring>

uint64_t memLenToCtrlZ(const void* bytes, uint64_t n) {
    if (!bytes || n == 0) return 0;
    const void* hit = std::memchr(bytes, MEM_CTRL_Z, size_t(n));
    return hit ? uint64_t(static_cast<const unsigned char*>(hit) - static_cast<const unsigned char*>(bytes)) : n;
}

int32_t memEqualN(const void* a, const void* b, uint64_t n) {
    if (n == 0) return 0;
    return std::memcmp(a, b, size_t(n)) == 0 ? 0 : 1;
}

int32_t memEqualNoCase(const void* a, const void* b, uint64_t n) {
    auto* p = static_cast<const unsigned char*>(a);
    auto* q = static_cast<const unsigned char*>(b);
    for (uint64_t i = 0; i < n; i++)
        if (std::toupper(p[i]) != std::toupper(q[i])) return 1;
    return 0;
}
