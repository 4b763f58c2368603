// Console and output-setting built-ins over the thread's hooks.
#include <gtest/gtest.h>

#include <string>

#include "core/consolebuiltins.h"
#include "core/consoleinput.h"
#include "base/errortable.h"
#include "values/valgrowcomplex.h"
#include "runtimefixture.h"

// The key and cursor hooks belong to the thread, so they are cleared after the base set-up. A test
// then sees the values a built-in gives without hooks, unless it installs a function of its own.
class ConsoleTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        EngineThreadSlots& s = engThreadSlots();
        s.inputChar = nullptr;
        s.inputCharWait = nullptr;
        s.inputCheck = nullptr;
        s.cursorPosition = nullptr;
    }
};

TEST_F(ConsoleTest, LocateWritesTheCursorEscape) {
    pushScalar(3);
    pushMatrix({7.9});
    EXPECT_EQ(stmt_locate(exec, stack, &freed, exec->frame, top), 0);
    EXPECT_EQ(OutputCapture::text, "\x1b[3;7H");
}

TEST_F(ConsoleTest, LocateOutOfRangeStopsQuietlyNamingTheArgument) {
    // The last case has both arguments out of range and expects ROW: the row is checked first, and
    // only one error is recorded.
    struct Case { double row, col; const char* detail; } cases[] = {{0, 5, "ROW"}, {3, 0, "COLUMN"}, {0, 0, "ROW"}};
    for (const Case& c : cases) {
        // Without this the second case would find two error records where exactly one is expected.
        clearOutputs();
        top = 0;
        pushScalar(c.row);
        pushScalar(c.col);
        EXPECT_EQ(stmt_locate(exec, stack, &freed, exec->frame, top), -1) << c.detail; // reported already
        ASSERT_EQ(ErrorCapture::records.size(), 1u);
        EXPECT_EQ(ErrorCapture::records[0].errnum, uint32_t(ERR_ARG_RANGE));
        EXPECT_STREQ(ErrorCapture::records[0].detail, c.detail);
    }
    EXPECT_EQ(OutputCapture::text, "");
}

TEST_F(ConsoleTest, LocateArgumentChecks) {
    // One value where two are needed gives -159, a matrix of two elements -41 and a string -165.
    // Unlike the -1 of a range error, these are negated error numbers.
    pushScalar(1);
    EXPECT_EQ(stmt_locate(exec, stack, &freed, exec->frame, top), -159);
    // Drops what the case before pushed, so that the next arguments start at stack[1] again.
    top = 0;
    pushScalar(1);
    pushMatrix({1, 2});
    EXPECT_EQ(stmt_locate(exec, stack, &freed, exec->frame, top), -41);
    top = 0;
    pushString("r");
    pushScalar(1);
    EXPECT_EQ(stmt_locate(exec, stack, &freed, exec->frame, top), -165);
}

TEST_F(ConsoleTest, WidthBounds) {
    // The printer width runs from 1 to 256 with both ends accepted. For the output width only the
    // lower bound is tried here: 0 and -3 are refused.
    struct Case { int32_t kind; double n; int32_t result; } cases[] = {
        {WIDTH_PRINTER, 256, 0}, {WIDTH_PRINTER, 1, 0}, {WIDTH_PRINTER, 257, -94}, {WIDTH_PRINTER, 0, -94},
        {WIDTH_OUTPUT, 0, -94}, {WIDTH_OUTPUT, 80.9, 0}, {WIDTH_OUTPUT, -3, -94},
    };
    for (const Case& c : cases) {
        // Both widths start from 80 on each pass, so a refused value can be seen to have left the
        // old one in place.
        ws->lpWidth = 80;
        exec->outputWidth = 80;
        top = 0;
        pushScalar(c.n);
        EXPECT_EQ(stmt_width(exec, stack, &freed, exec->frame, top, c.kind), c.result) << c.n;
        // The kind also decides where the width is kept: the printer's in the workspace, the
        // output's in the execution state.
        const int32_t stored = c.kind == WIDTH_PRINTER ? ws->lpWidth : exec->outputWidth;
        // An accepted width is stored with its fraction cut off, so 80.9 is kept as 80; after a
        // refused 257 the field still holds 80.
        EXPECT_EQ(stored, c.result == 0 ? int32_t(c.n) : 80) << c.n;
    }
    top = 0;
    pushMatrix({1, 2});
    EXPECT_EQ(stmt_width(exec, stack, &freed, exec->frame, top, WIDTH_PRINTER), -41);
}

