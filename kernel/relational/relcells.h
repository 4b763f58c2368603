// Cell-level helpers shared by the operator handlers: dense views, ownership tests, releases, and the
// preparation of text against dataframes. Not the shape or element logic.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "base/errortable.h"
#include "values/valuecell.h"

struct Workspace;

constexpr int64_t REL_CHAR_ELEMENT_COLS = 9; // 8 characters and the terminator

// A dense operand seen in two dimensions; a scalar held in the cell is a 1x1 view of its own value.
struct RelDense {
    double* data;
    int64_t rows, cols;
    bool complex;
    int64_t count() const { return rows * cols; }
};

inline RelDense relScalarView(ValueCell* c) { return RelDense{&c->value, 1, 1, false}; }
inline RelDense relMatrixView(ValueCell* c) {
    return RelDense{static_cast<double*>(c->data), c->rows, c->cols, valIsComplex(c)};
}

// A cell that owns a data block (a scalar held in the cell owns none).
inline bool relOwnsData(const ValueCell* c) { return valType(c) != VT_SCALAR && valOwnsBlock(c) && c->data; }

// Frees the cell's block when it owns one and it is not keep.
inline void relReleaseData(ValueCell* c, const void* keep = nullptr) {
    if (relOwnsData(c) && c->data != keep) free(c->data);
}

// The cell's block may take a real result of n elements.
inline bool relCanTake(const ValueCell* c, int64_t n) {
    return valType(c) == VT_MAT && relOwnsData(c) && !valIsComplex(c) && c->size == uint64_t(n);
}

// Turns text compared with a dataframe into label keys or dates; 731 when no dataframe takes part.
int32_t relPrepareText(Workspace* ws, ValueCell* left, ValueCell* right);

// A short string in an equality operator becomes its character element: 0, 71 (too long) or 30.
int32_t relStringOperand(ValueCell* c);

// The cell becomes a scalar held in the cell that owns no block (its old block released by the caller).
inline void relSetScalarResult(ValueCell* c, double v) {
    valSetScalar(c, v);
    c->data = nullptr;
    c->size = 1;
    c->rows = 1;
    c->cols = 1;
}
