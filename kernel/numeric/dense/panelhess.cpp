// The Hessenberg reduction by dgehrd's panels and its Q by dorgqr's blocks, and the eigenvalues and
// the Schur form by dgeev's and dgees's steps over them: balancing, the reduction, the Hessenberg QR
// iteration as one detached call (dhseqr), reordering and back transformation, with a stop poll
// between steps.
// The symmetric-definite problem by dsygv's steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "numeric/dense/detachedcall.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/panelwork.h"
#include "numeric/dense/reallu.h"
#include "numeric/dense/testsettings.h"

namespace {

using panelwork::Doubles;

// The selection flags of dgees.
struct Logicals {
    lk_logical* p;
    // At least one element is asked for, so order 0 does not give a null that would read as a
    // failed allocation. The caller tests p before writing to it.
    explicit Logicals(lk_int n)
        : p(static_cast<lk_logical*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(lk_logical)))) {}
    ~Logicals() { std::free(p); }
    // A copy would free the same block a second time.
    Logicals(const Logicals&) = delete;
    Logicals& operator=(const Logicals&) = delete;
};

constexpr lk_int HESS_PANEL_MIN_ORDER = 400; // below it the one call is short
// The widest panel and the leading dimension of its T block. panelHessenberg sizes its workspace
// from both, so a panel wider than 64 would overrun it.
constexpr lk_int GEHRD_NBMAX = 64, GEHRD_LDT = GEHRD_NBMAX + 1;
constexpr lk_int BACK_SOLVE_ELEMENTS = lk_int(1) << 31; // n^2 x columns of one back-solve step
// Floor of the step's width. At n = 2000 the quotient 2^31 / 4000000 gives 536 columns; at n =
// 5000 it gives 85, and 128 are taken.
constexpr lk_int BACK_SOLVE_MIN_COLUMNS = 128;

// Element (i, j), 1-based as in the drivers' loops.
double& at1(double* a, lk_int lda, lk_int i, lk_int j) { return a[size_t(j - 1) * size_t(lda) + size_t(i - 1)]; }

// dgeev's and dgees's scaling test: true when the largest magnitude lies inside [smlnum, bignum].
bool unscaled(lk_int n, const double* a, lk_int lda) {
    const double smlnum = std::sqrt(dlamch("S")) / dlamch("P"), bignum = 1.0 / smlnum;
    const double anrm = dlange("M", &n, &n, a, &lda, nullptr);
    // A zero matrix passes, as there is nothing to scale. A NaN fails both comparisons, so it is
    // tested by itself and goes to the one driver call.
    return !(anrm > 0.0 && anrm < smlnum) && !(anrm > bignum) && !std::isnan(anrm);
}

// dhseqr with its workspace query, detached from order 400 on copies of h, wr, wi and z (2 n^2
// doubles with the Schur vectors); the call's work is its own. 0, LU_STOPPED or LU_NO_MEMORY.
int32_t hessenbergQr(const char* job, const char* compz, lk_int n, lk_int ilo, lk_int ihi, double* h, lk_int ldh,
                     double* wr, double* wi, double* z, lk_int ldz, lk_int* info) {
    // With lwork -1 dhseqr computes nothing and only writes its best workspace size to query.
    lk_int lwork = -1;
    double query = 0.0;
    dhseqr(job, compz, &n, &ilo, &ihi, h, &ldh, wr, wi, z, &ldz, &query, &lwork, info);
    lwork = std::max<lk_int>(lk_int(query), std::max<lk_int>(n, 1));
    auto* work = static_cast<double*>(std::malloc(sizeof(double) * size_t(lwork)));
    if (!work) return LU_NO_MEMORY;
    const bool vectors = *compz != 'N';
    DetachedCall call(detachedPays(n, n, n));
    call.adopt(&work);
    double* hh = call.copy(h, size_t(ldh) * size_t(n));
    double* rr = call.copy(wr, size_t(n));
    double* ii = call.copy(wi, size_t(n));
    // Without Schur vectors z is a one-element placeholder, so only that element may be read.
    double* zz = call.copy(z, vectors ? size_t(ldz) * size_t(n) : 1);
    lk_int* result = call.copy(info, 1);
    // Captured by value: the addresses given to dhseqr are those of the closure's members, not of
    // this stack frame.
    const int32_t rc = call.run([=] { dhseqr(job, compz, &n, &ilo, &ihi, hh, &ldh, rr, ii, zz, &ldz, work, &lwork, result); });
    std::free(work);
    return rc;
}

} // namespace

