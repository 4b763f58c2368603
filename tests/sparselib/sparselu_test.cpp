// Tests of the SuperLU interfaces: factor records against the matrix, solves against dense solutions,
// every structure class, complex systems and the failure statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sparselib/slu_interface.h"
#include "sparselib/slu_options.h"
#include "sparselib/sparseproduct.h"
#include "sparsetesthelp.h"

namespace {

// Row-order n x n product of two dense images.
std::vector<double> matMul(const std::vector<double>& a, const std::vector<double>& b, uint64_t n) {
    // Costs n^3 multiply-adds, which suits only the small orders used with it;
    // expectSparseProductIs takes the sparse route for large ones. Both images have to be n x n.
    std::vector<double> c(n * n, 0.0);
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t k = 0; k < n; ++k)
            for (uint64_t j = 0; j < n; ++j) c[i * n + j] += a[i * n + k] * b[k * n + j];
    return c;
}

// Checks that L U = A and that both records are finalised general matrices with ascending rows.
void expectFactorsOf(SparseMatrix* a) {
    // No permutation is returned beside the factors, so any row or column exchange has to be
    // contained in L and U themselves for their plain product to equal A. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    SparseMatrix *l = nullptr, *u = nullptr;
    ASSERT_EQ(sparseLuFactor(a, &l, &u, 1), 0);
    // The owners are set up right after the factorisation succeeds, so both records are freed on
    // every later way out.
    SparsePtr lp(l), up(u);
    const uint64_t n = a->rows;
    for (SparseMatrix* f : {l, u}) {
        EXPECT_EQ(sparseGetState(f), SPARSE_STATE_FINAL);
        EXPECT_EQ(sparseClass(f), SPARSE_GENERAL);
        // A general matrix keeps its diagonal within the row vectors, so a separate diagonal array
        // would hold entries that the row checks below miss.
        EXPECT_EQ(f->diag, nullptr);
        uint64_t total = 0;
        for (uint64_t i = 0; i < n; ++i) {
            const SparseRealVector* v = sparseSetVector(f->vectors, i);
            EXPECT_EQ(v->length, n);
            // Strict order also rules out a repeated column index. Starting at 1 avoids count - 1,
            // which would wrap for an empty row since the count is unsigned.
            for (uint64_t j = 1; j < v->count; ++j) EXPECT_LT(v->indices[j - 1], v->indices[j]);
            total += v->count;
        }
        // The stored total has to agree with the sum of the row counts, as a factor record is
        // built by the interface and not by inserting elements.
        EXPECT_EQ(f->vectors->total, total);
    }
    const auto prod = matMul(denseOf(l), denseOf(u), n);
    const auto want = denseOf(a);
    for (uint64_t i = 0; i < n * n; ++i) EXPECT_NEAR(prod[i], want[i], 1e-12) << i;
}

// b = A x for the column-order n x k block x, through the dense image of A.
std::vector<double> applyDense(const std::vector<double>& a, const std::vector<double>& x, uint64_t n, uint64_t k) {
    // Column c of the block starts at c * n, while the matrix image is in row order, so the two
    // index forms must not be exchanged.
    std::vector<double> b(n * k, 0.0);
    for (uint64_t c = 0; c < k; ++c)
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j) b[c * n + i] += a[i * n + j] * x[c * n + j];
    return b;
}

// Picks x, forms b = A x and expects the solver to return x in the place of b.
void expectSolves(SparseMatrix* a, uint64_t k) {
    const uint64_t n = a->rows;
    std::vector<double> x(n * k);
    // The cast to int comes before the subtraction, since i % 5 - 2 would wrap in unsigned
    // arithmetic. The term 0.25 * i keeps the columns apart: at n = 40 the pattern of period 5
    // alone would repeat in each column, and a solver that mixed up columns would pass.
    for (uint64_t i = 0; i < x.size(); ++i) x[i] = double(int(i % 5) - 2) + 0.25 * double(i);
    auto b = applyDense(denseOf(a), x, n, k);
    ASSERT_EQ(sparseLuSolve(a, b.data(), k), 0);
    for (uint64_t i = 0; i < x.size(); ++i) EXPECT_NEAR(b[i], x[i], 1e-11) << i;
}

// The diagonal lies within 1 of n and outweighs the few off-diagonal values below 1 in size. At n
// = 40 a row gets at most six of them against a diagonal of at least 39, so the matrix is
// nonsingular for any seed.
SparsePtr wellConditioned(uint64_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<Entry> e;
    for (uint64_t i = 0; i < n; ++i) {
        e.push_back({i, i, double(n) + u(g)});
        e.push_back({i, (i * 3 + 1) % n, u(g)});
        e.push_back({(i * 5 + 2) % n, i, u(g)});
    }
    return makeReal(n, n, e);
}

