// Value helpers that make cells: setters, conversions in place and string-array copies.
// Not the readers (valuereaders.cpp), release (valuerelease.cpp), shapes (valueshape.cpp) or sparse data (valsparse.cpp).
#include "values/valuecell.h"
#include "values/blockalloc.h"
#include "base/dblconvert.h"
#include "base/kstring.h"

#include <cstdlib>
#include <cstring>

#include "values/colmetainfo.h"

// ---------------------------------------------------------------- setters

void valSetScalar(ValueCell* c, double x) {
    c->value = x;
    c->flags = VF_SCALAR_STATIC;
}

void valSetMissing(ValueCell* c) { valSetScalar(c, missingValue()); }

void valSetMatrix(ValueCell* c, void* data, int64_t rows, int64_t cols) {
    c->data = data;
    c->rows = rows;
    c->cols = cols;
    c->size = uint64_t(rows) * uint64_t(cols);
    c->flags = VT_MAT;
}

void valSetDataframe(ValueCell* c, void* data, int64_t rows, const ColumnMetainfo* meta) {
    c->data = data;
    c->rows = rows;
    c->cols = meta->columnCount;
    c->size = uint64_t(rows) * uint64_t(meta->columnCount);
    c->flags = VF_METADATA | VT_MAT;
    c->value = double(meta->id);
}

uint64_t valSetString(ValueCell* c, char* buffer, uint64_t n) {
    c->data = buffer;
    c->rows = 1;
    c->cols = int64_t(n);
    c->size = valWordsFor(n);
    c->flags = VT_STRING;
    return n;
}

uint64_t valSetStringDup(ValueCell* c, const char* s) {
    uint64_t n = strlen(s) + 1;
    char* p = kstrDupPad8(s, n);
    if (!p) {
        c->flags = 0;
        c->data = nullptr;
        return 0;
    }
    return valSetString(c, p, n);
}

int32_t valSetStringArray(ValueCell* c, int64_t rows, int64_t cols, const char* const* strings) {
    c->flags = 0;
    if (rows <= 0 || cols <= 0) return ERR_MATRIX_EMPTY;
    uint64_t n = uint64_t(rows) * uint64_t(cols);
    if (n > UINT64_MAX / STRARRAY_ENTRY_BYTES) return ERR_NOMEM;
    auto* table = static_cast<StrArrayEntry*>(valBlockAlloc(n * STRARRAY_ENTRY_BYTES));
    if (!table) return ERR_NOMEM;
    uint64_t total = 0;
    for (uint64_t k = 0; k < n; ++k) {
        table[k].offset = total;
        table[k].length = strlen(strings[k]) + 1;
        total += table[k].length;
    }
    uint64_t words = 2 * n + valWordsFor(total);
    void* block = realloc(table, words * 8);
    if (!block) {
        free(table);
        return ERR_NOMEM;
    }
    table = static_cast<StrArrayEntry*>(block);
    char* chars = static_cast<char*>(block) + STRARRAY_ENTRY_BYTES * n;
    for (uint64_t k = 0; k < n; ++k) memcpy(chars + table[k].offset, strings[k], table[k].length);
    memset(chars + total, 0, words * 8 - STRARRAY_ENTRY_BYTES * n - total); // padding reaches files
    c->flags = VT_STRARRAY;
    c->rows = rows;
    c->cols = cols;
    c->size = words;
    c->data = block;
    return 0;
}

int32_t valSetEmptyMatrix(ValueCell* c) {
    auto* p = static_cast<double*>(valBlockAlloc(sizeof(double)));
    if (!p) {
        c->flags = 0;
        c->data = nullptr;
        return ERR_NOMEM;
    }
    *p = emptyPlaceholder();
    c->data = p;
    c->rows = 1;
    c->cols = 1;
    c->size = 1;
    c->flags = VF_EMPTY | VT_MAT;
    return 0;
}

int32_t valMakeMarker(ValueCell* c, int32_t code) {
    c->value = nanCode(uint32_t(code));
    c->flags = VF_MARKER;
    return 0;
}

// ---------------------------------------------------------------- conversions

int32_t valScalarToMatrix(ValueCell* c) {
    auto* p = static_cast<double*>(valBlockAlloc(sizeof(double)));
    c->data = p;
    if (!p) return ERR_NOMEM;
    *p = c->value;
    c->rows = 1;
    c->cols = 1;
    c->size = 1;
    c->flags = VT_MAT;
    return 0;
}

int32_t valScalarToArray(ValueCell* c) {
    auto* p = static_cast<double*>(valBlockAlloc(2 * sizeof(double)));
    c->data = p;
    if (!p) return ERR_NOMEM;
    p[0] = 1.0;
    p[1] = c->value;
    c->rows = 1;
    c->size = 2;
    c->flags = VT_ARRAY;
    return 0;
}

