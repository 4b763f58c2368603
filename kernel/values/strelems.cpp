// String-array blocks: a new block of entries and characters, and a cell made over one.
// Not the conversions and joins of string arrays (indexing/catstrarray.cpp).
#include "values/strelems.h"

#include "values/blockalloc.h"

char* strArrayBlockNew(uint64_t n, uint64_t chars, uint64_t* words) {
    if (n > (uint64_t(1) << 50) || chars > (uint64_t(1) << 56)) return nullptr;
    *words = valWordsFor(STRARRAY_ENTRY_BYTES * n + chars);
    auto* b = static_cast<char*>(valBlockAlloc(size_t(*words ? *words : 1) * 8));
    if (b) reinterpret_cast<uint64_t*>(b)[(*words ? *words : 1) - 1] = 0;
    return b;
}

void strArraySetCell(ValueCell* c, char* block, uint64_t words, int64_t rows, int64_t cols) {
    c->data = block;
    c->size = words;
    c->rows = rows;
    c->cols = cols;
    c->flags = VT_STRARRAY;
}
