// Argument checks and result stores shared by the sparse built-ins.
// Not the built-ins' own work; see sparseconstruct.cpp and sparseconvert.cpp.
#include "sparse/sparseargs.h"

#include <cstdlib>

#include "state/callframe.h"
#include "values/blockalloc.h"
#include "core/mattranspose.h"
#include "sparselib/sparsedense.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "sparselib/sparseiter.h"

// Checks the arguments of the sparse built-ins, turns their numbers into orders and positions, and
// puts finished results into the first argument's cell. The checks hand back 0 or an error number
// and leave the error exit to their caller; spFailStatus goes through that exit itself. The result
// stores release the arguments before they fill the cell, so a result has to be complete, and must
// not share memory with an argument, by the time it is stored. For the solves, spRhsColumns and
// spColumnsToRows carry blocks from row order to column order and back.
int32_t spFailStatus(const SparseCall& call, SparseStatus status) {
    return builtinFail(call, sparseStatusToError(uint32_t(status)));
}

// The two iteration outcomes share one error and are picked out first; any other status takes the
// common mapping.
int32_t sparseIterStatusToError(uint32_t status) {
    if (status == uint32_t(SPARSE_ITER_LIMIT) || status == uint32_t(SPARSE_ITER_STAGNATED))
        return ERR_UNABLE_CONVERGE_ALLOWED_NUMBER;
    return sparseStatusToError(status);
}

// The flag settles which error wins for a reference that is not sparse: ERR_MISSING_ARGS when
// true, ERR_ARG_TYPE when false. A sparse reference gives ERR_MISSING_ARGS either way.
int32_t spCheckSparse(const ValueCell* cell, bool referenceFirst) {
    bool reference = (cell->flags & VF_REFERENCE) != 0;
    bool sparse = valType(cell) == VT_SPARSEMAT;
    if (referenceFirst && reference) return ERR_MISSING_ARGS;
    if (!sparse) return ERR_ARG_TYPE;
    if (reference) return ERR_MISSING_ARGS;
    return 0;
}

int32_t spCheckEmptySparse(const ValueCell* cell) {
    return valIsEmpty(cell) || !cell->data ? ERR_NOT_INITIALIZED : 0;
}

int32_t spFirstNumber(const ValueCell* cell, double* out) {
    if (valType(cell) != VT_SCALAR && (cell->flags & VF_REFERENCE)) return ERR_MISSING_ARGS;
    return argFirstElement(cell, ERR_ARG_TYPE, out, ARG_EMPTY);
}

int32_t spTakeLaterValue(const SparseCall& call, ValueCell* cell, bool oneElement, double* out) {
    const int32_t e = oneElement ? argOneElement(cell, ERR_ARG_TYPE, ERR_NOT_SCALAR, out, ARG_EMPTY)
                                 : argFirstElement(cell, ERR_ARG_TYPE, out, ARG_EMPTY);
    if (e) return e;
    // The block goes only after its number has been read into out. On an error the cell is left as
    // it was.
    if (valType(cell) != VT_SCALAR) valRelease(call.ws, cell);
    return 0;
}

// Changes a scalar cell in place, so that callers can read data, rows and cols the same way for
// scalars and matrices.
int32_t spToMatrix(ValueCell* cell) {
    if (valType(cell) == VT_SCALAR) return valScalarToMatrix(cell) ? ERR_NOMEM : 0;
    if (valType(cell) != VT_MAT || !cell->data) return ERR_ARG_TYPE;
    return 0;
}

SparseOrder spOrder(double d) {
    uint64_t v = sparseIndexFromDouble(d);
    // UINT64_MAX is the conversion's mark for a value that is no index. Zero is not marked bad
    // here; callers that need at least 1 ask positive().
    if (v == UINT64_MAX) return {0, true};
    return {v, false};
}

uint64_t spPosition(double d) { return sparseIndexFromDouble(d) - 1; } // 0 wraps: out of range

void spReleaseArguments(const SparseCall& call) {
    ValueCell* first = call.arg(1);
    // A borrowed sparse matrix is left alone, because another holder still uses it.
    if (valType(first) == VT_SPARSEMAT) {
        if (valOwnsBlock(first)) valFreeSparse(first);
    } else {
        valRelease(call.ws, first);
    }
    for (int32_t k = 2; k <= call.args; ++k) valRelease(call.ws, call.arg(k));
}

