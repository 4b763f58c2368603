// Tests of the direct-solve layer over UMFPACK and CHOLMOD, and of the sparse times dense product:
// every type, several right-hand sides, the upper triangle rule, complex systems, singular matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "sparselib/sparsedirect.h"
#include "sparselib/sparseproduct.h"
#include "sparsetesthelp.h"

namespace {

// The column-order n x k right-hand sides of the solution x (columns of distinct values).
std::vector<double> rhsOf(SparseMatrix* a, const std::vector<double>& x, uint64_t k) {
    const uint64_t n = a->rows;
    const auto d = denseOf(a);
    std::vector<double> b(n * k, 0.0);
    for (uint64_t c = 0; c < k; ++c)
        for (uint64_t i = 0; i < n; ++i)
            for (uint64_t j = 0; j < n; ++j) b[c * n + i] += d[i * n + j] * x[c * n + j];
    return b;
}

std::vector<Entry> spdEntries() { // [[4,1,0],[1,3,1],[0,1,2]]
    return {{0, 0, 4}, {0, 1, 1}, {1, 0, 1}, {1, 1, 3}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}};
}

} // namespace

TEST(SparseDirect, EveryTypeSolvesSeveralRightHandSides) {
    auto spd = makeReal(3, 3, spdEntries());
    auto nonsym = makeReal(3, 3, {{0, 0, 2}, {0, 2, 1}, {1, 0, -1}, {1, 1, 3}, {2, 1, 1}, {2, 2, 4}});
    const std::vector<double> x = {1, 2, 3, -1, 0.5, 4, 0, 0, 7};
    struct Case {
        SparseMatrix* a;
        int32_t type;
    } const cases[] = {{nonsym.get(), SPARSE_DIRECT_NONSYMMETRIC},
                       {spd.get(), SPARSE_DIRECT_NONSYMMETRIC},
                       {spd.get(), SPARSE_DIRECT_SPD},
                       {spd.get(), SPARSE_DIRECT_SYMMETRIC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto b = rhsOf(c.a, x, 3);
        ASSERT_EQ(sparseDirectSolve(c.a, c.type, b.data(), 3), 0);
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(b[i], x[i], 1e-12) << i;
    }
}

TEST(SparseDirect, SymmetricTypesReadTheUpperTriangleOnly) {
    auto spd = makeReal(3, 3, spdEntries());
    auto upper = makeReal(3, 3, {{0, 0, 4}, {0, 1, 1}, {1, 0, -50}, {1, 1, 3}, {1, 2, 1}, {2, 0, 9}, {2, 2, 2}});
    auto symClass = makeReal(3, 3, {{0, 0, 4}, {0, 1, 1}, {1, 1, 3}, {1, 2, 1}, {2, 2, 2}}, SPARSE_PROP_SYMMETRIC);
    const std::vector<double> x = {1, -2, 3};
    for (int32_t type : {SPARSE_DIRECT_SPD, SPARSE_DIRECT_SYMMETRIC})
        for (SparseMatrix* a : {upper.get(), symClass.get()}) {
            auto b = rhsOf(spd.get(), x, 1);
            ASSERT_EQ(sparseDirectSolve(a, type, b.data(), 1), 0);
            for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-12);
        }
}

TEST(SparseDirect, ComplexSystems) {
    auto a = makeComplex(2, 2, {{0, 0, 1, 1}, {0, 1, 2, 0}, {1, 1, 0, -3}});
    // x = (1 + 2i, -1 + i): b = A x
    std::vector<double> re = {1 * 1 - 1 * 2 + 2 * -1, 0 * -1 - -3 * 1};
    std::vector<double> im = {1 * 2 + 1 * 1 + 2 * 1, 0 * 1 + -3 * -1};
    ASSERT_EQ(sparseDirectSolveComplex(a.get(), re.data(), im.data(), 1), 0);
    EXPECT_NEAR(re[0], 1, 1e-12);
    EXPECT_NEAR(im[0], 2, 1e-12);
    EXPECT_NEAR(re[1], -1, 1e-12);
    EXPECT_NEAR(im[1], 1, 1e-12);
    auto real = makeReal(2, 2, {{0, 0, 2}, {1, 1, 4}}); // a real A on the complex path
    std::vector<double> r2 = {2, 4}, i2 = {4, 8};
    ASSERT_EQ(sparseDirectSolveComplex(real.get(), r2.data(), i2.data(), 1), 0);
    EXPECT_EQ(r2, (std::vector<double>{1, 1}));
    EXPECT_EQ(i2, (std::vector<double>{2, 2}));
}

