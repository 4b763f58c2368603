// The stepping engine over compiled programs: where each command stops, how the executed-lines
// counter moves, and how line and procedure breakpoints count their hits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "complisting.h"
#include "core/execcore.h"
#include "values/freedblocks.h"
#include "values/valuecell.h"
#include "debugger/dbgengine.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/program.h"
#include "state/workspace.h"

namespace {

// Runs small programs under the stepping engine. Each test writes source files into its own
// temporary directory, start() compiles one and brings it to the first stop, and the dbgCmd calls
// move it on. The breakpoint tables and thread slots live outside the fixture, so the destructor
// has to put them back.
class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        char tmpl[] = "/tmp/dbgengineXXXXXX";
        dir = mkdtemp(tmpl);
        // Copied before the output hooks are replaced, so that the destructor can restore the
        // earlier ones.
        saved = engThreadSlots();
        output.clear();
        engThreadSlots().programOutput = capture;
        engThreadSlots().errorOutput = capture;
    }
    ~EngineTest() override {
        // The run goes first, while its stack and workspace still exist. The files must be
        // unlinked before rmdir, which removes only an empty directory. The slots come back last,
        // so output during the release still goes to capture.
        release();
        dbgFreeLineBreaks();
        dbgClearProcBreaks();
        for (const std::string& f : files) unlink(f.c_str());
        rmdir(dir.c_str());
        engThreadSlots() = saved;
    }

    // Static because the slots are given a plain function with no object to pass along; that is
    // also why output is static and has to be cleared for each test.
    static void capture(const char* text) { output += text; }

    std::string write(const char* name, const std::string& text) {
        std::string path = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before anything compiles it. An existing file of that name is overwritten.
        std::ofstream(path) << text;
        files.push_back(path);
        return path;
    }

    // Compiles the file and starts a run of it: the start's result.
    int32_t start(const std::string& path) {
        // Kept so that a test can start the same program again with start(main).
        main = path;
        EXPECT_EQ(s.compileFile(path.c_str()), 0) << s.output;
        release();
        // Sized from the workspace just compiled. run.stack is taken after this, because assign
        // may move the vector's storage.
        stack.assign(size_t(s.ws->stackSize + 12), ValueCell{});
        run = DbgRun{};
        run.handle = s.wh;
        run.body = s.pb;
        run.compiled = s.cp;
        run.ws = s.ws;
        run.exec = &exec;
        run.stack = stack.data();
        // release() above has destroyed the set of the run before, so each start pairs one create
        // with one destroy.
        freedBlockSetCreate(&run.freed);
        return dbgStartRun(run);
    }

    // What the owner of a run releases when it is done with it.
    void release() {
        // A run that reached its end or failed has already ended itself; only one that is still
        // stopped needs dbgEndRun.
        if (dbgRunStarted()) dbgEndRun(run);
        vmReleaseRunBlocks(&exec);
        freedBlockSetDestroy(&run.freed);
    }

    // The line the run is stopped at, which has not executed yet but is already included in
    // dbgExecutedLines.
    int32_t line() const { return dbgCurrentLine(&exec); }
    std::string file() { return dbgCurrentFileName(nullptr, 0, &exec); }
    std::string proc() { return dbgCurrentProcName(nullptr, 0, s.ws, &exec); }

    std::string dir;
    std::vector<std::string> files;
    std::string main;
    CompSession s;
    ExecState exec{};
    std::vector<ValueCell> stack;
    DbgRun run{};
    EngineThreadSlots saved;
    static inline std::string output; // program and error output of the runs
};

// Lines 1-3 at the main level, a procedure f (lines 5-7) called at line 9, then lines 10-12.
const char* const kProgram = "x = 1;\n"               // 1
                             "x = 2;\n"               // 2
                             "x = 3;\n"               // 3
                             "proc f(a);\n"           // 4
                             "  local b;\n"           // 5
                             "  b = a + 1;\n"         // 6
                             "  retp(b);\n"           // 7
                             "endp;\n"                // 8
                             "y = f(1);\n"            // 9
                             "x = 4;\n"               // 10
                             "x = 5;\n"               // 11
                             "x = 6;\n";              // 12

