// Sparse divisors of /: square systems through the sparse LU solver under its lock, non-square ones
// through the sparse normal equations and biconjugate gradients. Not the solvers themselves.
#include "operators/sparsesolve.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "values/blockalloc.h"
#include "core/mattranspose.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "operators/elementwise.h"
#include "operators/solvecommon.h"
#include "sparselib/slu_interface.h"
#include "sparse/sparseargs.h"
#include "sparselib/sparsecopy.h"
#include "sparselib/sparseiter.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparseproduct.h"
#include "sparselib/sparsevector.h"

namespace {

// Words of an n x k real or complex block; 0 when it cannot be addressed.
uint64_t blockWords(int64_t n, int64_t k, bool complex) {
    if (n <= 0 || k <= 0) return 0;
    const uint64_t parts = complex ? 2 : 1;
    if (uint64_t(n) > SIZE_MAX / sizeof(double) / parts / uint64_t(k)) return 0;
    return parts * uint64_t(n) * uint64_t(k);
}

// The divisor's sparse data goes unless its cell does not own it.
void releaseDivisor(ValueCell* A) {
    if (valOwnsBlock(A)) valFreeSparse(A);
    A->data = nullptr;
    A->flags |= VF_OWNERSHIP;
}

// b's cell becomes the owned rows x cols result; its column metadata stays.
void takeResult(ValueCell* b, double* res, int64_t rows, int64_t cols, bool complex) {
    if (valOwnsBlock(b)) free(b->data);
    b->flags = (b->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX)) | (complex ? VF_COMPLEX : 0);
    b->data = res;
    b->rows = rows;
    b->cols = cols;
    b->size = int64_t((complex ? 2 : 1) * uint64_t(rows) * uint64_t(cols));
}

// The largest magnitude among a's stored values (its separate diagonal too); NaN skipped.
double largestStored(const SparseMatrix* a) {
    double m = 0.0;
    if (sparseHasSeparateDiag(a) && a->diag)
        for (uint64_t i = 0; i < a->diagLen; ++i) m = std::fmax(m, std::fabs(a->diag[i]));
    if (const SparseVectorSet* set = a->vectors)
        for (uint64_t v = 0; v < set->count; ++v) {
            const SparseRealVector* vec = sparseSetVector(set, v);
            for (uint64_t k = 0; k < vec->count; ++k) m = std::fmax(m, std::fabs(vec->values[k]));
        }
    return m;
}

// m's stored values times s, in place.
void scaleStored(SparseMatrix* m, double s) {
    if (sparseHasSeparateDiag(m) && m->diag)
        for (uint64_t i = 0; i < m->diagLen; ++i) m->diag[i] *= s;
    if (const SparseVectorSet* set = m->vectors)
        for (uint64_t v = 0; v < set->count; ++v) sparseVectorScale(sparseSetVector(set, v), s);
}

// The normal equations of c A with c = 2^-e, a power of two that brings A's largest element into
// [1, 2): (cA)'(cA) as a finalised sparse matrix and (cA)'b as an n x k row-order block, whose
// solution is x / c. A'A itself would underflow to zero below about 1e-154 and overflow above 1e154.
SparseStatus normalEquations(SparseMatrix* a, const double* b, uint64_t k, int e, SparseMatrix** ata, double* atb) {
    const uint64_t n = a->cols;
    const double c = std::ldexp(1.0, -e);
    SparseMatrix* at = sparseNewReal(a->rows, a->cols);
    SparseMatrix* prod = sparseNewReal(n, n);
    SparseStatus st = at && prod ? 0 : SPARSE_ERR_MEMORY;
    if (!st) st = sparseTransposeInto(SPARSE_OP_TRANS, a, at);
    if (!st) st = sparseFinalize(at);
    if (!st) scaleStored(at, c); // exact: a power of two
    if (!st) st = sparseMulSparse(at, a, prod); // c A'A: within the doubles where A's elements are
    if (!st) st = sparseFinalize(prod);
    if (!st) {
        scaleStored(prod, c);
        SparseDenseDesc bd{a->rows, k, SPARSE_KIND_REAL, const_cast<double*>(b)};
        SparseDenseDesc cd{n, k, SPARSE_KIND_REAL, atb};
        st = sparseMulDense(SPARSE_OP_NONE, at, &bd, &cd);
    }
    sparseFree(at);
    if (st) {
        sparseFree(prod);
        return st;
    }
    *ata = prod;
    return 0;
}

