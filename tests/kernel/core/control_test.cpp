#include <limits>

#include "callfixture.h"

namespace {

using Control = CallTest;

} // namespace

TEST_F(Control, GosubAndReturnComeBackAfterTheOperand) {
    CodeAsm a;
    gosub(a, "sub");
    a.intConst(2).autostop();
    a.label("sub").intConst(1).op(OPC_RET);
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 2);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(stack[1].value, 1.0);
    EXPECT_EQ(stack[2].value, 2.0);
    EXPECT_EQ(state->gosubDepth, 0);
}

TEST_F(Control, GosubNests999DeepAndRefusesTheNextWith102) {
    for (int32_t depth : {VM_GOSUB_DEPTH, VM_GOSUB_DEPTH + 1}) {
        CallCapture::clear();
        CodeAsm a;
        for (int32_t i = 0; i < depth; ++i) {
            const std::string next = "g" + std::to_string(i);
            gosub(a, next);
            a.label(next);
        }
        a.autostop();
        int32_t status;
        runMain(a, &status);
        if (depth == VM_GOSUB_DEPTH) {
            EXPECT_EQ(status, VM_STATUS_DONE);
            EXPECT_FALSE(reported(ERR_SUBROUTINE_CALLS_TOO_DEEP));
        } else {
            EXPECT_EQ(status, VM_STATUS_FAILED);
            EXPECT_TRUE(reported(ERR_SUBROUTINE_CALLS_TOO_DEEP));
        }
    }
}

TEST_F(Control, ReturnWithoutGosubFailsWith103) {
    CodeAsm a;
    a.op(OPC_RET).autostop();
    int32_t status;
    runMain(a, &status);
    EXPECT_EQ(status, VM_STATUS_FAILED);
    EXPECT_TRUE(reported(ERR_RETURN_WITHOUT_GOSUB));
}

TEST_F(Control, ReturnInsideAProcedureNeverPopsTheCallersGosubEntries) {
    // The main program is inside a subroutine when it calls f; f's `return` has no gosub of its own.
    CodeAsm fb;
    fb.op(OPC_RET).op(OPC_PROCRET);
    const int64_t f = defineProc("f", fb, ProcSpec());
    CodeAsm a;
    gosub(a, "sub");
    a.intConst(7).autostop();
    a.label("sub").global(OPC_PROC, f).op(OPC_CALLPROC).op(OPC_RET);
    int32_t status;
    const int32_t top = runMain(a, &status);
    EXPECT_EQ(status, VM_STATUS_FAILED);
    EXPECT_TRUE(reported(ERR_RETURN_WITHOUT_GOSUB));
    EXPECT_EQ(state->gosubDepth, 1); // the caller's entry is still there
    EXPECT_NE(top, 1);               // the main program did not continue after its gosub
}

TEST_F(Control, GosubInsideAProcedureWorksAndItsLeftoversAreDroppedAtTheReturn) {
    // f: gosub s; retp(4, 3) with s pushing the 4.
    CodeAsm fb;
    gosub(fb, "s");
    fb.intConst(3).op(OPC_PROCRET);
    fb.label("s").intConst(4).op(OPC_RET);
    const int64_t f = defineProc("f", fb, ProcSpec().returns(2));
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    int32_t status;
    ASSERT_EQ(runMain(a, &status), 2);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(stack[1].value, 4.0);
    EXPECT_EQ(stack[2].value, 3.0);
    EXPECT_EQ(state->gosubDepth, 0);

    // h: gosub t, and t leaves the procedure without a return: its entry goes with the call.
    CodeAsm hb;
    gosub(hb, "t");
    hb.op(OPC_PROCRET);
    hb.label("t").op(OPC_PROCRET);
    const int64_t h = defineProc("h", hb, ProcSpec());
    CodeAsm b;
    b.global(OPC_PROC, h).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(b, &status), 0);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(state->gosubDepth, 0);
}