TEST(SparseLu, OneByOne) {
    auto a = makeReal(1, 1, {{0, 0, 4}});
    SparseMatrix *l = nullptr, *u = nullptr;
    ASSERT_EQ(sparseLuFactor(a.get(), &l, &u, 1), 0);
    SparsePtr lp(l), up(u);
    // L carries the unit diagonal and U the pivot, so 4 splits into 1 and 4 and not the other way
    // round.
    EXPECT_EQ(denseOf(l), (std::vector<double>{1}));
    EXPECT_EQ(denseOf(u), (std::vector<double>{4}));
    double b = 2;
    ASSERT_EQ(sparseLuSolve(a.get(), &b, 1), 0);
    EXPECT_EQ(b, 0.5);
}

TEST(SparseLu, KnownMatrixFactors) {
    // Needs row exchanges: the first column's largest entry is in the last row.
    auto a = makeReal(3, 3, {{0, 0, 1}, {0, 1, 2}, {1, 1, 3}, {1, 2, 1}, {2, 0, 4}, {2, 2, 5}});
    expectFactorsOf(a.get());
    // The temporary owner lives until the end of the full expression, so the raw pointer stays
    // valid during the call.
    expectFactorsOf(wellConditioned(12, 3).get());
}

TEST(SparseLu, PermutationMatrixGivesPermutationFactors) {
    auto p = makeReal(4, 4, {{0, 2, 1}, {1, 0, 1}, {2, 3, 1}, {3, 1, 1}});
    SparseMatrix *l = nullptr, *u = nullptr;
    ASSERT_EQ(sparseLuFactor(p.get(), &l, &u, 1), 0);
    SparsePtr lp(l), up(u);
    for (SparseMatrix* f : {l, u})
        for (uint64_t i = 0; i < 4; ++i) {
            const SparseRealVector* v = sparseSetVector(f->vectors, i);
            // A permutation needs no fill, so a second entry in a row would be a stored zero or a
            // misplaced value.
            ASSERT_EQ(v->count, 1u) << i;
            EXPECT_EQ(v->values[0], 1.0);
        }
    // Rows with a single 1 would fit many permutations; only the product shows that the two
    // factors combine to this one.
    expectFactorsOf(p.get());
}

TEST(SparseLu, EveryStructureClassFactorsAndSolves) {
    struct Case {
        const char* name;
        int32_t prop;
        std::vector<Entry> entries;
    };
    // The symmetric cases list the upper half only. The one with a zero diagonal has determinant
    // 12 but a zero first pivot, so it can be factored only with exchanges.
    const Case cases[] = {
        {"general", 0, {{0, 0, 2}, {0, 2, 1}, {1, 0, -1}, {1, 1, 3}, {2, 1, 1}, {2, 2, 4}}},
        // zeros on the stored diagonal are passed explicitly: [[0,1,2],[1,0,3],[2,3,0]]
        {"symmetric, zero diagonal", SPARSE_PROP_SYMMETRIC, {{0, 1, 1}, {0, 2, 2}, {1, 2, 3}}},
        {"symmetric", SPARSE_PROP_SYMMETRIC, {{0, 0, 4}, {0, 1, 1}, {1, 1, 5}, {1, 2, -2}, {2, 2, 6}}},
        {"lower", SPARSE_PROP_LOWER, {{0, 0, 2}, {1, 0, 1}, {1, 1, 3}, {2, 0, -1}, {2, 1, 2}, {2, 2, 4}}},
        {"upper", SPARSE_PROP_UPPER, {{0, 0, 2}, {0, 1, 1}, {0, 2, -1}, {1, 1, 3}, {1, 2, 2}, {2, 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = makeReal(3, 3, c.entries, c.prop);
        expectFactorsOf(a.get());
        expectSolves(a.get(), 1);
        // Three columns check the stride of the block, which a single right-hand side cannot show.
        expectSolves(a.get(), 3);
    }
}

// The entries of x reach 2 + 0.25 * 159 = 41.75, so the absolute margin of 1e-11 is a relative one
// of about 2.4e-13 there.
TEST(SparseLu, LargerSystemWithSeveralRightHandSides) { expectSolves(wellConditioned(40, 11).get(), 4); }

TEST(SparseLu, SingularAndRefusedMatrices) {
    auto zeroCol = makeReal(3, 3, {{0, 0, 1}, {1, 0, 2}, {2, 2, 1}}); // column 1 empty
    SparseMatrix *l = nullptr, *u = nullptr;
    EXPECT_EQ(sparseLuFactor(zeroCol.get(), &l, &u, 1), SPARSE_ERR_SINGULAR);
    // After a failure the caller has no record to free.
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(u, nullptr);
    std::vector<double> b = {1, 2, 3};
    EXPECT_EQ(sparseLuSolve(zeroCol.get(), b.data(), 1), SPARSE_ERR_SINGULAR);
    EXPECT_EQ(b, (std::vector<double>{1, 2, 3})); // untouched
    // Row 1 is twice row 0. With the pivot 2 the multiplier is 0.5 and the rest is 2 - 0.5 * 4 = 0
    // without rounding, so the zero pivot is met exactly. Only the first two values of b belong to
    // this system.
    auto dependent = makeReal(2, 2, {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 4}});
    EXPECT_EQ(sparseLuSolve(dependent.get(), b.data(), 1), SPARSE_ERR_SINGULAR);

    auto wide = makeReal(2, 3, {{0, 0, 1}});
    EXPECT_EQ(sparseLuSolve(wide.get(), b.data(), 1), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseLuFactor(wide.get(), &l, &u, 1), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseLuSolve(nullptr, b.data(), 1), SPARSE_ERR_NULL);
    auto cplx = makeComplex(2, 2, {{0, 0, 1, 1}, {1, 1, 1, 0}});
    EXPECT_EQ(sparseLuSolve(cplx.get(), b.data(), 1), SPARSE_ERR_COMPLEX);
    // The direct complex solver takes the real and imaginary parts as two arrays, unlike the
    // iterative one, which takes a single block.
    double re[2] = {1, 1}, im[2] = {0, 0};
    auto real = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}});
    EXPECT_EQ(sparseLuSolveComplex(real.get(), re, im, 1), SPARSE_ERR_REAL);
    // Elements were set but sparseFinalize was not called, and the solver has to refuse the matrix
    // instead of finalising it on its own.
    SparsePtr open(sparseNewReal(2, 2));
    sparseSetElement(open.get(), 1, 0, 0);
    EXPECT_EQ(sparseLuSolve(open.get(), b.data(), 1), SPARSE_ERR_NOT_FINAL);
}

