// Program search, argument split, program start, the command runner and dos/ed/exec/execbg.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/process.h"
#include "core/shellcommand.h"
#include "core/processbuiltins.h"
#include "runtimefixture.h"

namespace {

// Sets an environment variable for one test and restores it.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* v = getenv(name)) {
            had_ = true;
            old_ = v;
        }
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

using ProcessTest = RuntimeTest;

TEST_F(ProcessTest, SearchLooksInPathOnlyAndNeedsExecutePermission) {
    writeScript("tool", "exit 0\n");
    std::string plain = dir + "/plain";
    std::ofstream(plain) << "data\n";
    chmod(plain.c_str(), 0644);
    char buf[PROC_PATH_MAX];

    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    {
        EnvScope path("PATH", "/nonexistent::/bin");
        EXPECT_EQ(findExecutableOnPath("tool", buf, sizeof buf), nullptr); // not from the current folder
    }
    ASSERT_EQ(chdir(cwd), 0);

    EnvScope path("PATH", ("/nonexistent:" + dir + "/").c_str());
    ASSERT_NE(findExecutableOnPath("tool", buf, sizeof buf), nullptr);
    EXPECT_EQ(std::string(buf), dir + "/tool");
    EXPECT_EQ(findExecutableOnPath("plain", buf, sizeof buf), nullptr); // no execute permission
    EXPECT_EQ(findExecutableOnPath("", buf, sizeof buf), nullptr);
    EXPECT_NE(findExecutableOnPath("/bin/true", buf, sizeof buf), nullptr); // a folder part: as given
    EXPECT_EQ(findExecutableOnPath((dir + "/plain").c_str(), buf, sizeof buf), nullptr);
    EXPECT_EQ(findExecutableOnPath(dir.c_str(), buf, sizeof buf), nullptr); // a folder is no program
    std::string back = dir + "\\tool";
    ASSERT_NE(findExecutableOnPath(back.c_str(), buf, sizeof buf), nullptr); // '\' read as a separator
    EXPECT_EQ(std::string(buf), dir + "/tool");
}

