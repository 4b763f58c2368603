// Value helpers: setters, conversions in place, readers, argument markers and imaginary-part trimming.
// Not the release functions (valuerelease.cpp), shape checks (valueshape.cpp) or sparse data (valsparse.cpp).
#include "core/valuecell.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/callframe.h"
#include "engine/execstate.h"
#include "files/dfmeta.h"

namespace {

constexpr double kInt32Limit = 2147483648.0;        // 2^31: first double outside the i32 range
constexpr double kUint64Limit = 18446744073709551616.0; // 2^64

// A copy of s with room for n bytes (terminator included), zero-filled to a multiple of 8 bytes.
char* dupPad8(const char* s, uint64_t n) {
    uint64_t bytes = valWordsFor(n) * 8;
    char* p = static_cast<char*>(calloc(bytes ? bytes : 8, 1));
    if (!p || n == 0) return p;
    uint64_t len = strnlen(s, n - 1);
    memcpy(p, s, len);
    return p;
}

// An order or count stored as a double, truncated to u64 without undefined conversions.
uint64_t truncU64(double x) {
    if (!(x >= 0.0)) return 0;
    if (x >= kUint64Limit) return UINT64_MAX;
    return uint64_t(x);
}

} // namespace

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
    char* p = dupPad8(s, n);
    if (!p) {
        c->flags = 0;
        c->data = nullptr;
        return 0;
    }
    return valSetString(c, p, n);
}

int32_t valSetStringArray(ValueCell* c, int64_t rows, int64_t cols, const char* const* strings) {
    c->flags = 0;
    if (rows <= 0 || cols <= 0) return VAL_ERR_EMPTY;
    uint64_t n = uint64_t(rows) * uint64_t(cols);
    if (n > UINT64_MAX / STRARRAY_ENTRY_BYTES) return VAL_ERR_NOMEM;
    auto* table = static_cast<StrArrayEntry*>(malloc(n * STRARRAY_ENTRY_BYTES));
    if (!table) return VAL_ERR_NOMEM;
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
        return VAL_ERR_NOMEM;
    }
    table = static_cast<StrArrayEntry*>(block);
    char* chars = static_cast<char*>(block) + STRARRAY_ENTRY_BYTES * n;
    for (uint64_t k = 0; k < n; ++k) memcpy(chars + table[k].offset, strings[k], table[k].length);
    c->flags = VT_STRARRAY;
    c->rows = rows;
    c->cols = cols;
    c->size = words;
    c->data = block;
    return 0;
}

int32_t valSetEmptyMatrix(ValueCell* c) {
    auto* p = static_cast<double*>(malloc(sizeof(double)));
    if (!p) {
        c->flags = 0;
        c->data = nullptr;
        return VAL_ERR_NOMEM;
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
    auto* p = static_cast<double*>(malloc(sizeof(double)));
    c->data = p;
    if (!p) return VAL_ERR_NOMEM;
    *p = c->value;
    c->rows = 1;
    c->cols = 1;
    c->size = 1;
    c->flags = VT_MAT;
    return 0;
}

int32_t valScalarToArray(ValueCell* c) {
    auto* p = static_cast<double*>(malloc(2 * sizeof(double)));
    c->data = p;
    if (!p) return VAL_ERR_NOMEM;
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
            if (!c->data) return VAL_ERR_NOMEM;
            c->flags &= ~VF_OWNERSHIP;
        } else if (!valOwnsBlock(c)) {
            void* copy = malloc(8);
            if (!copy) return VAL_ERR_NOMEM;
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
    if (dims < 1 || uint64_t(dims) > c->size || !c->data) return VAL_ERR_DIMENSIONS;
    const double* orders = static_cast<const double*>(c->data);
    double rowOrder;
    double colOrder;
    if (dims == 1) {
        rowOrder = 1.0;
        colOrder = orders[0];
    } else {
        for (int64_t k = 0; k < dims - 2; ++k)
            if (!(orders[k] == 1.0)) return VAL_ERR_DIMENSIONS;
        rowOrder = orders[dims - 2];
        colOrder = orders[dims - 1];
    }
    uint64_t words = c->size - uint64_t(dims);
    void* block = malloc(words ? words * 8 : 8);
    if (!block) return VAL_ERR_NOMEM;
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
    if (valType(c) != VT_STRING) return VAL_ERR_TYPE;
    uint64_t n = uint64_t(c->cols);
    uint64_t words = 2 + valWordsFor(n);
    auto* block = static_cast<char*>(calloc(words, 8));
    if (!block) return VAL_ERR_NOMEM;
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
        block = malloc(words ? words * 8 : 8);
        if (!block) return VAL_ERR_NOMEM;
        memcpy(block, chars, entry.length);
    }
    c->data = block;
    c->size = words;
    c->rows = 1;
    c->cols = int64_t(entry.length);
    c->flags = VT_STRING;
    return 0;
}

