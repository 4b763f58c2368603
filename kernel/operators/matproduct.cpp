// The matrix product operator: kind dispatch, the dense real paths with their size thresholds and
// the complex path through zgemm. Not the N-d drivers or the sparse products.
#include "operators/matproduct.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "values/blockalloc.h"
#include "core/errors.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "linalgkit/linalgkit.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/matmul.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "operators/cplxlayout.h"
#include "operators/elementwise.h"
#include "operators/ndarith.h"
#include "operators/ndproduct.h"
#include "operators/sparseelementwise.h"
#include "operators/sparsemult.h"
#include "operators/stackops.h"

namespace {

// Computes the product of the two topmost stack cells and leaves it in the lower one. op_mult
// settles scalar pairs itself and hands the rest to multiply, which picks a kernel by the kind of
// the left cell, then of the right. Dense pairs reach matDenseProduct, which branches to
// complexProduct or to a real path chosen by shape and size. Matrices are in row order while BLAS
// reads column order, so the calls pass them as transposes. Errors travel up as codes: a positive
// number is still to be reported, -1 was already reported through raise.
void raise(ExecState* exec, int32_t err) {
    vmRaiseError(exec, nullptr, err, nullptr, int32_t(exec->fileId), int32_t(exec->line), exec->srcFile,
                 int32_t(exec->srcLine), &exec->errorCounter);
}

inline bool isOneByOne(const ValueCell* c) { return c->rows == 1 && c->cols == 1; }

// The left cell takes an owned result block.
void takeResult(Workspace* ws, ValueCell* left, ValueCell* right, ValueCell* result) {
    // The old blocks must go while left still holds its old data pointer; writing the fields first
    // would lose it.
    valRelease(ws, left);
    valRelease(ws, right);
    // The flags are rebuilt from scratch, so a reference bit of the old left cell does not stick
    // to the new block. The result's block changes hands here and the caller must not free it
    // afterwards.
    left->flags = VT_MAT | (result->flags & VF_COMPLEX);
    left->data = result->data;
    left->size = result->size;
    left->rows = result->rows;
    left->cols = result->cols;
}

// Accepts one real and one complex operand; the result is flagged complex even if its imaginary
// parts are zero. The operands are released by takeResult at the end, so an error return leaves
// both cells as they were.
int32_t complexProduct(Workspace* ws, ValueCell* left, ValueCell* right) {
    const uint64_t m = uint64_t(left->rows), k = uint64_t(left->cols), n = uint64_t(right->cols);
    // The extra element keeps each request above zero bytes when an order is 0.
    auto* a = static_cast<lk_complex16*>(valBlockAlloc((m * k + 1) * sizeof(lk_complex16)));
    auto* b = static_cast<lk_complex16*>(valBlockAlloc((k * n + 1) * sizeof(lk_complex16)));
    auto* c = static_cast<lk_complex16*>(valBlockAlloc((m * n + 1) * sizeof(lk_complex16)));
    double* res = static_cast<double*>(valBlockAlloc((2 * m * n + 1) * sizeof(double)));
    if (!a || !b || !c || !res) {
        // free accepts null, so this covers whichever of the four requests failed.
        free(a), free(b), free(c), free(res);
        return ERR_NOMEM;
    }
    const double* lre = static_cast<const double*>(left->data);
    const double* rre = static_cast<const double*>(right->data);
    // The imaginary parts follow the m * k real parts; a real operand passes null in their place.
    cplxSplitToInterleaved('N', lre, valIsComplex(left) ? lre + m * k : nullptr, a, m, k);
    cplxSplitToInterleaved('N', rre, valIsComplex(right) ? rre + k * n : nullptr, b, k, n);
    const lk_int M = lk_int(m), N = lk_int(n), K = lk_int(k);
    const lk_complex16 one{1.0, 0.0}, zero{0.0, 0.0};
    int32_t st = LK_OK;
    if (m && n) {
        if (k) {
            // Row-order a is a k x m matrix to BLAS, so both operands are transposed back and
            // their leading dimensions are K and N. For 2 x 3 times 3 x 4 these are 3 and 4, and c
            // comes out in column order with leading dimension 2.
            st = zgemm("T", "T", &M, &N, &K, &one, a, &K, b, &N, &zero, c, &M);
        } else {
            // With k = 0 each element is an empty sum, hence zero. BLAS requires leading
            // dimensions of at least 1, so K = 0 cannot be passed to it.
            memset(c, 0, m * n * sizeof(lk_complex16));
        }
    }
    free(a), free(b);
    if (st != LK_OK) {
        free(c), free(res);
        return ERR_TOO_LARGE;
    }
    // Column-order m x n is the same memory as row-order n x m, which is why the orders are
    // swapped and 'T' restores row order.
    cplxInterleavedToSplit('T', res, c, n, m);
    free(c);
    ValueCell out{};
    out.flags = VT_MAT | VF_COMPLEX;
    out.data = res;
    // size counts doubles over both parts: a 2 x 4 complex result has 16.
    out.size = 2 * m * n;
    out.rows = left->rows;
    out.cols = right->cols;
    takeResult(ws, left, right, &out);
    return 0;
}

} // namespace

