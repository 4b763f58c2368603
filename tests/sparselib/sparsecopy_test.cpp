// Tests of copy, placement, transposition, concatenation and scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sparselib/sparsecopy.h"
#include "sparsetesthelp.h"

namespace {

SparsePtr transposed(SparseMatrix* src, int32_t op, int32_t classProp = 0) {
    SparsePtr t(sparseIsComplex(src) ? sparseNewComplex(src->rows, src->cols) : sparseNewReal(src->rows, src->cols));
    if (classProp) sparseSetProperty(t.get(), classProp);
    SparseStatus st = sparseIsComplex(src) ? sparseTransposeIntoComplex(op, src, t.get())
                                           : sparseTransposeInto(op, src, t.get());
    EXPECT_EQ(st, 0);
    EXPECT_EQ(sparseFinalize(t.get()), 0);
    return t;
}

} // namespace

TEST(SparseTranspose, GeneralRealTransposeAndCopy) {
    auto m = makeReal(2, 3, {{0, 2, 1}, {1, 0, 2}, {0, 0, 3}, {1, 2, 4}});
    auto t = transposed(m.get(), SPARSE_OP_TRANS);
    EXPECT_EQ(t->rows, 3u);
    EXPECT_EQ(t->cols, 2u);
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{3, 2, 0, 0, 1, 4}));
    for (uint64_t v = 0; v < 3; ++v) {
        auto* vec = sparseSetVector(t->vectors, v);
        EXPECT_TRUE(std::is_sorted(vec->indices, vec->indices + vec->count));
    }
    auto c = transposed(m.get(), SPARSE_OP_NONE);
    EXPECT_EQ(denseOf(c.get()), denseOf(m.get()));
}

TEST(SparseTranspose, TriangularOnlySwapsClass) {
    auto up = makeReal(3, 3, {{0, 1, 2}, {1, 2, 3}, {0, 0, 1}}, SPARSE_PROP_UPPER);
    auto lo = transposed(up.get(), SPARSE_OP_TRANS, SPARSE_PROP_UPPER);
    EXPECT_EQ(sparseClass(lo.get()), SPARSE_LOWER);
    auto before = tripletsOf(up.get());
    auto after = tripletsOf(lo.get());
    ASSERT_EQ(before.size(), after.size());
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(std::get<0>(before[k]), std::get<0>(after[k]));
        EXPECT_EQ(std::get<1>(before[k]), std::get<2>(after[k]));
        EXPECT_EQ(std::get<2>(before[k]), std::get<1>(after[k]));
    }
}

TEST(SparseTranspose, ComplexConjugateTranspose) {
    auto m = makeComplex(2, 2, {{0, 1, 1, 2}});
    EXPECT_EQ(denseOf(transposed(m.get(), SPARSE_OP_CONJ_TRANS).get()), (std::vector<double>{0, 0, 1, 0, 0, 0, -2, 0}));
    EXPECT_EQ(denseOf(transposed(m.get(), SPARSE_OP_TRANS).get()), (std::vector<double>{0, 0, 1, 0, 0, 0, 2, 0}));
    auto up = makeComplex(2, 2, {{0, 1, 1, 2}, {1, 1, 3, 4}}, SPARSE_PROP_UPPER);
    auto t = transposed(up.get(), SPARSE_OP_CONJ_TRANS, SPARSE_PROP_UPPER);
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{0, 0, 1, 3, 0, 0, -2, -4}));
}

TEST(SparseTranspose, InPlaceRefusesFinalisedAndWrongKind) {
    auto m = makeReal(2, 2, {{0, 1, 1}});
    EXPECT_EQ(sparseTransposeInPlace(SPARSE_OP_TRANS, m.get()), SPARSE_ERR_STATE);
    EXPECT_EQ(sparseTransposeInPlaceComplex(SPARSE_OP_TRANS, m.get()), SPARSE_ERR_REAL);
    auto c = makeComplex(2, 2, {{0, 1, 1, 1}});
    EXPECT_EQ(sparseTransposeInPlace(SPARSE_OP_TRANS, c.get()), SPARSE_ERR_COMPLEX);
    EXPECT_EQ(sparseTransposeInPlace(SPARSE_OP_TRANS, nullptr), SPARSE_ERR_NULL);
}

