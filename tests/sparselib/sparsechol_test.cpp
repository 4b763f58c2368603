// Tests of the library's own sparse Cholesky and LDL': small and diagonal cases, the lower-triangle
// rule, structure classes, growth of the row-list pool, the order of the result rows and bad pivots.
#include <gtest/gtest.h>

#include <cmath>

#include "sparselib/sparsechol.h"
#include "sparsetesthelp.h"

namespace {

// Dense Cholesky of the symmetric matrix given by the lower triangle of a (row order).
std::vector<double> denseCholesky(const std::vector<double>& a, uint64_t n) {
    std::vector<double> l(n * n, 0.0);
    for (uint64_t j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (uint64_t k = 0; k < j; ++k) d -= l[j * n + k] * l[j * n + k];
        l[j * n + j] = std::sqrt(d);
        for (uint64_t i = j + 1; i < n; ++i) {
            double s = a[i * n + j];
            for (uint64_t k = 0; k < j; ++k) s -= l[i * n + k] * l[j * n + k];
            l[i * n + j] = s / l[j * n + j];
        }
    }
    return l;
}

void expectNear(const std::vector<double>& got, const std::vector<double>& want, double tol) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << i;
}

// Rows ascend; in L of the LDL' form the unit diagonal is the last entry of each row.
void expectRowsSorted(SparseMatrix* m, bool unitLast) {
    for (uint64_t i = 0; i < m->rows; ++i) {
        const SparseRealVector* v = sparseSetVector(m->vectors, i);
        for (uint64_t j = 1; j < v->count; ++j) EXPECT_LT(v->indices[j - 1], v->indices[j]);
        if (unitLast) {
            ASSERT_GE(v->count, 1u);
            EXPECT_EQ(v->indices[v->count - 1], i);
            EXPECT_EQ(v->values[v->count - 1], 1.0);
        }
    }
}

// An SPD band matrix of order n with half-bandwidth w and a far corner entry: its factor fills in well
// past the pool's first 1000 entries.
std::vector<Entry> filledSpd(uint64_t n, uint64_t w) {
    std::vector<Entry> e;
    for (uint64_t i = 0; i < n; ++i) {
        e.push_back({i, i, double(4 * w)});
        for (uint64_t k = 1; k <= w && i + k < n; ++k) {
            e.push_back({i, i + k, -1.0 / double(k)});
            e.push_back({i + k, i, -1.0 / double(k)});
        }
        if (i >= 1) { // every row touches column 0: the factor fills the whole band below it
            e.push_back({i, 0, 0.01});
            e.push_back({0, i, 0.01});
        }
    }
    return e;
}

} // namespace