TEST_F(EngineTest, FirstStopIsTheFirstLineWithTheCounterAtOne) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    EXPECT_EQ(line(), 1);
    EXPECT_EQ(dbgExecutedLines(), 1);
    EXPECT_EQ(proc(), "<mps>");
}

TEST_F(EngineTest, StepAndNextWithNoZeroOrNegativeCountsRunOneLine) {
    // Counts of 0 and below act as 1. The counter ends at 3: the first stop, one step and one
    // next.
    for (int32_t n : {1, 0, -4}) {
        SCOPED_TRACE(n);
        ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
        ASSERT_EQ(dbgCmdStep(run, n), DBG_STOPPED);
        EXPECT_EQ(line(), 2);
        ASSERT_EQ(dbgCmdNext(run, n), DBG_STOPPED);
        EXPECT_EQ(line(), 3);
        EXPECT_EQ(dbgExecutedLines(), 3);
        dbgEndRun(run);
    }
}

TEST_F(EngineTest, StepEntersTheProcedureAndNextStepsOverIt) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    ASSERT_EQ(dbgCmdNext(run, 3), DBG_STOPPED);
    EXPECT_EQ(line(), 9);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(proc(), "f");
    EXPECT_EQ(line(), 6);
    // n inside the procedure goes on at the caller when the procedure returns first
    ASSERT_EQ(dbgCmdNext(run, 5), DBG_STOPPED);
    EXPECT_EQ(proc(), "<mps>");

    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    ASSERT_EQ(dbgCmdNext(run, 3), DBG_STOPPED);
    const int32_t before = dbgExecutedLines();
    ASSERT_EQ(dbgCmdNext(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 10);
    EXPECT_EQ(proc(), "<mps>");
    EXPECT_GT(dbgExecutedLines(), before + 1); // the procedure's lines ran and were counted
}

TEST_F(EngineTest, OneLineLoopIsNotCountedTwiceInARow) {
    ASSERT_EQ(start(write("loop.ovs", "x = 0;\n"
                                      "for i (1, 5, 1); x = x + i; endfor;\n"
                                      "y = x;\n")),
              DBG_STOPPED);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 2);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(s.globalScalar("x"), 15.0);
}

// One-element reads and stores by the loop counter, stepped a line at a time.
TEST_F(EngineTest, StepsThroughElementReadsAndStores) {
    ASSERT_EQ(start(write("elem.ovs", "x = 5|6|7;\n"
                                      "y = 0|0|0;\n"
                                      "for i (1, 3, 1);\n"
                                      "  y[i] = x[i] * 2;\n"
                                      "endfor;\n"
                                      "z = y[3] - y[1];\n")),
              DBG_STOPPED);
    ASSERT_EQ(dbgCmdStep(run, 3), DBG_STOPPED);
    EXPECT_EQ(line(), 4);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 5);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    // endfor goes back to the first line of the body; the for line itself is not visited again.
    EXPECT_EQ(line(), 4);
    // Element 0 already holds 5 * 2 while element 1 is untouched. At the end z is 7 * 2 - 5 * 2.
    const ValueCell* y = s.global("y");
    ASSERT_TRUE(y && y->data);
    EXPECT_EQ(static_cast<const double*>(y->data)[0], 10.0); // the first pass has stored
    EXPECT_EQ(static_cast<const double*>(y->data)[1], 0.0);
    EXPECT_EQ(dbgCmdGo(run), DBG_ENDED);
    EXPECT_EQ(s.globalScalar("z"), 4.0);
}

TEST_F(EngineTest, StepStopsAtEachLineOfALoopOfScalarStatements) {
    ASSERT_EQ(start(write("loop.ovs", "x = 0; y = 0;\n"
                                      "for i (1, 3, 1);\n"
                                      "  x = x + i * 2;\n"
                                      "  y = x - i;\n"
                                      "endfor;\n"
                                      "z = y;\n")),
              DBG_STOPPED);
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 2);
    for (double pass : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(pass);
        ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
        EXPECT_EQ(line(), 3);
        ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
        EXPECT_EQ(line(), 4);
        const double x = pass * (pass + 1); // 2 + 4 + ... + 2 * pass
        EXPECT_EQ(s.globalScalar("x"), x);
        ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
        EXPECT_EQ(line(), 5);
        EXPECT_EQ(s.globalScalar("y"), x - pass);
    }
    ASSERT_EQ(dbgCmdStep(run, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 6);
}

