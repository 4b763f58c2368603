#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/errors.h"
#include "base/errortable.h"
#include "state/execstate.h"
#include "errorcapture.h"
#include "core/sourcefiles.h"

namespace {

formatted_error makeRecord(uint32_t num, int32_t kind, const char* msg, const char* detail,
                           const char* name, int32_t line, int32_t noQuotes = 0) {
    formatted_error r{};
    r.errnum = num;
    r.kind = kind;
    r.line = line;
    r.noQuotes = noQuotes;
    errCopyBounded(r.message, sizeof r.message, msg);
    errCopyBounded(r.detail, sizeof r.detail, detail);
    errCopyBounded(r.name, sizeof r.name, name);
    return r;
}

struct LineCase {
    const char* what;
    formatted_error rec;
    const char* workspaceLine; // writeKernelMessage
    const char* fileLine;      // writeKernelMessageToFile
};

} // namespace

class WriterTest : public ErrorReportTest {};

TEST_F(WriterTest, LinesOfBothWritersByteExact) {
    const LineCase cases[] = {
        {"error with quoted detail, file and line",
         makeRecord(36, 0, "Matrices are not conformable", "x", "prog.ovs", 12),
         "error V0036 : Matrices are not conformable 'x'\n\tprog.ovs, line 12\n",
         "error V0036 : Matrices are not conformable 'x'\n\tprog.ovs, line 12\n"},
        {"no line: empty second line, no file name",
         makeRecord(36, 0, "Matrices are not conformable", "x", "prog.ovs", 0),
         "error V0036 : Matrices are not conformable 'x'\n\n",
         "error V0036 : Matrices are not conformable 'x'\n\tprog.ovs\n"},
        {"unquoted detail after one blank",
         makeRecord(117, 0, "Invalid argument", ": rndn : 2nd input", "", 3, 1),
         "error V0117 : Invalid argument : rndn : 2nd input\n, line 3\n",
         "error V0117 : Invalid argument ': rndn : 2nd input', line 3\n"},
        {"percent signs are text, not formats",
         makeRecord(8, 0, "100%s %d done", "50%n%%", "a%s.ovs", 2),
         "error V0008 : 100%s %d done '50%n%%'\n\ta%s.ovs, line 2\n",
         "error V0008 : 100%s %d done '50%n%%'\n\ta%s.ovs, line 2\n"},
        {"empty table text keeps the prefix and the line ends",
         makeRecord(74, 0, "", "d", "", 0),
         "error V0074 :  'd'\n\n",
         "error V0074 :  'd'\n"},
        {"empty text and nothing else",
         makeRecord(74, 0, "", "", "", 0),
         "error V0074 : \n",
         "error V0074 : \n"},
        {"traceback line of the main program",
         makeRecord(0, 1, "", "", "prog.ovs", 7),
         "\tprog.ovs, Line 7 in  <main>\n",
         "\tprog.ovs, Line 7 in  <main>\n"},
        {"traceback line of a procedure",
         makeRecord(0, 1, "myproc", "", "lib.ovs", 40),
         "\tlib.ovs, Line 40 in myproc\n",
         "\tlib.ovs, Line 40 in myproc\n"},
        {"plain error without number",
         makeRecord(0, 0, "out of luck\n", "", "", 0),
         "error : out of luck\n\n",
         "error : out of luck\n\n"},
        {"plain information",
         makeRecord(0, 2, "note", "", "", 0),
         "note\n",
         "note\n"},
        {"warning with detail: nothing after the detail",
         makeRecord(17, 2, "WARNING: LOCAL outside of procedure", "q", "f.ovs", 5),
         "WARNING: LOCAL outside of procedure\n 'q'",
         "WARNING: LOCAL outside of procedure 'q'\n\tf.ovs, line 5\n"},
        {"continuation",
         makeRecord(0, 3, "more", "", "f.ovs", 9),
         " more\n\tf.ovs, line 9\n",
         "more\n\tf.ovs, line 9\n"},
        {"indented note",
         makeRecord(0, 4, "see", "d", "f.ovs", 9),
         "see\n 'd'",
         "\tsee 'd' f.ovs, line 9\n"},
        {"error without number but with a line",
         makeRecord(0, 0, "bad", "", "f.ovs", 1),
         "error : bad\n\tf.ovs, line 1\n",
         "error : bad\n\tf.ovs, line 1\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutputs();
        formatted_error rec = c.rec;
        writeKernelMessage(ws.get(), &rec);
        EXPECT_EQ(ErrorCapture::errorText, c.workspaceLine);
        EXPECT_EQ(fileText(), c.workspaceLine);
        ASSERT_EQ(ErrorCapture::records.size(), 1u);
        EXPECT_EQ(ErrorCapture::records[0].errnum, c.rec.errnum);
        EXPECT_STREQ(ErrorCapture::records[0].message, c.rec.message);

        clearOutputs();
        rec = c.rec;
        writeKernelMessageToFile(errFile.c_str(), &rec);
        EXPECT_EQ(ErrorCapture::errorText, c.fileLine);
        EXPECT_EQ(fileText(), c.fileLine);
        EXPECT_EQ(ErrorCapture::records.size(), 1u);
    }
}

TEST_F(WriterTest, ErrorFileIsAppendedLineByLine) {
    formatted_error a = makeRecord(0, 2, "one", "", "", 0);
    formatted_error b = makeRecord(0, 2, "two", "", "", 0);
    writeKernelMessage(ws.get(), &a);
    writeKernelMessage(ws.get(), &b);
    EXPECT_EQ(fileText(), "one\ntwo\n");
}

TEST_F(WriterTest, UnopenableErrorFileStillReachesTheHooks) {
    errCopyBounded(ws->errorFile, sizeof ws->errorFile, (dir + "/no/such/dir/err").c_str());
    formatted_error r = makeRecord(30, 0, errText(30), "", "", 0);
    writeKernelMessage(ws.get(), &r);
    EXPECT_EQ(ErrorCapture::errorText, "error V0030 : Insufficient memory\n\n");
    EXPECT_EQ(ErrorCapture::records.size(), 1u);
    writeKernelMessage(nullptr, &r); // no workspace: hooks only
    EXPECT_EQ(ErrorCapture::records.size(), 2u);
}

TEST_F(WriterTest, NoHooksInstalledDropsSilently) {
    engThreadSlots().errorOutput = nullptr;
    engThreadSlots().formattedError = nullptr;
    formatted_error r = makeRecord(30, 0, errText(30), "", "", 0);
    writeKernelMessage(ws.get(), &r);
    EXPECT_EQ(fileText(), "error V0030 : Insufficient memory\n\n");
}

TEST_F(WriterTest, UnterminatedRecordIsReadSafelyAndLinesAreBounded) {
    formatted_error r;
    std::memset(&r, 'A', sizeof r);
    r.errnum = 25;
    r.kind = 0;
    r.line = 4;
    r.noQuotes = 0;
    formatted_error copy = r;
    writeKernelMessage(ws.get(), &r);
    EXPECT_EQ(r.message[ERR_TEXT_LEN - 1], '\0');
    // the longest fields of a record make one whole line, its end kept
    const std::string whole = "error V0025 : " + std::string(ERR_TEXT_LEN - 1, 'A') + " '" +
                              std::string(ERR_TEXT_LEN - 1, 'A') + "'\n\t" + std::string(ERR_NAME_LEN - 1, 'A') +
                              ", line 4\n";
    EXPECT_LT(whole.size(), size_t(ERR_LINE_LEN));
    EXPECT_EQ(ErrorCapture::errorText, whole);
    EXPECT_EQ(fileText(), ErrorCapture::errorText);

    clearOutputs();
    writeKernelMessageToFile(errFile.c_str(), &copy);
    EXPECT_EQ(ErrorCapture::errorText.rfind("error V0025 : AAAA", 0), 0u);
    EXPECT_LT(ErrorCapture::errorText.size(), size_t(ERR_FILE_LINE_LEN));
    EXPECT_EQ(ErrorCapture::errorText.back(), '\n');
    EXPECT_EQ(fileText(), ErrorCapture::errorText);
}

TEST_F(WriterTest, LongestMessageKeepsItsDetailAndLineEnds) {
    std::string longMsg(3000, 'm');
    formatted_error r = makeRecord(36, 0, longMsg.c_str(), "detail", "f.ovs", 2);
    writeKernelMessage(ws.get(), &r);
    const std::string& line = ErrorCapture::errorText;
    EXPECT_NE(line.find(std::string(ERR_TEXT_LEN - 1, 'm') + " 'detail'\n\tf.ovs, line 2\n"), std::string::npos) << line;
}

// --- vmReportError and its wrappers -------------------------------------------------------

class ReporterTest : public ErrorReportTest {
protected:
    void SetUp() override {
        ErrorReportTest::SetUp();
        exec = std::make_unique<ExecState>();
        exec->ws = ws.get();
    }
    std::unique_ptr<ExecState> exec;
};

TEST_F(ReporterTest, Error25WithDetailAtLineZero) {
    int32_t counter = 0;
    EXPECT_EQ(vmRaiseError(exec.get(), nullptr, ERR_UNDEFINED, "x", 0, 0, "", 0, &counter), -1);
    EXPECT_EQ(ErrorCapture::errorText, "error V0025 : Undefined symbol 'x'\n\n");
    EXPECT_EQ(fileText(), ErrorCapture::errorText);
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    const formatted_error& r = ErrorCapture::records[0];
    EXPECT_EQ(r.errnum, uint32_t(ERR_UNDEFINED));
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.noQuotes, 0);
    EXPECT_STREQ(r.detail, "x");
}