bool panelEigenPays(lk_int n) { return double(n) >= testSetting("ORVEX_TEST_PANEL_ORDER", HESS_PANEL_MIN_ORDER); }

// Reduces rows and columns ilo..ihi to upper Hessenberg form. For each panel dlahr2 gives the
// reflectors V, their T and Y = A V T; the columns after the panel then take A - Y V' from the
// right and the block reflector from the left. The reflectors stay below the subdiagonal of a and
// their factors in tau, where panelHessenbergQ expects them. At LU_STOPPED a is partly reduced.
int32_t panelHessenberg(lk_int n, lk_int ilo, lk_int ihi, double* a, lk_int lda, double* tau) {
    // Reflectors outside the balanced range are the identity, hence a zero factor. With n = 10,
    // ilo = 3, ihi = 8 the two loops clear tau[0..1] and tau[7..8], and the reduction fills
    // tau[2..6].
    for (lk_int i = 1; i < ilo; ++i) tau[i - 1] = 0.0;
    for (lk_int i = std::max<lk_int>(1, ihi); i < n; ++i) tau[i - 1] = 0.0;
    const lk_int nh = ihi - ilo + 1;
    if (nh <= 1) return 0;
    const lk_int nb = std::min(GEHRD_NBMAX, lkIlaenv(1, "DGEHRD", " ", n, ilo, ihi, -1));
    const lk_int ldwork = n;
    // Y, n x 64, comes first and T, 65 x 64, after it. Both must survive until the panel's updates
    // have read them.
    Doubles work(n * GEHRD_NBMAX + GEHRD_LDT * GEHRD_NBMAX);
    if (!work.p) return LU_NO_MEMORY;
    double* t = work.p + n * GEHRD_NBMAX;
    const double one = 1.0, minusOne = -1.0;
    lk_int i = ilo;
    if (nb >= 2 && nb < nh) {
        // As nx is at least nb, each pass has a full panel and columns left to update. With ilo =
        // 1, ihi = 1000, nb = 32 and nx = 128 the panels start at 1, 33, ..., 865, and dgehd2
        // takes over at column 897.
        const lk_int nx = std::max(nb, lkIlaenv(3, "DGEHRD", " ", n, ilo, ihi, -1));
        for (; i <= ihi - 1 - nx; i += nb) {
            if (panelPollNow()) return LU_STOPPED;
            const lk_int ib = std::min(nb, ihi - i), ibm1 = ib - 1;
            dlahr2(&ihi, &i, &ib, &at1(a, lda, 1, i), &lda, tau + i - 1, t, &GEHRD_LDT, work.p, &ldwork);
            // This place holds a subdiagonal element of H, but it is also the implicit leading 1
            // of the panel's last reflector. dgemm reads V as stored, so the 1 is written for that
            // call and the element put back after it.
            const double ei = at1(a, lda, i + ib, i + ib - 1);
            at1(a, lda, i + ib, i + ib - 1) = 1.0;
            const lk_int cols = ihi - i - ib + 1;
            dgemm("N", "T", &ihi, &cols, &ib, &minusOne, work.p, &ldwork, &at1(a, lda, i + ib, i), &lda, &one,
                  &at1(a, lda, 1, i + ib), &lda);
            at1(a, lda, i + ib, i + ib - 1) = ei;
            // The panel's own columns i+1..i+ib-1 still lack the right-hand update in rows 1..i.
            // dtrmm forms that part of Y V' in work, and the loop subtracts it column by column.
            dtrmm("R", "L", "T", "U", &i, &ibm1, &one, &at1(a, lda, i + 1, i), &lda, work.p, &ldwork);
            for (lk_int j = 0; j <= ib - 2; ++j) {
                double* y = &at1(a, lda, 1, i + j + 1);
                const double* x = work.p + ldwork * j;
                for (lk_int r = 0; r < i; ++r) y[r] -= x[r];
            }
            // The left update runs to column n, not ihi, because the Schur form needs the whole
            // upper part. Y is no longer needed, so its space serves as dlarfb's workspace; T lies
            // beyond it.
            const lk_int rows = ihi - i, right = n - i - ib + 1;
            dlarfb("L", "T", "F", "C", &rows, &right, &ib, &at1(a, lda, i + 1, i), &lda, t, &GEHRD_LDT,
                   &at1(a, lda, i + 1, i + ib), &lda, work.p, &ldwork);
        }
    }
    if (panelPollNow()) return LU_STOPPED;
    lk_int info = 0;
    // Finishes from where the panels ended, or does the whole range when none ran. tau is passed
    // from its start because dgehd2 indexes it by i.
    dgehd2(&n, &i, &ihi, a, &lda, tau, work.p, &info);
    return 0;
}

