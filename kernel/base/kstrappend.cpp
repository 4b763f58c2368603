// Bounded appending of formatted text to a fixed character buffer.
// Not a growable buffer.
#include "base/kstrappend.h"

#include <cstdio>
#include <cstring>

int32_t kstrAppendv(char* buf, size_t size, const char* fmt, va_list ap) {
    if (!buf || size == 0) return 1;
    size_t len = strnlen(buf, size);
    if (len + 1 >= size) {
        buf[size - 1] = '\0';
        return 1;
    }
    char scratch[KSTR_SCRATCH_LEN];
    // The scratch keeps at most KSTR_SCRATCH_LEN - 2 characters.
    int n = std::vsnprintf(scratch, KSTR_SCRATCH_LEN - 1, fmt ? fmt : "", ap);
    if (n < 0) {
        return 1;
    }
    size_t piece = std::strlen(scratch);
    bool cut = size_t(n) > piece;
    size_t room = size - 1 - len;
    if (piece > room) {
        piece = room;
        cut = true;
    }
    std::memcpy(buf + len, scratch, piece);
    buf[len + piece] = '\0';
    return cut ? 1 : 0;
}

int32_t kstrAppendf(char* buf, size_t size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int32_t r = kstrAppendv(buf, size, fmt, ap);
    va_end(ap);
    return r;
}
