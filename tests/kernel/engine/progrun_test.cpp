// Program handles and runs through the interface: compiling, running, the run statuses, bad
// handles, the temporary file of a compile as file, stop requests.
#include <atomic>
#include <thread>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include "base/errortable.h"
#include "engine/proghandle.h"
#include "engine/progrun.h"
#include "progs_fixture.h"

namespace {

using ProgramRuns = HostWorkspace;

// Counts the folder's entries whose names start with prefix. A folder that cannot be opened gives
// 0.
int tempFilesWithPrefix(const std::string& dir, const char* prefix) {
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strncmp(e->d_name, prefix, strlen(prefix)) == 0) ++n;
        closedir(d);
    }
    return n;
}

// Bytes that malloc has handed out and not had back, mapped blocks included.
size_t bytesInUse() {
    // glibc may serve a large request as a mapping of its own, which uordblks does not count and
    // hblkhd does. With the sum it does not matter which way a block was obtained.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

TEST_F(ProgramRuns, AnAssignmentRunsAndTheGlobalReadsBack) {
    // A recognisable error number is planted before the run, so that it can be seen to survive.
    ORVEX_SetError(ERR_INVALID_DRIVE_SPECIFIER);
    EXPECT_EQ(run("x = 1 + 2;"), 0) << lastRunErrors;
    EXPECT_EQ(ORVEX_GetError(), ERR_INVALID_DRIVE_SPECIFIER); // a run that reaches its end leaves the last error alone
    EXPECT_EQ(global("x"), 3.0);
    // Global names are looked up without regard to case.
    EXPECT_EQ(global("X"), 3.0);
}

TEST_F(ProgramRuns, EndAndStopAreOrderlyEndsWithTheirNumbers) {
    const struct {
        const char* text;
        int32_t result;
    } cases[] = {{"end;", 540}, {"stop;", 539}, {"x = 1; end; x = 2;", 540}};
    for (const auto& c : cases) {
        // The number comes back both as the run's result and as the last error. In the third case
        // end comes before x = 2, so x keeps the 1 that is checked after the loop.
        EXPECT_EQ(run(c.text), c.result) << c.text;
        EXPECT_EQ(ORVEX_GetError(), c.result) << c.text;
    }
    EXPECT_EQ(global("x"), 1.0);
    // The workspace and a new handle are usable after an orderly end.
    EXPECT_EQ(run("x = 5;"), 0);
    EXPECT_EQ(global("x"), 5.0);
}

TEST_F(ProgramRuns, AHandleRunsAgainAndAFailedRunLeavesItUsable) {
    ProgramHandle* ph = ORVEX_CompileString(wh, "y = 2 * 4;", 0, 0);
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    EXPECT_EQ(global("y"), 8.0);
    ORVEX_FreeProgram(ph);

    // A 2x1 and a 3x1 matrix, which cannot be added element by element; this makes the failure
    // happen in the run and not in the compile. The data pointer is filled in afterwards because
    // d2 is declared later.
    ApiMatrix_s two{nullptr, 2, 1, 0, 0};
    double d2[2] = {1, 2}, d3[3] = {1, 2, 3};
    two.data = d2;
    ApiMatrix_s three{d3, 3, 1, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &two, "a"), 0);
    ASSERT_EQ(ORVEX_PutMatrix(wh, &three, "b"), 0);
    ph = ORVEX_CompileString(wh, "z = a + b;", 0, 0);
    ASSERT_NE(ph, nullptr);
    // The caller gets 493 as the result, the last error is set separately, and the cause itself
    // goes to the error hook.
    EXPECT_EQ(ORVEX_Execute(ph), 493);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_EXECUTE_FAILED);
    EXPECT_NE(takeHookErrors(), ""); // the run reported its own error
    // The failed run has not used up the handle: it runs again and fails in the same way.
    EXPECT_EQ(ORVEX_Execute(ph), 493);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProgramRuns, ACompileErrorGivesNoHandle) {
    EXPECT_EQ(ORVEX_CompileString(wh, "x = ;", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
    // The text is taken here, so the search for 475 below looks at the second compile's errors.
    EXPECT_NE(takeHookErrors(), "");
    // noGlobalAssign refuses an assignment to a global.
    EXPECT_EQ(ORVEX_CompileString(wh, "x = 1;", 0, 1), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
    EXPECT_NE(takeHookErrors().find("475"), std::string::npos);
}

TEST_F(ProgramRuns, AnEmptyCompileDefinesNothingAndRunsToItsEnd) {
    // Compared after the compile to show that an empty program adds no symbol to the workspace.
    const int32_t before = ws()->symbolCount;
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    ASSERT_NE(ph, nullptr);
    EXPECT_EQ(ws()->symbolCount, before);
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProgramRuns, BadHandlesAreRefusedAndLogged) {
    ORVEX_FreeProgram(nullptr); // nothing, no error
    EXPECT_EQ(ORVEX_Execute(nullptr), 496);
    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    ASSERT_NE(ph, nullptr);
    ORVEX_FreeProgram(ph);
    EXPECT_EQ(ORVEX_Execute(ph), 496); // freed: refused without touching it
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_ExecuteProfiled(nullptr, nullptr), 566);
    EXPECT_EQ(ORVEX_CompileString(nullptr, "x = 1;", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);

    // A program whose workspace is gone: 495, not 496.
    WorkspaceHandle* other = ORVEX_CreateWorkspace("other");
    ASSERT_NE(other, nullptr);
    ProgramHandle* orphan = ORVEX_CompileEmpty(other, 0);
    ASSERT_NE(orphan, nullptr);
    // Freeing a workspace does not free the programs compiled in it. The orphaned handle can still
    // be recognised, and it still has to be freed by its owner.
    ORVEX_FreeWorkspace(other);
    EXPECT_EQ(ORVEX_Execute(orphan), 495);
    // This call returns a pointer, so the failure shows as null and the number has to be read from
    // ORVEX_GetError.
    EXPECT_EQ(ORVEX_ExecuteExpression(orphan), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    ORVEX_FreeProgram(orphan);
}

TEST_F(ProgramRuns, CompileStringAsFileLeavesNoTemporaryFile) {
    // Without a final semicolon one is added; with one, or empty, the text compiles as it is.
    const char* texts[] = {"w = 4", "w = w + 1;", ""};
    // The order matters: the first text sets w to 4, the second makes it 5 and the empty one
    // leaves it alone, so 5 at the end shows that each did its part.
    for (const char* text : texts) {
        ProgramHandle* ph = ORVEX_CompileStringAsFile(wh, text, 0, 0);
        ASSERT_NE(ph, nullptr) << text << takeHookErrors();
        // Counted before the program runs: the temporary file is already gone when the compile
        // returns, and the handle does not need it to execute.
        EXPECT_EQ(tempFilesWithPrefix(testTempDir(), "csaf"), 0) << text;
        EXPECT_EQ(ORVEX_Execute(ph), 0) << text << takeHookErrors();
        ORVEX_FreeProgram(ph);
    }
    EXPECT_EQ(global("w"), 5.0);
    EXPECT_EQ(ORVEX_CompileStringAsFile(wh, "w = ;", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
    // A compile that fails has to remove its temporary file as well.
    EXPECT_EQ(tempFilesWithPrefix(testTempDir(), "csaf"), 0);
}

TEST_F(ProgramRuns, AFileNameTooLongForItsBufferIsRefused) {
    // The long name is refused for its length with ERR_INVALID_FILENAME, while a name that fits
    // but leads to no file ends as a failed compile.
    std::string name(2000, 'a');
    EXPECT_EQ(ORVEX_CompileFile(wh, name.c_str(), 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_INVALID_FILENAME);
    EXPECT_EQ(ORVEX_CompileFile(wh, "/no/such/file.src", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
}

TEST_F(ProgramRuns, AProgramStopRequestInterruptsItsRunsOnly) {
    ProgramHandle* stopped = ORVEX_CompileEmpty(wh, 0);
    ProgramHandle* other = ORVEX_CompileEmpty(wh, 0);
    // The request is made while nothing runs. It stays with the handle, so the next run ends with
    // 530, and it holds until it is cleared; the other program in the same workspace is not
    // affected.
    ASSERT_EQ(ORVEX_StopProgram(stopped), 0);
    EXPECT_EQ(ORVEX_Execute(stopped), 530);
    EXPECT_EQ(ORVEX_Execute(other), 0);
    ASSERT_EQ(ORVEX_ClearStopProgram(stopped, 1), 0);
    EXPECT_EQ(ORVEX_Execute(stopped), 0);
    ORVEX_FreeProgram(stopped);
    ORVEX_FreeProgram(other);
}

TEST_F(ProgramRuns, TheAlternativeExecutorRunsTheSameProgram) {
    ProgramHandle* ph = ORVEX_CompileString(wh, "v = 6 * 7;", 0, 0);
    ASSERT_NE(ph, nullptr);
    // The choice is made on the handle before it runs; the caller still uses ORVEX_Execute and
    // must find the same value in the workspace.
    ORVEX_SetAltExecutor(ph);
    EXPECT_EQ(ORVEX_Execute(ph), 0);
    EXPECT_EQ(global("v"), 42.0);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProgramRuns, CompiledProgramFilesAnswerThroughTheirHandles) {
    EXPECT_EQ(ORVEX_LoadCompiledFile(wh, "no-such-prog.ocg"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_FILE_NOT_FOUND);
    // The text is longer than the 40-byte probe because the loader gets no length and must be able
    // to read a whole probe from it.
    EXPECT_EQ(ORVEX_LoadCompiledImage(wh, "image that is no probe at all, forty-plus bytes"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_INVALID_FILE_TYPE);
    EXPECT_EQ(ORVEX_LoadWorkspace("no-such-prog.ocg"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_FILE_NOT_FOUND);
    EXPECT_EQ(ORVEX_SaveWorkspace(nullptr, "ws.ocg"), 495);
    EXPECT_EQ(ORVEX_LoadCompiledFile(nullptr, "prog.ocg"), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);

    ProgramHandle* ph = ORVEX_CompileEmpty(wh, 0);
    // A null program gives 496, while the orphan below, whose workspace has been freed, gives 495,
    // so a caller can tell the two apart.
    EXPECT_EQ(ORVEX_SaveProgram(nullptr, "prog.ocg"), 496);
    WorkspaceHandle* other = ORVEX_CreateWorkspace("other");
    ProgramHandle* orphan = ORVEX_CompileEmpty(other, 0);
    ORVEX_FreeWorkspace(other);
    EXPECT_EQ(ORVEX_SaveProgram(orphan, "prog.ocg"), 495); // the workspace, not the program
    ORVEX_FreeProgram(orphan);
    ORVEX_FreeProgram(ph);
}

TEST_F(ProgramRuns, TheNestedCompileTakesNoLockAndKeepsItsDefinitionsFile) {
    const std::string dir = makeTestFolder("nested");
    writeWholeFile(dir + "n.src", "nested = 3;\n");
    ProgramHandle* ph = engNestedFileCompile(wh, (dir + "n.src").c_str(), 0, 0, "defs.txt");
    ASSERT_NE(ph, nullptr) << takeHookErrors();
    EXPECT_EQ(ph->body->compiled->defsFile, nullptr); // only during the compile
    ORVEX_FreeProgram(ph);
    // A source file that does not exist is reported as a failed compile, as it is by
    // ORVEX_CompileFile.
    EXPECT_EQ(engNestedFileCompile(wh, (dir + "none.src").c_str(), 0, 0, nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_PROGRAM_COMPILE_FAILED);
    EXPECT_EQ(engNestedFileCompile(nullptr, (dir + "n.src").c_str(), 0, 0, nullptr), nullptr);
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
}

TEST_F(ProgramRuns, TheOutputFileStateCarriesFromRunToRun) {
    // The state is not part of the workspace, so it is saved here and put back at the end;
    // otherwise the made-up handle 3 would be left for later tests.
    const OutputFileState before = engOutputFileStateGet();
    OutputFileState s = before;
    s.handle = 3;
    s.on = 1;
    s.column = 2;
    s.width = 80;
    strcpy(s.line, "ab");
    strcpy(s.name, "/tmp/report.out");
    engOutputFileStateSet(s);
    // The program prints nothing, so every field must come back exactly as it was set.
    EXPECT_EQ(run("q = 1;"), 0);
    const OutputFileState after = engOutputFileStateGet();
    EXPECT_EQ(after.handle, 3);
    EXPECT_EQ(after.on, 1);
    EXPECT_EQ(after.column, 2);
    EXPECT_EQ(after.width, 80);
    EXPECT_STREQ(after.line, "ab");
    EXPECT_STREQ(after.name, "/tmp/report.out");
    engOutputFileStateSet(before);
}

TEST_F(ProgramRuns, ValuesLeftOnTheStackAreReleased) {
    double d[4] = {1, 2, 3, 4};
    ApiMatrix_s m{d, 2, 2, 0, 0};
    ASSERT_EQ(ORVEX_PutMatrix(wh, &m, "x"), 0);
    ProgramHandle* ph = ORVEX_CompileExpression(wh, "x * 3", 0, 0);
    ASSERT_NE(ph, nullptr);
    // Plain execution hands no values to the caller, so the product the expression leaves has to
    // be released by the run itself.
    EXPECT_EQ(ORVEX_Execute(ph), 0); // the product's block is freed (the sanitizer build checks)
    ORVEX_FreeProgram(ph);
}

TEST_F(ProgramRuns, ProgramsThatAssignNoGlobalRunSideBySide) {
    ASSERT_EQ(ORVEX_PutDouble(wh, 2, "g"), 0);
    // The final argument of 1 forbids assignments to globals, the condition under which both
    // threads may use this one handle at the same time.
    ProgramHandle* ph = ORVEX_CompileExpression(wh, "g * 3", 0, 1);
    ASSERT_NE(ph, nullptr);
    // Atomic because both threads add to it. Each makes 50 rounds of two runs, 200 runs in all.
    std::atomic<int32_t> failures{0};
    auto work = [&] {
        for (int i = 0; i < 50; ++i) {
            ArgList_s* l = ORVEX_ExecuteExpression(ph);
            if (!l || l->count != 1) ++failures;
            ORVEX_ReleaseArgList(l);
            if (ORVEX_Execute(ph) != 0) ++failures;
        }
    };
    std::thread a(work), b(work);
    // Both threads must have ended before the handle they share is freed.
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    ORVEX_FreeProgram(ph);
}

// Autoload with autodelete: a failed compile deletes the names it left undefined, so that the
// next compile in the workspace does not look for them again.
TEST_F(ProgramRuns, AFailedCompileLeavesNoUndefinedNameBehind) {
    ws()->autoloadState = 1;
    EXPECT_EQ(ORVEX_CompileString(wh, "x = undefinedthing + 1;", 0, 0), nullptr);
    EXPECT_EQ(ORVEX_GetError(), 511);
    // The lookup is made without creating the name, and a negative offset means that it is not
    // there.
    EXPECT_LT(globalOffset("undefinedthing"), 0);
    EXPECT_EQ(run("y = 5;"), 0) << lastRunErrors;
    EXPECT_EQ(global("y"), 5.0);
}

TEST_F(ProgramRuns, AFileCompiledAgainKeepsItsIdenticalStructureDefinitions) {
    const std::string path = testTempDir() + "again.src";
    // The fatal assertion works here because the lambda returns void; it leaves only the lambda,
    // not the test.
    const auto write = [&](const char* text) {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(text, f);
        fclose(f);
    };
    // Takes over the handle: it runs the program once and frees it.
    const auto runFile = [&](ProgramHandle* ph) {
        EXPECT_NE(ph, nullptr) << takeHookErrors();
        if (!ph) return;
        EXPECT_EQ(ORVEX_Execute(ph), 0) << takeHookErrors();
        ORVEX_FreeProgram(ph);
    };
    write("struct Pt { matrix x; string s; };\nstruct Pt p;\np.x = 4;\nn = p.x;\n");
    runFile(ORVEX_CompileFile(wh, path.c_str(), 0, 0));
    // The first compile has left Pt in the workspace, so even an unchanged definition counts as a
    // redefinition here. ORVEX_CompileFileAgain accepts it as long as the members are identical.
    EXPECT_EQ(ORVEX_CompileFile(wh, path.c_str(), 0, 0), nullptr) << "a plain compile keeps the redefinition rule";
    EXPECT_NE(takeHookErrors().find("Invalid structure redefinition"), std::string::npos);
    runFile(ORVEX_CompileFileAgain(wh, path.c_str()));
    EXPECT_EQ(global("n"), 4.0);

    // Members that differ in type, order or number are still a redefinition.
    for (const char* changed : {"struct Pt { matrix x; matrix s; };\n", "struct Pt { string s; matrix x; };\n",
                                "struct Pt { matrix x; };\n"}) {
        // In turn: the second member changes its type, the two members change places, and one
        // member is missing.
        write(changed);
        EXPECT_EQ(ORVEX_CompileFileAgain(wh, path.c_str()), nullptr) << changed;
        EXPECT_NE(takeHookErrors().find("Invalid structure redefinition"), std::string::npos) << changed;
    }
    remove(path.c_str());
}

// At the process's end the workspace's files are flushed and closed as by a free, but the values'
// blocks are left to the process (an 8 MB block stays in use); the ordinary free releases them.
TEST_F(ProgramRuns, AFreeAtExitClosesTheFilesAndLeavesTheValuesToTheProcess) {
    // Copied before the loop, because the workspace that holds it is freed in the first round.
    const std::string folder = ws()->tmpPath;
    for (const bool atExit : {true, false}) {
        // The process id keeps test processes that run at the same time from writing to the same
        // file.
        const std::string path = folder + "atexit_" + std::to_string(getpid()) + (atExit ? "_b.txt" : "_a.txt");
        // A million doubles of 8 bytes make the 8,000,000 bytes looked for below. The file is left
        // open, so its text has to be brought to disk by the free of the workspace.
        const std::string program = "big = zeros(1e6, 1); f = fopen(\"" + path + "\", \"wb\"); call fputs(f, \"kept\");";
        ASSERT_EQ(run(program.c_str()), 0) << lastRunErrors;
        // Measured after the run, when the big block exists, and before the free.
        const size_t inUse = bytesInUse();
        if (atExit) ORVEX_FreeWorkspaceAtExit(wh);
        else ORVEX_FreeWorkspace(wh);
        wh = ORVEX_CreateWorkspace("progs"); // for the next round and the tear-down
        ASSERT_NE(wh, nullptr);
        EXPECT_EQ(readWholeFile(path), "kept") << (atExit ? "at exit" : "free");
        // The smaller of the two is subtracted so that the unsigned difference cannot wrap: 10 MB
        // before and 11 MB after give 0, not a huge number. The new workspace's own memory is
        // already counted here.
        const size_t released = inUse - std::min(inUse, bytesInUse());
#if !defined(__SANITIZE_ADDRESS__) // a leak-checked build frees everything at exit too
        if (atExit) EXPECT_LT(released, size_t(8000000));
        else EXPECT_GE(released, size_t(8000000));
#else
        (void)released;
#endif
        unlink(path.c_str());
    }
}
