// Value readers and views: numbers, integers, sizes and texts read out of cells without copying.
// Not the setters or conversions that change a cell (valuecell.cpp).
#include <cstring>

#include "base/dblconvert.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"

namespace {

constexpr double kInt32Limit = 2147483648.0; // 2^31: first double outside the i32 range

} // namespace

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
    if (!(x > 0.0) || x >= DBL_TWO_POW_64) return -1; // NaN, infinities and values beyond any size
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
    const char* text = valElementText(ws, c, i);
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

