// The bounded copy that stops at n characters and always terminates.
// Not kstrCopy, which bounds by the destination's size.
#include <cstring>

#include "base/kstring.h"

char* kstrCopyN(char* dst, const char* src, uint64_t n) {
    size_t len = src ? strnlen(src, size_t(n)) : 0;
    if (len) memcpy(dst, src, len);
    dst[len] = '\0';
    return dst;
}
