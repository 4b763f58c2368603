// Powers, Kronecker and direct products, and the chained addition instruction.
#include <limits>

#include "core/opcodes.h"
#include "opfixture.h"
#include "operators/stackops.h"

namespace {

// The fixture's TearDown frees stack row 1, so the last result of a test can stay there, while a
// matrix result that a later call replaces is freed first.
class PowerTest : public OpTest {};

TEST_F(PowerTest, RealAndComplexPowers) {
    // A return of 1 is the new stack top: both operands are consumed and the result sits in row 1.
    ASSERT_EQ(call2(op_power, scalarCell(0), scalarCell(0)), 1);
    EXPECT_EQ(res().value, 1.0);
    // Two real operands stay real, so a negative base with a fractional exponent gives NaN rather
    // than a complex root.
    ASSERT_EQ(call2(op_power, scalarCell(-8), scalarCell(1.0 / 3)), 1);
    EXPECT_TRUE(std::isnan(res().value));
    // Stored as complex, the same base takes the principal root: -8 has modulus 8 and angle pi, so
    // the result has modulus 2 and angle pi/3, which is 1 + sqrt(3)i.
    ASSERT_EQ(call2(op_power, matCell(1, 1, {-8, 0}, true), scalarCell(1.0 / 3)), 1);
    EXPECT_NEAR(words(res())[0], 1.0, 1e-14);
    EXPECT_NEAR(words(res())[1], std::sqrt(3.0), 1e-14);
    freeCell(res());
    // Complex zero to the power 0 gives 0, unlike the real case above, which gives 1.
    ASSERT_EQ(call2(op_power, matCell(1, 1, {0, 0}, true), scalarCell(0)), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{0, 0}));
    freeCell(res());
    // The exponent row applies to each row of the base: 1^1, 2^2, 3^0, then 4^1, 5^2, 6^0.
    ASSERT_EQ(call2(op_power, matCell(2, 3, {1, 2, 3, 4, 5, 6}), matCell(1, 3, {1, 2, 0})), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 4, 1, 4, 25, 1}));
    freeCell(res());
    EXPECT_EQ(call2(op_power, matCell(2, 3, {1, 2, 3, 4, 5, 6}), matCell(3, 1, {1, 2, 0})), -1); // 36 reported
    // Emptying row 1 keeps TearDown from acting on what the failed call left there.
    fx.stack[1] = ValueCell{};
    EXPECT_EQ(call2(op_power, arrayCell({2, 2, 1}, {1, 2, 3, 4}), matCell(1, 2, {1, 2})), -605);
    fx.stack[1] = ValueCell{};
    ASSERT_EQ(call2(op_power, arrayCell({2, 2, 1}, {1, 2, 3, 4}), scalarCell(2)), 1);
    EXPECT_EQ(arrayElems(res()), (std::vector<double>{1, 4, 9, 16}));
}

