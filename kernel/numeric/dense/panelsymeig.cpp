// Every eigenpair of a symmetric matrix by dsyevr's steps: the scaling, the tridiagonal reduction
// by dsytrd's panels, dsterf or dstemr, and dormtr's back transformation by groups of columns, with
// a stop poll between steps. dstemr, one call that cannot be split without losing the
// orthogonality of vectors of close eigenvalues computed apart, runs detached (detachedcall.h).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/panelwork.h"
#include "numeric/dense/reallu.h"

namespace {

constexpr lk_int TRD_PANEL = 32;        // dsytrd's own width and crossover: the results match the one call
constexpr lk_int ORM_COLUMNS = 512;     // vectors per back-transformation step
constexpr lk_int STEMR_WORK = 18;       // dstemr's doubles per row with vectors
constexpr lk_int STEMR_IWORK = 10;      // and its integers

using panelwork::at;
using panelwork::Doubles;

// dsytrd "U" on the n x n a: d, e and tau as it leaves them; false at a stop request.
bool tridiagonalPanels(lk_int n, double* a, lk_int lda, double* d, double* e, double* tau, double* w, lk_int nb) {
    const double one = 1.0, minusOne = -1.0;
    const lk_int nx = std::max(nb, TRD_PANEL);
    lk_int kk = n;
    if (nb < n && nx < n) {
        kk = n - (n - nx + nb - 1) / nb * nb;
        for (lk_int i = n - nb; i >= kk; i -= nb) {
            if (panelPollNow()) return false;
            const lk_int rows = i + nb;
            dlatrd("U", &rows, &nb, a, &lda, e, tau, w, &n);
            dsyr2k("U", "N", &i, &nb, &minusOne, &at(a, lda, 0, i), &lda, w, &n, &one, a, &lda);
            for (lk_int j = i; j < i + nb; ++j) {
                at(a, lda, j - 1, j) = e[j - 1];
                d[j] = at(a, lda, j, j);
            }
        }
    }
    lk_int info = 0;
    dsytd2("U", &kk, a, &lda, d, e, tau, &info);
    return true;
}

// dstemr "V" "A" of the tridiagonal (d, e): values in w, vectors in z, isuppz 2n. 0, LU_NO_MEMORY
// or LU_STOPPED. Detached from order 400, on copies of d, e, w, z and isuppz (z: ldz x n doubles).
int32_t tridiagonalVectors(lk_int n, const double* d, const double* e, lk_logical tryrac, double* w, double* z,
                           lk_int ldz, lk_int* isuppz, lk_int* info) {
    auto* work = static_cast<double*>(std::malloc(sizeof(double) * size_t(STEMR_WORK * n)));
    auto* iwork = static_cast<lk_int*>(std::malloc(sizeof(lk_int) * size_t(STEMR_IWORK * n)));
    DetachedCall call(detachedPays(n, n, n));
    call.adopt(&work);
    call.adopt(&iwork);
    double* dd = call.copy(const_cast<double*>(d), size_t(n), false);
    double* ee = call.copy(const_cast<double*>(e), size_t(n), false);
    double* ww = call.copy(w, size_t(n));
    double* zz = call.copy(z, size_t(ldz) * size_t(n));
    lk_int* support = call.copy(isuppz, size_t(2 * n));
    lk_int* result = call.copy(info, 1);
    const int32_t rc = !work || !iwork ? LU_NO_MEMORY : call.run([=] {
        const lk_int zero = 0, lwork = STEMR_WORK * n, liwork = STEMR_IWORK * n;
        const double none = 0.0;
        lk_logical rac = tryrac;
        lk_int m = 0;
        dstemr("V", "A", &n, dd, ee, &none, &none, &zero, &zero, &m, ww, zz, &ldz, &n, support, &rac, work, &lwork,
               iwork, &liwork, result);
    });
    std::free(work);
    std::free(iwork);
    return rc;
}

} // namespace

