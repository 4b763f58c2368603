// Process-wide set-up: per-thread hooks and their no-hook values, the home folder, the
// temporary folder and the missing value.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/errortable.h"
#include "base/enginepaths.h"
#include "engine/enginesetup.h"
#include "engine/orvex.h"
#include "state/threadslots.h"
#include "engine_test_env.h"

namespace {
// The hook is a plain function pointer and can carry no state, so the text it gets lands in this
// shared string. It is appended to, which is why a test clears it before it writes.
std::string captured;
void captureOutput(const char* text) { captured += text; }
// Returns 4, the length of "line" without its terminator; the caller checks this number, so text
// and count must change together.
int fixedInput(char* buffer, int size) {
    std::snprintf(buffer, size_t(size), "line");
    return 4;
}
uint32_t cursorAt() { return (7u << 16) | 3u; }
int cursorHook() { return int(cursorAt()); }
} // namespace

TEST(EngineSetup, OtherThreadWithoutHooksIsSilentAndGetsNoHookValues) {
    EXPECT_NE(ORVEX_GetOutputHook(), nullptr); // installed on this thread by ORVEX_GlobalInit
    // Hooks belong to a thread, so this one starts with none although the main thread has its
    // output hook installed.
    std::thread other([] {
        EXPECT_EQ(ORVEX_GetOutputHook(), nullptr);
        char buf[16] = "kept";
        EXPECT_EQ(ORVEX_GetInputString(buf, sizeof buf), -1);
        EXPECT_EQ(engGetInputChar(), -1);
        EXPECT_EQ(engGetInputCharWait(), -1);
        EXPECT_EQ(engInputCheck(), -1);
        uint32_t pos = engGetCursorPosition();
        EXPECT_EQ(pos >> 16, 0u);      // csrlin 0
        EXPECT_EQ(pos & 0xFFFFu, 1u);  // csrcol 1
        ORVEX_WriteOutput("dropped");  // no hook: nothing happens
    });
    other.join();
}

TEST(EngineSetup, InstalledHooksReceiveAndCanBeRestored) {
    // The output hook was set before this test and must be put back for later tests; the input and
    // cursor hooks go back to the standard input hook and to none.
    OutputHook saved = ORVEX_GetOutputHook();
    ORVEX_SetOutputHook(captureOutput);
    ORVEX_SetInputStringHook(fixedInput);
    ORVEX_SetCursorPositionHook(cursorHook);
    captured.clear();
    ORVEX_WriteOutput("a\nb");
    EXPECT_EQ(captured, "a\nb");
    char buf[8];
    EXPECT_EQ(ORVEX_GetInputString(buf, sizeof buf), 4);
    EXPECT_EQ(engGetCursorPosition(), cursorAt());
    ORVEX_SetOutputHook(saved);
    ORVEX_SetInputStringHook(engStdinStringHook);
    ORVEX_SetCursorPositionHook(nullptr);
    EXPECT_EQ(engGetCursorPosition(), 1u);
}

// The home is a folder the system named (the program's own, or the variable's): every byte is
// kept, a backslash or ';' included, and one separator added.
TEST(EngineSetup, SetHomeKeepsTheNameAndAddsOneTrailing) {
    struct Case {
        std::string in, out;
    };
    // In the second case the last byte is a backslash, which does not count as a separator, so a
    // slash still follows it. The third already ends in a slash and gets no second one.
    const Case cases[] = {
        {"c:/work/x", "c:/work/x/"},
        {"/srv/back\\slash;semi\\", "/srv/back\\slash;semi\\/"},
        {"/opt/orvex/", "/opt/orvex/"},
    };
    char buf[ORVEX_PATH_LEN];
    for (const Case& c : cases) {
        ASSERT_EQ(ORVEX_SetHome(c.in.c_str()), 0);
        EXPECT_EQ(std::string(ORVEX_GetHome(buf)), c.out);
    }
}

TEST(EngineSetup, SetHomeLengthLimits) {
    ASSERT_EQ(ORVEX_SetHome("/kept/"), 0);
    // 1022 letters less the first leave 1021, and the two slashes make 1023, the longest name
    // accepted.
    std::string ok(1022, 'a');
    ok = "/" + ok.substr(1) + "/"; // 1023 characters ending in a separator
    ASSERT_EQ(ok.size(), 1023u);
    EXPECT_EQ(ORVEX_SetHome(ok.c_str()), 0);
    // Puts back a known home, so that the refused calls below can be seen to leave it unchanged.
    ASSERT_EQ(ORVEX_SetHome("/kept/"), 0);
    // This name has the accepted length but lacks the closing separator, which would make it 1024
    // characters.
    std::string noRoom(1023, 'a'); // no room for the separator
    std::string tooLong(1024, 'a');
    ORVEX_SetError(0);
    for (const std::string* s : {&noRoom, &tooLong}) {
        EXPECT_EQ(ORVEX_SetHome(s->c_str()), 486);
        EXPECT_EQ(ORVEX_GetError(), ERR_CHARACTER_ARGUMENT_TOO_LONG);
    }
    char buf[ORVEX_PATH_LEN];
    EXPECT_STREQ(ORVEX_GetHome(buf), "/kept/");
    // The log entry quotes the start of the refused text.
    EXPECT_NE(readWholeFile(engineLogPath()).find("0486 Character argument too long : 'aaaa"), std::string::npos);
}

