// Argument reads shared by the N-dimensional array built-ins: scalar arguments, index and order
// columns, and the release of argument cells. Not the layout (ndlayout.h).
#pragma once

#include <cstdint>

#include "values/builtincall.h"
#include "values/valuecell.h"

// One number: an inline scalar or a 1x1 matrix (its real part; an empty one's placeholder). 0, or
// the caller's number for a matrix of another shape or without data, a reference, or another kind.
inline int32_t ndScalarArg(const ValueCell* c, double* out, int32_t matrix, int32_t reference, int32_t other) {
    return argOneElementNoRef(c, reference, other, matrix, out, ARG_EMPTY);
}

// A column argument (index vector or orders): an inline scalar is one entry.
struct NdColumn {
    double* v = nullptr;
    int64_t n = 0;
    bool scalar = false;
};

// 0, ERR_NOT_COLUMN for a matrix of several columns, ERR_MISSING_ARGS for a reference, other for any other kind.
inline int32_t ndColumnArg(ValueCell* c, NdColumn* out, int32_t other) {
    if (c->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (valType(c) == VT_SCALAR) {
        *out = NdColumn{&c->value, 1, true};
        return 0;
    }
    if (valType(c) != VT_MAT || !c->data || valIsEmpty(c)) return other;
    if (c->cols != 1) return ERR_NOT_COLUMN;
    *out = NdColumn{static_cast<double*>(c->data), c->rows, false};
    return 0;
}