TEST_F(EngineTest, OutAtTheMainLevelRunsToTheEndOrABreakpoint) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    // The main level has no caller to stop at, so only a breakpoint can hold this command before
    // the end.
    EXPECT_EQ(dbgCmdOut(run), DBG_ENDED);
    EXPECT_FALSE(dbgRunStarted());
    EXPECT_EQ(s.globalScalar("x"), 6.0);

    ASSERT_EQ(start(main), DBG_STOPPED);
    // A null file name means the file the run is stopped in. The result is the entry's number when
    // added, 0 when an existing entry was updated and -1 on refusal, hence the test for at least
    // 0.
    ASSERT_GE(dbgSetLineBreak(nullptr, 11, 1, s.ws, &exec), 0);
    ASSERT_EQ(dbgCmdOut(run), DBG_STOPPED);
    EXPECT_EQ(line(), 11);
}

TEST_F(EngineTest, OutOfAProcedureStopsAtTheCaller) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    ASSERT_EQ(dbgCmdGoToProc(run, "f", 1), DBG_STOPPED);
    EXPECT_EQ(proc(), "f");
    ASSERT_EQ(dbgCmdOut(run), DBG_STOPPED);
    EXPECT_EQ(proc(), "<mps>");
    EXPECT_EQ(line(), 9); // the caller's line, marked again after the return
    // f has returned but its result is not stored yet: the stop lies between the return and the
    // assignment, and an unset y reads as NaN.
    EXPECT_TRUE(std::isnan(s.globalScalar("y")));
}

TEST_F(EngineTest, CountAtOrBelowTheCounterRunsNothing) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    ASSERT_EQ(dbgCmdStep(run, 2), DBG_STOPPED);
    // The argument is a value of the counter to reach, not a number of lines to run. The counter
    // is at 3 here, so 3 and anything lower is already reached.
    for (int32_t count : {3, 1, 0, -2}) {
        EXPECT_EQ(dbgCmdGoToCount(run, count), DBG_STOPPED);
        EXPECT_EQ(dbgCmdJumpToCount(run, count), DBG_STOPPED);
        EXPECT_EQ(line(), 3);
        EXPECT_EQ(dbgExecutedLines(), 3);
    }
    ASSERT_EQ(dbgCmdGoToCount(run, 4), DBG_STOPPED);
    EXPECT_EQ(dbgExecutedLines(), 4);
    EXPECT_EQ(line(), 9);
}

TEST_F(EngineTest, PeriodThreeStopsOnEveryThirdHitAndSettingAgainResets) {
    ASSERT_EQ(start(write("loop.ovs", "x = 0;\n"
                                      "for i (1, 10, 1);\n"
                                      "  x = x + i;\n"
                                      "endfor;\n"
                                      "y = x;\n")),
              DBG_STOPPED);
    ASSERT_GE(dbgSetLineBreak(nullptr, 3, 3, s.ws, &exec), 0);
    // The stop comes before the addition: at the 3rd pass x is 1 + 2, at the 6th 1 + ... + 5 = 15,
    // at the 9th 36.
    for (double expect : {3.0, 15.0, 36.0}) { // x before the 3rd, 6th and 9th pass adds i
        ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
        EXPECT_EQ(line(), 3);
        EXPECT_EQ(s.globalScalar("x"), expect);
    }
    dbgFreeLineBreaks();
    ASSERT_EQ(start(main), DBG_STOPPED);
    ASSERT_EQ(dbgSetLineBreak(nullptr, 3, 3, s.ws, &exec), 1); // a new table entry
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);                    // x = 15: hits 0 again
    int32_t ln = 0, period = 0, hits = -1;
    ASSERT_EQ(dbgCmdJumpTo(run, nullptr, 3, 1), DBG_STOPPED); // the 7th pass, counted without a stop
    EXPECT_EQ(s.globalScalar("x"), 21.0);
    ASSERT_EQ(dbgGetLineBreak(1, nullptr, 0, &ln, &period, &hits), 1);
    EXPECT_EQ(hits, 1);
    // Setting an entry again starts its count at 0. The hits then come at passes 8, 9 and 10, so
    // the stop finds x = 45; with the old count of 1 it would come at pass 9 with x = 36.
    EXPECT_EQ(dbgSetLineBreak(nullptr, 3, 3, s.ws, &exec), 0); // updated in place
    ASSERT_EQ(dbgGetLineBreak(1, nullptr, 0, &ln, &period, &hits), 1);
    EXPECT_EQ(hits, 0);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    EXPECT_EQ(s.globalScalar("x"), 45.0); // the third hit after the reset: the 10th pass
    EXPECT_EQ(dbgLineBreakCount(), 1);
}