TEST_F(PowerTest, ATemporaryOfTheResultsShapeTakesTheResult) {
    // Left temporary, right temporary under a scalar base, complex temporary with a real exponent.
    ValueCell l = matCell(2, 2, {1, 2, 3, 4});
    // The block's address is noted before the call, since the cell is handed over; afterwards it
    // serves for comparison only.
    void* lb = l.data;
    ASSERT_EQ(call2(op_power, l, scalarCell(2)), 1);
    EXPECT_EQ(res().data, lb);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 4, 9, 16}));
    freeCell(res());
    ValueCell r = matCell(1, 3, {0, 1, 3});
    void* rb = r.data;
    ASSERT_EQ(call2(op_power, scalarCell(2), r), 1);
    EXPECT_EQ(res().data, rb);
    EXPECT_EQ(words(res()), (std::vector<double>{1, 2, 8}));
    freeCell(res());
    ValueCell c = matCell(1, 2, {1, 0, 0, 1}, true); // 1, i
    void* cb = c.data;
    ASSERT_EQ(call2(op_power, c, scalarCell(2)), 1);
    EXPECT_EQ(res().data, cb);
    const auto w = words(res());
    // Real parts come first, so w[1] and w[3] are the real and imaginary parts of the second
    // element.
    EXPECT_NEAR(w[1], -1.0, 1e-15); // i^2
    EXPECT_NEAR(w[3], 0.0, 1e-15);
    freeCell(res());

    // A variable's block is only read; a result larger than the temporary or complex over a real
    // temporary needs a block of its own.
    std::vector<double> named{1, 2, 3, 4};
    ASSERT_EQ(call2(op_power, viewCell(2, 2, named), scalarCell(3)), 1);
    EXPECT_NE(res().data, static_cast<void*>(named.data()));
    EXPECT_EQ(named, (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(words(res())[3], 64.0);
    freeCell(res());
    ValueCell row = matCell(1, 2, {2, 3});
    void* rowb = row.data;
    // A row against a column expands to 2x2: 2^1, 3^1, 2^2, 3^2. Four elements cannot fit in the
    // row's block of two.
    ASSERT_EQ(call2(op_power, row, matCell(2, 1, {1, 2})), 1);
    EXPECT_NE(res().data, rowb);
    EXPECT_EQ(words(res()), (std::vector<double>{2, 3, 4, 9}));
    freeCell(res());
    ValueCell real = matCell(1, 2, {4, 9});
    void* realb = real.data;
    // The exponent's imaginary part is zero, yet its complex flag alone makes the result complex.
    ASSERT_EQ(call2(op_power, real, matCell(1, 1, {0.5, 0}, true)), 1);
    EXPECT_NE(res().data, realb);
    EXPECT_TRUE(valIsComplex(&res()));
    EXPECT_NEAR(words(res())[1], 3.0, 1e-14);
    freeCell(res());
}

TEST_F(PowerTest, KroneckerAndDirectProducts) {
    ASSERT_EQ(callFrame2(op_kp, matCell(2, 2, {1, 0, 0, 1}), matCell(2, 3, {1, 2, 3, 4, 5, 6})), 1);
    EXPECT_EQ(res().rows, 4);
    EXPECT_EQ(res().cols, 6);
    const auto k = words(res());
    EXPECT_EQ(k[0], 1.0);
    EXPECT_EQ(k[3], 0.0);
    // With an identity on the left, the right matrix repeats along the diagonal: k[3] starts the
    // zero block beside it, and the last element is 1 * 6.
    EXPECT_EQ(k[3 * 6 + 5], 6.0);
    freeCell(res());
    // Each left row is multiplied out with the matching right row, giving 2 * 4 columns; element 4
    // is the left 2 times the first right 1.
    ASSERT_EQ(callFrame2(op_hdp, matCell(3, 2, {1, 2, 3, 4, 5, 6}), matCell(3, 4, std::vector<double>(12, 1))), 1);
    EXPECT_EQ(res().cols, 8);
    EXPECT_EQ(words(res())[4], 2.0);
    freeCell(res());
    EXPECT_EQ(callFrame2(op_hdp, matCell(3, 2, {1, 2, 3, 4, 5, 6}), matCell(2, 2, {1, 2, 3, 4})), -36);
}

TEST_F(PowerTest, KroneckerDetachesMetadataAndGuardsTheSize) {
    ValueCell df = matCell(2, 2, {1, 2, 3, 4});
    df.flags |= VF_METADATA; // a dataframe whose metainfo is not registered
    ASSERT_EQ(callFrame2(op_kp, df, matCell(1, 2, {1, 1})), 1);
    EXPECT_EQ(res().flags & VF_METADATA, 0u); // four columns no longer match the metainfo's two
    freeCell(res());
    ValueCell df2 = matCell(2, 2, {1, 2, 3, 4});
    df2.flags |= VF_METADATA;
    ASSERT_EQ(callFrame2(op_kp, df2, matCell(2, 1, {1, 1})), 1);
    EXPECT_NE(res().flags & VF_METADATA, 0u); // the column count is unchanged
    // The flag was set by hand with no metainfo behind it, so it comes off before the cell is
    // freed.
    res().flags &= ~VF_METADATA;
    freeCell(res());
    // Result dimensions whose product overflows are refused with 37 before any allocation.
    double one = 1;
    ValueCell huge{};
    huge.flags = VT_MAT | VF_STATIC; // a fake shape over one element, never read
    huge.data = &one;
    huge.size = 1;
    // The result would have 2^40 * 2^40 = 2^80 rows, beyond int64_t.
    huge.rows = int64_t(1) << 40;
    huge.cols = 1;
    EXPECT_EQ(callFrame2(op_kp, huge, huge), -37);
    // TearDown runs after the local `one` is gone, so no cell pointing to it may stay in row 1.
    fx.stack[1] = ValueCell{};
}

TEST_F(PowerTest, ChainedPlusMinus) {
    // Lays the operands out from row 1 and builds the instruction's words: the operand count, then
    // one opcode for each operand after the first.
    auto run = [&](std::vector<ValueCell> cells, std::vector<uint32_t> ops) {
        for (size_t i = 0; i < cells.size(); ++i) fx.stack[i + 1] = cells[i];
        std::vector<uint32_t> code = {uint32_t(cells.size())};
        code.insert(code.end(), ops.begin(), ops.end());
        const uint32_t* pc = code.data();
        const int32_t t = op_chainedplusminus(ws(), stk(), freed(), st()->frame, &pc, int32_t(cells.size()));
        // The handler has to step past the count and all its opcodes, or execution would resume
        // inside them.
        EXPECT_EQ(pc, code.data() + code.size());
        for (size_t i = 1; i < cells.size(); ++i) fx.stack[i + 1] = ValueCell{};
        return t;
    };
    ValueCell x = matCell(2, 2, {1, 2, 3, 4});
    void* block = x.data;
    ASSERT_EQ(run({x, scalarCell(1), scalarCell(1)}, {OPC_PLUS, OPC_MINUS}), 1);
    EXPECT_EQ(res().data, block); // folded into a zero sum: x untouched
    freeCell(res());
    ASSERT_EQ(run({scalarCell(1), scalarCell(2), scalarCell(3)}, {OPC_PLUS, OPC_PLUS}), 1);
    EXPECT_EQ(res().value, 6.0);
    // Scalars on both sides of the matrix: 2 + 1 - 3 = 0 for each element.
    ASSERT_EQ(run({scalarCell(2), matCell(1, 2, {1, 1}), scalarCell(3)}, {OPC_PLUS, OPC_MINUS}), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{0, 0}));
    freeCell(res());
    ASSERT_EQ(run({matCell(1, 1, {1}), matCell(1, 1, {1, 2}, true)}, {OPC_PLUS}), 1);
    EXPECT_TRUE(valIsComplex(&res()));
    freeCell(res());
    // The chain works from the left: 5 - 1 + 2 = 6, where grouping from the right would give 5 -
    // (1 + 2) = 2.
    ASSERT_EQ(run({matCell(1, 2, {5, 5}), matCell(1, 2, {1, 1}), matCell(1, 2, {2, 2})}, {OPC_MINUS, OPC_PLUS}), 1);
    EXPECT_EQ(words(res()), (std::vector<double>{6, 6}));
}

} // namespace
