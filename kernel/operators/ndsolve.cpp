// N-d solves of /: shapes, a fresh column-order copy of each divisor plane through dgesv, and the
// real embedding of complex planes. Not the dispatch of /.
#include "operators/ndsolve.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "values/ndlayout.h"
#include "state/execstate.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dense/reallu.h"
#include "operators/elementwise.h"
#include "operators/solvecommon.h"

namespace {

// Solves b / A one plane at a time, with a single right-hand side per plane. ndArraySolve reads
// both operands through shapeOf, whose Shape holds pointers to the elements rather than copies,
// puts the right-hand sides into a new result block and lets each plane's solve overwrite its own
// stretch of it. Real planes go to matSolveLapack, complex ones through complexPlane. Cell b takes
// over the block only after the last plane has finished.
struct Shape {
    std::vector<double> lead; // leading orders (all but the last two)
    int64_t rows, cols;
    const double* re;
    const double* im;
    uint64_t count;
};

Shape shapeOf(ValueCell* c) {
    Shape s;
    NdView v;
    ndViewOf(c, &v, NdMatrixView::Always2d); // the operator has checked the kinds
    // A plain matrix leaves lead empty; a 4 x 3 x 3 array gives lead {4}, rows 3 and cols 3.
    if (v.n >= 2 && v.orders) s.lead.assign(v.orders, v.orders + v.n - 2);
    s.rows = v.n >= 2 ? v.order(v.n - 2) : 1;
    s.cols = v.n >= 1 ? v.order(v.n - 1) : 0;
    s.count = v.count;
    s.re = v.elems;
    s.im = v.imag();
    return s;
}

// One complex plane (A m x m, rhs m) solved through [[Ar, -Ai], [Ai, Ar]]; 0, 1 when singular or
// LU_STOPPED.
int32_t complexPlane(const double* ar, const double* ai, double* xr, double* xi, int64_t m, double* M, double* v,
                     int64_t* piv) {
    const int64_t w = 2 * m;
    for (int64_t i = 0; i < m; ++i)
        for (int64_t j = 0; j < m; ++j) {
            const double re = ar[i * m + j], im = ai ? ai[i * m + j] : 0.0;
            M[i * w + j] = re;
            M[i * w + m + j] = im;
            M[(m + i) * w + j] = im;
            M[(m + i) * w + m + j] = re;
        }
    // The loop put +Ai in the upper right block, where the embedding needs -Ai. With m = 1 and A =
    // 2 + 3i, M becomes [[2, -3], [3, 2]].
    for (int64_t i = 0; i < m; ++i) vecNegateNonzero(M + i * w + m, m);
    memcpy(v, xr, uint64_t(m) * sizeof(double));
    memcpy(v + m, xi, uint64_t(m) * sizeof(double));
    // xr and xi are written only after success, so a failed plane still holds its right-hand side.
    if (const int32_t st = matLuSolveBlocked(M, v, w, piv, SOLVE_BLOCK)) return st == LU_STOPPED ? st : 1;
    memcpy(xr, v, uint64_t(m) * sizeof(double));
    memcpy(xi, v + m, uint64_t(m) * sizeof(double));
    return 0;
}

} // namespace

