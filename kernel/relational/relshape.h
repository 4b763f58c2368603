// Shape classes of dense operands and the choice of one of the seven shape kernels, with its result shape.
// Not the kernels themselves (relkernels.h) nor the N-dimensional conformability rule (relndview.h).
#pragma once

#include <cstdint>

#include "base/errortable.h"

constexpr int32_t REL_CLASS_ONE = 1;    // one element
constexpr int32_t REL_CLASS_VECTOR = 2; // one row or one column
constexpr int32_t REL_CLASS_MATRIX = 3;

inline int32_t relShapeClass(int64_t rows, int64_t cols) {
    if (rows * cols == 1) return REL_CLASS_ONE;
    if (rows == 1 || cols == 1) return REL_CLASS_VECTOR;
    return REL_CLASS_MATRIX;
}

enum RelKernel : int32_t {
    REL_LEFT_ONE,
    REL_RIGHT_ONE,
    REL_MATRIX_VECTOR,
    REL_VECTOR_MATRIX,
    REL_SAME_SHAPE,
    REL_OUTER_ROW_BY_COLUMN,
    REL_OUTER_COLUMN_BY_ROW,
};

// One shape case: the kernel, its sizes and the result's shape.
struct RelPlan {
    RelKernel kernel;
    int64_t a;      // n, rows of the matrix, or nL
    int64_t b;      // cols of the matrix, or nR
    bool rowVector; // the vector of a matrix-vector case is a row
    int64_t rows;   // result shape
    int64_t cols;
    int64_t count() const { return rows * cols; }
};

// Chooses the case for a left rows x cols against a right rows x cols: 0, 36 or 520.
int32_t relPlanShapes(int64_t lr, int64_t lc, int64_t rr, int64_t rc, RelPlan* plan);