// Reads just the orders and complex flags of the operands. It raises its own errors, so a caller
// must pass on "already reported" and not the number; on failure out is untouched.
int32_t matProductAlloc(ExecState* exec, const ValueCell* left, const ValueCell* right, ValueCell* out) {
    const uint64_t m = uint64_t(left->rows), n = uint64_t(right->cols);
    const bool complex = valIsComplex(left) || valIsComplex(right);
    const uint64_t limit = complex ? MATPROD_MAX_WORDS / 2 : MATPROD_MAX_WORDS;
    // Dividing the limit avoids overflow in m * n, and testing n first avoids a division by zero.
    // A complex result may have 2^52 elements, so with n = 2^30 the largest m is 2^22.
    if (n && m > limit / n) {
        raise(exec, ERR_TOO_LARGE);
        return ERR_TOO_LARGE;
    }
    const uint64_t words = (complex ? 2 : 1) * m * n;
    void* p = valBlockAlloc((words ? words : 1) * sizeof(double));
    if (!p) {
        raise(exec, ERR_NOMEM);
        return ERR_NOMEM;
    }
    *out = ValueCell{};
    out->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    out->data = p;
    out->size = words;
    out->rows = int64_t(m);
    out->cols = int64_t(n);
    return 0;
}

// Unlike matProductAlloc it raises nothing, and an oversized result gives the same code as a
// failed allocation. The zero fill matters to matTransposeTimesVector, whose loop adds into out.
int32_t matProductAllocZeroed(const ValueCell* left, const ValueCell* right, ValueCell* out) {
    const uint64_t m = uint64_t(left->rows), n = uint64_t(right->cols);
    if (n && m > MATPROD_MAX_WORDS / n) return ERR_NOMEM;
    // calloc of zero elements may return null, which would look like a failure, so an empty result
    // asks for one.
    void* p = calloc(m * n != 0 ? m * n : 1, sizeof(double));
    if (!p) return ERR_NOMEM;
    *out = ValueCell{};
    out->flags = VT_MAT;
    out->data = p;
    out->size = m * n;
    out->rows = int64_t(m);
    out->cols = int64_t(n);
    return 0;
}

int32_t matTimesVector(const double* a, int64_t rows, int64_t cols, const double* x, double* out) {
    // 12 x 12 is 144 elements and stays in this loop; 12 x 13 is 156 and goes to dgemv. Either way
    // out is overwritten, so its earlier contents do not matter.
    if (uint64_t(rows) * uint64_t(cols) <= MATPROD_OWN_MAX) {
        for (int64_t i = 0; i < rows; ++i) {
            double s = 0.0;
            for (int64_t j = 0; j < cols; ++j) s += x[j] * a[i * cols + j];
            out[i] = s;
        }
        return 0;
    }
    // In column order the block is a cols x rows matrix, so M and N are exchanged and "T" turns it
    // back into A.
    const lk_int M = cols, N = rows, one = 1;
    const double alpha = 1.0, beta = 0.0;
    return dgemv("T", &M, &N, &alpha, a, &M, x, &one, &beta, out, &one) == LK_OK ? 0 : ERR_TOO_LARGE;
}

int32_t matTransposeTimesVector(const ValueCell* m, const double* v, double* out) {
    const double* a = static_cast<const double*>(m->data);
    const int64_t rows = m->rows, cols = m->cols;
    // Both limits must be passed: 100 x 20 stays in the loop for its 20 columns, 5 x 21 for its
    // 105 elements, and 100 x 21 goes to BLAS.
    if (uint64_t(rows) * uint64_t(cols) > MATPROD_OWN_MAX && cols > MATPROD_ROWVEC_BLAS_COLS) {
        const lk_int M = cols, N = rows, one = 1;
        const double alpha = 1.0, beta = 0.0;
        return dgemv("N", &M, &N, &alpha, a, &M, v, &one, &beta, out, &one) == LK_OK ? 0 : ERR_TOO_LARGE;
    }
    // Adds row by row so that a is walked in memory order; this is why out must start at zero,
    // while the dgemv branch overwrites it through beta 0.
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) out[j] += a[i * cols + j] * v[i];
    return 0;
}