int32_t ndArraySolve(ExecState* exec, ValueCell* b, ValueCell* A) {
    const bool bArr = valType(b) == VT_ARRAY, aArr = valType(A) == VT_ARRAY;
    if (!bArr && aArr && A->rows < 3) return ERR_ARRAY_MUST_HAVE_LEAST;
    const Shape sb = shapeOf(b), sa = shapeOf(A);
    if (bArr && aArr && (b->rows != A->rows || sb.lead != sa.lead)) return ERR_ARRAY_ORDERS_MUST_MATCH;
    const int64_t m = sa.rows;
    if (sa.cols != m || sb.rows != m) return ERR_NOT_CONFORMABLE;
    if (sb.cols != 1) return ERR_LAST_DIMENSION_FASTEST_MOVING;

    // Result orders: b's own, or A's leading orders with b's matrix as every plane.
    std::vector<double> orders = bArr ? std::vector<double>(static_cast<const double*>(b->data),
                                                            static_cast<const double*>(b->data) + b->rows)
                                      : sa.lead;
    // With A 4 x 3 x 3 and b 3 x 1 the result is 4 x 3 x 1.
    if (!bArr) {
        orders.push_back(double(sb.rows));
        orders.push_back(double(sb.cols));
    }
    // Without leading orders the product stays 1, a single plane; a zero order gives no planes.
    uint64_t planes = 1;
    for (double o : (bArr ? sb.lead : sa.lead)) planes *= uint64_t(o);
    const uint64_t count = planes * uint64_t(m);
    const bool complex = sb.im || sa.im;
    const uint64_t dims = orders.size();
    double* block = ndAllocBlock(orders.data(), int64_t(dims), count, complex);
    if (!block) return ERR_NOMEM;
    double* xr = block + dims;
    double* xi = complex ? xr + count : nullptr;
    for (uint64_t p = 0; p < planes; ++p) {
        // A matrix b is copied from offset 0 into each plane, because every solve overwrites its
        // right-hand side.
        const uint64_t src = bArr ? p * uint64_t(m) : 0;
        memcpy(xr + p * m, sb.re + src, uint64_t(m) * sizeof(double));
        if (xi && sb.im) memcpy(xi + p * m, sb.im + src, uint64_t(m) * sizeof(double));
    }
    const uint64_t mm = uint64_t(m) * uint64_t(m);
    const int64_t w = complex ? 2 * m : m;
    double* M = static_cast<double*>(valBlockAlloc((uint64_t(w) * uint64_t(w) + 1) * sizeof(double)));
    double* v = static_cast<double*>(valBlockAlloc((uint64_t(w) + 1) * sizeof(double)));
    int64_t* piv = static_cast<int64_t*>(valBlockAlloc((uint64_t(w) + 1) * sizeof(int64_t)));
    if (!M || !v || !piv) {
        free(M), free(v), free(piv), free(block);
        return ERR_NOMEM;
    }
    int32_t rc = 0;
    for (uint64_t p = 0; p < planes && !rc; ++p) {
        // One matrix A serves all planes from offset 0, yet M is refilled each time because the
        // factorization overwrites it.
        const uint64_t ap = aArr ? p * mm : 0;
        int32_t st;
        if (!complex) {
            for (int64_t i = 0; i < m; ++i) // a fresh column-order copy of the plane
                for (int64_t j = 0; j < m; ++j) M[j * m + i] = sa.re[ap + i * m + j];
            st = matSolveLapack(M, xr + p * m, m, piv);
        } else {
            st = complexPlane(sa.re + ap, sa.im ? sa.im + ap : nullptr, xr + p * m, xi + p * m, m, M, v, piv);
        }
        if (st == LU_STOPPED) {
            rc = ERR_USER_INTERRUPT;
        } else if (st) {
            // Under trap the loop goes on to the next plane. The real part is put back first,
            // since the failed solve may have changed it, and then its first element takes the
            // code.
            if (exec->trapFlags & TRAP_RETURN_CODES) {
                memcpy(xr + p * m, sb.re + (bArr ? p * uint64_t(m) : 0), uint64_t(m) * sizeof(double));
                xr[p * m] = nanCode(SOLVE_TRAP_SINGULAR);
            } else {
                rc = ERR_SINGULAR;
            }
        }
    }
    free(M), free(v), free(piv);
    if (rc) {
        free(block);
        return rc;
    }
    // sb.re and sb.im may point into this block, so it is freed only once no plane needs them.
    if (valOwnsBlock(b)) free(b->data);
    b->flags = VT_ARRAY | (complex ? VF_COMPLEX : 0);
    b->data = block;
    b->rows = int64_t(dims);
    // The orders count as words too: a real 2 x 3 x 1 result has 3 + 6 = 9, a complex one 3 + 12 =
    // 15.
    b->size = dims + (complex ? 2 : 1) * count;
    return 0;
}
