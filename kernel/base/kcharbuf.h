// Growable character buffer: appends text, then hands its block to a string value or the caller.
// Not a string value; the text is not kept terminated while it grows.
#pragma once

#include <cstdint>

#include "base/kresult.h"


constexpr uint64_t KBUF_DEFAULT_CAPACITY = 256;

struct KCharBuf {
    char* data;
    uint64_t length;   // characters, without terminator
    uint64_t capacity; // bytes allocated
};

int32_t kbufInit(KCharBuf* buf, uint64_t capacity);
int32_t kbufInitDefault(KCharBuf* buf);
int32_t kbufReserve(KCharBuf* buf, uint64_t n);
int32_t kbufAppend(KCharBuf* buf, const char* text);
int32_t kbufAppendN(KCharBuf* buf, const char* bytes, uint64_t n);
int32_t kbufPutChar(KCharBuf* buf, char c);
int32_t kbufAppendInt(KCharBuf* buf, int32_t v);

// The terminated text in a block of a multiple of 8 bytes (caller frees), or null; the buffer is emptied.
char* kbufDetach(KCharBuf* buf);
