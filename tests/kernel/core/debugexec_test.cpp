// The debugger's one-word executor: stepping, results and stops, line tracing, thread blocks in line.
#include <cmath>
#include <string>

#include "debugfixture.h"
#include "state/filehandle.h"
#include "base/errortable.h"

namespace {

using DebugExec = DebugTest;

// A small program with a call, a subroutine, a jump and a conditional jump; results on the stack.
void sampleProgram(CodeAsm& a, int64_t f) {
    // The condition is 0, so the jump to "else" is taken and 22 is pushed. An 11 here, or the 99
    // further down, would turn up among the results if a jump went wrong.
    a.file(1, 2).intConst(0).op(OPC_IF).jumpTo("else").intConst(11).gotoLabel("end");
    a.label("else").intConst(22).label("end");
    // With the f of the test below, the call f(3, 4.5) leaves 3 < 4.5, that is 1, and then 4.5.
    // Together with the subroutine's string the stack ends as 22, 1, 4.5, "s".
    a.line(3).global(OPC_PROC, f).intConst(3).realConst(4.5).op(OPC_CALLPROC);
    a.line(4);
    gosub(a, "sub");
    // The autostop stands in front of "sub", so the main path ends there and reaches the
    // subroutine only through the gosub.
    a.gotoLabel("skip").intConst(99).label("skip").autostop();
    a.label("sub").line(9).stringConst("s").op(OPC_RET);
}

// A copy of one stack cell that holds its own text, so it can still be compared after the stack it
// came from has been released.
struct Cell {
    uint32_t type;
    double value;
    std::string text;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> cells(const ValueCell* stack, int32_t top) {
    std::vector<Cell> v;
    // The first value sits in slot 1 and top is the index of the last one, so a top of 0 or below
    // gives an empty vector.
    for (int32_t i = 1; i <= top; ++i) {
        const ValueCell& c = stack[i];
        // A string is compared by its text and a scalar by its value. Any other type counts by its
        // first element alone, so a difference in shape goes unnoticed, and without data the value
        // stays 0.
        Cell x{valType(&c), 0, ""};
        if (x.type == VT_STRING) x.text = static_cast<const char*>(c.data);
        else if (x.type == VT_SCALAR) x.value = c.value;
        else if (c.data) x.value = static_cast<const double*>(c.data)[0];
        v.push_back(x);
    }
    return v;
}

} // namespace

// Runs the same program twice, first through runMain and then word by word, and takes the first
// run's results as the measure for the second.
TEST_F(DebugExec, SteppingGivesTheResultsOfTheExecutor) {
    CodeAsm fb;
    fb.line(20).local(OPC_LMAT, 1).local(OPC_LMAT, 2).op(OPC_LT).local(OPC_LMAT, 2).op(OPC_PROCRET);
    const int64_t f = defineProc("f", fb, ProcSpec().args(2).returns(2));

    CodeAsm a1;
    sampleProgram(a1, f);
    int32_t status;
    const int32_t runTop = runMain(a1, &status);
    ASSERT_EQ(status, VM_STATUS_DONE) << runTop << " " << messages() << CallCapture::output;
    const std::vector<Cell> want = cells(stack.data(), runTop);
    EXPECT_EQ(want, (std::vector<Cell>{{VT_SCALAR, 22, ""}, {VT_SCALAR, 1, ""}, {VT_SCALAR, 4.5, ""},
                                       {VT_STRING, 0, "s"}}));
    // The stepped run fills the same stack from slot 1 again, so the first run's values have to go
    // first. The copies in want are not affected.
    releaseStack(runTop);

    CodeAsm a2;
    sampleProgram(a2, f);
    // stepAll loads the code but does not touch the run state, so line, depths and the ended flag
    // of the first run must be reset here.
    freshState();
    int32_t top = 0;
    int32_t words = 0;
    EXPECT_EQ(stepAll(a2, top, &words), -1); // the program ended
    EXPECT_EQ(top, runTop);
    EXPECT_EQ(cells(stack.data(), top), want);
    EXPECT_EQ(state->callDepth, 0);
    EXPECT_EQ(state->gosubDepth, 0);
    EXPECT_EQ(state->line, 9u); // the subroutine's line marker was the last one stepped
    // Gotos are missing from this count, because stepAll follows them itself and does not hand
    // them to vmExecuteOne.
    EXPECT_GT(words, 15);
    EXPECT_TRUE(CallCapture::reports.empty());
    releaseStack(top);
}

TEST_F(DebugExec, EachCallCarriesOutOneWord) {
    CodeAsm a;
    a.line(4).intConst(1).realConst(2).op(OPC_LT).autostop();
    code = a.finish();
    compiled.code = code.data();
    // The length is in bytes, four for each code word.
    compiled.codeLength = int64_t(code.size() * 4);
    const uint32_t* pc = code.data();
    int32_t top = 0;
    // The positions show how long each instruction is: the line marker and the integer constant
    // take two words each, the real constant four, the comparison and the autostop one each, hence
    // 2, 4, 8, 9, 10. The top falls from 2 to 1 when the comparison replaces its two operands by
    // one result.
    struct Step {
        int32_t result, top;
        ptrdiff_t at; // words from the start after the call
    } steps[] = {{0, 0, 2}, {0, 1, 4}, {0, 2, 8}, {0, 1, 9}, {-1, 1, 10}};
    for (const Step& s : steps) {
        EXPECT_EQ(stepOne(pc, top), s.result);
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(pc - code.data(), s.at);
    }
    EXPECT_EQ(state->line, 4u);
    EXPECT_EQ(state->programEnded, 1);
    // The comparison 1 < 2 left its result in the slot of the first operand.
    EXPECT_EQ(stack[1].value, 1.0);
}

TEST_F(DebugExec, ThreadBlockRunsInLineOnTheDebuggerThread) {
    CodeAsm a;
    // Each value is popped by the recording instruction right after it is pushed. That keeps the
    // stack level at the thread end and the join, which fail when something is left over.
    a.op(OPC_THREADBEGIN).jumpTo("after").intConst(7).op(OPC_TEST_RECORD).op(OPC_THREADEND);
    a.label("after").op(OPC_THREADJOIN).intConst(8).op(OPC_TEST_RECORD).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -1);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(recorded, (std::vector<double>{7, 8})); // the body first, then what follows the block
    for (pthread_t t : recordThreads) EXPECT_TRUE(pthread_equal(t, pthread_self()));
    EXPECT_TRUE(CallCapture::reports.empty());
}