TEST_F(ReporterTest, AtMostThreeReportsPerCounter) {
    int32_t counter = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(vmRaiseError(exec.get(), "p.ovs", ERR_INDEX_RANGE, nullptr, 0, 10 + i, "", 0, &counter), -1);
    EXPECT_EQ(counter, 5); // later reports are counted, not written
    EXPECT_EQ(ErrorCapture::records.size(), 3u);
    EXPECT_EQ(fileText(), "error V0058 : Index out of range\n\tp.ovs, line 10\n"
                          "error V0058 : Index out of range\n\tp.ovs, line 11\n"
                          "error V0058 : Index out of range\n\tp.ovs, line 12\n");
    int32_t nextRun = 0;
    vmRaiseError(exec.get(), "p.ovs", ERR_INDEX_RANGE, nullptr, 0, 20, "", 0, &nextRun);
    EXPECT_EQ(ErrorCapture::records.size(), 4u);
}

TEST_F(ReporterTest, ErrorZeroWritesNothingAndDoesNotCount) {
    int32_t counter = 0;
    EXPECT_EQ(vmRaiseError(exec.get(), "p.ovs", 0, "d", 0, 1, "", 0, &counter), -1);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(ErrorCapture::records.empty());
    EXPECT_EQ(fileText(), "");
}