TEST(EngineSetup, HomeVarNameLimit) {
    char buf[ORVEX_HOMEVAR_LEN];
    EXPECT_STREQ(ORVEX_GetHomeVarName(buf), "ORVEXHOME25");
    // 128 characters are refused and the old name stays; 127 are taken. The last call restores the
    // default name for later tests.
    EXPECT_EQ(ORVEX_SetHomeVarName(std::string(128, 'V').c_str()), 486);
    EXPECT_STREQ(ORVEX_GetHomeVarName(buf), "ORVEXHOME25");
    EXPECT_EQ(ORVEX_SetHomeVarName(std::string(127, 'V').c_str()), 0);
    EXPECT_EQ(ORVEX_SetHomeVarName("ORVEXHOME25"), 0);
}

TEST(EngineSetup, TempDirOrderAndMissingFolderFallsBackToCurrent) {
    // Copied into a string because the pointer from getenv may not outlive the setenv and unsetenv
    // calls below. TMPDIR must be set when the test starts.
    const std::string saved = std::getenv("TMPDIR");
    char buf[ENG_PATH_LEN];
    char cwd[ENG_PATH_LEN];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(engTempDir(buf)), testTempDir());
    // TEMP comes before TMPDIR: TMPDIR still names an existing folder here, yet a TEMP that names
    // none leads to the current folder, not on to TMPDIR.
    setenv("TEMP", (testTempDir() + "does-not-exist").c_str(), 1);
    EXPECT_EQ(std::string(engTempDir(buf)), std::string(cwd) + "/");
    unsetenv("TEMP");
    unsetenv("TMPDIR");
    EXPECT_EQ(std::string(engTempDir(buf)), "/tmp/");
    setenv("TMPDIR", saved.c_str(), 1);
}

// The user's own folder is made private once and never nested in itself; a link of its name is
// refused, and the files of runs then go to the temporary folder itself, said once.
TEST(EngineSetup, UserFolderOfRunFiles) {
    const std::string temp = makeTestFolder("runfiles");
    const std::string name = "orvex-" + std::to_string(geteuid());
    char own[ENG_PATH_LEN], again[ENG_PATH_LEN];
    ASSERT_NE(engUserTempDir(own, temp.c_str()), nullptr);
    EXPECT_EQ(std::string(own), temp + name + "/");
    struct stat st{};
    ASSERT_EQ(lstat(own, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Given the user's own folder as the temporary folder, the call returns it as it is instead of
    // adding a second orvex- level.
    ASSERT_NE(engUserTempDir(again, own), nullptr);
    EXPECT_STREQ(again, own);

    const std::string hostile = makeTestFolder("hostile");
    const std::string elsewhere = makeTestFolder("elsewhere");
    ASSERT_EQ(symlink(elsewhere.c_str(), (hostile + name).c_str()), 0);
    EXPECT_EQ(engUserTempDir(own, hostile.c_str()), nullptr);
    // The buffer held the path from the first call, so the refusal has to empty it.
    EXPECT_STREQ(own, "");
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", hostile.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(std::string(engRunFilesDir(own)), hostile);
    // The second call gives the same folder silently; the exact comparison below would fail if the
    // warning came twice.
    EXPECT_EQ(std::string(engRunFilesDir(again)), hostile);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(said, "Warning: " + hostile + name + " is not a private folder of this user; run files go to " +
                        hostile + "\n");
}

TEST(EngineSetup, MissingValueAndConstants) {
    EXPECT_EQ(ORVEX_IsMissing(ORVEX_MissingValue()), 1);
    EXPECT_EQ(ORVEX_IsMissing(std::numeric_limits<double>::infinity()), 0);
    // An ordinary quiet NaN counts as missing too, not just the engine's own missing value;
    // infinity does not.
    EXPECT_EQ(ORVEX_IsMissing(std::numeric_limits<double>::quiet_NaN()), 1);
    EXPECT_EQ(ORVEX_IsMissing(1.0), 0);
    engInitConstants();
    EXPECT_TRUE(std::isinf(engMaxValue) && engMaxValue > 0);
    EXPECT_TRUE(std::isinf(engMinValue) && engMinValue < 0);
    EXPECT_DOUBLE_EQ(engLn10, std::log(10.0));
}