TEST(SparsePlace, SymmetricIntoGeneralStoresBothHalves) {
    auto sym = makeReal(2, 2, {{0, 0, 1}, {1, 1, 2}, {0, 1, 3}}, SPARSE_PROP_SYMMETRIC);
    SparsePtr t(sparseNewReal(2, 4));
    ASSERT_EQ(sparsePlace(SPARSE_OP_NONE, 1.0, sym.get(), t.get(), 0, 2), 0);
    sparseFinalize(t.get());
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{0, 0, 1, 3, 0, 0, 3, 2}));
    SparsePtr small(sparseNewReal(2, 3));
    EXPECT_EQ(sparsePlace(SPARSE_OP_NONE, 1.0, sym.get(), small.get(), 0, 2), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparsePlace(SPARSE_OP_CONJ_TRANS, 1.0, sym.get(), small.get(), 0, 0), SPARSE_ERR_OPCODE);
    EXPECT_EQ(sparsePlace(SPARSE_OP_NONE, 1.0, sym.get(), small.get(), UINT64_MAX, 0), SPARSE_ERR_CONFORM);
}

TEST(SparsePlace, ScaledTransposedPlacement) {
    auto m = makeReal(1, 2, {{0, 1, 3}});
    SparsePtr t(sparseNewReal(3, 3));
    ASSERT_EQ(sparsePlace(SPARSE_OP_TRANS, 2.0, m.get(), t.get(), 1, 1), 0);
    sparseFinalize(t.get());
    EXPECT_EQ(denseOf(t.get()), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 6, 0}));
}

TEST(SparsePlace, HermitianIntoGeneralConjugatesTheMirror) {
    auto h = makeComplex(2, 2, {{0, 1, 1, 2}, {0, 0, 5, 0}}, SPARSE_PROP_HERMITIAN);
    SparsePtr t(sparseNewComplex(2, 2));
    ASSERT_EQ(sparseCopyComplex(t.get(), h.get()), 0);
    sparseFinalize(t.get());
    EXPECT_EQ(denseOf(t.get()), denseOf(h.get()));
}

TEST(SparseConcat, HorizontalAndVertical) {
    auto a = makeReal(2, 2, {{0, 0, 1}, {1, 1, 2}});
    auto b = makeReal(2, 1, {{1, 0, 3}});
    SparsePtr narrow(sparseNewReal(2, 2));
    EXPECT_EQ(sparseHCat(a.get(), b.get(), narrow.get()), SPARSE_ERR_CONFORM);
    SparsePtr h(sparseNewReal(2, 3));
    ASSERT_EQ(sparseHCat(a.get(), b.get(), h.get()), 0);
    sparseFinalize(h.get());
    EXPECT_EQ(denseOf(h.get()), (std::vector<double>{1, 0, 0, 0, 2, 3}));

    auto c = makeReal(1, 2, {{0, 1, 4}});
    SparsePtr v(sparseNewReal(1, 1));
    ASSERT_EQ(sparseVCat(a.get(), c.get(), v.get()), 0);
    EXPECT_EQ(v->rows, 3u);
    EXPECT_EQ(v->cols, 2u);
    EXPECT_EQ(sparseGetState(v.get()), SPARSE_STATE_FINAL);
    EXPECT_EQ(sparseGetProperty(v.get(), SPARSE_PROP_NNZ), 3u);
    EXPECT_EQ(denseOf(v.get()), (std::vector<double>{1, 0, 0, 2, 0, 4}));
    EXPECT_EQ(sparseVCat(a.get(), b.get(), v.get()), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseVCat(a.get(), c.get(), nullptr), SPARSE_ERR_MEMORY);

    auto ca = makeComplex(1, 1, {{0, 0, 1, 1}});
    auto cb = makeComplex(1, 1, {{0, 0, 2, -1}});
    SparsePtr cv(sparseNewComplex(2, 1));
    ASSERT_EQ(sparseVCatComplex(SPARSE_OP_NONE, 1, 0, ca.get(), SPARSE_OP_NONE, 1, 0, cb.get(), cv.get()), 0);
    sparseFinalize(cv.get());
    EXPECT_EQ(denseOf(cv.get()), (std::vector<double>{1, 2, 1, -1}));
}

TEST(SparseScale, OneIsIdentityZeroKeepsExplicitZeros) {
    auto m = makeReal(2, 2, {{0, 0, NAN}, {1, 1, 2}}, SPARSE_PROP_UPPER);
    auto p = makeReal(1, 2, {{0, 1, 3}});
    ASSERT_EQ(sparseScale(1.0, m.get()), 0);
    EXPECT_TRUE(std::isnan(m->diag[0]));
    ASSERT_EQ(sparseScale(0.0, p.get()), 0);
    EXPECT_EQ(sparseSetVector(p->vectors, 0)->count, 1u);
    EXPECT_EQ(sparseSetVector(p->vectors, 0)->values[0], 0.0);
    ASSERT_EQ(sparseScale(3.0, m.get()), 0);
    EXPECT_EQ(m->diag[1], 6.0);
}
