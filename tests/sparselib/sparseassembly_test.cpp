// Tests of element stores, block stores, replacement and triplet import and export.
#include <gtest/gtest.h>

#include <cmath>

#include "sparsetesthelp.h"

// Even a skipped zero moves the new matrix into the assembling state.
TEST(SparseAssembly, ZerosAreSkippedNaNIsStored) {
    SparsePtr m(sparseNewReal(2, 2));
    EXPECT_EQ(sparseSetElement(m.get(), 0.0, 0, 0), 0);
    EXPECT_EQ(sparseGetState(m.get()), SPARSE_STATE_ASSEMBLING);
    // Negative zero compares equal to zero and is skipped too, while NaN compares unequal to it
    // and must be kept.
    EXPECT_EQ(sparseSetElement(m.get(), -0.0, 1, 1), 0);
    EXPECT_EQ(m->vectors->total, 0u);
    EXPECT_EQ(sparseSetElement(m.get(), NAN, 1, 1), 0);
    EXPECT_EQ(m->vectors->total, 1u);
}

TEST(SparseAssembly, SetterChecks) {
    SparsePtr m(sparseNewReal(2, 2));
    SparsePtr c(sparseNewComplex(2, 2));
    EXPECT_EQ(sparseSetElement(nullptr, 1, 0, 0), SPARSE_ERR_NULL);
    EXPECT_EQ(sparseSetElement(c.get(), 1, 0, 0), SPARSE_ERR_COMPLEX);
    EXPECT_EQ(sparseSetElementComplex(m.get(), 1, 0, 0, 0), SPARSE_ERR_REAL);
    EXPECT_EQ(sparseSetElement(m.get(), 1, 2, 0), SPARSE_ERR_RANGE);
    EXPECT_EQ(sparseSetElement(m.get(), 1, 0, 2), SPARSE_ERR_RANGE);
    // The same indices are in range, so after finalising only the state can be the reason for the
    // refusal.
    sparseFinalize(m.get());
    EXPECT_EQ(sparseSetElement(m.get(), 1, 0, 0), SPARSE_ERR_STATE);
}

// Stores to one position add up. The count of nonzero diagonal elements has to fall again when a
// sum reaches zero, here 2 + (-2), or the export would list an empty element.
TEST(SparseAssembly, DiagonalAccumulatesAndCancels) {
    SparsePtr m(sparseNewReal(3, 3));
    sparseSetProperty(m.get(), SPARSE_PROP_SYMMETRIC);
    sparseSetElement(m.get(), 2.0, 1, 1);
    EXPECT_EQ(m->nzDiag, 1u);
    sparseSetElement(m.get(), -2.0, 1, 1);
    EXPECT_EQ(m->nzDiag, 0u);
    sparseFinalize(m.get());
    EXPECT_TRUE(tripletsOf(m.get()).empty());
}

TEST(SparseAssembly, ClassPlacesElements) {
    SparsePtr lower(sparseNewReal(2, 2));
    sparseSetProperty(lower.get(), SPARSE_PROP_LOWER);
    EXPECT_EQ(sparseSetElement(lower.get(), 4.0, 1, 0), 0);
    // A lower matrix is kept by columns: row 1, column 0 lands in vector 0 with index 1.
    auto* v0 = sparseSetVector(lower->vectors, 0);
    ASSERT_EQ(v0->count, 1u);
    EXPECT_EQ(v0->indices[0], 1u);
    EXPECT_EQ(sparseSetElement(lower.get(), 4.0, 0, 1), SPARSE_ERR_RANGE);

    SparsePtr upper(sparseNewReal(2, 2));
    sparseSetProperty(upper.get(), SPARSE_PROP_UPPER);
    EXPECT_EQ(sparseSetElement(upper.get(), 4.0, 1, 0), SPARSE_ERR_RANGE);

    SparsePtr herm(sparseNewComplex(3, 3));
    sparseSetProperty(herm.get(), SPARSE_PROP_HERMITIAN);
    // 1+2i at row 2, column 0 lies below the diagonal, so it is stored as its mirror at row 0,
    // column 2, with the imaginary part negated.
    EXPECT_EQ(sparseSetElementComplex(herm.get(), 1, 2, 2, 0), 0);
    auto* h0 = sparseSetVectorComplex(herm->vectors, 0);
    ASSERT_EQ(h0->count, 1u);
    EXPECT_EQ(h0->indices[0], 2u);
    EXPECT_EQ(h0->re[0], 1);
    EXPECT_EQ(h0->im[0], -2);
    // A Hermitian diagonal must be real, so any imaginary part other than zero is refused, NaN
    // included.
    EXPECT_EQ(sparseSetElementComplex(herm.get(), 1, 0.5, 1, 1), SPARSE_ERR_DIAG_REAL);
    EXPECT_EQ(sparseSetElementComplex(herm.get(), 1, NAN, 1, 1), SPARSE_ERR_DIAG_REAL);
    EXPECT_EQ(sparseSetElementComplex(herm.get(), 3, 0, 1, 1), 0);
    // Exactly 3 also shows that the two refused stores added nothing, since diagonal stores
    // accumulate.
    EXPECT_EQ(herm->diag[1], 3);
}