namespace {

// The row-order C = A B of m x k a and k x n b into the malloc'd *c, as the column-order C' = B' A'
// by depth slices with a stop poll between. A big one runs on a thread of its own with copies of
// the operands (one for a*a), so a stop leaves at once instead of after a slice (the same call at
// the same thread count: the same bits); without room for the copies it runs here. At a stop *c
// is the call's and set to null.
int32_t productBySlices(const double* a, const double* b, void** c, int64_t m, int64_t k, int64_t n) {
    // The operands are exchanged: in column order y is B' (n x k) and x is A' (k x m), so the n x
    // m result is C in row order without a transposition.
    const auto slices = [=](const double* x, const double* y, double* into) {
        return panelProduct("N", "N", n, m, k, y, n, x, k, 0.0, into, n);
    };
    if (detachedPays(m, n, k)) {
        DetachedCall call(true);
        call.adopt(c);
        const double* x = call.copy(const_cast<double*>(a), size_t(m) * size_t(k), false);
        const double* y = b == a ? x : call.copy(const_cast<double*>(b), size_t(k) * size_t(n), false);
        double* into = static_cast<double*>(*c);
        const int32_t rc = x && y ? call.runSteps([=] { return slices(x, y, into); }) : LU_NO_MEMORY;
        // Lack of memory is the one outcome that falls through to the run on the original
        // operands; a stop or another error goes back to the caller.
        if (rc != LU_NO_MEMORY) return rc;
    }
    return slices(a, b, static_cast<double*>(*c));
}

} // namespace

// The shape tests run from special to general: scalar result, outer product, column, row, then
// matrix by matrix. Until takeResult the new block belongs to this function, so each error return
// after the allocation frees it.
int32_t matDenseProduct(ExecState* exec, ValueCell* left, ValueCell* right) {
    Workspace* ws = exec->ws;
    if (left->cols != right->rows) return ERR_NOT_CONFORMABLE;
    if (valIsComplex(left) || valIsComplex(right)) return complexProduct(ws, left, right);
    const double* a = static_cast<const double*>(left->data);
    const double* b = static_cast<const double*>(right->data);
    const int64_t m = left->rows, k = left->cols, n = right->cols;
    ValueCell out{};
    if (m == 1 && n == 1) { // row times column: a scalar
        double s = 0.0;
        for (int64_t i = 0; i < k; ++i) s += a[i] * b[i];
        // The sum is complete before the releases because a and b point into the operands' blocks.
        valRelease(ws, left);
        valRelease(ws, right);
        valSetScalar(left, s);
        return 0;
    }
    if (k == 1) { // outer product
        // The allocator has raised the error itself; -1 keeps op_mult from reporting it again.
        if (matProductAlloc(exec, left, right, &out)) return -1;
        double* c = static_cast<double*>(out.data);
        for (int64_t i = 0; i < m; ++i)
            for (int64_t j = 0; j < n; ++j) c[i * n + j] = a[i] * b[j];
    } else if (n == 1) {
        if (matProductAllocZeroed(left, right, &out)) return ERR_NOMEM;
        if (int32_t e = matTimesVector(a, m, k, b, static_cast<double*>(out.data))) {
            free(out.data);
            return e;
        }
    } else if (m == 1) {
        if (matProductAllocZeroed(left, right, &out)) return ERR_NOMEM;
        if (int32_t e = matTransposeTimesVector(right, a, static_cast<double*>(out.data))) {
            free(out.data);
            return e;
        }
    } else {
        if (matProductAlloc(exec, left, right, &out)) return -1;
        double* c = static_cast<double*>(out.data);
        // The left operand alone decides: 12 x 12 times 12 x 1000 still uses the own kernel.
        if (left->size <= MATPROD_OWN_MAX) {
            matMulNaive(a, b, c, uint64_t(m), uint64_t(k), uint64_t(n));
        } else {
            const int32_t threads = lkThreadsThatFit(MKL_Get_Max_Threads());
            if (threads == 0) {
                free(out.data);
                return ERR_NOMEM;
            }
            // MKL returns the calling thread's previous setting, which is put back before rc is
            // examined, so success and error both leave it as it was.
            const int32_t previous = MKL_Set_Num_Threads_Local(threads);
            const int32_t rc = productBySlices(a, b, &out.data, m, k, n);
            MKL_Set_Num_Threads_Local(previous);
            if (rc != LK_OK) {
                // After a stop out.data may have been set to null through the pointer passed
                // above, and free accepts that.
                free(out.data);
                return rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_TOO_LARGE;
            }
        }
    }
    takeResult(ws, left, right, &out);
    return 0;
}

