// The desktop debugger back end driven as the desktop drives it: sessions and run options, the
// step commands on compiled programs, breakpoints, watches, descriptions and the desktop services.
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "values/valuecell.h"
#include "engine/consoleapi.h"
#include "engine/uidebugsession.h"
#include "progs_fixture.h"

namespace {

// Filled by captureOutput while a Debugger test runs and emptied in SetUp. Tests search it for the
// break message or print it when a run fails.
std::string programOutput;
void captureOutput(const char* text) { programOutput += text; }

// Each test gets a workspace, a session on it and a test folder. A typical test calls start, which
// compiles the text and stops before its first line, then drives the session with step or resume
// commands and reads positions and values back.
struct Debugger : HostWorkspace {
    uidebugSession* s = nullptr;
    ProgramHandle* ph = nullptr;
    std::string dir, file;

    // The base class goes first because the session is created on its workspace handle. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        HostWorkspace::SetUp();
        s = uidebugSessionCreate(wh, nullptr, 1);
        ASSERT_NE(s, nullptr);
        dir = makeTestFolder("uidebug");
        programOutput.clear();
        ORVEX_SetOutputHook(captureOutput);
    }
    // Undoes the set-up from the inside out: held values, the run, the session, the program it
    // ran, and last the workspace that all of them depend on.
    void TearDown() override {
        ORVEX_SetOutputHook(nullptr);
        uidebugReleaseValues(s);
        uidebugStop(s);
        uidebugSessionFree(s);
        if (ph) ORVEX_FreeProgram(ph);
        HostWorkspace::TearDown();
    }

    // Compiles text from a file of the test folder; the name is that file's full path.
    ProgramHandle* compile(const std::string& text, const char* name = "prog.ovs") {
        // The path is kept in the fixture because setBreak and the direct breakpoint calls must
        // name the file just as it was compiled. A second compile would redirect them to the newer
        // file.
        file = dir + name;
        writeWholeFile(file, text);
        ProgramHandle* p = ORVEX_CompileFile(wh, file.c_str(), 0, 0);
        EXPECT_NE(p, nullptr) << takeHookErrors();
        return p;
    }
    // Returns 0 when the program stands at its first line. The program is stored so that a test
    // can start it again and TearDown can free it; -99 marks a failed compile, apart from the
    // codes the tests expect.
    int32_t start(const std::string& text) {
        ph = compile(text);
        return ph ? uidebugStart(s, ph) : -99;
    }
    int32_t line() { return uidebugCurrentLine(s); }
    std::string proc() {
        char name[UIDEBUG_PATH_LEN] = "";
        EXPECT_EQ(uidebugCurrentProc(s, name), 0);
        return name;
    }
    // The result tells three cases apart: a new entry gives its 1-based position, an existing one
    // its 0-based index, and a refusal -1. The first entry set again therefore gives 0, so tests
    // that need a new entry ask for more than 0.
    int32_t setBreak(int32_t at, int32_t period = 1) { return uidebugSetLineBreak(s, file.c_str(), at, period); }
    // The number a variable holds as the session sees it (locals first).
    double value(const char* name) {
        // A number may be held in the cell itself or as matrix data, of which the first element is
        // read. -12345 stands for a name not found and -999 for a cell without data, so a failed
        // comparison shows which it was.
        int32_t local, member;
        const ValueCell* c = uidebugFindVariable(s, name, &local, &member);
        if (!c) return -12345;
        if (valType(c) == VT_SCALAR) return c->value;
        return c->data ? static_cast<const double*>(c->data)[0] : -999;
    }
    // Returns the description lines as strings. The sizes start at -1 and the count at 0, so a
    // size the call does not set shows as -1 and a failed call gives an empty list.
    std::vector<std::string> describe(const char* name, int32_t numeric = 1, int64_t* rows = nullptr,
                                      int64_t* cols = nullptr, int32_t* result = nullptr) {
        char buf[UIDEBUG_DESCRIBE_LINES][256] = {};
        char* lines[UIDEBUG_DESCRIBE_LINES];
        for (int32_t i = 0; i < UIDEBUG_DESCRIBE_LINES; ++i) lines[i] = buf[i];
        int32_t count = 0;
        int64_t r = -1, c = -1;
        const int32_t rc = uidebugDescribeVariable(s, name, numeric, lines, 256, &count, &r, &c);
        if (result) *result = rc;
        if (rows) *rows = r;
        if (cols) *cols = c;
        return std::vector<std::string>(lines, lines + count);
    }
    // Elements go row by row. For a complex matrix the imaginary parts follow all the real parts,
    // so data must hold twice rows * cols numbers: {1, 2, 3, 4} as 1 x 2 is 1+3i, 2+4i.
    void putMatrix(const char* name, int64_t rows, int64_t cols, std::vector<double> data, int32_t complex = 0) {
        ApiMatrix_s m{data.data(), rows, cols, complex, 0};
        ASSERT_EQ(ORVEX_PutMatrix(wh, &m, name), 0);
    }
};

// "%14.6lg " of each value.
std::string numbers(std::initializer_list<double> values) {
    // Each value takes 15 characters, 14 right-aligned and one blank, so 7 becomes 13 blanks, the
    // digit and a blank. The blank after the last value is part of the expected line.
    std::string out;
    char b[64];
    for (double v : values) {
        snprintf(b, sizeof b, "%14.6lg ", v);
        out += b;
    }
    return out;
}

const char* const CALL_PROGRAM = "proc (1) = f(a);\n"   // 1
                                 "    local b;\n"        // 2
                                 "    b = a * 2;\n"      // 3
                                 "    retp(b);\n"        // 4
                                 "endp;\n"               // 5
                                 "b = 100;\n"            // 6
                                 "z = f(3);\n"           // 7
                                 "w = z + 1;\n";         // 8

const char* const LOOP_PROGRAM = "x = 0;\n"                 // 1
                                 "for i(1,10,1);\n"         // 2
                                 "    x = x + i;\n"         // 3
                                 "endfor;\n"                // 4
                                 "y = x;\n";                // 5

} // namespace

