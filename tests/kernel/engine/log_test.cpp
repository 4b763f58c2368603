// The engine log's four line forms, its file and stream, and the per-thread last error.
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "state/enginelog.h"
#include "base/errortable.h"
#include "engine/engineerror.h"
#include "engine/orvex.h"
#include "engine_test_env.h"

namespace {
// Logs into a private file through the stream, returning the line(s) written.
struct StreamCapture {
    std::string path;
    FILE* f;
    FILE* savedStream;
    char savedFile[ORVEX_PATH_LEN];
    bool hadFile;
    StreamCapture(const char* tag) {
        path = testTempDir() + tag + ".stream";
        f = std::fopen(path.c_str(), "w+");
        savedStream = ORVEX_GetLogStream();
        hadFile = ORVEX_GetLogFile(savedFile) != nullptr;
        ORVEX_SetLogFile(nullptr, "a");
        ORVEX_SetLogStream(f);
    }
    std::string text() {
        std::fflush(f);
        return readWholeFile(path);
    }
    ~StreamCapture() {
        ORVEX_SetLogStream(savedStream);
        if (hadFile) ORVEX_SetLogFile(savedFile, "a");
        std::fclose(f);
    }
};

const std::string STAMP = "[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}";
} // namespace

TEST(EngineLog, LineFormsByNumberAndText) {
    struct Case {
        const char* name;
        int32_t number;
        const char* text;
        std::string pattern;
        std::string hook;
    };
    const Case cases[] = {
        {"neither", 0, nullptr, STAMP + "\n", ""},
        {"number only", 495, nullptr, STAMP + " 0495 Workspace inactive or corrupt :\n", ""},
        {"text only", 0, "plain detail", STAMP + " plain detail\n", "plain detail"},
        {"both", 486, "abc", STAMP + " 0486 Character argument too long : 'abc'\n", "abc"},
    };
    installCapturingErrorHook();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamCapture cap("forms");
        takeHookErrors();
        mtengLog(c.number, c.text);
        EXPECT_TRUE(std::regex_match(cap.text(), std::regex(c.pattern))) << cap.text();
        EXPECT_EQ(takeHookErrors(), c.hook);
    }
}

TEST(EngineLog, NoStreamNoFileOnlyCallsHook) {
    installCapturingErrorHook();
    FILE* saved = ORVEX_GetLogStream();
    char savedFile[ORVEX_PATH_LEN];
    ASSERT_NE(ORVEX_GetLogFile(savedFile), nullptr);
    ORVEX_SetLogStream(nullptr);
    ORVEX_SetLogFile(nullptr, "a");
    EXPECT_EQ(ORVEX_GetLogFile(savedFile + 0), nullptr);
    takeHookErrors();
    mtengLog(0, "only the hook");
    EXPECT_EQ(takeHookErrors(), "only the hook");
    ORVEX_SetLogStream(saved);
    EXPECT_EQ(ORVEX_SetLogFile(engineLogPath().c_str(), "a"), 0);
}

TEST(EngineLog, OverlongDetailIsCutAndLineStillEnds) {
    StreamCapture cap("long");
    std::string detail(5000, 'x');
    mtengLog(30, detail.c_str());
    std::string line = cap.text();
    EXPECT_EQ(line.size(), size_t(ENG_LOG_LINE_LEN - 1));
    EXPECT_EQ(line.back(), '\n');
}

TEST(EngineLog, SetLogFileInMissingFolderKeepsPreviousAndLogsThere) {
    std::string first = makeTestFolder("logs") + "first.log";
    ASSERT_EQ(ORVEX_SetLogFile(first.c_str(), "w"), 0);
    EXPECT_NE(readWholeFile(first).find("Starting system logging"), std::string::npos);
    std::string bad = testTempDir() + "no-such-folder/x.log";
    EXPECT_EQ(ORVEX_SetLogFile(bad.c_str(), "a"), 484);
    char now[ORVEX_PATH_LEN];
    ASSERT_NE(ORVEX_GetLogFile(now), nullptr);
    EXPECT_EQ(std::string(now), first);
    EXPECT_NE(readWholeFile(first).find("0484 Cannot open log file : '" + bad + "'"), std::string::npos);
    EXPECT_EQ(ORVEX_SetLogFile(std::string(ORVEX_PATH_LEN, 'a').c_str(), "a"), 484); // too long: refused
    EXPECT_EQ(ORVEX_SetLogFile(engineLogPath().c_str(), "a"), 0);
}

// A symbolic link is never followed: not when the log is set, not when a line is appended after
// the log file was swapped for a link; "w" starts the file afresh, "a+" appends.
TEST(EngineLog, LogFileNeverFollowsLinksAndModeDecidesTruncation) {
    std::string dir = makeTestFolder("loglinks");
    std::string victim = dir + "victim.txt", link = dir + "link.log", log = dir + "own.log";
    writeWholeFile(victim, "keep\n");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(ORVEX_SetLogFile(link.c_str(), "a"), 484);
    EXPECT_EQ(readWholeFile(victim), "keep\n");

    writeWholeFile(log, "old\n");
    ASSERT_EQ(ORVEX_SetLogFile(log.c_str(), "a+"), 0);
    EXPECT_EQ(readWholeFile(log).rfind("old\n", 0), 0u);
    ASSERT_EQ(ORVEX_SetLogFile(log.c_str(), "w"), 0);
    EXPECT_EQ(readWholeFile(log).find("old"), std::string::npos);

    ASSERT_EQ(::unlink(log.c_str()), 0);
    ASSERT_EQ(::symlink(victim.c_str(), log.c_str()), 0);
    mtengLog(0, "after the swap");
    EXPECT_EQ(readWholeFile(victim), "keep\n");
    EXPECT_EQ(ORVEX_SetLogFile(engineLogPath().c_str(), "a"), 0);
}

TEST(EngineErrors, ErrorTextRangeChecked) {
    char buf[ORVEX_ERROR_TEXT_LEN];
    EXPECT_STREQ(ORVEX_ErrorText(buf, ERR_WORKSPACE_INACTIVE_CORRUPT), "Workspace inactive or corrupt");
    EXPECT_STREQ(ORVEX_ErrorText(buf, 0), "");
    for (int32_t n : {-1, 739, 100000, INT32_MIN}) {
        std::snprintf(buf, sizeof buf, "junk");
        EXPECT_STREQ(ORVEX_ErrorText(buf, n), "") << n;
    }
    EXPECT_EQ(ORVEX_ErrorText(nullptr, ERR_NOMEM), nullptr);
}

TEST(EngineErrors, LastErrorPerThreadKeptUntilReplaced) {
    ORVEX_SetError(0);
    engSetError(ERR_WORKSPACE_INACTIVE_CORRUPT);
    char buf[ORVEX_PATH_LEN];
    ORVEX_GetHome(buf); // a successful call leaves the number alone
    EXPECT_EQ(ORVEX_GetError(), ERR_WORKSPACE_INACTIVE_CORRUPT);
    std::thread other([] { EXPECT_EQ(ORVEX_GetError(), 0); });
    other.join();
    EXPECT_EQ(ORVEX_SetError(0), ERR_WORKSPACE_INACTIVE_CORRUPT);
    EXPECT_EQ(ORVEX_GetError(), 0);
}