// ---------------------------------------------------------------- readers

int32_t valGetDouble(const ValueCell* c, double* out) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (t == VT_MAT && !valIsEmpty(c) && c->data && c->size >= 1) {
        *out = static_cast<const double*>(c->data)[0];
        return 0;
    }
    return -1;
}

int32_t valGetSingleDouble(const ValueCell* c, double* out) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        *out = c->value;
        return 0;
    }
    if (!c->data) return -1;
    if (t == VT_MAT && c->size == 1) {
        *out = static_cast<const double*>(c->data)[0];
        return 0;
    }
    if (t == VT_ARRAY && c->rows >= 0 && c->size == uint64_t(c->rows) + 1) {
        *out = static_cast<const double*>(c->data)[c->rows];
        return 0;
    }
    return -1;
}

double valAsDouble(const ValueCell* c, int32_t* err) {
    *err = 0;
    uint32_t t = valType(c);
    if (t == VT_SCALAR) return c->value;
    if (t == VT_MAT && c->size == 1 && c->data) return static_cast<const double*>(c->data)[0];
    *err = 1;
    return 0.0;
}

double valElementAsDouble(const ValueCell* c, uint64_t i, int32_t* err) {
    *err = 0;
    uint32_t t = valType(c);
    if (t == VT_SCALAR) return c->value;
    if (t == VT_MAT && c->data && c->size >= 1) return static_cast<const double*>(c->data)[i < c->size ? i : 0];
    *err = 1;
    return 0.0;
}

int32_t valGetInt(const ValueCell* c, int32_t* out) {
    double x;
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        x = c->value;
    } else if (t == VT_MAT && c->data && c->size >= 1) {
        x = static_cast<const double*>(c->data)[0];
    } else if (t == VT_ARRAY && c->data && c->rows >= 1 && c->size > uint64_t(c->rows)) {
        const double* orders = static_cast<const double*>(c->data);
        for (int64_t k = 0; k < c->rows; ++k)
            if (truncU64(orders[k]) != 1) return -1; // orders of non-negative integers multiply to 1 only as all ones
        x = orders[c->rows];
    } else {
        return -1;
    }
    *out = (x >= -kInt32Limit && x < kInt32Limit) ? int32_t(x) : INT32_MIN;
    return 0;
}

int32_t valGetPositiveSize(const ValueCell* c, uint64_t* out) {
    double x;
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        x = c->value;
    } else if (t == VT_MAT && c->size == 1 && c->data) {
        x = static_cast<const double*>(c->data)[0];
    } else {
        return -1;
    }
    if (!(x > 0.0) || x >= kUint64Limit) return -1; // NaN, infinities and values beyond any size
    *out = uint64_t(x);
    return 0;
}