// Forms Q in place from the reflectors of panelHessenberg, with the same ilo, ihi and tau. Only
// the block of rows and columns ilo+1..ihi differs from the identity.
int32_t panelHessenbergQ(lk_int n, lk_int ilo, lk_int ihi, double* a, lk_int lda, const double* tau) {
    const lk_int nh = ihi - ilo;
    // The reflectors shifted one column right, the identity outside ilo..ihi.
    for (lk_int j = ihi; j >= ilo + 1; --j) {
        for (lk_int i = 1; i <= j - 1; ++i) at1(a, lda, i, j) = 0.0;
        // Reflector j-1 has its leading 1 in row j, so one column to the right it sits on the
        // diagonal, the layout orgqrBlocks takes. The columns go from ihi down so that each is
        // copied before it is overwritten.
        for (lk_int i = j + 1; i <= ihi; ++i) at1(a, lda, i, j) = at1(a, lda, i, j - 1);
        for (lk_int i = ihi + 1; i <= n; ++i) at1(a, lda, i, j) = 0.0;
    }
    for (lk_int j = 1; j <= ilo; ++j) {
        for (lk_int i = 1; i <= n; ++i) at1(a, lda, i, j) = 0.0;
        at1(a, lda, j, j) = 1.0;
    }
    for (lk_int j = ihi + 1; j <= n; ++j) {
        for (lk_int i = 1; i <= n; ++i) at1(a, lda, i, j) = 0.0;
        at1(a, lda, j, j) = 1.0;
    }
    if (nh <= 0) return 0;
    return panelwork::orgqrBlocks(nh, nh, nh, &at1(a, lda, ilo + 1, ilo + 1), lda, tau + ilo - 1);
}

// Eigenvalues only, with a destroyed. Failure of the iteration is reported in *info with a return
// of 0.
int32_t panelEigenvalues(lk_int n, double* a, lk_int lda, double* wr, double* wi, lk_int* info) {
    *info = 0;
    if (!unscaled(n, a, lda)) { // one dgeev call, detached from order 400 on copies of a, wr and wi
        lk_int lwork = -1, one = 1;
        double query = 0.0, none = 0.0;
        dgeev("N", "N", &n, a, &lda, wr, wi, &none, &one, &none, &one, &query, &lwork, info);
        lwork = std::max<lk_int>(lk_int(query), 3 * n);
        auto* work = static_cast<double*>(std::malloc(sizeof(double) * size_t(lwork)));
        if (!work) return LU_NO_MEMORY;
        DetachedCall call(detachedPays(n, n, n));
        call.adopt(&work);
        double* aa = call.copy(a, size_t(lda) * size_t(n));
        double* rr = call.copy(wr, size_t(n));
        double* ii = call.copy(wi, size_t(n));
        lk_int* result = call.copy(info, 1);
        // mutable because dgeev takes the placeholder none through a writable pointer.
        const int32_t rc = call.run([=]() mutable {
            dgeev("N", "N", &n, aa, &lda, rr, ii, &none, &one, &none, &one, work, &lwork, result);
        });
        std::free(work);
        return rc;
    }
    Doubles scale(n), tau(n);
    if (!scale.p || !tau.p) return LU_NO_MEMORY;
    lk_int ilo = 1, ihi = n;
    // Permuting and scaling are both similarities, so the eigenvalues need no correction
    // afterwards.
    dgebal("B", &n, a, &lda, &ilo, &ihi, scale.p, info);
    if (const int32_t rc = panelHessenberg(n, ilo, ihi, a, lda, tau.p)) return rc;
    if (panelPollNow()) return LU_STOPPED;
    const lk_int one = 1;
    double none = 0.0;
    return hessenbergQr("E", "N", n, ilo, ihi, a, lda, wr, wi, &none, one, info);
}

