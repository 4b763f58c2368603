// Bounded appending of formatted text to a fixed character buffer.
// Not a growable buffer.
#include "base/kstrappend.h"

#include <cstdio>
#include <cstring>

// Adds or copies text within a buffer whose size counts the terminator. kstrAppendf wraps
// kstrAppendv, which formats into a scratch block first and then copies what fits, while
// kstrCopyFitted replaces the whole text and shortens it in the middle.
int32_t kstrAppendv(char* buf, size_t size, const char* fmt, va_list ap) {
    if (!buf || size == 0) return 1;
    size_t len = strnlen(buf, size);
    if (len + 1 >= size) {
        // strnlen gives size when it finds no terminator, so this write ends such a buffer too.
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

namespace {

bool utf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

} // namespace

void kstrCopyFitted(char* dst, size_t size, const char* src) {
    if (!dst || size == 0) return;
    if (!src) src = "";
    const size_t len = std::strlen(src);
    if (len < size) {
        std::memcpy(dst, src, len + 1);
        return;
    }
    constexpr size_t MARK = sizeof KSTR_CUT_MARK - 1;
    if (size <= MARK + 2) { // no room for both ends
        size_t n = size - 1;
        while (n > 0 && utf8Continuation(src[n])) n--;
        std::memcpy(dst, src, n);
        dst[n] = '\0';
        return;
    }
    const size_t room = size - 1 - MARK;
    // The head moves back and the tail forward to a character start, so both pieces can only
    // shrink and still fit.
    size_t head = room / 2;
    while (head > 0 && utf8Continuation(src[head])) head--;
    // With size 16 and 20 ASCII characters, room is 10: head is 5, tail is 15, and 5 + 5 + 5
    // characters plus the terminator fill dst.
    size_t tail = len - (room - room / 2);
    while (tail < len && utf8Continuation(src[tail])) tail++;
    std::memcpy(dst, src, head);
    std::memcpy(dst + head, KSTR_CUT_MARK, MARK);
    std::memcpy(dst + head + MARK, src + tail, len - tail);
    dst[head + MARK + len - tail] = '\0';
}