void spStoreSparse(const SparseCall& call, SparseMatrix* m, uint32_t complexFlag) {
    // Frees the first argument's own matrix, so m must be a different one. From here on the cell
    // owns m.
    spReleaseArguments(call);
    ValueCell* c = call.arg(1);
    c->rows = int64_t(m->rows);
    c->cols = int64_t(m->cols);
    c->size = SPARSE_MATRIX_WORDS;
    c->data = m;
    // The mask lets a caller pass a whole flags word, as denseToSparse does with x->flags.
    c->flags = VT_SPARSEMAT | (complexFlag & VF_COMPLEX);
}

void spStoreDense(const SparseCall& call, double* data, uint64_t rows, uint64_t cols, bool complex) {
    spReleaseArguments(call);
    ValueCell* c = call.arg(1);
    c->rows = int64_t(rows);
    c->cols = int64_t(cols);
    // Size counts doubles, not elements: a complex 2 x 3 result has 12.
    c->size = rows * cols * (complex ? 2 : 1);
    c->data = data;
    c->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
}

// Releases arguments k (from 1) to the last.
void spReleaseFrom(const SparseCall& call, int32_t k) {
    for (; k <= call.args; ++k) valReleaseAny(call.ws, call.arg(k));
}

namespace {

// Words of n x k doubles (twice for complex); 0 when they cannot be addressed.
uint64_t spBlockWords(uint64_t n, uint64_t k, bool complex) {
    const uint64_t parts = complex ? 2 : 1;
    // Dividing the limit avoids a product that could wrap. With 64-bit sizes, n = 2^40 and k =
    // 2^30 for a real block compare 2^40 with 2^31 - 1 and give 0.
    if (n == 0 || k == 0 || n > SIZE_MAX / sizeof(double) / parts / k) return 0;
    return parts * n * k;
}

} // namespace

int32_t spRhsColumns(ValueCell* b, bool wantComplex, double** out) {
    *out = nullptr;
    const uint64_t n = uint64_t(b->rows), k = uint64_t(b->cols), nk = n * k;
    const uint64_t words = spBlockWords(n, k, wantComplex);
    if (!words) return ERR_NOMEM;
    double* rowForm = nullptr; // the dense image of a sparse value
    const double* src = static_cast<const double*>(b->data);
    if (valType(b) == VT_SPARSEMAT) {
        // Sized by b's own kind, not by wantComplex: a complex b is expanded with both parts even
        // when only the real one is copied on.
        rowForm = static_cast<double*>(calloc(spBlockWords(n, k, valIsComplex(b)), sizeof(double)));
        if (!rowForm) return ERR_NOMEM;
        auto* m = spMatrixOf(b);
        SparseStatus st = valIsComplex(b) ? sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, rowForm)
                                          : sparseToDense(m, SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, rowForm);
        if (st) {
            free(rowForm);
            return sparseStatusToError(uint32_t(st));
        }
        src = rowForm;
    }
    // The zeroed memory serves as the imaginary block of a real b when wantComplex is set, as
    // nothing is copied there.
    auto* cols = static_cast<double*>(calloc(words, sizeof(double)));
    if (cols) {
        // A 2 x 3 value stored as 1 2 3 4 5 6 becomes 1 4 2 5 3 6.
        matTransposeCopy(src, n, k, cols);
        if (wantComplex && valIsComplex(b)) matTransposeCopy(src + nk, n, k, cols + nk);
    }
    free(rowForm);
    if (!cols) return ERR_NOMEM;
    *out = cols;
    return 0;
}

double* spColumnsToRows(const double* cols, uint64_t n, uint64_t k, bool complex) {
    const uint64_t words = spBlockWords(n, k, complex);
    if (!words) return nullptr;
    auto* rows = static_cast<double*>(valBlockAlloc(size_t(words) * sizeof(double)));
    if (!rows) return nullptr;
    // The orders are swapped because a column-order n x k block reads as a row-order k x n one.
    // The caller keeps cols and frees it.
    matTransposeCopy(cols, k, n, rows);
    if (complex) matTransposeCopy(cols + n * k, k, n, rows + n * k);
    return rows;
}

void spCellTakeDense(Workspace* ws, ValueCell* c, double* data, uint64_t rows, uint64_t cols, bool complex) {
    // The old value goes first, so data must not point into it.
    valReleaseAny(ws, c);
    c->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    c->data = data;
    c->rows = int64_t(rows);
    c->cols = int64_t(cols);
    c->size = (complex ? 2 : 1) * rows * cols;
}