TEST(SparseChol, OneByOneAndDiagonal) {
    auto one = makeReal(1, 1, {{0, 0, 9}});
    SparseMatrix *l = nullptr, *d = nullptr;
    ASSERT_EQ(sparseCholesky(one.get(), &l), 0);
    EXPECT_EQ(denseOf(SparsePtr(l).get()), std::vector<double>{3});
    ASSERT_EQ(sparseLdl(one.get(), &l, &d), 0);
    SparsePtr lp(l), dp(d);
    EXPECT_EQ(denseOf(l), std::vector<double>{1});
    EXPECT_EQ(denseOf(d), std::vector<double>{9});

    auto diag = makeReal(3, 3, {{0, 0, 4}, {1, 1, 2}, {2, 2, 0.25}});
    ASSERT_EQ(sparseCholesky(diag.get(), &l), 0);
    expectNear(denseOf(SparsePtr(l).get()), {2, 0, 0, 0, std::sqrt(2.0), 0, 0, 0, 0.5}, 1e-15);
    SparseMatrix *l2 = nullptr, *d2 = nullptr;
    ASSERT_EQ(sparseLdl(diag.get(), &l2, &d2), 0);
    SparsePtr l2p(l2), d2p(d2);
    EXPECT_EQ(denseOf(l2), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(denseOf(d2), (std::vector<double>{4, 0, 0, 0, 2, 0, 0, 0, 0.25}));
}

TEST(SparseChol, OnlyTheLowerTriangleCounts) {
    // Lower triangle of [[4,2,0],[2,5,1],[0,1,3]]; the entries above the diagonal say something else.
    auto sym = makeReal(3, 3, {{0, 0, 4}, {1, 0, 2}, {1, 1, 5}, {2, 1, 1}, {2, 2, 3}, {0, 1, 2}, {1, 2, 1}});
    auto skew = makeReal(3, 3, {{0, 0, 4}, {1, 0, 2}, {1, 1, 5}, {2, 1, 1}, {2, 2, 3}, {0, 1, -7}, {0, 2, 9}});
    auto lowerClass = makeReal(3, 3, {{0, 0, 4}, {1, 0, 2}, {1, 1, 5}, {2, 1, 1}, {2, 2, 3}}, SPARSE_PROP_LOWER);
    auto symClass = makeReal(3, 3, {{0, 0, 4}, {0, 1, 2}, {1, 1, 5}, {1, 2, 1}, {2, 2, 3}}, SPARSE_PROP_SYMMETRIC);
    const auto want = denseCholesky(denseOf(sym.get()), 3);
    for (SparseMatrix* a : {sym.get(), skew.get(), lowerClass.get(), symClass.get()}) {
        SparseMatrix* l = nullptr;
        ASSERT_EQ(sparseCholesky(a, &l), 0);
        SparsePtr lp(l);
        expectNear(denseOf(l), want, 1e-14);
        expectRowsSorted(l, false);
    }
}

TEST(SparseChol, PoolGrowthLeavesTheResultUnchanged) {
    const uint64_t n = 120;
    auto a = makeReal(n, n, filledSpd(n, 6));
    SparseMatrix* l = nullptr;
    ASSERT_EQ(sparseCholesky(a.get(), &l), 0);
    SparsePtr lp(l);
    EXPECT_GT(cholRowListsLastCapacity(), CHOL_POOL_START);
    EXPECT_GT(l->vectors->total, uint64_t(CHOL_POOL_START));
    expectNear(denseOf(l), denseCholesky(denseOf(a.get()), n), 1e-12);
    expectRowsSorted(l, false);

    SparseMatrix *ll = nullptr, *d = nullptr;
    ASSERT_EQ(sparseLdl(a.get(), &ll, &d), 0);
    SparsePtr llp(ll), dp(d);
    expectRowsSorted(ll, true);
    // L D^(1/2) is the Cholesky factor.
    auto ld = denseOf(ll);
    const auto dd = denseOf(d);
    for (uint64_t i = 0; i < n; ++i)
        for (uint64_t j = 0; j < n; ++j) ld[i * n + j] *= std::sqrt(dd[j * n + j]);
    expectNear(ld, denseOf(l), 1e-12);
}

TEST(SparseChol, BadPivotsAreSingular) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        SparseStatus chol, ldl;
    } const cases[] = {
        {"indefinite", {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}, {1, 1, 1}}, SPARSE_ERR_SINGULAR, 0},
        {"zero pivot", {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}}, SPARSE_ERR_SINGULAR, SPARSE_ERR_SINGULAR},
        {"no diagonal entry", {{0, 0, 1}}, SPARSE_ERR_SINGULAR, SPARSE_ERR_SINGULAR},
        {"negative definite", {{0, 0, -4}, {1, 1, -1}}, SPARSE_ERR_SINGULAR, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = makeReal(2, 2, c.entries);
        SparseMatrix *l = nullptr, *d = nullptr;
        EXPECT_EQ(sparseCholesky(a.get(), &l), c.chol);
        SparsePtr lp(l);
        SparseMatrix* l2 = nullptr;
        EXPECT_EQ(sparseLdl(a.get(), &l2, &d), c.ldl);
        SparsePtr l2p(l2), dp(d);
        if (c.ldl == 0) { // finite factors of an indefinite matrix
            for (double v : denseOf(l2)) EXPECT_TRUE(std::isfinite(v));
        } else {
            EXPECT_EQ(l2, nullptr);
        }
    }
}

TEST(SparseChol, RefusedArguments) {
    SparseMatrix *l = nullptr, *d = nullptr;
    EXPECT_EQ(sparseCholesky(nullptr, &l), SPARSE_ERR_NULL);
    auto wide = makeReal(2, 3, {{0, 0, 1}});
    EXPECT_EQ(sparseCholesky(wide.get(), &l), SPARSE_ERR_CONFORM);
    auto cplx = makeComplex(1, 1, {{0, 0, 1, 1}});
    EXPECT_EQ(sparseLdl(cplx.get(), &l, &d), SPARSE_ERR_COMPLEX);
}
