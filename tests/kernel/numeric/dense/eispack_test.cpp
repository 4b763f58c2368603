// The EISPACK-type eigen kernels: balancing and reduction edge cases, the QR and QL iterations'
// documented orders and exits, and residuals of whole eigenproblems on seeded random matrices.
#include "numeric/dense/eispack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "testmatrices.h"

namespace {
using Vec = std::vector<double>;
using cd = std::complex<double>;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// Bound for residuals already divided by the norms of the matrix and its vectors, and for the
// orthonormality defect, so it doesn't grow with the size of the entries.
constexpr double RELATIVE_TOL = 1e-12;

Vec identity(int64_t n) {
    Vec z(n * n, 0.0);
    for (int64_t i = 0; i < n; ++i) z[i * n + i] = 1.0;
    return z;
}

Vec product(const Vec& a, const Vec& b, int64_t n) { return referenceProduct(a, b, n, n, n); }

double frob(const Vec& a) {
    double s = 0;
    for (double x : a) s += x * x;
    return std::sqrt(s);
}

// Relative residual of A V = V diag(w) for complex A (ai may be empty), V and w.
double eigenResidual(const Vec& ar, const Vec& ai, const Vec& vr, const Vec& vi, const Vec& wr, const Vec& wi,
                     int64_t n) {
    double res = 0, na = 0, nv = 0;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < n; ++j) {
            cd s = 0;
            // Eigenvectors are the columns of V, so k runs along row i of A and down column j of
            // V. An empty ai counts as a zero imaginary part.
            for (int64_t k = 0; k < n; ++k) s += cd(ar[i * n + k], ai.empty() ? 0 : ai[i * n + k]) * cd(vr[k * n + j], vi[k * n + j]);
            s -= cd(vr[i * n + j], vi[i * n + j]) * cd(wr[j], wi[j]);
            // std::norm is the squared modulus, so the three sums are squares of Frobenius norms
            // until the roots are taken at the end.
            res += std::norm(s);
            na += std::norm(cd(ar[i * n + j], ai.empty() ? 0 : ai[i * n + j]));
            nv += std::norm(cd(vr[i * n + j], vi[i * n + j]));
        }
    // The tiny addend keeps a zero matrix from giving 0 / 0; its residual then comes out as 0.
    return std::sqrt(res) / (std::sqrt(na) * std::sqrt(nv) + 1e-300);
}

// max |V^H V - I| for column-normalised-free orthonormal columns.
double orthoDefect(const Vec& vr, const Vec& vi, int64_t n) {
    double d = 0;
    for (int64_t a = 0; a < n; ++a)
        for (int64_t b = 0; b < n; ++b) {
            // Inner product of columns a and b, the first one conjugated. It is compared with 1
            // when a equals b, so a column of the wrong length counts as a defect just as a skewed
            // pair does.
            cd s = 0;
            for (int64_t k = 0; k < n; ++k)
                s += std::conj(cd(vr[k * n + a], vi.empty() ? 0 : vi[k * n + a])) *
                     cd(vr[k * n + b], vi.empty() ? 0 : vi[k * n + b]);
            d = std::fmax(d, std::abs(s - (a == b ? 1.0 : 0.0)));
        }
    return d;
}

// A nonzero status means balancing refused the matrix, and the vectors below are then still empty.
// A nonzero ierr comes from the QR iteration, after they were sized.
struct RealEig {
    int status = 0;
    int64_t ierr = 0;
    Vec wr, wi, vr, vi;
};