TEST(SparseDirect, SingularAndNotPositiveDefinite) {
    auto zeroRow = makeReal(3, 3, {{0, 0, 1}, {0, 1, 2}, {2, 2, 1}});
    auto indefinite = makeReal(2, 2, {{0, 0, 1}, {0, 1, 2}, {1, 0, 2}, {1, 1, 1}});
    auto zeroPivot = makeReal(2, 2, {{0, 1, 1}, {1, 0, 1}});
    std::vector<double> b = {1, 1, 1};
    EXPECT_EQ(sparseDirectSolve(zeroRow.get(), SPARSE_DIRECT_NONSYMMETRIC, b.data(), 1), SPARSE_ERR_SINGULAR);
    EXPECT_EQ(sparseDirectSolve(indefinite.get(), SPARSE_DIRECT_SPD, b.data(), 1), SPARSE_ERR_SINGULAR);
    EXPECT_EQ(sparseDirectSolve(zeroPivot.get(), SPARSE_DIRECT_SYMMETRIC, b.data(), 1), SPARSE_ERR_SINGULAR);
    std::vector<double> re = {1, 1, 1}, im = {0, 0, 0};
    EXPECT_EQ(sparseDirectSolveComplex(zeroRow.get(), re.data(), im.data(), 1), SPARSE_ERR_SINGULAR);
    // Both symmetric types promise a positive definite matrix: LDL' refuses a negative pivot too.
    std::vector<double> c = {3, 3};
    EXPECT_EQ(sparseDirectSolve(indefinite.get(), SPARSE_DIRECT_SYMMETRIC, c.data(), 1), SPARSE_ERR_SINGULAR);
    // Rank 2: after UMFPACK's row scaling the last pivot is a rounding error, not an exact zero.
    auto rankTwo = makeReal(3, 3, {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 0, 4}, {1, 1, 5}, {1, 2, 6},
                                   {2, 0, 7}, {2, 1, 8}, {2, 2, 9}});
    std::vector<double> d = {1, 0, 0};
    EXPECT_EQ(sparseDirectSolve(rankTwo.get(), SPARSE_DIRECT_NONSYMMETRIC, d.data(), 1), SPARSE_ERR_SINGULAR);
}

TEST(SparseTimesDense, SymmetricMatrixIsExpanded) {
    // diagonal (1, 1) and the stored (1, 2) = 2 of a symmetric matrix, times the identity
    auto a = makeReal(2, 2, {{0, 0, 1}, {1, 1, 1}, {0, 1, 2}}, SPARSE_PROP_SYMMETRIC);
    const std::vector<double> eye = {1, 0, 0, 1};
    std::vector<double> c(4, -1.0);
    ASSERT_EQ(sparseTimesDense(a.get(), eye.data(), 2, c.data()), 0);
    EXPECT_EQ(c, (std::vector<double>{1, 2, 2, 1}));
    auto wide = makeReal(2, 3, {{0, 2, 5}, {1, 0, 1}});
    const std::vector<double> b = {1, 2, 3, 4, 5, 6}; // 3 x 2
    std::vector<double> d(4, -1.0);
    ASSERT_EQ(sparseTimesDense(wide.get(), b.data(), 2, d.data()), 0);
    EXPECT_EQ(d, (std::vector<double>{25, 30, 1, 2}));
}

