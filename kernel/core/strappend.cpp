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

char* strAppendBytes(char* block, uint64_t ln, const char* rp, uint64_t rn) {
    const uint64_t len = ln + rn + 1;
    const uint64_t bytes = valWordsFor(len) * 8;
    char* s = growStringBlock(block, bytes);
    if (!s) return nullptr;
    memcpy(s + ln, rp, rn);
    memset(s + ln + rn, 0, bytes - ln - rn); // terminator and padding of the last word
    return s;
}