// The iteration's failures that trap may turn into a code: no convergence, stagnation, singular.
bool trappableStatus(SparseStatus st) {
    return st == SPARSE_ITER_LIMIT || st == SPARSE_ITER_STAGNATED || st == SPARSE_ERR_SINGULAR;
}

int32_t lsqSolve(ValueCell* b, ValueCell* A, double tol) {
    if (int32_t err = sparseLsqCheck(b, A)) return err;
    const int64_t m = A->rows, n = A->cols, k = b->cols;
    const uint64_t words = blockWords(n, k, false);
    if (!words || !blockWords(m, k, false)) return ERR_NOMEM;
    auto* res = static_cast<double*>(calloc(words, sizeof(double)));
    auto* col = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!res || !col) {
        free(res);
        free(col);
        return ERR_NOMEM;
    }
    auto* a = static_cast<SparseMatrix*>(A->data);
    const double largest = largestStored(a);
    const int e = largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
    SparseMatrix* ata = nullptr;
    SparseStatus st = normalEquations(a, static_cast<const double*>(b->data), uint64_t(k), e, &ata, res);
    for (int64_t c = 0; !st && c < k; ++c) { // res holds (cA)'b and receives the solutions column by column
        for (int64_t i = 0; i < n; ++i) col[i] = res[i * k + c];
        st = sparseBiCgSolve(ata, col, tol, SPARSE_ITER_MAX);
        if (!st)
            for (int64_t i = 0; i < n; ++i) res[i * k + c] = std::ldexp(col[i], -e);
    }
    sparseFree(ata);
    free(col);
    if (st) {
        free(res);
        const int32_t err = sparseIterStatusToError(uint32_t(st));
        if (!trappableStatus(st)) return err;
        releaseDivisor(A);
        return -err;
    }
    releaseDivisor(A);
    takeResult(b, res, n, k, false);
    return 0;
}

} // namespace

int32_t sparseLsqCheck(const ValueCell* b, const ValueCell* A) {
    if (A->rows != b->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (valIsComplex(A) || valIsComplex(b)) return ERR_NOT_IMPLEMENTED_COMPLEX;
    if (A->rows < A->cols) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    if (b->cols > 1 && b->cols > A->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    return 0;
}

int32_t sparseLsqSolve(ValueCell* b, ValueCell* A, double tol) { return lsqSolve(b, A, tol); }

int32_t sparseLsqSolveVector(ValueCell* b, ValueCell* A, double tol) { return lsqSolve(b, A, tol); }

int32_t sparseSquareSolve(Workspace* ws, ValueCell* b, ValueCell* A) {
    (void)ws;
    if (A->rows != b->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const int64_t n = A->rows, k = b->cols;
    const bool complex = valIsComplex(A) || valIsComplex(b);
    const uint64_t words = blockWords(n, k, complex);
    if (!words) return ERR_NOMEM;
    const uint64_t nk = uint64_t(n) * uint64_t(k);
    double* x = nullptr; // right-hand sides in column order
    if (int32_t err = spRhsColumns(b, complex, &x)) return err;
    auto* a = static_cast<SparseMatrix*>(A->data);
    SparseMatrix* ca = nullptr; // complex copy of a real divisor
    if (complex && !valIsComplex(A)) {
        if (int32_t err = sparseToComplex(a, &ca)) {
            free(x);
            return err;
        }
    }
    SparseStatus st;
    {
        std::lock_guard<std::mutex> lock(sparseLuMutex);
        st = complex ? sparseLuSolveComplex(ca ? ca : a, x, x + nk, uint64_t(k)) : sparseLuSolve(a, x, uint64_t(k));
    }
    sparseFree(ca);
    if (st) {
        free(x);
        if (st != SPARSE_ERR_SINGULAR) return sparseStatusToError(uint32_t(st));
        releaseDivisor(A);
        return -1;
    }
    double* res = spColumnsToRows(x, uint64_t(n), uint64_t(k), complex);
    free(x);
    if (!res) return ERR_NOMEM;
    releaseDivisor(A);
    takeResult(b, res, n, k, complex);
    return 0;
}