// Leaves the Schur form in a and the Schur vectors in vs. A null select means no reordering, and
// *sdim stays 0.
int32_t panelSchur(lk_select_d2 select, lk_int n, double* a, lk_int lda, lk_int* sdim, double* wr, double* wi,
                   double* vs, lk_int ldvs, lk_int* info) {
    *info = 0;
    *sdim = 0;
    const bool sorted = select != nullptr;
    if (!unscaled(n, a, lda)) {
        // One dgees call, detached from order 400 on copies of a, wr, wi and vs (2 n^2 + 2n doubles).
        lk_int lwork = -1;
        double query = 0.0;
        auto* bwork = static_cast<lk_logical*>(std::calloc(size_t(n > 0 ? n : 1), sizeof(lk_logical)));
        if (!bwork) return LU_NO_MEMORY;
        dgees("V", sorted ? "S" : "N", select, &n, a, &lda, sdim, wr, wi, vs, &ldvs, &query, &lwork, bwork, info);
        lwork = std::max<lk_int>(lk_int(query), 3 * n);
        auto* work = static_cast<double*>(std::malloc(sizeof(double) * size_t(lwork)));
        DetachedCall call(detachedPays(n, n, n));
        call.adopt(&work);
        call.adopt(&bwork);
        double* aa = call.copy(a, size_t(lda) * size_t(n));
        double* rr = call.copy(wr, size_t(n));
        double* ii = call.copy(wi, size_t(n));
        double* zz = call.copy(vs, size_t(ldvs) * size_t(n));
        lk_int* selected = call.copy(sdim, 1);
        lk_int* result = call.copy(info, 1);
        // A failed allocation skips the call but still reaches the two frees below.
        const int32_t rc = !work ? LU_NO_MEMORY : call.run([=]() mutable {
            dgees("V", sorted ? "S" : "N", select, &n, aa, &lda, selected, rr, ii, zz, &ldvs, work, &lwork, bwork,
                  result);
        });
        std::free(work);
        std::free(bwork);
        return rc;
    }
    Doubles scale(n), tau(n);
    if (!scale.p || !tau.p) return LU_NO_MEMORY;
    lk_int ilo = 1, ihi = n, ierr = 0;
    // Permutation only: scaling would cost the Schur vectors their orthogonality.
    dgebal("P", &n, a, &lda, &ilo, &ihi, scale.p, &ierr);
    if (const int32_t rc = panelHessenberg(n, ilo, ihi, a, lda, tau.p)) return rc;
    // The reflectors are copied out before dhseqr, which overwrites a with the Schur form.
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = j + 1; i < n; ++i) vs[size_t(j) * size_t(ldvs) + size_t(i)] = a[size_t(j) * size_t(lda) + size_t(i)];
    if (const int32_t rc = panelHessenbergQ(n, ilo, ihi, vs, ldvs, tau.p)) return rc;
    if (panelPollNow()) return LU_STOPPED;
    if (const int32_t rc = hessenbergQr("S", "V", n, ilo, ihi, a, lda, wr, wi, vs, ldvs, info)) return rc;
    // Only a converged form can be reordered.
    if (sorted && *info == 0) {
        Logicals bwork(n);
        if (!bwork.p) return LU_NO_MEMORY;
        for (lk_int i = 0; i < n; ++i) bwork.p[i] = select(wr + i, wi + i);
        lk_int icond = 0;
        dtrsenOrder(bwork.p, &n, a, &lda, vs, &ldvs, wr, wi, sdim, &icond);
        if (icond == -15) return LU_NO_MEMORY;
        // Offset by n to stay apart from dhseqr's own codes 1..n: for n = 50, icond 1 gives 51.
        if (icond > 0) *info = n + icond;
    }
    // Undoes the balancing permutation on the rows of vs; the form in a stays as it is.
    dgebak("P", "R", &n, &ilo, &ihi, scale.p, &n, vs, &ldvs, &ierr);
    if (sorted) { // dgees's count of the selected values, and its test that reordering kept them
        bool lastsl = true, lst2sl = true;
        lk_int ip = 0;
        *sdim = 0;
        // ip is 0 after a real eigenvalue, 1 after the first of a conjugate pair and -1 after the
        // second. A selected real, a selected pair and an unselected real give *sdim = 1 + 2 = 3.
        for (lk_int i = 0; i < n; ++i) {
            bool cursl = select(wr + i, wi + i) != 0;
            if (wi[i] == 0.0) {
                if (cursl) ++*sdim;
                ip = 0;
                if (cursl && !lastsl) *info = n + 2;
            } else if (ip == 1) {
                // A pair counts as selected when either member is, and lastsl is set to match so
                // that both carry one flag.
                cursl = cursl || lastsl;
                lastsl = cursl;
                if (cursl) *sdim += 2;
                ip = -1;
                // For a pair the value before it is two places back, hence lst2sl. A selected
                // value after an unselected one means the order was lost.
                if (cursl && !lst2sl) *info = n + 2;
            } else {
                ip = 1;
            }
            lst2sl = lastsl;
            lastsl = cursl;
        }
    }
    return 0;
}

