/*
 * Assembles small procedures and a main program, runs them on the interpreter, and checks who owns
 * each block after a call returns, fails or is traced. A test defines its procedures and globals
 * first, because the symbol offsets they return become operands of the main program, and then
 * reads the top, status, stack cells and captured reports left by runMain. A negative top means
 * failure. Results left on the stack belong to the test, which gives them to releaseStack, while
 * code blocks and global matrices are freed by the fixture. The capture is static and is cleared
 * once per test by the fixture, so tests that run several programs and inspect reports clear it
 * between runs. A few tests skip the interpreter and call the return, the type naming or the frame
 * lookup directly.
 */
#include <pthread.h>

#include "callfixture.h"
#include "core/callsfast.h"
#include "engine/configfile.h"

namespace {

using Calls = CallTest;

// Sets the mark that makes the call check an argument. Entries a ProcSpec leaves out stay zeroed
// in the block and so count as undeclared. structIndex matters for structure types only and
// selects an entry of ws.structDefs.
ProcParamDesc declaredDesc(int32_t type, int32_t structIndex = 0) {
    ProcParamDesc d{};
    d.declared = 1;
    d.declaredType = type;
    d.structIndex = structIndex;
    return d;
}

} // namespace

// The block address recorded by the store handler is compared with the address in the result, so a
// copy with equal contents would still fail the test.
TEST_F(Calls, ReturningALocalHandsItsBlockOverWithoutACopy) {
    CodeAsm body;
    constMatrix(body, 1, 3, {1, 2, 3});
    // The store marks local 1 as owned by the frame at the current depth; the following push puts
    // a view of the same block on top. The return must recognise that view as its own frame's
    // property and hand the block over.
    body.op(OPC_TEST_STORE_LOCAL).word(1).local(OPC_LMAT, 1).op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().locals(1).returns(1));
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    int32_t status;
    const int32_t top = runMain(a, &status);
    ASSERT_EQ(status, VM_STATUS_DONE);
    ASSERT_EQ(top, 1);
    // Without this, two null pointers would compare equal below and prove nothing.
    ASSERT_NE(CallCapture::stored, nullptr);
    EXPECT_EQ(stack[1].data, CallCapture::stored); // the local's own block
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u);  // now owned by the result
    EXPECT_EQ(static_cast<double*>(stack[1].data)[2], 3.0);
    // The return has to undo everything the call set up: depth, frame count and current frame are
    // back at the values runMain started with.
    EXPECT_EQ(state->callDepth, 0);
    EXPECT_EQ(state->frameCount, 0);
    EXPECT_EQ(state->frame, &state->frames[0]);
    releaseStack(top);
}

// Here the block comes from a temporary the caller pushed, not from a store inside the procedure.
// The argument becomes part of the frame, so returning it must move its block in the same way.
TEST_F(Calls, ReturningAnArgumentTemporaryHandsItOverToo) {
    CodeAsm body;
    body.local(OPC_LMAT, 1).op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().args(1).returns(1));
    CodeAsm a;
    a.global(OPC_PROC, f);
    constMatrix(a, 2, 1, {5, 6});
    // The probe runs before the call and leaves the top as it is, so it records the argument's
    // block address while the caller still holds it.
    a.op(OPC_TEST_PROBE).op(OPC_CALLPROC).autostop();
    const int32_t top = runMain(a);
    ASSERT_EQ(top, 1);
    EXPECT_EQ(stack[1].data, CallCapture::probed.data);
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u);
    releaseStack(top);
}