// balance, reduce, then hqr (values) or eltran, hqr2 and balbak (vectors): the built-ins' order.
RealEig realEigen(Vec a, int64_t n, bool vectors) {
    RealEig r;
    // Set by balancing as row numbers counted from 1; the later steps work on that range and must
    // get the same pair.
    int64_t low, igh;
    Vec scale(n);
    std::vector<int64_t> piv(n);
    r.status = eispBalanc(n, n, a.data(), &low, &igh, scale.data());
    if (r.status) return r;
    eispElmhes(n, n, low, igh, a.data(), piv.data());
    r.wr.assign(n, 0.0);
    r.wi.assign(n, 0.0);
    if (!vectors) {
        eispHqr(n, n, low, igh, a.data(), r.wr.data(), r.wi.data(), &r.ierr);
        return r;
    }
    r.vr.assign(n * n, 0.0);
    r.vi.assign(n * n, 0.0);
    // Has to run before hqr2: it reads the multipliers that elmhes left below the subdiagonal of
    // a, and hqr2 overwrites a. hqr2 then continues from the transformation stored here.
    eispEltran(n, n, low, igh, a.data(), piv.data(), r.vr.data());
    eispHqr2(n, n, low, igh, a.data(), r.wr.data(), r.wi.data(), r.vr.data(), &r.ierr);
    // Without convergence the vectors are unfinished, so they are not transformed back.
    if (r.ierr) return r;
    // The steps are undone in reverse: hqr2 has already applied the reduction through vr, and
    // balancing, which came first, is undone last. Only then are the packed pairs spread out.
    eispBalbak(n, n, low, igh, scale.data(), n, r.vr.data());
    // hqr2 keeps a conjugate pair as one real and one imaginary column in vr; wi tells which
    // columns form a pair.
    eispRealToComplexVectors(r.wi.data(), r.vr.data(), r.vi.data(), n);
    return r;
}
RealEig realEigv(Vec a, int64_t n) { return realEigen(std::move(a), n, true); }
RealEig realEig(Vec a, int64_t n) { return realEigen(std::move(a), n, false); }

struct ComplexEig {
    int status = 0;
    int64_t ierr = 0;
    Vec wr, wi, vr, vi;
};

// The blocks come by value because the kernels work in place, which leaves the caller's matrix for
// the residual.
ComplexEig complexEig(Vec ar, Vec ai, int64_t n, bool vectors) {
    ComplexEig r;
    int64_t low, igh;
    Vec scale(n), ortr(n), orti(n);
    r.status = eispCbal(n, n, ar.data(), ai.data(), &low, &igh, scale.data());
    if (r.status) return r;
    eispCorth(n, n, low, igh, ar.data(), ai.data(), ortr.data(), orti.data());
    r.wr.assign(n, 0.0);
    r.wi.assign(n, 0.0);
    if (!vectors) {
        eispComqr(n, n, low, igh, ar.data(), ai.data(), r.wr.data(), r.wi.data(), &r.ierr);
        return r;
    }
    r.vr.assign(n * n, 0.0);
    r.vi.assign(n * n, 0.0);
    // Unlike the real route there is no separate accumulation step: comqr2 takes ortr and orti,
    // with what corth left in the matrix blocks, and builds the transformation itself.
    eispComqr2(n, n, low, igh, ortr.data(), orti.data(), ar.data(), ai.data(), r.wr.data(), r.wi.data(), r.vr.data(),
               r.vi.data(), &r.ierr);
    if (r.ierr == 0) eispCbabk2(n, n, low, igh, scale.data(), n, r.vr.data(), r.vi.data());
    return r;
}

// zi is filled on the Hermitian route with vectors only; for a real symmetric matrix it stays
// empty.
struct SymEig {
    int64_t ierr = 0;
    Vec d, zr, zi;
};

// Values alone go through tred1, whose squared subdiagonal e2 feeds tqlrat. With vectors, tred2
// leaves its transformation in zr and tql2 turns that into the eigenvectors.
SymEig symEig(Vec a, int64_t n, bool vectors) {
    SymEig r;
    r.d.assign(n, 0.0);
    Vec e(n), e2(n);
    if (!vectors) {
        eispTred1(n, n, a.data(), r.d.data(), e.data(), e2.data());
        eispTqlrat(n, r.d.data(), e2.data(), &r.ierr);
        return r;
    }
    r.zr.assign(n * n, 0.0);
    eispTred2(n, n, a.data(), r.d.data(), e.data(), r.zr.data());
    eispTql2(n, n, r.d.data(), e.data(), r.zr.data(), &r.ierr);
    return r;
}

