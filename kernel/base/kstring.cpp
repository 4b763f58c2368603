// Duplication and bounded copy of zero-terminated strings.
// Not the string operators of the language; these are the C-level helpers beneath them.
#include "base/kstring.h"

#include <cstdlib>
#include <cstring>

char* kstrDup(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    auto* p = static_cast<char*>(std::malloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

char* kstrDupSized(const char* s, uint64_t size) {
    if (!s || size == 0) return nullptr;
    auto* p = static_cast<char*>(std::calloc(1, size_t(size)));
    if (p) kstrCopy(p, s, size);
    return p;
}

char* kstrDupPad8(const char* s, uint64_t size) {
    if (size > UINT64_MAX - 7) return nullptr;
    return kstrDupSized(s, (size + 7) & ~uint64_t(7));
}

uint64_t kstrCopy(char* dst, const char* src, uint64_t size) {
    if (!dst || size == 0) return 0;
    if (!src) {
        dst[0] = '\0';
        return 0;
    }
    uint64_t n = strnlen(src, size_t(size - 1));
    std::memcpy(dst, src, size_t(n));
    dst[n] = '\0';
    return n;
}

int kstrFoldCompare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'A' && ca <= 'Z') ca = (unsigned char)(ca + ('a' - 'A'));
        if (cb >= 'A' && cb <= 'Z') cb = (unsigned char)(cb + ('a' - 'A'));
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}