// A global's block belongs to its symbol. If the return passed on the view itself, releasing the
// result could take the global's data with it, so the result needs a block of its own.
TEST_F(Calls, ReturningAGlobalGivesAPrivateCopy) {
    const int64_t g = defineMatrix("g", 1, 2, {7, 8});
    struct Case {
        const char* name;
        int32_t locals;
    } cases[] = {{"noframe", 0}, {"withlocal", 1}}; // the two return paths
    // A procedure without arguments and locals returns by a different path from one with a frame
    // to clean up, so the same body runs once with 0 locals and once with 1.
    for (const Case& c : cases) {
        CodeAsm body;
        body.global(OPC_MAT, g).op(OPC_PROCRET);
        const int64_t f = defineProc(c.name, body, ProcSpec().locals(c.locals).returns(1));
        CodeAsm a;
        a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
        const int32_t top = runMain(a);
        ASSERT_EQ(top, 1) << c.name;
        EXPECT_NE(stack[1].data, globalCell(g).data) << c.name;
        EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u) << c.name;
        EXPECT_EQ(static_cast<double*>(stack[1].data)[1], 8.0) << c.name;
        // The copy must clear the ownership marks in the result only; the symbol's cell still has
        // to say that it holds its block.
        EXPECT_EQ(globalCell(g).flags, VT_MAT | VF_STATIC) << c.name;
        releaseStack(top);
    }
}

TEST_F(Calls, LocalsSitBetweenDeclaredAndVariableArguments) {
    // f(a; locals x, y; ...): the frame holds a, x, y, then the extra arguments.
    CodeAsm body;
    body.op(OPC_TEST_PROBE).op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().args(1).locals(2).varargs());
    // Slot 0 carries the frame's top in its rows field; slots 1 to 5 mirror the frame's cells
    // under their own numbers.
    ValueCell frameSeen[6];
    // A handler is a plain function pointer, so the lambda cannot capture anything and reaches the
    // array through this static pointer.
    static ValueCell* seen;
    seen = frameSeen;
    // Replaces the fixture's probe for this test. The destructor puts the saved entry back before
    // the fixture restores the one below it, so the replacements must nest like this.
    ScopedHandler snap(OPC_TEST_PROBE, [](VmContext& c, int32_t top) {
        for (int32_t i = 1; i <= 5; ++i) seen[i] = c.stack[c.frame->argBase + i];
        seen[0].rows = c.frame->top;
        return top;
    });
    CodeAsm a;
    // 1 fills the declared argument; 2 and 3 are extras. The call has to open a gap of two cells
    // for the locals, so the extras move from positions 2 and 3 to 4 and 5.
    a.global(OPC_PROC, f).intConst(1).intConst(2).intConst(3).op(OPC_CALLPROC).autostop();
    int32_t status;
    const int32_t top = runMain(a, &status);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(top, 0); // retp without values cuts back to the caller's frame top
    // One argument, two locals and two extras make 5; the procedure cell pushed first is not
    // counted.
    EXPECT_EQ(frameSeen[0].rows, 5);
    EXPECT_EQ(frameSeen[1].value, 1.0);
    EXPECT_EQ(frameSeen[2].rows, 0); // an uninitialised local: 0 by 0, no data
    EXPECT_EQ(frameSeen[2].data, nullptr);
    // A fresh local already carries the frame mark and depth 1, the depth of this call, so the
    // return can tell that it belongs to the frame that is ending.
    EXPECT_EQ(frameSeen[2].flags, VT_MAT | VF_FRAME | (1u << VF_DEPTH_SHIFT));
    EXPECT_EQ(frameSeen[3].flags, VT_MAT | VF_FRAME | (1u << VF_DEPTH_SHIFT));
    EXPECT_EQ(frameSeen[4].value, 2.0);
    EXPECT_EQ(frameSeen[5].value, 3.0);
}

TEST_F(Calls, RetpWithoutValuesReleasesWhatTheFrameOwns) {
    CodeAsm body;
    constMatrix(body, 1, 1, {4});
    // Local 2, because numbering starts with the arguments: 1 is the argument and 2 the first real
    // local.
    body.op(OPC_TEST_STORE_LOCAL).word(2).op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().args(1).locals(1));
    CodeAsm a;
    a.intConst(9).global(OPC_PROC, f);
    // This 1 by 2 temporary is the second block the frame owns, next to the 1 by 1 block stored in
    // the local. Neither is returned, so the return must free both.
    constMatrix(a, 1, 2, {1, 2});
    a.op(OPC_CALLPROC).autostop();
    // The caller's frame top is 0: the 9 pushed before the call is cut away with the frame.
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 0);
    EXPECT_EQ(status, VM_STATUS_DONE); // both blocks freed (the sanitizer build checks)
}