TEST_F(Debugger, RunOptionsKeepAutoloadAndAutodeleteAsOneMode) {
    // The two switches share one stored mode: 0 for neither, 2 for autoload alone, 1 for both.
    // Autodelete without autoload is stored as 1 too, so the third case reads back with autoload
    // on.
    const struct {
        int32_t autoload, autodelete, mode, autoloadBack, autodeleteBack;
    } cases[] = {{0, 0, 0, 0, 0}, {1, 0, 2, 1, 0}, {0, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    for (const auto& c : cases) {
        RunOptions in{1, 0, c.autoload, c.autodelete, 1, 0, 1, 0x102, 1};
        ASSERT_EQ(uidebugSetRunOptions(s, &in), 0);
        EXPECT_EQ(ws()->autoloadState, c.mode) << c.autoload << c.autodelete;
        EXPECT_EQ(ws()->compilerTrace, 2); // the low byte only
        RunOptions out{};
        out.compiler_trace = 77;
        ASSERT_EQ(uidebugGetRunOptions(s, &out), 0);
        EXPECT_EQ(out.autoload, c.autoloadBack);
        EXPECT_EQ(out.autodelete, c.autodeleteBack);
        EXPECT_EQ(out.user_lib, 1);
        EXPECT_EQ(out.translator, 1);
        EXPECT_EQ(out.line_numbers, 1);
        EXPECT_EQ(out.declare_warn, 1);
        EXPECT_EQ(out.compiler_trace, 77); // left as the caller had it
    }
    // Null options give -3 even with a valid session.
    EXPECT_EQ(uidebugSetRunOptions(s, nullptr), -3);
    EXPECT_EQ(uidebugGetRunOptions(nullptr, nullptr), -3);
}

TEST_F(Debugger, SessionCreationWithTheTestCompile) {
    // Unlike the fixture's session this one is created with 0 as the last argument, and it shares
    // the workspace with that session. Freeing a null session must be harmless.
    uidebugSession* t = uidebugSessionCreate(wh, nullptr, 0);
    ASSERT_NE(t, nullptr);
    uidebugSessionFree(t);
    uidebugSessionFree(nullptr);
}

TEST_F(Debugger, AProgramThatEndsBeforeItsFirstLineDoesNotStart) {
    // An empty program has no line to stop at, so the start reports 1 and the session stays
    // inactive: no call stack, and resume gives -1 at once.
    ph = ORVEX_CompileString(wh, "", 0, 0);
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(uidebugStart(s, ph), 1);
    EXPECT_EQ(uidebugCallStack(s), nullptr); // inactive
    EXPECT_EQ(uidebugResume(s), -1);
    EXPECT_EQ(uidebugStart(nullptr, ph), -3);
    EXPECT_EQ(uidebugStart(s, nullptr), -3);

    // A program compiled in another workspace does not start on this session.
    WorkspaceHandle* other = ORVEX_CreateWorkspace("other");
    ASSERT_NE(other, nullptr);
    ProgramHandle* foreign = ORVEX_CompileString(other, "a = 1;\nb = 2;\n", 0, 0);
    ASSERT_NE(foreign, nullptr);
    EXPECT_EQ(uidebugStart(s, foreign), 1);
    EXPECT_EQ(uidebugCallStack(s), nullptr);
    // The program is freed before the workspace it was compiled in, the same order as in TearDown.
    ORVEX_FreeProgram(foreign);
    ORVEX_FreeWorkspace(other);
}

TEST_F(Debugger, StepIntoPassesPositionsOfTheLineItStoppedAt) {
    ASSERT_EQ(start("x = 0;\nfor i(1,3,1); x = x + i; endfor;\ny = x;\n"), 0);
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(uidebugStepInto(s, 1), 0);
    EXPECT_EQ(line(), 2);
    EXPECT_EQ(uidebugStepInto(s, 1), 0);
    EXPECT_EQ(line(), 3); // the whole loop ran on line 2
    // 1 + 2 + 3: a step ends at a new line, and the passes of a loop written on one line bring
    // none.
    EXPECT_EQ(value("x"), 6);
    EXPECT_GE(uidebugLinesExecuted(s), 3);
    EXPECT_EQ(uidebugStepInto(s, 1), -1); // the end
    // The last line ran during the step that returned -1, and its result can still be read after
    // the program's end.
    EXPECT_EQ(value("y"), 6);
}

TEST_F(Debugger, StepIntoWithACountStopsAtTheNthNewLine) {
    ASSERT_EQ(start("a = 1;\nb = 2;\nc = 3;\nd = 4;\n"), 0);
    EXPECT_EQ(uidebugStepInto(s, 2), 0);
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(value("b"), 2);
    EXPECT_EQ(uidebugStepInto(s, 0), -1); // a count below 1 runs on like continue
    EXPECT_EQ(value("d"), 4);
}

TEST_F(Debugger, StepOverPassesACallUnlessABreakpointInsideStops) {
    ASSERT_EQ(start(CALL_PROGRAM), 0);
    EXPECT_EQ(line(), 6);
    EXPECT_EQ(proc(), "<mps>");
    EXPECT_EQ(uidebugStepOver(s, 1), 0);
    EXPECT_EQ(line(), 7);
    EXPECT_EQ(uidebugStepOver(s, 1), 0);
    EXPECT_EQ(line(), 8); // the procedure's lines were passed
    EXPECT_EQ(value("z"), 6);

    // Starting the same compiled program again needs the held values released and the old run
    // stopped first.
    uidebugReleaseValues(s);
    uidebugStop(s);
    ASSERT_EQ(uidebugStart(s, ph), 0);
    ASSERT_EQ(uidebugStepOver(s, 1), 0);
    ASSERT_EQ(line(), 7);
    // Set only now, because a breakpoint is accepted only while a session is active.
    ASSERT_GT(setBreak(3), 0);
    // The step begins at the main level and would pass the whole call, but the breakpoint deeper
    // down ends it inside f.
    EXPECT_EQ(uidebugStepOver(s, 1), 0);
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(proc(), "f");
}

TEST_F(Debugger, StepOutLeavesTheProcedureAndContinuesAtTheMainLevel) {
    ASSERT_EQ(start(CALL_PROGRAM), 0);
    ASSERT_GT(setBreak(3), 0);
    ASSERT_EQ(uidebugResume(s), 0);
    ASSERT_EQ(proc(), "f");
    // The step out ends as soon as the run is back at the shallower level, so the line is still
    // that of the call and not the next one.
    EXPECT_EQ(uidebugStepOut(s), 0);
    EXPECT_EQ(proc(), "<mps>");
    EXPECT_EQ(line(), 7); // the caller's line, on its way to the assignment
    EXPECT_EQ(uidebugStepOut(s), -1); // nothing is shallower than the main level: it runs to the end
    EXPECT_EQ(value("w"), 7);
}

TEST_F(Debugger, RunToALineLeavesNoBreakpointOfItsOwn) {
    ASSERT_EQ(start(LOOP_PROGRAM), 0);
    EXPECT_EQ(uidebugRunToLine(s, file.c_str(), 5, 1), 0);
    EXPECT_EQ(line(), 5);
    EXPECT_EQ(value("x"), 55);
    EXPECT_EQ(uidebugLineBreakCount(s), 0);
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), 5, nullptr, nullptr), -1);
}

TEST_F(Debugger, RunToALineThatHoldsABreakpointGivesItsPeriodAndCountBack) {
    ASSERT_EQ(start(LOOP_PROGRAM), 0);
    ASSERT_EQ(setBreak(3, 4), 1);
    // With its own period of 4 the breakpoint would not stop at the first pass; the run-to-line
    // command stops there with the period it was given, 1.
    EXPECT_EQ(uidebugRunToLine(s, file.c_str(), 3, 1), 0); // the first pass
    EXPECT_EQ(value("x"), 0);
    int32_t period = 0, hits = -1;
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), 3, &period, &hits), 1);
    EXPECT_EQ(period, 4);
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(uidebugResume(s), 0); // passes 2 to 5: the fourth hit since
    // The count began again at 0 after the first pass, so passes 2, 3, 4 and 5 are hits 1 to 4.
    // The stop at the fifth pass comes before its addition, leaving 10.
    EXPECT_EQ(value("x"), 1 + 2 + 3 + 4);
}

