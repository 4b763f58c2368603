// Unary operators, the factorial operator and transposes.
#include <limits>

#include "opfixture.h"
#include "operators/stackops.h"

namespace {

// Pushes one operand, calls a unary operator's handler directly and checks what it returns and
// leaves in the result cell. A handler returns the stack top, here 1, on success and a negative
// number on failure: -1 when the error has already been reported, or else the negated error code.
// After a failure the tests empty slot 1 by hand before pushing the next operand.
class UnaryTest : public OpTest {
protected:
    template <class H>
    int32_t call1(H h, const ValueCell& c) {
        return h(ws(), stk(), freed(), st()->frame, push1(c));
    }
    // For the handlers that take the state itself and no frame.
    template <class H>
    int32_t call1s(H h, const ValueCell& c) {
        return h(ws(), st(), stk(), freed(), push1(c));
    }
};

TEST_F(UnaryTest, NegationKeepsZerosOfMatricesAndFlipsScalarZero) {
    ASSERT_EQ(call1(op_negate, scalarCell(0)), 1);
    // Plain equality can't tell -0 from +0, hence the sign bit.
    EXPECT_TRUE(std::signbit(res().value));
    ASSERT_EQ(call1(op_negate, matCell(1, 2, {0, 0})), 1);
    EXPECT_FALSE(std::signbit(words(res())[0]));
    freeCell(res());
    ASSERT_EQ(call1(op_negate, matCell(1, 1, {1, 2}, true)), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{-1, -2}));
}

TEST_F(UnaryTest, NotAndDotNot) {
    ASSERT_EQ(call1s(op_not, scalarCell(0)), 1);
    EXPECT_EQ(res().value, 1.0);
    // A missing value counts as true, so its negation is 0.
    ASSERT_EQ(call1s(op_not, scalarCell(missingValue())), 1);
    EXPECT_EQ(res().value, 0.0);
    EXPECT_EQ(call1s(op_not, matCell(1, 2, {0, 1})), -1); // 41, reported
    fx.stack[1] = ValueCell{};
    ASSERT_EQ(call1(op_dotnot, matCell(2, 2, {0, 2, -0.0, std::nan("")})), 1);
    // -0.0 counts as zero and gives 1, while NaN counts as nonzero and gives 0.
    EXPECT_EQ(words(res()), (std::vector<double>{1, 0, 1, 0}));
}

TEST_F(UnaryTest, FactorialOperator) {
    ASSERT_EQ(call1s(op_fact, scalarCell(5)), 1);
    EXPECT_EQ(res().value, 120.0);
    EXPECT_EQ(call1s(op_fact, scalarCell(-1)), -1); // 104, reported
    fx.stack[1] = ValueCell{};
    // The tolerance decides when a complex operand passes as real: 3 + 1i is refused with 43,
    // while 3 + 0i is taken as 3 and gives 6.
    st()->linalg.imagTol = 2.23e-16;
    EXPECT_EQ(call1s(op_fact, matCell(1, 1, {3, 1}, true)), -43);
    fx.stack[1] = ValueCell{};
    ASSERT_EQ(call1s(op_fact, matCell(1, 1, {3, 0}, true)), 1);
    EXPECT_EQ(words(res())[0], 6.0);
}

TEST_F(UnaryTest, ConjugatingAndPlainTransposeOfComplex) {
    // Six real parts, then six imaginary parts, so element (0,1) is 2 - 1i. In the 3 x 2 result it
    // lands at (1,0), whose imaginary part is word 6 + 2 = 8.
    const std::vector<double> v = {1, 2, 3, 4, 5, 6, 1, -1, 0, 2, 0, 3}; // 2x3 complex
    ASSERT_EQ(call1(op_transpose, matCell(2, 3, v, true)), 1);
    const auto conj = words(res());
    EXPECT_EQ(res().rows, 3);
    freeCell(res());
    ASSERT_EQ(call1(op_dottranspose, matCell(2, 3, v, true)), 1);
    const auto plain = words(res());
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(conj[i], plain[i]);
    EXPECT_EQ(plain[6], 1.0);  // element (0, 0)
    EXPECT_EQ(conj[6], -1.0);
    EXPECT_EQ(plain[8], -1.0); // element (1, 0) = original (0, 1)
    EXPECT_EQ(conj[8], 1.0);
    // Flipping the sign blindly would turn the zero imaginary part into -0.
    EXPECT_FALSE(std::signbit(conj[9])); // +0 stays +0
    freeCell(res());
    ASSERT_EQ(call1(op_transpose, matCell(1, 5, {1, 2, 3, 4, 5})), 1);
    EXPECT_EQ(res().rows, 5);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 2, 3, 4, 5}));
    freeCell(res());
    // Three dimensions can't be transposed, which is error 165.
    EXPECT_EQ(call1(op_transpose, arrayCell({2, 2, 2}, std::vector<double>(8))), -165);
}

TEST_F(UnaryTest, StringArrayTranspose) {
    const char* s[] = {"a", "bb", "ccc", "dddd", "e", "ff"};
    ValueCell c{};
    ASSERT_EQ(valSetStringArray(&c, 2, 3, s), 0);
    ASSERT_EQ(call1(op_transpose, c), 1);
    ASSERT_EQ(res().rows, 3);
    ASSERT_EQ(res().cols, 2);
    // Source element (1,0), "dddd" at index 3, must come out at index 0 * 2 + 1 = 1.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_STREQ(valStringElement(&res(), uint64_t(j * 2 + i)), s[i * 3 + j]);
}

TEST_F(UnaryTest, SparseTransposes) {
    ASSERT_EQ(call1(op_transpose, sparseCell(2, 3, {1, 2, 0, 0, 0, 3, 0, 1, 0, 0, 0, 0}, true)), 1);
    EXPECT_EQ(res().rows, 3);
    // The image of the 3 x 2 result has six real parts before the imaginary ones. Source element
    // (0,1) = 2 + 1i moves to index 2 and is conjugated, so index 6 + 2 holds -1.
    const auto img = sparseImage(res());
    EXPECT_EQ(img[2], 2.0);   // (1, 0)
    EXPECT_EQ(img[6 + 2], -1.0);
}

} // namespace