// Without varargs the count must match exactly. With varargs the declared count is a minimum: for
// 2 declared, 4 passed are accepted and 1 is refused. A refusal shows as the negated error number,
// -159.
TEST_F(Calls, ArgumentCountsAreChecked) {
    struct Case {
        const char* name;
        int32_t declared;
        bool varargs;
        int32_t passed;
        int32_t top;
    } cases[] = {
        {"exact", 2, false, 2, 0},       {"fewer", 2, false, 1, -159}, {"more", 2, false, 3, -159},
        {"fewervar", 2, true, 1, -159},  {"morevar", 2, true, 4, 0},   {"none", 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        CodeAsm body;
        body.op(OPC_PROCRET);
        const int64_t f = defineProc(c.name, body, c.varargs ? ProcSpec().args(c.declared).varargs() : ProcSpec().args(c.declared));
        CodeAsm a;
        a.global(OPC_PROC, f);
        for (int32_t i = 0; i < c.passed; ++i) a.intConst(i);
        a.op(OPC_CALLPROC).autostop();
        EXPECT_EQ(runMain(a), c.top) << c.name;
    }
}

TEST_F(Calls, DeclaredArgumentTypesAreChecked) {
    StructDef defs[2] = {};
    strcpy(defs[0].name, "point");
    strcpy(defs[1].name, "line");
    // The table points at an array on this function's stack, so it is emptied again at the end of
    // the test, before the fixture tears the workspace down.
    ws.structDefs = {2, defs};
    ValueCell s{};
    s.flags = VT_OSTRUCT | VF_STATIC;
    s.rows = s.cols = 1;
    // The bits of value, read as an integer, hold the definition index in the low half and the
    // member count in the high half. The integer 1 therefore means definition 1 with no members.
    s.value = std::bit_cast<double>(uint64_t(1)); // definition 1, "line"
    const int64_t gs = symLookup(&ws, "sline", 1);
    symValueByOffset(&ws, gs)->cell = s;
    const int64_t gm = defineMatrix("m", 1, 1, {1});

    // An error of 0 means the call is accepted. Otherwise detail is the exact text expected: 165
    // for a wrong type, 508 for a structure of the wrong definition.
    struct Case {
        const char* name;
        ProcParamDesc desc;
        int64_t arg;
        int32_t error;
        const char* detail;
    } cases[] = {
        {"matrixok", declaredDesc(VT_MAT), gm, 0, ""},
        {"wanttext", declaredDesc(VT_STRING), gm, 165, "Argument 1, found MATRIX   , expected STRING   "},
        {"wantstruct", declaredDesc(VT_OSTRUCT, 0), gm, 165, "Argument 1, found MATRIX   , expected STRUCT   "},
        {"otherstruct", declaredDesc(VT_OSTRUCT, 0), gs, 508, "Expecting struct point, got struct line"},
        {"samestruct", declaredDesc(VT_OSTRUCT, 1), gs, 0, ""},
        {"odd", declaredDesc(77), gm, 165, "Argument 1, found MATRIX   , expected ??? (77)"},
    };
    for (const Case& c : cases) {
        // The check for exactly one report needs an empty capture in each pass.
        CallCapture::clear();
        CodeAsm body;
        body.op(OPC_PROCRET);
        const int64_t f = defineProc(c.name, body, ProcSpec().args(1).desc(c.desc));
        CodeAsm a;
        a.global(OPC_PROC, f).global(OPC_MAT, c.arg).op(OPC_CALLPROC).autostop();
        int32_t status;
        const int32_t top = runMain(a, &status);
        if (c.error == 0) {
            EXPECT_EQ(top, 0) << c.name;
            continue;
        }
        EXPECT_EQ(top, -1) << c.name; // reported at the call, no second report
        EXPECT_EQ(status, VM_STATUS_FAILED) << c.name;
        EXPECT_EQ(detailOf(c.error), c.detail) << c.name;
        EXPECT_EQ(CallCapture::reports.size(), 1u) << c.name;
    }
    ws.structDefs = {};
}

TEST_F(Calls, SymTypeNamesArePaddedToNineCharacters) {
    struct Case {
        int32_t type;
        const char* text;
    } cases[] = {{1, "(untyped)"}, {5, "KEYWORD  "}, {6, "MATRIX   "}, {8, "PROC     "}, {9, "FN       "},
                 {13, "STRING   "}, {19, "STRUCT   "}, {23, "STRUCT*  "}, {38, "??? (38)"}, {123456, "??? (1234"}};
    for (const Case& c : cases) {
        char out[SYM_TYPE_NAME_BUF];
        EXPECT_STREQ(symTypeName(out, c.type), c.text) << c.type;
    }
}

// An old version gives a warning and the procedure still runs to its result; version 15.0.0 runs
// silently; a wrong magic word stops the call with error 66, whose detail is the procedure's name.
TEST_F(Calls, HeadersAreCheckedForMagicAndVersion) {
    CodeAsm body;
    body.intConst(5).op(OPC_PROCRET);
    defineProc("oldone", body, ProcSpec().returns(1).version(14, 9, 9));
    CodeAsm body2;
    body2.op(OPC_PROCRET);
    defineProc("badmagic", body2, ProcSpec().magic(-2));
    CodeAsm body3;
    body3.op(OPC_PROCRET);
    defineProc("fifteen", body3, ProcSpec().version(15, 0, 0));

    CodeAsm a;
    a.global(OPC_PROC, symFind(&ws, "oldone")).op(OPC_CALLPROC).autostop();
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 1);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(stack[1].value, 5.0);
    EXPECT_EQ(messages(), "Warning: oldone was compiled under version 14.9.9\n");

    // Drops the version warning of the first run, which would otherwise make the check for no
    // reports fail.
    CallCapture::clear();
    CodeAsm b;
    b.global(OPC_PROC, symFind(&ws, "fifteen")).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(b), 0);
    EXPECT_TRUE(CallCapture::reports.empty());

    CallCapture::clear();
    CodeAsm c;
    c.global(OPC_PROC, symFind(&ws, "badmagic")).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(c), -1);
    EXPECT_EQ(detailOf(66), "badmagic");
}

