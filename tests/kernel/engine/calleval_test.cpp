// Procedure calls, expression handles and eval through the interface.
#include "core/dispatch.h"
#include "base/errortable.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "progs_fixture.h"

namespace {

using ProcCalls = HostWorkspace;
using Expressions = HostWorkspace;
using Eval = HostWorkspace;

// f(a) = a, 5: two returns.
int64_t defineTwoReturns(HostWorkspace& h) {
    CodeAsm body;
    body.local(OPC_LMAT, 1).intConst(5).op(OPC_PROCRET);
    return h.defineProc("f", 1, 2, body);
}

ArgList_s* oneMatrixArgument(double* d, int64_t n) {
    ArgList_s* args = ORVEX_NewArgList();
    ApiMatrix_s m{d, 1, n, 0, 0};
    EXPECT_EQ(ORVEX_PutArgMatrix(args, &m, 0), 0);
    return args;
}

// The status eval gives for text with raise 0, from hand-built code.
double evalStatus(HostWorkspace& h, const std::string& text) {
    CodeAsm a;
    a.marker(nanCode(OPC_EVAL_BUILTIN)).stringConst(text).intConst(0).op(OPC_EVAL_BUILTIN).autostop();
    std::vector<double> v = h.runValues(a.finish());
    EXPECT_EQ(v.size(), 1u) << takeHookErrors();
    return v.empty() ? -1 : v[0];
}

} // namespace

TEST_F(ProcCalls, TwoReturnsGiveAListOfTwoItems) {
    defineTwoReturns(*this);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    double d[3] = {1, 2, 3};
    ArgList_s* args = oneMatrixArgument(d, 3);
    ArgList_s* ret = ORVEX_CallProc(ph, "f", args);
    ASSERT_NE(ret, nullptr) << ORVEX_GetError() << takeHookErrors();
    ASSERT_EQ(ret->count, 2);
    ApiMatrix_s* r1 = ORVEX_GetArgMatrix(ret, 1);
    ApiMatrix_s* r2 = ORVEX_GetArgMatrix(ret, 2);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(std::vector<double>(r1->data, r1->data + 3), std::vector<double>({1, 2, 3}));
    EXPECT_NE(ret->items[0].data, args->items[0].data); // a copy: the argument stays the host's
    EXPECT_EQ(r2->rows * r2->cols, 1);                  // a scalar return is a 1x1 matrix
    EXPECT_EQ(r2->data[0], 5.0);
    EXPECT_EQ(ret->items[1].freeable, 1);
    ORVEX_ReleaseMatrix(r1);
    ORVEX_ReleaseMatrix(r2);
    ORVEX_ReleaseArgList(ret);

    // The handle now ends at once when run, and takes further calls; the list is reusable.
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    ret = ORVEX_CallProc(ph, "F", args);
    ASSERT_NE(ret, nullptr);
    EXPECT_EQ(ret->count, 2);
    ORVEX_ReleaseArgList(ret);
    EXPECT_EQ(args->items[0].kind, 6);
    ORVEX_ReleaseArgList(args);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProcCalls, RefusedCallsRunNothing) {
    defineTwoReturns(*this);
    ASSERT_EQ(ORVEX_PutDouble(wh, 1, "notproc"), 0);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    const struct {
        ProgramHandle* handle;
        const char* name;
        int32_t err;
    } cases[] = {{nullptr, "f", 298}, {ph, nullptr, 478}, {ph, "nothere", 470}, {ph, "notproc", 171}};
    for (const auto& c : cases) {
        ArgList_s* args = ORVEX_NewArgList();
        EXPECT_EQ(ORVEX_CallProcFreeArgs(c.handle, c.name, args), nullptr) << c.err;
        EXPECT_EQ(ORVEX_GetError(), c.err);
        ORVEX_ReleaseArgList(args); // refused before the call: still the host's
    }
    ORVEX_FreeProgram(ph);
}