TEST_F(Debugger, AnInterruptDuringContinueEndsTheCommand) {
    ASSERT_EQ(start("x = 0;\ndo while 1;\n    x = x + 1;\nendo;\n"), 0);
    // The loop never ends by itself and this thread is held inside the resume call, so the request
    // has to come from another thread.
    std::thread requester([] { ORVEX_StopAll(); });
    EXPECT_EQ(uidebugResume(s), -3);
    requester.join();
    EXPECT_NE(programOutput.find("<Break in line"), std::string::npos) << programOutput;
    // The request stays in force until it is withdrawn; left pending it could stop the runs of
    // later tests.
    ORVEX_ClearStopAll();
}

TEST_F(Debugger, AnErrorInTheProgramEndsTheCommandWithMinusTwo) {
    putMatrix("two", 2, 1, {1, 2});
    putMatrix("three", 3, 1, {1, 2, 3});
    ASSERT_EQ(start("a = 1;\nb = two + three;\nc = 3;\n"), 0);
    EXPECT_EQ(uidebugResume(s), -2);
    EXPECT_EQ(line(), 2);
    EXPECT_NE(takeHookErrors(), ""); // the executor reported it
}

TEST_F(Debugger, LineBreakpointsSetFindAndDelete) {
    ph = compile(LOOP_PROGRAM);
    ASSERT_NE(ph, nullptr);
    // The program is compiled but not started, which is not enough to set a breakpoint.
    EXPECT_EQ(setBreak(3), -1); // no session is active
    ASSERT_EQ(uidebugStart(s, ph), 0);

    EXPECT_EQ(setBreak(3, 3), 1);
    EXPECT_EQ(uidebugStepInto(s, 2), 0); // line 3 passed once
    int32_t at = 0, period = 0, hits = 0;
    char name[UIDEBUG_PATH_LEN];
    EXPECT_EQ(uidebugGetLineBreak(s, 1, name, &at, &period, &hits), 1);
    EXPECT_EQ(std::string(name), file);
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(setBreak(3, 2), 0); // the same entry: its 0-based index, hit count reset
    EXPECT_EQ(uidebugLineBreakCount(s), 1);
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), 3, &period, &hits), 1);
    EXPECT_EQ(period, 2);
    EXPECT_EQ(hits, 0);

    // Periods below 1 are stored as 1. The entry is removed at the end of each pass, so the next
    // one gets position 2 again.
    for (int32_t p : {0, -5}) {
        ASSERT_EQ(setBreak(4, p), 2);
        EXPECT_EQ(uidebugGetLineBreak(s, 2, nullptr, nullptr, &period, nullptr), 2);
        EXPECT_EQ(period, 1) << p;
        EXPECT_EQ(uidebugClearLineBreak(s, file.c_str(), 4), 0);
    }

    const std::string other = dir + "other.ovs";
    writeWholeFile(other, "q = 1;\n");
    EXPECT_EQ(uidebugSetLineBreak(s, other.c_str(), 1, 1), -1); // never compiled here
    // A search tells an unknown file, -2, from a known file without an entry at that line, -1.
    EXPECT_EQ(uidebugFindLineBreak(s, other.c_str(), 1, nullptr, nullptr), -2);
    EXPECT_EQ(uidebugSetLineBreak(s, (dir + "absent.ovs").c_str(), 1, 1), -1);
    EXPECT_EQ(setBreak(-1), -1);
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), -1, nullptr, nullptr), -1);
    // Positions run from 1 to the count. The list holds one entry here, so 2 is past its end and 0
    // is before its start.
    EXPECT_EQ(uidebugGetLineBreak(s, 2, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(uidebugGetLineBreak(s, 0, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(uidebugClearLineBreak(s, nullptr, 1), -2);
    EXPECT_EQ(uidebugClearLineBreak(s, file.c_str(), 9), -1);

    // Deleting the first of three moves the others up.
    ASSERT_EQ(setBreak(1), 2);
    ASSERT_EQ(setBreak(5), 3);
    EXPECT_EQ(uidebugClearLineBreak(s, file.c_str(), 3), 0);
    EXPECT_EQ(uidebugGetLineBreak(s, 1, nullptr, &at, nullptr, nullptr), 1);
    EXPECT_EQ(at, 1);

    // After the stop the list is still there and can be emptied.
    uidebugReleaseValues(s);
    uidebugStop(s);
    EXPECT_EQ(setBreak(2), -1);
    EXPECT_EQ(uidebugClearLineBreak(s, file.c_str(), 1), 0);
    EXPECT_EQ(uidebugLineBreakCount(s), 1);
    EXPECT_EQ(uidebugClearAllBreaks(s), 0);
    EXPECT_EQ(uidebugLineBreakCount(s), 0);
    EXPECT_EQ(uidebugLineBreakCount(nullptr), -3);
}

TEST_F(Debugger, FilesWhoseNamesDifferInLetterCaseHaveTheirOwnBreakpoints) {
    // The two names differ in letter case alone, so the test needs a file system that keeps them
    // apart; otherwise the second write would replace the first file.
    const std::string lower = dir + "a.src", upper = dir + "A.src";
    writeWholeFile(lower, "proc (1) = fa(x);\n    retp(x + 1);\nendp;\n");
    writeWholeFile(upper, "proc (1) = fb(x);\n    retp(x + 2);\nendp;\n");
    ph = compile("#include " + lower + "\n#include " + upper + "\ny = fa(1) + fb(1);\n");
    ASSERT_NE(ph, nullptr);
    ASSERT_EQ(uidebugStart(s, ph), 0);
    ASSERT_EQ(uidebugSetLineBreak(s, upper.c_str(), 2, 1), 1);
    EXPECT_EQ(uidebugFindLineBreak(s, lower.c_str(), 2, nullptr, nullptr), -1); // not the other file's
    ASSERT_EQ(uidebugSetLineBreak(s, lower.c_str(), 2, 1), 2);
    char name[UIDEBUG_PATH_LEN];
    int32_t at = 0;
    ASSERT_EQ(uidebugGetLineBreak(s, 1, name, &at, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(name), upper); // listed under its own name
    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(uidebugCurrentProc(s, name), 0);
    EXPECT_STREQ(name, "fa"); // fa runs first and stops at its own breakpoint
    // The second stop is in fb, whose entry was set first. Which one stops depends on the order of
    // the calls, not on the order of the list.
    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(uidebugCurrentFile(s, name), 0);
    EXPECT_EQ(std::string(name), upper);
}

TEST_F(Debugger, ALinePeriodStopsAtEveryNthHit) {
    ASSERT_EQ(start(LOOP_PROGRAM), 0);
    ASSERT_EQ(setBreak(3, 3), 1);
    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(value("x"), 1 + 2); // the third pass, before its assignment
    EXPECT_EQ(uidebugResume(s), 0);
    // The hits count from 0 again after a stop, so the next one is pass 6, where x is 1 + 2 + 3 +
    // 4 + 5 = 15.
    EXPECT_EQ(value("x"), 15);
}

TEST_F(Debugger, ALineZeroBreakpointMatchesTheWholeFileAndWinsOverALaterOne) {
    ASSERT_EQ(start(LOOP_PROGRAM), 0);
    ASSERT_EQ(setBreak(0), 1);
    ASSERT_EQ(setBreak(2), 2);
    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(line(), 2);
    int32_t hits = -1;
    EXPECT_EQ(uidebugGetLineBreak(s, 2, nullptr, nullptr, nullptr, &hits), 2);
    EXPECT_EQ(hits, 0); // not counted: the line-0 entry stopped first
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), 0, nullptr, nullptr), 1);
    EXPECT_EQ(uidebugFindLineBreak(s, file.c_str(), 2, nullptr, nullptr), 2);
}

TEST_F(Debugger, TheLineListGrowsByTenAndKeepsItsEntries) {
    std::string text;
    // Writes v1 = 1; to v12 = 12; on lines of their own, so that eleven breakpoints can have
    // different lines.
    for (int32_t i = 1; i <= 12; ++i) text += "v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    ASSERT_EQ(start(text), 0);
    for (int32_t i = 1; i <= 10; ++i) ASSERT_EQ(setBreak(i), i);
    EXPECT_EQ(s->run.lineBreakCapacity, 10);
    // The eleventh entry is the first that does not fit in the ten places. The loop below checks
    // that the move to the larger list kept the lines and their order.
    EXPECT_EQ(setBreak(11), 11);
    EXPECT_EQ(s->run.lineBreakCapacity, 20);
    for (int32_t i = 1; i <= 11; ++i) {
        int32_t at = 0;
        EXPECT_EQ(uidebugGetLineBreak(s, i, nullptr, &at, nullptr, nullptr), i);
        EXPECT_EQ(at, i);
    }
}

TEST_F(Debugger, AProcedureBreakpointWithPeriodTwoStopsAfterEverySecondCall) {
    ASSERT_EQ(start("proc (1) = f(a);\n"
                    "    retp(a + 1);\n"
                    "endp;\n"
                    "n = 0;\n"
                    "n = f(n);\n"
                    "n = f(n);\n"
                    "n = f(n);\n"
                    "n = f(n);\n"),
              0);
    // Kept to show that asking for an unknown name does not add it to the symbol table.
    const int32_t symbols = ws()->symbolCount;
    EXPECT_EQ(uidebugSetProcBreak(s, "n", 1), -1); // a matrix
    EXPECT_EQ(uidebugSetProcBreak(s, "nosuch", 1), -1);
    EXPECT_EQ(ws()->symbolCount, symbols); // nothing was added
    EXPECT_EQ(uidebugSetProcBreak(s, "", 1), -1);
    EXPECT_EQ(uidebugSetProcBreak(s, "f", 0), 1);
    int32_t period = 0, hits = -1;
    // Procedure names are matched without regard to letter case: "F" finds the entry set as "f".
    EXPECT_EQ(uidebugFindProcBreak(s, "F", &period, &hits), 1);
    EXPECT_EQ(period, 1); // a period of 0 is stored as 1
    // Setting the entry again changes its period and returns its 0-based index, 0, as line
    // breakpoints do; the count below stays 1.
    EXPECT_EQ(uidebugSetProcBreak(s, "F", 2), 0);
    EXPECT_EQ(uidebugProcBreakCount(s), 1);

    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(proc(), "f");
    EXPECT_EQ(line(), 2);
    // The first call's result is assigned and the second's is not, so n is 1. The next stop is in
    // the fourth call, with three results assigned.
    EXPECT_EQ(value("n"), 1); // inside the second call
    EXPECT_EQ(uidebugResume(s), 0);
    EXPECT_EQ(value("n"), 3);
    char name[UIDEBUG_PATH_LEN];
    EXPECT_EQ(uidebugGetProcBreak(s, 1, name, sizeof name, &period, &hits), 1);
    EXPECT_STREQ(name, "f"); // the name as first set
    // The fourth call was the second hit since the last stop, and the stop set the count back to
    // 0.
    EXPECT_EQ(hits, 0);
    EXPECT_EQ(uidebugResume(s), -1);
    EXPECT_EQ(uidebugClearProcBreak(s, "f"), 0);
    EXPECT_EQ(uidebugClearProcBreak(s, "f"), -1);
    EXPECT_EQ(uidebugGetProcBreak(s, 1, name, sizeof name, nullptr, nullptr), -1);
}

TEST_F(Debugger, VariablesAreFoundAsLocalsBeforeGlobals) {
    ASSERT_EQ(start(CALL_PROGRAM), 0);
    int32_t local = -1, member = -1;
    // At the main level f is not running, so its parameter cannot be found.
    EXPECT_EQ(uidebugFindVariable(s, "a", &local, &member), nullptr); // only a local of f
    ASSERT_GT(setBreak(4), 0);
    ASSERT_EQ(uidebugResume(s), 0);
    const ValueCell* b = uidebugFindVariable(s, "b", &local, &member);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(local, 1);
    EXPECT_EQ(value("b"), 6);
    // With 1 as the last argument the lookup passes over the locals and gives the global b, a
    // different cell that still holds 100.
    const ValueCell* g = uidebugLookupVariable(s, "b", &local, &member, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g, b);
    EXPECT_EQ(local, 0);
    // The global may be held as a scalar or as a one-element matrix, so both forms are read.
    EXPECT_EQ(valType(g) == VT_SCALAR ? g->value : static_cast<const double*>(g->data)[0], 100);

    CallStackSnapshot* snap = uidebugCallStack(s);
    ASSERT_NE(snap, nullptr);
    // Level 0 is the main level and level 1 the running call of f. A lookup at a level gives the
    // very cells found above: the local b at level 1 and the global b at level 0.
    ASSERT_EQ(snap->levelCount, 2);
    EXPECT_STREQ(snap->levels[1].name, "f");
    EXPECT_EQ(uidebugCallStackLocal(snap, 1, "b", &member), b);
    EXPECT_EQ(uidebugCallStackLocal(snap, 0, "b", &member), g);
    uidebugFreeCallStack(snap);
}

TEST_F(Debugger, MemberPathsOfAStructureArray) {
    ASSERT_EQ(start("struct P { scalar x; string name; };\n"
                    "struct P s, t;\n"
                    "s.x = 5; s.name = \"first\";\n"
                    "t.x = 6; t.name = \"second\";\n"
                    "s = s | t;\n"
                    "y = 1;\n"),
              0);
    ASSERT_GT(setBreak(6), 0);
    ASSERT_EQ(uidebugResume(s), 0);
    int32_t local = -1, member = -1;
    const ValueCell* whole = uidebugFindVariable(s, "s", &local, &member);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(valType(whole), VT_OSTRUCT);
    ASSERT_EQ(whole->rows, 2);
    // A path without an index reads the first element, so x is 5 and not 6.
    const ValueCell* x = uidebugFindVariable(s, "s.x", &local, &member);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(member, 1);
    EXPECT_EQ(x->value, 5);
    // Index 0,0 is taken as the first element. A row or column past the 2 x 1 array, or a negative
    // index, gives no cell at all.
    const struct {
        const char* path;
        const char* text; // null: no cell
    } names[] = {{"s[2,1].name", "second"}, {"s[0,0].name", "first"}, {"s[3,1].name", nullptr},
                 {"s[1,2].name", nullptr}, {"s[-1,1].name", nullptr}};
    for (const auto& n : names) {
        const ValueCell* c = uidebugFindVariable(s, n.path, &local, &member);
        if (!n.text) {
            EXPECT_EQ(c, nullptr) << n.path;
            continue;
        }
        ASSERT_NE(c, nullptr) << n.path;
        ASSERT_EQ(valType(c), VT_STRING);
        EXPECT_STREQ(static_cast<const char*>(c->data), n.text);
        EXPECT_EQ(member, 0);
    }
    // An unknown member name gives the whole structure, unlike an index out of range, which gives
    // null.
    EXPECT_EQ(uidebugFindVariable(s, "s.nosuch", &local, &member), whole);
    CallStackSnapshot* snap = uidebugCallStack(s);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(uidebugCallStackLocal(snap, 0, "s[3,1].name", &member), nullptr);
    EXPECT_NE(uidebugCallStackLocal(snap, 0, "s[2,1].name", &member), nullptr);
    uidebugFreeCallStack(snap);
}

TEST_F(Debugger, PositionAndErrorRecordOfANullOrStoppedSession) {
    char buf[UIDEBUG_PATH_LEN];
    EXPECT_EQ(uidebugCurrentFile(s, nullptr), -2);
    EXPECT_EQ(uidebugCurrentFile(nullptr, buf), -3);
    // With both arguments null the session is checked first: -3, not the -2 of a missing buffer.
    EXPECT_EQ(uidebugCurrentProc(nullptr, nullptr), -3);
    EXPECT_EQ(uidebugCurrentProc(s, nullptr), -2);
    EXPECT_EQ(uidebugCurrentLine(nullptr), -3);
    EXPECT_EQ(uidebugLinesExecuted(nullptr), -3);
    EXPECT_EQ(uidebugGetErrorInfo(nullptr, nullptr, nullptr, nullptr, nullptr, 0), -3);
    EXPECT_EQ(uidebugCallStack(s), nullptr);
    EXPECT_EQ(uidebugCallStack(nullptr), nullptr);

    ASSERT_EQ(start("a = 1;\nb = 2;\n"), 0);
    EXPECT_EQ(uidebugCurrentFile(s, buf), 0);
    EXPECT_EQ(std::string(buf), file);
    // The values start as something other than the expected ones, so the call has to write them.
    // With no error recorded the line is 0 and the text empty; 8 is the size of the text buffers.
    int32_t errLine = -1;
    char text[8] = "x", f[8] = "x", p[8] = "x";
    EXPECT_EQ(uidebugGetErrorInfo(s, &errLine, text, f, p, 8), 0);
    EXPECT_EQ(errLine, 0);
    EXPECT_STREQ(text, "");
}

TEST_F(Debugger, DescriptionsOfMatrices) {
    putMatrix("x", 3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5});
    int64_t rows, cols;
    // The first line is the name with its sizes, the second the scope and kind, and then comes one
    // line for each row shown.
    EXPECT_EQ(describe("x", 1, &rows, &cols),
              (std::vector<std::string>{"x[3,4]", "global matrix", numbers({1, 2, 3, 4}), numbers({5, 6, 7, 8}),
                                        numbers({9, 10, 11, 12.5})}));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);

    std::vector<double> big(100);
    // Element (r, c), counted from 0, holds 10r + c, so the values show which part was printed:
    // five rows of five, the last from 40 to 44. With the two head lines that makes 7, while the
    // sizes returned stay 10 and 10.
    for (int32_t i = 0; i < 100; ++i) big[size_t(i)] = i;
    putMatrix("big", 10, 10, big);
    const std::vector<std::string> page = describe("big", 1, &rows, &cols);
    ASSERT_EQ(page.size(), 7u);
    EXPECT_EQ(page[2], numbers({0, 1, 2, 3, 4}));
    EXPECT_EQ(page[6], numbers({40, 41, 42, 43, 44}));
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(cols, 10);

    putMatrix("odd", 1, 3, {ORVEX_MissingValue(), INFINITY, -INFINITY});
    char odd[64];
    // A missing value is shown as a dot, and both infinities as INF.
    snprintf(odd, sizeof odd, "%14s %14s %14s ", ".", "INF", "INF");
    EXPECT_EQ(describe("odd"), (std::vector<std::string>{"odd[1,3]", "global matrix", odd}));

    putMatrix("z", 1, 2, {1, 2, 3, 4}, 1);
    char pair[128];
    // The stored numbers are 1, 2, 3, 4 with the real parts first, so the pairs are (1,3) and
    // (2,4).
    snprintf(pair, sizeof pair, "(%14.6lg,%14.6lg)  (%14.6lg,%14.6lg)  ", 1.0, 3.0, 2.0, 4.0);
    EXPECT_EQ(describe("z"), (std::vector<std::string>{"z[1,2]", "global matrix, complex", pair}));

    // Without the numeric flag an element is its 8 bytes as text, left-aligned in 16 columns.
    double packed[2] = {0, 0};
    // Four bytes take in the terminator after "abc". The next element fills all 8 bytes and has no
    // terminator, so its text must end at the element's size.
    memcpy(&packed[0], "abc", 4);
    memcpy(&packed[1], "12345678", 8);
    putMatrix("chars", 1, 2, {packed[0], packed[1]});
    char text[64];
    snprintf(text, sizeof text, "%-16s%-16s", "abc", "12345678");
    EXPECT_EQ(describe("chars", 0), (std::vector<std::string>{"chars[1,2]", "global matrix", text}));

    // Uninitialised (0 rows, marked empty or not) and empty forms.
    symLookup(ws(), "u", 1);
    // The symbol exists but has no value yet, which is a result of its own and not the -5 of an
    // unknown name.
    EXPECT_EQ(describe("u"), (std::vector<std::string>{"u (uninitialized)"}));
    symValueByOffset(ws(), symLookup(ws(), "u", 0))->cell.flags |= VF_EMPTY;
    EXPECT_EQ(describe("u"), (std::vector<std::string>{"u (uninitialized)"}));
    putMatrix("e", 1, 1, {0});
    symValueByOffset(ws(), symLookup(ws(), "e", 0))->cell.flags |= VF_EMPTY;
    // The same flag on a matrix of one row reads as empty, while u, with 0 rows, stayed
    // uninitialized above. The row count decides between the two.
    EXPECT_EQ(describe("e", 1, &rows, &cols), (std::vector<std::string>{"e (empty)", "global matrix"}));
    EXPECT_EQ(rows, -1); // not set

    int32_t rc = 0;
    EXPECT_TRUE(describe("nosuch", 1, nullptr, nullptr, &rc).empty());
    EXPECT_EQ(rc, -5);
    int32_t count;
    int64_t r, c;
    EXPECT_EQ(uidebugDescribeVariable(nullptr, "x", 1, nullptr, 0, &count, &r, &c), -3);
    // Without line buffers only the count and the sizes.
    EXPECT_EQ(uidebugDescribeVariable(s, "x", 1, nullptr, 0, &count, &r, &c), 0);
    // Two head lines and the three rows of x.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(r, 3);
}

