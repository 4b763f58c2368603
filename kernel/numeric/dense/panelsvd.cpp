// The SVD by the steps of dgesdd and dgesvd: the scaling, a QR first for much taller matrices, the
// bidiagonal reduction by dgebrd's panels, the bidiagonal SVD as one call, and the back
// transformations by groups of columns, with a stop poll between steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/panelwork.h"
#include "numeric/dense/reallu.h"

namespace {

constexpr lk_int PANEL_SVD_MIN_ORDER = 400;        // below it the one call is short
constexpr lk_int BACK_STEP_ELEMENTS = lk_int(1) << 30; // rows x reflectors x columns of one back step
constexpr lk_int BACK_STEP_MIN_COLUMNS = 128;
// Rows of U and columns of VT per call of the QR iteration: their product with n^2 bounded.
constexpr lk_int QR_ITERATION_ELEMENTS = lk_int(1) << 28;
constexpr lk_int QR_ITERATION_MIN_VECTORS = 16, QR_ITERATION_MAX_VECTORS = 256;

using panelwork::at;
using panelwork::Doubles;

// dgebrd on the m x n a (m >= n): d, e, tauq and taup as it leaves them; false at a stop request.
bool bidiagonalPanels(lk_int m, lk_int n, double* a, lk_int lda, double* d, double* e, double* tauq, double* taup,
                      double* work) {
    const lk_int nb = std::max<lk_int>(1, lkIlaenv(1, "DGEBRD", " ", m, n, -1, -1));
    lk_int nx = n;
    if (nb > 1 && nb < n) {
        nx = std::max(nb, lkIlaenv(3, "DGEBRD", " ", m, n, -1, -1));
        if (nx >= n) nx = n;
    }
    const double one = 1.0, minusOne = -1.0;
    const lk_int ldx = m, ldy = n;
    double* x = work;
    double* y = work + ldx * nb;
    lk_int i = 0;
    for (; i < n - nx; i += nb) {
        if (panelPollNow()) return false;
        const lk_int rows = m - i, cols = n - i, below = m - i - nb, right = n - i - nb;
        dlabrd(&rows, &cols, &nb, &at(a, lda, i, i), &lda, d + i, e + i, tauq + i, taup + i, x, &ldx, y, &ldy);
        dgemm("N", "T", &below, &right, &nb, &minusOne, &at(a, lda, i + nb, i), &lda, y + nb, &ldy, &one,
              &at(a, lda, i + nb, i + nb), &lda);
        dgemm("N", "N", &below, &right, &nb, &minusOne, x + nb, &ldx, &at(a, lda, i, i + nb), &lda, &one,
              &at(a, lda, i + nb, i + nb), &lda);
        for (lk_int j = i; j < i + nb; ++j) {
            at(a, lda, j, j) = d[j];
            at(a, lda, j, j + 1) = e[j];
        }
    }
    if (panelPollNow()) return false;
    const lk_int rows = m - i, cols = n - i;
    lk_int info = 0;
    dgebd2(&rows, &cols, &at(a, lda, i, i), &lda, d + i, e + i, tauq + i, taup + i, work, &info);
    return true;
}

// Columns of one back-transformation step on rows x reflectors.
lk_int backColumns(lk_int rows, lk_int reflectors) {
    const lk_int size = std::max<lk_int>(rows * std::max<lk_int>(reflectors, 1), 1);
    return std::max(BACK_STEP_MIN_COLUMNS, BACK_STEP_ELEMENTS / size) / 32 * 32;
}

// Q C for the cols columns of the rows x cols c, by groups of columns: apply(columns, c0, work, lwork).
template <class Apply> int32_t byColumnGroups(lk_int rows, lk_int reflectors, lk_int cols, Apply apply) {
    const lk_int group = std::min(backColumns(rows, reflectors), std::max<lk_int>(cols, 1));
    // The drivers' block widths: work of nb per column and per row plus the T blocks.
    const lk_int lwork = (std::max(rows, group) + 65) * 64;
    Doubles work(lwork);
    if (!work.p) return LU_NO_MEMORY;
    for (lk_int c = 0; c < cols; c += group) {
        if (panelPollNow()) return LU_STOPPED;
        lk_int info = 0;
        apply(std::min(group, cols - c), c, work.p, lwork, &info);
        if (info != 0) return LU_NO_MEMORY;
    }
    return 0;
}

// dbdsqr on the n x n upper bidiagonal (d, e), its rotations applied to the nru rows of u and the
// ncvt columns of vt. They depend on d and e alone and act on each row of U and each column of VT
// apart, so it runs on groups of them, each call from the same d and e: the results are those of
// one call. False at a stop request; *info is dbdsqr's.
bool qrIterationByGroups(lk_int n, double* d, double* e, lk_int nru, double* u, lk_int ldu, lk_int ncvt, double* vt,
                         lk_int ldvt, lk_int* info) {
    Doubles work(4 * n), d0(n), e0(n);
    if (!work.p || !d0.p || !e0.p) return *info = -1, true;
    std::memcpy(d0.p, d, sizeof(double) * size_t(n));
    std::memcpy(e0.p, e, sizeof(double) * size_t(n));
    const lk_int group =
        std::clamp(QR_ITERATION_ELEMENTS / (n * n), QR_ITERATION_MIN_VECTORS, QR_ITERATION_MAX_VECTORS);
    const lk_int calls = std::max<lk_int>(1, (std::max(nru, ncvt) + group - 1) / group);
    const lk_int ru = (nru + calls - 1) / calls, cv = (ncvt + calls - 1) / calls;
    for (lk_int c = 0; c < calls; ++c) {
        if (panelPollNow()) return false;
        const lk_int r0 = std::min(c * ru, nru), c0 = std::min(c * cv, ncvt);
        const lk_int rows = std::min(ru, nru - r0), cols = std::min(cv, ncvt - c0);
        if (rows == 0 && cols == 0) continue;
        std::memcpy(d, d0.p, sizeof(double) * size_t(n));
        std::memcpy(e, e0.p, sizeof(double) * size_t(n));
        dbdsqr("U", &n, &cols, &rows, d, e, &at(vt, ldvt, 0, c0), &ldvt, &at(u, ldu, r0, 0), &ldu, work.p, info);
        if (*info != 0) break;
    }
    return true;
}

// dorgbr's Q (vect "Q", the m x n leading columns) or P' (vect "P", n x n) formed in place.
bool formReflectors(const char* vect, lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau) {
    lk_int lwork = -1, info = 0;
    double query = 0.0;
    dorgbr(vect, &m, &n, &k, a, &lda, tau, &query, &lwork, &info);
    lwork = std::max<lk_int>(lk_int(query), std::max(m, n));
    Doubles work(lwork);
    if (!work.p) return false;
    dorgbr(vect, &m, &n, &k, a, &lda, tau, work.p, &lwork, &info);
    return true;
}

} // namespace

