// Output file, screen switch, printer spool and comlog: files as the writers leave them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "core/opcodes.h"
#include "files/io/filetable.h"
#include "output/outfile.h"
#include "output/outstatements.h"
#include "output/printengine.h"
#include "outtest_env.h"

namespace {

// Drives the output statements as the executor would, with small arrays of code words, and then
// reads back the files they leave. Every test gets its own temporary directory, and the name, open
// file, width and screen switch live in the shared state and workspace. The usual order is to set
// the name, open with RESET or ON, print, and close with OFF before reading the file. Screen text
// and error messages are collected in the strings out and err, which tests clear first when
// earlier text would get in the way.
struct Channels : OutputFixture {
    std::string dir;
    Channels() {
        // mkdtemp writes the final name over the X characters, so it needs a writable array and
        // not a string constant.
        char t[] = "/tmp/orvex-outtest-XXXXXX";
        dir = mkdtemp(t);
    }
    ~Channels() override {
        // A test that stops early can leave the file open, so it is closed before its directory is
        // removed.
        if (st->outputFile) outfileClose(ws, st);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    static std::string readFile(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void writeFile(const std::string& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    int32_t output(uint32_t sub) {
        uint32_t code[1] = {sub};
        // The statement reads its words through pc and moves it, so it gets the address of a local
        // pointer and the array stays as it was.
        const uint32_t* pc = code;
        return stmt_output(ws, st, stack, &freed, frame, top, &pc);
    }
    void printValue(const ValueCell& c) {
        push(c);
        uint32_t code[2] = {0, 0};
        const uint32_t* pc = code;
        // Printing takes the value off the stack, and the returned top replaces the old one so
        // that later calls start from the right place.
        top = printValues(ws, st, stack, &freed, frame, &pc, top, PRINT_ROUTE_SCREEN);
    }
    // Sets the output-file name through the file form with a string constant operand.
    void setName(const std::string& name) {
        // The layout is the form word, the string opcode, the length in 8-byte words (words 2 and
        // 3), the length in bytes (words 4 and 5) and then the text. The text starts at byte 24 of
        // 256, so a name can have at most 231 characters plus its terminator.
        alignas(8) uint32_t code[64] = {};
        code[0] = OUT_SUB_FILE;
        code[1] = OPC_STRCON_ORVEX;
        // The byte count includes the terminator and is rounded up to whole words: a name of 8
        // characters takes 9 bytes and so 2 words.
        uint64_t bytes = name.size() + 1, words = (bytes + 7) / 8;
        std::memcpy(&code[2], &words, 8);
        std::memcpy(&code[4], &bytes, 8);
        std::memcpy(&code[6], name.c_str(), bytes);
        const uint32_t* pc = code;
        ws->stackSize = TEST_STACK_CELLS - 1;
        EXPECT_EQ(stmt_output(ws, st, stack, &freed, frame, top, &pc), top);
        EXPECT_STREQ(st->outputFileName, name.c_str());
    }
};

TEST_F(Channels, ResetWritesTheFileWithCrLfLineEnds) {
    std::string path = dir + "/out.txt";
    writeFile(path, "old contents\n");
    setName(path);
    EXPECT_EQ(output(OUT_SUB_RESET), top);
    printValue(matCell(2, 1, {1, 2}));
    printValue(stringCell("\n"));
    EXPECT_EQ(output(OUT_SUB_OFF), top);
    // RESET has dropped the old contents. The matrix starts with a line end of its own, and the
    // last line end comes from the printed string.
    EXPECT_EQ(readFile(path), "\r\n       1.0000000 \r\n       2.0000000 \r\n");
    EXPECT_EQ(out, "\n       1.0000000 \n       2.0000000 \n"); // the screen: plain line ends
}

TEST_F(Channels, OnAppendsToAnExistingFile) {
    std::string path = dir + "/out.txt";
    writeFile(path, "kept\r\n");
    setName(path);
    EXPECT_EQ(output(OUT_SUB_ON), top);
    printValue(stringCell("more\n"));
    output(OUT_SUB_OFF);
    // ON keeps what the file held and writes after it; just the new "\n" is turned into "\r\n".
    EXPECT_EQ(readFile(path), "kept\r\nmore\r\n");
}

TEST_F(Channels, ScreenOffSilencesTheScreenNotTheFile) {
    std::string path = dir + "/out.txt";
    setName(path);
    output(OUT_SUB_RESET);
    uint32_t off[1] = {0}, status[1] = {SCREEN_STATUS};
    const uint32_t* pc = off;
    stmt_screen(ws, st, stack, &freed, frame, top, &pc);
    out.clear();
    printValue(stringCell("quiet\n"));
    EXPECT_EQ(out, "");
    pc = status;
    stmt_screen(ws, st, stack, &freed, frame, top, &pc);
    // The status line is written even though the screen is off, and asking for it doesn't switch
    // the screen back on.
    EXPECT_EQ(out, "Screen is off\n");
    EXPECT_EQ(ws->screenOn, 0);
    output(OUT_SUB_OFF);
    EXPECT_EQ(readFile(path), "quiet\r\n");
}

TEST_F(Channels, LineEndsBecomeCrLfAndRepeatedOnesStayApart) {
    std::string path = dir + "/o.txt";
    setName(path);
    output(OUT_SUB_RESET);
    EXPECT_EQ(outfileWrite(ws, st, st->outputFile, "a\n\n\nb", 0, 5), 1);
    // A line end that already has its "\r" is not given a second one. The write also goes on from
    // the unfinished line, so b and c stand together.
    EXPECT_EQ(outfileWrite(ws, st, st->outputFile, "c\r\nd", 0, 4), 1);
    output(OUT_SUB_OFF);
    EXPECT_EQ(readFile(path), "a\r\n\r\n\r\nbc\r\nd");
}

TEST_F(Channels, FieldThatWouldCrossTheWidthStartsANewLine) {
    std::string path = dir + "/w.txt";
    setName(path);
    st->outputWidth = 80;
    output(OUT_SUB_RESET);
    std::string line(75, 'x');
    outfileWrite(ws, st, st->outputFile, line.c_str(), 0, line.size());
    // 75 + 10 = 85 would pass the width of 80, so the whole field moves to the next line and the
    // first line is left at 75 characters without padding.
    outfileWrite(ws, st, st->outputFile, "0123456789", 1, 10);
    output(OUT_SUB_OFF);
    EXPECT_EQ(readFile(path), line + "\r\n0123456789");
}

TEST_F(Channels, LongTextBreaksAtTheWidthButNeverAt256) {
    std::string path = dir + "/b.txt";
    setName(path);
    st->outputWidth = 4;
    output(OUT_SUB_RESET);
    // With a width of 4 the ten characters split into 4, 4 and 2, and no line end follows the last
    // piece.
    outfileWrite(ws, st, st->outputFile, "abcdefghij", 0, 10);
    output(OUT_SUB_OFF);
    EXPECT_EQ(readFile(path), "abcd\r\nefgh\r\nij");
    // A width of 256 means no limit, so 600 characters stay on one line. The name is still set,
    // and RESET empties the file of the first half.
    st->outputWidth = 256;
    output(OUT_SUB_RESET);
    std::string big(600, 'q');
    outfileWrite(ws, st, st->outputFile, big.c_str(), 1, big.size());
    output(OUT_SUB_OFF);
    EXPECT_EQ(readFile(path), big);
}

TEST_F(Channels, StatusNamesTheFile) {
    setName(dir + "/s.txt");
    out.clear();
    output(OUT_SUB_STATUS);
    // Setting the name doesn't open the file, hence "closed".
    EXPECT_EQ(out, "Output file: " + dir + "/s.txt is closed\n");
}

TEST_F(Channels, UnopenableNameReportsCouldntOpen) {
    setName(dir + "/missing/dir/x.txt");
    err.clear();
    output(OUT_SUB_ON);
    // The parent directory doesn't exist, so the open fails, the handle stays 0 and the message
    // goes to the error text.
    EXPECT_EQ(st->outputFile, 0);
    EXPECT_NE(err.find("Couldn't open"), std::string::npos) << err;
}

TEST_F(Channels, RelativeNameIsMadeFull) {
    // The working directory belongs to the whole process and is restored at the end, or later
    // tests would run in a removed directory.
    char cwd[1024];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    {
        // The words are built by hand because setName() expects the stored name to equal the given
        // one, while here it must come back with the directory in front. "r.txt" and its
        // terminator take 6 bytes, which fit in one 8-byte word.
        alignas(8) uint32_t code[16] = {};
        code[0] = OUT_SUB_FILE;
        code[1] = OPC_STRCON_ORVEX;
        uint64_t bytes = 6, words = 1;
        std::memcpy(&code[2], &words, 8);
        std::memcpy(&code[4], &bytes, 8);
        std::memcpy(&code[6], "r.txt", 6);
        const uint32_t* pc = code;
        ws->stackSize = TEST_STACK_CELLS - 1;
        stmt_output(ws, st, stack, &freed, frame, top, &pc);
    }
    EXPECT_EQ(std::string(st->outputFileName), dir + "/r.txt");
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(Channels, ComlogOnWithoutANameFails) {
    uint32_t on[1] = {OUT_SUB_ON};
    const uint32_t* pc = on;
    out.clear();
    EXPECT_NE(stmt_comlog(ws, st, stack, &freed, frame, top, &pc), 0);
    EXPECT_EQ(out, "No command log file specified.\n");
}

TEST_F(Channels, PrinterTextWaitsInTheSpoolUntilAFlush) {
    std::string dev = dir + "/printer";
    // An ordinary empty file plays the printer, so what was sent to it can be read back.
    writeFile(dev, "");
    std::snprintf(ws->printerDevice, sizeof ws->printerDevice, "%s", dev.c_str());
    std::snprintf(ws->tmpPath, sizeof ws->tmpPath, "%s/", dir.c_str());
    lprintWrite(ws, st, "page\n", 0, 5);
    // Even a finished line stays in the spool; nothing reaches the device before the flush.
    EXPECT_EQ(readFile(dev), "");
    lprintWrite(ws, st, "tail", 0, 4);
    lprintFlush(ws, st);
    EXPECT_EQ(readFile(dev), "page\r\ntail");
    // After a successful flush the spool is closed and its pointer cleared.
    EXPECT_EQ(ws->printerSpool, nullptr);
}

TEST_F(Channels, FailedPrinterOpenKeepsTheSpool) {
    std::snprintf(ws->printerDevice, sizeof ws->printerDevice, "%s/none/printer", dir.c_str());
    std::snprintf(ws->tmpPath, sizeof ws->tmpPath, "%s/", dir.c_str());
    lprintWrite(ws, st, "x\n", 0, 2);
    err.clear();
    lprintFlush(ws, st);
    // The text has not been printed, so the spool stays open for another try.
    EXPECT_NE(ws->printerSpool, nullptr);
    EXPECT_NE(err.find("Failure opening printer for output"), std::string::npos);
    // The failed flush left the spool to its owner, so the test closes it, clears the pointer and
    // removes the file itself.
    std::fclose(ws->printerSpool);
    ws->printerSpool = nullptr;
    unlink(ws->spoolFileName);
}

TEST_F(Channels, BreakNotice) {
    out.clear();
    printBreakNotice(12);
    printBreakNotice(0);
    EXPECT_EQ(out, "\n<Break in line 12>\n\n<Break>\n");
}

} // namespace