TEST_F(ProcCalls, FailuresInsideTheRunAreReported) {
    defineTwoReturns(*this);
    CodeAsm endBody;
    endBody.op(OPC_ENDIT).op(OPC_PROCRET);
    defineProc("ender", 0, 0, endBody);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);

    // Too few arguments: the list of CallProcFreeArgs is released all the same.
    EXPECT_EQ(ORVEX_CallProcFreeArgs(ph, "f", ORVEX_NewArgList()), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_EXECUTE_FAILED);
    EXPECT_NE(takeHookErrors(), "");
    // An empty item is refused with 537.
    ArgList_s* args = ORVEX_NewArgList();
    ORVEX_InsertArgSlot(args, 0);
    EXPECT_EQ(ORVEX_CallProc(ph, "f", args), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_EXECUTE_FAILED);
    EXPECT_NE(takeHookErrors().find("Invalid argument in ArgList_t"), std::string::npos);
    ORVEX_ReleaseArgList(args);
    EXPECT_EQ(ORVEX_CallProc(ph, "ender", nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_TERMINATED_END);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProcCalls, ReturnsOfEveryKindAndNone) {
    CodeAsm none;
    none.op(OPC_PROCRET);
    defineProc("none", 0, 0, none);
    CodeAsm str;
    str.stringConst("abc").op(OPC_PROCRET);
    defineProc("str", 0, 1, str);
    ApiMatrix_s empty{nullptr, 0, 0, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &empty, "e"), 0);
    CodeAsm emp;
    emp.global(OPC_MAT, globalOffset("e")).op(OPC_PROCRET);
    defineProc("emp", 0, 1, emp);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);

    ArgList_s* r = ORVEX_CallProc(ph, "none", nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->count, 0);
    EXPECT_EQ(r->items, nullptr);
    ORVEX_ReleaseArgList(r);
    r = ORVEX_CallProc(ph, "str", nullptr);
    ASSERT_NE(r, nullptr);
    ApiString_s* s = ORVEX_GetArgString(r, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->data, "abc");
    EXPECT_EQ(s->length, 4);
    ORVEX_ReleaseString(s);
    ORVEX_ReleaseArgList(r);
    r = ORVEX_CallProc(ph, "emp", nullptr); // an empty return carries the empty mark: rows 0
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->count, 1);
    EXPECT_EQ(r->items[0].kind, 6);
    EXPECT_EQ(r->items[0].rows, 0);
    EXPECT_EQ(r->items[0].data, nullptr);
    ORVEX_ReleaseArgList(r);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProcCalls, FreeableArgumentsPassToTheProcedure) {
    defineTwoReturns(*this);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    ArgList_s* args = ORVEX_NewArgList();
    double d[2] = {8, 9};
    ASSERT_EQ(ORVEX_PutFreeableArgMatrix(args, ORVEX_MakeMatrix(1, 2, d), 0), 0);
    ArgList_s* r = ORVEX_CallProcFreeArgs(ph, "f", args); // args released, the block went to f
    ASSERT_NE(r, nullptr);
    ApiMatrix_s* m = ORVEX_GetArgMatrix(r, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->data[1], 9.0);
    ORVEX_ReleaseMatrix(m);
    ORVEX_ReleaseArgList(r);
    // A scalar argument is not freeable and so is pushed as a view.
    args = ORVEX_NewArgList();
    ORVEX_PutArgDouble(args, 3, 0);
    r = ORVEX_CallProcFreeArgs(ph, "f", args);
    ASSERT_NE(r, nullptr);
    ORVEX_ReleaseArgList(r);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProcCalls, ForeignCallbackOutsideAForeignCallIsRefused) {
    EXPECT_EQ(ORVEX_CallProcFromForeign(SYM_VALUE_BYTES, nullptr, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_UNDEFINED);
    EXPECT_EQ(ORVEX_EvalFromForeign("x = 1"), 105);
}

TEST_F(Expressions, XTimesTwoGivesOneItemOfSix) {
    ASSERT_EQ(run("x = 1 + 2;"), 0);
    ProgramHandle* ph = ORVEX_CompileExpression(wh, "x*2", 0, 0);
    ASSERT_NE(ph, nullptr) << ORVEX_GetError() << takeHookErrors();
    for (int pass = 0; pass < 2; ++pass) { // each run gives a fresh, independent list
        ArgList_s* l = ORVEX_ExecuteExpression(ph);
        ASSERT_NE(l, nullptr) << ORVEX_GetError() << takeHookErrors();
        ASSERT_EQ(l->count, 1);
        ApiMatrix_s* m = ORVEX_GetArgMatrixAndClear(l, 1);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->rows, 1);
        EXPECT_EQ(m->cols, 1);
        EXPECT_EQ(m->complex, 0);
        EXPECT_EQ(m->data[0], 6.0);
        ORVEX_ReleaseMatrix(m);
        ORVEX_ReleaseArgList(l);
    }
    ORVEX_FreeProgram(ph);
}

