/*
 * Checks the text reporters end to end: what is formatted, how overlong text is shortened, and
 * which output receives it. The fixture gives each test a workspace and a folder, while
 * ErrorCapture collects the records and the error text. The tests compare these with the error
 * file, a separately named file or the engine log. The bounded copy and append helpers are tested
 * on their own, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/kstrappend.h"
#include "core/messages.h"
#include "state/enginelog.h"
#include "engine/orvex.h"
#include "errorcapture.h"

class MessagesTest : public ErrorReportTest {};

namespace {
// One engine-log line: a local time stamp ("2026-12-18 20:31:05", 19 characters), then tail.
bool isLogLine(const std::string& log, const std::string& tail) {
    const size_t stampLen = 19;
    // The length is checked first, which also makes the fixed positions below valid to read. Only
    // the separators of the stamp are checked, not its digits.
    if (log.size() != stampLen + tail.size() || log.compare(stampLen, tail.size(), tail) != 0) return false;
    return log[4] == '-' && log[7] == '-' && log[10] == ' ' && log[13] == ':' && log[16] == ':';
}

// The engine log as ORVEX_GlobalInit sets it up, in the test's folder, without the stream.
void logInto(const std::string& dir) {
    // The folder is passed with its closing slash, and the log file is later read from directly
    // inside it.
    engLogSetDefaults((dir + "/").c_str());
    ORVEX_SetLogStream(nullptr);
}
} // namespace

TEST_F(MessagesTest, ReportErrorfAndMessagef) {
    reportErrorf(ws.get(), "Warning: %s was compiled under version %d.%d.%d\n", "p", 14, 2, 0);
    // The reporter adds its own line end to the one in the format, hence the blank line.
    EXPECT_EQ(fileText(), "error : Warning: p was compiled under version 14.2.0\n\n");
    // Empties the captured records too, so the message below is record 0.
    clearOutputs();
    reportMessagef(ws.get(), "%d%%", 50);
    EXPECT_EQ(ErrorCapture::errorText, "50%\n");
    EXPECT_EQ(ErrorCapture::records.at(0).kind, 2);
}

// A text too long for the record keeps its start and its end (a long path's reason and the line
// end), one line of its own.
TEST_F(MessagesTest, OverlongFormattedTextIsFittedToTheMessageField) {
    // 5000 characters exceed the message field by themselves, so the cut must fall within the run
    // of z.
    std::string big(5000, 'z');
    reportErrorf(ws.get(), "Error in 'h5create': could not write file '%s': %s\n", big.c_str(), "Permission denied");
    reportMessagef(ws.get(), "next");
    ASSERT_EQ(ErrorCapture::records.size(), 2u);
    const std::string message = ErrorCapture::records[0].message;
    EXPECT_EQ(message.size(), size_t(ERR_TEXT_LEN - 1));
    EXPECT_EQ(message.rfind("Error in 'h5create': could not write file 'zzz", 0), 0u);
    EXPECT_NE(message.find(std::string("zzz") + KSTR_CUT_MARK + "zzz"), std::string::npos);
    const std::string end = "zzz': Permission denied\n";
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
    // The second report starts on a line of its own, because the shortened text kept its final
    // line end.
    EXPECT_EQ(ErrorCapture::errorText, "error : " + message + "\n" + "next\n");
}

// The fitted copy: whole when it fits, else both ends around the mark, never half a character.
TEST(KstrCopyFitted, KeepsBothEndsBetweenCharacters) {
    struct Row { size_t size; const char* src; const char* want; };
    // Of the size, one byte goes to the terminator and five to the mark. Size 12 leaves 6, three
    // for each end; size 13 leaves 7, and the odd one goes to the tail. In the two-byte row three
    // bytes per end would split a character, so each end keeps one whole character. Size 5 has no
    // room for text around the mark and gets a plain cut, and size 1 holds just the terminator.
    const Row rows[] = {
        {8, "abcdefg", "abcdefg"},
        {12, "abcdefghijklmnop", "abc[...]nop"},
        {13, "abcdefghijklmnop", "abc[...]mnop"},
        {12, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "\xc3\xa9[...]\xc3\xa9"}, // é: two bytes each
        {5, "abcdefgh", "abcd"},
        {1, "abc", ""},
    };
    for (const Row& r : rows) {
        char buf[32];
        kstrCopyFitted(buf, r.size, r.src);
        EXPECT_STREQ(buf, r.want) << r.size << " " << r.src;
    }
}

TEST_F(MessagesTest, ToFileReporters) {
    std::string other = dir + "/compile.err";
    reportErrorToFile(other.c_str(), 2, "WARNING: May use library definition of '%s'\n", "ols");
    reportMessageToFile(other.c_str(), "Undefined symbol", "x", "m.ovs", 4, 0, ERR_UNDEFINED);
    reportMessageToFile(other.c_str(), nullptr, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(readFile(other), "WARNING: May use library definition of 'ols'\n\n"
                               "error V0025 : Undefined symbol 'x'\n\tm.ovs, line 4\n"
                               "error : \n");
    EXPECT_EQ(fileText(), ""); // the workspace's file is not touched
}

TEST_F(MessagesTest, ErrorLogWritesUnchangedOrRefusesOverlongText) {
    ASSERT_EQ(setenv("TEMP", dir.c_str(), 1), 0);
    error_log(ws.get(), "%s", "line 3\n");
    error_log(ws.get(), "%s", "no end");
    EXPECT_EQ(fileText(), "line 3\nno end");
    EXPECT_EQ(ErrorCapture::errorText, "line 3\nno end");
    // The text reaches the file and the captured error text without making a record.
    EXPECT_TRUE(ErrorCapture::records.empty());

    clearOutputs();
    // 2046 characters is the longest text accepted here; one more is refused as a whole, not
    // shortened.
    std::string fits(2046, 'f');
    error_log(ws.get(), "%s", fits.c_str());
    EXPECT_EQ(fileText(), fits);

    clearOutputs();
    std::string tooLong(2047, 't');
    // Needed before the refused call, whose only trace is a line in the engine log.
    logInto(dir);
    error_log(ws.get(), "%s", tooLong.c_str());
    EXPECT_EQ(fileText(), "");
    std::string log = readFile(dir + "/mteng." + std::to_string(getpid()) + ".log");
    EXPECT_TRUE(isLogLine(log, " 0502 Buffer overwrite in error_log(), notify Tarnex Systems : ''\n")) << log;
    unsetenv("TEMP");
}

TEST_F(MessagesTest, EngLogfLineFormat) {
    ASSERT_EQ(setenv("TEMP", dir.c_str(), 1), 0);
    logInto(dir);
    engLogf("started %d", 3);
    std::string log = readFile(dir + "/mteng." + std::to_string(getpid()) + ".log");
    EXPECT_TRUE(isLogLine(log, " started 3\n")) << log;
    // The same text also goes to the captured error output, without the stamp and the line end.
    EXPECT_EQ(ErrorCapture::errorText, "started 3");
    unsetenv("TEMP");
}

TEST(KstrAppend, BoundsAndResults) {
    // Eight bytes hold 7 characters and the terminator. The result is 0 when the whole text went
    // in and 1 when it was cut or nothing fitted.
    char buf[8] = "";
    EXPECT_EQ(kstrAppendf(buf, sizeof buf, "%s", "abc"), 0);
    EXPECT_EQ(kstrAppendf(buf, sizeof buf, "%d", 1234), 0); // exactly fills 7 characters
    EXPECT_STREQ(buf, "abc1234");
    EXPECT_EQ(kstrAppendf(buf, sizeof buf, "x"), 1);          // full: unchanged
    EXPECT_STREQ(buf, "abc1234");

    char small[6] = "ab";
    EXPECT_EQ(kstrAppendf(small, sizeof small, "%s", "cdefgh"), 1);
    // Three of the six new characters fit: 2 + 3 + the terminator = 6.
    EXPECT_STREQ(small, "abcde");

    // Without a terminator there is no end to append to. The call fails but closes the buffer at
    // its last byte, giving up the 'd'.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(kstrAppendf(unterminated, sizeof unterminated, "x"), 1);
    EXPECT_EQ(unterminated[3], '\0');

    EXPECT_EQ(kstrAppendf(nullptr, 10, "x"), 1);
}