// The off-diagonal 7 is stored once but exported at both positions. Triplets are value, row,
// column, ordered by row and then column, and the base shifts only the indices.
TEST(SparseTriplets, SymmetricExportOrder) {
    auto m = makeReal(3, 3, {{0, 0, 5}, {2, 0, 7}}, SPARSE_PROP_SYMMETRIC);
    std::vector<Triplet> want = {{5, 1, 1}, {7, 1, 3}, {7, 3, 1}};
    EXPECT_EQ(tripletsOf(m.get()), want);
    std::vector<Triplet> want0 = {{5, 0, 0}, {7, 0, 2}, {7, 2, 0}};
    EXPECT_EQ(tripletsOf(m.get(), SPARSE_BASE_ZERO), want0);
}

TEST(SparseTriplets, LowerAndHermitianExport) {
    auto lower = makeReal(3, 3, {{2, 0, 4}, {1, 1, 2}}, SPARSE_PROP_LOWER);
    // Row order holds although the lower class is stored by columns, where the 4 of column 1 would
    // come before the 2 of column 2.
    std::vector<Triplet> want = {{2, 2, 2}, {4, 3, 1}};
    EXPECT_EQ(tripletsOf(lower.get()), want);

    auto herm = makeComplex(2, 2, {{0, 0, 3, 0}, {0, 1, 1, 2}}, SPARSE_PROP_HERMITIAN);
    // The count covers both halves: one diagonal element plus the stored element and its mirror.
    uint64_t n = sparseGetProperty(herm.get(), SPARSE_PROP_NNZ);
    ASSERT_EQ(n, 3u);
    std::vector<double> v(2 * n), r(n), c(n);
    ASSERT_EQ(sparseGetTripletsComplex(herm.get(), SPARSE_BASE_ONE, n, v.data(), r.data(), c.data()), 0);
    // All n real parts come first, then the n imaginary parts; the mirrored element at (2, 1) has
    // -2.
    EXPECT_EQ(v, (std::vector<double>{3, 1, 1, 0, 2, -2}));
    EXPECT_EQ(r, (std::vector<double>{1, 1, 2}));
    EXPECT_EQ(c, (std::vector<double>{1, 2, 1}));
    EXPECT_EQ(sparseGetTriplets(herm.get(), SPARSE_BASE_ONE, v.data(), r.data(), c.data()), SPARSE_ERR_COMPLEX);
}

TEST(SparseTriplets, SettersSumDuplicatesAndRefuseBadIndices) {
    SparsePtr m(sparseNewReal(2, 2));
    double v[] = {1, 2, 3};
    double r[] = {1, 1, 2};
    double c[] = {2, 2, 1};
    ASSERT_EQ(sparseSetTriplets(m.get(), 3, v, r, c, SPARSE_BASE_ONE), 0);
    sparseFinalize(m.get());
    // The first two triplets share row 1, column 2, so 1 + 2 = 3 is stored there.
    EXPECT_EQ(denseOf(m.get()), (std::vector<double>{0, 3, 3, 0}));

    // Indices arrive as doubles. With base one, 0 is below the first row and 3 is past the last;
    // NaN and 1e30 have no valid integer conversion, so the range must be tested before any cast.
    const double bad[] = {0.0, -1.0, -5.0, NAN, 3.0, 1e30};
    for (double b : bad) {
        SparsePtr t(sparseNewReal(2, 2));
        double rr[] = {1, b};
        double cc[] = {1, 1};
        EXPECT_EQ(sparseSetTriplets(t.get(), 2, v, rr, cc, SPARSE_BASE_ONE), SPARSE_ERR_RANGE) << b;
        EXPECT_EQ(t->vectors->total, 1u) << b; // the element before the failure stays
    }
    // The matrix is already finalised, yet the absent row array is what gets reported.
    EXPECT_EQ(sparseSetTriplets(m.get(), 1, v, nullptr, c, SPARSE_BASE_ONE), SPARSE_ERR_MISSING);
}

