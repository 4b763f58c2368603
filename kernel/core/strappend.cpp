// The growth of a string block by appended characters.
#include "core/strappend.h"

#include <cstdlib>
#include <cstring>

#include <malloc.h>

#include "values/valuecell.h"

namespace {

// Grows a string block to hold at least `bytes`, by half again its room when it must move, so that
// repeated appends copy each character a bounded number of times. Null when out of memory (the
// block unchanged).
char* growStringBlock(char* block, uint64_t bytes) {
    const uint64_t room = malloc_usable_size(block);
    if (room >= bytes) return block;
    uint64_t want = room + room / 2;
    if (want < bytes) want = bytes;
    want = valWordsFor(want) * 8;
    auto* grown = static_cast<char*>(realloc(block, want));
    if (!grown && want > valWordsFor(bytes) * 8) grown = static_cast<char*>(realloc(block, valWordsFor(bytes) * 8));
    return grown;
}

} // namespace

char* strAppendPieces(char* block, uint64_t ln, const char* const* p, const uint64_t* len, int32_t n) {
    uint64_t at = ln;
    for (int32_t k = 0; k < n; ++k) at += len[k];
    const uint64_t bytes = valWordsFor(at + 1) * 8;
    char* s = growStringBlock(block, bytes);
    if (!s) return nullptr;
    at = ln;
    for (int32_t k = 0; k < n; ++k) {
        memcpy(s + at, p[k], len[k]);
        at += len[k];
    }
    memset(s + at, 0, bytes - at); // terminator and padding of the last word
    return s;
}

char* strAppendBytes(char* block, uint64_t ln, const char* rp, uint64_t rn) {
    return strAppendPieces(block, ln, &rp, &rn, 1);
}