TEST_F(Debugger, DescriptionsOfALocalScalarAStringAndAProcedure) {
    ASSERT_EQ(start("proc (1) = f(a);\n"
                    "    retp(a);\n"
                    "endp;\n"
                    "str = \"abc\";\n"
                    "v = f(7);\n"),
              0);
    ASSERT_GT(setBreak(2), 0);
    ASSERT_EQ(uidebugResume(s), 0);
    int64_t rows, cols;
    // The parameter is described as a 1 x 1 matrix, and as local because the run is stopped inside
    // f. The globals below are described from the same place.
    EXPECT_EQ(describe("a", 1, &rows, &cols),
              (std::vector<std::string>{"a[1,1]", "local matrix", numbers({7})}));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(describe("str"), (std::vector<std::string>{"str[3]", "global string", "\"abc\""}));
    // A procedure has no value lines and no sizes, just its name and kind.
    EXPECT_EQ(describe("f"), (std::vector<std::string>{"f", "global procedure"}));
}

TEST_F(Debugger, DescriptionsOfStringArraysCutLongElementsAndShowControlCodes) {
    char longText[] = "abcdefghijklmnopqrstuvwxy"; // 25 characters
    char tab[] = "a\tb";
    char shortText[] = "hi";
    // The elements go row by row: the long text and "hi" in the first row, the text with the tab
    // and "hi" in the second.
    char* texts[] = {longText, shortText, tab, shortText};
    ApiStringArray_s* sa = ORVEX_MakeStringArray(2, 2, texts);
    ASSERT_NE(sa, nullptr);
    ASSERT_EQ(ORVEX_PutStringArray(wh, sa, "sa"), 0);
    // Released before the description is asked for, so the workspace must not depend on this
    // handle.
    ORVEX_ReleaseStringArray(sa);
    // Column widths: 20 (the cut element) and 2; each element padded to the width + 3, one blank.
    char row1[128], row2[128];
    // The cut text is the opening quote, 20 characters and a plus sign in place of the closing
    // quote: 22 characters, padded to 20 + 3 = 23. The quoted "hi" has 4, padded to 2 + 3 = 5.
    snprintf(row1, sizeof row1, "%-23s %-5s ", "\"abcdefghijklmnopqrst+", "\"hi\"");
    // The tab is shown by its code, 9, in angle brackets.
    snprintf(row2, sizeof row2, "%-23s %-5s ", "\"a<9>b\"", "\"hi\"");
    EXPECT_EQ(describe("sa"), (std::vector<std::string>{"sa[2,2]", "global[2,2] string array", row1, row2}));
}

