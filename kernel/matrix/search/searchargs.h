// Argument shapes shared by the sequence, lookup and class built-ins.
#pragma once

#include <cstdint>
#include <vector>

#include "base/errortable.h"
#include "values/valuecell.h"

// An inline scalar becomes a 1x1 matrix; then 0 for a matrix with data, else `wrongKind`.
// ERR_NOMEM when the scalar's block cannot be made.
inline int32_t searchMatrixArg(ValueCell* c, int32_t wrongKind) {
    if (valType(c) == VT_SCALAR) {
        double v = c->value;
        if (int32_t err = valScalarToMatrix(c)) {
            c->flags = VT_SCALAR;
            c->value = v;
            c->data = nullptr;
            return err;
        }
    }
    return valType(c) == VT_MAT && c->data ? 0 : wrongKind;
}

// Real and imaginary parts of a matrix (im null when real).
struct SplitView {
    double* re;
    double* im;
    int64_t rows;
    int64_t cols;
};

inline SplitView searchView(ValueCell* c) {
    auto* d = static_cast<double*>(c->data);
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    return SplitView{d, valIsComplex(c) ? d + n : nullptr, c->rows, c->cols};
}

// Releases the old contents of c and gives it the owned matrix d (complex when the block holds
// imaginary parts after the real ones).
inline void searchSetResult(Workspace* ws, ValueCell* c, double* d, int64_t rows, int64_t cols, bool complex) {
    valReleaseAny(ws, c);
    valSetMatrix(c, d, rows, cols);
    if (complex) {
        c->flags |= VF_COMPLEX;
        c->size *= 2;
    }
}

// Kinds of keymatchmc and the multi-column sorts: a scalar for every column, or a column of one
// value per key column or a single value. 0 or the error number.
inline int32_t searchKeyKinds(const ValueCell* c, int64_t cols, std::vector<double>& kinds) {
    const bool scalar = valType(c) == VT_SCALAR;
    if (!scalar) {
        if (valType(c) != VT_MAT || !c->data) return ERR_TYPE_MISMATCH;
        if (c->cols != 1) return ERR_NOT_COLUMN;
        if (c->rows != 1 && c->rows != cols) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    }
    const double* d = scalar ? &c->value : static_cast<const double*>(c->data);
    const bool one = scalar || c->rows == 1;
    try {
        kinds.resize(size_t(cols));
    } catch (...) {
        return ERR_NOMEM;
    }
    for (int64_t j = 0; j < cols; j++) kinds[size_t(j)] = d[one ? 0 : j];
    return 0;
}