TEST_F(Expressions, StringsFailuresAndLengths) {
    ProgramHandle* ph = ORVEX_CompileExpression(wh, "\"abc\"", 1, 1);
    ASSERT_NE(ph, nullptr);
    ArgList_s* l = ORVEX_ExecuteExpression(ph);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->count, 1);
    EXPECT_EQ(ORVEX_GetArgType(l, 1), 13);
    ORVEX_ReleaseArgList(l);
    ORVEX_FreeProgram(ph);

    EXPECT_EQ(ORVEX_CompileExpression(wh, "1 +", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
    EXPECT_NE(takeHookErrors(), "");
    std::string tooLong(81871, '1');
    EXPECT_EQ(ORVEX_CompileExpression(wh, tooLong.c_str(), 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_STATEMENT_TOO_LONG);
    EXPECT_EQ(ORVEX_ExecuteExpression(nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_INACTIVE_CORRUPT);
}

TEST_F(Eval, TheCasesOfEval) {
    ApiMatrix_s a{nullptr, 2, 1, 0, 0}, b{nullptr, 3, 1, 0, 0};
    double da[2] = {1, 2}, db[3] = {1, 2, 3};
    a.data = da;
    b.data = db;
    ASSERT_EQ(ORVEX_PutMatrix(wh, &a, "a"), 0);
    ASSERT_EQ(ORVEX_PutMatrix(wh, &b, "b"), 0);
    char* texts[] = {const_cast<char*>("x = 7"), const_cast<char*>("x = 8"), const_cast<char*>("c"),
                     const_cast<char*>("d")};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(2, 2, texts);
    ASSERT_EQ(ORVEX_PutFreeableStringArray(wh, sa, "sa"), 0);

    // An assignment to a global: 0 and the global is set.
    EXPECT_EQ(run("y = eval(\"x = 5\", 0);"), 0) << lastRunErrors;
    EXPECT_EQ(global("x"), 5.0);
    EXPECT_EQ(global("y"), 0.0);
    // A text that does not compile with raise 0: its status, the program goes on, last error 0.
    ORVEX_SetError(ERR_NEW_SIZE_CANNOT_ZERO);
    EXPECT_EQ(run("y = eval(\"x = \", 0); z = 1;"), 0);
    EXPECT_EQ(global("y"), 511.0);
    EXPECT_EQ(global("z"), 1.0);
    EXPECT_EQ(ORVEX_GetError(), 0);
    // The same with raise 1 (the default): the program fails at the eval.
    EXPECT_EQ(run("y = eval(\"x = \");"), 493);
    EXPECT_NE(lastRunErrors.find("Program compile failed"), std::string::npos) << lastRunErrors;
    // A text that fails while it runs ends the program even with raise 0.
    EXPECT_EQ(run("y = eval(\"w = a + b\", 0);"), 493);
    // Empty text, a number, a value left behind.
    EXPECT_EQ(run("y = eval(\"\");"), 493);
    EXPECT_NE(lastRunErrors.find("Bad expression or missing arguments"), std::string::npos) << lastRunErrors;
    EXPECT_EQ(run("y = eval(5);"), 493);
    EXPECT_NE(lastRunErrors.find("Type mismatch"), std::string::npos) << lastRunErrors;
    EXPECT_EQ(run("y = eval(\"expr 5\", 0);"), 493);
    EXPECT_NE(lastRunErrors.find("Wrong number of returns"), std::string::npos) << lastRunErrors;
    // The third argument compiles the text at the main level.
    EXPECT_EQ(run("y = eval(\"x = 3\", 0, 1);"), 0) << lastRunErrors;
    EXPECT_EQ(global("x"), 3.0);
    EXPECT_EQ(run("y = eval(\"x = 3\", \"r\");"), 493);
    EXPECT_NE(lastRunErrors.find("Type mismatch"), std::string::npos) << lastRunErrors;
    // A string array: its first element only.
    EXPECT_EQ(run("y = eval(sa, 0);"), 0) << lastRunErrors;
    EXPECT_EQ(global("x"), 7.0);
    // end inside the text releases the value stack: the calling program fails at the eval.
    EXPECT_EQ(run("y = eval(\"end\", 0); z = 2;"), 493);
    EXPECT_NE(lastRunErrors.find("Program terminated with END"), std::string::npos) << lastRunErrors;
    EXPECT_EQ(global("z"), 1.0);
}

TEST_F(Eval, TheTextsEndMarkIsNotTheCallersEnd) {
    // y = eval("x = 1", 0), then a statement that reports its own failure: the run failed.
    ASSERT_EQ(ORVEX_PutDouble(wh, 0, "y"), 0);
    CodeAsm a;
    a.global(OPC_MAT + OP_TARGET, globalOffset("y")).marker(nanCode(OPC_EVAL_BUILTIN)).stringConst("x = 1");
    a.intConst(0).op(OPC_EVAL_BUILTIN).op(OPC_ASSIGN);
    a.realConst(1).realConst(2).realConst(0).op(OPC_ITERINIT).word(1).i64(8).autostop();
    ProgramHandle* ph = handleWithCode(a.finish());
    EXPECT_EQ(ORVEX_Execute(ph), 493);
    EXPECT_NE(takeHookErrors().find("Zero illegal"), std::string::npos);
    EXPECT_EQ(global("x"), 1.0);
    ORVEX_FreeProgram(ph);
}

TEST_F(Eval, TextLengthLimit) {
    EXPECT_EQ(evalStatus(*this, std::string(81871, ' ')), 6.0);
    std::string longest = "x = 9" + std::string(81870 - 5, ' ');
    EXPECT_EQ(evalStatus(*this, longest), 0.0);
    EXPECT_EQ(global("x"), 9.0);
}

namespace {

constexpr uint32_t OPC_TEST_FOREIGN = 2093; // stands for a foreign function that calls back (its own entry kept)
double foreignResult = 0;
int64_t foreignTarget = 0;

// A foreign call: publishes the value stack and top as dllcall does, then calls back.
int32_t callBack(VmContext& c, int32_t top) {
    EngineThreadSlots& slots = engThreadSlots();
    int32_t runTop = top;
    slots.stack = c.stack;
    slots.top = &runTop;
    const ValueCell before = c.stack[top];
    ArgList_s* args = ORVEX_NewArgList();
    ORVEX_PutArgDouble(args, 10, 0);
    ArgList_s* r = ORVEX_CallProcFromForeign(foreignTarget, args, 1); // releases args
    foreignResult = -1;
    if (r && r->count == 1) {
        ApiMatrix_s* m = ORVEX_GetArgMatrix(r, 1);
        if (m) foreignResult = m->data[0];
        ORVEX_ReleaseMatrix(m);
    }
    ORVEX_ReleaseArgList(r);
    if (memcmp(&before, &c.stack[top], sizeof before) != 0) foreignResult = -2; // the caller's cells are back
    slots.stack = nullptr;
    slots.top = nullptr;
    return top;
}

} // namespace

TEST_F(ProcCalls, AForeignCallbackPassesOnEvenOneExtraArgument) {
    CodeAsm pick;
    pick.local(OPC_LMAT, 2).op(OPC_PROCRET);
    foreignTarget = defineProc("pick", 2, 1, pick);
    CodeAsm outer;
    outer.op(OPC_TEST_FOREIGN).op(OPC_PROCRET);
    const int64_t o = defineProc("outer", 1, 0, outer);
    symValueByOffset(ws(), o)->cell.flags |= PROC_VARARGS;
    vmInitDispatch();
    const VmHandler registered = vmDispatchTable[OPC_TEST_FOREIGN].handler;
    vmDispatchTable[OPC_TEST_FOREIGN].handler = callBack;
    CodeAsm a;
    a.global(OPC_PROC, o).intConst(1).intConst(7).op(OPC_CALLPROC).autostop();
    ProgramHandle* ph = handleWithCode(a.finish());
    EXPECT_EQ(ORVEX_Execute(ph), 0) << takeHookErrors();
    vmDispatchTable[OPC_TEST_FOREIGN].handler = registered;
    EXPECT_EQ(foreignResult, 7.0); // pick(10, 7): the one extra argument of outer was passed on
    ORVEX_FreeProgram(ph);

    const struct {
        int64_t offset;
        int32_t err;
    } refused[] = {{0, 25}, {SYM_VALUE_BYTES * 100000, 25}, {SYM_VALUE_BYTES + 1, 25}};
    EngineThreadSlots& slots = engThreadSlots();
    ValueCell stack[4] = {};
    int32_t top = 0;
    slots.workspace = wh;
    slots.state = reinterpret_cast<ExecState*>(stack); // only checked for presence before the offset test
    slots.stack = stack;
    slots.top = &top;
    for (const auto& r : refused) {
        EXPECT_EQ(ORVEX_CallProcFromForeign(r.offset, nullptr, 0), nullptr) << r.offset;
        EXPECT_EQ(ORVEX_GetError(), r.err) << r.offset;
    }
    ASSERT_EQ(ORVEX_PutDouble(wh, 1, "m"), 0);
    EXPECT_EQ(ORVEX_CallProcFromForeign(globalOffset("m"), nullptr, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WRONG_CALL_TYPE);
    slots.workspace = nullptr; // no foreign call runs on this thread any more
    slots.state = nullptr;
    slots.stack = nullptr;
    slots.top = nullptr;
}
