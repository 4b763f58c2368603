// The reverse-communication driver of ARPACK's dnaupd and dneupd for sparseEigs, with the return
// of the Ritz values and vectors as complex columns. Not a shift-invert or symmetric driver.
#include "sparselib/sparseeigs.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <arpack/arpack.h>

#include "sparselib/sparseproduct.h"

std::mutex sparseEigMutex;

namespace {

// The arrays of one call, in one block of doubles and one of flags; freed with the holder.
struct EigWork {
    a_int* select = nullptr;
    double* block = nullptr;
    double *resid, *workd, *workl, *workev, *d, *v;
    bool make(int64_t n, int64_t ncv, int64_t lworkl) {
        const int64_t words = n + 3 * n + lworkl + 3 * ncv + 6 * (ncv + 1) + 2 * n * (ncv + 1);
        select = static_cast<a_int*>(calloc(size_t(ncv), sizeof(a_int)));
        block = static_cast<double*>(calloc(size_t(words), sizeof(double)));
        if (!select || !block) return false;
        resid = block;
        workd = resid + n;
        workl = workd + 3 * n;
        workev = workl + lworkl;
        d = workev + 3 * ncv;
        v = d + 6 * (ncv + 1);
        return true;
    }
    ~EigWork() {
        free(select);
        free(block);
    }
};

constexpr int64_t ARPACK_INT_MAX = INT32_MAX; // the C binding's integers are 32-bit

bool fitsArpack(uint64_t n, int64_t nev, int64_t ncv, int64_t maxit) {
    if (n > uint64_t(ARPACK_INT_MAX) || nev > ARPACK_INT_MAX || maxit > ARPACK_INT_MAX || maxit < INT32_MIN)
        return false;
    if (ncv < 0 || ncv > ARPACK_INT_MAX) return false;
    const long double lworkl = 3.0L * ncv * (ncv + 2);               // workl's length
    const long double words = 6.0L * n + lworkl + 9.0L * ncv + 2.0L * n * (ncv + 1) + 6; // the whole block
    return lworkl <= ARPACK_INT_MAX && words * sizeof(double) < (long double)(SIZE_MAX / 2);
}

SparseStatus naupdStatus(a_int info) {
    switch (info) {
    case 0:
    case 1: return 0; // converged, or the iteration limit: the converged values are returned
    case 3: return SPARSE_EIG_SHIFT;
    case -2: return SPARSE_EIG_NEV;
    case -3: return SPARSE_EIG_NCV;
    case -5: return SPARSE_EIG_WHICH;
    case -8: return SPARSE_EIG_LAPACK;
    default: return SPARSE_ERR_SOLVER_ARGUMENT; // never a success with zero outputs
    }
}

SparseStatus neupdStatus(a_int ierr) {
    switch (ierr) {
    case 0: return 0;
    case 1: return SPARSE_EIG_REORDER;
    case -8: return SPARSE_EIG_LAPACK;
    case -14: return SPARSE_EIG_NONE;
    default: return SPARSE_ERR_SOLVER_ARGUMENT;
    }
}

// Column col (zero-based) of the vectors output receives re + i s·im, from columns of Z.
void putColumn(double* vectors, uint64_t n, int64_t nev, int64_t col, const double* re, const double* im, double s) {
    double* out = vectors;
    double* outIm = vectors + n * uint64_t(nev);
    for (uint64_t r = 0; r < n; ++r) {
        out[r * uint64_t(nev) + uint64_t(col)] = re[r];
        outIm[r * uint64_t(nev) + uint64_t(col)] = im ? s * im[r] : 0.0;
    }
}

// Real Ritz values give real columns; a conjugate pair (j - 1, j) gives Z(j-1) ± i Z(j), of which only
// the first when the pair straddles nev.
void ritzVectors(const EigWork& w, uint64_t n, int64_t nev, int64_t ncv, int64_t nconv, double* vectors) {
    const double* di = w.d + ncv;
    bool first = true;
    for (int64_t j = 1; j <= nconv; ++j) {
        const double* zj = w.v + uint64_t(j - 1) * n;
        if (di[j - 1] == 0.0) {
            if (j <= nev) putColumn(vectors, n, nev, j - 1, zj, nullptr, 0.0);
            continue;
        }
        if (first) {
            first = false;
            continue;
        }
        const double* zp = zj - n;
        if (j <= nev) {
            putColumn(vectors, n, nev, j - 2, zp, zj, 1.0);
            putColumn(vectors, n, nev, j - 1, zp, zj, -1.0);
        } else if (j == nev + 1) {
            putColumn(vectors, n, nev, j - 2, zp, zj, 1.0);
        }
        first = true;
    }
}

// ARPACK's own checks of nev, ncv and which (dnaupd's -2, -3 and -5), for the answers found without it.
SparseStatus arpackArguments(uint64_t n, int64_t nev, int64_t ncv, const char* which) {
    if (nev >= int64_t(n) - 1) return SPARSE_EIG_NEV;
    if (ncv <= nev + 1 || ncv > int64_t(n)) return SPARSE_EIG_NCV;
    static const char* const kinds[] = {"LM", "SM", "LR", "SR", "LI", "SI"};
    for (const char* k : kinds)
        if (which[0] == k[0] && which[1] == k[1]) return 0;
    return SPARSE_EIG_WHICH;
}

// A zero matrix leaves ARPACK no Krylov space: its eigenvalues are 0, with the unit vectors.
void zeroMatrixEigs(uint64_t n, int64_t nev, double* vectors) {
    for (int64_t j = 0; j < nev && uint64_t(j) < n; ++j) vectors[uint64_t(j) * uint64_t(nev) + uint64_t(j)] = 1.0;
}

} // namespace