// With B = U'U the problem becomes the standard one for inv(U') A inv(U), whose vectors y give x =
// inv(U) y. b is left holding U, which the last step reads. A null z asks for eigenvalues only.
int32_t panelSymmetricDefinite(lk_int n, double* a, lk_int lda, double* b, lk_int ldb, double* w, double* z,
                               lk_int ldz, lk_int* info) {
    *info = 0;
    if (const int32_t rc = panelCholesky("U", n, b, ldb, info)) return rc;
    if (*info != 0) {
        // A failed Cholesky is told apart by adding n: order 100 failing at the third pivot gives
        // 103.
        if (*info > 0) *info += n;
        return 0;
    }
    if (panelPollNow()) return LU_STOPPED;
    const lk_int itype = 1;
    dsygst(&itype, "U", &n, a, &lda, b, &ldb, info);
    if (*info != 0) return 0;
    std::vector<lk_int> isuppz;
    try {
        isuppz.resize(size_t(2 * std::max<lk_int>(n, 1)));
    } catch (...) {
        return LU_NO_MEMORY;
    }
    if (const int32_t rc = panelSymmetricEigen(n, a, lda, 0.0, w, z, ldz, isuppz.data(), info)) return rc;
    if (!z || *info != 0) return 0;
    // The vectors of A x = lambda B x: inv(U) times those of the standard problem.
    const lk_int group = std::max<lk_int>(BACK_SOLVE_MIN_COLUMNS, BACK_SOLVE_ELEMENTS / std::max<lk_int>(n * n, 1));
    const double one = 1.0;
    for (lk_int c = 0; c < n; c += group) {
        if (panelPollNow()) return LU_STOPPED;
        // The last group may be narrower. The columns are independent right-hand sides, so they
        // can be solved in groups.
        const lk_int cols = std::min(group, n - c);
        dtrsm("L", "U", "N", "N", &n, &cols, &one, b, &ldb, z + size_t(c) * size_t(ldz), &ldz);
    }
    return 0;
}
