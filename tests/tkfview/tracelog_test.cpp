// The trace log: the enable file, the one level that Debug selects, and whole lines from many threads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "tkfstream.h"
#include "tracelog.h"

namespace {

// Drives a TraceLog against a fresh home folder and reads its log back as text to see which
// messages got through. SetUp makes the folder with a tmp subfolder, where the enable file and the
// log both live, and TearDown removes the lot. InitTrace takes the home path and a level that it
// can change in the caller's variable. Two tests read the log while the trace is still open, so
// they also need a message to be in the file once Trace has returned.
class TraceHome : public testing::Test {
protected:
    void SetUp() override {
        home = tkf::scratchFolder("tkf-trace");
        ASSERT_FALSE(home.empty());
        ::mkdir((home + "tmp").c_str(), 0700);
    }
    void TearDown() override { std::system(("rm -rf '" + home + "'").c_str()); }
    // A log that does not exist reads as an empty string here, so a test for its absence has to
    // ask stat instead.
    std::string log() const {
        std::ifstream in(home + "tmp/tkfviewtrace.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void traceBoth(TraceLog& t) {
        t.Trace(1, "001-001");
        t.Trace(2, "level two");
        t.CloseTrace();
    }
    std::string home;
};

TEST_F(TraceHome, NoLogWithoutDebugOrEnableFile) {
    TraceLog t;
    uint32_t debug = 0;
    t.InitTrace(home, debug);
    traceBoth(t);
    EXPECT_FALSE(t.active());
    struct stat st;
    EXPECT_NE(::stat((home + "tmp/tkfviewtrace.log").c_str(), &st), 0);
}

TEST_F(TraceHome, EnableFileTurnsOnLevelOne) {
    // The temporary stream is closed at the end of this statement, so the file is there before
    // InitTrace looks for it.
    std::ofstream(home + "tmp/traceinit.txt") << "";
    TraceLog t;
    uint32_t debug = 0;
    t.InitTrace(home, debug);
    EXPECT_EQ(debug, 1u);
    traceBoth(t);
    std::string text = log();
    EXPECT_NE(text.find("[ tkfview "), std::string::npos) << text;
    EXPECT_NE(text.find(": 001-001\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("level two"), std::string::npos);
    EXPECT_NE(text.find(": ~\n"), std::string::npos);
}

// The level is matched, not used as a threshold: with 2 the message of level 1 is left out.
TEST_F(TraceHome, DebugTwoTracesOnlyLevelTwo) {
    TraceLog t;
    uint32_t debug = 2;
    t.InitTrace(home, debug);
    traceBoth(t);
    std::string text = log();
    EXPECT_EQ(text.find("001-001"), std::string::npos);
    EXPECT_NE(text.find(": level two\n"), std::string::npos) << text;
}

TEST_F(TraceHome, LeadingLineFeedStartsAnEmptyLine) {
    TraceLog t;
    uint32_t debug = 1;
    t.InitTrace(home, debug);
    t.Trace(1, "\nafter a gap");
    std::string text = log();
    EXPECT_NE(text.find("]\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find(": after a gap\n"), std::string::npos);
}

TEST_F(TraceHome, LinesFromManyThreadsStayWhole) {
    constexpr int THREADS = 4, LINES = 50;
    TraceLog t;
    uint32_t debug = 1;
    t.InitTrace(home, debug);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&t] {
            for (int j = 0; j < LINES; ++j) t.Trace(1, "a line of the export thread");
        });
    for (auto& th : threads) th.join();
    std::istringstream lines(log());
    std::string l;
    int whole = 0;
    // The message is 27 characters long, and a counted line must be longer because a prefix comes
    // before it. Messages run together on one line count once at most, which would bring the total
    // below 4 * 50 = 200.
    while (std::getline(lines, l))
        if (l.size() > 27 && l.compare(l.size() - 27, 27, "a line of the export thread") == 0) ++whole;
    EXPECT_EQ(whole, THREADS * LINES);
}

} // namespace
