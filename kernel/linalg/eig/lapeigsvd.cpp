// lapsvdcusv: the compact singular value decomposition x = U S V' of a dense matrix by dgesvd or zgesvd
// (JOBU 'S', JOBVT 'A'), the real one by svdDgesvd (by steps when large), the complex one by a
// detached call when large. Not the own SVD built-ins (svd.cpp).
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/eig/svdwrap.h"
#include "linalg/solve/lsargs.h"
#include "numeric/dense/detachedcall.h"
#include "state/workspace.h"

namespace {

// Checks the argument on the stack, factors a working copy and leaves U, S and V in three
// consecutive cells, U taking the place of x. With k = min(m, n) the sizes are m x k, k x n and n
// x n, so a 3 x 5 matrix gives blocks of 3 x 3, 3 x 5 and 5 x 5. intr_lapsvdcusv answers a scalar
// itself and sends matrices to svdCompactReal or svdCompactComplex, which fill an SvdBlocks.
constexpr int64_t SVD_RWORK = 5; // zgesvd: doubles per min(m, n) of RWORK

// Owns the result blocks until the cells take them over; the pointers must be nulled then, because
// the destructor frees what is left. Hand it on by pointer, since a copy would free the same
// blocks twice.
struct SvdBlocks {
    double* u = nullptr;
    double* s = nullptr;
    double* v = nullptr;
    ~SvdBlocks() {
        std::free(u);
        std::free(s);
        std::free(v);
    }
};

// The k x n S with the singular values on its diagonal.
double* diagonalBlock(const double* sv, int64_t k, int64_t n) {
    double* s = eigZeroBlock(uint64_t(k) * uint64_t(n));
    // In row order the diagonal advances by n + 1: for k = 2 and n = 3 the values go to s[0] and
    // s[4]. k must not exceed n.
    if (s)
        for (int64_t i = 0; i < k; ++i) s[i * n + i] = sv[i];
    return s;
}

// 0 or an error number.
int32_t infoError(lk_int info) {
    // LAPACK reports an illegal argument as a negative info; for the SVD a positive one means that
    // the iteration did not converge.
    if (info < 0) return ERR_INTERNAL_CALL_SUPPORT;
    return info > 0 ? ERR_FAILURE_CONVERGE : 0;
}

int32_t svdCompactReal(const ValueCell* x, SvdBlocks* r) {
    const int64_t m = x->rows, n = x->cols, k = m < n ? m : n;
    double* a = lapColumnCopy(x);
    auto* u = static_cast<double*>(std::malloc(lsBytes(uint64_t(m) * uint64_t(k))));
    auto* vt = static_cast<double*>(std::malloc(lsBytes(uint64_t(n) * uint64_t(n))));
    auto* sv = static_cast<double*>(std::malloc(lsBytes(uint64_t(k))));
    // Remains the result when one of the four allocations failed; the frees at the end accept
    // null.
    int32_t err = ERR_NOMEM;
    if (a && u && vt && sv) {
        lk_int info = 0;
        // dgesvd destroys its input, so it gets the copy a. "S" limits U to k columns, while "A"
        // asks for all n right vectors and therefore needs the full n x n vt.
        err = svdDgesvd("S", "A", a, m, n, sv, u, m > 0 ? m : 1, vt, n > 0 ? n : 1, &info);
        if (!err && info != 0) err = infoError(info);
        if (!err) {
            r->u = lapRowBlock(u, m, k);
            r->s = diagonalBlock(sv, k, n);
            r->v = eigZeroBlock(uint64_t(n) * uint64_t(n));
            if (r->v) std::memcpy(r->v, vt, sizeof(double) * size_t(n) * size_t(n)); // VT read in row order is V
            err = r->u && r->s && r->v ? 0 : ERR_NOMEM;
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(u), static_cast<void*>(vt), static_cast<void*>(sv)})
        std::free(p);
    return err;
}

int32_t svdCompactComplex(const ValueCell* x, SvdBlocks* r) {
    const int64_t m = x->rows, n = x->cols, k = m < n ? m : n;
    lk_complex16* a = lapInterleavedCopy(x, 'T');
    const int64_t order = m > n ? m : n;
    lk_complex16* u = lapComplexAlloc(m * k, order);
    lk_complex16* vt = lapComplexAlloc(n * n, order);
    auto* sv = static_cast<double*>(std::calloc(size_t(k > 0 ? k : 1), sizeof(double)));
    // A 400 x 300 matrix gets 5 * 300 = 1500 doubles.
    auto* rwork = static_cast<double*>(std::calloc(size_t(SVD_RWORK * (k > 0 ? k : 1)), sizeof(double)));
    int32_t err = ERR_NOMEM;
    if (a && u && vt && sv && rwork) {
        // Detached from 400^3 of work on the adopted blocks.
        int32_t status = ERR_NOMEM;
        lk_int info = 0;
        DetachedCall call(detachedPays(m, n, k));
        // adopt takes the address of each pointer because a stop leaves the blocks with the call
        // and nulls the pointers here, so the frees below do not touch memory still in use.
        for (lk_complex16** p : {&a, &u, &vt}) call.adopt(p);
        call.adopt(&sv);
        call.adopt(&rwork);
        lk_int* result = call.copy(&info, 1);
        int32_t* ended = call.copy(&status, 1);
        // Captures by value: after a stop this function returns while LAPACK may still be running,
        // so the body must not refer to its locals. Results travel through result and ended.
        const int32_t rc = call.run([=] {
            const lk_int M = m, N = n;
            lk_int lwork = -1;
            lk_complex16 query{0.0, 0.0};
            zgesvd("S", "A", &M, &N, a, &M, sv, u, &M, vt, &N, &query, &lwork, rwork, result);
            lk_complex16* work = nullptr;
            if (*result == 0) {
                // There is no fallback size: if the queried array cannot be had, ended is not
                // cleared and err keeps ERR_NOMEM.
                work = lapWorkArea<lk_complex16>(query.re, 0, &lwork, order);
                if (work) zgesvd("S", "A", &M, &N, a, &M, sv, u, &M, vt, &N, work, &lwork, rwork, result);
            }
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        // rc is tested first, since info and status count only for a call that ended.
        if (rc) err = lapDetachedError(rc);
        else if (info != 0) err = infoError(info);
        else if (status == 0) {
            r->u = lapSplitBlock(u, m, k, 'T');
            r->s = diagonalBlock(sv, k, n);
            r->v = lapSplitBlock(vt, n, n, 'N'); // VT read in row order: the conjugated right vectors as columns
            err = r->u && r->s && r->v ? 0 : ERR_NOMEM;
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(u), static_cast<void*>(vt), static_cast<void*>(sv),
                    static_cast<void*>(rwork)})
        std::free(p);
    return err;
}

} // namespace

MAT_BUILTIN(intr_lapsvdcusv) {
    if (matCheckArgs(frame, stack, top, 1) || lapIsMarker(stack + top))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // U reuses the cell of x, while S and V need two more cells above top.
    if (top + 2 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    const uint32_t type = valType(x);
    if (type == VT_SCALAR) {
        double* one = eigZeroBlock(1);
        double* s = eigZeroBlock(1);
        double* v = eigZeroBlock(1);
        if (!one || !s || !v) {
            std::free(one);
            std::free(s);
            std::free(v);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        *one = *v = 1.0;
        *s = x->value;
        valReleaseAny(ws, x);
        eigSetMatrix(x, one, 1, 1, false);
        eigSetMatrix(stack + top + 1, s, 1, 1, false);
        eigSetMatrix(stack + top + 2, v, 1, 1, false);
        return top + 2;
    }
    if (type == VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_NOT_YET_IMPLEMENTED_MULTI);
    if (type == VT_SPARSEMAT) return StackWhackError(ws, stack, freed, top, ERR_NOT_YET_IMPLEMENTED_SPARSE);
    if (type != VT_MAT || valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_MUST_611);
    if (valIsDataframe(x)) dfDetachMetainfo(ws, x);
    const bool complex = valIsComplex(x);
    SvdBlocks r;
    if (int32_t err = complex ? svdCompactComplex(x, &r) : svdCompactReal(x, &r))
        return StackWhackError(ws, stack, freed, top, err);
    // The sizes are read before U replaces x in its cell.
    const int64_t m = x->rows, n = x->cols, k = m < n ? m : n;
    lsStoreMatrix(ws, x, r.u, m, k, complex);
    eigSetMatrix(stack + top + 1, r.s, k, n, false);
    eigSetMatrix(stack + top + 2, r.v, n, n, complex);
    // The cells own the blocks now; without this the destructor would free them.
    r.u = r.s = r.v = nullptr;
    return top + 2;
}
