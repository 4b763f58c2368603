// Argument reads shared by the N-dimensional array built-ins: scalar arguments, index and order
// columns, and the release of argument cells. Not the layout (ndlayout.h).
#pragma once

#include <cstdint>

#include "values/valuecell.h"

// How an argument reads as one number.
enum class NdScalarRead { Ok, Matrix, Reference, Other };

// An inline scalar or a 1x1 matrix (its real part); Matrix for a matrix of another shape.
inline NdScalarRead ndReadScalar(const ValueCell* c, double* out) {
    if (c->flags & VF_REFERENCE) return NdScalarRead::Reference;
    switch (valType(c)) {
    case VT_SCALAR:
        *out = c->value;
        return NdScalarRead::Ok;
    case VT_MAT:
        if (c->rows != 1 || c->cols != 1 || !c->data) return NdScalarRead::Matrix;
        *out = *static_cast<const double*>(c->data);
        return NdScalarRead::Ok;
    default:
        return NdScalarRead::Other;
    }
}

// The error of a failed scalar read: matrix, reference and other kinds each get the caller's number.
inline int32_t ndScalarError(NdScalarRead r, int32_t matrix, int32_t reference, int32_t other) {
    switch (r) {
    case NdScalarRead::Ok: return 0;
    case NdScalarRead::Matrix: return matrix;
    case NdScalarRead::Reference: return reference;
    default: return other;
    }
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