TEST_F(ReporterTest, NumbersOutsideTheTableGiveAnEmptyMessage) {
    int32_t counter = 0;
    vmRaiseError(exec.get(), nullptr, 739, nullptr, 0, 0, "", 0, &counter);
    EXPECT_EQ(ErrorCapture::errorText, "error V0739 : \n");
    EXPECT_STREQ(ErrorCapture::records.at(0).message, "");
}

TEST_F(ReporterTest, WarningHasNoErrorPrefix) {
    int32_t counter = 0;
    vmRaiseWarning(exec.get(), "w.ovs", ERR_WARN_LOCAL_OUTSIDE_PROCEDURE, nullptr, 0, 3, "", 0, &counter);
    EXPECT_EQ(ErrorCapture::errorText, "WARNING: LOCAL outside of procedure\n");
    EXPECT_EQ(ErrorCapture::records.at(0).kind, ERR_KIND_INFO);
    EXPECT_EQ(ErrorCapture::records.at(0).line, 3);
}

TEST_F(ReporterTest, PositionRules) {
    struct Case {
        const char* what;
        const char* fileName;
        int32_t line;
        const char* srcFile;
        int32_t srcLine;
        int32_t wantLine;
        const char* wantName;
    };
    const Case cases[] = {
        {"current line and file", "cur.ovs", 5, "", 0, 5, "cur.ovs"},
        {"#srcline stands while the current line is 0", "cur.ovs", 0, "src.ovs", 9, 9, "src.ovs"},
        {"current line wins over #srcline", "cur.ovs", 5, "src.ovs", 9, 5, "cur.ovs"},
        {"current line without a place keeps #srcfile", nullptr, 5, "src.ovs", 9, 5, "src.ovs"},
        {"#srcline without #srcfile is ignored", nullptr, 0, "", 9, 0, ""},
        {"no position", nullptr, 0, nullptr, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearOutputs();
        int32_t counter = 0;
        vmRaiseError(exec.get(), c.fileName, ERR_NOT_CONFORMABLE, nullptr, 0, c.line, c.srcFile, c.srcLine, &counter);
        ASSERT_EQ(ErrorCapture::records.size(), 1u);
        EXPECT_EQ(ErrorCapture::records[0].line, c.wantLine);
        EXPECT_STREQ(ErrorCapture::records[0].name, c.wantName);
    }
}

TEST_F(ReporterTest, OverlongNameAndDetailAreCut) {
    std::string name(5000, 'n');
    std::string detail(5000, 'd');
    int32_t counter = 0;
    vmReportError(exec.get(), name.c_str(), ERR_NOT_CONFORMABLE, detail.c_str(), 0, 0, 1, nullptr, 0, &counter, 0);
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    const formatted_error& r = ErrorCapture::records[0];
    EXPECT_EQ(std::strlen(r.name), size_t(ERR_NAME_LEN - 1));
    EXPECT_EQ(std::strlen(r.detail), size_t(ERR_TEXT_LEN - 1));
    EXPECT_EQ(r.noQuotes, 1);
    EXPECT_LE(ErrorCapture::errorText.size(), size_t(ERR_LINE_LEN - 1));
}

TEST_F(ReporterTest, InternalErrorLine) {
    EXPECT_EQ(vmInternalError(ws.get(), 7), -1);
    EXPECT_EQ(fileText(), "error : Internal executer error 7\n\n");
}

TEST_F(ReporterTest, FileIdNamesTheRegisteredFile) {
    ws->sourceFiles = srcFileTableCreate();
    int32_t id = srcFileRegister(ws->sourceFiles, "/home/u/prog.ovs");
    int32_t counter = 0;
    vmRaiseError(exec.get(), nullptr, ERR_NOT_CONFORMABLE, "", id, 4, "", 0, &counter);
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    EXPECT_STREQ(ErrorCapture::records[0].name, "/home/u/prog.ovs");
    EXPECT_EQ(ErrorCapture::records[0].line, 4);
    clearOutputs();
    vmRaiseError(exec.get(), nullptr, ERR_NOT_CONFORMABLE, "", id + 1, 4, "", 0, &counter); // unknown id: no name
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    EXPECT_STREQ(ErrorCapture::records[0].name, "");
    srcFileTableFree(ws->sourceFiles);
    ws->sourceFiles = nullptr;
}