int32_t panelSymmetricEigen(lk_int n, double* a, lk_int lda, double abstol, double* w, double* z, lk_int ldz,
                            lk_int* isuppz, lk_int* info, lk_int nb) {
    if (nb < 1) nb = TRD_PANEL;
    *info = 0;
    if (n == 0) return 0;
    if (n == 1) {
        w[0] = a[0];
        if (z) z[0] = 1.0, isuppz[0] = isuppz[1] = 1;
        return 0;
    }
    // dsyevr's scaling of a matrix whose largest magnitude lies outside [rmin, rmax].
    const double safmin = dlamch("S"), eps = dlamch("P"), smlnum = safmin / eps;
    const double rmin = std::sqrt(smlnum), rmax = std::min(std::sqrt(1.0 / smlnum), 1.0 / std::sqrt(std::sqrt(safmin)));
    double anrm = 0.0;
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i <= j; ++i) anrm = std::max(anrm, std::fabs(at(a, lda, i, j)));
    const double sigma = anrm > 0.0 && anrm < rmin ? rmin / anrm : anrm > rmax ? rmax / anrm : 1.0;
    if (sigma != 1.0)
        for (lk_int j = 0; j < n; ++j)
            for (lk_int i = 0; i <= j; ++i) at(a, lda, i, j) *= sigma;

    Doubles d(n), e(n), tau(n), panel(n * nb), ee(n);
    if (!d.p || !e.p || !tau.p || !panel.p || !ee.p) return LU_NO_MEMORY;
    if (!tridiagonalPanels(n, a, lda, d.p, e.p, tau.p, panel.p, nb)) return LU_STOPPED;
    if (panelPollNow()) return LU_STOPPED;
    std::memcpy(w, d.p, sizeof(double) * size_t(n));
    std::memcpy(ee.p, e.p, sizeof(double) * size_t(n - 1));
    if (!z) {
        dsterf(&n, w, ee.p, info);
    } else {
        const lk_logical tryrac = abstol <= 2.0 * double(n) * eps;
        if (const int32_t rc = tridiagonalVectors(n, d.p, ee.p, tryrac, w, z, ldz, isuppz, info)) return rc;
    }
    // dsyevr's fallback: bisection, then inverse iteration for the vectors.
    const bool fellBack = *info != 0;
    if (fellBack) {
        if (panelPollNow()) return LU_STOPPED;
        const double abstll = sigma != 1.0 && abstol > 0.0 ? abstol * sigma : abstol;
        Doubles work(5 * n);
        if (!work.p) return LU_NO_MEMORY;
        lk_int m = 0;
        dstebzAll(z ? "B" : "E", &n, &abstll, d.p, e.p, &m, w, z, &ldz, work.p, info);
    }
    if (z && *info == 0) {
        // Q times the tridiagonal's vectors, a group of columns at a time.
        const lk_int cols = std::min(ORM_COLUMNS, n);
        lk_int olwork = -1, oinfo = 0;
        double query = 0.0;
        dormtr("L", "U", "N", &n, &cols, a, &lda, tau.p, z, &ldz, &query, &olwork, &oinfo);
        olwork = std::max<lk_int>(lk_int(query), cols);
        Doubles owork(olwork);
        if (!owork.p) return LU_NO_MEMORY;
        for (lk_int c = 0; c < n; c += cols) {
            if (panelPollNow()) return LU_STOPPED;
            const lk_int k = std::min(cols, n - c);
            dormtr("L", "U", "N", &n, &k, a, &lda, tau.p, &at(z, ldz, 0, c), &ldz, owork.p, &olwork, &oinfo);
        }
    }
    if (*info != 0) return 0;
    if (sigma != 1.0)
        for (lk_int i = 0; i < n; ++i) w[i] *= 1.0 / sigma;
    if (z && fellBack) // bisection's values come by blocks: sorted with their vectors
        for (lk_int j = 0; j + 1 < n; ++j) {
            const lk_int i = lk_int(std::min_element(w + j, w + n) - w);
            if (w[i] < w[j]) {
                std::swap(w[i], w[j]);
                std::swap_ranges(&at(z, ldz, 0, i), &at(z, ldz, 0, i) + n, &at(z, ldz, 0, j));
            }
        }
    return 0;
}