namespace {

// An array block starts with its orders, and rows holds how many there are. Orders {5, 2, 3} give
// 2 rows; a 1-D array counts as one row, which also avoids reading before the block.
int32_t planeRows(const ValueCell* arr) {
    const double* o = static_cast<const double*>(arr->data);
    return arr->rows == 1 ? 1 : int32_t(o[arr->rows - 2]);
}
int64_t planeCols(const ValueCell* arr) {
    const double* o = static_cast<const double*>(arr->data);
    return int64_t(o[arr->rows - 1]);
}

// Returns 0, a positive error number, or -1 when already reported. The result goes to L.
int32_t multiply(Workspace* ws, ExecState* exec, ValueCell* L, ValueCell* R) {
    const uint32_t lt = valType(L), rt = valType(R);
    if (lt == VT_SCALAR) return op_dotmult(ws, L, R);
    if (L->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    switch (lt) {
    case VT_MAT:
        // One-element operands must leave before the conformability test: 1 x 1 times 3 x 4 is a
        // scaling, yet its inner orders 1 and 3 differ.
        if (isOneByOne(L) || rt == VT_SCALAR || (rt == VT_MAT && isOneByOne(R))) return op_dotmult(ws, L, R);
        switch (rt) {
        case VT_MAT:
            return matDenseProduct(exec, L, R);
        case VT_ARRAY: {
            // A 1-D array is one row here, so it conforms with a matrix of one column.
            if (L->cols != planeRows(R)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            const int64_t m = L->rows, k = L->cols, n = planeCols(R);
            return ndMatrixTimesArray(L, R, m, k, n);
        }
        case VT_SPARSEMAT:
            if (valIsEmpty(R)) return ERR_NOT_INITIALIZED;
            if (isOneByOne(R)) return dotMultDenseSparse(ws, L, R);
            return ERR_NOT_IMPLEMENTED;
        default:
            return ERR_ARG_TYPE;
        }
    case VT_ARRAY:
        if (rt == VT_SCALAR || (rt == VT_MAT && isOneByOne(R))) return arrayDotMult(ws, L, R);
        if (rt == VT_MAT) {
            if (planeCols(L) != R->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            return ndArrayTimesMatrix(L, R, planeRows(L), R->rows, R->cols);
        }
        if (rt == VT_ARRAY) return ndArrayTimesArrayCells(L, R);
        if (rt == VT_STRING) return ERR_ARG_TYPE;
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    case VT_SPARSEMAT:
        if (valIsEmpty(L)) return ERR_NOT_INITIALIZED;
        switch (rt) {
        case VT_SPARSEMAT:
            if (valIsEmpty(R)) return ERR_NOT_INITIALIZED;
            if (isOneByOne(L) || isOneByOne(R)) return dotMultSparseSparse(ws, L, R);
            return sparseMultSparse(L, R);
        case VT_SCALAR:
            return sparseTimesScalar(L, R);
        case VT_MAT:
            // One-element operands scale and are tested first; a 1 x 1 right matrix would
            // otherwise match the column test below.
            if (isOneByOne(L) || isOneByOne(R)) return dotMultSparseDense(ws, L, R);
            if (R->cols == 1) return sparseMultDenseVector(L, R);
            return sparseMultDense(L, R);
        default:
            return ERR_TYPE_MISMATCH;
        }
    default:
        return ERR_ARG_TYPE;
    }
}

} // namespace

// On success returns the new top, one lower, where the product now lies.
int32_t op_mult(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* L = &stack[top - 1];
    ValueCell* R = &stack[top];
    // Two scalars own no blocks, so changing the value in place is enough and no release is
    // needed.
    if (valType(L) == VT_SCALAR && valType(R) == VT_SCALAR) {
        L->value *= R->value;
        return top - 1;
    }
    int32_t err;
    try {
        err = multiply(ws, exec, L, R);
    } catch (const std::bad_alloc&) {
        // The N-d drivers build std::vector order lists that can throw; the exception becomes an
        // ordinary error number here.
        err = ERR_NOMEM;
    }
    // A negative code was already reported, so 0 is passed in its place.
    if (err) return StackWhackError(ws, stack, freed, top, err < 0 ? 0 : err);
    return top - 1;
}