SymEig hermEig(Vec ar, Vec ai, int64_t n, bool vectors) {
    SymEig r;
    r.d.assign(n, 0.0);
    Vec e(n), e2(n), tau(2 * n);
    eispHtridi(n, n, ar.data(), ai.data(), r.d.data(), e.data(), e2.data(), tau.data());
    if (!vectors) {
        eispTqlrat(n, r.d.data(), e2.data(), &r.ierr);
        return r;
    }
    // htridi leaves a real tridiagonal matrix and no accumulated transformation, so tql2 starts
    // from the identity and yields that matrix's own real vectors.
    r.zr = identity(n);
    r.zi.assign(n * n, 0.0);
    eispTql2(n, n, r.d.data(), e.data(), r.zr.data(), &r.ierr);
    // Applies the reflections kept in ar, ai and tau to the real vectors, which makes them the
    // complex vectors of the original matrix. So ar and ai must not be touched after htridi.
    if (r.ierr == 0) eispHtribk(n, n, ar.data(), ai.data(), tau.data(), n, r.zr.data(), r.zi.data());
    return r;
}

Vec symmetric(int64_t n, uint32_t seed) {
    Vec a = randomMatrix(n, n, seed);
    // Mirrors the lower triangle onto the upper one; the diagonal stays as drawn.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < i; ++j) a[j * n + i] = a[i * n + j];
    return a;
}

// --- balancing and reduction ---------------------------------------------------------------

struct BalanceCase {
    const char* name;
    int64_t n;
    Vec a;
    int status;
    // Counted from 1. When a refusal is expected they are placeholders, since the test moves on
    // before comparing them.
    int64_t low, igh;
};