TEST_F(EngineTest, WholeFileAgainstLineBreakpointOnlyTheFirstInTheTableCounts) {
    // The whole-file entry first: it stops at every line and the line entry is never counted.
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 0, 1, s.ws, &exec), 0);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 2, 1, s.ws, &exec), 0);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    EXPECT_EQ(line(), 2);
    // hits starts at -1 so that an expected 0 must have been written by the call.
    int32_t ln = 0, period = 0, hits = -1;
    ASSERT_EQ(dbgGetLineBreak(2, nullptr, 0, &ln, &period, &hits), 2);
    EXPECT_EQ(ln, 2);
    EXPECT_EQ(hits, 0);
    // Breakpoints outlive a run. An entry left here would be updated in place by the next part and
    // keep its position, so the line entry could not come first.
    dbgClearLineBreaks();

    // The line entry first, with period 2: at line 2 it is counted without stopping, so the
    // whole-file entry after it is counted too and stops there.
    ASSERT_EQ(start(main), DBG_STOPPED);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 2, 2, s.ws, &exec), 0);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 0, 1, s.ws, &exec), 0);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    EXPECT_EQ(line(), 2);
    ASSERT_EQ(dbgGetLineBreak(1, nullptr, 0, &ln, &period, &hits), 1);
    EXPECT_EQ(hits, 1);
    dbgClearLineBreaks();

    // The line entry first reaching its period: the whole-file entry is not counted at that line.
    ASSERT_EQ(start(main), DBG_STOPPED);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 2, 1, s.ws, &exec), 0);
    ASSERT_GE(dbgSetLineBreak(main.c_str(), 0, 2, s.ws, &exec), 0);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    EXPECT_EQ(line(), 2);
    ASSERT_EQ(dbgGetLineBreak(2, nullptr, 0, &ln, &period, &hits), 2);
    EXPECT_EQ(hits, 0);
}

TEST_F(EngineTest, ProcedureBreakpointStopsAtTheFirstLineAfterTheCall) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    // Both an unknown name and a symbol that is no procedure, such as x, are refused with -1. The
    // accepted name "F" finds f, so case does not matter.
    EXPECT_EQ(dbgSetProcBreak("nosuch", 1, s.ws), -1);
    EXPECT_EQ(dbgSetProcBreak("x", 1, s.ws), -1);
    ASSERT_EQ(dbgSetProcBreak("F", 1, s.ws), 1);
    ASSERT_EQ(dbgCmdGo(run), DBG_STOPPED);
    EXPECT_EQ(proc(), "f");
    EXPECT_EQ(line(), 6);
    EXPECT_EQ(dbgExecutedLines(), 5); // lines 1, 2, 3, 9 and this one
    // jumps count the breakpoint without stopping
    ASSERT_EQ(start(main), DBG_STOPPED);
    EXPECT_EQ(dbgCmdJumpToCount(run, 8), DBG_STOPPED);
    EXPECT_EQ(dbgExecutedLines(), 8);
    // Deleting gives 0 when an entry was found and -1 when there is none left of that name.
    EXPECT_EQ(dbgDeleteProcBreak("f"), 0);
    EXPECT_EQ(dbgProcBreakCount(), 0);
    EXPECT_EQ(dbgDeleteProcBreak("f"), -1);
}

