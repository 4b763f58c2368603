// Tests of sparse vectors, vector sets and the complex helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sparselib/sparsevector.h"

namespace {

struct VecDeleter {
    void operator()(SparseRealVector* v) const { sparseVectorFree(v); }
};

std::unique_ptr<SparseRealVector, VecDeleter> vectorOf(uint64_t length, const std::vector<uint64_t>& idx,
                                                       const std::vector<double>& vals) {
    // Capacity 0 makes the first push allocate. Entries stay in push order, unsorted and with
    // duplicates, which the compaction tests rely on.
    std::unique_ptr<SparseRealVector, VecDeleter> v(sparseVectorNew(length, 0));
    // EXPECT is needed here: ASSERT returns without a value, which a function with a result cannot
    // do.
    for (size_t k = 0; k < idx.size(); ++k) EXPECT_EQ(sparseVectorPush(v.get(), vals[k], idx[k]), 0);
    return v;
}

struct CompactCase {
    const char* name;
    std::vector<uint64_t> idx;
    std::vector<double> vals;
    std::vector<uint64_t> wantIdx;
    std::vector<double> wantVals;
};

} // namespace

TEST(SparseVector, CompactionSortsSumsAndDropsZeros) {
    // In the first case sorting gives 0:5, 1:0, 2:1, 2:3; the zero at 1 is dropped and the pair at
    // 2 becomes 4. A zero that sorts first is kept, as the second case shows. In the third case 3
    // and -3 at index 1 leave a 0, and that stays too. A vector therefore may still hold explicit
    // zeros after compaction.
    const CompactCase cases[] = {
        {"unsorted with duplicate and zero", {2, 0, 2, 1}, {1, 5, 3, 0}, {0, 2}, {5, 4}},
        {"first entry zero is kept", {1, 3}, {0, 4}, {1, 3}, {0, 4}},
        {"duplicates summing to zero stay", {1, 1, 2}, {3, -3, 5}, {1, 2}, {0, 5}},
        {"three duplicates", {4, 4, 4}, {1, 2, 3}, {4}, {6}},
        {"single entry untouched", {3}, {0}, {3}, {0}},
        {"descending", {5, 4, 3, 2, 1, 0}, {6, 5, 4, 3, 2, 1}, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        auto v = vectorOf(10, c.idx, c.vals);
        sparseVectorCompact(v.get());
        ASSERT_EQ(v->count, c.wantIdx.size()) << c.name;
        for (size_t k = 0; k < c.wantIdx.size(); ++k) {
            EXPECT_EQ(v->indices[k], c.wantIdx[k]) << c.name;
            EXPECT_EQ(v->values[k], c.wantVals[k]) << c.name;
        }
    }
}

TEST(SparseVector, CompactionNeverDropsNaN) {
    // NaN compares false with everything, so a drop test written as "not greater than zero in
    // size" would lose it, while a test for equality with zero keeps it.
    auto v = vectorOf(5, {3, 1}, {NAN, 0.0});
    sparseVectorCompact(v.get());
    ASSERT_EQ(v->count, 2u); // (1, 0) first and kept, NaN kept
    EXPECT_TRUE(std::isnan(v->values[1]));
}

TEST(SparseVector, PushRefusesIndexAtLengthAndNull) {
    auto v = vectorOf(3, {}, {});
    // Valid indices run from 0 to length - 1, so 3 is just outside. A refused push returns 2 and
    // leaves the count alone; a null vector returns 1.
    EXPECT_EQ(sparseVectorPush(v.get(), 1.0, 3), 2);
    EXPECT_EQ(v->count, 0u);
    EXPECT_EQ(sparseVectorPush(nullptr, 1.0, 0), 1);
}

TEST(SparseVector, GrowsGeometricallyAndTrimsExactly) {
    std::unique_ptr<SparseRealVector, VecDeleter> v(sparseVectorNew(1000, 0));
    int regrowths = 0;
    uint64_t lastCap = 0;
    for (uint64_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(sparseVectorPush(v.get(), 1.0, i), 0);
        // Counts changes of capacity. Doubling from 1 passes through 1, 2, 4 and so on to 1024,
        // which is 11 changes and just under the limit of 12.
        if (v->capacity != lastCap) ++regrowths, lastCap = v->capacity;
    }
    EXPECT_LT(regrowths, 12); // doubling, not one slot per append
    sparseVectorTrim(v.get());
    EXPECT_EQ(v->capacity, 1000u);
    EXPECT_EQ(v->values[999], 1.0);
}

TEST(SparseVector, ReserveCutsCountAndTrimOfEmptyReleasesArrays) {
    auto v = vectorOf(10, {1, 2, 3}, {1, 2, 3});
    // Reserving fewer slots than there are entries truncates: the first two stay and the third is
    // lost.
    EXPECT_EQ(sparseVectorReserve(v.get(), 10, 2), 0);
    EXPECT_EQ(v->count, 2u);
    EXPECT_EQ(v->capacity, 2u);
    // Emptied by hand, so that the trim meets a vector with capacity but no entries. It must then
    // release the arrays and leave null pointers, not keep a block of size zero.
    v->count = 0;
    sparseVectorTrim(v.get());
    EXPECT_EQ(v->capacity, 0u);
    EXPECT_EQ(v->values, nullptr);
}

TEST(SparseVector, AssignAndDeferredAssign) {
    auto v = vectorOf(10, {4, 2, 4}, {1, 2, 3});
    // Index 4 is stored twice, in slots 0 and 2. A plain assign changes the first match and leaves
    // the 3 behind, so compacting now would give 9 + 3 = 12 for that index.
    EXPECT_EQ(sparseVectorAssign(v.get(), 9, 4), 0);
    EXPECT_EQ(v->values[0], 9);
    EXPECT_EQ(v->values[2], 3); // only the first entry of the index
    EXPECT_EQ(sparseVectorAssign(v.get(), 0.0, 7), 0);
    EXPECT_EQ(v->count, 3u); // a zero for a missing index adds nothing
    // The deferred form also zeroes the later duplicates, so the entries for index 4 add up to the
    // assigned 5. For an index not yet present, such as 8 below, it appends an entry.
    EXPECT_EQ(sparseVectorAssignDeferred(v.get(), 5, 4), 0);
    EXPECT_EQ(v->values[0], 5);
    EXPECT_EQ(v->values[2], 0);
    EXPECT_EQ(sparseVectorAssignDeferred(v.get(), 6, 8), 0);
    EXPECT_EQ(v->count, 4u);
    EXPECT_EQ(sparseVectorAssign(v.get(), 1, 10), 2);
}

TEST(SparseVector, DotAndAxpyStrided) {
    auto v = vectorOf(3, {2, 0}, {2, 3});
    double x[6] = {1, 10, 2, 20, 4, 40};
    // With stride 2, index i reads x[2 * i]: index 2 takes 4 and index 0 takes 1, giving 11.
    // Without a stride the same entries read x[2] = 2 and x[0] = 1, giving 7.
    EXPECT_EQ(sparseVectorDotStrided(v.get(), x, 2), 2 * 4 + 3 * 1);
    EXPECT_EQ(sparseVectorDot(v.get(), x), 2 * 2 + 3 * 1);
    double y[3] = {0, 0, 0};
    // Adds 2 * v to y, so y[0] = 2 * 3 and y[2] = 2 * 2.
    sparseVectorAxpy(2, v.get(), y);
    EXPECT_EQ(y[0], 6);
    EXPECT_EQ(y[2], 4);
}

TEST(SparseVectorSet, TransposeBuildsAscendingVectors) {
    SparseVectorSet* s = sparseVectorSetNew(2, 3);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(sparseVectorSetPush(s, 1.0, 0, 2), 0); // a
    ASSERT_EQ(sparseVectorSetPush(s, 2.0, 1, 0), 0); // b
    ASSERT_EQ(sparseVectorSetPush(s, 3.0, 1, 2), 0); // c
    // The vector number and the index each have their own limit, 2 and 3 here. Both refused pushes
    // must add nothing, which the total of 3 in the transpose confirms.
    EXPECT_EQ(sparseVectorSetPush(s, 3.0, 2, 0), 2);
    EXPECT_EQ(sparseVectorSetPush(s, 3.0, 0, 3), 2);
    // Two vectors of length 3 become three of length 2, and an entry's vector number becomes its
    // index. The indices come out ascending, 0 then 1 in vector 2, and the capacity there is
    // exactly the entry count.
    SparseVectorSet* t = sparseVectorSetTranspose(s);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->count, 3u);
    EXPECT_EQ(t->length, 2u);
    EXPECT_EQ(t->total, 3u);
    auto* v0 = sparseSetVector(t, 0);
    auto* v1 = sparseSetVector(t, 1);
    auto* v2 = sparseSetVector(t, 2);
    ASSERT_EQ(v0->count, 1u);
    EXPECT_EQ(v0->indices[0], 1u);
    EXPECT_EQ(v0->values[0], 2.0);
    EXPECT_EQ(v1->count, 0u);
    ASSERT_EQ(v2->count, 2u);
    EXPECT_EQ(v2->indices[0], 0u);
    EXPECT_EQ(v2->values[0], 1.0);
    EXPECT_EQ(v2->indices[1], 1u);
    EXPECT_EQ(v2->values[1], 3.0);
    EXPECT_EQ(v2->capacity, 2u);
    sparseVectorSetFree(s);
    sparseVectorSetFree(t);
    // A set needs at least one vector and a length of at least one; otherwise no set is made.
    EXPECT_EQ(sparseVectorSetNew(0, 3), nullptr);
    EXPECT_EQ(sparseVectorSetNew(3, 0), nullptr);
}

