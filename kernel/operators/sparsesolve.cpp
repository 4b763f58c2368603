// Square sparse systems of / solved exactly over the divisor's dense image, under the sparse LU lock.
// Not SuperLU: the library's interface to it is not in this tree yet; this gives its results.
#include "operators/sparsesolve.h"

#include <cstdlib>
#include <cstring>

#include "core/mattranspose.h"
#include "core/valuecell.h"
#include "linalgkit/linalgkit.h"
#include "operators/cplxlayout.h"
#include "operators/elementwise.h"
#include "operators/solvecommon.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"

std::mutex sparseLuMutex;

int32_t sparseIterStatusToError(uint32_t status) {
    if (status == SPARSE_ITER_LIMIT_STATUS || status == SPARSE_ITER_STALL_STATUS) return SOLVE_ERR_NOCONVERGE;
    return sparseStatusToError(status);
}

int32_t sparseLsqCheck(const ValueCell* b, const ValueCell* A) {
    if (A->rows != b->rows) return OPE_CONFORM;
    if (valIsComplex(A) || valIsComplex(b)) return SOLVE_ERR_COMPLEX;
    if (A->rows < A->cols) return OPE_CONFORM;
    if (b->cols > 1 && b->cols > A->rows) return OPE_CONFORM;
    return 0;
}

int32_t sparseSquareSolve(Workspace* ws, ValueCell* b, ValueCell* A) {
    (void)ws;
    if (A->rows != b->rows) return OPE_CONFORM;
    const int64_t n = A->rows, k = b->cols;
    const bool complex = valIsComplex(A) || valIsComplex(b);
    const uint64_t nn = uint64_t(n) * uint64_t(n), nk = uint64_t(n) * uint64_t(k);
    double* img = static_cast<double*>(calloc((complex ? 2 : 1) * nn + 1, sizeof(double)));
    lk_int* piv = static_cast<lk_int*>(malloc((uint64_t(n) + 1) * sizeof(lk_int)));
    double* res = static_cast<double*>(malloc(((complex ? 2 : 1) * nk + 1) * sizeof(double)));
    if (!img || !piv || !res) {
        free(img), free(piv), free(res);
        return OPE_NOMEM;
    }
    SparseMatrix* m = static_cast<SparseMatrix*>(A->data);
    SparseStatus st = valIsComplex(A) ? sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, uint64_t(n), nullptr,
                                                             uint64_t(n), img)
                                      : sparseToDense(m, SPARSE_BASE_ONE, nullptr, uint64_t(n), nullptr, uint64_t(n),
                                                      img);
    if (st) {
        free(img), free(piv), free(res);
        return sparseStatusToError(uint32_t(st));
    }
    const lk_int N = n, K = k;
    lk_int info = 0;
    const double* br = static_cast<const double*>(b->data);
    {
        std::lock_guard<std::mutex> lock(sparseLuMutex);
        if (!complex) {
            double* a = static_cast<double*>(malloc((nn + 1) * sizeof(double)));
            double* x = static_cast<double*>(malloc((nk + 1) * sizeof(double)));
            if (!a || !x) {
                info = -1;
            } else {
                matTransposeCopy(img, uint64_t(n), uint64_t(n), a);
                matTransposeCopy(br, uint64_t(n), uint64_t(k), x); // each right-hand side contiguous
                dgesv(&N, &K, a, &N, piv, x, &N, &info);
                if (!info) matTransposeCopy(x, uint64_t(k), uint64_t(n), res);
            }
            free(a), free(x);
        } else {
            auto* a = static_cast<lk_complex16*>(malloc((nn + 1) * sizeof(lk_complex16)));
            auto* x = static_cast<lk_complex16*>(malloc((nk + 1) * sizeof(lk_complex16)));
            if (!a || !x) {
                info = -1;
            } else {
                cplxSplitToInterleaved('T', img, valIsComplex(A) ? img + nn : nullptr, a, uint64_t(n), uint64_t(n));
                cplxSplitToInterleaved('T', br, valIsComplex(b) ? br + nk : nullptr, x, uint64_t(n), uint64_t(k));
                zgesv(&N, &K, a, &N, piv, x, &N, &info);
                if (!info) cplxInterleavedToSplit('T', res, x, uint64_t(k), uint64_t(n));
            }
            free(a), free(x);
        }
    }
    free(img), free(piv);
    if (info < 0) {
        free(res);
        return OPE_NOMEM;
    }
    if (info > 0) { // singular: the divisor's data goes first
        free(res);
        if (valOwnsBlock(A)) valFreeSparse(A);
        A->data = nullptr;
        A->flags |= VF_OWNERSHIP;
        return -1;
    }
    if (valOwnsBlock(A)) valFreeSparse(A);
    A->data = nullptr;
    A->flags |= VF_OWNERSHIP;
    if (valOwnsBlock(b)) free(b->data);
    b->flags = (b->flags & ~(VF_OWNERSHIP | VF_COMPLEX)) | (complex ? VF_COMPLEX : 0);
    b->data = res;
    b->rows = n;
    b->cols = k;
    b->size = (complex ? 2 : 1) * nk;
    return 0;
}