TEST_F(Debugger, DescriptionsOfStructuresAndArrays) {
    ASSERT_EQ(start("struct P { scalar x; };\n"
                    "struct P a, row, sq;\n"
                    "a.x = 1;\n"
                    "row = a ~ a ~ a;\n"
                    "sq = (a ~ a) | (a ~ a);\n"
                    "y = 1;\n"),
              0);
    ASSERT_GT(setBreak(6), 0);
    ASSERT_EQ(uidebugResume(s), 0) << takeHookErrors();
    // The 1 x 3 row is listed without sizes, while the 2 x 2 array shows them. A member path gives
    // its type with no word for its scope.
    EXPECT_EQ(describe("row"), (std::vector<std::string>{"row", "global struct P"}));
    EXPECT_EQ(describe("sq"), (std::vector<std::string>{"sq[2,2]", "global struct P"}));
    EXPECT_EQ(describe("a.x"), (std::vector<std::string>{"a.x", "scalar", numbers({1})}));

    std::vector<double> values(24);
    // The elements are 1 to 24 in order, so the 3 x 4 page on show, 1 to 12, is seen to be the
    // first of the two.
    for (int32_t i = 0; i < 24; ++i) values[size_t(i)] = i + 1;
    const double orders[] = {2, 3, 4};
    ApiArray_s* arr = ORVEX_MakeArray(3, orders, values.data());
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(ORVEX_PutArray(wh, arr, "nd"), 0);
    ORVEX_ReleaseArray(arr);
    int64_t rows, cols;
    char head[128];
    // Each order is padded to 10 columns. The sizes returned below are the last two orders, 3 and
    // 4, those of a page.
    snprintf(head, sizeof head, "nd[%10d,%10d,%10d]", 2, 3, 4);
    EXPECT_EQ(describe("nd", 1, &rows, &cols),
              (std::vector<std::string>{head, "global array, 3 dimensions", numbers({1, 2, 3, 4}),
                                        numbers({5, 6, 7, 8}), numbers({9, 10, 11, 12})}));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);

    // A complex array of two pages: the imaginary parts follow all real parts.
    const double pages[] = {2, 1, 2};
    const double re[] = {1, 2, 3, 4}, im[] = {5, 6, 7, 8};
    arr = ORVEX_MakeComplexArray(3, pages, re, im);
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(ORVEX_PutArray(wh, arr, "cz"), 0);
    ORVEX_ReleaseArray(arr);
    char pair[128];
    // The imaginary part of the first element lies 4 numbers on, the size of the whole array, and
    // not 2, the size of a page. A step of one page would pair 1 with 3 instead of 5.
    snprintf(pair, sizeof pair, "(%14.6lg,%14.6lg)  (%14.6lg,%14.6lg)  ", 1.0, 5.0, 2.0, 6.0);
    const std::vector<std::string> lines = describe("cz");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], pair);
}