TEST_F(Calls, ABlockTooShortForItsDescriptorsIsRefusedWith66) {
    CodeAsm body;
    body.op(OPC_PROCRET);
    const int64_t f = defineProc("short", body, ProcSpec().args(1));
    // The block is valid until this edit, so the magic word and version still pass and only the
    // descriptor offset can cause the refusal. The procedure needs one argument so that there is a
    // descriptor to reach.
    auto* h = static_cast<ProcHeader*>(globalCell(f).data);
    h->descriptors = 1000; // reaches far past the block
    CodeAsm a;
    a.global(OPC_PROC, f).intConst(1).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(a), -1);
    EXPECT_EQ(detailOf(66), "short");
}

// The entry line is written before the missing code is noticed, so the output holds an entry
// without a matching exit.
TEST_F(Calls, UndefinedProcedureTracesItsEntryThenFailsWith293) {
    const int64_t f = declareProc("nowhere");
    // runMain copies the fixture's trace settings into the fresh run state, so they must be set
    // before the run.
    traceFlags = TRACE_PROCS | TRACE_TO_SCREEN;
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    int32_t status;
    EXPECT_EQ(runMain(a, &status), -1);
    EXPECT_EQ(status, VM_STATUS_FAILED);
    EXPECT_TRUE(reported(ERR_PROCEDURE_HAS_NO_DEFINITION));
    EXPECT_EQ(CallCapture::output, "(+nowhere)\n");
}

// Both values on the stack would fit, but the procedure's symbol declares one return. The mismatch
// is found at the return, not at the call.
TEST_F(Calls, WrongNumberOfReturnsFailsWith168) {
    CodeAsm body;
    body.intConst(1).intConst(2).op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().returns(1));
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(a), -168);
}

TEST_F(Calls, LocalsThatWouldFillTheStackFailWith56) {
    CodeAsm body;
    body.op(OPC_PROCRET);
    // defineProc makes a block with room for this many descriptors, so the header is consistent
    // and the stack limit is what refuses the call.
    const int64_t f = defineProc("f", body, ProcSpec().locals(kStackSize));
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(a), -56);
}