bool panelSvdPays(lk_int m, lk_int n) { return std::min(m, n) >= PANEL_SVD_MIN_ORDER; }

int32_t panelSvd(SvdDriver driver, lk_int m, lk_int n, double* a, lk_int lda, double* s, double* u, lk_int ldu,
                 lk_int ucols, double* vt, lk_int ldvt, lk_int* info) {
    *info = 0;
    if (n == 0) return 0;
    const bool dc = driver == SvdDriver::DivideAndConquer;
    const bool vectors = u != nullptr;
    // The drivers' scaling into [smlnum, bignum].
    const double eps = dlamch("P"), smlnum = std::sqrt(dlamch("S")) / eps, bignum = 1.0 / smlnum;
    const double anrm = dlange("M", &m, &n, a, &lda, nullptr);
    const double* scaledTo = anrm > 0.0 && anrm < smlnum ? &smlnum : anrm > bignum ? &bignum : nullptr;
    const lk_int zero = 0, oneColumn = 1;
    lk_int iinfo = 0;
    if (scaledTo) dlascl("G", &zero, &zero, &anrm, scaledTo, &m, &n, a, &lda, &iinfo);

    // Much taller matrices: A = Q R first, then R's SVD (the drivers' crossovers).
    const lk_int mnthr = dc ? lk_int(double(n) * 11.0 / 6.0) : lkIlaenv(6, "DGESVD", vectors ? "OA" : "NN", m, n, 0, 0);
    const bool qrFirst = m >= mnthr;
    Doubles tauQr(qrFirst ? n : 0), r(qrFirst ? n * n : 0);
    double* b = a;
    lk_int mb = m, ldb = lda;
    if (qrFirst) {
        if (!tauQr.p || !r.p) return LU_NO_MEMORY;
        if (const int32_t rc = panelQr(m, n, a, lda, tauQr.p, &iinfo)) return rc;
        for (lk_int j = 0; j < n; ++j)
            for (lk_int i = 0; i < n; ++i) at(r.p, n, i, j) = i <= j ? at(a, lda, i, j) : 0.0;
        b = r.p, mb = n, ldb = n;
    }
    const lk_int nb = std::max<lk_int>(1, lkIlaenv(1, "DGEBRD", " ", mb, n, -1, -1));
    Doubles e(n), tauq(n), taup(n), work((mb + n) * nb);
    if (!e.p || !tauq.p || !taup.p || !work.p) return LU_NO_MEMORY;
    if (!bidiagonalPanels(mb, n, b, ldb, s, e.p, tauq.p, taup.p, work.p)) return LU_STOPPED;
    if (panelPollNow()) return LU_STOPPED;

    // The bidiagonal's SVD: B = W S VT, W into the leading n x n of u.
    if (!vectors) {
        Doubles bwork(4 * n);
        if (!bwork.p) return LU_NO_MEMORY;
        if (dc) {
            double none = 0.0;
            dbdsdc("U", "N", &n, s, e.p, &none, &oneColumn, &none, &oneColumn, bwork.p, info);
        } else {
            double none = 0.0;
            dbdsqr("U", &n, &zero, &zero, s, e.p, &none, &oneColumn, &none, &oneColumn, bwork.p, info);
        }
    } else {
        for (lk_int j = 0; j < ucols; ++j) std::memset(&at(u, ldu, 0, j), 0, sizeof(double) * size_t(m));
        if (dc) {
            Doubles bwork(3 * n * n + 4 * n);
            if (!bwork.p) return LU_NO_MEMORY;
            dbdsdc("U", "I", &n, s, e.p, u, &ldu, vt, &ldvt, bwork.p, info);
        } else {
            // dgesvd's way: Q and P' formed, the QR iteration on their rows and columns.
            const lk_int ub = qrFirst ? n : ucols;
            for (lk_int j = 0; j < n; ++j)
                for (lk_int i = j; i < mb; ++i) at(u, ldu, i, j) = at(b, ldb, i, j);
            for (lk_int j = 0; j < n; ++j)
                for (lk_int i = 0; i < n; ++i) at(vt, ldvt, i, j) = i <= j ? at(b, ldb, i, j) : 0.0;
            if (!formReflectors("P", n, n, n, vt, ldvt, taup.p) || !formReflectors("Q", mb, ub, n, u, ldu, tauq.p))
                return LU_NO_MEMORY;
            if (panelPollNow()) return LU_STOPPED;
            if (!qrIterationByGroups(n, s, e.p, mb, u, ldu, n, vt, ldvt, info)) return LU_STOPPED;
            if (*info < 0) return LU_NO_MEMORY;
        }
    }
    if (*info != 0) return 0;
    int32_t rc = 0;
    if (vectors && (dc || qrFirst))
        for (lk_int j = n; j < ucols; ++j) at(u, ldu, j, j) = 1.0;
    if (vectors && dc) {
        // U = Q_B [W 0; 0 I] (Q_B is mb x mb); VT = VT_B P', each row of VT on its own.
        const lk_int ub = qrFirst ? n : ucols;
        rc = byColumnGroups(mb, n, ub, [&](lk_int cols, lk_int c, double* w, lk_int lw, lk_int* inf) {
            dormbr("Q", "L", "N", &mb, &cols, &n, b, &ldb, tauq.p, &at(u, ldu, 0, c), &ldu, w, &lw, inf);
        });
        if (rc == 0)
            rc = byColumnGroups(n, n, n, [&](lk_int rows, lk_int r0, double* w, lk_int lw, lk_int* inf) {
                dormbr("P", "R", "T", &rows, &n, &n, b, &ldb, taup.p, &at(vt, ldvt, r0, 0), &ldvt, w, &lw, inf);
            });
    }
    if (vectors && qrFirst && rc == 0) // then Q_R [U_R 0; 0 I]
        rc = byColumnGroups(m, n, ucols, [&](lk_int cols, lk_int c, double* w, lk_int lw, lk_int* inf) {
            dormqr("L", "N", &m, &cols, &n, a, &lda, tauQr.p, &at(u, ldu, 0, c), &ldu, w, &lw, inf);
        });
    if (rc != 0) return rc;
    if (scaledTo) dlascl("G", &zero, &zero, scaledTo, &anrm, &n, &oneColumn, s, &n, &iinfo);
    return 0;
}