int32_t valMatrixView(ValueCell* c, int64_t* rows, int64_t* cols, double** elements) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        *rows = 1;
        *cols = 1;
        *elements = &c->value;
        return 0;
    }
    if (t != VT_MAT) return int32_t(t);
    *rows = c->rows;
    *cols = c->cols;
    *elements = static_cast<double*>(c->data);
    return 0;
}

int32_t valDoubleView(ValueCell* c, uint64_t* words, double** p) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        *words = 1;
        *p = &c->value;
        return 0;
    }
    if (t != VT_MAT) return int32_t(t);
    *words = c->size;
    *p = static_cast<double*>(c->data);
    return 0;
}

int64_t valElementCount(const ValueCell* c) {
    switch (valType(c)) {
    case VT_MAT:
    case VT_STRARRAY:
        return c->rows * c->cols;
    case VT_STRING:
    case VT_SCALAR:
        return 1;
    default:
        return 0;
    }
}

int32_t valGetCString(ValueCell* c, char** out) {
    uint32_t t = valType(c);
    if (t == VT_STRING) {
        *out = static_cast<char*>(c->data);
        return 0;
    }
    if (t != VT_STRARRAY) return 1;
    if (c->rows * c->cols != 1) return 2;
    *out = valStrArrayChars(c) + valStrArrayEntries(c)[0].offset;
    return 0;
}

int64_t valStringLength(const ValueCell* c) {
    uint32_t t = valType(c);
    if (t == VT_STRING) return c->cols - 1;
    if (t != VT_STRARRAY || !c->data) return 0; // nothing else has an element table to read
    return int64_t(valStrArrayEntries(c)[0].length) - 1;
}

int64_t valStringElementLength(const ValueCell* c, uint64_t i) {
    uint32_t t = valType(c);
    if (t == VT_STRING) return c->cols - 1;
    if (t != VT_STRARRAY || !c->data) return 0;
    return int64_t(valStrArrayEntries(c)[i].length) - 1;
}

char* valStringElement(ValueCell* c, uint64_t i) {
    uint32_t t = valType(c);
    if (t == VT_STRING) return static_cast<char*>(c->data);
    if (t != VT_STRARRAY || !c->data) return nullptr;
    uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    if (i >= n) i = 0;
    return valStrArrayChars(c) + valStrArrayEntries(c)[i].offset;
}

int64_t valStrArrayPointers(ValueCell* c, int64_t rows, int64_t cols, char** out) {
    if (valType(c) != VT_STRARRAY || !c->data) return 0;
    int64_t n = rows * cols;
    const StrArrayEntry* entries = valStrArrayEntries(c);
    char* chars = valStrArrayChars(c);
    for (int64_t k = 0; k < n; ++k) out[k] = chars + entries[k].offset;
    return n;
}

const char* valElementToCStr(Workspace* ws, ValueCell* c, uint64_t i, int32_t* err) {
    const char* text = dfElementText(ws, c, i, 0, nullptr, 0);
    *err = text ? 0 : 1;
    return text;
}

const char* valToCStr(Workspace* ws, ValueCell* c, int32_t* err) { return valElementToCStr(ws, c, 0, err); }

void valToCString(char* dest, const ValueCell* c) {
    uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        memcpy(dest, &c->value, 8);
        dest[8] = 0;
        return;
    }
    if (!c->data || c->size == 0) {
        dest[0] = 0;
        return;
    }
    uint64_t n;
    const char* src;
    if (t == VT_STRARRAY) {
        const StrArrayEntry& e = valStrArrayEntries(c)[0];
        src = valStrArrayChars(c) + e.offset;
        n = e.length;
    } else if (t == VT_STRING) {
        src = static_cast<const char*>(c->data);
        n = c->cols > 0 ? uint64_t(c->cols) : 0;
    } else {
        src = static_cast<const char*>(c->data);
        n = 8;
    }
    if (n > VAL_CSTRING_MAX) n = VAL_CSTRING_MAX;
    memcpy(dest, src, n);
    dest[n] = 0;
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
        if (!block) return VAL_ERR_NOMEM;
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
    if (!block) return VAL_ERR_NOMEM;
    auto* entry = reinterpret_cast<StrArrayEntry*>(block);
    entry->offset = 0;
    entry->length = n;
    if (n > 0) {
        uint64_t len = strnlen(chars, n - 1); // at most n - 1 characters; calloc left the terminator
        memcpy(block + STRARRAY_ENTRY_BYTES, chars, len);
    }
    free(c->data);
    c->data = block;
    c->size = words;
    c->rows = 1;
    c->cols = 1;
    return 0;
}