TEST(EispBalance, TableOfShapes) {
    const BalanceCase cases[] = {
        {"order one", 1, {7}, 0, 1, 1},
        {"upper triangular isolates everything", 3, {1, 2, 3, 0, 4, 5, 0, 0, 6}, 0, 1, 1},
        {"zero matrix", 3, Vec(9, 0.0), 0, 1, 1},
        {"already balanced", 2, {1, 1, 1, 1}, 0, 1, 2},
        {"NaN off the diagonal", 2, {1, NaN, 1, 1}, 1, 0, 0},
        {"infinite element refused", 2, {1, Inf, 1, 1}, 1, 0, 0},
        {"negative infinity refused", 3, {1, 2, 3, 4, 5, -Inf, 7, 8, 9}, 1, 0, 0},
        {"diagonal not examined, as for NaN", 2, {1, 2, 3, Inf}, 0, 1, 2},
        {"huge finite sums still end", 2, {1, 1.7e308, 1e-300, 1}, 0, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The -1 fill is no valid scale factor, so an entry that balancing failed to write would
        // show in the check for 1.0.
        Vec a = c.a, scale(c.n, -1.0);
        int64_t low = 0, igh = 0;
        EXPECT_EQ(eispBalanc(c.n, c.n, a.data(), &low, &igh, scale.data()), c.status);
        if (c.status) continue;
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(igh, c.igh);
        // These cases need no scaling, so the factors in the range must be exactly 1. low and igh
        // count from 1, hence the i - 1.
        if (std::string(c.name) == "already balanced" || c.n == 1) {
            for (int64_t i = low; i <= igh; ++i) EXPECT_EQ(scale[i - 1], 1.0);
        }
        // The complex balancing agrees when the imaginary block is zero.
        Vec ar = c.a, ai(c.n * c.n, 0.0), cscale(c.n);
        int64_t clow = 0, cigh = 0;
        EXPECT_EQ(eispCbal(c.n, c.n, ar.data(), ai.data(), &clow, &cigh, cscale.data()), 0);
        EXPECT_EQ(clow, low);
        EXPECT_EQ(cigh, igh);
        EXPECT_EQ(ar, a);
    }
}

TEST(EispBalance, ComplexNonFiniteRefused) {
    // The real block is finite throughout, so the refusal must come from the one bad entry in the
    // imaginary block.
    for (double bad : {NaN, Inf}) {
        Vec ar = {1, 1, 1, 1}, ai = {0, bad, 0, 0}, scale(2);
        int64_t low, igh;
        EXPECT_EQ(eispCbal(2, 2, ar.data(), ai.data(), &low, &igh, scale.data()), 1);
    }
}

// balbak on the identity gives T with A T = T B, B the balanced matrix; the factors are powers of 2.
TEST(EispBalance, BalbakGivesTheTransformation) {
    const int64_t n = 4;
    Vec a = {1, 1e4, 0, 2e-3, 1e-4, 2, 3e3, 0, 5, 1e-2, 3, 7e5, 1e3, 0, 4e-6, 4};
    Vec b = a, scale(n);
    int64_t low, igh;
    ASSERT_EQ(eispBalanc(n, n, b.data(), &low, &igh, scale.data()), 0);
    bool scaled = false;
    for (int64_t i = low; i <= igh; ++i) {
        int e;
        // frexp returns a fraction in [0.5, 1), which is exactly 0.5 for a power of two: 8 = 0.5 x
        // 2^4. Such factors scale without rounding, barring overflow and underflow.
        EXPECT_EQ(std::frexp(scale[i - 1], &e), 0.5);
        scaled |= scale[i - 1] != 1.0;
    }
    // Factors that were all 1 would pass the check above and prove nothing, so at least one must
    // differ.
    EXPECT_TRUE(scaled);
    Vec t = identity(n);
    eispBalbak(n, n, low, igh, scale.data(), n, t.data());
    // Comparing A T with T B avoids inverting T. Entries reach 7e5, so the tolerance is taken
    // relative to the norm of a.
    EXPECT_LT(maxAbsDiff(product(a, t, n), product(t, b, n)), 1e-10 * frob(a));
    Vec z = t;
    // With a column count of 0 the call has nothing to transform and must leave z alone.
    eispBalbak(n, n, low, igh, scale.data(), 0, z.data());
    EXPECT_EQ(z, t);
}

// Rows 2 and 3 compete for the first column, and piv[1] holds the winner counted from 1. With 3
// against -3 the magnitudes tie and row 2 stays; -3 against 1 brings up row 3.
TEST(EispElmhes, PivotTiesTakeTheLowerRow) {
    struct {
        const char* name;
        double a21, a31;
        int64_t pivot;
    } cases[] = {{"equal magnitudes", 3, -3, 2}, {"larger below", 1, -3, 3}, {"zero column", 0, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec a = {1, 2, 3, c.a21, 5, 6, c.a31, 8, 9};
        std::vector<int64_t> piv(3, -1);
        eispElmhes(3, 3, 1, 3, a.data(), piv.data());
        EXPECT_EQ(piv[1], c.pivot);
    }
}

// A Z = Z H for the Hessenberg H that elmhes leaves and the Z of eltran; corth likewise.
TEST(EispElmhes, ReductionAndAccumulationAgree) {
    const int64_t n = 6;
    Vec a = randomMatrix(n, n, 11), h = a, z(n * n);
    std::vector<int64_t> piv(n);
    eispElmhes(n, n, 1, n, h.data(), piv.data());
    eispEltran(n, n, 1, n, h.data(), piv.data(), z.data());
    // Must wait until eltran has read the multipliers. They share storage with H but are not part
    // of it, and would spoil the product below.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j + 1 < i; ++j) h[i * n + j] = 0.0; // drop the stored multipliers
    EXPECT_LT(maxAbsDiff(product(a, z, n), product(z, h, n)), 1e-13);

    Vec one = {5, 1, 2, 3, 4, 6, 7, 8, 9}, zz(9);
    std::vector<int64_t> p3(3);
    // With the range 2 to 3 there is no row between its ends to eliminate, so the result is the
    // identity whatever the matrix holds.
    eispEltran(3, 3, 2, 3, one.data(), p3.data(), zz.data()); // igh - low < 2
    EXPECT_EQ(zz, identity(3));
}

// --- real general eigenproblem ------------------------------------------------------------

TEST(EispHqr, DocumentedCases) {
    {
        SCOPED_TRACE("order one");
        RealEig r = realEigv({-3.5}, 1);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_EQ(r.wr[0], -3.5);
        EXPECT_EQ(r.wi[0], 0.0);
        EXPECT_EQ(r.vr[0], 1.0);
    }
    {
        SCOPED_TRACE("rotation: +i first");
        // The eigenvalues are i and -i, and both routes must put the positive imaginary part
        // first, which the unpacking of pairs relies on.
        for (bool vectors : {false, true}) {
            RealEig r = vectors ? realEigv({0, -1, 1, 0}, 2) : realEig({0, -1, 1, 0}, 2);
            ASSERT_EQ(r.ierr, 0);
            EXPECT_EQ(r.wr, (Vec{0, 0}));
            EXPECT_EQ(r.wi, (Vec{1, -1}));
        }
    }
    {
        SCOPED_TRACE("zero norm: z stays the transformation");
        const int64_t n = 3;
        // The 9s show that hqr2 really writes the zero eigenvalues rather than leaving the arrays
        // as it found them.
        Vec h(n * n, 0.0), wr(n, 9), wi(n, 9), z = identity(n);
        int64_t ierr;
        eispHqr2(n, n, 1, n, h.data(), wr.data(), wi.data(), z.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(wr, Vec(n, 0.0));
        EXPECT_EQ(wi, Vec(n, 0.0));
        EXPECT_EQ(z, identity(n));
    }
    {
        SCOPED_TRACE("2x2 block with q = 0: the double root twice");
        // Half the diagonal difference is p = (2 - 0) / 2 = 1 and the off-diagonal product is w =
        // 1 x -1 = -1, so q = p x p + w = 0. The characteristic polynomial is (x - 1) squared,
        // hence two real roots of 1 and no imaginary parts.
        Vec h = {2, 1, -1, 0}, wr(2), wi(2);
        int64_t ierr;
        eispHqr(2, 2, 1, 2, h.data(), wr.data(), wi.data(), &ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_EQ(wr, (Vec{1, 1}));
        EXPECT_EQ(wi, (Vec{0, 0}));
    }
    {
        SCOPED_TRACE("NaN on the diagonal spends the budget");
        // Comparisons with NaN are false, so the tests that would split off an eigenvalue can't
        // succeed; the iteration limit has to end the loop and report through ierr.
        Vec h = {1, 2, 3, 4, NaN, 6, 0, 8, 9}, wr(3), wi(3);
        int64_t ierr = 0;
        eispHqr(3, 3, 1, 3, h.data(), wr.data(), wi.data(), &ierr);
        EXPECT_GT(ierr, 0);
    }
}

TEST(EispHqr, RepeatedEigenvalueTakesThePerturbedDivisor) {
    // Defective: both back-substitutions meet w = 0 and must not divide by zero.
    const int64_t n = 3;
    Vec h = {2, 1, 0, 0, 2, 1, 0, 0, 2}, wr(n), wi(n), z = identity(n);
    int64_t ierr;
    eispHqr2(n, n, 1, n, h.data(), wr.data(), wi.data(), z.data(), &ierr);
    ASSERT_EQ(ierr, 0);
    EXPECT_EQ(wr, Vec(n, 2.0));
    for (double v : z) EXPECT_TRUE(std::isfinite(v));
    // The first column is the one true eigenvector of this block, the first unit vector, and must
    // come through unchanged.
    EXPECT_EQ(z[0], 1.0);
}

TEST(EispHqr, ConjugatePairsAndResiduals) {
    for (int64_t n : {2, 3, 5, 8, 17, 40}) {
        SCOPED_TRACE(n);
        Vec a = randomMatrix(n, n, uint32_t(100 + n));
        RealEig r = realEigv(a, n);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.ierr, 0);
        int pairs = 0;
        for (int64_t j = 0; j < n; ++j) {
            // Skips real eigenvalues and the second of each pair, so j is at the first of a pair
            // and j + 1 is its conjugate.
            if (r.wi[j] <= 0) continue;
            ++pairs;
            ASSERT_EQ(r.wi[j + 1], -r.wi[j]);
            ASSERT_EQ(r.wr[j + 1], r.wr[j]);
            for (int64_t i = 0; i < n; ++i) {
                EXPECT_EQ(r.vr[i * n + j + 1], r.vr[i * n + j]);
                EXPECT_EQ(r.vi[i * n + j + 1], -r.vi[i * n + j]);
            }
        }
        // Small random matrices may well have real eigenvalues only; from order 5 on the seeds
        // used must give a pair, or the checks above would never run.
        if (n >= 5) {
            EXPECT_GT(pairs, 0);
        }
        EXPECT_LT(eigenResidual(a, {}, r.vr, r.vi, r.wr, r.wi, n), RELATIVE_TOL);
        RealEig values = realEig(a, n); // hqr finds the same values as hqr2
        ASSERT_EQ(values.ierr, 0);
        for (int64_t j = 0; j < n; ++j) {
            // Compared position by position, so hqr and hqr2 must also find the values in the same
            // order.
            EXPECT_NEAR(values.wr[j], r.wr[j], 1e-12);
            EXPECT_NEAR(values.wi[j], r.wi[j], 1e-12);
        }
    }
}

// --- symmetric and Hermitian --------------------------------------------------------------

TEST(EispSymmetric, OrderOneAndDiagonalWithTies) {
    for (bool vectors : {false, true}) {
        SCOPED_TRACE(vectors ? "tred2/tql2" : "tred1/tqlrat");
        SymEig one = symEig({4}, 1, vectors);
        EXPECT_EQ(one.ierr, 0);
        EXPECT_EQ(one.d, Vec{4});
        if (vectors) {
            EXPECT_EQ(one.zr, Vec{1});
        }
        const int64_t n = 4;
        Vec a(n * n, 0.0);
        const double diag[] = {3, 1, 2, 1};
        for (int64_t i = 0; i < n; ++i) a[i * n + i] = diag[i];
        SymEig r = symEig(a, n, vectors);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_EQ(r.d, (Vec{1, 1, 2, 3}));
        if (!vectors) continue;
        // Stable: the first 1 (row 2) stays before the second (row 4).
        const int64_t rowOf[] = {1, 3, 2, 0};
        // Column j must be a unit vector up to sign, hence fabs. The sorted values 1, 1, 2, 3 come
        // from rows 1, 3, 2, 0 counted from 0.
        for (int64_t j = 0; j < n; ++j)
            for (int64_t i = 0; i < n; ++i) EXPECT_EQ(std::fabs(r.zr[i * n + j]), i == rowOf[j] ? 1.0 : 0.0);
    }
}

TEST(EispSymmetric, OnlyTheLowerTriangleMatters) {
    const int64_t n = 6;
    Vec sym = symmetric(n, 5), junk = sym;
    // Fills the part above the diagonal with unrelated numbers. Results must then match exactly,
    // not just closely, because those entries may not enter the arithmetic at all.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) junk[i * n + j] = 100.0 * (i + 1) - j;
    for (bool vectors : {false, true}) {
        SymEig a = symEig(sym, n, vectors), b = symEig(junk, n, vectors);
        EXPECT_EQ(a.d, b.d);
        EXPECT_EQ(a.zr, b.zr);
    }
    Vec ai(n * n, 0.0), junkI = ai;
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i + 1; j < n; ++j) junkI[i * n + j] = 7.0;
    EXPECT_EQ(hermEig(sym, ai, n, true).d, hermEig(junk, junkI, n, true).d);
}

TEST(EispHermitian, DiagonalImaginaryPartsIgnoredAndRealInputAgrees) {
    const int64_t n = 5;
    Vec ar = symmetric(n, 21), ai = randomMatrix(n, n, 22);
    // Makes the imaginary part antisymmetric, as a Hermitian matrix needs. The diagonal is merely
    // negated here, so it is cleared separately once aiDiag has its copy.
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j <= i; ++j) ai[j * n + i] = -ai[i * n + j];
    Vec aiDiag = ai;
    for (int64_t i = 0; i < n; ++i) aiDiag[i * n + i] = 0.5 + i;
    for (int64_t i = 0; i < n; ++i) ai[i * n + i] = 0.0;
    SymEig a = hermEig(ar, ai, n, true), b = hermEig(ar, aiDiag, n, true);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.zr, b.zr);
    EXPECT_EQ(a.zi, b.zi);
    // A real symmetric matrix through htridi gives the tred1 values.
    SymEig viaH = hermEig(ar, Vec(n * n, 0.0), n, false), viaR = symEig(ar, n, false);
    for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(viaH.d[i], viaR.d[i], 1e-14);
}

