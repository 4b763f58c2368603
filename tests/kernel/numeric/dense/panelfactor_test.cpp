// The panelled factorisations against the math kit's one calls (same matrices, results equal up to
// rounding), their error infos, and a stop request raised from another thread between two panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/orvex.h"
#include "linalgkit/linalgkit.h"
#include "panelcompare.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"
#include "state/interrupts.h"

namespace {

// Largest difference relative to the largest magnitude of the one call's result. The panelled
// forms reorder sums only: factors agree within 1e-12 (measured: below 3e-14), inverses, whose
// rounding grows with the condition number (about 1e3 here), within 1e-11 (measured: 1.6e-12).
constexpr double MAX_RELATIVE_DIFFERENCE = 1e-12;
// Also the bound for the linear solves and for the residual of the symmetric indefinite solve,
// whose rounding grows with the condition number too. Least squares is held to the tighter bound
// above.
constexpr double MAX_INVERSE_DIFFERENCE = 1e-11;
// Eigenvectors, whose rounding grows as the gaps between eigenvalues shrink: within 1e-10
// (measured: 3.2e-12 at order 600).
constexpr double MAX_VECTOR_DIFFERENCE = 1e-10;

using Matrix = std::vector<double>;

// Column by column with a leading dimension of rows: entry (i, j) is a[j * rows + i]. The values
// depend on the seed alone, so a test can build the same matrix again instead of keeping a copy.
// The diagonal term is added after the random fill and leaves the other entries as drawn.
Matrix randomMatrix(lk_int rows, lk_int cols, unsigned seed, double diagonal = 0.0) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix a(static_cast<size_t>(rows * cols));
    for (double& v : a) v = u(gen);
    for (lk_int i = 0; i < std::min(rows, cols); ++i) a[size_t(i * rows + i)] += diagonal;
    return a;
}

// B' B + n I: positive definite.
Matrix positiveDefinite(lk_int n, unsigned seed) {
    // Stored by columns, so b[i * n + k] runs down column i, and the sum over k below is the
    // product of columns i and j.
    const Matrix b = randomMatrix(n, n, seed);
    Matrix a(size_t(n * n), 0.0);
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i < n; ++i) {
            // Starting the diagonal sums at n puts every eigenvalue at n or above, since B'B has
            // none below zero. Both triangles are filled, so the result serves "U" and "L" alike,
            // and also the routines that read the whole matrix.
            double s = i == j ? double(n) : 0.0;
            for (lk_int k = 0; k < n; ++k) s += b[size_t(i * n + k)] * b[size_t(j * n + k)];
            a[size_t(j * n + i)] = s;
        }
    return a;
}

// Steps of little work (in all threads) for the scope: the widths then come from the work estimate
// at small orders. 0: the default.
struct SmallSteps {
    // What panelInstallStepWork returned on installing, put back by the destructor. The object
    // must be a named local: a temporary would restore the old value before the factorisation
    // runs.
    double previous;
    // The argument is the total for all threads and the installed value is each thread's share:
    // 3e7 on 8 threads installs 3.75e6. The lower limit of 1 keeps the divisor positive, and an
    // argument of 0 stays 0 whatever the thread count.
    explicit SmallSteps(double flops)
        : previous(panelInstallStepWork(flops / double(std::max<int32_t>(MKL_Get_Max_Threads(), 1)))) {}
    ~SmallSteps() { panelInstallStepWork(previous); }
};
constexpr double SMALL_STEP = 3e7; // at orders 450 and 700, widths of 64 to about 100 and a last of about 300

// Takes the matrix by value, because dgetrf and dgetri work in place and the caller still needs
// the original as input for the panelled form.
Matrix oneCallInverse(Matrix a, lk_int n) {
    std::vector<lk_int> piv(static_cast<size_t>(n));
    // dgetri works on blocks of columns when the workspace holds n values for each column of a
    // block, so 64 * n allows blocks of up to 64 columns.
    lk_int info = 0, lwork = 64 * n;
    Matrix work(static_cast<size_t>(lwork));
    dgetrf(&n, &n, a.data(), &n, piv.data(), &info);
    dgetri(&n, a.data(), &n, piv.data(), work.data(), &lwork, &info);
    return a;
}

// The return code tells whether the run was stopped and info tells whether the matrix was
// singular. A singular matrix therefore returns 0 with info set, and the caller has to look at
// both. The pivots stay inside, as only the inverse needs them.
int32_t panelInverse(Matrix& a, lk_int n, lk_int nb, lk_int* info) {
    std::vector<lk_int> piv(static_cast<size_t>(n));
    const int32_t rc = panelLu(n, n, a.data(), n, piv.data(), info, nb);
    // Either a stop or a zero pivot ends here with a holding the factor as far as it got. The
    // inverse would otherwise start from an unfinished or singular factor.
    if (rc || *info) return rc;
    return panelLuInverse(n, a.data(), n, piv.data(), info, nb);
}

// An aggregate whose last member has a default, so {300, 300, 0} means the default step work and
// {450, 450, 0, SMALL_STEP} a small one.
struct Shape {
    lk_int rows, cols, nb; // nb 0: the widths from the step work
    double stepWork = 0.0; // per thread; 0: the default, at which these orders take one step
};

// Orders below, at and above a panel width, panels that do not divide them, the widths from the
// default step work and from a small one (widths that change from step to step).
const Shape SQUARE[] = {{1, 1, 0}, {9, 9, 4}, {64, 64, 16}, {97, 97, 16}, {300, 300, 0},
                        {700, 700, 0}, {450, 450, 0, SMALL_STEP}, {700, 700, 0, SMALL_STEP}};