SparseStatus sparseEigs(uint64_t n, int64_t nev, int64_t ncv, double tol, int64_t maxit, const char* which,
                        const SparseMatrix* a, double* values, double* vectors) {
    if (!a) return SPARSE_ERR_NULL;
    if (sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    if (a->rows != n || a->cols != n) return SPARSE_ERR_CONFORM;
    if (!fitsArpack(n, nev, ncv, maxit)) return SPARSE_ERR_CONFORM;
    if (nev <= 0) return SPARSE_EIG_NEV; // the outputs cannot be sized
    if (!sparseValueSummary(a).nonzero) {
        if (SparseStatus st = arpackArguments(n, nev, ncv, which)) return st;
        std::memset(values, 0, 2 * size_t(nev) * sizeof(double));
        zeroMatrixEigs(n, nev, vectors);
        return 0; // the rest of vectors is the caller's zeros
    }
    const int64_t lworkl = 3 * ncv * (ncv + 2);
    EigWork w;
    if (!w.make(int64_t(n), ncv, lworkl)) return SPARSE_EIG_MEMORY;
    const char whichText[3] = {which[0], which[0] ? which[1] : '\0', '\0'};
    a_int iparam[11] = {}, ipntr[14] = {};
    iparam[0] = 1;                 // exact shifts
    iparam[2] = a_int(maxit);
    iparam[6] = 1;                 // mode 1: regular
    a_int ido = 0, info = 0;
    const auto an = a_int(n), anev = a_int(nev), ancv = a_int(ncv), alw = a_int(lworkl);
    for (;;) {
        dnaupd_c(&ido, "I", an, whichText, anev, tol, w.resid, ancv, w.v, an, iparam, ipntr, w.workd, w.workl, alw,
                 &info);
        if (ido != -1 && ido != 1) break;
        double* y = w.workd + (ipntr[1] - 1);
        std::memset(y, 0, size_t(n) * sizeof(double));
        if (SparseStatus st = sparseMulVecScaled(SPARSE_OP_NONE, 1.0, a, w.workd + (ipntr[0] - 1), y)) return st;
    }
    if (SparseStatus st = naupdStatus(info)) return st;
    a_int ierr = 0;
    dneupd_c(1, "A", w.select, w.d, w.d + ncv, w.v, an, 0.0, 0.0, w.workev, "I", an, whichText, anev, tol, w.resid,
             ancv, w.v, an, iparam, ipntr, w.workd, w.workl, alw, &ierr);
    if (SparseStatus st = neupdStatus(ierr)) return st;
    ritzVectors(w, n, nev, ncv, iparam[4], vectors);
    for (int64_t j = 0; j < nev; ++j) { // entries ARPACK did not set stay 0
        values[j] = j < ncv ? w.d[j] : 0.0;
        values[nev + j] = j < ncv ? w.d[ncv + j] : 0.0;
    }
    return 0;
}