TEST_F(Debugger, TheDimensionListOfALongArrayIsCut) {
    // Twelve orders of 1 make an array of a single element, so one number is enough data.
    std::vector<double> orders(12, 1.0);
    const double one = 5;
    ApiArray_s* arr = ORVEX_MakeArray(int64_t(orders.size()), orders.data(), &one);
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(ORVEX_PutArray(wh, arr, "deep"), 0);
    ORVEX_ReleaseArray(arr);
    const std::vector<std::string> lines = describe("deep");
    ASSERT_GE(lines.size(), 2u);
    std::string want = "deep[";
    // Nine blanks, the digit and the comma are 11 characters. After eight orders the text has 5 +
    // 88 = 93, still within 100; the ninth brings it to 104.
    for (int32_t i = 0; i < 9; ++i) want += "         1,";
    want += "...]"; // 5 + 9 x 11 characters pass 100 after the ninth
    EXPECT_EQ(lines[0], want);
    EXPECT_EQ(lines[1], "global array, 12 dimensions");
}

TEST_F(Debugger, QuotingAndPadding) {
    // The display limit and the byte count work separately. With a limit of 3, "abcdef" keeps
    // three letters and gets a plus sign for its closing quote; with 2 bytes, "abc" is read as
    // "ab" and counts as complete.
    const struct {
        const char* text;
        int64_t display, bytes;
        const char* want;
    } cases[] = {{"abc", 20, 3, "\"abc\""}, {"abcdef", 3, 6, "\"abc+"}, {"a\nb", 20, 3, "\"a<10>b\""},
                 {"abc", 20, 2, "\"ab\""},   {"", 20, 0, "\"\""}};
    for (const auto& c : cases) EXPECT_STREQ(uidebugQuoteString(c.text, c.display, c.bytes), c.want) << c.text;
    char buf[8] = "ab";
    uidebugPadRight(buf, 5, sizeof buf);
    EXPECT_STREQ(buf, "ab   ");
    uidebugPadRight(buf, 50, sizeof buf); // bounded by the buffer
    // The buffer of 8 holds 7 characters and the terminator, so the padding stops at five blanks
    // instead of going on to 50.
    EXPECT_STREQ(buf, "ab     ");
}