// The factor and the inverse are checked together, as the inverse uses the factor and the pivots
// that panelLu leaves. The reference is computed first, because panelInverse overwrites a.
TEST(PanelFactor, InverseMatchesTheOneCall) {
    for (const Shape& s : SQUARE) {
        const SmallSteps steps(s.stepWork);
        const lk_int n = s.rows;
        Matrix a = randomMatrix(n, n, unsigned(n), 4.0);
        const Matrix want = oneCallInverse(a, n);
        // A start value that is neither success nor a pivot number, so the check for 0 below also
        // shows that info was written.
        lk_int info = -7;
        ASSERT_EQ(panelInverse(a, n, s.nb, &info), 0) << n;
        EXPECT_EQ(info, 0) << n;
        EXPECT_LE(relativeDifference(a, want), MAX_INVERSE_DIFFERENCE) << "order " << n << " width " << s.nb;
    }
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and a NaN equals one with the same
// bits, unlike with ==. The sizes are compared first so that memcmp never reads past the shorter
// array.
bool sameBits(const Matrix& a, const Matrix& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Bit for bit: the same panels with their products whole (steps of the default work, at which these
// orders take one call per product) and by slices of their depth (steps of almost no work), on one
// thread and on the math kit's default count. Panels of 600 make products of depth 600 in the LU
// (two slices), and in the inverse of depths up to the order.
TEST(PanelFactor, ProductsBySlicesChangeNoBit) {
    // At order 1100 this width leaves 500 columns after the first panel, so there is a trailing
    // part for the products to update.
    const lk_int nb = 600;
    for (int32_t threads : {1, 0})
        for (lk_int n : {1100}) {
            // A thread count of 0 drops this thread's own setting and goes back to the math kit's
            // general one. The call returns the former setting, which is put back before the
            // comparisons so that later tests run as before.
            const int32_t previousThreads = MKL_Set_Num_Threads_Local(threads);
            const Matrix a = randomMatrix(n, n, unsigned(n), 4.0);
            std::vector<lk_int> pw(static_cast<size_t>(n)), pc = pw;
            lk_int info = 0;
            Matrix whole[2] = {a, a}, cut[2] = {a, a}; // the LU factor, the inverse
            ASSERT_EQ(panelLu(n, n, whole[0].data(), n, pw.data(), &info, nb), 0);
            ASSERT_EQ(panelInverse(whole[1], n, nb, &info), 0);
            {
                // The small step work lives only in this block. The runs above it use the default,
                // and both pairs get the same width nb, so the way the products are cut is the one
                // thing that differs.
                const SmallSteps steps(1.0);
                ASSERT_EQ(panelLu(n, n, cut[0].data(), n, pc.data(), &info, nb), 0);
                ASSERT_EQ(panelInverse(cut[1], n, nb, &info), 0);
            }
            MKL_Set_Num_Threads_Local(previousThreads);
            const std::string where = "order " + std::to_string(n) + ", threads " + std::to_string(threads);
            // Pivots first: a different row choice would change the factors for a reason other
            // than the slicing.
            EXPECT_EQ(pc, pw) << where;
            EXPECT_TRUE(sameBits(whole[0], cut[0])) << "LU factor, " << where;
            EXPECT_TRUE(sameBits(whole[1], cut[1])) << "inverse, " << where;
        }
}

TEST(PanelFactor, LuFactorsAndPivotsMatchTheOneCallOnWideAndTallMatrices) {
    // Odd sizes, one column or row, panels of one column: the interchanges of later panels reach
    // the columns left of them at the end, in dgetrf's order.
    const Shape shapes[] = {{50, 120, 16}, {120, 50, 16}, {400, 400, 0}, {500, 300, 0, SMALL_STEP},
                            {300, 500, 0, SMALL_STEP}, {97, 61, 8}, {61, 97, 8}, {37, 1, 4}, {1, 37, 4},
                            {33, 33, 1}};
    for (const Shape& s : shapes) {
        const SmallSteps steps(s.stepWork);
        // No diagonal term here, so the largest entry of a column is seldom on the diagonal
        // already and the row interchanges are really exercised.
        const Matrix a = randomMatrix(s.rows, s.cols, unsigned(s.rows + s.cols));
        Matrix want = a, got = a;
        // One pivot per factored column, and there are as many of those as the shorter side: 50
        // for both 50 x 120 and 120 x 50.
        const lk_int mn = std::min(s.rows, s.cols);
        std::vector<lk_int> pw(static_cast<size_t>(mn)), pg(static_cast<size_t>(mn));
        lk_int iw = 0, ig = 0, m = s.rows, n = s.cols;
        dgetrf(&m, &n, want.data(), &m, pw.data(), &iw);
        ASSERT_EQ(panelLu(m, n, got.data(), m, pg.data(), &ig, s.nb), 0);
        EXPECT_EQ(ig, iw);
        // The pivots must agree exactly, not within a bound. One different interchange would put
        // whole rows in other places, and the factor comparison after it would then mean little.
        EXPECT_EQ(pg, pw) << s.rows << " x " << s.cols;
        EXPECT_LE(relativeDifference(got, want), MAX_RELATIVE_DIFFERENCE) << s.rows << " x " << s.cols;
    }
}

TEST(PanelFactor, CholeskyMatchesTheOneCallInBothTriangles) {
    for (const Shape& s : SQUARE)
        for (const char* uplo : {"U", "L"}) {
            const SmallSteps steps(s.stepWork);
            lk_int n = s.rows, iw = 0, ig = 0;
            Matrix want = positiveDefinite(n, unsigned(n));
            // The copy is taken before dpotrf overwrites want. It carries both triangles, so the
            // comparison also covers the one that uplo does not name: a write into it would show
            // as a difference.
            Matrix got = want;
            dpotrf(uplo, &n, want.data(), &n, &iw);
            ASSERT_EQ(panelCholesky(uplo, n, got.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(got, want), MAX_RELATIVE_DIFFERENCE) << uplo << " order " << n;
        }
}

using Complex = std::vector<lk_complex16>;

// B'B + n I + i (C - C') / 2: Hermitian positive definite.
Complex hermitianPositiveDefinite(lk_int n, unsigned seed) {
    // The second seed makes the imaginary part independent of the real one.
    const Matrix re = positiveDefinite(n, seed), c = randomMatrix(n, n, seed + 1);
    Complex a(size_t(n * n));
    // The imaginary part is antisymmetric: values 0.6 and -0.2 in mirrored places of c give 0.4 at
    // one and -0.4 at the other, and the diagonal gets 0. Its entries are at most 1 in magnitude,
    // so it moves no eigenvalue by more than n - 1, while the real part has them at n or above.
    // The sum therefore stays positive definite.
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i < n; ++i) a[size_t(j * n + i)] = {re[size_t(j * n + i)], 0.5 * (c[size_t(j * n + i)] - c[size_t(i * n + j)])};
    return a;
}

// Lays out real and imaginary parts in turn, twice as many values as entries, so that
// relativeDifference and sameBits serve complex results too.
Matrix asReals(const Complex& z) {
    Matrix r;
    for (const lk_complex16& v : z) r.push_back(v.re), r.push_back(v.im);
    return r;
}

TEST(PanelFactor, ComplexCholeskyMatchesTheOneCallInBothTriangles) {
    for (const Shape& s : SQUARE)
        for (const char* uplo : {"U", "L"}) {
            const SmallSteps steps(s.stepWork);
            lk_int n = s.rows, iw = 0, ig = 0;
            // got copies want in the same declaration, which is sound because declarators are
            // initialised from left to right; zpotrf overwrites want only afterwards.
            Complex want = hermitianPositiveDefinite(n, unsigned(n)), got = want;
            zpotrf(uplo, &n, want.data(), &n, &iw);
            ASSERT_EQ(panelCholeskyComplex(uplo, n, got.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(asReals(got), asReals(want)), MAX_RELATIVE_DIFFERENCE) << uplo << " order " << n;
        }
}

// The solves of dgesv, zgesv, dposv and zposv with one and with several right-hand sides, and
// dpotri's inverse.
TEST(PanelFactor, SolvesAndTheInverseFromCholeskyMatchTheOneCall) {
    const Shape shapes[] = {{1, 1, 0}, {9, 9, 4}, {97, 97, 16}, {300, 300, 0}, {450, 450, 0, SMALL_STEP}};
    for (const Shape& s : shapes) {
        const SmallSteps steps(s.stepWork);
        lk_int n = s.rows, iw = 0, ig = 0;
        // The general matrix gets a diagonal term and the solves need a nonsingular one. These
        // originals are const, and each solve below works on fresh copies since it overwrites both
        // matrix and right-hand sides.
        const Matrix general = randomMatrix(n, n, unsigned(n), 4.0), pd = positiveDefinite(n, unsigned(n));
        const Complex hpd = hermitianPositiveDefinite(n, unsigned(n));
        for (const lk_int k : {1, 3}) {
            lk_int K = k;
            const std::string where = "order " + std::to_string(n) + ", " + std::to_string(k) + " columns";
            std::vector<lk_int> pw(static_cast<size_t>(n)), pg = pw;
            Matrix aw = general, ag = general, bw = randomMatrix(n, k, 3), bg = bw;
            dgesv(&n, &K, aw.data(), &n, pw.data(), bw.data(), &n, &iw);
            ASSERT_EQ(panelSolve(n, k, ag.data(), n, pg.data(), bg.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(bg, bw), MAX_INVERSE_DIFFERENCE) << "dgesv " << where;
            // A' X = B through the factor of A, against dgesv of the transpose.
            Matrix at(general.size()), tg = general, xt = randomMatrix(n, k, 5), xg = xt;
            // The reference gets A' written out, whereas panelSolveTransposed gets A itself. The
            // two factor different matrices with different pivots, so only the solutions are
            // compared.
            for (lk_int j = 0; j < n; ++j)
                for (lk_int i = 0; i < n; ++i) at[size_t(i * n + j)] = general[size_t(j * n + i)];
            dgesv(&n, &K, at.data(), &n, pw.data(), xt.data(), &n, &iw);
            ASSERT_EQ(panelSolveTransposed(n, k, tg.data(), n, pg.data(), xg.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(xg, xt), MAX_INVERSE_DIFFERENCE) << "transposed " << where;

            Complex rhs(size_t(n * k));
            // By now bw holds dgesv's solution. It serves here merely as data for a right-hand
            // side whose imaginary part is not zero.
            for (size_t i = 0; i < rhs.size(); ++i) rhs[i] = {bw[i], -bw[i]};
            Complex zw = hpd, zg = hpd, cw = rhs, cg = rhs;
            zgesv(&n, &K, zw.data(), &n, pw.data(), cw.data(), &n, &iw);
            ASSERT_EQ(panelSolveComplex(n, k, zg.data(), n, pg.data(), cg.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(asReals(cg), asReals(cw)), MAX_INVERSE_DIFFERENCE) << "zgesv " << where;
            // Both matrices and both right-hand sides were overwritten by the general solve, so
            // all four are restored before the positive definite one.
            zw = hpd, zg = hpd, cw = rhs, cg = rhs;
            zposv("U", &n, &K, zw.data(), &n, cw.data(), &n, &iw);
            ASSERT_EQ(panelPositiveSolveComplex("U", n, k, zg.data(), n, cg.data(), n, &ig, s.nb), 0);
            EXPECT_EQ(ig, iw);
            EXPECT_LE(relativeDifference(asReals(cg), asReals(cw)), MAX_INVERSE_DIFFERENCE) << "zposv " << where;

            for (const char* uplo : {"U", "L"}) {
                Matrix fw = pd, fg = pd, rw = randomMatrix(n, k, 4), rg = rw;
                dposv(uplo, &n, &K, fw.data(), &n, rw.data(), &n, &iw);
                ASSERT_EQ(panelPositiveSolve(uplo, n, k, fg.data(), n, rg.data(), n, &ig, s.nb), 0);
                EXPECT_EQ(ig, iw);
                EXPECT_LE(relativeDifference(rg, rw), MAX_INVERSE_DIFFERENCE) << "dposv " << uplo << " " << where;
            }
        }
        Matrix want = pd;
        dpotrf("U", &n, want.data(), &n, &iw);
        // Both inverses start from the same dpotrf factor, so a difference can come only from the
        // inversion and not from panelCholesky.
        Matrix got = want;
        dpotri("U", &n, want.data(), &n, &iw);
        ASSERT_EQ(panelCholeskyInverse(n, got.data(), n, &ig, s.nb), 0);
        EXPECT_EQ(ig, iw);
        // With want's lower triangle copied over, the comparison covers just the upper one, where
        // the inverse is.
        for (lk_int j = 0; j < n; ++j) // the lower triangle is the factor's, untouched by both
            for (lk_int i = j + 1; i < n; ++i) got[size_t(j * n + i)] = want[size_t(j * n + i)];
        EXPECT_LE(relativeDifference(got, want), MAX_INVERSE_DIFFERENCE) << "dpotri order " << n;
    }
}

// An order of one step is factored by the one call, and one right-hand side then takes the one
// call's solve too: dgesv's, zgesv's and dgetrs "T"'s bits.
TEST(PanelFactor, OneColumnAtAnOrderOfOneStepIsSolvedAsTheOneCall) {
    // No width is passed and no SmallSteps is made, so the default step work applies, at which
    // order 300 takes one step. Only then are the calls the same ones, and the bits can be
    // compared.
    lk_int n = 300, one = 1, iw = 0, ig = 0;
    const Matrix a = randomMatrix(n, n, 11, 4.0), b = randomMatrix(n, 1, 12);
    std::vector<lk_int> pw(static_cast<size_t>(n)), pg = pw;
    Matrix aw = a, ag = a, bw = b, bg = b;
    dgesv(&n, &one, aw.data(), &n, pw.data(), bw.data(), &n, &iw);
    ASSERT_EQ(panelSolve(n, 1, ag.data(), n, pg.data(), bg.data(), n, &ig), 0);
    EXPECT_TRUE(sameBits(bg, bw)) << "dgesv";
    aw = a, ag = a, bw = b, bg = b;
    // The reference here is dgetrs "T" on the factor of A, not dgesv of A' as in the test above. A
    // factor of A' would give the same solution only up to rounding, never reliably the same bits.
    dgetrf(&n, &n, aw.data(), &n, pw.data(), &iw);
    dgetrs("T", &n, &one, aw.data(), &n, pw.data(), bw.data(), &n, &iw);
    ASSERT_EQ(panelSolveTransposed(n, 1, ag.data(), n, pg.data(), bg.data(), n, &ig), 0);
    EXPECT_TRUE(sameBits(bg, bw)) << "dgetrs T";
    const Complex z = hermitianPositiveDefinite(n, 13);
    Complex zw = z, zg = z, cw(static_cast<size_t>(n)), cg;
    for (lk_int i = 0; i < n; ++i) cw[size_t(i)] = {b[size_t(i)], 1.0 - b[size_t(i)]};
    // cg is declared empty above and copied only now, once cw has been filled.
    cg = cw;
    zgesv(&n, &one, zw.data(), &n, pw.data(), cw.data(), &n, &iw);
    ASSERT_EQ(panelSolveComplex(n, 1, zg.data(), n, pg.data(), cg.data(), n, &ig), 0);
    EXPECT_TRUE(sameBits(asReals(cg), asReals(cw))) << "zgesv";
}

// One real column through a stepped factor goes by blocks of rows (here three, the last short), the
// pivots applied before (A x = b) or after (A' x = b) the triangles: dgesv's result up to rounding.
TEST(PanelFactor, OneColumnThroughASteppedFactorMatchesTheOneCall) {
    // At width 128, passed below, the order takes many panels and is no multiple of the width: 8 *
    // 128 = 1024 leaves 76 columns.
    lk_int n = 1100, one = 1, iw = 0, ig = 0;
    const Matrix a = randomMatrix(n, n, 21, 4.0), b = randomMatrix(n, 1, 22);
    Matrix at(a.size());
    for (lk_int j = 0; j < n; ++j)
        for (lk_int i = 0; i < n; ++i) at[size_t(i * n + j)] = a[size_t(j * n + i)];
    for (const bool transposed : {false, true}) {
        std::vector<lk_int> pw(static_cast<size_t>(n)), pg = pw;
        // Only the reference changes with the direction: dgesv gets A' or A, while ag is A in both
        // rounds, since panelSolveTransposed solves with A' through the factor of A.
        Matrix aw = transposed ? at : a, ag = a, bw = b, bg = b;
        dgesv(&n, &one, aw.data(), &n, pw.data(), bw.data(), &n, &iw);
        ASSERT_EQ(transposed ? panelSolveTransposed(n, 1, ag.data(), n, pg.data(), bg.data(), n, &ig, 128)
                             : panelSolve(n, 1, ag.data(), n, pg.data(), bg.data(), n, &ig, 128),
                  0);
        EXPECT_EQ(ig, iw);
        EXPECT_LE(relativeDifference(bg, bw), MAX_INVERSE_DIFFERENCE) << (transposed ? "A' x = b" : "A x = b");
    }
}

// dsytrf "L" at its own width is the same sequence of calls: the same factor and pivots, bit for
// bit; other widths differ by rounding and may pivot differently, so they are checked through
// the solve with the factor.
TEST(PanelFactor, SymmetricIndefiniteFactorMatchesTheOneCall) {
    for (const Shape& s : SQUARE) {
        lk_int n = s.rows, iw = 0, ig = 0, lwork = -1;
        Matrix a = positiveDefinite(n, unsigned(n));
        for (lk_int i = 0; i < n; ++i) a[size_t(i * n + i)] -= 1.5 * double(n); // indefinite
        Matrix want = a, got = a;
        std::vector<lk_int> pw(static_cast<size_t>(n)), pg = pw;
        double q = 0.0;
        // A call with lwork -1 only writes the best workspace size to q and leaves the matrix
        // alone, so the same want can be factored below.
        dsytrf("L", &n, want.data(), &n, pw.data(), &q, &lwork, &iw);
        // The full size matters for more than speed: with less, dsytrf narrows its blocks, and the
        // bit for bit comparison would be against another sequence of calls.
        lwork = std::max<lk_int>(lk_int(q), 1);
        Matrix work(static_cast<size_t>(lwork));
        dsytrf("L", &n, want.data(), &n, pw.data(), work.data(), &lwork, &iw);
        ASSERT_EQ(panelSymmetricIndefinite(n, got.data(), n, pg.data(), &ig, s.nb), 0);
        EXPECT_EQ(ig, iw) << n;
        // Width 0 stands for dsytrf's own width, where exact equality holds. The other shapes go
        // on to the residual check.
        if (s.nb == 0) {
            EXPECT_EQ(pg, pw) << n;
            EXPECT_EQ(got, want) << n;
            continue;
        }
        lk_int one = 1;
        Matrix b = randomMatrix(n, 1, 8), x = b;
        // The factor and the pivots are tested as a pair: dsytrs reads from pg how rows were
        // exchanged and which pivots are 2 x 2 blocks. x starts as b because the solve is in
        // place.
        dsytrs("L", &n, &one, got.data(), &n, pg.data(), x.data(), &n, &ig);
        // A x is formed from the original matrix, with both of its triangles, and must give b
        // back. This holds for any valid choice of pivots.
        Matrix ax(size_t(n), 0.0);
        for (lk_int j = 0; j < n; ++j)
            for (lk_int i = 0; i < n; ++i) ax[size_t(i)] += a[size_t(j * n + i)] * x[size_t(j)];
        EXPECT_LE(relativeDifference(ax, b), MAX_INVERSE_DIFFERENCE) << "order " << n << " width " << s.nb;
    }
}

TEST(PanelFactor, QrAndLeastSquaresMatchTheOneCall) {
    // Blocked, unblocked as dgeqrf then goes, and unblocked with each reflector's update by groups.
    const Shape shapes[] = {{5, 3, 0},         {200, 37, 8},      {300, 300, 0},
                            {3000, 60, 0},     {140000, 20, 0},   {3000, 60, 0, SMALL_STEP / 1e3}};
    for (const Shape& s : shapes) {
        const SmallSteps steps(s.stepWork);
        // One workspace for both math kit calls. dgels needs min(m, n) + max(min(m, n), k) * width
        // values, so for 200 x 37 a width of 64 takes 37 + 37 * 64 = 2405, and 64 * (37 + 2) =
        // 2496 are there.
        lk_int m = s.rows, n = s.cols, k = 2, info = 0, lwork = 64 * (n + k);
        const Matrix a = randomMatrix(m, n, unsigned(m + n));
        const Matrix b = randomMatrix(m, k, unsigned(m * 3));
        Matrix work(static_cast<size_t>(lwork)), tw(static_cast<size_t>(n)), tg(static_cast<size_t>(n));
        Matrix qw = a, qg = a;
        dgeqrf(&m, &n, qw.data(), &m, tw.data(), work.data(), &lwork, &info);
        ASSERT_EQ(panelQr(m, n, qg.data(), m, tg.data(), &info, s.nb), 0);
        EXPECT_EQ(info, 0);
        EXPECT_LE(relativeDifference(qg, qw), MAX_RELATIVE_DIFFERENCE) << "QR " << m << " x " << n;
        // The scalar factors of the reflectors are compared as well: the reflectors below the
        // diagonal give Q only together with them.
        EXPECT_LE(relativeDifference(tg, tw), MAX_RELATIVE_DIFFERENCE) << "tau " << m << " x " << n;

        Matrix aw = a, ag = a, bw = b, bg = b;
        dgels("N", &m, &n, &k, aw.data(), &m, bw.data(), &m, work.data(), &lwork, &info);
        ASSERT_EQ(info, 0);
        ASSERT_EQ(panelLeastSquares(m, n, k, ag.data(), m, bg.data(), m, &info, s.nb), 0);
        EXPECT_EQ(info, 0);
        // All m rows are compared, not just the n of the solution: below it dgels leaves the
        // transformed right-hand side, whose squares add up to the residual sum of squares.
        EXPECT_LE(relativeDifference(bg, bw), MAX_RELATIVE_DIFFERENCE) << "least squares " << m << " x " << n;
    }
}

TEST(PanelFactor, ExtremeScalesAreSolvedAsTheOneCallSolvesThem) {
    for (double scale : {1e-300, 1e300}) {
        lk_int m = 40, n = 6, k = 1, info = 0, lwork = 640;
        Matrix a = randomMatrix(m, n, 5), b = randomMatrix(m, k, 6);
        // Squares of such entries leave the range of a double: 1e300 squared overflows and 1e-300
        // squared becomes 0. A result can match only if norms are formed with scaling. b keeps its
        // size, so the solution's scale goes the opposite way.
        for (double& v : a) v *= scale;
        Matrix aw = a, bw = b, work(static_cast<size_t>(lwork));
        dgels("N", &m, &n, &k, aw.data(), &m, bw.data(), &m, work.data(), &lwork, &info);
        ASSERT_EQ(panelLeastSquares(m, n, k, a.data(), m, b.data(), m, &info, 0), 0);
        EXPECT_EQ(info, 0);
        EXPECT_LE(relativeDifference(b, bw), MAX_RELATIVE_DIFFERENCE) << scale;
    }
}

// Each column scaled so that its largest magnitude is positive: eigenvectors compared up to sign.
Matrix signFixed(Matrix z, lk_int n) {
    for (lk_int j = 0; j < n; ++j) {
        double* c = z.data() + j * n;
        // Compares magnitudes but returns the signed entry. (0.6, -0.8) has its largest at -0.8
        // and becomes (-0.6, 0.8), the same as its negative would give. Without this, equally
        // valid vectors of opposite sign would count as different.
        const double* big = std::max_element(c, c + n, [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        if (*big < 0)
            for (lk_int i = 0; i < n; ++i) c[i] = -c[i];
    }
    return z;
}

TEST(PanelFactor, SymmetricEigenpairsMatchTheOneCall) {
    struct Case {
        lk_int n, nb;
        double scale;
    };
    // Small orders, a given width, an odd order, and scales so far out that squares of the entries
    // overflow or vanish.
    const Case cases[] = {{1, 0, 1}, {2, 0, 1}, {40, 8, 1}, {300, 0, 1}, {301, 0, 1e-300}, {600, 0, 1e300}};
    for (const Case& c : cases)
        for (bool vectors : {false, true}) {
            lk_int n = c.n, m = 0, info = 0, lwork = -1, liwork = -1, iq = 0, zero = 0;
            // none fills the interval bounds and zero the index bounds, which dsyevr ignores for
            // range "A", all eigenvalues.
            const double none = 0.0, tol = 1e-15;
            Matrix a = positiveDefinite(n, unsigned(n));
            // positiveDefinite added n to the diagonal, so this leaves B'B up to rounding, with
            // eigenvalues from near zero upward.
            for (lk_int i = 0; i < n; ++i) a[static_cast<size_t>(i * n + i)] -= double(n); // indefinite
            for (double& v : a) v *= c.scale;
            Matrix aw = a, ww(static_cast<size_t>(n)), zw(static_cast<size_t>(n * n)), wg = ww, zg = zw;
            // Two entries per eigenvector: the first and the last row where it is not zero.
            std::vector<lk_int> sw(static_cast<size_t>(2 * n)), sg = sw;
            double q = 0.0;
            const char* job = vectors ? "V" : "N";
            // Both workspace sizes are asked for first, with lwork and liwork at -1. The query
            // does not touch aw, so the second call still finds the matrix.
            dsyevr(job, "A", "U", &n, aw.data(), &n, &none, &none, &zero, &zero, &tol, &m, ww.data(), zw.data(), &n,
                   sw.data(), &q, &lwork, &iq, &liwork, &info);
            lwork = lk_int(q);
            liwork = iq;
            Matrix work(static_cast<size_t>(lwork));
            std::vector<lk_int> iwork(static_cast<size_t>(liwork));
            dsyevr(job, "A", "U", &n, aw.data(), &n, &none, &none, &zero, &zero, &tol, &m, ww.data(), zw.data(), &n,
                   sw.data(), work.data(), &lwork, iwork.data(), &liwork, &info);
            ASSERT_EQ(info, 0);
            // A null pointer for the vectors asks for the values alone, as job "N" does in the
            // reference. The same tolerance goes to both.
            ASSERT_EQ(panelSymmetricEigen(n, a.data(), n, tol, wg.data(), vectors ? zg.data() : nullptr, n, sg.data(),
                                          &info, c.nb),
                      0);
            EXPECT_EQ(info, 0);
            EXPECT_LE(relativeDifference(wg, ww), MAX_RELATIVE_DIFFERENCE) << n << " values " << job;
            if (vectors) {
                EXPECT_LE(relativeDifference(signFixed(zg, n), signFixed(zw, n)), MAX_VECTOR_DIFFERENCE)
                    << n << " vectors";
            }
        }
}

// Singular and indefinite matrices report LAPACK's info at the same place.
TEST(PanelFactor, FailuresReportTheOneCallsInfo) {
    lk_int n = 40;
    Matrix a = randomMatrix(n, n, 11, 2.0);
    // Row operations keep a zero column exactly zero, so the pivot there is 0 without rounding.
    // Index 23 counts from 0 and info from 1, hence 24, a column well past the first panel of 8.
    for (lk_int i = 0; i < n; ++i) a[size_t(23 * n + i)] = 0.0; // column 24 zero
    {
        Matrix want = a, got = a;
        std::vector<lk_int> pw(static_cast<size_t>(n)), pg(static_cast<size_t>(n));
        lk_int iw = 0, ig = 0;
        dgetrf(&n, &n, want.data(), &n, pw.data(), &iw);
        ASSERT_EQ(panelLu(n, n, got.data(), n, pg.data(), &ig, 8), 0);
        EXPECT_EQ(ig, iw);
        EXPECT_EQ(ig, 24);
        EXPECT_EQ(pg, pw);
        EXPECT_LE(relativeDifference(got, want), MAX_RELATIVE_DIFFERENCE) << "the factor goes on past the zero pivot";
        // panelLuInverse and the solve below get this factor or build it again. Each has to find
        // the zero on the diagonal before it writes, which the exact comparisons show.
        const Matrix factored = got;
        ASSERT_EQ(panelLuInverse(n, got.data(), n, pg.data(), &ig, 8), 0);
        EXPECT_EQ(ig, 24);
        EXPECT_EQ(got, factored) << "a singular factor is left as it was";
        Matrix t = a, b = randomMatrix(n, 1, 12);
        const Matrix rhs = b;
        ASSERT_EQ(panelSolveTransposed(n, 1, t.data(), n, pg.data(), b.data(), n, &ig, 8), 0);
        EXPECT_EQ(ig, 24);
        EXPECT_EQ(b, rhs) << "no solve with a singular factor";
    }
    Matrix pd = positiveDefinite(n, 3);
    // The leading block of order 30 is untouched and stays positive definite. At the next step the
    // pivot is -1 less a sum of squares, so it is negative and both triangles must report 31.
    pd[size_t(30 * n + 30)] = -1.0;
    for (const char* uplo : {"U", "L"}) {
        Matrix want = pd, got = pd;
        lk_int iw = 0, ig = 0;
        dpotrf(uplo, &n, want.data(), &n, &iw);
        ASSERT_EQ(panelCholesky(uplo, n, got.data(), n, &ig, 8), 0);
        EXPECT_EQ(ig, iw) << uplo;
        EXPECT_GT(ig, 0) << uplo;
    }
    {
        Matrix u = pd;
        lk_int ig = 0;
        ASSERT_EQ(panelCholesky("U", n, u.data(), n, &ig, 8), 0);
        // The factorisation above fails at 31, but the first 17 diagonal entries are done and
        // positive. The zero put at index 17 is thus the first one met, and info counts it as 18.
        u[size_t(17 * n + 17)] = 0.0;
        const Matrix factored = u;
        ASSERT_EQ(panelCholeskyInverse(n, u.data(), n, &ig, 8), 0);
        EXPECT_EQ(ig, 18);
        EXPECT_EQ(u, factored) << "a singular factor is left as it was";
        // In a zero matrix the very first pivot is zero, so info is 1.
        Matrix zero(size_t(n * n), 0.0), want = zero;
        std::vector<lk_int> pw(static_cast<size_t>(n)), pg = pw;
        lk_int iw = 0, lwork = 64 * n;
        Matrix work(static_cast<size_t>(lwork));
        dsytrf("L", &n, want.data(), &n, pw.data(), work.data(), &lwork, &iw);
        ASSERT_EQ(panelSymmetricIndefinite(n, zero.data(), n, pg.data(), &ig, 8), 0);
        EXPECT_EQ(ig, iw);
        EXPECT_EQ(ig, 1);
    }
    lk_int m = 60, k = 1, info = 0, w = 0, lwork = 640;
    Matrix x = randomMatrix(m, 5, 9), y = randomMatrix(m, 1, 10), work(static_cast<size_t>(lwork));
    // Reflectors map a zero column to zero, so the fourth diagonal entry of R is exactly 0 and
    // info is 4. At width 2 that column lies in the second panel.
    for (lk_int i = 0; i < m; ++i) x[size_t(3 * m + i)] = 0.0; // a zero regressor
    Matrix xw = x, yw = y;
    lk_int five = 5;
    dgels("N", &m, &five, &k, xw.data(), &m, yw.data(), &m, work.data(), &lwork, &w);
    ASSERT_EQ(panelLeastSquares(m, 5, k, x.data(), m, y.data(), m, &info, 2), 0);
    EXPECT_EQ(info, w);
    EXPECT_EQ(info, 4);
}

// A poll that raises the stop request from another thread at its n-th call, then polls as usual.
int pollsLeft = 0;
// Counts the calls since a test last set it to 0. A free run gives the number of polls, and a
// stopped run must end with the number at which the stop was raised.
int pollsSeen = 0;
bool pollRaisingAStop() {
    ++pollsSeen;
    // Set to 2, the counter reaches 0 at the second call and raises the stop there, once, as it
    // then goes negative. Set to 0, it is negative from the first call and no stop comes. The join
    // matters: the request is complete before engStopPoll looks, so this same poll sees it and the
    // count is exact.
    if (--pollsLeft == 0) std::thread([] { ORVEX_StopAll(); }).join();
    return engStopPoll();
}

class PanelStop : public ::testing::Test {
protected:
    // The hook is global to the process, so the former one is kept for TearDown.
    void SetUp() override { previous = panelInstallPoll(pollRaisingAStop); }
    void TearDown() override {
        panelInstallPoll(previous);
        // Googletest runs TearDown after a failed assertion too, so a request left raised does not
        // stop the tests that follow.
        ORVEX_ClearStopAll();
    }
    PanelPoll previous = nullptr;
};

TEST_F(PanelStop, AStopRaisedBetweenPanelsEndsEachFactorisation) {
    const lk_int n = 200, nb = 16;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below may capture nothing. They can still use n
        // and nb, which are constants known at compile time.
        int32_t (*run)(Matrix& a, lk_int* info);
    };
    const Case cases[] = {
        {"LU", [](Matrix& a, lk_int* info) {
             std::vector<lk_int> piv(static_cast<size_t>(n));
             return panelLu(n, n, a.data(), n, piv.data(), info, nb);
         }},
        {"inverse", [](Matrix& a, lk_int* info) { return panelInverse(a, n, nb, info); }},
        {"Cholesky", [](Matrix& a, lk_int* info) { return panelCholesky("L", n, a.data(), n, info, nb); }},
        {"QR", [](Matrix& a, lk_int* info) {
             Matrix tau(static_cast<size_t>(n));
             return panelQr(n, n, a.data(), n, tau.data(), info, nb);
         }},
        {"least squares", [](Matrix& a, lk_int* info) {
             Matrix b(size_t(n), 1.0);
             return panelLeastSquares(n, n, 1, a.data(), n, b.data(), n, info, nb);
         }},
        {"solve", [](Matrix& a, lk_int* info) {
             std::vector<lk_int> piv(static_cast<size_t>(n));
             Matrix b(size_t(n * 40), 1.0);
             return panelSolve(n, 40, a.data(), n, piv.data(), b.data(), n, info, nb);
         }},
        {"solve of the transpose", [](Matrix& a, lk_int* info) {
             std::vector<lk_int> piv(static_cast<size_t>(n));
             Matrix b(size_t(n * 40), 1.0);
             return panelSolveTransposed(n, 40, a.data(), n, piv.data(), b.data(), n, info, nb);
         }},
        {"positive solve", [](Matrix& a, lk_int* info) {
             Matrix b(size_t(n * 40), 1.0);
             return panelPositiveSolve("U", n, 40, a.data(), n, b.data(), n, info, nb);
         }},
        {"complex Cholesky", [](Matrix&, lk_int* info) {
             // Builds its own matrix, since the one passed in is real. The fixed seed gives each
             // run the same matrix, as the poll counts require.
             Complex z = hermitianPositiveDefinite(n, 2);
             return panelCholeskyComplex("U", n, z.data(), n, info, nb);
         }},
        {"inverse from Cholesky", [](Matrix& a, lk_int* info) {
             const int32_t rc = panelCholesky("U", n, a.data(), n, info, nb);
             // The code is passed on, so a stop in the factorisation ends the case before the
             // inverse. The polls of both stages count as one run.
             return rc ? rc : panelCholeskyInverse(n, a.data(), n, info, nb);
         }},
        {"symmetric indefinite", [](Matrix& a, lk_int* info) {
             std::vector<lk_int> piv(static_cast<size_t>(n));
             return panelSymmetricIndefinite(n, a.data(), n, piv.data(), info, nb);
         }},
        {"singular values", [](Matrix& a, lk_int* info) {
             Matrix s(static_cast<size_t>(n));
             // No arrays for the vectors: the singular values alone, a different path from the two
             // cases below.
             return panelSvd(SvdDriver::DivideAndConquer, n, n, a.data(), n, s.data(), nullptr, 1, 0, nullptr, 1, info);
         }},
        {"SVD by divide and conquer", [](Matrix& a, lk_int* info) {
             Matrix s(static_cast<size_t>(n)), u(static_cast<size_t>(n * n)), vt(u.size());
             return panelSvd(SvdDriver::DivideAndConquer, n, n, a.data(), n, s.data(), u.data(), n, n, vt.data(), n,
                             info);
         }},
        {"SVD by the QR iteration", [](Matrix& a, lk_int* info) {
             Matrix s(static_cast<size_t>(n)), u(static_cast<size_t>(n * n)), vt(u.size());
             return panelSvd(SvdDriver::QrIteration, n, n, a.data(), n, s.data(), u.data(), n, n, vt.data(), n, info);
         }},
        {"Hessenberg form and Q", [](Matrix& a, lk_int*) {
             Matrix tau(static_cast<size_t>(n));
             const int32_t rc = panelHessenberg(n, 1, n, a.data(), n, tau.data());
             return rc ? rc : panelHessenbergQ(n, 1, n, a.data(), n, tau.data());
         }},
        {"general eigenvalues", [](Matrix& a, lk_int* info) {
             // One array for two results of n values each, the second starting at n.
             Matrix w(static_cast<size_t>(2 * n));
             return panelEigenvalues(n, a.data(), n, w.data(), w.data() + n, info);
         }},
        {"Schur form", [](Matrix& a, lk_int* info) {
             Matrix w(static_cast<size_t>(2 * n)), vs(static_cast<size_t>(n * n));
             lk_int sdim = 0;
             return panelSchur(nullptr, n, a.data(), n, &sdim, w.data(), w.data() + n, vs.data(), n, info);
         }},
        {"symmetric-definite pair", [](Matrix& a, lk_int* info) {
             // The copy of A serves as B, which has to be positive definite. It is a separate
             // array because both matrices are passed for writing.
             Matrix b = a, w(static_cast<size_t>(n)), z(a.size());
             return panelSymmetricDefinite(n, a.data(), n, b.data(), n, w.data(), z.data(), n, info);
         }},
    };
    for (const Case& c : cases) {
        pollsSeen = 0;
        // The first run is left undisturbed and counts its polls, which places the stops of the
        // later runs.
        pollsLeft = 0;
        Matrix a = positiveDefinite(n, 1);
        lk_int info = 0;
        ASSERT_EQ(c.run(a, &info), 0) << c.name;
        const int polls = pollsSeen;
        // With at least 5 polls, 2 <= polls / 2 < polls holds, so the stops fall early, midway and
        // at the very last poll. With 12 polls they come at 2, 6 and 12.
        ASSERT_GT(polls, 4) << c.name;
        for (int at : {2, polls / 2, polls}) {
            pollsSeen = 0;
            pollsLeft = at;
            // The same seed gives the same matrix, so the poll numbered at falls where it did in
            // the counting run.
            Matrix b = positiveDefinite(n, 1);
            EXPECT_EQ(c.run(b, &info), LU_STOPPED) << c.name << " at poll " << at;
            EXPECT_EQ(pollsSeen, at) << c.name << ": no poll after the stop";
            // A request stays raised until it is cleared; otherwise the next run would stop at its
            // first poll.
            ORVEX_ClearStopAll();
        }
    }
}

// The tridiagonal eigenvector step is one call of the math kit: a stop request raised at the first
// poll after the reduction ends the run before that call's vectors arrive (z keeps what it held).
TEST_F(PanelStop, AStopWhileTheTridiagonalVectorsAreComputedEndsTheEigenpairs) {
    const lk_int n = 400;
    const Matrix a = positiveDefinite(n, 4);
    // Eigenvectors of unit length have no entry beyond 1 in magnitude, so -7 cannot come from a
    // result and marks untouched places.
    Matrix w(static_cast<size_t>(n)), z(static_cast<size_t>(n * n), -7.0);
    std::vector<lk_int> supp(static_cast<size_t>(2 * n));
    lk_int info = 0;
    pollsSeen = 0;
    pollsLeft = 0;
    Matrix b = a;
    ASSERT_EQ(panelSymmetricEigen(n, b.data(), n, 0.0, w.data(), nullptr, n, supp.data(), &info), 0);
    const int beforeTheSolver = pollsSeen; // the values alone: the reduction's polls and the one after it
    pollsSeen = 0;
    // One past the count of the values-only run: the first poll that only the run with vectors
    // makes.
    pollsLeft = beforeTheSolver + 1;
    // The first run overwrote b, so it is filled again for the second to take the same course.
    b = a;
    EXPECT_EQ(panelSymmetricEigen(n, b.data(), n, 0.0, w.data(), z.data(), n, supp.data(), &info), LU_STOPPED);
    EXPECT_EQ(pollsSeen, beforeTheSolver + 1);
    // Smallest and largest both at -7 mean that no entry of z was written.
    EXPECT_EQ(*std::min_element(z.begin(), z.end()), -7.0);
    EXPECT_EQ(*std::max_element(z.begin(), z.end()), -7.0) << "the vectors came before the stop";
}

} // namespace