TEST_F(ProcessTest, ArgumentsSplitAtBlanksAndQuotes) {
    struct Case { const char* text; int32_t result; std::vector<std::string> args; } cases[] = {
        {"a \"b c\" d", EXEC_SPLIT_OK, {"a", "b c ", "d"}}, // the closing quote becomes a blank
        {"  one\ttwo  ", EXEC_SPLIT_OK, {"one", "two"}},
        {"", EXEC_SPLIT_OK, {}},
        {"\"x\\\" y\"", EXEC_SPLIT_OK, {"x\\\" y "}},       // an escaped quote does not close
        {"a \"open", EXEC_SPLIT_UNMATCHED, {}},
        {"\"b\"c d", EXEC_SPLIT_SYNTAX, {}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        char* argv[EXEC_MAX_ARGS + 1];
        int32_t argc = -1;
        const char* rest = nullptr;
        EXPECT_EQ(execSplitArguments(text.data(), argv, EXEC_MAX_ARGS, &argc, &rest), c.result) << c.text;
        if (c.result != EXEC_SPLIT_OK) continue;
        ASSERT_EQ(argc, int32_t(c.args.size())) << c.text;
        for (int32_t i = 0; i < argc; ++i) EXPECT_EQ(argv[i], c.args[size_t(i)]) << c.text;
        EXPECT_EQ(argv[argc], nullptr);
    }
    std::string text = "\"b\"c d";
    char* argv[4];
    int32_t argc = 0;
    const char* rest = nullptr;
    execSplitArguments(text.data(), argv, 3, &argc, &rest);
    EXPECT_STREQ(rest, "c d");
    std::string many;
    for (int i = 0; i < EXEC_MAX_ARGS + 5; ++i) many += "x ";
    std::vector<char*> v(EXEC_MAX_ARGS + 1);
    EXPECT_EQ(execSplitArguments(many.data(), v.data(), EXEC_MAX_ARGS, &argc, &rest), EXEC_SPLIT_OK);
    EXPECT_EQ(argc, EXEC_MAX_ARGS);
}

TEST_F(ProcessTest, WaitedChildReportsItsExitStatus) {
    char t[] = "/bin/true";
    char f[] = "/bin/false";
    char* argvTrue[] = {t, nullptr};
    char* argvFalse[] = {f, nullptr};
    EXPECT_EQ(procStart("/bin/true", argvTrue, true), 0);
    EXPECT_EQ(procStart("/bin/false", argvFalse, true), 1);
    char sh[] = "/bin/sh", c[] = "-c", kill[] = "kill -TERM $$";
    char* argvKill[] = {sh, c, kill, nullptr};
    EXPECT_EQ(procStart("/bin/sh", argvKill, true), 128 + SIGTERM);
    char missing[] = "/nonexistent/prog";
    char* argvMissing[] = {missing, nullptr};
    EXPECT_EQ(procStart(missing, argvMissing, true), EXEC_NOT_FOUND);
    std::string plain = dir + "/plain";
    std::ofstream(plain) << "data\n";
    chmod(plain.c_str(), 0644);
    char* argvPlain[] = {plain.data(), nullptr};
    EXPECT_EQ(procStart(plain.c_str(), argvPlain, true), EXEC_NOT_EXECUTABLE);
    EXPECT_EQ(procDecodeWaitStatus(256), 1); // a raw wait status of exit 1
}

TEST_F(ProcessTest, DosReportsTheDecodedExitStatus) {
    EXPECT_EQ(shellRunCommand(ws.get(), exec, "false"), 1);
    EXPECT_EQ(OutputCapture::text, "Command 'false' exit status 1\n");
    OutputCapture::text.clear();
    EXPECT_EQ(shellRunCommand(ws.get(), exec, "exit 3"), 1);
    EXPECT_EQ(OutputCapture::text, "Command 'exit 3' exit status 3\n");
    OutputCapture::text.clear();
    std::string mark = dir + "/ran";
    EXPECT_EQ(shellRunCommand(ws.get(), exec, ("echo hi > '" + mark + "'").c_str()), 1);
    EXPECT_EQ(OutputCapture::text, "");
    EXPECT_EQ(slurp(mark), "hi\n");
}

TEST_F(ProcessTest, DosWithoutCommandAndWithoutShellVariableGoesOn) {
    EnvScope comspec("COMSPEC", nullptr);
    EnvScope shell("SHELL", nullptr);
    const uint32_t code[] = {ED_DOS_WINDOW, 0};
    const uint32_t* pc = code;
    EXPECT_EQ(intr_ed(ws.get(), exec, stack, &freed, exec->frame, pc, 0), 0);
    EXPECT_EQ(pc, code + 1);
    EXPECT_EQ(ErrorCapture::errorText, "No COMSPEC environment variable - cannot determine command window executable\n");
    EXPECT_EQ(shellRunCommand(ws.get(), exec, ""), 0);
}

TEST_F(ProcessTest, EditorStartsWithAnArgumentVector) {
    std::string log = dir + "/args";
    std::string editor = writeScript("editor", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + log + "'\n");
    snprintf(ws->editor, sizeof ws->editor, "%s -w", editor.c_str());
    // A file name that a shell line would have split and run.
    std::string name = dir + "/a b;touch " + dir + "/pwned";
    pushString(name.c_str());
    const uint32_t code[] = {ED_EDIT_FILE, 0};
    const uint32_t* pc = code;
    EXPECT_EQ(intr_ed(ws.get(), exec, stack, &freed, exec->frame, pc, top), 0);
    EXPECT_EQ(slurp(log), "[-w]\n[" + name + "]\n");
    struct stat st{};
    EXPECT_NE(stat((dir + "/pwned").c_str(), &st), 0);
    EXPECT_EQ(ErrorCapture::errorText, "");
}

TEST_F(ProcessTest, EdSetsAndShowsTheEditor) {
    pushString("vi");
    const uint32_t set[] = {ED_SET_EDITOR};
    const uint32_t* pc = set;
    EXPECT_EQ(intr_ed(ws.get(), exec, stack, &freed, exec->frame, pc, top), 0);
    EXPECT_STREQ(ws->editor, "vi");
    const uint32_t show[] = {ED_SHOW_EDITOR};
    pc = show;
    EXPECT_EQ(intr_ed(ws.get(), exec, stack, &freed, exec->frame, pc, 0), 0);
    EXPECT_EQ(OutputCapture::text, "alt_editor = 'vi'\n");
    top = 0;
    pushString(std::string(1021, 'x').c_str());
    const uint32_t dos[] = {ED_DOS_COMMAND};
    pc = dos;
    EXPECT_EQ(intr_ed(ws.get(), exec, stack, &freed, exec->frame, pc, top), -1);
    EXPECT_NE(ErrorCapture::errorText.find("Command line too long."), std::string::npos);
}

TEST_F(ProcessTest, ExecResultCodes) {
    struct Case { const char* program; const char* args; double result; } cases[] = {
        {"/bin/true", "", 0}, {"/bin/false", "", 1}, {"no-such-program-here", "x", -1},
        {"/bin/sh", "-c \"exit 7\"", 7},
    };
    for (const Case& c : cases) {
        top = 0;
        pushString(c.program);
        pushString(c.args);
        EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), 1) << c.program;
        EXPECT_EQ(stack[1].value, c.result) << c.program;
        EXPECT_EQ(exec->lastExecResult, int32_t(c.result));
    }
    top = 0;
    pushString(std::string(600, 'p').c_str());
    pushString(std::string(600, 'a').c_str());
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, -4.0);
}

TEST_F(ProcessTest, ExecPassesTheSplitArguments) {
    std::string log = dir + "/args";
    std::string prog = writeScript("show", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" + log + "'\n");
    pushString(prog.c_str());
    pushString("a \"b c\" d");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, 0.0);
    EXPECT_EQ(slurp(log), "[a]\n[b c ]\n[d]\n");
}

TEST_F(ProcessTest, ExecArgumentErrors) {
    pushString("/bin/true");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -105);
    top = 0;
    pushScalar(1);
    pushString("");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -165);
    top = 0;
    pushString("/bin/true");
    pushString(std::string(1021, 'a').c_str());
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -59);
    top = 0;
    pushString("");
    pushString("");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -1);
    EXPECT_NE(ErrorCapture::errorText.find("No executable specified."), std::string::npos);
    clearOutputs();
    top = 0;
    pushString("/bin/true");
    pushString("\"open");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -1);
    EXPECT_NE(ErrorCapture::errorText.find("Unmatched `\"'."), std::string::npos);
    clearOutputs();
    top = 0;
    pushString("/bin/true");
    pushString("\"b\"c");
    EXPECT_EQ(intr_exec(ws.get(), exec, stack, &freed, exec->frame, top), -1);
    EXPECT_NE(ErrorCapture::errorText.find("Syntax error: c."), std::string::npos);
}

TEST_F(ProcessTest, ExecbgReturnsAProcessId) {
    pushString("/bin/true");
    pushString("");
    EXPECT_EQ(intr_execbg(ws.get(), exec, stack, &freed, exec->frame, top), 1);
    EXPECT_GT(stack[1].value, 0.0);
    EXPECT_EQ(exec->lastExecResult, int32_t(stack[1].value));
    top = 0;
    pushString("no-such-program-here");
    pushString("");
    EXPECT_EQ(intr_execbg(ws.get(), exec, stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, -1.0);
}
