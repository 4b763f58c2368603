// lapgeig, lapgeigv, lapgeigh, lapgeighv: the generalized eigenproblem A x = lambda B x of a general
// pair (dggev, zggev; eigenvalues as alpha/beta) and of a symmetric or Hermitian A with a positive
// definite B (dsygv, zhegv, problem type 1; larger real pairs by dsygv's polled steps). From order
// 400 dggev, zggev and zhegv run as detached calls on the blocks they are given, which a stop
// request leaves at once.
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/reallu.h"
#include "state/workspace.h"

namespace {

// Together with the next constant, order 10 gives 8 * 10 + 16 = 96 doubles.
constexpr int64_t GEV_FALLBACK_WORK = 8;   // dggev: 8n + 16 doubles when the queried size is refused
constexpr int64_t GEV_FALLBACK_EXTRA = 16;
constexpr int64_t GEV_RWORK = 8;           // zggev: doubles per order of RWORK
constexpr int64_t GSY_FALLBACK_WORK = 3;   // dsygv: 3n doubles
constexpr int64_t GSY_RWORK = 3;           // zhegv: doubles per order of RWORK
constexpr int64_t GZ_FALLBACK_WORK = 2;    // zggev, zhegv: 2n complex values

// Results of one generalized computation, as value blocks.
struct GenResult {
    // Holds 2n doubles for a general pair, the real parts and then the imaginary parts, but only n
    // for the symmetric forms, whose eigenvalues are real.
    double* first = nullptr;  // alpha or eigenvalues
    double* second = nullptr; // beta or eigenvectors
    double* vl = nullptr;
    double* vr = nullptr;
    // Tells genRun whether beta in second has an imaginary half. genReal leaves it false, as
    // dggev's beta is real.
    bool secondComplex = false;
    // Frees whatever has not been handed to a stack cell, so error returns in genRun need no
    // cleanup. In return, each pointer given to a cell must be set to null.
    ~GenResult() {
        std::free(first);
        std::free(second);
        std::free(vl);
        std::free(vr);
    }
};

// A conjugate pair of a real pair's eigenvectors, stored by LAPACK as the columns u, v, becomes the
// complex columns u + iv and u - iv; row-order split result.
double* expandRealVectors(const double* v, const double* alphai, int64_t n) {
    const int64_t nn = n * n;
    // The block starts zeroed, so the columns of real eigenvalues need no write to their imaginary
    // half.
    double* out = eigZeroBlock(2 * uint64_t(nn));
    if (!out) return nullptr;
    double *re = out, *im = out + nn;
    for (int64_t j = 0; j < n; ++j) {
        // A nonzero imaginary part marks the first column of a pair. With alphai = {0, 2, -2},
        // column 0 is copied as real, and columns 1 and 2 are read together as u and v. The bound
        // on j + 1 keeps the read inside v.
        if (alphai[j] != 0.0 && j + 1 < n) {
            for (int64_t i = 0; i < n; ++i) {
                // The input is in column order and the output in row order: for n = 3, row 2 of
                // column 1 is read at v[5] and written to re[7].
                const double u = v[j * n + i], w = v[(j + 1) * n + i];
                re[i * n + j] = u;
                im[i * n + j] = w;
                re[i * n + j + 1] = u;
                im[i * n + j + 1] = -w;
            }
            // Skips the partner column, which has just been written; otherwise it would be taken
            // for the start of another pair.
            ++j;
        } else {
            for (int64_t i = 0; i < n; ++i) re[i * n + j] = v[j * n + i];
        }
    }
    return out;
}

// dggev; status 0 or ERR_NOMEM, LAPACK's info in *info.
int32_t genReal(const ValueCell* A, const ValueCell* B, bool vectors, GenResult* r, lk_int* info) {
    const int64_t n = A->rows;
    const char* job = vectors ? "V" : "N";
    double* a = lapColumnCopy(A);
    double* b = lapColumnCopy(B);
    // Real and imaginary parts share one array of 2n, already in the layout of a split value
    // block, so one memcpy can move them to the result.
    auto* alpha = lapAlloc<double>(2 * n);
    auto* beta = lapAlloc<double>(n);
    double* vl = vectors ? lapAlloc<double>(n * n) : nullptr;
    double* vr = vectors ? lapAlloc<double>(n * n) : nullptr;
    int32_t status = ERR_NOMEM;
    if (a && b && alpha && beta && (!vectors || (vl && vr))) {
        DetachedCall call(detachedPays(n, n, n));
        // Without vectors vl and vr are null and are adopted like the others. Every block that the
        // job touches has to be in this list, or it could be freed under a job that is still
        // running after a stop.
        for (double** p : {&a, &b, &alpha, &beta, &vl, &vr}) call.adopt(p);
        // The job writes info and status to copies held by the call, and the caller's variables
        // are read only after run has returned.
        lk_int* result = call.copy(info, 1);
        int32_t* ended = call.copy(&status, 1);
        const int32_t rc = call.run([=] {
            // The sizes and scalars are locals of the job itself, because LAPACK takes their
            // addresses and the enclosing frame may be left early. LDV is 1 without vectors, the
            // least LAPACK accepts.
            const lk_int N = n, LD = n > 0 ? n : 1, LDV = vectors ? LD : 1;
            // dummy gives the unused vector arguments a valid address.
            double dummy = 0.0, query = 0.0;
            lk_int lwork = -1;
            double *ar = alpha, *ai = alpha + n;
            dggev(job, job, &N, a, &LD, b, &LD, ar, ai, beta, vl ? vl : &dummy, &LDV, vr ? vr : &dummy, &LDV, &query,
                  &lwork, result);
            double* work = nullptr;
            if (*result == 0) {
                // If the queried size cannot be allocated, the smaller fallback size is tried
                // before giving up.
                work = lapWorkArea<double>(query, GEV_FALLBACK_WORK * n + GEV_FALLBACK_EXTRA, &lwork);
                if (work)
                    dggev(job, job, &N, a, &LD, b, &LD, ar, ai, beta, vl ? vl : &dummy, &LDV, vr ? vr : &dummy, &LDV,
                          work, &lwork, result);
            }
            // A nonzero info also counts as ended: status tells only whether the routine could be
            // run, and genRun judges info on its own. ERR_NOMEM stays only when the query went
            // well and no work area was found.
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        // A stopped or failed call overrides the status, and the results below are then skipped.
        if (rc) status = lapDetachedError(rc);
        if (status == 0 && *info == 0) {
            r->first = eigZeroBlock(2 * uint64_t(n));
            r->second = eigZeroBlock(uint64_t(n));
            if (r->first) std::memcpy(r->first, alpha, sizeof(double) * 2 * size_t(n));
            if (r->second) std::memcpy(r->second, beta, sizeof(double) * size_t(n));
            if (vectors) {
                // alpha + n is the array of imaginary parts, which tells the expansion which
                // columns belong to pairs.
                r->vl = expandRealVectors(vl, alpha + n, n);
                r->vr = expandRealVectors(vr, alpha + n, n);
            }
            // Blocks that were obtained stay in r on this error, and its destructor frees them.
            if (!r->first || !r->second || (vectors && (!r->vl || !r->vr))) status = ERR_NOMEM;
        }
    }
    // The list is built after the call, so blocks left to a stopped job appear here as null.
    for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(alpha),
                    static_cast<void*>(beta), static_cast<void*>(vl), static_cast<void*>(vr)})
        std::free(p);
    return status;
}

// zggev on the column-order copies (a real member with zero imaginary parts).
int32_t genComplex(const ValueCell* A, const ValueCell* B, bool vectors, GenResult* r, lk_int* info) {
    const int64_t n = A->rows;
    const char* job = vectors ? "V" : "N";
    lk_complex16* a = lapInterleavedCopy(A, 'T');
    lk_complex16* b = lapInterleavedCopy(B, 'T');
    auto* alpha = lapComplexAlloc(n, n);
    auto* beta = lapComplexAlloc(n, n);
    auto* rwork = lapAlloc<double>(GEV_RWORK * n);
    lk_complex16* vl = vectors ? lapComplexAlloc(n * n, n) : nullptr;
    lk_complex16* vr = vectors ? lapComplexAlloc(n * n, n) : nullptr;
    int32_t status = ERR_NOMEM;
    if (a && b && alpha && beta && rwork && (!vectors || (vl && vr))) {
        DetachedCall call(detachedPays(n, n, n));
        for (lk_complex16** p : {&a, &b, &alpha, &beta, &vl, &vr}) call.adopt(p);
        // rwork has another element type than the rest and is adopted apart from the loop; the job
        // uses it as much as the others.
        call.adopt(&rwork);
        lk_int* result = call.copy(info, 1);
        int32_t* ended = call.copy(&status, 1);
        const int32_t rc = call.run([=] {
            const lk_int N = n, LD = n > 0 ? n : 1, LDV = vectors ? LD : 1;
            lk_complex16 dummy{0.0, 0.0}, query{0.0, 0.0};
            lk_int lwork = -1;
            zggev(job, job, &N, a, &LD, b, &LD, alpha, beta, vl ? vl : &dummy, &LDV, vr ? vr : &dummy, &LDV, &query,
                  &lwork, rwork, result);
            lk_complex16* work = nullptr;
            if (*result == 0) {
                // The wanted size comes back in the real part of the complex query value.
                work = lapWorkArea<lk_complex16>(query.re, GZ_FALLBACK_WORK * n, &lwork, n);
                if (work)
                    zggev(job, job, &N, a, &LD, b, &LD, alpha, beta, vl ? vl : &dummy, &LDV, vr ? vr : &dummy, &LDV,
                          work, &lwork, rwork, result);
            }
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        if (rc) status = lapDetachedError(rc);
        if (status == 0 && *info == 0) {
            r->first = lapSplitBlock(alpha, n, 1, 'T');
            r->second = lapSplitBlock(beta, n, 1, 'T');
            // zggev returns beta as complex values, so its block has two halves and must be stored
            // as complex.
            r->secondComplex = true;
            if (vectors) {
                // zggev gives each eigenvector as a complex column of its own, so no pairs need
                // joining as in genReal.
                r->vl = lapSplitBlock(vl, n, n, 'T');
                r->vr = lapSplitBlock(vr, n, n, 'T');
            }
            if (!r->first || !r->second || (vectors && (!r->vl || !r->vr))) status = ERR_NOMEM;
        }
    }
    for (void* p : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(alpha),
                    static_cast<void*>(beta), static_cast<void*>(rwork), static_cast<void*>(vl),
                    static_cast<void*>(vr)})
        std::free(p);
    return status;
}

// dsygv on the row-order data: LAPACK's upper triangle is the lower triangle of A and of B.
int32_t symReal(const ValueCell* A, const ValueCell* B, bool vectors, GenResult* r, lk_int* info) {
    const int64_t n = A->rows;
    const size_t nn = size_t(n) * size_t(n);
    const char* jobz = vectors ? "V" : "N";
    auto* a = static_cast<double*>(std::malloc(lsBytes(nn)));
    // B needs a private copy as well, since the routine overwrites it with its Cholesky factor.
    auto* b = static_cast<double*>(std::malloc(lsBytes(nn)));
    auto* w = lapAlloc<double>(n);
    double* work = nullptr;
    int32_t status = ERR_NOMEM;
    if (a && b && w) {
        // No transposing is needed. For n = 3 the element in row 2, column 0 lies at index 6,
        // which column order reads as row 0, column 2, in the upper triangle.
        std::memcpy(a, A->data, sizeof(double) * nn);
        std::memcpy(b, B->data, sizeof(double) * nn);
        const lk_int ONE = 1, N = n, LD = n > 0 ? n : 1;
        if (panelEigenPays(n)) {
            // The stepped solver writes the vectors to a separate z, while dsygv leaves them in a.
            double* z = vectors ? static_cast<double*>(std::malloc(lsBytes(nn))) : nullptr;
            // From order 400 the steps run on a thread of their own holding a, b, w and z (nothing
            // copied).
            DetachedCall call(detachedPays(n, n, n));
            call.adopt(&a);
            call.adopt(&b);
            call.adopt(&w);
            call.adopt(&z);
            lk_int* result = call.copy(info, 1);
            double *ja = a, *jb = b, *jw = w, *jz = z;
            // With vectors wanted and no z, the job is not started and the failure goes through
            // the same mapping as one from the steps.
            const int32_t rc = vectors && !z ? LU_NO_MEMORY : call.runSteps([=] {
                return panelSymmetricDefinite(N, ja, LD, jb, LD, jw, jz, LD, result);
            });
            // Moves the vectors to where dsygv would have left them, so the code after both
            // branches can read them from a.
            if (rc == 0 && z) std::memcpy(a, z, sizeof(double) * nn);
            std::free(z);
            status = rc == 0 ? 0 : rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM;
        } else {
            double query = 0.0;
            lk_int lwork = -1;
            // Problem type 1 stands for A x = lambda B x.
            dsygv(&ONE, jobz, "U", &N, a, &LD, b, &LD, w, &query, &lwork, info);
            if (*info == 0) {
                work = lapWorkArea<double>(query, GSY_FALLBACK_WORK * n, &lwork);
                if (work) dsygv(&ONE, jobz, "U", &N, a, &LD, b, &LD, w, work, &lwork, info);
            }
            if (work || *info != 0) status = 0;
        }
        // Both conditions are needed: status 0 with a nonzero info means that the routine ran but
        // w and a hold no complete result.
        if (status == 0 && *info == 0) {
            r->first = eigZeroBlock(uint64_t(n));
            if (r->first) std::memcpy(r->first, w, sizeof(double) * size_t(n));
            if (vectors) r->second = lapRowBlock(a, n, n);
            if (!r->first || (vectors && !r->second)) status = ERR_NOMEM;
        }
    }
    std::free(a);
    std::free(b);
    std::free(w);
    std::free(work);
    return status;
}

// zhegv on the untransposed data (for a Hermitian pair the conjugates); the vectors come back
// conjugated to those of the pair as given.
int32_t symComplex(const ValueCell* A, const ValueCell* B, bool vectors, GenResult* r, lk_int* info) {
    const int64_t n = A->rows;
    const char* jobz = vectors ? "V" : "N";
    // Mode 'N' keeps the row order, which LAPACK reads as the transpose. For a Hermitian matrix
    // that is its conjugate, with the same real eigenvalues.
    lk_complex16* a = lapInterleavedCopy(A, 'N');
    lk_complex16* b = lapInterleavedCopy(B, 'N');
    auto* w = lapAlloc<double>(n);
    auto* rwork = lapAlloc<double>(GSY_RWORK * n);
    int32_t status = ERR_NOMEM;
    if (a && b && w && rwork) {
        DetachedCall call(detachedPays(n, n, n));
        call.adopt(&a);
        call.adopt(&b);
        call.adopt(&w);
        call.adopt(&rwork);
        lk_int* result = call.copy(info, 1);
        int32_t* ended = call.copy(&status, 1);
        const int32_t rc = call.run([=] {
            const lk_int ONE = 1, N = n, LD = n > 0 ? n : 1;
            lk_complex16 query{0.0, 0.0};
            lk_int lwork = -1;
            zhegv(&ONE, jobz, "U", &N, a, &LD, b, &LD, w, &query, &lwork, rwork, result);
            lk_complex16* work = nullptr;
            if (*result == 0) {
                work = lapWorkArea<lk_complex16>(query.re, GZ_FALLBACK_WORK * n, &lwork, n);
                if (work) zhegv(&ONE, jobz, "U", &N, a, &LD, b, &LD, w, work, &lwork, rwork, result);
            }
            if (work || *result != 0) *ended = 0;
            std::free(work);
        });
        if (rc) status = lapDetachedError(rc);
        if (status == 0 && *info == 0) {
            r->first = eigZeroBlock(uint64_t(n));
            if (r->first) std::memcpy(r->first, w, sizeof(double) * size_t(n));
            // If conj(A) y = lambda conj(B) y, then A conj(y) = lambda B conj(y). Mode 'H'
            // therefore conjugates the vectors while bringing them to row order; 'T' would return
            // those of the conjugated pair.
            if (vectors) r->second = lapSplitBlock(a, n, n, 'H');
            r->secondComplex = true;
            if (!r->first || (vectors && !r->second)) status = ERR_NOMEM;
        }
    }
    std::free(a);
    std::free(b);
    std::free(w);
    std::free(rwork);
    return status;
}

// The first two are for general pairs, the last two for symmetric or Hermitian A with positive
// definite B. genRun derives its vectors and sym flags from this value.
enum class GenForm { Values, Vectors, Sym, SymVectors };

// Expects A just below top and B at top, and writes the results from A's cell upwards. The
// returned top is therefore top - 1 for Sym, top for Values and SymVectors, and top + 2 for
// Vectors.
int32_t genRun(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, GenForm form) {
    if (matCheckArgs(frame, stack, top, 2) || matIsReference(stack + top))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell *A = stack + top - 1, *B = stack + top;
    bool nomemA = false, nomemB = false;
    // Both arguments are examined before either result is acted on, so running out of memory is
    // reported ahead of any shape error.
    const bool denseA = lapDenseMatrix(A, &nomemA), denseB = lapDenseMatrix(B, &nomemB);
    if (nomemA || nomemB) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // This form has separate errors for each argument that is not square; the other forms share
    // the general one below. It is also the only form that needs cells above top, two of them.
    if (form == GenForm::Vectors) {
        if (denseA && A->rows != A->cols) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_1);
        if (denseB && B->rows != B->cols)
            return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_2_601);
        if (top + 2 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    }
    // Also catches what the block above lets through: arguments that are not dense, and square
    // matrices of different order such as 3 x 3 with 4 x 4.
    if (!denseA || !denseB || A->rows != A->cols || B->rows != B->cols || A->rows != B->rows)
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUTS_MUST);
    if (valIsDataframe(A)) dfDetachMetainfo(ws, A);
    if (valIsDataframe(B)) dfDetachMetainfo(ws, B);
    // One complex member is enough to send the whole pair down the complex route.
    const bool complex = valIsComplex(A) || valIsComplex(B);
    const bool vectors = form == GenForm::Vectors || form == GenForm::SymVectors;
    const bool sym = form == GenForm::Sym || form == GenForm::SymVectors;
    const int64_t n = A->rows;
    GenResult r;
    lk_int info = 0;
    int32_t status;
    if (sym) status = complex ? symComplex(A, B, vectors, &r, &info) : symReal(A, B, vectors, &r, &info);
    else status = complex ? genComplex(A, B, vectors, &r, &info) : genReal(A, B, vectors, &r, &info);
    // Status is tested before info, since info says nothing about a run that was stopped or never
    // started.
    if (status) return StackWhackError(ws, stack, freed, top, status);
    if (info < 0) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    if (info > 0) {
        int32_t err;
        // For n = 4, info 6 is n + 2 and means that the leading minor of order 2 of B is not
        // positive definite, while info 2 is a failure to converge.
        if (sym) err = info > n ? ERR_NOT_PD : ERR_FAILURE_CONVERGE;
        else if (!vectors) err = ERR_FAILURE_CONVERGE;
        else err = info <= n ? ERR_EIGENVECTORS_FAILED_CONVERGE_YOU : ERR_INTERNAL_CALL_SUPPORT;
        return StackWhackError(ws, stack, freed, top, err);
    }
    if (sym) {
        // From here on A's cell holds the result, so its old rows and columns can no longer be
        // read; n was saved before.
        lsStoreMatrix(ws, A, r.first, n, 1, false);
        r.first = nullptr;
        if (!vectors) {
            // The eigenvalues alone fill one cell, so B's is released and the stack shrinks by
            // one.
            valReleaseAny(ws, B);
            return top - 1;
        }
        lsStoreMatrix(ws, B, r.second, n, n, complex);
        r.second = nullptr;
        return top;
    }
    // alpha is stored as complex even when every eigenvalue is real, which is why genReal always
    // supplies 2n doubles.
    lsStoreMatrix(ws, A, r.first, n, 1, true);
    lsStoreMatrix(ws, B, r.second, n, 1, r.secondComplex);
    // The cells own both blocks now; without this the destructor would free them a second time.
    r.first = r.second = nullptr;
    if (!vectors) return top;
    // Left and right vectors are stored as complex in both routes, genReal having widened its real
    // ones.
    eigSetMatrix(stack + top + 1, r.vl, n, n, true);
    eigSetMatrix(stack + top + 2, r.vr, n, n, true);
    r.vl = r.vr = nullptr;
    return top + 2;
}

} // namespace

// Leaves alpha and beta in place of A and B.
MAT_BUILTIN(intr_lapgeig) { return genRun(ws, stack, freed, frame, top, GenForm::Values); }
// Leaves alpha, beta, the left vectors and the right vectors, in that order.
MAT_BUILTIN(intr_lapgeigv) { return genRun(ws, stack, freed, frame, top, GenForm::Vectors); }
// Leaves only the real eigenvalues.
MAT_BUILTIN(intr_lapgeigh) { return genRun(ws, stack, freed, frame, top, GenForm::Sym); }
// Leaves the eigenvalues and, in B's former cell, the eigenvectors.
MAT_BUILTIN(intr_lapgeighv) { return genRun(ws, stack, freed, frame, top, GenForm::SymVectors); }