TEST_F(DebugExec, ThreadStatementsNeedABalancedStack) {
    for (uint32_t op : {uint32_t(OPC_THREADBEGIN), uint32_t(OPC_THREADEND), uint32_t(OPC_THREADJOIN)}) {
        CallCapture::clear();
        freshState();
        CodeAsm a;
        // A string is left on the stack rather than a number, so that the check on its data
        // pointer below can show the release.
        a.line(6).stringConst("left over").op(op);
        // Of the three statements only the thread begin is followed by a jump target. For the
        // others an extra word would be taken as the next instruction.
        if (op == OPC_THREADBEGIN) a.jumpTo("after");
        a.label("after").autostop();
        int32_t top = 0;
        EXPECT_EQ(stepAll(a, top), -2) << op;
        EXPECT_EQ(top, 0) << op;
        EXPECT_EQ(stack[1].data, nullptr) << op; // released by the error exit
        ASSERT_EQ(CallCapture::reports.size(), 1u) << op;
        EXPECT_EQ(CallCapture::reports[0].errnum, uint32_t(ERR_MISSING_ARGS));
        EXPECT_EQ(CallCapture::reports[0].line, 6);
        EXPECT_EQ(stopCode, 0) << op; // no stop code: the debugger decides
    }
}

TEST_F(DebugExec, HandlerResultsDecideWhetherToGoOn) {
    // Static, so that the handler lambda can read it without a capture.
    static int32_t result;
    ScopedHandler h{OPC_TEST_PROBE, [](VmContext&, int32_t) { return result; }};
    // A result of 0 or more becomes the new top and the run goes on. A result of -1 stops with top
    // -1, and the two own-text codes stop with top 0, all three without a report. Any other
    // negative number is an error number with its sign turned: -30 reports error 30 and leaves top
    // 0.
    struct Case {
        int32_t result;
        int32_t want, top;
        uint32_t reported; // 0: nothing
    } cases[] = {
        {3, 0, 3, 0}, {-1, -1, -1, 0}, {VM_OWN_TEXT, -1, 0, 0}, {VM_OWN_TEXT_ALT, -1, 0, 0}, {-30, -1, 0, 30},
    };
    for (const Case& c : cases) {
        CallCapture::clear();
        freshState();
        // The code below has no file or line marker, so the position that the report must carry is
        // set by hand.
        state->line = 17;
        state->fileId = uint32_t(mainFile);
        result = c.result;
        const uint32_t words[] = {OPC_TEST_PROBE, 0};
        compiled.code = const_cast<uint32_t*>(words);
        const uint32_t* pc = words;
        // Starting from 2 makes each expected top (3, -1 or 0) differ from the old one, so a top
        // left untouched would be noticed.
        int32_t top = 2;
        EXPECT_EQ(stepOne(pc, top), c.want) << c.result;
        EXPECT_EQ(top, c.top) << c.result;
        EXPECT_EQ(pc, words + 1) << c.result;
        if (!c.reported) {
            EXPECT_TRUE(CallCapture::reports.empty()) << c.result;
            continue;
        }
        ASSERT_EQ(CallCapture::reports.size(), 1u);
        EXPECT_EQ(CallCapture::reports[0].errnum, c.reported);
        EXPECT_EQ(CallCapture::reports[0].line, 17);
        EXPECT_STREQ(CallCapture::reports[0].name, "/src/main.ovs");
    }
}