int32_t valStringToCharElement(ValueCell* c) {
    uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    if (n < 8) {
        if (!c->data) {
            c->data = calloc(1, 8); // an uninitialised string: its character element is 0
            if (!c->data) return ERR_NOMEM;
            c->flags &= ~VF_OWNERSHIP;
        } else if (!valOwnsBlock(c)) {
            void* copy = valBlockAlloc(8);
            if (!copy) return ERR_NOMEM;
            memcpy(copy, c->data, 8);
            c->data = copy;
            c->flags &= ~VF_OWNERSHIP;
        }
        memset(static_cast<char*>(c->data) + n, 0, 8 - n);
    }
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
    c->flags = (c->flags & ~(VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY | VF_METADATA)) | VT_MAT;
    return 0;
}

int32_t valArrayToMatrix(ValueCell* c) {
    int64_t dims = c->rows;
    if (dims < 1 || uint64_t(dims) > c->size || !c->data) return ERR_ARRAY_HAS_TOO_MANY;
    const double* orders = static_cast<const double*>(c->data);
    double rowOrder;
    double colOrder;
    if (dims == 1) {
        rowOrder = 1.0;
        colOrder = orders[0];
    } else {
        for (int64_t k = 0; k < dims - 2; ++k)
            if (!(orders[k] == 1.0)) return ERR_ARRAY_HAS_TOO_MANY;
        rowOrder = orders[dims - 2];
        colOrder = orders[dims - 1];
    }
    uint64_t words = c->size - uint64_t(dims);
    void* block = valBlockAlloc(words ? words * 8 : 8);
    if (!block) return ERR_NOMEM;
    memcpy(block, orders + dims, words * 8);
    if (valOwnsBlock(c)) free(c->data);
    c->rows = int64_t(truncU64(rowOrder));
    c->cols = int64_t(truncU64(colOrder));
    c->size = words;
    c->data = block;
    c->flags = (c->flags & ~(VF_TYPE_MASK | VF_OWNERSHIP | VF_METADATA)) | VT_MAT;
    return 0;
}

int32_t valStringToStrArray(ValueCell* c) {
    if (valType(c) != VT_STRING) return ERR_TYPE_MISMATCH;
    uint64_t n = uint64_t(c->cols);
    uint64_t words = 2 + valWordsFor(n);
    auto* block = static_cast<char*>(calloc(words, 8));
    if (!block) return ERR_NOMEM;
    auto* entry = reinterpret_cast<StrArrayEntry*>(block);
    entry->offset = 0;
    entry->length = n;
    if (c->data) memcpy(block + STRARRAY_ENTRY_BYTES, c->data, n);
    if (valOwnsBlock(c)) free(c->data);
    c->data = block;
    c->size = words;
    c->rows = 1;
    c->cols = 1;
    c->flags = VT_STRARRAY;
    return 0;
}

int32_t valStrArrayToString(ValueCell* c) {
    if (valType(c) != VT_STRARRAY || c->rows != 1 || c->cols != 1 || !c->data) return 0;
    StrArrayEntry entry = valStrArrayEntries(c)[0];
    const char* chars = valStrArrayChars(c) + entry.offset;
    uint64_t words = valWordsFor(entry.length);
    void* block;
    if (valOwnsBlock(c)) {
        memmove(c->data, chars, entry.length);
        block = realloc(c->data, words ? words * 8 : 8);
        if (!block) block = c->data; // shrinking in place failed: the larger block still holds the text
    } else {
        block = valBlockAlloc(words ? words * 8 : 8);
        if (!block) return ERR_NOMEM;
        memcpy(block, chars, entry.length);
    }
    c->data = block;
    c->size = words;
    c->rows = 1;
    c->cols = int64_t(entry.length);
    c->flags = VT_STRING;
    return 0;
}

// ---------------------------------------------------------------- copies

int32_t valStoreStrArray(ValueCell* dest, ValueCell* src) {
    if (valOwnsBlock(src)) {
        if ((dest->flags & VF_OWNERSHIP) != VF_OWNERSHIP) free(dest->data);
        dest->data = src->data;
        src->flags |= VF_OWNERSHIP;
    } else {
        // A released destination's pointer is stale: never hand it to realloc.
        void* old = (dest->flags & VF_OWNERSHIP) == VF_OWNERSHIP ? nullptr : dest->data;
        void* block = realloc(old, src->size ? src->size * 8 : 8);
        if (!block) return ERR_NOMEM;
        memcpy(block, src->data, src->size * 8);
        dest->data = block;
    }
    dest->rows = src->rows;
    dest->cols = src->cols;
    dest->size = src->size;
    dest->flags = VF_STATIC | VT_STRARRAY;
    return 0;
}

int32_t valReplaceStrArrayData(ValueCell* c, const char* chars, uint64_t n) {
    uint64_t words = 2 + valWordsFor(n);
    auto* block = static_cast<char*>(calloc(words, 8));
    if (!block) return ERR_NOMEM;
    auto* entry = reinterpret_cast<StrArrayEntry*>(block);
    entry->offset = 0;
    entry->length = n;
    kstrCopy(block + STRARRAY_ENTRY_BYTES, chars, n);
    free(c->data);
    c->data = block;
    c->size = words;
    c->rows = 1;
    c->cols = 1;
    return 0;
}

void* memDup(const void* src, uint64_t n) {
    void* p = valBlockAlloc(n ? n : 1);
    if (p && n) memcpy(p, src, n);
    return p;
}