TEST_F(ConsoleTest, PlotsymAcceptsOnlyZeroTo255) {
    struct Case { double n; int32_t result; } cases[] = {{-1, -94}, {255, 0}, {0, 0}, {256, -94}};
    for (const Case& c : cases) {
        top = 0;
        pushScalar(c.n);
        EXPECT_EQ(stmt_plotsym(ws.get(), stack, &freed, exec->frame, top), c.result) << c.n;
    }
}

TEST_F(ConsoleTest, KeysAndCursorWithoutHooks) {
    // These built-ins take no argument. Called with a top of 0, they push their result at stack[1]
    // and return the new top, 1.
    EXPECT_EQ(intr_key(ws.get(), stack, &freed, 0, KEY_NOWAIT), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    EXPECT_EQ(intr_key(ws.get(), stack, &freed, 0, KEY_AVAILABLE), 1);
    EXPECT_EQ(stack[1].value, -1.0);
    EXPECT_EQ(intr_csrpos(ws.get(), stack, &freed, 0, CURSOR_COLUMN), 1);
    EXPECT_EQ(stack[1].value, 1.0);
    EXPECT_EQ(intr_csrpos(ws.get(), stack, &freed, 0, CURSOR_LINE), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    // The workspace counts the printer column from 0 and the built-in from 1, so 4 is reported as
    // 5.
    ws->lpColumn = 4;
    EXPECT_EQ(intr_lpos(ws.get(), stack, &freed, 0), 1);
    EXPECT_EQ(stack[1].value, 5.0);
    // With a stack of two cells and a top of 1 the push would need stack[2], past the last cell,
    // so the call fails before it writes.
    ws->stackSize = 2;
    EXPECT_EQ(intr_key(ws.get(), stack, &freed, 1, KEY_NOWAIT), -31); // no room to push
}

TEST_F(ConsoleTest, CursorAndKeysThroughHooks) {
    engThreadSlots().cursorPosition = [] { return (12 << 16) | 40; };
    engThreadSlots().inputChar = [] { return int('Q'); };
    EXPECT_EQ(intr_csrpos(ws.get(), stack, &freed, 0, CURSOR_LINE), 1);
    EXPECT_EQ(stack[1].value, 12.0);
    EXPECT_EQ(intr_csrpos(ws.get(), stack, &freed, 0, CURSOR_COLUMN), 1);
    EXPECT_EQ(stack[1].value, 40.0);
    EXPECT_EQ(intr_key(ws.get(), stack, &freed, 0, KEY_NOWAIT), 1);
    EXPECT_EQ(stack[1].value, double('Q'));
    // The read that waits has a slot of its own, apart from the inputChar used above.
    engThreadSlots().inputCharWait = [] { return int('Q'); };
    EXPECT_EQ(askContinue(), 0);
}

TEST_F(ConsoleTest, ScrollWritesSixElementsInStorageOrder) {
    auto* d = static_cast<double*>(malloc(6 * sizeof(double)));
    // The elements 1.5 to 6.5 are cut to 1 to 6 in the escape. They are written as they lie in
    // memory, whatever the 2x3 shape.
    for (int i = 0; i < 6; ++i) d[i] = i + 1.5;
    valSetMatrix(&stack[++top], d, 2, 3);
    EXPECT_EQ(stmt_scroll(ws.get(), stack, &freed, exec->frame, top), 0);
    EXPECT_EQ(OutputCapture::text, "\x1b[1;2;3;4;5;6Z");
    // Seven elements fail on the count with -446, while a scalar is refused for its type with -71.
    top = 0;
    pushMatrix({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(stmt_scroll(ws.get(), stack, &freed, exec->frame, top), -446);
    top = 0;
    pushScalar(1);
    EXPECT_EQ(stmt_scroll(ws.get(), stack, &freed, exec->frame, top), -71);
}

TEST_F(ConsoleTest, SleepZeroAndRange) {
    int flushes = 0;
    // The hook is a plain function pointer, so its lambda can capture nothing; it reaches the
    // local count through this static pointer, which is set again on each run.
    static int* counter = nullptr;
    counter = &flushes;
    engThreadSlots().flushOutput = [] { ++*counter; };
    pushScalar(0);
    EXPECT_EQ(intr_sleep(ws.get(), stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    EXPECT_EQ(flushes, 0); // sleep 0 returns at once without flushing
    top = 0;
    pushScalar(-1);
    EXPECT_EQ(intr_sleep(ws.get(), stack, &freed, exec->frame, top), -94);
    top = 0;
    pushString("1");
    EXPECT_EQ(intr_sleep(ws.get(), stack, &freed, exec->frame, top), -165);
}

TEST_F(ConsoleTest, WindowFunctionsOpenNothing) {
    // A window handle must be a whole number: 2.5 is an error, while 2 passes the check and gives
    // -1 as the result.
    pushScalar(2.5);
    EXPECT_EQ(intr_winwindow(ws.get(), stack, &freed, exec->frame, top, WIN_SETACTIVE), -118);
    top = 0;
    pushScalar(2);
    EXPECT_EQ(intr_winwindow(ws.get(), stack, &freed, exec->frame, top, WIN_SETACTIVE), 1);
    EXPECT_EQ(stack[1].value, -1.0);
    top = 0;
    pushScalar(2);
    // Refresh is a statement: it takes its argument and pushes nothing, so the new top is 0 where
    // the call above returned 1.
    EXPECT_EQ(intr_winwindow(ws.get(), stack, &freed, exec->frame, top, WIN_REFRESH), 0);
    EXPECT_EQ(intr_wingetactive(ws.get(), stack, &freed, 0), 1);
    EXPECT_EQ(stack[1].value, -1.0);

    top = 0;
    pushMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    pushString("title");
    pushString("status");
    EXPECT_EQ(intr_winopenpqg(ws.get(), stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, -1.0);
    // The settings matrix is checked even though no window can open: two elements are an error,
    // where the thirteen above gave the ordinary result of -1.
    top = 0;
    pushMatrix({1, 2});
    pushString("title");
    pushString("status");
    EXPECT_EQ(intr_winopenpqg(ws.get(), stack, &freed, exec->frame, top), -167);
}

TEST_F(ConsoleTest, SmallStatementsConsumeTheirArguments) {
    // The return value is the new top: 0 for a statement that only consumes its argument, 1 for a
    // function that leaves a result in its place. A 1x1 matrix is accepted as a scalar throughout.
    pushMatrix({5});
    EXPECT_EQ(intr_tab(ws.get(), stack, &freed, exec->frame, top), 0);
    top = 0;
    pushMatrix({5, 6});
    EXPECT_EQ(intr_tab(ws.get(), stack, &freed, exec->frame, top), -41);
    top = 0;
    pushMatrix({5});
    EXPECT_EQ(intr_csrtype(ws.get(), stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    top = 0;
    pushScalar(1);
    pushScalar(2);
    EXPECT_EQ(intr_ndpcntrl(ws.get(), stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    top = 0;
    pushMatrix({4});
    EXPECT_EQ(stmt_prcsn(ws.get(), stack, &freed, exec->frame, top), 0);
}

TEST_F(ConsoleTest, GrowToComplexAppendsZeroImaginaryParts) {
    pushMatrix({1, 2, 3});
    ASSERT_EQ(valGrowToComplex(&stack[1]), 0);
    EXPECT_TRUE(valIsComplex(&stack[1]));
    // The size counts doubles, so three complex elements take six. All real parts come first and
    // the imaginary parts follow: d[2] is the last real part and d[5] the last imaginary one.
    EXPECT_EQ(stack[1].size, 6u);
    const double* d = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(d[2], 3.0);
    EXPECT_EQ(d[5], 0.0);
    defineMatrix("g", 2, 1, 7.0);
    // Growing this block in place would change or move storage that the global still uses, so the
    // view must get a new block with the real parts copied into it.
    ValueCell view = global("g")->cell; // a view of a global's block
    ASSERT_EQ(valGrowToComplex(&view), 0);
    EXPECT_NE(view.data, global("g")->cell.data);
    EXPECT_TRUE(valOwnsBlock(&view));
    EXPECT_EQ(static_cast<const double*>(view.data)[1], 8.0);
    // The view now owns its block and is a local outside the value stack, so the test has to free
    // it.
    free(view.data);
}

TEST_F(ConsoleTest, ClsReachesTheInstalledClearer) {
    static int cleared = 0;
    // The counter is static because the hook's lambda cannot capture. The initializer runs once
    // per process, so a repeated run needs this reset.
    cleared = 0;
    stmt_cls(); // nothing installed: nothing happens
    consoleSetClsHook([] { ++cleared; });
    stmt_cls();
    // The hook would otherwise stay installed after this test.
    consoleSetClsHook(nullptr);
    EXPECT_EQ(cleared, 1);
}
