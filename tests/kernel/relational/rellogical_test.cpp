// The scalar logical operators on a value stack: truth of single numbers, the left cell's form afterwards,
// and error 41 with the operator's detail for anything that is not one number.
#include <cstdlib>
#include <functional>

#include "../core/errorcapture.h"
#include "base/errortable.h"
#include "values/freedblocks.h"
#include "state/execstate.h"
#include "reltesthelp.h"

namespace {

using Logical = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, int32_t);

class LogicalTest : public ErrorReportTest {
public:
    void SetUp() override {
        ErrorReportTest::SetUp();
        state = std::make_unique<ExecState>();
        state->ws = ws.get();
        state->frame = &state->frames[0];
        state->frame->top = 0;
        state->line = 12;
        stack.assign(4, ValueCell{});
        ASSERT_EQ(freedBlockSetCreate(&freed), 0);
    }
    void TearDown() override {
        for (ValueCell& c : stack) valReleaseAny(ws.get(), &c);
        freedBlockSetDestroy(&freed);
        ErrorReportTest::TearDown();
    }
    void matrix(int i, int64_t rows, int64_t cols, std::vector<double> v) {
        v.resize(size_t(rows * cols) + 1);
        auto* p = static_cast<double*>(malloc(v.size() * sizeof(double)));
        memcpy(p, v.data(), v.size() * sizeof(double));
        valSetMatrix(&stack[i], p, rows, cols);
        stack[i].size = uint64_t(rows * cols);
    }
    int32_t call(Logical op) { return op(ws.get(), state.get(), stack.data(), &freed, 2); }

    std::unique_ptr<ExecState> state;
    std::vector<ValueCell> stack;
    FreedBlockSet* freed = nullptr;
};

struct TruthCase {
    const char* what;
    Logical op;
    double x, y, expect;
};

} // namespace

TEST_F(LogicalTest, TruthOfSingleNumbers) {
    const TruthCase cases[] = {
        {"1 and missing", op_and, 1, kMissing, 1},  {"0 and missing", op_and, 0, kMissing, 0},
        {"-0 or 0", op_or, -0.0, 0, 0},            {"2 xor 3", op_xor, 2, 3, 0},
        {"0 eqv 0", op_eqv, 0, 0, 1},              {"5 eqv 0", op_eqv, 5, 0, 0},
        {"error code or 0", op_or, kErrorCode, 0, 1}, {"inf and -inf", op_and, kInf, -kInf, 1},
        {"0 xor NaN", op_xor, 0, kNanOutside, 1},
    };
    for (const TruthCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Both scalars: the left keeps its flags, only the value changes.
        valSetScalar(&stack[1], c.x);
        stack[1].flags |= VF_REFERENCE;
        valSetScalar(&stack[2], c.y);
        ASSERT_EQ(call(c.op), 1);
        EXPECT_EQ(stack[1].value, c.expect);
        EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC | VF_REFERENCE);
        // 1x1 matrices on both sides: the left becomes a static scalar, both blocks freed.
        matrix(1, 1, 1, {c.x});
        matrix(2, 1, 1, {c.y});
        ASSERT_EQ(call(c.op), 1);
        EXPECT_EQ(stack[1].value, c.expect);
        EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
        stack[2] = ValueCell{}; // dropped by the executor
    }
    EXPECT_TRUE(ErrorCapture::errorText.empty());
}

TEST_F(LogicalTest, MixedSinglesAndComplexRealPart) {
    matrix(1, 1, 1, {3});
    valSetScalar(&stack[2], 0);
    ASSERT_EQ(call(op_or), 1);
    EXPECT_EQ(stack[1].flags, VF_SCALAR_STATIC);
    EXPECT_EQ(stack[1].value, 1.0);
    // A complex 1x1 of real part 0 and imaginary part 1 is false.
    valSetScalar(&stack[1], 1);
    matrix(2, 1, 1, {0.0, 1.0});
    stack[2].flags |= VF_COMPLEX;
    stack[2].size = 2;
    ASSERT_EQ(call(op_and), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    stack[2] = ValueCell{};
}

TEST_F(LogicalTest, NotOneNumberIsError41WithTheOperatorsDetail) {
    struct Op {
        Logical op;
        const char* detail;
    };
    const Op ops[] = {{op_and, "AND"}, {op_or, "OR"}, {op_xor, "XOR"}, {op_eqv, "EQV"}};
    // Each maker puts something other than one number into a cell.
    const std::function<void(LogicalTest*, int)> makers[] = {
        [](LogicalTest* t, int i) { t->matrix(i, 1, 2, {1, 2}); },
        [](LogicalTest* t, int i) { valSetStringDup(&t->stack[i], "a"); },
        [](LogicalTest* t, int i) { valSetStringDup(&t->stack[i], ""); }, // one row, one column
        [](LogicalTest* t, int i) { ASSERT_EQ(valSetEmptyMatrix(&t->stack[i]), 0); },
        [](LogicalTest* t, int i) {
            const char* s[] = {"x"};
            valSetStringArray(&t->stack[i], 1, 1, s);
        },
        [](LogicalTest* t, int i) { // a 1x1 sparse value
            t->stack[i].flags = VT_SPARSEMAT | VF_EMPTY;
            t->stack[i].data = calloc(1, 8);
            t->stack[i].rows = t->stack[i].cols = 1;
        },
        [](LogicalTest* t, int i) { // an N-d array whose dimension count and column slot add up to 2
            auto* p = static_cast<double*>(calloc(2, 8));
            p[0] = 1;
            t->stack[i].flags = VT_ARRAY;
            t->stack[i].data = p;
            t->stack[i].size = 2;
            t->stack[i].rows = 1;
            t->stack[i].cols = 1;
        },
    };
    for (const Op& o : ops) {
        for (size_t m = 0; m < std::size(makers); ++m) {
            for (int side = 1; side <= 2; ++side) {
                SCOPED_TRACE(testing::Message() << o.detail << " maker " << m << " side " << side);
                valSetScalar(&stack[1], 1);
                valSetScalar(&stack[2], 1);
                makers[m](this, side);
                clearOutputs();
                state->errorCounter = 0;
                EXPECT_EQ(call(o.op), -1);
                EXPECT_EQ(ErrorCapture::errorText.find(std::string("error V0041 : Argument must be scalar '") +
                                                       o.detail + "'"),
                          0u)
                    << ErrorCapture::errorText;
                ASSERT_EQ(ErrorCapture::records.size(), 1u);
                EXPECT_EQ(ErrorCapture::records[0].errnum, uint32_t(ERR_NOT_SCALAR));
                // The error exit released the operands.
                EXPECT_FALSE(valOwnsBlock(&stack[1]) && valType(&stack[1]) != VT_SCALAR);
                EXPECT_FALSE(valOwnsBlock(&stack[2]) && valType(&stack[2]) != VT_SCALAR);
            }
        }
    }
}

TEST_F(LogicalTest, TooFewOperands) {
    state->frame->top = 1; // only one cell above the frame's base
    valSetScalar(&stack[2], 1);
    EXPECT_EQ(call(op_and), -105);
    EXPECT_TRUE(ErrorCapture::errorText.empty());
}