// The indentation grows after an entry line is written and shrinks before the exit line, which
// puts both lines of a call in the same column and those of a nested call one tab further in.
TEST_F(Calls, TraceLinesOfNestedCallsLineUp) {
    CodeAsm gb;
    gb.op(OPC_PROCRET);
    // g is defined before f's body is assembled, because that body contains g's symbol offset.
    const int64_t g = defineProc("g", gb, ProcSpec());
    CodeAsm fb;
    fb.global(OPC_PROC, g).op(OPC_CALLPROC).op(OPC_PROCRET);
    const int64_t f = defineProc("f", fb, ProcSpec());
    traceFlags = TRACE_PROCS | TRACE_TO_SCREEN;
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 0);
    EXPECT_EQ(status, VM_STATUS_DONE);
    EXPECT_EQ(CallCapture::output, "(+f)\n\t(+g)\n\t(-g)\n(-f)\n");
    EXPECT_EQ(state->traceIndent, 0);
}

TEST_F(Calls, TraceIndentationIsClampedToTheLineBuffer) {
    CodeAsm fb;
    fb.op(OPC_PROCRET);
    const int64_t f = defineProc("deep", fb, ProcSpec());
    traceFlags = TRACE_PROCS | TRACE_TO_SCREEN;
    traceIndent = 100000; // drifted far beyond what a line can hold
    CodeAsm a;
    a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(a), 0);
    const std::string& out = CallCapture::output;
    const size_t firstEnd = out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    const std::string entry = out.substr(0, firstEnd + 1), exit = out.substr(firstEnd + 1);
    // The line must stay shorter than the buffer even with 100000 tabs asked for. The tabs are
    // cut, not the name.
    EXPECT_LT(entry.size(), size_t(TRACE_LINE_BUF));
    EXPECT_EQ(entry.substr(entry.size() - 8), "(+deep)\n");
    // The text "(+deep)" and its newline take 8 characters; everything before them has to be tabs.
    EXPECT_EQ(entry.find_first_not_of('\t'), entry.size() - 8);
    EXPECT_EQ(exit.substr(exit.size() - 8), "(-deep)\n");
    EXPECT_EQ(exit.size(), entry.size());
    // Only the printed tabs are limited. The counter itself goes up by one and down again, so
    // later lines of outer calls still match their entries.
    EXPECT_EQ(state->traceIndent, 100000);

    // A negative indentation gives no tabs.
    CallCapture::clear();
    traceIndent = -5;
    CodeAsm b;
    b.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
    EXPECT_EQ(runMain(b), 0);
    EXPECT_EQ(CallCapture::output, "(+deep)\n(-deep)\n");
}

// The first result can be copied and the second cannot, so the return fails with work half done
// and must release exactly what it made itself.
TEST_F(Calls, FailedCopyOfAResultLeavesEveryValueIntact) {
    const int64_t small = defineMatrix("small", 1, 2, {1, 2});
    const int64_t huge = defineMatrix("huge", 1, 1, {3});
    // 2^50 elements of 8 bytes are 2^53 bytes, more than an allocation can get. The real block
    // still holds one element.
    globalCell(huge).size = uint64_t(1) << 50; // a copy of this cannot be allocated
    struct Case {
        const char* name;
        int32_t locals;
    } cases[] = {{"noframe", 0}, {"withlocal", 1}};
    for (const Case& c : cases) {
        CodeAsm body;
        if (c.locals) {
            constMatrix(body, 1, 1, {4});
            body.op(OPC_TEST_STORE_LOCAL).word(1);
        }
        body.global(OPC_MAT, small).global(OPC_MAT, huge);
        // A view of the local goes last, after the result that fails. The frame still owns that
        // block and must free it once, although two cells point to it.
        if (c.locals) body.local(OPC_LMAT, 1);
        body.op(OPC_PROCRET);
        const int64_t f = defineProc(c.name, body, ProcSpec().locals(c.locals).returns(2 + c.locals));
        CodeAsm a;
        a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
        int32_t status;
        EXPECT_EQ(runMain(a, &status), -30) << c.name;
        EXPECT_EQ(status, VM_STATUS_FAILED) << c.name;
        // The globals keep their blocks; the copy already made and the local's block were released
        // once each (the sanitizer build checks for leaks and double frees).
        EXPECT_EQ(globalCell(small).flags, VT_MAT | VF_STATIC) << c.name;
        EXPECT_EQ(static_cast<double*>(globalCell(small).data)[1], 2.0) << c.name;
        EXPECT_EQ(static_cast<double*>(globalCell(huge).data)[0], 3.0) << c.name;
    }
    // Gives the cell its true size back, so nothing later relies on the false one.
    globalCell(huge).size = 1;
}

