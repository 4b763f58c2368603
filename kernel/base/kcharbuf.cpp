// Growable character buffer: appends text, then hands its block to a string value or the caller.
// Not a string value; the text is not kept terminated while it grows.
#include "base/kcharbuf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/kgrow.h"

constexpr int KBUF_INT_TEXT = 16; // "%d" of any i32 with its terminator

static void kbufClear(KCharBuf* buf) {
    buf->data = nullptr;
    buf->length = 0;
    buf->capacity = 0;
}

int32_t kbufInit(KCharBuf* buf, uint64_t capacity) {
    if (!buf) return ERR_INTERNAL;
    if (capacity == 0) capacity = 1; // room for the terminator
    char* p = static_cast<char*>(kgrowRealloc(nullptr, capacity, 1));
    if (!p) {
        kbufClear(buf);
        return ERR_NOMEM;
    }
    buf->data = p;
    buf->length = 0;
    buf->capacity = capacity;
    return 0;
}

int32_t kbufInitDefault(KCharBuf* buf) { return kbufInit(buf, KBUF_DEFAULT_CAPACITY); }

int32_t kbufReserve(KCharBuf* buf, uint64_t n) {
    if (!buf) return ERR_INTERNAL;
    if (!buf->data && kbufInit(buf, KBUF_DEFAULT_CAPACITY) != 0) return ERR_NOMEM;
    uint64_t need;
    if (!kgrowSum(buf->length, n, 1, &need)) return ERR_NOMEM;
    if (need <= buf->capacity) return 0;
    uint64_t base;
    if (!kgrowSum(buf->capacity, n, 1, &base)) return ERR_NOMEM;
    uint64_t cap = kgrowCapacity(base);
    void* p = cap ? kgrowRealloc(buf->data, cap, 1) : nullptr;
    if (!p) return ERR_NOMEM; // the old block and its text stay usable
    buf->data = static_cast<char*>(p);
    buf->capacity = cap;
    return 0;
}

int32_t kbufAppendN(KCharBuf* buf, const char* bytes, uint64_t n) {
    if (!buf || !bytes) return ERR_INTERNAL;
    int32_t rc = kbufReserve(buf, n);
    if (rc) return rc;
    if (n) std::memcpy(buf->data + buf->length, bytes, n);
    buf->length += n;
    return 0;
}

int32_t kbufAppend(KCharBuf* buf, const char* text) {
    if (!buf || !text) return ERR_INTERNAL;
    return kbufAppendN(buf, text, std::strlen(text));
}

int32_t kbufPutChar(KCharBuf* buf, char c) { return kbufAppendN(buf, &c, 1); }

int32_t kbufAppendInt(KCharBuf* buf, int32_t v) {
    char text[KBUF_INT_TEXT];
    int len = std::snprintf(text, sizeof text, "%d", v);
    return kbufAppendN(buf, text, uint64_t(len));
}

// Terminated text in a block rounded up to 8 bytes, padding zeroed; the buffer is emptied.
static char* kbufTakeBlock(KCharBuf* buf, uint64_t* bytesOut) {
    uint64_t len = buf->length;
    uint64_t bytes = (len + 1 + 7) & ~uint64_t(7);
    char* p = static_cast<char*>(std::realloc(buf->data, size_t(bytes)));
    if (!p) {
        std::free(buf->data);
        kbufClear(buf);
        return nullptr;
    }
    std::memset(p + len, 0, size_t(bytes - len));
    kbufClear(buf);
    *bytesOut = bytes;
    return p;
}

char* kbufDetach(KCharBuf* buf) {
    if (!buf) return nullptr;
    uint64_t bytes;
    return kbufTakeBlock(buf, &bytes);
}