// Complex A x for split column-order blocks, through the dense image of A.
void applyComplex(SparseMatrix* a, const std::vector<double>& xr, const std::vector<double>& xi,
                  std::vector<double>* br, std::vector<double>* bi, uint64_t k) {
    const uint64_t n = a->rows;
    const auto d = denseOf(a);
    // The outputs are sized here, so callers may pass empty vectors. They must not be the same
    // vectors as xr or xi, which would be cleared before they are read.
    br->assign(n * k, 0.0);
    bi->assign(n * k, 0.0);
    for (uint64_t c = 0; c < k; ++c)
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j) {
                // The imaginary image follows the n * n real values.
                const double ar = d[i * n + j], ai = d[n * n + i * n + j];
                (*br)[c * n + i] += ar * xr[c * n + j] - ai * xi[c * n + j];
                (*bi)[c * n + i] += ar * xi[c * n + j] + ai * xr[c * n + j];
            }
}

TEST(SparseLuComplex, SolvesEveryClassAgainstDense) {
    struct Case {
        const char* name;
        int32_t prop;
        std::vector<CEntry> entries;
    };
    // The symmetric and Hermitian cases share the entry 1 - i at (0, 1), but its mirror at (1, 0)
    // is 1 - i in the first and 1 + i in the second. The Hermitian diagonal has to be real, hence
    // 3 in place of 3 + i.
    const Case cases[] = {
        {"general", 0, {{0, 0, 3, 1}, {0, 1, 1, -1}, {1, 1, 4, 0}, {1, 2, 0, 2}, {2, 0, 1, 1}, {2, 2, 5, -1}}},
        {"symmetric", SPARSE_PROP_SYMMETRIC, {{0, 0, 3, 1}, {0, 1, 1, -1}, {1, 1, 4, 0}, {1, 2, 0, 2}, {2, 2, 5, 0}}},
        {"hermitian", SPARSE_PROP_HERMITIAN, {{0, 0, 3, 0}, {0, 1, 1, -1}, {1, 1, 4, 0}, {1, 2, 0, 2}, {2, 2, 5, 0}}},
        {"lower", SPARSE_PROP_LOWER, {{0, 0, 3, 1}, {1, 0, 1, -1}, {1, 1, 4, 0}, {2, 1, 0, 2}, {2, 2, 5, 0}}},
        {"upper", SPARSE_PROP_UPPER, {{0, 0, 3, 1}, {0, 1, 1, -1}, {1, 1, 4, 0}, {1, 2, 0, 2}, {2, 2, 5, 0}}},
    };
    const uint64_t k = 2;
    // Two columns of order 3: the first is (1, -2 + i, 0.5 - i), the second (2 + 0.5i, 3i, -1).
    const std::vector<double> xr = {1, -2, 0.5, 2, 0, -1}, xi = {0, 1, -1, 0.5, 3, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = makeComplex(3, 3, c.entries, c.prop);
        std::vector<double> br, bi;
        applyComplex(a.get(), xr, xi, &br, &bi, k);
        ASSERT_EQ(sparseLuSolveComplex(a.get(), br.data(), bi.data(), k), 0);
        for (uint64_t i = 0; i < xr.size(); ++i) {
            EXPECT_NEAR(br[i], xr[i], 1e-12) << i;
            EXPECT_NEAR(bi[i], xi[i], 1e-12) << i;
        }
    }
}

