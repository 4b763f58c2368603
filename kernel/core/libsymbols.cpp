// The lookup of a library index's sorted symbol list.
// Not the reader that fills the list (compiler/libindex.cpp).
#include "core/libsymbols.h"

#include <strings.h>

int32_t libSymbolSlot(const LibSymbolEntry* list, int32_t count, const char* name) {
    int32_t lo = 0, hi = count - 1;
    while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        int c = strncasecmp(name, list[mid].name, LIB_NAME_LEN);
        if (c == 0) return mid;
        if (c < 0) hi = mid - 1;
        else lo = mid + 1;
    }
    return -lo - 1;
}

const LibSymbolEntry* libIndexFindSymbol(const LibraryIndex* li, const char* name) {
    if (!li || !li->symbols) return nullptr;
    int32_t at = libSymbolSlot(li->symbols, li->symbolCount, name);
    return at >= 0 ? &li->symbols[at] : nullptr;
}
