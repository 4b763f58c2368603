// The trap exit, result allocation and layout copies that the solvers of / share.
// Not the solvers.
#include "operators/solvecommon.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "operators/elementwise.h"
#include "operators/matproduct.h"
#include "numeric/dense/densehelpers.h"

// Prepares memory for the solvers of /: an uninitialized result matrix, an owned complex copy of
// an operand, and column-order copies of row-order data. Blocks handed out belong to the receiving
// cell or caller, and a failed call leaves none behind.
int32_t solveAllocResult(const ValueCell* dividend, const ValueCell* divisor, ValueCell* out) {
    const uint64_t r = uint64_t(divisor->cols), c = uint64_t(dividend->cols);
    // Dividing instead of multiplying keeps the test itself from overflowing, and c is checked
    // first to avoid division by zero.
    if (c && r > MATPROD_MAX_WORDS / c) return ERR_TOO_LARGE;
    const bool complex = valIsComplex(dividend) || valIsComplex(divisor);
    const uint64_t words = (complex ? 2 : 1) * r * c;
    void* p = valBlockAlloc((words ? words : 1) * sizeof(double));
    if (!p) return ERR_NOMEM;
    *out = ValueCell{};
    out->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    out->data = p;
    out->size = words;
    out->rows = int64_t(r);
    out->cols = int64_t(c);
    return 0;
}

int32_t solveMakeComplex(ValueCell* c) {
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    if (valIsComplex(c) && valOwnsBlock(c)) return 0;
    // Zeroed memory supplies the imaginary part of a real operand; a borrowed complex one has both
    // parts copied over it.
    double* p = static_cast<double*>(calloc(2 * n + 1, sizeof(double)));
    if (!p) return ERR_NOMEM;
    memcpy(p, c->data, (valIsComplex(c) ? 2 * n : n) * sizeof(double));
    // Only an owned real block reaches this free, after its elements were copied.
    if (valOwnsBlock(c)) free(c->data);
    c->data = p;
    c->size = 2 * n;
    c->flags = (c->flags & ~VF_OWNERSHIP) | VF_COMPLEX;
    return 0;
}

int32_t solveTranspose(const double* src, int64_t rows, int64_t cols, double* dst) {
    // Small copies run without polling and so cannot be interrupted.
    if (uint64_t(rows) * uint64_t(cols) <= MAT_TRANSPOSE_TILE_ABOVE) {
        matTransposeCopy(src, uint64_t(rows), uint64_t(cols), dst);
        return 0;
    }
    return matTransposePolled(src, uint64_t(rows), uint64_t(cols), dst) ? 0 : ERR_USER_INTERRUPT;
}

int32_t solveColumnOrder(const double* src, int64_t rows, int64_t cols, double** out) {
    *out = static_cast<double*>(valBlockAlloc((uint64_t(rows) * uint64_t(cols) + 1) * sizeof(double)));
    if (!*out) return ERR_NOMEM;
    if (const int32_t err = solveTranspose(src, rows, cols, *out)) {
        // An interrupted transpose leaves the block partly filled, so it is dropped here; after
        // success the caller frees it.
        free(*out);
        *out = nullptr;
        return err;
    }
    return 0;
}