TEST(SparseLuComplex, RealValuedSystemKeepsZeroImaginaryParts) {
    auto a = makeComplex(2, 2, {{0, 0, 2, 0}, {0, 1, 1, 0}, {1, 1, 4, 0}});
    // Back substitution gives 8 / 4 = 2 and then (3 - 2) / 2 = 0.5. The imaginary parts are
    // compared exactly, since sums and products of zeros leave nothing to round.
    std::vector<double> re = {3, 8}, im = {0, 0};
    ASSERT_EQ(sparseLuSolveComplex(a.get(), re.data(), im.data(), 1), 0);
    EXPECT_NEAR(re[0], 0.5, 1e-15);
    EXPECT_NEAR(re[1], 2.0, 1e-15);
    EXPECT_EQ(im[0], 0.0);
    EXPECT_EQ(im[1], 0.0);
    // Column 1 has no entries, so no pivot can be found for it.
    auto singular = makeComplex(2, 2, {{0, 0, 1, 1}, {1, 0, 2, 0}});
    EXPECT_EQ(sparseLuSolveComplex(singular.get(), re.data(), im.data(), 1), SPARSE_ERR_SINGULAR);
}

} // namespace

namespace {

// A random n x n matrix of about `perRow` entries a row plus a diagonal of moderate size, so that the
// factorisation pivots; the product L U is formed sparsely, so large orders stay cheap.
SparsePtr randomSparse(uint64_t n, uint64_t perRow, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<uint64_t> col(0, n - 1);
    std::vector<Entry> e;
    for (uint64_t i = 0; i < n; ++i) {
        e.push_back({i, i, 2.0 + u(g)});
        // Braces evaluate the two draws from left to right, so the column is drawn before the
        // value; as plain function arguments their order would be open. A column may repeat or hit
        // the diagonal, so a row has at most perRow + 1 distinct positions.
        for (uint64_t k = 0; k < perRow; ++k) e.push_back({i, col(g), u(g)});
    }
    return makeReal(n, n, e);
}

// Does the work of expectFactorsOf for large orders: the sparse product replaces the dense one,
// which at n = 1000 would take 10^9 multiply-adds.
void expectSparseProductIs(SparseMatrix* a) {
    SparseMatrix *l = nullptr, *u = nullptr;
    ASSERT_EQ(sparseLuFactor(a, &l, &u, 1), 0);
    SparsePtr lp(l), up(u);
    const uint64_t n = a->rows;
    for (SparseMatrix* f : {l, u})
        for (uint64_t i = 0; i < n; ++i) {
            const SparseRealVector* v = sparseSetVector(f->vectors, i);
            for (uint64_t j = 1; j < v->count; ++j) ASSERT_LT(v->indices[j - 1], v->indices[j]);
        }
    SparsePtr prod(sparseNewReal(n, n));
    ASSERT_EQ(sparseMulSparse(l, u, prod.get()), 0);
    // The product is finalised before its dense image is read.
    ASSERT_EQ(sparseFinalize(prod.get()), 0);
    const auto got = denseOf(prod.get()), want = denseOf(a);
    double worst = 0;
    for (uint64_t i = 0; i < n * n; ++i) worst = std::max(worst, std::fabs(got[i] - want[i]));
    EXPECT_LE(worst, 1e-12);
}

} // namespace

TEST(SparseLu, RandomMatricesFactorExactly) {
    expectSparseProductIs(randomSparse(50, 3, 7).get());
    expectSparseProductIs(randomSparse(1000, 4, 8).get());
}

TEST(SparseLu, InfoStatuses) {
    // The order passed is 10. SuperLU reports a zero pivot as 1 to n and a matrix singular to
    // working precision as n + 1 = 11, so memory failures begin at 12; the cases sit on both sides
    // of that border.
    struct Case {
        int info;
        SparseStatus status;
    } const cases[] = {
        {0, 0}, {1, SPARSE_ERR_SINGULAR}, {11, SPARSE_ERR_SINGULAR}, {12, SPARSE_ERR_MEMORY},
        {-1, SPARSE_ERR_SOLVER_ARGUMENT}, {-2, SPARSE_ERR_SOLVER_ARGUMENT}, // an illegal argument is not singular
    };
    for (const Case& c : cases) EXPECT_EQ(sluInfoStatus(c.info, 10), c.status) << c.info;
}