// Level 0 or no argument names the running procedure, and higher levels step to its callers. Level
// 1 gives f inside g but the empty main name inside f; level 2 inside g also reaches the main
// program.
TEST_F(Calls, CurrentProcNameWalksUpTheCallChain) {
    // g returns currentprocname(level); f returns what g returned.
    struct Case {
        const char* name;
        int32_t level; // -1: no argument
        const char* fromG;
        const char* fromF;
    } cases[] = {
        {"noarg", -1, "g", "f"}, {"zero", 0, "g", "f"}, {"one", 1, "f", ""}, {"two", 2, "", ""},
    };
    for (const Case& c : cases) {
        const std::string gname = std::string("g"), fname = std::string("f");
        CodeAsm gb;
        // The marker opens the argument list of function 2075 and must come before the arguments,
        // so that the function can count them; with none, the level defaults to 0.
        gb.marker(nanCode(2075));
        if (c.level >= 0) gb.intConst(c.level);
        gb.op(2075).op(OPC_PROCRET);
        const int64_t g = defineProc("g", gb, ProcSpec().returns(1));
        CodeAsm fb;
        fb.global(OPC_PROC, g).op(OPC_CALLPROC);
        fb.marker(nanCode(2075));
        if (c.level >= 0) fb.intConst(c.level);
        fb.op(2075).op(OPC_PROCRET);
        // f returns two values: g's result, which lies below, and then its own. They arrive as
        // stack cells 1 and 2.
        const int64_t f = defineProc("f", fb, ProcSpec().returns(2));
        CodeAsm a;
        a.global(OPC_PROC, f).op(OPC_CALLPROC).autostop();
        ASSERT_EQ(runMain(a), 2) << c.name;
        EXPECT_STREQ(static_cast<const char*>(stack[1].data), c.fromG) << c.name;
        EXPECT_STREQ(static_cast<const char*>(stack[2].data), c.fromF) << c.name;
        releaseStack(2);
    }
    CodeAsm m;
    m.marker(nanCode(2075)).op(2075).autostop();
    ASSERT_EQ(runMain(m), 1);
    EXPECT_STREQ(static_cast<const char*>(stack[1].data), ""); // the main program has no name
    releaseStack(1);
}

// Three refusals: no marker under the argument and a reference in place of a value both give -105,
// and a 1 by 2 matrix where a scalar is needed gives -71.
TEST_F(Calls, CurrentProcNameRefusesBadArguments) {
    const int64_t g = defineMatrix("two", 1, 2, {1, 2});
    CodeAsm noMarker;
    noMarker.intConst(1).op(2075).autostop();
    EXPECT_EQ(runMain(noMarker), -105);
    CodeAsm ref;
    ref.marker(nanCode(2075)).op(OPC_MAT + OP_INDEXED).i64(g).op(2075).autostop();
    EXPECT_EQ(runMain(ref), -105);
    CodeAsm notScalar;
    notScalar.marker(nanCode(2075)).global(OPC_MAT, g).op(2075).autostop();
    EXPECT_EQ(runMain(notScalar), -71);
}

TEST_F(Calls, ThreadSelfNamesTheCallingThread) {
    CodeAsm a;
    a.op(1870).autostop();
    ASSERT_EQ(runMain(a), 1);
    EXPECT_EQ(std::string(static_cast<const char*>(stack[1].data)),
              std::to_string(static_cast<unsigned long>(pthread_self())));
    releaseStack(1);
    // Switches the same function from decimal to lowercase hexadecimal text; the program itself is
    // unchanged.
    engHexTid = 1;
    ASSERT_EQ(runMain(a), 1);
    char hex[32];
    snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(pthread_self()));
    EXPECT_STREQ(static_cast<const char*>(stack[1].data), hex);
    engHexTid = 0;
    releaseStack(1);
}

