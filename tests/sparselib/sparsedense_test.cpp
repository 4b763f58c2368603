// Tests of dense images and submatrix extraction.
#include <gtest/gtest.h>

#include <cmath>

#include "sparsetesthelp.h"

namespace {

// 3x3 general matrix with element (i, j) = 10 * (i + 1) + (j + 1) except the zero at (1, 1).
SparsePtr sample() {
    std::vector<Entry> e;
    for (uint64_t i = 0; i < 3; ++i)
        for (uint64_t j = 0; j < 3; ++j)
            if (!(i == 1 && j == 1)) e.push_back({i, j, double(10 * (i + 1) + (j + 1))});
    return makeReal(3, 3, e);
}

std::vector<double> select(SparseMatrix* m, std::vector<double> rows, std::vector<double> cols) {
    uint64_t R = rows.empty() ? m->rows : rows.size();
    uint64_t C = cols.empty() ? m->cols : cols.size();
    std::vector<double> out(R * C, -99.0); // a sentinel that must be overwritten everywhere
    SparseStatus st = sparseToDense(m, SPARSE_BASE_ONE, rows.empty() ? nullptr : rows.data(), rows.size(),
                                    cols.empty() ? nullptr : cols.data(), cols.size(), out.data());
    if (st) return {double(-st)};
    return out;
}

} // namespace

TEST(SparseToDense, ListsSelectAndPermute) {
    auto m = sample();
    EXPECT_EQ(select(m.get(), {3, 1}, {}), (std::vector<double>{31, 32, 33, 11, 12, 13}));
    EXPECT_EQ(select(m.get(), {2}, {3, 1}), (std::vector<double>{23, 21}));
    EXPECT_EQ(select(m.get(), {}, {}), (std::vector<double>{11, 12, 13, 21, 0, 23, 31, 32, 33}));
}

TEST(SparseToDense, RepeatedIndicesFillEveryListedPosition) {
    auto m = sample();
    EXPECT_EQ(select(m.get(), {1, 1, 3}, {}), (std::vector<double>{11, 12, 13, 11, 12, 13, 31, 32, 33}));
    EXPECT_EQ(select(m.get(), {3, 1, 3}, {2, 2}), (std::vector<double>{32, 32, 12, 12, 32, 32}));
    auto sym = makeReal(2, 2, {{0, 0, 1}, {0, 1, 2}}, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(select(sym.get(), {2, 1, 1}, {1, 1}), (std::vector<double>{2, 2, 1, 1, 1, 1}));
}

TEST(SparseToDense, RefusesBadStateKindAndIndex) {
    auto m = sample();
    SparsePtr fresh(sparseNewReal(2, 2));
    double out[18];
    EXPECT_EQ(sparseToDense(fresh.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, out), SPARSE_ERR_STATE);
    EXPECT_EQ(sparseToDense(m.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, nullptr), SPARSE_ERR_NULL);
    EXPECT_EQ(sparseToDenseComplex(m.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, out), SPARSE_ERR_REAL);
    auto c = makeComplex(1, 1, {{0, 0, 1, 1}});
    EXPECT_EQ(sparseToDense(c.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, out), SPARSE_ERR_COMPLEX);
    EXPECT_EQ(sparseToDenseComplex(c.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, nullptr), SPARSE_ERR_MISSING);
    for (double bad : {0.0, 4.0, -1.0, -7.0, double(NAN), 1e300})
        EXPECT_EQ(select(m.get(), {1, bad}, {}), std::vector<double>{-SPARSE_ERR_RANGE}) << bad;
}

TEST(SparseToDense, StructureClassesShowLogicalElements) {
    auto sym = makeReal(3, 3, {{0, 0, 5}, {2, 0, 7}, {1, 2, 1}}, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(denseOf(sym.get()), (std::vector<double>{5, 0, 7, 0, 0, 1, 7, 1, 0}));
    auto lower = makeReal(3, 3, {{1, 0, 2}, {2, 1, 3}, {2, 2, 4}}, SPARSE_PROP_LOWER);
    EXPECT_EQ(denseOf(lower.get()), (std::vector<double>{0, 0, 0, 2, 0, 0, 0, 3, 4}));
    auto upper = makeReal(2, 2, {{0, 1, 2}, {0, 0, 1}}, SPARSE_PROP_UPPER);
    EXPECT_EQ(denseOf(upper.get()), (std::vector<double>{1, 2, 0, 0}));
    auto herm = makeComplex(2, 2, {{0, 0, 3, 0}, {1, 0, 1, 2}}, SPARSE_PROP_HERMITIAN);
    EXPECT_EQ(denseOf(herm.get()), (std::vector<double>{3, 1, 1, 0, 0, -2, 2, 0}));
    auto csym = makeComplex(2, 2, {{1, 1, 3, 4}, {0, 1, 1, 2}}, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(denseOf(csym.get()), (std::vector<double>{0, 1, 1, 3, 0, 2, 2, 4}));
}

TEST(SparseToDense, CompactsAnAssemblingMatrix) {
    SparsePtr m(sparseNewReal(1, 3));
    sparseSetElement(m.get(), 1, 0, 2);
    sparseSetElement(m.get(), 2, 0, 0);
    sparseSetElement(m.get(), 3, 0, 2);
    double out[3];
    ASSERT_EQ(sparseToDense(m.get(), SPARSE_BASE_ZERO, nullptr, 0, nullptr, 0, out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(sparseSetVector(m->vectors, 0)->count, 2u);
}

TEST(SparseExtract, SelectsIntoNewMatrix) {
    auto m = sample();
    double rows[] = {2};
    double cols[] = {1, 3};
    SparsePtr t(sparseNewReal(1, 2));
    ASSERT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 1, cols, 2, t.get()), 0);
    EXPECT_EQ(sparseGetState(t.get()), SPARSE_STATE_ASSEMBLING);
    sparseFinalize(t.get());
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{21, 23}));

    auto zeros = makeReal(3, 3, {});
    SparsePtr z(sparseNewReal(1, 2));
    ASSERT_EQ(sparseExtract(zeros.get(), SPARSE_BASE_ONE, rows, 1, cols, 2, z.get()), 0);
    EXPECT_EQ(sparseGetState(z.get()), SPARSE_STATE_ASSEMBLING);
}

TEST(SparseExtract, RepeatedIndicesSizeFromFullLists) {
    auto m = sample();
    double rows[] = {3, 3, 1};
    SparsePtr distinctSized(sparseNewReal(2, 3));
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, distinctSized.get()), SPARSE_ERR_CONFORM);
    SparsePtr t(sparseNewReal(3, 3));
    ASSERT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, t.get()), 0);
    sparseFinalize(t.get());
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{31, 32, 33, 31, 32, 33, 11, 12, 13}));
}

