// The console's input hooks over one pending line, the batch log of the error hook, the SIGINT
// handler's lock-free stop request, and failed writes of standard output from many threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "consolehooks.h"
#include "consolestate.h"
#include "base/globallocks.h"
#include "state/interrupts.h"
#include "engine/orvex.h"

namespace {

namespace fs = std::filesystem;

class ConsoleHooks : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/console_hooks_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        consoleClearPending();
    }
    void TearDown() override {
        consoleClearPending();
        std::freopen("/dev/null", "r", stdin);
        fs::remove_all(dir);
    }
    // Standard input reads the given bytes from now on.
    void feed(const std::string& bytes) {
        const fs::path p = dir / "stdin.txt";
        std::ofstream(p, std::ios::binary) << bytes;
        ASSERT_NE(std::freopen(p.c_str(), "r", stdin), nullptr);
    }
    static std::string readAll(const fs::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

TEST_F(ConsoleHooks, WaitingKeyReadsALineThatLaterKeyReadsHandOut) {
    feed("abc\nzzz\n");
    EXPECT_EQ(consoleInputCharWaitHook(), 'a');
    EXPECT_EQ(consoleInputCharHook(), 'b');
    EXPECT_EQ(consoleInputCharHook(), 'c');
    EXPECT_EQ(consoleInputCharHook(), 0); // never reads standard input
    EXPECT_EQ(consoleInputCharWaitHook(), 'z');
}

TEST_F(ConsoleHooks, StringReadKeepsWhatDoesNotFitPending) {
    feed("hello\n");
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(consoleInputStringHook(buf, 3), 2);
    EXPECT_STREQ(buf, "he");
    EXPECT_EQ(consoleInputStringHook(buf, 8), 3);
    EXPECT_STREQ(buf, "llo");
    EXPECT_EQ(consoleInputStringHook(buf, 0), 0);
    EXPECT_STREQ(buf, "llo"); // size 0 leaves the buffer alone
}

TEST_F(ConsoleHooks, EmptyLineIsOneNewline) {
    feed("\n\n");
    EXPECT_EQ(consoleInputCharWaitHook(), 10);
    char buf[8];
    EXPECT_EQ(consoleInputStringHook(buf, 8), 1);
    EXPECT_STREQ(buf, "\n");
}

TEST_F(ConsoleHooks, EscapeSequencesOfNavigationKeysAreExtendedCodes) {
    const struct { const char* keys; int code; } cases[] = {
        {"\x1b[H", 1071}, {"\x1bOH", 1071}, {"\x1b[1~", 1071}, {"\x1b[A", 1072}, {"\x1b[5~", 1073},
        {"\x1b[D", 1075}, {"\x1b[F", 1079}, {"\x1b[4~", 1079}, {"\x1b[6~", 1081}, {"\x1b[3~", 1083},
    };
    for (const auto& c : cases) {
        consoleClearPending();
        feed(std::string(c.keys) + "y\n");
        EXPECT_EQ(consoleInputCharWaitHook(), c.code) << c.keys + 1;
        EXPECT_EQ(consoleInputCharHook(), 'y') << c.keys + 1; // the whole sequence was taken
    }
    consoleClearPending();
    feed("\x1b[Zq\n"); // unknown: the escape byte alone
    EXPECT_EQ(consoleInputCharWaitHook(), 27);
    EXPECT_EQ(consoleInputCharHook(), '[');
}

TEST_F(ConsoleHooks, KeysAreUnsignedBytes) {
    feed("\xe9\xff\n");
    EXPECT_EQ(consoleInputCharWaitHook(), 0xe9);
    EXPECT_EQ(consoleInputCharHook(), 0xff);
}

// A key read gives 0 at end of input; a line read -1, so that a dialogue can tell it from an empty line.
TEST_F(ConsoleHooks, EndOfInputGivesZeroKeyAndNoLine) {
    feed("");
    EXPECT_EQ(consoleInputCharWaitHook(), 0);
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(consoleInputStringHook(buf, 8), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(consoleState.pendingCount, 0);
}

TEST_F(ConsoleHooks, DefaultBatchLogIsInTheUsersFolderOfTheTemporaryFolderWhenErrPathIsEmpty) {
    char name[CONSOLE_PATH_LEN];
    setenv("TEMP", dir.c_str(), 1);
    consoleDefaultLogName(name, sizeof name, "", 42);
    EXPECT_EQ(std::string(name), (dir / ("orvex-" + std::to_string(getuid())) / "orvex.log.42").string());
    consoleDefaultLogName(name, sizeof name, "/var/errs/", 7);
    EXPECT_STREQ(name, "/var/errs/orvex.log.7");
    consoleDefaultLogName(name, sizeof name, "/var/errs", 7);
    EXPECT_STREQ(name, "/var/errs/orvex.log.7");
    unsetenv("TEMP");
}

TEST_F(ConsoleHooks, ErrorOutputIsAppendedToTheBatchLog) {
    consoleState.batchLogName[0] = '\0';
    std::snprintf(consoleState.batchLogFolder, CONSOLE_PATH_LEN, "%s", dir.c_str());
    consoleErrorHook("first\n");
    consoleErrorHook("second\n");
    const fs::path log = dir / ("orvex.log." + std::to_string(getpid()));
    EXPECT_EQ(std::string(consoleState.batchLogName), log.string());
    EXPECT_EQ(readAll(log), "first\nsecond\n");
    // A log that cannot be opened is skipped without a report.
    std::snprintf(consoleState.batchLogName, CONSOLE_PATH_LEN, "%s", (dir / "no" / "such.log").c_str());
    consoleErrorHook("lost\n");
    consoleState.batchLogName[0] = '\0';
    consoleState.batchLogFolder[0] = '\0';
}

TEST_F(ConsoleHooks, SigintHandlerStoresTheStopRequestWithoutTheInterruptMutex) {
    consoleInstallSigint();
    std::mutex m;
    std::unique_lock<std::mutex> hold(m);
    // Another thread holds the interrupt mutex for the whole call: a handler that took it would hang.
    std::thread holder([&] {
        std::lock_guard<std::recursive_mutex> g(interruptMutex);
        std::lock_guard<std::mutex> wait(m);
    });
    while (interruptMutex.try_lock()) { // until the holder has it
        interruptMutex.unlock();
        std::this_thread::yield();
    }
    consoleSigintHandler(SIGINT);
    EXPECT_EQ(engStopAll.load(), 1);
    EXPECT_EQ(engIntrPending.load(), 1);
    EXPECT_EQ(consoleState.interrupt.load(), 1);
    hold.unlock();
    holder.join();
    ORVEX_ClearStopAll();
    consoleState.interrupt.store(0);
    EXPECT_EQ(engStopAll.load(), 0);
}

// Thread tasks that print to a standard output that fails at once: the first error is kept and
// stops the program, the output check reports it once and then finds the output sound again.
TEST_F(ConsoleHooks, OutputFailuresOfManyThreadsAreReportedOnce) {
    constexpr int THREADS = 8;
    constexpr int PRINTS = 200;
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_NE(std::freopen("/dev/full", "w", stdout), nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0); // every print is a write, and fails
    std::atomic<int> ready{0};
    std::vector<std::thread> tasks;
    for (int t = 0; t < THREADS; ++t)
        tasks.emplace_back([&ready] {
            ready.fetch_add(1);
            while (ready.load() < THREADS) std::this_thread::yield();
            for (int i = 0; i < PRINTS; ++i) consoleOutputHook("line\n");
        });
    for (std::thread& task : tasks) task.join();
    EXPECT_EQ(engStopAll.load(), 1);
    static std::string said;
    said.clear();
    ORVEX_SetErrorOutputHook([](const char* text) { said += text; });
    const bool first = consoleOutputCheck();
    ASSERT_EQ(dup2(saved, STDOUT_FILENO), STDOUT_FILENO);
    close(saved);
    std::clearerr(stdout);
    const bool second = consoleOutputCheck();
    ORVEX_SetErrorOutputHook(nullptr);
    ORVEX_ClearStopAll();
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    const std::string report = std::string("standard output: ") + std::strerror(ENOSPC);
    EXPECT_NE(said.find(report), std::string::npos) << said;
    EXPECT_EQ(said.find(report), said.rfind(report)) << said;
}

} // namespace

// The first SIGINT asks the run to stop; a second within two seconds, while nothing has honoured
// the first, ends torvex.
TEST(SecondInterrupt, EndsOnlyWhileTheFirstIsPendingAndWithinTwoSeconds) {
    constexpr int64_t S = 1'000'000'000;
    int64_t last = 0;
    EXPECT_FALSE(consoleSecondInterrupt(10 * S, &last, false)); // the first
    EXPECT_TRUE(consoleSecondInterrupt(11 * S, &last, true));
    EXPECT_FALSE(consoleSecondInterrupt(14 * S, &last, true)); // three seconds on: a first again
    EXPECT_FALSE(consoleSecondInterrupt(16 * S, &last, true)); // exactly two seconds: not within
    EXPECT_TRUE(consoleSecondInterrupt(16 * S + CONSOLE_SECOND_INTERRUPT_NS - 1, &last, true));
    EXPECT_FALSE(consoleSecondInterrupt(17 * S, &last, false)); // the first was honoured: a first again
}
