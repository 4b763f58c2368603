// lapgschur and qz: the generalized Schur factorisation A = Q S Z', B = Q T Z' of a square pair by
// dgges (a real pair in lapgschur) or zgges, optionally with the generalized eigenvalues reordered;
// larger pairs by a detached call that a stop request leaves at once.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "linalg/eig/schurkernel.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"
#include "state/workspace.h"

namespace {

// Both built-ins run qzRun, which checks the arguments, picks the driver and replaces them by S,
// T, Q and Z in four consecutive cells. qzReal factors real pairs of lapgschur; qzComplex makes
// interleaved copies and leaves the factoring to qzFactorComplex. The drivers report twice: a
// status for memory and stops, and LAPACK's info, which counts only when the status is 0. Results
// are gathered in a QzBlocks and move to the cells only when all four exist.
constexpr int64_t QZ_FALLBACK_WORK = 8;   // dgges: 8n + 16 doubles when the queried size is refused
constexpr int64_t QZ_FALLBACK_EXTRA = 16;
constexpr int64_t QZ_FALLBACK_ZWORK = 4;  // zgges: 4n complex values
constexpr int64_t QZ_RWORK = 8;           // zgges: doubles per order of RWORK
constexpr int QZ_SORT_NAME_SHOWN = 32;    // characters of a bad sort string in its message

// Holds the results until the cells take them. An entry set to null has changed owner; the
// destructor frees the others, so a partly filled set is released as well.
struct QzBlocks {
    double* r[4] = {nullptr, nullptr, nullptr, nullptr}; // S, T, Q, Z as value blocks
    ~QzBlocks() {
        for (double* p : r) std::free(p);
    }
    bool complete() const { return r[0] && r[1] && r[2] && r[3]; }
};

// dgges on column-order copies, detached from order 400 (its blocks adopted); 0, ERR_NOMEM or
// ERR_USER_INTERRUPT, LAPACK's info in *info.
int32_t qzReal(const ValueCell* A, const ValueCell* B, int32_t sort, double tol, QzBlocks* out, lk_int* info) {
    const int64_t n = A->rows;
    // A null function means that no reordering is wanted, and SORT becomes "N" to match.
    const lk_select_d3 select = schurSelectDgges(sort);
    double* a = lapColumnCopy(A);
    double* b = lapColumnCopy(B);
    auto* vsl = lapAlloc<double>(n * n);
    auto* vsr = lapAlloc<double>(n * n);
    // One block for both halves of the eigenvalue numerators: real parts from alpha, imaginary
    // parts from alpha + n. LAPACK needs them, but they are not returned.
    auto* alpha = lapAlloc<double>(2 * n);
    auto* beta = lapAlloc<double>(n);
    auto* bwork = lapAlloc<lk_logical>(n);
    // Stands for memory failure until the call clears it through ended.
    int32_t status = ERR_NOMEM;
    if (a && b && vsl && vsr && alpha && beta && bwork) {
        DetachedCall call(detachedPays(n, n, n));
        for (double** p : {&a, &b, &vsl, &vsr, &alpha, &beta}) call.adopt(p);
        call.adopt(&bwork);
        lk_int* result = call.copy(info, 1);
        int32_t* ended = call.copy(&status, 1);
        const int32_t rc = call.run([=] {
            // The tolerance is set inside the call and stays in force for both dgges runs, because
            // the select function receives only the parts of one eigenvalue and has no argument
            // for it.
            SchurTolScope scope(tol);
            const lk_int N = n, LD = n > 0 ? n : 1;
            lk_int sdim = 0, lwork = -1;
            double query = 0.0;
            const char* sortc = select ? "S" : "N";
            // With lwork = -1 this run factors nothing; it only stores the best work size in
            // query.
            dgges("V", "V", sortc, select, &N, a, &LD, b, &LD, &sdim, alpha, alpha + n, beta, vsl, &LD, vsr, &LD,
                  &query, &lwork, bwork, result);
            double* work = nullptr;
            if (*result == 0) {
                // If the queried size cannot be had, the smaller fallback is tried: n = 100 gives
                // 8 * 100 + 16 = 816 doubles.
                work = lapWorkArea<double>(query, QZ_FALLBACK_WORK * n + QZ_FALLBACK_EXTRA, &lwork);
                if (work)
                    dgges("V", "V", sortc, select, &N, a, &LD, b, &LD, &sdim, alpha, alpha + n, beta, vsl, &LD, vsr,
                          &LD, work, &lwork, bwork, result);
            }
            // An error from the query also counts as ended, so the caller reports info and not a
            // lack of memory.
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        if (rc) status = lapDetachedError(rc);
        // After a stop the adopted pointers are null, so a, b, vsl and vsr may be read only when
        // status is 0.
        if (status == 0 && *info == 0) {
            out->r[0] = lapRowBlock(a, n, n);
            out->r[1] = lapRowBlock(b, n, n);
            out->r[2] = lapRowBlock(vsl, n, n);
            out->r[3] = lapRowBlock(vsr, n, n);
            if (!out->complete()) status = ERR_NOMEM;
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(vsl), static_cast<void*>(vsr),
                    static_cast<void*>(alpha), static_cast<void*>(beta), static_cast<void*>(bwork)})
        std::free(p);
    return status;
}

// zgges on two n x n interleaved column-order matrices: a becomes S, b T, vsl and vsr the Schur
// vectors; detached from order 400, the four malloc'd blocks adopted (null after a stop). 0,
// ERR_NOMEM or ERR_USER_INTERRUPT; LAPACK's info in *info.
int32_t qzFactorComplex(const char* jobvsl, const char* jobvsr, const char* sortc, int32_t sort, int64_t n,
                        lk_complex16*& a, lk_complex16*& b, lk_complex16*& vsl, lk_complex16*& vsr, lk_int* info,
                        double tol) {
    const lk_select_z2 select = schurSelectZgges(sort);
    lk_complex16* alpha = lapComplexAlloc(n, n);
    lk_complex16* beta = lapComplexAlloc(n, n);
    auto* bwork = lapAlloc<lk_logical>(n);
    auto* rwork = lapAlloc<double>(QZ_RWORK * n);
    int32_t status = ERR_NOMEM;
    if (alpha && beta && bwork && rwork) {
        DetachedCall call(detachedPays(n, n, n));
        // The four matrices are references to the caller's pointers, so the caller sees them
        // nulled after a stop and can free them in every case.
        for (lk_complex16** p : {&a, &b, &vsl, &vsr, &alpha, &beta}) call.adopt(p);
        call.adopt(&bwork);
        call.adopt(&rwork);
        lk_int* result = call.copy(info, 1);
        int32_t* ended = call.copy(&status, 1);
        // The job strings are captured as bare pointers and may be read after a stop has ended
        // this function, so callers must pass strings that live on, such as literals.
        const int32_t rc = call.run([=] {
            SchurTolScope scope(tol);
            const lk_int N = n, LD = n > 0 ? n : 1;
            lk_int sdim = 0, lwork = -1;
            lk_complex16 query{0.0, 0.0};
            zgges(jobvsl, jobvsr, sortc, select, &N, a, &LD, b, &LD, &sdim, alpha, beta, vsl, &LD, vsr, &LD, &query,
                  &lwork, rwork, bwork, result);
            lk_complex16* work = nullptr;
            if (*result == 0) {
                // LAPACK is told lwork, but n more elements are allocated as slack: for n = 100
                // the fallback is 400 values in an array of 500.
                work = lapWorkArea<lk_complex16>(query.re, QZ_FALLBACK_ZWORK * (n > 0 ? n : 1), &lwork, n);
                if (work)
                    zgges(jobvsl, jobvsr, sortc, select, &N, a, &LD, b, &LD, &sdim, alpha, beta, vsl, &LD, vsr, &LD,
                          work, &lwork, rwork, bwork, result);
            }
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        if (rc) status = lapDetachedError(rc);
    }
    std::free(alpha);
    std::free(beta);
    std::free(bwork);
    std::free(rwork);
    return status;
}

int32_t qzComplex(const ValueCell* A, const ValueCell* B, int32_t sort, double tol, QzBlocks* out, lk_int* info) {
    const int64_t n = A->rows;
    // A real operand gets zero imaginary parts here, so a pair of one real and one complex matrix
    // needs no case of its own.
    lk_complex16* a = lapInterleavedCopy(A, 'T');
    lk_complex16* b = lapInterleavedCopy(B, 'T');
    lk_complex16* vsl = lapComplexAlloc(n * n, n);
    lk_complex16* vsr = lapComplexAlloc(n * n, n);
    int32_t status = ERR_NOMEM;
    if (a && b && vsl && vsr) {
        status = qzFactorComplex("V", "V", sort ? "S" : "N", sort, n, a, b, vsl, vsr, info, tol);
        if (status == 0 && *info == 0) {
            out->r[0] = lapSplitBlock(a, n, n, 'T');
            out->r[1] = lapSplitBlock(b, n, n, 'T');
            out->r[2] = lapSplitBlock(vsl, n, n, 'T');
            out->r[3] = lapSplitBlock(vsr, n, n, 'T');
            if (!out->complete()) status = ERR_NOMEM;
        }
    }
    std::free(a);
    std::free(b);
    std::free(vsl);
    std::free(vsr);
    return status;
}

// A string array counts as text only when it is 1 x 1, so that element 0 is the whole of it.
bool isText(const ValueCell* c) {
    return valType(c) == VT_STRING || (valType(c) == VT_STRARRAY && c->rows == 1 && c->cols == 1);
}

// keepReal is what separates the two built-ins: it lets a real pair use dgges, where a complex
// conjugate pair of eigenvalues stays as a 2 x 2 block in S. Without it the four results are
// complex even for real input. The return value is the new top of the stack.
int32_t qzRun(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
              bool keepReal) {
    const char* name = keepReal ? "lapgschur" : "qz";
    // d is the number of arguments; they fill the cells top - d + 1 to top, with the marker at top
    // - d.
    const int32_t d = valFindArgMarker(2, 3, int32_t(keepReal ? OPC_LAPGSCHUR : OPC_QZ), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t sort = SCHUR_SORT_NONE;
    if (d == 3) {
        ValueCell* s = stack + top;
        if (isText(s)) {
            const char* text = valStringElement(s, 0);
            const int64_t len = valStringLength(s);
            sort = schurSortFromString(text, len);
            if (sort < 0) {
                // The minimum is taken before the cast, so a very long string cannot overflow the
                // int precision; a name of 40 characters shows its first 32.
                reportErrorf(ws, "'%s': third input, '%.*s', is not a valid sort type", name,
                             int(std::min<int64_t>(len, QZ_SORT_NAME_SHOWN)), text);
                return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
            }
        } else {
            int32_t k = -1;
            // The order matters: the cell is read as a number only after markers and references
            // are excluded, and the range tests need the k that valGetInt stored.
            if (lapIsMarker(s) || matIsReference(s) || valGetInt(s, &k) || k < 0 || k > SCHUR_SORT_LAST) {
                reportErrorf(ws, "'%s': third input, 'sort type', must be a string or integer between 0 and 6",
                             name);
                return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT);
            }
            sort = k;
        }
    }
    ValueCell *A = stack + top - d + 1, *B = stack + top - d + 2;
    if (lapIsMarker(A) || lapIsMarker(B) || matIsReference(A) || matIsReference(B))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    bool nomemA = false, nomemB = false;
    // Both conversions run before either flag is tested. Two scalars become 1 x 1 matrices and are
    // then factored like any other pair.
    const bool denseA = lapDenseMatrix(A, &nomemA), denseB = lapDenseMatrix(B, &nomemB);
    if (nomemA || nomemB) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // A dense operand that is not square has its own error for A and for B; unequal orders and
    // operands that are not dense share the one after them.
    if (denseA && A->rows != A->cols) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_1);
    if (denseB && B->rows != B->cols) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_2_601);
    if (!denseA || !denseB || A->rows != A->cols || B->rows != B->cols || A->rows != B->rows)
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUTS_MUST);
    const int32_t first = top - d;
    // Four results replace the marker and d arguments, so the stack can grow by one. With top =
    // 10, d = 2 gives first = 8 and a new top of 11, while d = 3 gives 7 and 10.
    if (first + 3 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    const bool real = keepReal && !valIsComplex(A) && !valIsComplex(B);
    const int64_t n = A->rows;
    QzBlocks out;
    lk_int info = 0;
    const int32_t status = real ? qzReal(A, B, sort, st->linalg.imagTol, &out, &info)
                                : qzComplex(A, B, sort, st->linalg.imagTol, &out, &info);
    if (status) return StackWhackError(ws, stack, freed, top, status);
    // LAPACK gives the position of the rejected argument as -info.
    if (info < 0) {
        reportErrorf(ws, "Error in '%s': Input %d to '%s' had an illegal input\n", name, int(-info),
                     real ? "dgges" : "zgges");
        return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    }
    // For n = 5 an info of 3 is reported as a failed iteration, an info of 8 as a failed
    // reordering.
    if (info > 0) {
        reportErrorf(ws, info > n ? "Error in '%s': eigenvalue reordering failed\n"
                                  : "Error in '%s': QZ Iteration failed\n",
                     name);
        return StackWhackError(ws, stack, freed, top, ERR_INTERNAL);
    }
    // The marker and the inputs can go now, since the results have blocks of their own. With d = 2
    // the fourth result lands above top, in a cell that this loop does not release.
    for (int32_t k = first; k <= top; ++k) valReleaseAny(ws, stack + k);
    for (int32_t k = 0; k < 4; ++k) {
        eigSetMatrix(stack + first + k, out.r[k], n, n, !real);
        out.r[k] = nullptr;
    }
    return first + 3;
}

} // namespace

MAT_BUILTIN(intr_lapgschur) { return qzRun(ws, st, stack, freed, frame, top, true); }
MAT_BUILTIN(intr_qz) { return qzRun(ws, st, stack, freed, frame, top, false); }