TEST_F(DebugExec, ReportsOfOneRunStopAtThree) {
    ScopedHandler h{OPC_TEST_PROBE, [](VmContext&, int32_t) { return vmErr(30); }};
    const uint32_t words[] = {OPC_TEST_PROBE, 0};
    // The loop ignores the failed result and steps again with the same run state, which is not
    // reset in between. Five failures therefore meet the limit of one run, and the last two add no
    // report.
    for (int32_t i = 0; i < 5; ++i) {
        const uint32_t* pc = words;
        int32_t top = 0;
        stepOne(pc, top);
    }
    EXPECT_EQ(CallCapture::reports.size(), 3u);
}

TEST_F(DebugExec, UndefinedCodesAreReportedAndStop) {
    const uint32_t codes[] = {0, 1, 5, OPC_LAST_OPERATION + 1, 4000, OPC_LIB};
    for (uint32_t c : codes) {
        // The message is checked without and with a known line, since the position is written only
        // when the line is not 0.
        for (uint32_t line : {0u, 7u}) {
            CallCapture::clear();
            state->line = line;
            state->fileId = uint32_t(mainFile);
            const uint32_t words[] = {c, 0, 0, 0};
            const uint32_t* pc = words;
            int32_t top = 3;
            EXPECT_EQ(stepOne(pc, top), -1) << c;
            EXPECT_EQ(top, -1) << c;
            EXPECT_EQ(pc, words + 1) << c;
            const std::string head = "[ " + std::to_string(c) + " ] Opcode Not Defined!";
            // Searching backwards from position 0 can only match at the very start, so this is a
            // test for a prefix.
            EXPECT_EQ(CallCapture::output.rfind(head, 0), 0u) << CallCapture::output;
            // The output may be the bare head with a line end, or go on with a description in
            // brackets. Both are accepted, and the checks on position and closing bracket apply to
            // the second form only.
            const bool described = CallCapture::output != head + "\n";
            if (described && line) {
                EXPECT_NE(CallCapture::output.find(" ) at line    7 in file /src/main.ovs\n"), std::string::npos)
                    << CallCapture::output;
            } else if (described) {
                EXPECT_EQ(CallCapture::output.substr(CallCapture::output.size() - 3), " )\n");
            }
            EXPECT_NE(CallCapture::errors.find(head), std::string::npos) << c; // and the engine log
        }
    }
    // The description sits in a field of 26 characters.
    CallCapture::clear();
    state->line = 0;
    const uint32_t lib[] = {OPC_LIB, 0};
    const uint32_t* pc = lib;
    int32_t top = 0;
    stepOne(pc, top);
    const std::string& out = CallCapture::output;
    // The field begins two characters after the opening bracket. With the bracket at 35 and the
    // closing blank at 63, its width is 63 - 35 - 2 = 26. A longer text may widen it, so the check
    // is for at least 26.
    const size_t open = out.find("( "), close = out.rfind(" )");
    ASSERT_NE(open, std::string::npos);
    EXPECT_GE(close - open - 2, 26u) << out;
}

