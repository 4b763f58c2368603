// Tests of the sparse matrix record: creation, states, properties, finalisation.
#include <gtest/gtest.h>

#include <cmath>

#include "sparsetesthelp.h"

TEST(SparseMatrixRecord, EmptyOrderHasNoVectorSet) {
    // A matrix of zero rows is still a usable record: it keeps its 5 columns, but vectors is null
    // and the diagonal length is 0. Code that goes through m->vectors has to allow for this, as
    // finalising does here.
    SparsePtr m(sparseNewReal(0, 5));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->vectors, nullptr);
    EXPECT_EQ(m->diagLen, 0u);
    EXPECT_EQ(sparseFinalize(m.get()), 0);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 0u);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_COLS), 5u);
}

TEST(SparseMatrixRecord, UntouchedMatrixFinalisesFromEitherState) {
    // Runs all four pairings of start state and kind. With no element stored, finalising must work
    // straight from NEW as well as from ASSEMBLING, and a second call is refused because the
    // record is then already FINAL.
    for (bool viaState2 : {false, true})
        for (bool complex : {false, true}) {
            SparsePtr m(complex ? sparseNewComplex(3, 4) : sparseNewReal(3, 4));
            if (viaState2) sparseSetState(m.get(), SPARSE_STATE_ASSEMBLING);
            EXPECT_EQ(sparseFinalize(m.get()), 0);
            EXPECT_EQ(sparseGetState(m.get()), SPARSE_STATE_FINAL);
            EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 0u);
            EXPECT_EQ(sparseFinalize(m.get()), SPARSE_ERR_STATE); // twice
        }
}

TEST(SparseMatrixRecord, NonzeroCountByClass) {
    std::vector<Entry> e = {{0, 1, 1}, {0, 2, 2}, {1, 1, 3}, {2, 2, 4}};
    // A symmetric matrix counts its mirrored half too: (0,1) and (0,2) count twice and the two
    // diagonal entries once, 2 * 2 + 2 = 6. The upper and general classes count the four stored
    // entries as they are.
    EXPECT_EQ(sparseGetProperty(makeReal(3, 3, e, SPARSE_PROP_SYMMETRIC).get(), SPARSE_PROP_NNZ), 6u);
    EXPECT_EQ(sparseGetProperty(makeReal(3, 3, e, SPARSE_PROP_UPPER).get(), SPARSE_PROP_NNZ), 4u);
    EXPECT_EQ(sparseGetProperty(makeReal(3, 3, e).get(), SPARSE_PROP_NNZ), 4u);
    // One off-diagonal entry counted twice plus one diagonal entry gives 3.
    auto h = makeComplex(3, 3, {{0, 1, 1, 1}, {2, 2, 5, 0}}, SPARSE_PROP_HERMITIAN);
    EXPECT_EQ(sparseGetProperty(h.get(), SPARSE_PROP_NNZ), 3u);
}

TEST(SparseMatrixRecord, PropertiesAnswerTheirCodes) {
    auto m = makeReal(2, 3, {{0, 0, 1}});
    struct {
        int32_t code;
        uint64_t want;
    } table[] = {{231, 1}, {232, 0}, {233, 0}, {235, 0}, {236, 0}, {241, 0}, {242, 1}, {251, 2}, {252, 3},
                 {253, 1}, {261, 0}, {262, 0}, {263, 0}, {264, 1}, {281, 1}, {282, 0}, {234, 0}, {999, 0}};
    // A query has no error channel: 999 and a null matrix both answer 0, so a 0 alone does not
    // tell a false property from a refused question.
    for (auto& t : table) EXPECT_EQ(sparseGetProperty(m.get(), t.code), t.want) << t.code;
    EXPECT_EQ(sparseGetProperty(nullptr, SPARSE_PROP_ROWS), 0u);
    EXPECT_EQ(sparseFree(nullptr), 1);
}

TEST(SparseMatrixRecord, SetPropertyOnlyInNewState) {
    SparsePtr m(sparseNewReal(2, 2));
    EXPECT_EQ(sparseSetProperty(m.get(), 234), SPARSE_ERR_ARGUMENT);
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_SYMMETRIC), 0);
    EXPECT_EQ(sparseClass(m.get()), SPARSE_SYMMETRIC);
    // A later class replaces the earlier one; the two are not combined.
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_HERMITIAN), 0);
    EXPECT_EQ(sparseClass(m.get()), SPARSE_HERMITIAN);
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_DEFERRED), 0);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_DEFERRED), 1u);
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_GENERAL), 0);
    sparseSetState(m.get(), SPARSE_STATE_ASSEMBLING);
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_SYMMETRIC), SPARSE_ERR_STATE);
    // The refused call must leave the class as GENERAL, the value set before assembly began.
    EXPECT_EQ(sparseClass(m.get()), SPARSE_GENERAL);
    EXPECT_EQ(sparseSetProperty(nullptr, SPARSE_PROP_SYMMETRIC), SPARSE_ERR_NULL);
}

