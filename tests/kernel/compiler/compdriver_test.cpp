// The compile driver: text and file compiles, the result size and the driver's reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <unistd.h>

#include "compiler/compdriver.h"
#include "state/program.h"
#include "complisting.h"

namespace {

// Creates a uniquely named file, since mkstemp replaces the X's in place, and fills it by name in
// binary mode so that the line ends stay as given. The stream is a temporary, so its data is
// flushed and the file closed before the name is returned. The caller unlinks the file.
std::string writeSource(const std::string& text) {
    char name[] = "/tmp/orvex_comp_srcXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

TEST(Driver, EmptyTextIsOneAutostop) {
    CompSession s;
    EXPECT_EQ(s.compileText(""), 0);
    // Four bytes are one code word, the AUTOSTOP alone.
    EXPECT_EQ(s.cp->codeLength, 4);
    EXPECT_EQ(s.listingText(), "AUTOSTOP");
}

TEST(Driver, UnterminatedStringInAFileReports97) {
    CompSession s;
    std::string f = writeSource("x = 1;\ns = \"never closed;\n");
    EXPECT_NE(s.compileFile(f.c_str()), 0);
    ASSERT_EQ(s.errorNumbers(), (std::vector<int32_t>{97}));
    EXPECT_EQ(s.reports[0].line, 2);
    EXPECT_EQ(s.cp->codeLength, 0);
    unlink(f.c_str());
}

TEST(Driver, UnterminatedStringInTextReports97) {
    CompSession s;
    EXPECT_NE(s.compileText("s = \"never closed"), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{97}));
}

TEST(Driver, FileCompileMarksLinesAndEndsWithAutostop) {
    CompSession s;
    s.ws->lineNumbers = 1;
    std::string f = writeSource("x = 1;\n\ny = x\n + 2;\n");
    ASSERT_EQ(s.compileFile(f.c_str()), 0);
    EXPECT_EQ(s.listingText(), "T_FILE 1 1; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; T_LINE 3; MAT+OP_TARGET y; "
                               "MAT x; INTSCAL 2; PLUS; ASSIGN; AUTOSTOP");
    unlink(f.c_str());
}

TEST(Driver, CallsInAMarkedFileAreFollowedByTheirFileMark) {
    CompSession s;
    s.ws->lineNumbers = 1;
    s.declare("p", 8);
    std::string f = writeSource("\ny = p(1);\n");
    ASSERT_EQ(s.compileFile(f.c_str()), 0);
    EXPECT_EQ(s.listingText(), "T_FILE 1 1; T_LINE 2; MAT+OP_TARGET y; PROC p; INTSCAL 1; CALLPROC; T_FILE 1 2; "
                               "ASSIGN; AUTOSTOP");
    unlink(f.c_str());
}

TEST(Driver, ErrorsCarryFileAndLine) {
    CompSession s;
    std::string f = writeSource("x = 1;\ny = undefined1;\n");
    EXPECT_NE(s.compileFile(f.c_str()), 0);
    ASSERT_EQ(s.errorNumbers(), (std::vector<int32_t>{25}));
    EXPECT_EQ(s.reports[0].line, 2);
    EXPECT_NE(std::string(s.reports[0].name).find("orvex_comp_src"), std::string::npos);
    EXPECT_STREQ(s.reports[0].detail, "undefined1");
    unlink(f.c_str());
}

TEST(Driver, MissingMainFileIsError14) {
    CompSession s;
    EXPECT_EQ(s.compileFile("/nonexistent/dir/none.v"), 1);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{14}));
    EXPECT_EQ(s.cp->codeLength, 0);
}

TEST(Driver, OverlongFileStatementIsError6) {
    CompSession s;
    // One statement of more than STMT_MAX_FILE characters, with no semicolon before its end.
    std::string f = writeSource("x = " + std::string(STMT_MAX_FILE + 100, '1') + ";\n");
    EXPECT_NE(s.compileFile(f.c_str()), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{6}));
    unlink(f.c_str());
}