TEST_F(DebugExec, LineMarkersTraceWhenLineTracingIsOn) {
    const int32_t third = srcFileRegister(ws.sourceFiles, "/src/third.ovs");
    // The fixture has already registered main.ovs and lib.ovs, so the third name gets number 3,
    // which the cases below use directly.
    ASSERT_EQ(third, 3);
    // Flag 0x02 turns line tracing on, while 0x08 and 0x20 choose where it goes. Text appears only
    // if both parts are set: 0x0A is 0x02 with 0x08.
    struct Case {
        uint32_t flags;
        uint32_t fileId, line;
        std::string output;
    } cases[] = {
        {0x08, 3, 12, ""},                    // line tracing off
        {0x02, 3, 12, ""},                    // no destination
        {0x0A, 3, 12, "/src/third.ovs\n[12]\n"},
        {0x0A, 0, 0, ""},                     // file 0 and line 0 write nothing
        {0x22, 3, 12, ""},                    // no output file open
    };
    for (const Case& c : cases) {
        CallCapture::clear();
        freshState();
        state->traceFlags = c.flags;
        CodeAsm a;
        a.file(c.fileId, 40).line(c.line).autostop();
        int32_t top = 0;
        EXPECT_EQ(stepAll(a, top), -1);
        // The position is kept up to date in every case, also where nothing is traced.
        EXPECT_EQ(state->fileId, c.fileId);
        EXPECT_EQ(state->line, c.line);
        EXPECT_EQ(CallCapture::output, c.output) << c.flags;
        EXPECT_TRUE(CallCapture::reports.empty()) << c.flags;
    }
}

TEST_F(DebugExec, TraceToTheErrorChannelAndTheOutputFile) {
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    // Slot 4 borrows the descriptor of the temporary file, which stays owned by fp. The run state
    // then names the slot by its index.
    ws.files[4].fd = fileno(fp);
    ws.files[4].state = FILE_STATE_OS;
    state->outputFile = 4;
    state->traceFlags = TRACE_LINES | TRACE_TO_OUTFILE | TRACE_TO_ERROR;
    CodeAsm a;
    a.file(uint32_t(libFile), 1).line(12).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -1);
    // The file line unchanged through the error log; the line number as a message record.
    EXPECT_EQ(CallCapture::errors.rfind("/src/lib.ovs\n", 0), 0u) << CallCapture::errors;
    ASSERT_EQ(CallCapture::reports.size(), 1u);
    EXPECT_STREQ(CallCapture::reports[0].message, "[12]\n");
    EXPECT_EQ(CallCapture::reports[0].kind, ERR_KIND_ERROR);
    EXPECT_EQ(CallCapture::output, "");
    fflush(fp);
    rewind(fp);
    char buf[64] = {};
    // The file gets a carriage return before each line feed, unlike the error channel: 12 + 2
    // characters for the name and 4 + 2 for "[12]" make 20. The last byte of the zeroed buffer is
    // never read into, so the text stays terminated.
    EXPECT_EQ(fread(buf, 1, sizeof buf - 1, fp), 20u);
    EXPECT_STREQ(buf, "/src/lib.ovs\r\n[12]\r\n");
    fclose(fp);
    // The descriptor went away with fclose, so the slot must not keep it.
    ws.files[4] = FileHandleRecord{};
}

TEST_F(DebugExec, EndingsOfTheRun) {
    // AUTOSTOP: ended, top unchanged.
    CodeAsm a;
    a.intConst(4).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -1);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(state->programEnded, 1);

    // system: ended, with the handler's top; the workspace asks for the exit.
    freshState();
    CodeAsm b;
    b.intConst(3).op(OPC_SYSTEM).autostop();
    top = 0;
    int32_t words = 0;
    EXPECT_EQ(stepAll(b, top, &words), -1);
    // Only the constant and the system statement were stepped; the autostop behind them is not
    // reached.
    EXPECT_EQ(words, 2);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(ws.exitRequest, 1);
    EXPECT_EQ(ws.exitCode, 3);
}