TEST(SparseMatrixRecord, KindFlagCannotContradictTheVectors) {
    SparsePtr m(sparseNewReal(2, 2));
    // The flag has to agree with the vectors the record was created with, so REAL on a real record
    // is accepted and COMPLEX is refused.
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_COMPLEX), SPARSE_ERR_ARGUMENT);
    EXPECT_EQ(sparseSetProperty(m.get(), SPARSE_PROP_REAL), 0);
    SparsePtr c(sparseNewComplex(2, 2));
    EXPECT_EQ(sparseSetProperty(c.get(), SPARSE_PROP_REAL), SPARSE_ERR_ARGUMENT);
    EXPECT_TRUE(sparseIsComplex(c.get()));
}

TEST(SparseMatrixRecord, StrictStartNeedsSquareForClasses) {
    SparsePtr m(sparseNewReal(2, 3));
    sparseSetProperty(m.get(), SPARSE_PROP_UPPER);
    // The first stored element starts assembly, and the square check is made there, not when the
    // class is set. On failure the state stays NEW.
    EXPECT_EQ(sparseSetElement(m.get(), 1.0, 0, 1), SPARSE_ERR_CONFORM);
    EXPECT_EQ(sparseGetState(m.get()), SPARSE_STATE_NEW);
    SparsePtr s(sparseNewReal(3, 3));
    sparseSetProperty(s.get(), SPARSE_PROP_SYMMETRIC);
    EXPECT_EQ(sparseBeginAssembly(s.get()), 0);
    // Starting assembly of a classed matrix sets up its separate diagonal, one slot for each of
    // the 3 rows.
    EXPECT_NE(s->diag, nullptr);
    EXPECT_EQ(s->diagLen, 3u);
    EXPECT_EQ(sparseBeginAssembly(s.get()), SPARSE_ERR_STATE);
}

TEST(SparseMatrixRecord, FinalisationTrimsSpareCapacity) {
    SparsePtr m(sparseNewReal(1, 100));
    for (uint64_t c = 0; c < 5; ++c) sparseSetElement(m.get(), 1.0, 0, c);
    // Guards the test itself: without spare slots after five appends, the trim would have nothing
    // to show.
    EXPECT_GT(sparseSetVector(m->vectors, 0)->capacity, 5u);
    sparseFinalize(m.get());
    EXPECT_EQ(sparseSetVector(m->vectors, 0)->capacity, 5u);
}

TEST(SparseMatrixRecord, DeferredFinalisationOnlyTrims) {
    SparsePtr m(sparseNewReal(1, 5));
    sparseSetProperty(m.get(), SPARSE_PROP_DEFERRED);
    sparseSetElement(m.get(), 1.0, 0, 3);
    sparseSetElement(m.get(), 2.0, 0, 3);
    sparseFinalize(m.get());
    // Both writes to (0,3) are still separate entries, so the count is 2 until something compacts
    // the row.
    EXPECT_EQ(sparseSetVector(m->vectors, 0)->count, 2u);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 2u);
    auto d = denseOf(m.get()); // readers compact first
    // Compaction adds duplicates, 1 + 2 = 3, and changes the matrix itself: after this read the
    // count falls from 2 to 1.
    EXPECT_EQ(d[3], 3.0);
    EXPECT_EQ(sparseGetProperty(m.get(), SPARSE_PROP_NNZ), 1u);
}

// Conversion truncates toward zero, so 2.9 gives 2 and -0.5 gives 0, and UINT64_MAX marks a
// refusal. The range must be tested before the cast, since casting NaN or an out-of-range double
// to an integer is undefined in C++. The last two rows pin the upper edge: 2^63 still fits, 2^64
// does not.
TEST(SparseIndexConversion, RefusesNaNNegativeAndHuge) {
    struct {
        double in;
        uint64_t want;
    } table[] = {{0.0, 0},
                 {2.9, 2},
                 {-0.5, 0},
                 {-1.0, UINT64_MAX},
                 {-1e300, UINT64_MAX},
                 {NAN, UINT64_MAX},
                 {INFINITY, UINT64_MAX},
                 {9223372036854775808.0, 9223372036854775808ull},
                 {18446744073709551616.0, UINT64_MAX}};
    for (auto& t : table) EXPECT_EQ(sparseIndexFromDouble(t.in), t.want) << t.in;
}