TEST(Driver, OnlyThreeMessagesAreWritten) {
    CompSession s;
    EXPECT_NE(s.compileText("y = u1; y = u2; y = u3; y = u4; y = u5"), 0);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{25, 25, 25}));
    // The counter goes on past the message limit: five undefined names count as 5 though three are
    // reported.
    EXPECT_EQ(s.cs->errorCount, 5);
}

TEST(Driver, CodeBufferGrowsDuringACompile) {
    CompSession s;
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "x = 1 + 2;";
    ASSERT_EQ(s.compileText(text.c_str()), 0);
    EXPECT_EQ(s.cp->codeSize, 2 * CODE_BUF_STEP);
    // A statement takes 40 bytes: 16 for the target with its aligned reference, 8 for each
    // INTSCAL, 4 each for PLUS and ASSIGN. As 40 is a multiple of 8, the padding is the same in
    // each repetition. With the AUTOSTOP that makes 1600004 bytes, more than one buffer step and
    // less than two.
    EXPECT_EQ(s.cp->codeLength, 40000LL * 40 + 4);
    std::vector<std::string> l = s.listing();
    EXPECT_EQ(l.back(), "AUTOSTOP");
    EXPECT_EQ(l[l.size() - 2], "ASSIGN");
}

} // namespace

namespace {

TEST(Driver, TextStatementsAreLoggedToTheLogFile) {
    CompSession s;
    std::string log = writeSource("");
    std::strncpy(s.ws->logFile, log.c_str(), sizeof s.ws->logFile - 1);
    ASSERT_EQ(s.compileText("  x = 1; y = x"), 0);
    std::ifstream f(log);
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Leading blanks are dropped and each statement is logged on its own line with a semicolon,
    // even the last one, which has none in the text.
    EXPECT_EQ(all, "x = 1;\ny = x;\n");
    unlink(log.c_str());
}

TEST(Driver, SourceFilesAreFoundOnTheSourcePath) {
    CompSession s;
    std::string f = writeSource("x = 1;");
    std::string dir = f.substr(0, f.rfind('/'));
    std::string base = f.substr(f.rfind('/') + 1);
    // An empty entry and a missing directory come first, so the search has to pass over both to
    // reach the file.
    std::string path = ";/nonexistent;" + dir;
    char* own = s.ws->srcPath; // the workspace's own list, given back below
    // The workspace borrows the buffer of `path`, which is destroyed before `s`; the old pointer
    // must be back before the test ends.
    s.ws->srcPath = path.data();
    EXPECT_EQ(s.compileFile(base.c_str()), 0);
    // A quoted absolute path is accepted as well.
    EXPECT_EQ(s.compileFile(("\"" + f + "\"").c_str()), 0);
    s.ws->srcPath = own;
    std::string tooLong(COMP_PATH_LEN + 10, 'n');
    EXPECT_EQ(s.compileFile(tooLong.c_str()), 1);
    unlink(f.c_str());
}

} // namespace

namespace {

// Noise from the language's own characters: every compile ends with a result, never a crash,
// and a compile that reported an error leaves no code.
TEST(Driver, NoiseNeverCrashes) {
    const char alphabet[] = "xab p(),[]{};:.'\"!~|$+-*/^<=>&@#01 9e\\";
    CompSession s;
    s.declare("x", 6);
    s.declare("a", 6);
    s.declare("b", 6);
    s.declare("p", 8);
    // A fixed seed makes each run produce the same 3000 texts, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int n = 0; n < 3000; ++n) {
        std::string t;
        // Lengths run from 1 to 40; the first is 1 + 12345 % 40 = 26.
        int len = 1 + int(seed % 40);
        for (int i = 0; i < len; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The upper bits are used because the low bits of such a generator repeat after short
            // periods. The -1 leaves out the terminating zero, which would cut the text short.
            t += alphabet[(seed >> 16) % (sizeof alphabet - 1)];
        }
        // Each text gets a new program and an empty report list, but the workspace with its
        // declared names stays.
        s.resetProgram();
        int32_t r = s.compileText(t.c_str());
        if (r != 0) EXPECT_EQ(s.cp->codeLength, 0) << t;
        else EXPECT_GT(s.cp->codeLength, 0) << t;
    }
}

} // namespace