// Calls the return directly on a hand-built state. Copies must not be written into the result
// cells before the last one has succeeded, otherwise a failure would leave some cells changed.
TEST_F(Calls, FailedCopyChangesNoCellOfTheFrameOrTheResults) {
    // The state of a run inside f (one local) about to return three results, the last one a view
    // of the local; with the stack base at the top the error exit releases nothing, so what the
    // failed return left behind can be read.
    const int64_t small = defineMatrix("small", 1, 2, {1, 2});
    const int64_t huge = defineMatrix("huge", 1, 1, {3});
    globalCell(huge).size = uint64_t(1) << 50;
    CodeAsm body;
    body.op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().locals(1).returns(3));
    *state = ExecState{};
    state->ws = &ws;
    state->callDepth = 1;
    state->frameCount = 1;
    state->frames[1] = CallFrame{1, 0, 0, 0, f, 0};
    state->frame = &state->frames[1];
    // Saved frames are indexed by call depth: entry 1 is what a successful return from depth 1
    // would go back to.
    state->savedFrame[1] = &state->frames[0];
    state->procHeader = globalCell(f).data;
    const uint32_t ownedByF = VF_FRAME | (1u << VF_DEPTH_SHIFT);
    double* localBlock = static_cast<double*>(malloc(8));
    *localBlock = 4;
    ValueCell local{};
    local.flags = VT_MAT | ownedByF;
    local.rows = local.cols = 1;
    local.size = 1;
    local.data = localBlock;
    stack[1] = local;
    stack[2] = globalCell(small);
    stack[3] = globalCell(huge);
    // Same block and same marks as cell 1, as a push of the local would leave them. A successful
    // return would clear the marks here to hand the block over.
    stack[4] = local;
    // Base and top are both 4, so the range to release on error is empty and the cells stay
    // readable.
    stack[0].size = 4; // the error exit's base
    const uint32_t* pc = nullptr;
    // Top 4 covers the local in cell 1 and three results in cells 2 to 4. Copying cell 2 works;
    // cell 3 asks for 2^53 bytes and fails with -30.
    EXPECT_EQ(vmReturnProc(&ws, state.get(), stack.data(), &freed, pc, 4), -30);
    EXPECT_EQ(stack[1].data, localBlock);
    EXPECT_EQ(stack[1].flags, VT_MAT | ownedByF);
    EXPECT_EQ(stack[4].flags, VT_MAT | ownedByF); // not handed over
    EXPECT_EQ(stack[2].data, globalCell(small).data);
    EXPECT_EQ(stack[2].flags, VT_MAT | VF_STATIC);
    EXPECT_EQ(state->frame, &state->frames[1]);
    stack[0].size = 0;
    // The error exit released nothing, so the block is still the test's to free.
    free(localBlock);
    globalCell(huge).size = 1;
}

// The return may not judge by a non-null data pointer alone; for a scalar, the pointer says
// nothing about ownership.
TEST_F(Calls, ScalarArgumentsAreNeverFreedAtTheReturn) {
    // A scalar pushed as a view copies only value and flags: its data slot keeps whatever the
    // cell held before, which is no block of the scalar's.
    static double notABlock;
    ScopedHandler unmark(OPC_TEST_PROBE, [](VmContext& c, int32_t top) {
        c.stack[top].flags = VT_SCALAR; // a scalar without ownership marks
        // The address of a static variable: if the return freed it, the allocator would be given
        // memory it never handed out.
        c.stack[top].data = &notABlock;
        return top;
    });
    CodeAsm body;
    body.op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec().args(1));
    CodeAsm a;
    a.global(OPC_PROC, f).intConst(1).op(OPC_TEST_PROBE).op(OPC_CALLPROC).autostop();
    int32_t status;
    EXPECT_EQ(runMain(a, &status), 0);
    EXPECT_EQ(status, VM_STATUS_DONE);
}