TEST_F(EngineTest, GoToALineOfTheCurrentFileThroughOtherFiles) {
    const std::string lib = write("lib.ovs", "proc g(a);\n"
                                             "  local c;\n"
                                             "  c = a * 2;\n"
                                             "  retp(c);\n"
                                             "endp;\n");
    ASSERT_EQ(start(write("m.ovs", "#include " + lib + "\n"
                                   "x = 1;\n"
                                   "x = g(x);\n"
                                   "x = g(x);\n"
                                   "y = 7;\n")),
              DBG_STOPPED);
    const std::string mainFile = file();
    ASSERT_EQ(dbgCmdGoTo(run, nullptr, 4, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 4);
    EXPECT_EQ(file(), mainFile);
    EXPECT_EQ(s.globalScalar("x"), 2.0);
    // line 0: the next line executed in the current file, past the procedure's lines: the
    // caller's line marked again after the return
    const int32_t before = dbgExecutedLines();
    ASSERT_EQ(dbgCmdGoTo(run, nullptr, 0, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 4);
    EXPECT_EQ(file(), mainFile);
    EXPECT_EQ(proc(), "<mps>");
    EXPECT_EQ(dbgExecutedLines(), before + 3); // the procedure's two lines and this one
    ASSERT_EQ(dbgCmdGoTo(run, nullptr, 0, 1), DBG_STOPPED);
    EXPECT_EQ(line(), 5);
    // a file and a line: the procedure's file
    ASSERT_EQ(start(main), DBG_STOPPED);
    ASSERT_EQ(dbgCmdGoTo(run, lib.c_str(), 3, 2), DBG_STOPPED);
    EXPECT_EQ(proc(), "g");
    EXPECT_EQ(line(), 3);
    EXPECT_EQ(s.globalScalar("x"), 2.0); // the second call
    // a file not on the path or a negative line runs nothing
    const int32_t at = dbgExecutedLines();
    EXPECT_EQ(dbgCmdGoTo(run, "/nowhere/none.ovs", 1, 1), DBG_STOPPED);
    EXPECT_EQ(dbgCmdGoTo(run, nullptr, -1, 1), DBG_STOPPED);
    EXPECT_EQ(dbgExecutedLines(), at);
}

TEST_F(EngineTest, LineBreakpointsOfFilesOutsideTheProgram) {
    const std::string other = write("other.ovs", "z = 1;\n");
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    // This message goes to standard output directly, not through the output hooks of the fixture,
    // so it has to be captured there.
    testing::internal::CaptureStdout();
    EXPECT_EQ(dbgSetLineBreak(other.c_str(), 1, 1, s.ws, &exec), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFile not used by current program\n\n");
    testing::internal::CaptureStdout();
    // A file that cannot be found and a negative line are refused with the same -1 as above but
    // without a message.
    EXPECT_EQ(dbgSetLineBreak("/nowhere/none.ovs", 1, 1, s.ws, &exec), -1);
    EXPECT_EQ(dbgSetLineBreak(nullptr, -1, 1, s.ws, &exec), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(dbgLineBreakCount(), 0);
    ASSERT_EQ(dbgSetLineBreak(nullptr, 10, 0, s.ws, &exec), 1);
    int32_t ln = 0, period = 0, hits = 0;
    char name[DBG_NAME_BUF];
    ASSERT_EQ(dbgGetLineBreak(1, name, sizeof name, &ln, &period, &hits), 1);
    // The period was set as 0 and is stored as 1, so the breakpoint stops at each pass.
    EXPECT_EQ(period, 1);
    EXPECT_EQ(std::string(name), file());
    EXPECT_EQ(dbgGetLineBreak(2, name, sizeof name, &ln, &period, &hits), -1);
    EXPECT_EQ(dbgDeleteLineBreak(nullptr, 10, s.ws, &exec), 0);
    EXPECT_EQ(dbgDeleteLineBreak(nullptr, 10, s.ws, &exec), -1);
}

TEST_F(EngineTest, RunResultsAtTheEndAndOnAnError) {
    ASSERT_EQ(start(write("p.ovs", kProgram)), DBG_STOPPED);
    EXPECT_EQ(dbgCmdGo(run), DBG_ENDED);
    EXPECT_EQ(dbgExecutedLines(), 10); // 1, 2, 3, 9, the procedure's 6 and 7, 9 again, 10, 11, 12
    ASSERT_EQ(start(write("bad.ovs", "x = 1;\n"
                                     "y = (1~2) + (1~2~3);\n"
                                     "z = 3;\n")),
              DBG_STOPPED);
    EXPECT_EQ(dbgCmdStep(run, 5), DBG_FAILED);
    EXPECT_FALSE(dbgRunStarted());
    // With no run left to end, the call reports DBG_INTERRUPTED.
    EXPECT_EQ(dbgEndRun(run), DBG_INTERRUPTED);
}

// g (lines 2-3) called at line 7 of f (lines 6-9), f called at line 11 of the main program.
const char* const kNested = "proc g(a);\n"      // 1
                            "  local c;\n"      // 2
                            "  c = a * 2;\n"    // 3
                            "  retp(c);\n"      // 4
                            "endp;\n"           // 5
                            "proc f(a);\n"      // 6
                            "  local b;\n"      // 7
                            "  b = g(a);\n"     // 8
                            "  b = b + 1;\n"    // 9
                            "  retp(b);\n"      // 10
                            "endp;\n"           // 11
                            "x = 1;\n"          // 12
                            "y = f(x);\n"       // 13
                            "z = y;\n";         // 14

TEST_F(EngineTest, IntoOverAndOutAcrossNestedCalls) {
    enum class Cmd { Step, Next, Out, ToG };
    const struct {
        const char* what;
        // Out takes no count, so its number is ignored. ToG goes to the n-th entry of g.
        std::vector<std::pair<Cmd, int32_t>> commands; // after the first stop, at line 12
        const char* proc;
        int32_t line;
    } cases[] = {
        {"into from the main call enters f, then g", {{Cmd::Next, 1}, {Cmd::Step, 1}, {Cmd::Step, 1}}, "g", 3},
        {"over at f's call of g stays in f", {{Cmd::Next, 1}, {Cmd::Step, 1}, {Cmd::Next, 1}}, "f", 9},
        {"over at the main call passes f and g", {{Cmd::Next, 1}, {Cmd::Next, 1}}, "<mps>", 14},
        {"over counts the call line marked again after the return", {{Cmd::Next, 2}}, "<mps>", 13},
        {"out of g stops at f's call line", {{Cmd::ToG, 1}, {Cmd::Out, 0}}, "f", 8},
        {"out twice from g reaches the main call line", {{Cmd::ToG, 1}, {Cmd::Out, 0}, {Cmd::Out, 0}}, "<mps>", 13},
        {"over in g counts f's call line after the return", {{Cmd::ToG, 1}, {Cmd::Next, 2}}, "f", 8},
        {"over in g goes on in f, not in g", {{Cmd::ToG, 1}, {Cmd::Next, 3}}, "f", 9},
        {"out of f passes g", {{Cmd::Next, 1}, {Cmd::Step, 1}, {Cmd::Out, 0}}, "<mps>", 13},
    };
    const std::string path = write("nested.ovs", kNested);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case compiles and starts afresh, so no position or counter carries over from the
        // one before.
        ASSERT_EQ(start(path), DBG_STOPPED);
        ASSERT_EQ(line(), 12);
        for (const auto& [cmd, n] : c.commands) {
            const int32_t r = cmd == Cmd::Step ? dbgCmdStep(run, n)
                              : cmd == Cmd::Next ? dbgCmdNext(run, n)
                              : cmd == Cmd::Out  ? dbgCmdOut(run)
                                                 : dbgCmdGoToProc(run, "g", n);
            ASSERT_EQ(r, DBG_STOPPED);
        }
        EXPECT_EQ(proc(), c.proc);
        EXPECT_EQ(line(), c.line);
    }
    // The last case is stopped after f's return but before the store, so going on must still
    // deliver the result: g(1) is 2, f adds 1, and z is 3.
    ASSERT_EQ(dbgCmdGo(run), DBG_ENDED);
    EXPECT_EQ(s.globalScalar("z"), 3.0);
}

} // namespace
