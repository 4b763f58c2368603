// What the console is granted: the exit request and paths of a workspace handle, and its forms of
// built-ins, their argument reads and results, entered through the dispatch table.
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "cells.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "engine/consoleapi.h"
#include "engine/consolecall.h"
#include "engine/orvexhost.h"
#include "state/workspace.h"

namespace {

// With a null handle the request answers a nonzero status and the query answers false, leaving
// code at its -1. The editor call does write its output: the "x" put there beforehand becomes an
// empty string, so a caller can print the buffer without checking the handle first.
TEST(ConsoleApi, ExitRequestAndPathsOfABadHandle) {
    int32_t code = -1;
    EXPECT_NE(consoleRequestExit(nullptr, 3), 0);
    EXPECT_FALSE(consoleExitRequested(nullptr, &code));
    EXPECT_EQ(code, -1);
    char name[64] = "no_such_file_anywhere.v";
    EXPECT_FALSE(consoleFindSourceFile(nullptr, name, sizeof name));
    char editor[8] = "x";
    consoleEditor(nullptr, editor, sizeof editor);
    EXPECT_STREQ(editor, "");
    EXPECT_TRUE(consoleLibrarySymbols(nullptr).empty());
}

TEST(ConsoleApi, ExitRequestOfAWorkspace) {
    unsetenv("ORVEX25_CFG");
    ORVEX_Shutdown();
    ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
    ASSERT_EQ(ORVEX_Initialize(), 0);
    WorkspaceHandle* wh = ORVEX_CreateWorkspace("exits");
    ASSERT_NE(wh, nullptr);
    int32_t code = -1;
    // A workspace starts without a request, so this query must be false before consoleRequestExit.
    // Asked again after the request, the same query gives true and hands back the 15 that was
    // requested.
    EXPECT_FALSE(consoleExitRequested(wh, &code));
    EXPECT_EQ(consoleRequestExit(wh, 15), 0);
    EXPECT_TRUE(consoleExitRequested(wh, &code));
    EXPECT_EQ(code, 15);
    ORVEX_FreeWorkspace(wh);
    ORVEX_Shutdown();
}

// A stack of cells above an empty frame, as one call of a form sees it.
struct FormCall {
    std::unique_ptr<Workspace> ws = std::make_unique<Workspace>();
    ValueCell stack[8]{};
    CallFrame frame{};
    VmContext ctx{};
    // The context holds raw pointers to the stack and frame inside this same object, so a FormCall
    // has to stay where it was built while its ctx is in use.
    FormCall() {
        // Has to match the length of the stack array above, since the workspace carries the size
        // apart from the cells.
        ws->stackSize = 8;
        ctx.ws = ws.get();
        ctx.stack = stack;
        ctx.frame = &frame;
    }
};

TEST(ConsoleApi, ScalarArguments) {
    struct Case {
        const char* what;
        ValueCell cell;
        int32_t result;
        double value;
    };
    // The cell holds a good number, 2.0, but the flag marks it as a reference, so the read must
    // report a missing argument instead of the value.
    ValueCell reference = scalarCell(2.0);
    reference.flags |= VF_REFERENCE;
    Case cases[] = {
        {"scalar", scalarCell(4.0), 0, 4.0},
        {"1x1 real matrix", matCell(1, 1, {5.0}), 0, 5.0},
        {"1x2 matrix", matCell(1, 2, {1.0, 2.0}), ERR_NOT_SCALAR, 0},
        {"1x1 complex matrix", complexCell(1, 1, {1.0}, {2.0}), ERR_NOT_SCALAR, 0},
        {"string", stringCell("ab"), ERR_ARG_TYPE, 0},
        {"assignment target", reference, ERR_MISSING_ARGS, 0},
    };
    for (Case& k : cases) {
        FormCall f;
        // The call below is built with 1, the slot of its topmost cell, so argument 0 is the cell
        // in slot 1.
        f.stack[1] = k.cell;
        ConsoleCall call{f.ctx, 1};
        double x = 0;
        EXPECT_EQ(consoleArgScalar(call, 0, &x), k.result) << k.what;
        if (k.result == 0) {
            EXPECT_EQ(x, k.value) << k.what;
        }
        freeCell(k.cell);
    }
}

TEST(ConsoleApi, AnswerReplacesItsArgumentsAndNeedsThem) {
    FormCall f;
    f.stack[1] = scalarCell(7.0);  // the caller's, below the call's argument
    f.stack[2] = matCell(1, 1, {3.0});
    ConsoleCall call{f.ctx, 2};
    // One argument at slot 2 is consumed and one result takes its place, so the returned top is 2
    // - 1 + 1 = 2.
    EXPECT_EQ(consoleCallAnswer(call, 1, 9.0), 2);
    EXPECT_EQ(valType(&f.stack[2]), VT_SCALAR);
    EXPECT_EQ(f.stack[2].value, 9.0);
    EXPECT_EQ(f.stack[1].value, 7.0);

    // With the top at slot 2 above an empty frame there are not three arguments to replace. The
    // error comes back negated, which keeps it apart from a valid top.
    ConsoleCall tooFew{f.ctx, 2};
    EXPECT_EQ(consoleCallAnswer(tooFew, 3, 1.0), -ERR_MISSING_ARGS);
}

int32_t answerEleven(ConsoleCall& call) { return consoleCallAnswer(call, 1, 11.0); }

TEST(ConsoleApi, FormsReplaceTheHandlerOfTheirName) {
    EXPECT_FALSE(consoleReplaceForm("no_such_builtin", answerEleven));
    ASSERT_TRUE(consoleReplaceForm("csrtype", answerEleven));
    const BuiltinEntry* e = opcodeFindBuiltin("csrtype");
    ASSERT_NE(e, nullptr);
    FormCall f;
    f.ctx.opcode = builtinOpcode(*e);
    f.stack[1] = scalarCell(0.0);
    // The handler is entered through the table by opcode, not by calling answerEleven directly,
    // which proves that the replacement reached the table. One argument becomes one result, so the
    // top stays 1.
    EXPECT_EQ(vmDispatchTable[f.ctx.opcode].handler(f.ctx, 1), 1);
    EXPECT_EQ(f.stack[1].value, 11.0);
}

} // namespace