TEST(SparseVectorSet, ConjTransposeNegatesImaginaryParts) {
    SparseVectorSet* s = sparseVectorSetNewComplex(1, 2);
    ASSERT_EQ(sparseVectorSetPushComplex(s, 1.0, 2.0, 0, 1), 0);
    // The entry 1+2i moves from vector 0, index 1 to vector 1, index 0 and becomes 1-2i.
    SparseVectorSet* t = sparseVectorSetConjTranspose(s);
    ASSERT_NE(t, nullptr);
    auto* v = sparseSetVectorComplex(t, 1);
    ASSERT_EQ(v->count, 1u);
    EXPECT_EQ(v->re[0], 1.0);
    EXPECT_EQ(v->im[0], -2.0);
    sparseVectorSetFreeComplex(s);
    sparseVectorSetFreeComplex(t);
}

TEST(SparseVectorSet, ScaleSkipsExactOneOnly) {
    SparseVectorSet* s = sparseVectorSetNew(1, 2);
    sparseVectorSetPush(s, NAN, 0, 0);
    sparseVectorSetPush(s, 2.0, 0, 1);
    sparseVectorSetScale(s, 1.0);
    EXPECT_TRUE(std::isnan(sparseSetVector(s, 0)->values[0]));
    // A NaN factor must be applied, turning 2.0 into NaN. A shortcut written as "neither below nor
    // above 1" would take NaN for 1 and skip it.
    sparseVectorSetScale(s, NAN);
    EXPECT_TRUE(std::isnan(sparseSetVector(s, 0)->values[1]));
    sparseVectorSetFree(s);
}

TEST(SparseComplex, ArithmeticHelpers) {
    double re, im;
    // The divisor comes first: this is (4+6i) / 2 = 2+3i.
    complexDiv(2, 0, 4, 6, &re, &im);
    EXPECT_EQ(re, 2);
    EXPECT_EQ(im, 3);
    // Dividing by zero gives NaN in both parts instead of infinities.
    complexDiv(0, 0, 1, 1, &re, &im);
    EXPECT_TRUE(std::isnan(re));
    EXPECT_TRUE(std::isnan(im));
    complexDiv(0, 2, 4, 6, &re, &im); // (4+6i)/(2i) = 3 - 2i
    EXPECT_DOUBLE_EQ(re, 3);
    EXPECT_DOUBLE_EQ(im, -2);
    // (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i.
    complexMul(1, 2, 3, 4, &re, &im);
    EXPECT_EQ(re, -5);
    EXPECT_EQ(im, 10);
    re = 3, im = 4;
    // Here the inputs are overwritten, so the old real part is needed until the imaginary part is
    // done: 1*4 + 2*3 = 10, whereas the new -5 in place of 3 would give -6.
    complexMulInPlace(1, 2, &re, &im);
    EXPECT_EQ(re, -5);
    EXPECT_EQ(im, 10);
}