TEST_F(Control, ConditionalJumpsTestOneValue) {
    const int64_t empty = symLookup(&ws, "e", 1);
    const int64_t one = defineMatrix("one", 1, 1, {0.0});
    const int64_t two = defineMatrix("two", 1, 2, {1, 1});
    (void)empty;
    struct Case {
        const char* name;
        uint32_t op;
        int kind; // 0 int, 1 NaN, 2 empty string, 3 1x1 global, 4 1x2 global, 5 nothing
        int32_t value;
        int32_t expect; // 1 jumped, 0 fell through, or a negated error
    } cases[] = {
        {"if true", OPC_IF, 0, 3, 0},           {"if false", OPC_IF, 0, 0, 1},
        {"if nan", OPC_IF, 1, 0, 0},            {"if text", OPC_IF, 2, 0, -71},
        {"if 1x1", OPC_IF, 3, 0, 1},            {"if 1x2", OPC_IF, 4, 0, -41},
        {"if none", OPC_IF, 5, 0, -105},        {"while true", OPC_WHILE, 0, 1, 0},
        {"while false", OPC_WHILE, 0, 0, 1},    {"while text", OPC_WHILE, 2, 0, 1},
        {"while 1x2", OPC_WHILE, 4, 0, -41},    {"until true", OPC_UNTIL, 0, 1, 1},
        {"until false", OPC_UNTIL, 0, 0, 0},    {"until none", OPC_UNTIL, 5, 0, -105},
    };
    for (const Case& c : cases) {
        CodeAsm a;
        switch (c.kind) {
        case 0: a.intConst(c.value); break;
        case 1: a.realConst(std::numeric_limits<double>::quiet_NaN()); break;
        case 2: a.stringConst(""); break;
        case 3: a.global(OPC_MAT, one); break;
        case 4: a.global(OPC_MAT, two); break;
        default: break;
        }
        a.op(c.op);
        if (c.op != OPC_IF) a.word(0); // the word before the operand slot
        a.jumpTo("jumped").intConst(10).autostop().label("jumped").intConst(20).autostop();
        int32_t status;
        const int32_t top = runMain(a, &status);
        if (c.expect < 0) {
            EXPECT_EQ(top, c.expect) << c.name;
            continue;
        }
        ASSERT_EQ(top, 1) << c.name;
        EXPECT_EQ(stack[1].value, c.expect ? 20.0 : 10.0) << c.name;
    }
}

TEST_F(Control, IfTurnsAnArrayIntoAMatrixFirst) {
    CodeAsm a;
    // A 1x1x1 array holding 0, owned by the stack: orders then the element.
    a.op(OPC_LET).i64(3).i64(0).word(0).word(0).word(VT_ARRAY).word(0).i64(4).f64(1).f64(1).f64(1).f64(0);
    a.op(OPC_IF).jumpTo("no").intConst(1).autostop().label("no").intConst(2).autostop();
    ASSERT_EQ(runMain(a), 1);
    EXPECT_EQ(stack[1].value, 2.0);
    // Orders that do not make a matrix: 548.
    CodeAsm b;
    b.op(OPC_LET).i64(3).i64(0).word(0).word(0).word(VT_ARRAY).word(0).i64(4).f64(2).f64(1).f64(1).f64(0);
    b.op(OPC_IF).jumpTo("no").autostop().label("no").autostop();
    EXPECT_EQ(runMain(b), -548);
}

TEST_F(Control, CallStatementDropsOwnedOperandsToTheFrameTop) {
    const int64_t g = defineMatrix("g", 1, 2, {1, 2});
    CodeAsm a;
    a.stringConst("abc").global(OPC_MAT, g);
    constMatrix(a, 1, 2, {3, 4});
    a.intConst(5).op(OPC_CALL).autostop();
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 0); // the owned blocks are freed, the global's is not
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(static_cast<double*>(globalCell(g).data)[1], 2.0);
    EXPECT_EQ(stmt_call(&ws, stack.data(), &state->frames[0], 0), 0); // nothing above the frame top
}
