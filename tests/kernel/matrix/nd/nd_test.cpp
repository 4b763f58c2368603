// The layout and index arithmetic of N-dimensional arrays, and what setarray and arrayalloc leave in a
// variable, read back from the workspace.
#include <cmath>
#include <vector>

#include "../../engine/progs_fixture.h"
#include "base/errortable.h"
#include "matrix/nd/ndhandlers.h"
#include "operators/stackops.h"
#include "state/execstate.h"
#include "values/ndlayout.h"

namespace {

// Row-major layout: the last index moves fastest, so a stride is the product of the truncated
// orders after it. 2.7 counts as 2, giving 3*4 = 12, 4 and 1 and a count of 2*3*4 = 24. Computing
// with 2.7 itself would give 32.4 elements.
TEST(NdLayout, StridesAndLeadingOffsetsFollowTheTruncatedOrders) {
    const double orders[] = {2.7, 3, 4};
    uint64_t stride[3];
    ndStrides(orders, 3, stride);
    EXPECT_EQ(stride[0], 12u);
    EXPECT_EQ(stride[1], 4u);
    EXPECT_EQ(stride[2], 1u);
    EXPECT_EQ(ndElementCount(orders, 3), 24u);
    // Indexes are 1-based and offsets 0-based: {1, 2, 3} gives 0*12 + 1*4 + 2 = 6. A shorter index
    // list addresses the first element of a subarray, so {2} gives 1*12.
    const double full[] = {1, 2, 3}, plane[] = {2};
    EXPECT_EQ(ndLeadingOffset(full, 3, orders, 3), 6u);   // element 7
    EXPECT_EQ(ndLeadingOffset(plane, 1, orders, 3), 12u); // second plane
    // An order of 0 or NaN makes the count 0. NaN has no integer value to truncate to, so it needs
    // this rule of its own.
    const double bad[] = {0, 3};
    EXPECT_EQ(ndElementCount(bad, 2), 0u);
    const double nan[] = {std::nan("")};
    EXPECT_EQ(ndElementCount(nan, 1), 0u);
}

// An array block holds the orders, the real parts and, when complex, as many imaginary parts: 3 +
// 2*24 = 51 words. In the two refused calls the elements alone just fit, or only the doubling for
// complex exceeds the limit, so both the orders and the imaginary parts have to enter the check.
TEST(NdLayout, WordCountsAboveTwoToThe53AreRefused) {
    uint64_t w = 0;
    EXPECT_EQ(ndWordCount(3, 24, true, &w), 0);
    EXPECT_EQ(w, 51u);
    EXPECT_EQ(ndWordCount(1, ND_MAX_WORDS, false, &w), ERR_TOO_LARGE);
    EXPECT_EQ(ndWordCount(1, ND_MAX_WORDS / 2 + 1, true, &w), ERR_TOO_LARGE);
}

// The index vector is advanced in place like an odometer, last index first. Offsets 0 to 23 in
// sequence show that this order is also the storage order.
TEST(NdLayout, AdvanceVisitsEveryIndexOnceAndWrapsToOnes) {
    const double orders[] = {2, 3, 4};
    double c[] = {1, 1, 1};
    std::vector<uint64_t> seen;
    bool wrapped = false;
    // The bound of 24 ends the loop even if no wrap is reported. The wrap must come on the 24th
    // call, since an earlier one would leave fewer offsets in seen.
    for (int i = 0; i < 24 && !wrapped; ++i) {
        seen.push_back(ndLeadingOffset(c, 3, orders, 3));
        wrapped = ndIndexAdvance(c, orders, 3);
    }
    EXPECT_TRUE(wrapped);
    ASSERT_EQ(seen.size(), 24u);
    for (uint64_t i = 0; i < 24; ++i) EXPECT_EQ(seen[i], i);
    EXPECT_EQ(c[0] + c[1] + c[2], 3.0);
}

// The walk changes only dimension d, which is 1-based, and carries nothing into its neighbours.
// Going back from 1 in dimension 3 lands on its order, 4, and going forward from 3 in dimension 2
// lands on 1. Both report a wrap.
TEST(NdLayout, WalkOneStepsOneEntryAndWrapsAtItsEnd) {
    const double orders[] = {2, 3, 4};
    const struct {
        double start[3];
        int64_t d;
        bool back;
        double end[3];
        bool wrapped;
    } cases[] = {
        {{1, 2, 2}, 3, true, {1, 2, 1}, false},
        {{1, 2, 1}, 3, true, {1, 2, 4}, true},
        {{1, 3, 2}, 2, false, {1, 1, 2}, true},
        {{1, 1, 2}, 1, false, {2, 1, 2}, false},
    };
    for (const auto& k : cases) {
        // The walk changes the index in place, so it runs on a copy of the start values.
        double i[3] = {k.start[0], k.start[1], k.start[2]};
        EXPECT_EQ(ndIndexWalkOne(i, orders, k.d, k.back), k.wrapped);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(i[j], k.end[j]) << j;
    }
}

using NdStatements = HostWorkspace;

// The placement has to be checked before the variable's cell is touched. Type, orders and the
// complex flag are read back from the workspace, because a cell half turned into an array would go
// unseen if only the error were tested.
TEST_F(NdStatements, AFailingSetarrayLeavesTheMatrixVariableAsItWas) {
    ASSERT_EQ(run("m = 1~2~3~4~5;"), 0);
    // orders 1, 5 with a loc of 1: the remaining order is 5, not 1, so the placement is refused.
    EXPECT_NE(run("setarray m, 1, 3;"), 0);
    EXPECT_NE(lastRunErrors.find("520"), std::string::npos) << lastRunErrors;
    const SymbolValue* v = symValueByOffset(ws(), globalOffset("m"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(valType(&v->cell), uint32_t(VT_MAT));
    EXPECT_EQ(v->cell.rows, 1);
    EXPECT_EQ(v->cell.cols, 5);
    EXPECT_FALSE(valIsComplex(&v->cell));
}

// The second argument asks for a complex array, so the block holds 2 orders, 10000 real and 10000
// imaginary words, 20002 in all. Filling x with 7 before its release makes stale contents show up
// as nonzero values.
TEST_F(NdStatements, ArrayallocElementsAreZero) {
    // Blocks freed just before are reused by the allocator: their old contents must not show.
    ASSERT_EQ(run("x = arrayinit(100|100, 7); x = 0; y = arrayalloc(100|100, 1);"), 0) << lastRunErrors;
    const SymbolValue* v = symValueByOffset(ws(), globalOffset("y"));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->cell.size, 2u + 2u * 10000u);
    const double* d = static_cast<const double*>(v->cell.data);
    EXPECT_EQ(d[0], 100.0);
    int nonzero = 0;
    // The scan starts after the two orders. Counting gives one failure with a total instead of up
    // to 20000 separate messages.
    for (uint64_t i = 2; i < v->cell.size; ++i) nonzero += d[i] != 0.0;
    EXPECT_EQ(nonzero, 0);
}

} // namespace

namespace {

// An owned array cell of these orders and elements (imaginary parts when im is not empty).
ValueCell arrayCell(const std::vector<double>& orders, const std::vector<double>& re, const std::vector<double>& im = {}) {
    // The block is laid out as orders, then all real parts, then all imaginary parts. Orders {2}
    // with {5, 6} and {7, 8} become the words 2, 5, 6, 7, 8.
    std::vector<double> words = orders;
    words.insert(words.end(), re.begin(), re.end());
    words.insert(words.end(), im.begin(), im.end());
    ValueCell c{};
    c.flags = VT_ARRAY | (im.empty() ? 0 : VF_COMPLEX);
    // The cell gets a block of its own, since the vector is gone when the function returns.
    c.data = memDup(words.data(), words.size() * sizeof(double));
    c.size = words.size();
    // For an array cell, rows holds the number of orders, which tells where the elements start.
    // The orders themselves are in the block.
    c.rows = int64_t(orders.size());
    return c;
}

// A 1x1 complex matrix: the real word is followed by the imaginary one, so size is 2 although
// there is one element.
ValueCell complexScalarCell(double re, double im) {
    ValueCell c{};
    const double w[2] = {re, im};
    c.flags = VT_MAT | VF_COMPLEX;
    c.data = memDup(w, sizeof w);
    c.size = 2;
    c.rows = c.cols = 1;
    return c;
}

// Copies the whole block by its word count, so that one comparison covers the orders, real parts
// and imaginary parts together.
std::vector<double> words(const ValueCell& c) {
    const auto* d = static_cast<const double*>(c.data);
    return std::vector<double>(d, d + c.size);
}

// The complex cases, which no program can build yet: the handlers called on cells directly.
struct NdComplex : HostWorkspace {
    // Operands are placed from stack[1] upwards, and a handler that succeeds returns 1, the index
    // of the cell with its result.
    ValueCell stack[8]{};
    CallFrame frame{};
    FreedBlockSet* freedSet = nullptr;
    void TearDown() override {
        valRelease(ws(), &stack[1]); // the result; the cells above it are consumed
        HostWorkspace::TearDown();
    }
};

// The last two orders form a matrix product: [1+i, 2; 3, 4+i] times the diagonal matrix of 2 and 3
// gives [2+2i, 6; 6, 12+3i]. The expected words are the orders, the four real parts, then the four
// imaginary parts.
TEST_F(NdComplex, AmultOfAComplexAndARealArrayTakesZeroImaginaryParts) {
    stack[1] = arrayCell({1, 2, 2}, {1, 2, 3, 4}, {1, 0, 0, 1});
    stack[2] = arrayCell({1, 2, 2}, {2, 0, 0, 3});
    ASSERT_EQ(intr_amult(ws(), nullptr, stack, &freedSet, &frame, 2), 1);
    EXPECT_TRUE(valIsComplex(&stack[1]));
    const std::vector<double> want{1, 2, 2, 2, 6, 6, 12, 2, 0, 0, 3};
    EXPECT_EQ(words(stack[1]), want);
}

// Location {2, 1} is offset 1*2 + 0 = 2, where 3 is replaced by 9 - i. The other three elements
// need explicit zero imaginary parts, because the block grows from 6 to 10 words.
TEST_F(NdComplex, PutarrayOfAComplexElementPromotesARealArray) {
    stack[1] = arrayCell({2, 2}, {1, 2, 3, 4});
    const double loc[2] = {2, 1};
    valSetMatrix(&stack[2], memDup(loc, sizeof loc), 2, 1);
    stack[3] = complexScalarCell(9, -1);
    ASSERT_EQ(intr_putarray(ws(), nullptr, stack, &freedSet, &frame, 3), 1);
    const std::vector<double> want{2, 2, 1, 2, 9, 4, 0, 0, -1, 0};
    EXPECT_EQ(words(stack[1]), want);
}

// The second element, 6+8i, comes back with a leading order of 1. The type check matters because a
// complex 1x1 matrix would hold only the words 6, 8.
TEST_F(NdComplex, GetarrayOfOneComplexElementIsAnArrayOfOrderOne) {
    stack[1] = arrayCell({2}, {5, 6}, {7, 8});
    valSetScalar(&stack[2], 2);
    ASSERT_EQ(intr_getarray(ws(), nullptr, stack, &freedSet, &frame, 2), 1);
    EXPECT_EQ(valType(&stack[1]), uint32_t(VT_ARRAY));
    const std::vector<double> want{1, 6, 8};
    EXPECT_EQ(words(stack[1]), want);
}

// Joining along dimension 1 adds the orders, 2 + 1 = 3. The real operand's zero must follow 3, 4
// in the imaginary block, not sit beside its real value 5.
TEST_F(NdComplex, AconcatGivesTheRealOperandZeroImaginaryParts) {
    stack[1] = arrayCell({2}, {1, 2}, {3, 4});
    stack[2] = arrayCell({1}, {5});
    valSetScalar(&stack[3], 1);
    ASSERT_EQ(intr_aconcat(ws(), nullptr, stack, &freedSet, &frame, 3), 1);
    const std::vector<double> want{3, 1, 2, 5, 3, 4, 0};
    EXPECT_EQ(words(stack[1]), want);
}

// The real matrix multiplies each of the two 2x1 planes. The first plane is (1, i), so its product
// is (1+2i, 3+4i). The second is (i, 1), giving (2+i, 4+3i).
TEST_F(NdComplex, ARealMatrixTimesAComplexArrayIsComplex) {
    const double m[4] = {1, 2, 3, 4};
    valSetMatrix(&stack[1], memDup(m, sizeof m), 2, 2);
    stack[2] = arrayCell({2, 2, 1}, {1, 0, 0, 1}, {0, 1, 1, 0});
    ExecState* exec = new ExecState{};
    exec->ws = ws();
    // The execution state points to the first of its own frames, in place of the separate frame
    // that the handlers in the tests above receive.
    exec->frame = &exec->frames[0];
    ASSERT_EQ(op_mult(ws(), exec, stack, &freedSet, 2), 1);
    delete exec;
    EXPECT_EQ(valType(&stack[1]), uint32_t(VT_ARRAY));
    EXPECT_TRUE(valIsComplex(&stack[1]));
    const std::vector<double> want{2, 2, 1, 1, 3, 2, 4, 2, 4, 1, 3};
    EXPECT_EQ(words(stack[1]), want);
}

// A refusal comes back as the negated error code, which cannot be mistaken for the positive stack
// index of a result.
TEST_F(NdComplex, ReductionsRefuseComplexArrays) {
    stack[1] = arrayCell({2}, {1, 2}, {3, 4});
    valSetScalar(&stack[2], 1);
    EXPECT_EQ(intr_asum(ws(), nullptr, stack, &freedSet, &frame, 2), -ERR_NOT_IMPLEMENTED_COMPLEX);
}

} // namespace