TEST(SparseExtract, Checks) {
    auto m = sample();
    double rows[] = {1, 2, 3};
    SparsePtr small(sparseNewReal(2, 2));
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, small.get()), SPARSE_ERR_CONFORM);
    SparsePtr classed(sparseNewReal(3, 3));
    sparseSetProperty(classed.get(), SPARSE_PROP_UPPER);
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, classed.get()), SPARSE_ERR_TARGET_CLASS);
    SparsePtr ctarget(sparseNewComplex(3, 3));
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, ctarget.get()), SPARSE_ERR_COMPLEX);
    auto done = makeReal(3, 3, {});
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, rows, 3, nullptr, 0, done.get()), SPARSE_ERR_STATE);
    double bad[] = {1, NAN, 3};
    SparsePtr t(sparseNewReal(3, 3));
    EXPECT_EQ(sparseExtract(m.get(), SPARSE_BASE_ONE, bad, 3, nullptr, 0, t.get()), SPARSE_ERR_RANGE);
    EXPECT_EQ(sparseGetState(t.get()), SPARSE_STATE_NEW); // untouched

    auto herm = makeComplex(2, 2, {{0, 1, 1, 2}}, SPARSE_PROP_HERMITIAN);
    SparsePtr ct(sparseNewComplex(2, 2));
    ASSERT_EQ(sparseExtractComplex(herm.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, ct.get()), 0);
    sparseFinalize(ct.get());
    EXPECT_EQ(denseOf(ct.get()), (std::vector<double>{0, 1, 1, 0, 0, 2, -2, 0}));
    SparsePtr cclassed(sparseNewComplex(2, 2));
    sparseSetProperty(cclassed.get(), SPARSE_PROP_UPPER);
    EXPECT_EQ(sparseExtractComplex(herm.get(), SPARSE_BASE_ONE, nullptr, 0, nullptr, 0, cclassed.get()),
              SPARSE_ERR_CLASS);
}