void* memDup(const void* src, uint64_t n) {
    void* p = malloc(n ? n : 1);
    if (p && n) memcpy(p, src, n);
    return p;
}

// ---------------------------------------------------------------- argument markers

static bool valIsArgMarker(const ValueCell* c) {
    constexpr uint32_t kMarks = VF_COMPLEX | VF_EMPTY;
    if (valType(c) != VT_SCALAR || (c->flags & kMarks) != kMarks || (c->flags & VF_REFERENCE)) return false;
    return ((dblHighWord(c->value) >> 16) & 0x7fff) > 0x7ff0; // a NaN-coded value
}

int32_t valTakeArgMarker(ValueCell* c) {
    if (!valIsArgMarker(c)) return 0;
    c->flags = VF_SCALAR_STATIC;
    return int32_t(dblLowWord(c->value));
}

int32_t valFindArgMarker(int32_t first, int32_t last, int32_t code, const CallFrame* frame, ValueCell* stack,
                         int32_t top) {
    for (int32_t d = first; d <= last; ++d) {
        if (int64_t(top) < int64_t(frame->top) + d + 1) break; // no argument lies at or below the frame top
        ValueCell* c = &stack[top - d];
        if (valIsArgMarker(c) && valTakeArgMarker(c) == code) return d;
    }
    return -1;
}

// ---------------------------------------------------------------- imaginary parts

double swapImagTolerance(ExecState* exec, double tolerance) {
    double old = exec->linalg.imagTol;
    exec->linalg.imagTol = tolerance;
    return old;
}

// Keeps the first `words` words of a complex block as a real one; false when memory runs out.
static bool keepRealHalf(ValueCell* c, uint64_t words) {
    void* block;
    if (valOwnsBlock(c)) {
        block = realloc(c->data, words ? words * 8 : 8);
        if (!block) return false;
    } else {
        block = malloc(words ? words * 8 : 8);
        if (!block) return false;
        memcpy(block, c->data, words * 8);
        c->flags &= ~VF_OWNERSHIP;
    }
    c->data = block;
    c->size = words;
    c->flags &= ~VF_COMPLEX;
    return true;
}

int32_t matDropZeroImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    double tol = exec->linalg.imagTol;
    uint64_t n = c->size / 2;
    uint64_t count = uint64_t(c->rows) * uint64_t(c->cols);
    if (count > n) count = n;
    const double* imag = static_cast<const double*>(c->data) + n;
    for (uint64_t k = 0; k < count; ++k)
        if (std::fabs(imag[k]) > tol) return 0; // NaN compares false: it does not keep the value complex
    return keepRealHalf(c, n) ? 1 : 0;
}

int32_t arrayDropZeroImag(ExecState* exec, ValueCell* c) {
    if (!valIsComplex(c)) return 1;
    uint64_t dims = c->rows > 0 ? uint64_t(c->rows) : 0;
    if (dims > c->size) return 0;
    uint64_t half = (c->size - dims) / 2;
    if (c->size - dims > 1) {
        double tol = exec->linalg.imagTol;
        const double* imag = static_cast<const double*>(c->data) + dims + half;
        for (uint64_t k = 0; k < half; ++k)
            if (std::fabs(imag[k]) > tol) return 0;
    }
    return keepRealHalf(c, dims + half) ? 1 : 0;
}