TEST(EispSymmetric, NaNGivesMinusOne) {
    // The NaN is in row 2, column 1, inside the lower triangle that the reduction reads. Values
    // alone must report exactly -1, while the route with vectors need only report some failure.
    Vec a = {1, 0, 0, NaN, 2, 0, 3, 4, 5};
    SymEig r = symEig(a, 3, false);
    EXPECT_EQ(r.ierr, -1);
    SymEig v = symEig(a, 3, true);
    EXPECT_NE(v.ierr, 0);
}

TEST(EispSymmetric, ResidualsAndOrthonormality) {
    for (int64_t n : {1, 2, 3, 7, 20, 45}) {
        SCOPED_TRACE(n);
        Vec a = symmetric(n, uint32_t(300 + n));
        SymEig v = symEig(a, n, true), w = symEig(a, n, false);
        ASSERT_EQ(v.ierr, 0);
        ASSERT_EQ(w.ierr, 0);
        for (int64_t i = 1; i < n; ++i) EXPECT_LE(v.d[i - 1], v.d[i]);
        // Both routes sort ascending, so tql2 and tqlrat can be compared index by index.
        for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(v.d[i], w.d[i], 1e-13);
        Vec zi(n * n, 0.0);
        EXPECT_LT(eigenResidual(a, {}, v.zr, zi, v.d, Vec(n, 0.0), n), RELATIVE_TOL);
        EXPECT_LT(orthoDefect(v.zr, {}, n), RELATIVE_TOL);

        Vec ar = a, ai = randomMatrix(n, n, uint32_t(400 + n));
        for (int64_t i = 0; i < n; ++i) {
            ai[i * n + i] = 0;
            for (int64_t j = 0; j < i; ++j) ai[j * n + i] = -ai[i * n + j];
        }
        // The Hermitian matrix keeps the symmetric one as its real part and gets a zero imaginary
        // diagonal, so its eigenvalues are real and the residual takes zeros for wi.
        SymEig h = hermEig(ar, ai, n, true), hv = hermEig(ar, ai, n, false);
        ASSERT_EQ(h.ierr, 0);
        for (int64_t i = 0; i < n; ++i) EXPECT_NEAR(h.d[i], hv.d[i], 1e-13);
        EXPECT_LT(eigenResidual(ar, ai, h.zr, h.zi, h.d, Vec(n, 0.0), n), RELATIVE_TOL);
        EXPECT_LT(orthoDefect(h.zr, h.zi, n), RELATIVE_TOL);
    }
}