TEST_F(Debugger, ValueBytes) {
    putMatrix("m", 2, 3, {1, 2, 3, 4, 5, 6});
    putMatrix("c", 2, 1, {1, 2, 3, 4}, 1);
    auto cell = [this](const char* n) { return &symValueByOffset(ws(), symLookup(ws(), n, 0))->cell; };
    // 2 x 3 elements of 8 bytes are 48; the complex 2 x 1 matrix has two numbers for each element,
    // 2 x 2 x 8 = 32. A null cell counts as 0 bytes.
    EXPECT_EQ(uidebugValueBytes(cell("m")), 48);
    EXPECT_EQ(uidebugValueBytes(cell("c")), 32);
    EXPECT_EQ(uidebugValueBytes(nullptr), 0);
}

TEST_F(Debugger, TheExitRequestIsReadWithoutClearingIt) {
    int32_t code = -1;
    EXPECT_EQ(uidebugGetExitRequest(s, &code), 0);
    ASSERT_EQ(consoleRequestExit(wh, 3), 0);
    EXPECT_EQ(uidebugGetExitRequest(s, &code), 1);
    EXPECT_EQ(code, 3);
    // Set back to -1 so that the second read has to deliver the code again, which shows that the
    // first one did not use the request up.
    code = -1;
    EXPECT_EQ(uidebugGetExitRequest(s, &code), 1);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(uidebugGetExitRequest(s, nullptr), -2);
    EXPECT_EQ(uidebugGetExitRequest(nullptr, &code), -3);
}

TEST_F(Debugger, TheLibraryIndexIsCopiedOnceUntilItChanges) {
    // A result of 0 means the index was copied and 1 that the copy held is still current. The last
    // argument set to 1 makes the copy in any case, as the third call shows.
    EXPECT_EQ(uidebugLoadLibraryIndex(s, 0, 1), 0);
    EXPECT_EQ(uidebugLoadLibraryIndex(s, 0, 0), 1);
    EXPECT_EQ(uidebugLoadLibraryIndex(s, 0, 1), 0);
    EXPECT_EQ(uidebugLoadLibraryIndex(s, 1, 0), -2);
    // The count starts at -1, so the call has to write it even when there are no libraries.
    uidebugNameList libs{-1, nullptr};
    ASSERT_EQ(uidebugListLibraries(s, &libs), 0);
    EXPECT_EQ(libs.count, s->libCount);
    EXPECT_EQ(uidebugFreeLibraryList(&libs), 0);
    EXPECT_EQ(libs.names, nullptr);
    EXPECT_EQ(uidebugFreeLibraryList(nullptr), -2);
    uidebugFileList files{};
    EXPECT_EQ(uidebugListLibraryFiles(s, "nosuch.lcg", &files), -5);
    // A null list is reported as -3 before the unknown name can give -5.
    EXPECT_EQ(uidebugListLibraryFiles(s, "nosuch.lcg", nullptr), -3);
    uidebugSymbolList symbols{};
    EXPECT_EQ(uidebugListFileSymbols(s, "nosuch.src", &symbols), -5);
    EXPECT_EQ(uidebugLocateSymbol(s, "nosuch", nullptr, nullptr, nullptr), -5);
    EXPECT_EQ(uidebugLibraryIndexOf(s, "nosuch.lcg"), -1);
    EXPECT_EQ(uidebugFileIndexOf(s, "nosuch.src"), -1);
}

TEST_F(Debugger, SymbolEnumerationAndArrayDescriptions) {
    putMatrix("m", 2, 3, {1, 2, 3, 4, 5, 6});
    std::vector<double> values(24, 1.0), imag(24, 2.0);
    const double orders[] = {2, 3, 4};
    ApiArray_s* arr = ORVEX_MakeComplexArray(3, orders, values.data(), imag.data());
    ASSERT_NE(arr, nullptr);
    ASSERT_EQ(ORVEX_PutArray(wh, arr, "x"), 0);
    ORVEX_ReleaseArray(arr);
    arr = ORVEX_MakeArray(3, orders, values.data());
    ASSERT_EQ(ORVEX_PutArray(wh, arr, "r"), 0);
    ORVEX_ReleaseArray(arr);

    const int32_t count = uidebugSymbolCount(s);
    // The first entry of the symbol table is left out, so index i of these calls is entry i + 1 of
    // the table and the last valid index is count - 1.
    ASSERT_EQ(count, ws()->symbolCount - 1);
    char name[64];
    int32_t kind, complex, empty;
    uint64_t rows, cols, nz = 99;
    EXPECT_EQ(uidebugSymbolInfo(s, count, name, &kind, &rows, &cols, &nz, &complex, &empty), -8);
    EXPECT_EQ(uidebugSymbolInfo(s, -1, name, &kind, &rows, &cols, &nz, &complex, &empty), -8);
    char text[UIDEBUG_PATH_LEN];
    EXPECT_EQ(uidebugArrayDescription(s, count, text, sizeof text, 1000), -8);
    int32_t seen = 0;
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(uidebugSymbolInfo(s, i, name, &kind, &rows, &cols, &nz, &complex, &empty), 0);
        EXPECT_STREQ(name, ws()->symbols[i + 1].name);
        const int32_t rc = uidebugArrayDescription(s, i, text, sizeof text, 1000);
        if (std::string(name) == "m") {
            // Counts the names met, so that the test fails if one of the three is not listed and
            // its checks never ran.
            ++seen;
            EXPECT_EQ(kind, int32_t(VT_MAT));
            EXPECT_EQ(rows, 2u);
            EXPECT_EQ(cols, 3u);
            // A matrix is not an array, so there is no array description for it.
            EXPECT_EQ(rc, -6);
        } else if (std::string(name) == "x") {
            ++seen;
            EXPECT_EQ(kind, int32_t(VT_ARRAY));
            // The sizes do not tell the shape of an array: the 2 x 3 x 4 one reports 1 row, and
            // its orders come from the description.
            EXPECT_EQ(rows, 1u);
            EXPECT_EQ(rc, 0);
            EXPECT_STREQ(text, "x[2x3x4] (complex)");
            ASSERT_EQ(uidebugArrayDescription(s, i, text, sizeof text, 5), 0);
            EXPECT_STREQ(text, "x[...] (complex)"); // past 5 characters: the last five become "..."
        } else if (std::string(name) == "r") {
            ++seen;
            EXPECT_EQ(rc, 0);
            EXPECT_STREQ(text, "r[2x3x4]");
        }
    }
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(uidebugSymbolCount(nullptr), -3);

    // A sparse matrix reports its stored count, 0 when it is empty.
    ASSERT_EQ(run("sparse matrix sp; sp = speye(3);"), 0) << programOutput;
    int32_t last = -1;
    // The count is read again because the run above added a symbol.
    for (int32_t i = 0; i < uidebugSymbolCount(s); ++i)
        if (strcmp(ws()->symbols[i + 1].name, "sp") == 0) last = i;
    ASSERT_GE(last, 0);
    ASSERT_EQ(uidebugSymbolInfo(s, last, name, &kind, &rows, &cols, &nz, &complex, &empty), 0);
    EXPECT_EQ(kind, int32_t(VT_SPARSEMAT));
    EXPECT_EQ(rows, 3u);
    // The identity of order 3 stores just its diagonal, 3 elements. With the empty flag set below,
    // the count is 0 although the cell is otherwise unchanged; the flag is taken off again at the
    // end.
    EXPECT_EQ(nz, 3u);
    symValueByOffset(ws(), symLookup(ws(), "sp", 0))->cell.flags |= VF_EMPTY;
    ASSERT_EQ(uidebugSymbolInfo(s, last, name, &kind, &rows, &cols, &nz, &complex, &empty), 0);
    EXPECT_EQ(empty, 1);
    EXPECT_EQ(nz, 0u);
    symValueByOffset(ws(), symLookup(ws(), "sp", 0))->cell.flags &= ~VF_EMPTY;
}

