// The SVD by the steps of dgesdd and dgesvd: the scaling, a QR first for much taller matrices, the
// bidiagonal reduction by dgebrd's panels, the bidiagonal SVD as one call, and the back
// transformations by groups of columns, with a stop poll between steps.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/panelwork.h"
#include "numeric/dense/reallu.h"
#include "numeric/dense/testsettings.h"

namespace {

constexpr lk_int PANEL_SVD_MIN_ORDER = 400;        // below it the one call is short
constexpr lk_int BACK_STEP_ELEMENTS = lk_int(1) << 30; // rows x reflectors x columns of one back step a thread
constexpr lk_int BACK_STEP_MIN_COLUMNS = 128;
// Rows of U and columns of VT per call of the QR iteration: their product with n^2 bounded.
constexpr lk_int QR_ITERATION_ELEMENTS = lk_int(1) << 28;
constexpr lk_int QR_ITERATION_THREAD_ELEMENTS = lk_int(1) << 27; // the same on several threads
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

// Columns of one back-transformation step on rows x reflectors: the work of a step grows with the
// math kit's threads, as the other steps' do, so that each call stays wide enough for all of them.
lk_int backColumns(lk_int rows, lk_int reflectors) {
    const lk_int size = std::max<lk_int>(rows * std::max<lk_int>(reflectors, 1), 1);
    const lk_int elements = BACK_STEP_ELEMENTS * std::max<int32_t>(MKL_Get_Max_Threads(), 1);
    return std::max(BACK_STEP_MIN_COLUMNS, elements / size) / 32 * 32;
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
// one call. The calls (each on one thread: the rotations are the math kit's unthreaded loops) run
// on as many threads as the math kit has, the caller's among them, with smaller groups then; the
// caller polls between its calls and, at a stop, waits for the calls under way (one group's time).
// False at a stop request; *info is dbdsqr's.
bool qrIterationByGroups(lk_int n, double* d, double* e, lk_int nru, double* u, lk_int ldu, lk_int ncvt, double* vt,
                         lk_int ldvt, lk_int* info) {
    const int32_t threads = std::max<int32_t>(1, MKL_Get_Max_Threads());
    const lk_int elements = threads > 1 ? QR_ITERATION_THREAD_ELEMENTS : QR_ITERATION_ELEMENTS;
    const lk_int group = std::clamp(elements / (n * n), QR_ITERATION_MIN_VECTORS, QR_ITERATION_MAX_VECTORS);
    const lk_int calls = std::max<lk_int>(1, (std::max(nru, ncvt) + group - 1) / group);
    const lk_int ru = (nru + calls - 1) / calls, cv = (ncvt + calls - 1) / calls;
    const int32_t runners = int32_t(std::min<lk_int>(threads, calls));
    // Each runner's copies of d and e and its work: 6n doubles.
    Doubles blocks(6 * n * runners);
    if (!blocks.p) return *info = -1, true;
    std::atomic<lk_int> next{0};
    std::atomic<lk_int> finished{0};
    std::atomic<bool> stop{false};
    std::vector<lk_int> infos(size_t(runners), 0);
    std::vector<char> ran(size_t(runners), 0);
    // The runner r's calls until none is left or a stop came; the caller's (r 0) polls before each.
    auto run = [&](int32_t r) {
        if (r > 0) MKL_Set_Num_Threads_Local(threads); // the caller's count: no change of the math kit's
        double* dr = blocks.p + 6 * n * r;
        double* er = dr + n;
        double* work = er + n;
        for (;;) {
            const lk_int c = next++;
            if (c >= calls) return;
            if (r == 0 && panelPollNow()) stop = true;
            if (stop) return;
            const lk_int r0 = std::min(c * ru, nru), c0 = std::min(c * cv, ncvt);
            const lk_int rows = std::min(ru, nru - r0), cols = std::min(cv, ncvt - c0);
            if (rows == 0 && cols == 0) {
                ++finished;
                continue;
            }
            std::memcpy(dr, d, sizeof(double) * size_t(n));
            std::memcpy(er, e, sizeof(double) * size_t(n));
            dbdsqr("U", &n, &cols, &rows, dr, er, &at(vt, ldvt, 0, c0), &ldvt, &at(u, ldu, r0, 0), &ldu, work,
                   &infos[size_t(r)]);
            ran[size_t(r)] = 1;
            ++finished;
            if (infos[size_t(r)] != 0) stop = true; // every call would fail alike
        }
    };
    std::vector<std::thread> helpers;
    for (int32_t r = 1; r < runners; ++r) {
        try {
            helpers.emplace_back(run, r);
        } catch (...) { // no more threads: fewer runners
            break;
        }
    }
    run(0);
    for (std::thread& t : helpers) t.join();
    *info = 0;
    for (int32_t r = 0; r < runners; ++r)
        if (infos[size_t(r)] != 0 && *info == 0) *info = infos[size_t(r)];
    if (*info != 0) return true;
    if (finished.load() < calls) return false; // stopped before the last call
    for (int32_t r = 0; r < runners; ++r)
        if (ran[size_t(r)]) {
            std::memcpy(d, blocks.p + 6 * n * r, sizeof(double) * size_t(n));
            std::memcpy(e, blocks.p + 6 * n * r + n, sizeof(double) * size_t(n));
            break;
        }
    return true;
}

// dorgbr's Q (the m x n leading columns, m >= k) or P' (n x n from n reflectors) formed in place
// by the blocks of dorgqr or dorglq: 0, LU_STOPPED or LU_NO_MEMORY.
int32_t formQ(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau) {
    return panelwork::orgqrBlocks(m, n, k, a, lda, tau);
}
int32_t formPt(lk_int n, double* a, lk_int lda, const double* tau) {
    // The reflectors one row down; the first row and column those of the unit matrix.
    at(a, lda, 0, 0) = 1.0;
    for (lk_int i = 1; i < n; ++i) at(a, lda, i, 0) = 0.0;
    for (lk_int j = 1; j < n; ++j) {
        for (lk_int i = j - 1; i >= 1; --i) at(a, lda, i, j) = at(a, lda, i - 1, j);
        at(a, lda, 0, j) = 0.0;
    }
    return n > 1 ? panelwork::orglqBlocks(n - 1, n - 1, n - 1, &at(a, lda, 1, 1), lda, tau) : 0;
}

} // namespace

bool panelSvdPays(lk_int m, lk_int n) {
    return double(std::min(m, n)) >= testSetting("ORVEX_TEST_PANEL_ORDER", PANEL_SVD_MIN_ORDER);
}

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
            if (const int32_t rc = formPt(n, vt, ldvt, taup.p)) return rc;
            if (const int32_t rc = formQ(mb, ub, n, u, ldu, tauq.p)) return rc;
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