TEST(SparseAssembly, DenseBlockReservesOnceAndChecksExtent) {
    SparsePtr m(sparseNewReal(3, 4));
    double block[] = {1, 0, 2, 0, 0, 0};
    // Three columns starting at column 2 would need column 4, but the matrix ends at column 3.
    // Starting at column 1 just fits.
    EXPECT_EQ(sparseStoreDenseBlock(m.get(), block, 2, 3, 1, 2, 1, 1), SPARSE_ERR_MISSING);
    ASSERT_EQ(sparseStoreDenseBlock(m.get(), block, 2, 3, 1, 1, 1, 1), 0);
    // Room is reserved for the nonzeros only: two in the block's first row, none in its second.
    EXPECT_EQ(sparseSetVector(m->vectors, 1)->capacity, 2u);
    EXPECT_EQ(sparseSetVector(m->vectors, 2)->capacity, 0u);
    sparseFinalize(m.get());
    EXPECT_EQ(denseOf(m.get()), (std::vector<double>{0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(sparseStoreDenseBlock(m.get(), block, 1, 1, 0, 0, 1, 1), SPARSE_ERR_STATE);
    EXPECT_EQ(sparseStoreDenseBlock(m.get(), nullptr, 1, 1, 0, 0, 1, 1), SPARSE_ERR_MISSING);
    // 2 + UINT64_MAX wraps round to 1, which would pass a plain sum check against the 4 columns.
    EXPECT_EQ(sparseStoreDenseBlock(m.get(), block, 1, UINT64_MAX, 0, 2, 1, 2), SPARSE_ERR_MISSING); // overflow
}

// Unlike the setters, assignment works on a finalised matrix and replaces values instead of
// adding. Zero removes an entry, except the first of its row, which stays and still counts as a
// nonzero.
TEST(SparseAssembly, AssignReplacesInFinalisedMatrix) {
    auto m = makeReal(1, 4, {{0, 0, 1}, {0, 2, 2}, {0, 3, 3}});
    EXPECT_EQ(sparseAssignElement(m.get(), SPARSE_BASE_ZERO, 0.0, 0, 2), 0);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 2u); // removed
    EXPECT_EQ(sparseAssignElement(m.get(), SPARSE_BASE_ZERO, 0.0, 0, 0), 0);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 2u); // first entry stays as explicit zero
    // With base one this is row 0, column 1, a new entry that must go between columns 0 and 3 to
    // keep the row in order.
    EXPECT_EQ(sparseAssignElement(m.get(), SPARSE_BASE_ONE, 7.0, 1, 2), 0);
    EXPECT_EQ(denseOf(m.get()), (std::vector<double>{0, 7, 0, 3}));
    EXPECT_EQ(sparseAssignElement(m.get(), SPARSE_BASE_ONE, 7.0, 0, 1), SPARSE_ERR_RANGE);
    EXPECT_EQ(sparseAssignElement(m.get(), SPARSE_BASE_ZERO, 7.0, 0, 4), SPARSE_ERR_RANGE);

    auto sym = makeReal(2, 2, {{0, 1, 1}}, SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sparseAssignElement(sym.get(), SPARSE_BASE_ZERO, 1.0, 0, 0), SPARSE_ERR_SYMMETRIC);

    auto up = makeReal(2, 2, {{0, 1, 1}}, SPARSE_PROP_UPPER);
    EXPECT_EQ(sparseAssignElement(up.get(), SPARSE_BASE_ZERO, 1.0, 1, 0), SPARSE_ERR_RANGE);
    // Zero below the diagonal of an upper matrix is accepted because the element is zero anyway;
    // only a nonzero value is refused.
    EXPECT_EQ(sparseAssignElement(up.get(), SPARSE_BASE_ZERO, 0.0, 1, 0), 0);
    EXPECT_EQ(sparseAssignElement(up.get(), SPARSE_BASE_ZERO, 4.0, 1, 1), 0);
    // Assignment has to keep the diagonal count in step both ways, when an element appears and
    // when it is zeroed.
    EXPECT_EQ(up->nzDiag, 1u);
    EXPECT_EQ(sparseAssignElement(up.get(), SPARSE_BASE_ZERO, 0.0, 1, 1), 0);
    EXPECT_EQ(up->nzDiag, 0u);

    auto herm = makeComplex(2, 2, {{0, 1, 1, 1}}, SPARSE_PROP_HERMITIAN);
    EXPECT_EQ(sparseAssignElementComplex(herm.get(), SPARSE_BASE_ZERO, 1, 0, 0, 0), SPARSE_ERR_HERMITIAN);
    auto cup = makeComplex(2, 2, {{0, 1, 1, 1}}, SPARSE_PROP_UPPER);
    // The complex call reports the wrong triangle with a different status than the real one above.
    EXPECT_EQ(sparseAssignElementComplex(cup.get(), SPARSE_BASE_ZERO, 1, 0, 1, 0), SPARSE_ERR_SYMMETRIC);
    SparsePtr fresh(sparseNewReal(2, 2));
    // Assignment needs a finalised matrix, the reverse of the element setters.
    EXPECT_EQ(sparseAssignElement(fresh.get(), SPARSE_BASE_ZERO, 1, 0, 0), SPARSE_ERR_STATE);
}