namespace {

// A 1x1 structure of definition 0 with one scalar member, owning its member block.
ValueCell newStructure(double member) {
    auto* m = static_cast<StructMember*>(calloc(1, sizeof(StructMember)));
    m->type = VT_SCALAR;
    strcpy(m->name, "x");
    m->cell.value = member;
    m->cell.flags = VF_SCALAR_STATIC;
    ValueCell s{};
    s.flags = VT_OSTRUCT;
    s.value = std::bit_cast<double>(uint64_t(1) << 32); // one member, definition 0
    s.rows = s.cols = 1;
    // Sizes count units of 8 bytes, as for matrices, not members.
    s.size = sizeof(StructMember) / 8;
    s.data = m;
    return s;
}

} // namespace

TEST_F(Calls, StructureResultsAreHandedOverOrCopied) {
    const int64_t g = symLookup(&ws, "gs", 1);
    ValueCell global = newStructure(2.0);
    // Marks the block as held by the symbol, so a push is a view and a return has to copy. The
    // variable here keeps the address for the comparison and for freeing it later.
    global.flags |= VF_STATIC;
    symValueByOffset(&ws, g)->cell = global;
    static void* made;
    // Stands in for an instruction that pushes a new structure: it writes one cell above the top,
    // returns the raised top and remembers the member block's address.
    ScopedHandler makeOwned(OPC_TEST_PROBE, [](VmContext& c, int32_t top) {
        c.stack[top + 1] = newStructure(1.0);
        made = c.stack[top + 1].data;
        return top + 1;
    });

    CodeAsm local;
    local.op(OPC_TEST_PROBE).op(OPC_TEST_STORE_LOCAL).word(1).local(OPC_LMAT, 1).op(OPC_PROCRET);
    const int64_t fl = defineProc("fl", local, ProcSpec().locals(1).returns(1));
    CodeAsm a;
    a.global(OPC_PROC, fl).op(OPC_CALLPROC).autostop();
    ASSERT_EQ(runMain(a), 1);
    EXPECT_EQ(stack[1].data, made); // the local's member block, not a copy
    EXPECT_EQ(stack[1].flags, VT_OSTRUCT);
    releaseStack(1);

    CodeAsm glob;
    glob.global(OPC_MAT, g).op(OPC_PROCRET);
    // The local is not used by the body; it only sends the return through the path that cleans up
    // a frame.
    const int64_t fg = defineProc("fg", glob, ProcSpec().locals(1).returns(1));
    CodeAsm b;
    b.global(OPC_PROC, fg).op(OPC_CALLPROC).autostop();
    ASSERT_EQ(runMain(b), 1);
    EXPECT_NE(stack[1].data, global.data);
    EXPECT_EQ(static_cast<StructMember*>(stack[1].data)->cell.value, 2.0);
    EXPECT_EQ(stack[1].flags & VF_OWNERSHIP, 0u);
    releaseStack(1);
    // The static mark keeps the general release away from this block, so the test frees it, after
    // the copy has been compared and released.
    free(global.data);
}

TEST_F(Calls, AnEnteredFrameFindsItsBlockOnlyInsideTheTable) {
    CodeAsm body;
    body.op(OPC_PROCRET);
    const int64_t f = defineProc("f", body, ProcSpec());
    // Symbol offsets are in bytes, so this is the first offset past the table.
    const int64_t end = int64_t(ws.symbolCount) * SYM_VALUE_BYTES;
    // An entry counts only if it lies wholly inside the table. The offset end - 1 starts inside
    // but would run past the end, so checking the start alone would not be enough. Offset 0 stands
    // for the main program, which has no block.
    const struct Case {
        const char* name;
        int64_t symbol;
        const void* block;
    } cases[] = {
        {"the procedure", f, symValueByOffset(&ws, f)->cell.data},
        {"the main program's entry", 0, nullptr},
        {"past the last entry (a purge shortened the table)", end, nullptr},
        {"an entry that would end past the table", end - 1, nullptr},
        {"a negative offset", -SYM_VALUE_BYTES, nullptr},
    };
    for (const Case& c : cases) {
        // The lookup needs only the symbol offset here; the other fields stay zero.
        CallFrame frame{};
        frame.symbol = c.symbol;
        EXPECT_EQ(vmEnteredCodeBlock(&ws, &frame), c.block) << c.name;
    }
}
