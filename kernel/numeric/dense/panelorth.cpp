// Orthogonal factors formed from their reflectors by the blocks of dorgqr (reflectors in columns)
// and dorglq (in rows), with a stop poll between blocks: the same calls as the one routine's, so the
// same results. For the stepped eigen and singular value drivers.
#include <algorithm>

#include "numeric/dense/panelfactor.h"
#include "numeric/dense/panelwork.h"
#include "numeric/dense/reallu.h"

namespace {

using panelwork::Doubles;

// Element (i, j), 1-based as in the routines' loops.
double& at1(double* a, lk_int lda, lk_int i, lk_int j) { return a[size_t(j - 1) * size_t(lda) + size_t(i - 1)]; }

} // namespace

namespace panelwork {

// Overwrites the k reflectors in a with the m x n Q. The blocks run from last to first, since each
// block reflector is applied to the columns on its right, which must already hold the product of
// the later ones.
int32_t orgqrBlocks(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau) {
    const lk_int nb = lkIlaenv(1, "DORGQR", " ", m, n, k, -1);
    lk_int nx = 0;
    if (nb > 1 && nb < k) nx = std::max<lk_int>(0, lkIlaenv(3, "DORGQR", " ", m, n, k, -1));
    lk_int ki = 0, kk = 0;
    if (nb >= 2 && nb < k && nx < k) {
        // ki is the offset of the last blocked step and kk the columns that blocks cover. With k =
        // 200, nb = 32, nx = 128: ki = 71 / 32 * 32 = 64 and kk = 96, so the blocks start at 65,
        // 33 and 1.
        ki = (k - nx - 1) / nb * nb;
        kk = std::min(k, ki + nb);
        // dorg2r below forms these columns only from row kk+1 down, while the block updates read
        // the rows above too.
        for (lk_int j = kk + 1; j <= n; ++j)
            for (lk_int i = 1; i <= kk; ++i) at1(a, lda, i, j) = 0.0;
    }
    // T takes the first ib rows of work and dlarfb's workspace the rows after them.
    const lk_int ldwork = n;
    Doubles work(ldwork * std::max<lk_int>(nb, 1));
    if (!work.p) return LU_NO_MEMORY;
    lk_int info = 0;
    if (kk < n) {
        const lk_int mm = m - kk, nn = n - kk, rest = k - kk;
        dorg2r(&mm, &nn, &rest, &at1(a, lda, kk + 1, kk + 1), &lda, tau + kk, work.p, &info);
    }
    // Without blocks kk is 0 and dorg2r has already formed everything; the test keeps block 1 from
    // being applied again.
    for (lk_int i = ki + 1; kk > 0 && i >= 1; i -= nb) {
        if (panelPollNow()) return LU_STOPPED;
        const lk_int ib = std::min(nb, k - i + 1), rows = m - i + 1;
        if (i + ib <= n) {
            const lk_int cols = n - i - ib + 1;
            dlarft("F", "C", &rows, &ib, &at1(a, lda, i, i), &lda, tau + i - 1, work.p, &ldwork);
            dlarfb("L", "N", "F", "C", &rows, &cols, &ib, &at1(a, lda, i, i), &lda, work.p, &ldwork,
                   &at1(a, lda, i, i + ib), &lda, work.p + ib, &ldwork);
        }
        // Comes after dlarfb, which still reads the reflectors that this call overwrites.
        dorg2r(&rows, &ib, &ib, &at1(a, lda, i, i), &lda, tau + i - 1, work.p, &info);
        for (lk_int j = i; j < i + ib; ++j)
            for (lk_int l = 1; l < i; ++l) at1(a, lda, l, j) = 0.0;
    }
    return 0;
}

// The row counterpart of orgqrBlocks: each block is applied from the right, transposed, to the
// rows below it.
int32_t orglqBlocks(lk_int m, lk_int n, lk_int k, double* a, lk_int lda, const double* tau) {
    const lk_int nb = lkIlaenv(1, "DORGLQ", " ", m, n, k, -1);
    lk_int nx = 0;
    if (nb > 1 && nb < k) nx = std::max<lk_int>(0, lkIlaenv(3, "DORGLQ", " ", m, n, k, -1));
    lk_int ki = 0, kk = 0;
    if (nb >= 2 && nb < k && nx < k) {
        ki = (k - nx - 1) / nb * nb;
        kk = std::min(k, ki + nb);
        // The rows after kk start as zero in the columns that the unblocked call does not reach.
        for (lk_int j = 1; j <= kk; ++j)
            for (lk_int i = kk + 1; i <= m; ++i) at1(a, lda, i, j) = 0.0;
    }
    const lk_int ldwork = m;
    Doubles work(ldwork * std::max<lk_int>(nb, 1));
    if (!work.p) return LU_NO_MEMORY;
    lk_int info = 0;
    if (kk < m) {
        const lk_int mm = m - kk, nn = n - kk, rest = k - kk;
        dorgl2(&mm, &nn, &rest, &at1(a, lda, kk + 1, kk + 1), &lda, tau + kk, work.p, &info);
    }
    for (lk_int i = ki + 1; kk > 0 && i >= 1; i -= nb) {
        if (panelPollNow()) return LU_STOPPED;
        const lk_int ib = std::min(nb, k - i + 1), cols = n - i + 1;
        if (i + ib <= m) {
            const lk_int rows = m - i - ib + 1;
            dlarft("F", "R", &cols, &ib, &at1(a, lda, i, i), &lda, tau + i - 1, work.p, &ldwork);
            dlarfb("R", "T", "F", "R", &rows, &cols, &ib, &at1(a, lda, i, i), &lda, work.p, &ldwork,
                   &at1(a, lda, i + ib, i), &lda, work.p + ib, &ldwork);
        }
        // Replaces the block's reflectors by rows of Q, so it must follow the update of the rows
        // below.
        dorgl2(&ib, &cols, &ib, &at1(a, lda, i, i), &lda, tau + i - 1, work.p, &info);
        for (lk_int j = 1; j < i; ++j)
            for (lk_int l = i; l < i + ib; ++l) at1(a, lda, l, j) = 0.0;
    }
    return 0;
}

} // namespace panelwork