// --- complex general eigenproblem ---------------------------------------------------------

TEST(EispComqr, DocumentedCases) {
    {
        SCOPED_TRACE("order one");
        ComplexEig r = complexEig({2}, {-1}, 1, true);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_EQ(r.wr, Vec{2});
        EXPECT_EQ(r.wi, Vec{-1});
        EXPECT_EQ(r.vr, Vec{1});
        EXPECT_EQ(r.vi, Vec{0});
    }
    {
        SCOPED_TRACE("complex diagonal keeps its order");
        // The eigenvalues 1 + 4i, -2 + 5i and 3 - 6i are in no sorted order, so a sort added to
        // either route would fail here.
        Vec ar = {1, 0, 0, 0, -2, 0, 0, 0, 3}, ai = {4, 0, 0, 0, 5, 0, 0, 0, -6};
        for (bool vectors : {false, true}) {
            ComplexEig r = complexEig(ar, ai, 3, vectors);
            ASSERT_EQ(r.ierr, 0);
            EXPECT_EQ(r.wr, (Vec{1, -2, 3}));
            EXPECT_EQ(r.wi, (Vec{4, 5, -6}));
        }
    }
    {
        SCOPED_TRACE("rotation in complex form");
        for (bool vectors : {false, true}) {
            ComplexEig r = complexEig({0, -1, 1, 0}, {0, 0, 0, 0}, 2, vectors);
            ASSERT_EQ(r.ierr, 0);
            EXPECT_NEAR(r.wr[0], 0, 1e-15);
            EXPECT_NEAR(r.wr[1], 0, 1e-15);
            // Here the order of i and -i is left open, unlike in the real case: one must have
            // modulus 1 and the two must cancel.
            EXPECT_NEAR(std::fabs(r.wi[0]), 1, 1e-15);
            EXPECT_NEAR(r.wi[0] + r.wi[1], 0, 1e-15);
        }
    }
    {
        SCOPED_TRACE("zero matrix");
        ComplexEig r = complexEig(Vec(9, 0.0), Vec(9, 0.0), 3, true);
        ASSERT_EQ(r.ierr, 0);
        EXPECT_EQ(r.wr, Vec(3, 0.0));
        EXPECT_EQ(r.vr, identity(3));
    }
    {
        SCOPED_TRACE("repeated eigenvalue: perturbed divisor");
        // Upper triangular with 1 + i twice on the diagonal, so back-substitution meets a zero
        // difference as divisor. The zero ortr and orti mean no reflections to apply.
        Vec hr = {1, 1, 0, 1}, hi = {1, 0, 0, 1}, wr(2), wi(2), zr(4), zi(4), ortr(2), orti(2);
        int64_t ierr;
        eispComqr2(2, 2, 1, 2, ortr.data(), orti.data(), hr.data(), hi.data(), wr.data(), wi.data(), zr.data(),
                   zi.data(), &ierr);
        ASSERT_EQ(ierr, 0);
        for (double v : zr) EXPECT_TRUE(std::isfinite(v));
        for (double v : zi) EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(EispComqr, Residuals) {
    for (int64_t n : {2, 3, 6, 15, 30}) {
        SCOPED_TRACE(n);
        Vec ar = randomMatrix(n, n, uint32_t(500 + n)), ai = randomMatrix(n, n, uint32_t(600 + n));
        ComplexEig v = complexEig(ar, ai, n, true), w = complexEig(ar, ai, n, false);
        ASSERT_EQ(v.ierr, 0);
        ASSERT_EQ(w.ierr, 0);
        EXPECT_LT(eigenResidual(ar, ai, v.vr, v.vi, v.wr, v.wi, n), RELATIVE_TOL);
        for (int64_t j = 0; j < n; ++j) { // the same values, matched one by one
            // The two routes may find the values in different orders, so each v value takes its
            // nearest w value; starting at infinity lets the first candidate win.
            double best = Inf;
            for (int64_t k = 0; k < n; ++k) best = std::fmin(best, std::abs(cd(w.wr[k], w.wi[k]) - cd(v.wr[j], v.wi[j])));
            EXPECT_LT(best, 1e-12);
        }
    }
}
} // namespace
