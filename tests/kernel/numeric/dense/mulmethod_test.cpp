// The mulmethod built-in: its argument checks, the conformability check and the product it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cells.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "values/valuecell.h"
#include "state/workspace.h"
#include "numeric/dense/mulmethod.h"

namespace {

// Each test gets a new fixture and so its own workspace, with the tuning values set before the
// body runs.
struct MulMethodTest : ::testing::Test {
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    void SetUp() override {
        ws->mulPanelWidth = 5;
        ws->mulBlockCols = 128;
        ws->mulBlockDepth = 128;
    }
};

} // namespace

TEST_F(MulMethodTest, ProductReplacesFirstArgument) {
    // The codes include a fraction and a negative number, which must be accepted too. The cells
    // are built anew in each pass because the call replaces a and releases b.
    for (double method : {0.0, 1.0, 2.0, 3.7, 4.0, -3.0}) {
        ValueCell a = matCell(2, 3, {1, 2, 3, 4, 5, 6});
        ValueCell b = matCell(3, 2, {7, 8, 9, 10, 11, 12});
        ValueCell m = scalarCell(method);
        ASSERT_EQ(mulMethodCells(ws.get(), &a, &b, &m), 0);
        EXPECT_EQ(a.rows, 2);
        EXPECT_EQ(a.cols, 2);
        EXPECT_EQ(a.size, 4u);
        // The pointer is taken after the call, since a now holds the product. Its first element is
        // 1 * 7 + 2 * 9 + 3 * 11 = 58. Small integers are exact in a double, so every method must
        // give equal values whatever its order of summation.
        const double* p = static_cast<const double*>(a.data);
        EXPECT_EQ(p[0], 58.0);
        EXPECT_EQ(p[1], 64.0);
        EXPECT_EQ(p[2], 139.0);
        EXPECT_EQ(p[3], 154.0);
        EXPECT_EQ(b.data, nullptr) << "b's data is released";
        freeCell(a);
    }
}

// The scalar counts as a 1 x 1 matrix, so it conforms with the 1 x 3 b and the product is {2, 4,
// 6}. The method code may come as a 1 x 1 matrix as well, whose data the call then releases.
TEST_F(MulMethodTest, ScalarsAndMatrixMethodCode) {
    ValueCell a = scalarCell(2.0);
    ValueCell b = matCell(1, 3, {1, 2, 3});
    ValueCell m = matCell(1, 1, {3.0});
    ASSERT_EQ(mulMethodCells(ws.get(), &a, &b, &m), 0);
    EXPECT_EQ(a.rows, 1);
    EXPECT_EQ(a.cols, 3);
    const double* p = static_cast<const double*>(a.data);
    EXPECT_EQ(p[2], 6.0);
    EXPECT_EQ(m.data, nullptr) << "the method matrix is released";
    freeCell(a);
}

TEST_F(MulMethodTest, ErrorsBeforeAnyRead) {
    struct Case {
        const char* what;
        uint32_t aFlags, bFlags;
        int64_t bRows;
        int32_t error;
    } cases[] = {
        {"complex a", VT_MAT | VF_COMPLEX, VT_MAT, 2, 43},
        {"complex b", VT_MAT, VT_MAT | VF_COMPLEX, 2, 43},
        {"string a", VT_STRING, VT_MAT, 2, 165},
        {"string b", VT_MAT, VT_STRING, 2, 165},
        {"reference a", VT_MAT | VF_REFERENCE, VT_MAT, 2, 105},
        {"columns of a differ from rows of b", VT_MAT, VT_MAT, 3, 36},
    };
    for (const Case& c : cases) {
        ValueCell a = matCell(2, 2, {1, 2, 3, 4});
        ValueCell b = matCell(c.bRows, 2, {1, 2, 3, 4, 5, 6}); // 6 values cover both row counts
        // The flags are changed after the cells are built, so the storage behind them remains that
        // of a real matrix whatever type the case claims.
        a.flags = c.aFlags;
        b.flags = c.bFlags;
        void* aData = a.data;
        ValueCell m = scalarCell(1.0);
        EXPECT_EQ(mulMethodCells(ws.get(), &a, &b, &m), c.error) << c.what;
        // On an error the call leaves a's data in place, so the test still has to release it.
        EXPECT_EQ(a.data, aData) << c.what;
        // The true type goes back before the release, so that freeCell sees the cells as they were
        // built.
        a.flags = b.flags = VT_MAT;
        freeCell(a);
        freeCell(b);
    }
    ValueCell a = matCell(1, 1, {1}), b = matCell(1, 1, {1});
    ValueCell text{};
    text.flags = VT_STRING;
    EXPECT_EQ(mulMethodCells(ws.get(), &a, &b, &text), 165) << "string method";
    freeCell(a);
    freeCell(b);
}

TEST_F(MulMethodTest, HandlerNeedsThreeArgumentsOnTheFrame) {
    ValueCell stack[6]{};
    // The arguments lie in cells 3 to 5 and the handler is given the index of the last one.
    stack[3] = matCell(1, 2, {1, 2});
    stack[4] = matCell(2, 1, {3, 4});
    stack[5] = scalarCell(0.0);
    CallFrame frame{};
    VmContext ctx{};
    ctx.ws = ws.get();
    ctx.stack = stack;
    ctx.frame = &frame;
    FreedBlockSet* freed = nullptr;
    ctx.freed = &freed;
    // The count is 5 - 3 = 2. With top at 2 further down it is 5 - 2 = 3, which is enough.
    frame.top = 3; // only two cells above the frame
    EXPECT_EQ(intr_mulmethod(ctx, 5), vmErr(105));
    EXPECT_EQ(stack[4].data, nullptr); // the error exit released the arguments
    // The failed call has released its arguments, so the cells are filled again before the second
    // call.
    stack[3] = matCell(1, 2, {1, 2});
    stack[4] = matCell(2, 1, {3, 4});
    stack[5] = scalarCell(0.0);
    frame.top = 2;
    // The return value is the index of the cell that holds the product, the place of the first
    // argument; its value is 1 * 3 + 2 * 4 = 11.
    EXPECT_EQ(intr_mulmethod(ctx, 5), 3);
    EXPECT_EQ(static_cast<const double*>(stack[3].data)[0], 11.0);
    freeCell(stack[3]);
}

TEST(NumericRegistration, MulmethodIsInTheTable) {
    // The table has to be filled before the entry is read.
    vmInitDispatch();
    EXPECT_EQ(vmDispatchTable[OP_MULMETHOD].handler, &intr_mulmethod);
}
