// The dense-matrix test, working copies and result blocks of the LAPACK eigen built-ins.
// Not the layout converters themselves (operators/cplxlayout.cpp).
#include "linalg/eig/lapeigsupport.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/mattranspose.h"
#include "values/valuecell.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "numeric/dense/reallu.h"

// Moves matrices between the row order of value cells, with real and imaginary parts in separate
// halves, and the column order LAPACK expects. Inputs pass lapDenseMatrix, then lapColumnCopy or
// lapInterleavedCopy; results return through lapRowBlock or lapSplitBlock. The copies and blocks
// are newly allocated and belong to the caller.
bool lapIsMarker(const ValueCell* c) {
    return (c->flags & (VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY)) == (VT_SCALAR | VF_COMPLEX | VF_EMPTY);
}

bool lapDenseMatrix(ValueCell* c, bool* nomem) {
    *nomem = false;
    if (c->flags & VF_REFERENCE) return false;
    // A marker is typed VT_SCALAR too, so it is ruled out before the conversion, which changes the
    // cell in place.
    if (valType(c) == VT_SCALAR && !lapIsMarker(c) && valScalarToMatrix(c)) {
        *nomem = true;
        return false;
    }
    return valType(c) == VT_MAT && !valIsEmpty(c) && c->data != nullptr;
}

double* lapColumnCopy(const ValueCell* c) {
    auto* a = static_cast<double*>(std::malloc(lsBytes(uint64_t(c->rows) * uint64_t(c->cols))));
    if (a) matTransposeCopy(c->data, uint64_t(c->rows), uint64_t(c->cols), a);
    return a;
}

lk_complex16* lapInterleavedCopy(const ValueCell* c, char mode) {
    const uint64_t count = uint64_t(c->rows) * uint64_t(c->cols);
    lk_complex16* a = lapComplexAlloc(int64_t(count), c->rows > c->cols ? c->rows : c->cols);
    if (!a) return nullptr;
    const auto* re = static_cast<const double*>(c->data);
    cplxSplitToInterleaved(mode, re, valIsComplex(c) ? re + count : nullptr, a, uint64_t(c->rows),
                           uint64_t(c->cols));
    return a;
}

double* lapRowBlock(const double* col, int64_t rows, int64_t cols) {
    auto* b = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(rows) * uint64_t(cols))));
    // A column-order rows x cols matrix lies in memory like a row-order cols x rows one, hence the
    // swapped sizes.
    if (b) matTransposeCopy(col, uint64_t(cols), uint64_t(rows), b);
    return b;
}

double* lapSplitBlock(const lk_complex16* src, int64_t rows, int64_t cols, char mode) {
    auto* b = static_cast<double*>(valBlockAlloc(lsBytes(2 * uint64_t(rows) * uint64_t(cols))));
    if (b) cplxInterleavedToSplit(mode, b, src, uint64_t(cols), uint64_t(rows));
    return b;
}

void lapZeroBelowSubdiagonal(double* a, int64_t n) {
    // The subdiagonal stays, since a real Schur form can have 2 x 2 blocks there; n = 4 clears
    // (2,0), (3,0) and (3,1).
    for (int64_t i = 2; i < n; ++i)
        for (int64_t j = 0; j < i - 1; ++j) a[i * n + j] = 0.0;
}

int32_t lapDetachedError(int32_t rc) { return rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM; }