// The symmetry the symmetric solves and factorisations ask of a matrix, element against mirror.
TEST(SparseSymmetry, MirrorsWithinRounding) {
    const double nan = NAN;
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        int32_t prop; // a class property, 0 for none
        SparseStatus want;
    } const cases[] = {
        {"symmetric", {{0, 0, 4}, {0, 1, 1}, {1, 0, 1}, {1, 1, 3}}, 0, 0},
        {"held as one half", {{0, 0, 4}, {0, 1, 1}, {1, 1, 3}}, SPARSE_PROP_SYMMETRIC, 0},
        {"rounding", {{0, 0, 4}, {0, 1, 1}, {1, 0, 1 + 1e-14}, {1, 1, 3}}, 0, 0},
        {"small against the diagonal", {{0, 0, 1e10}, {0, 1, 1e-5}, {1, 0, 0}, {1, 1, 1}}, 0, 0},
        {"unsymmetric", {{0, 0, 4}, {0, 1, 1}, {1, 0, 2}, {1, 1, 3}}, 0, SPARSE_ERR_NOT_SYMMETRIC},
        {"mirror missing", {{0, 0, 4}, {1, 0, 2}, {1, 1, 3}}, 0, SPARSE_ERR_NOT_SYMMETRIC},
        {"lower class", {{0, 0, 4}, {1, 0, 2}, {1, 1, 3}}, SPARSE_PROP_LOWER, SPARSE_ERR_NOT_SYMMETRIC},
        {"NaN left to the factor", {{0, 0, 4}, {0, 1, nan}, {1, 0, 2}, {1, 1, 3}}, 0, 0},
    };
    for (const Case& c : cases) {
        auto a = makeReal(2, 2, c.entries, c.prop);
        EXPECT_EQ(sparseSymmetryTest(a.get()), c.want) << c.name;
    }
    auto cx = makeComplex(1, 1, {{0, 0, 1, 1}});
    EXPECT_EQ(sparseSymmetryTest(cx.get()), SPARSE_ERR_COMPLEX);
}

// Mirrors met across several rows: an element above the diagonal whose mirror is missing may lie
// before, between or after those that have one.
TEST(SparseSymmetry, MirrorsAcrossRows) {
    const std::vector<Entry> diagonal = {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}, {3, 3, 4}};
    const auto with = [&](std::vector<Entry> off) {
        off.insert(off.end(), diagonal.begin(), diagonal.end());
        return off;
    };
    const struct {
        const char* name;
        std::vector<Entry> entries;
        SparseStatus want;
    } cases[] = {
        {"gaps on both sides", with({{0, 2, 1}, {2, 0, 1}, {1, 3, 2}, {3, 1, 2}, {0, 3, 5}, {3, 0, 5}}), 0},
        {"unmirrored between mirrored", with({{0, 1, 1}, {1, 0, 1}, {0, 2, 1}, {0, 3, 1}, {3, 0, 1}}),
         SPARSE_ERR_NOT_SYMMETRIC},
        {"unmirrored last in its row", with({{0, 1, 1}, {1, 0, 1}, {1, 3, 1}}), SPARSE_ERR_NOT_SYMMETRIC},
        {"unmirrored below", with({{0, 1, 1}, {1, 0, 1}, {3, 2, 1}}), SPARSE_ERR_NOT_SYMMETRIC},
        {"unmirrored within rounding of the diagonal", with({{0, 2, 1e-12}, {1, 3, 2}, {3, 1, 2}}), 0},
        {"mirror differs in the last row", with({{0, 3, 1}, {3, 0, 1}, {2, 3, 1}, {3, 2, 1.5}}),
         SPARSE_ERR_NOT_SYMMETRIC},
    };
    for (const auto& c : cases) {
        auto a = makeReal(4, 4, c.entries, 0);
        EXPECT_EQ(sparseSymmetryTest(a.get()), c.want) << c.name;
    }
}