TEST_F(DebugExec, FailedStatusStatementsStopWithTheTopUnchanged) {
    // return without gosub: error 103, top as it was.
    CodeAsm a;
    a.intConst(1).op(OPC_RET).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -2);
    EXPECT_EQ(top, 1);
    EXPECT_TRUE(reported(ERR_RETURN_WITHOUT_GOSUB));

    // gosub 999 deep: error 102 at the next one.
    CallCapture::clear();
    freshState();
    CodeAsm b;
    // Each gosub jumps to the label directly behind it and nothing returns, so every round nests
    // one level deeper. The loop emits one gosub more than VM_GOSUB_DEPTH.
    for (int32_t i = 0; i <= VM_GOSUB_DEPTH; ++i) {
        const std::string next = "g" + std::to_string(i);
        gosub(b, next);
        b.label(next);
    }
    b.autostop();
    top = 0;
    EXPECT_EQ(stepAll(b, top), -2);
    EXPECT_TRUE(reported(ERR_SUBROUTINE_CALLS_TOO_DEEP));
}

TEST_F(DebugExec, BinaryOperatorsCheckTheirOperandsAgainstTheFrameTop) {
    CodeAsm a;
    // The comparison needs two operands and finds one. Unlike the failed statements above, this
    // error leaves top 0.
    a.line(5).intConst(1).op(OPC_LT).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -2);
    EXPECT_EQ(top, 0);
    ASSERT_EQ(CallCapture::reports.size(), 1u);
    EXPECT_EQ(CallCapture::reports[0].errnum, uint32_t(ERR_MISSING_ARGS));
    EXPECT_EQ(CallCapture::reports[0].line, 5);
}

TEST_F(DebugExec, NewReleasesTheStackAndStopsWithTopZero) {
    static int32_t cleared;
    cleared = 0;
    // The comma expression counts the call and then returns the top unchanged, so the top of 0
    // checked below is not the handler's doing.
    ScopedHandler h{OPC_NEW, [](VmContext&, int32_t top) { return ++cleared, top; }}; // stands in for the clear
    CodeAsm a;
    a.stringConst("kept?").op(OPC_NEW).autostop();
    int32_t top = 0;
    EXPECT_EQ(stepAll(a, top), -2);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(stack[1].data, nullptr);
    // The ended flag stays 0, which is why stepAll gives -2 and not -1.
    EXPECT_EQ(state->programEnded, 0);
}

TEST_F(DebugExec, ThreadForRunsOnItsOwnTaskBookkeeping) {
    static int32_t forResult, joinResult, joins, destroyed, workers;
    // The join runs only after a failed loop, and its result then replaces the loop's. In the
    // third case -30 is followed by a join result of -1, so the top is -1 and not the 0 of a
    // reported error.
    struct Case {
        int32_t forResult, joinResult;
        int32_t want, top, joins;
    } cases[] = {
        {2, 0, 0, 2, 0},          // the loop went well: go on with its top
        {-1, 0, -1, -1, 1},       // failed and reported: the tasks are wound down, never go on
        {-30, -1, -1, -1, 1},     // the join's own failure is the result
        {-30, -41, -1, 0, 1},     // the join's error number is reported
    };
    ScopedHandler tf{OPC_THREADFOR, [](VmContext& c, int32_t) {
                         workers = c.workers;
                         // The handler plants a pool whose destroy function counts its calls, so
                         // the test can see that the pool is released once, after success as well
                         // as after failure.
                         c.tasks->pool = &destroyed;
                         c.tasks->poolDestroy = [](void* p) { ++*static_cast<int32_t*>(p); };
                         return forResult;
                     }};
    ScopedHandler tj{OPC_THREADJOIN, [](VmContext& c, int32_t) {
                         EXPECT_EQ(c.joinAbort, -1);
                         ++joins;
                         return joinResult;
                     }};
    // Eight threads are asked for but three are allowed, so the handler must see 3 workers.
    ws.taskThreads = 8;
    ws.taskThreadCap = 3;
    for (const Case& c : cases) {
        CallCapture::clear();
        forResult = c.forResult;
        joinResult = c.joinResult;
        joins = destroyed = 0;
        const uint32_t words[] = {OPC_THREADFOR, 0};
        const uint32_t* pc = words;
        int32_t top = 1;
        EXPECT_EQ(stepOne(pc, top), c.want) << c.forResult;
        EXPECT_EQ(top, c.top) << c.forResult;
        EXPECT_EQ(joins, c.joins) << c.forResult;
        EXPECT_EQ(destroyed, 1) << c.forResult; // the pool lives for the one statement
        EXPECT_EQ(workers, 3);
        EXPECT_EQ(reported(ERR_NOT_SCALAR), c.joinResult == -ERR_NOT_SCALAR) << c.forResult;
    }
}