TEST_F(Debugger, PathServicesHandOutCopies) {
    // The pointer goes in with a heap string and comes out with a copy that the caller owns and
    // must free.
    char* src = strdup("old");
    ASSERT_EQ(uidebugGetSourcePath(s, &src), 0);
    // A workspace without a source path gives an empty string, not a null pointer.
    EXPECT_STREQ(src, ws()->srcPath ? ws()->srcPath : "");
    free(src);
    char lib[UIDEBUG_PATH_LEN];
    // Starts as null, so the free below is valid even if the call hands out no extra path.
    char* extra = nullptr;
    EXPECT_EQ(uidebugGetLibraryPaths(s, lib, &extra), 0);
    EXPECT_STREQ(lib, ws()->libPath);
    free(extra);
    char tmp[UIDEBUG_PATH_LEN];
    EXPECT_EQ(uidebugGetTempPath(s, tmp), 0);
    EXPECT_STREQ(tmp, ws()->tmpPath);
    EXPECT_EQ(uidebugResetPaths(s), 0);
    EXPECT_EQ(uidebugLogSessionHeader(s), 0);

    const std::string f = dir + "found.ovs";
    writeWholeFile(f, "x = 1;\n");
    char name[UIDEBUG_PATH_LEN];
    snprintf(name, sizeof name, "%s", f.c_str());
    // Here a result other than 0 means found and 0 means not found, the reverse of the calls
    // above. The name is both input and output and is rewritten in place.
    EXPECT_NE(uidebugFindFile(s, name), 0);
    EXPECT_EQ(std::string(name), f);
    snprintf(name, sizeof name, "%s", (dir + "absent.ovs").c_str());
    EXPECT_EQ(uidebugFindFile(s, name), 0);
    EXPECT_EQ(std::string(name), dir + "absent.ovs"); // left as it was

    // Along the source path: the file part in each of its folders.
    free(ws()->srcPath);
    // The field holds a heap string, so the old one is freed and the new one made with strdup. The
    // first folder does not exist and has to be passed over.
    ws()->srcPath = strdup(("/nonexistent;" + dir).c_str());
    // The folder part is dropped and "found.ovs" is looked for in each folder of the path.
    snprintf(name, sizeof name, "elsewhere/found.ovs");
    EXPECT_NE(uidebugFindOnSourcePath(s, name), 0);
    EXPECT_EQ(std::string(name), f);
    snprintf(name, sizeof name, "found.ovs");
    EXPECT_NE(uidebugFindFile(s, name), 0);
    EXPECT_EQ(std::string(name), f);
    // Longer than the path buffers of the services. It is copied to a vector because the call
    // takes a writable buffer, and the terminator is added by hand.
    const std::string tooLong(UIDEBUG_PATH_LEN + 10, 'a');
    std::vector<char> big(tooLong.begin(), tooLong.end());
    big.push_back('\0');
    EXPECT_EQ(uidebugFindFile(s, big.data()), 0);
}

TEST_F(Debugger, TheLibraryBrowserListsTheCopiedIndex) {
    const std::string src = dir + "libsrc.src";
    writeWholeFile(src, "proc fa; endp;\n");
    // Lets the library statement below find the catalog written to the test folder.
    snprintf(ws()->libPath, sizeof ws()->libPath, "%s", dir.c_str()); // the library folder
    ws()->orvexLib = 0;
    const std::string lcg = dir + "dbgbrowse.lcg";
    // The source file stands at the left margin and its symbols are indented below it as name,
    // kind and line. The matrix gb has no line number.
    writeWholeFile(lcg, src + "\n    fa : proc : 3\n    gb : matrix\n    struct Pt : definition : 7\n");
    ASSERT_EQ(run("library dbgbrowse;"), 0) << lastRunErrors;
    ASSERT_EQ(uidebugLoadLibraryIndex(s, 0, 0), 0) << programOutput;

    uidebugNameList libs{};
    ASSERT_EQ(uidebugListLibraries(s, &libs), 0);
    int32_t found = -1;
    for (int32_t i = 0; i < libs.count; ++i)
        if (std::string(libs.names[i]).find("dbgbrowse.lcg") != std::string::npos) found = i;
    ASSERT_GE(found, 0);
    // Copied, because the list that owns the name is freed on the next line.
    const std::string library = libs.names[found];
    uidebugFreeLibraryList(&libs);
    EXPECT_EQ(uidebugLibraryIndexOf(s, library.c_str()), found);

    uidebugFileList files{};
    ASSERT_EQ(uidebugListLibraryFiles(s, library.c_str(), &files), 0);
    ASSERT_EQ(files.count, 1);
    EXPECT_EQ(std::string(files.files[0]->path), src);
    // The file refers to its library by the position that library has in the list above.
    EXPECT_EQ(files.files[0]->library, found);
    uidebugFreeFileList(&files);

    uidebugSymbolList symbols{};
    ASSERT_EQ(uidebugListFileSymbols(s, src.c_str(), &symbols), 0);
    ASSERT_EQ(symbols.count, 3);
    const struct {
        const char* name;
        int32_t line, kind;
    } want[] = {{"fa", 3, 8}, {"gb", 1, 6}, {"Pt", 7, 40}};
    for (const auto& w : want) {
        bool seen = false;
        // The symbols are searched by name because the test fixes no order for them beyond the
        // structure definition being last.
        for (int32_t i = 0; i < symbols.count; ++i) {
            if (strcmp(symbols.symbols[i]->name, w.name) != 0) continue;
            seen = true;
            EXPECT_EQ(symbols.symbols[i]->line, w.line) << w.name;
            EXPECT_EQ(symbols.symbols[i]->kind, w.kind) << w.name;
        }
        EXPECT_TRUE(seen) << w.name;
    }
    EXPECT_EQ(symbols.symbols[symbols.count - 1]->kind, 40); // structure definitions come last
    uidebugFreeSymbolList(&symbols);

    char lib[UIDEBUG_PATH_LEN], path[UIDEBUG_PATH_LEN];
    int32_t line = 0;
    EXPECT_EQ(uidebugLocateSymbol(s, "FA", lib, path, &line), 0);
    EXPECT_EQ(std::string(lib), library);
    EXPECT_EQ(std::string(path), src);
    EXPECT_EQ(line, 3);
}
