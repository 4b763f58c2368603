// orvexprof as a process on hand-made profile data files: the time accounting of calls and
// lines, both reports and their orders, the command line, and malformed records.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "toolrun.h"

namespace {

const std::string RULE = "==============================================================================\n";
const std::string DASHES = "------------------------------------------------------------------------------\n";
const std::string PROC_HEAD = "\n      exclusive       total           times       procedure\n"
                              "      time            time            called      name\n" + DASHES;
const std::string LINE_HEAD = "\n        time         count   line   file\n" + DASHES;

// An error two calls deep, closed at the main exit; a line of file id 0; head markers.
const std::string DEEP = "! file 1 a.src\n+ (main)  0\n. 0 9 1\n. 1 1 10\n. 1 2 20\n+ f 30\n. 1 5 30\n. 1 6 40\n"
                         "+ g 50\n. 1 8 50\n. 1 9 60\n- (main)  100\n";
// A procedure that calls itself once.
const std::string RECURSIVE = "! file 1 a.src\n+ (main)  0\n. 1 1 0\n+ r 10\n. 1 5 10\n. 1 6 20\n+ r 30\n. 1 5 30\n"
                              ". 1 7 40\n- r 50\n. 1 6 50\n- r 70\n. 1 1 70\n. 1 2 80\n- (main)  100\n";
// a and A (one procedure) call each other inside c, which calls neither again; r calls itself
// until the run stops.
const std::string MUTUAL = "+ (main)  0\n+ c 10\n+ a 20\n+ b 30\n+ A 40\n- A 50\n- b 60\n- a 70\n- c 80\n"
                           "+ r 85\n+ r 90\n- (main)  100\n";

struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
};

TEST(Orvexprof, ReportsAndCommandLine) {
    const std::vector<Case> cases = {
        {"both reports with headers",
         {{"deep.oxp", DEEP}},
         {"deep.oxp"},
         RULE + "   Program file:        a.src\n   Collector data file: deep.oxp\n" + RULE + PROC_HEAD +
             "      0.000050        0.000050             1      g\n"
             "      0.000030        0.000100             1      (main)\n"
             "      0.000020        0.000070             1      f\n" +
             LINE_HEAD +
             "      0.000050           1      9   a.src\n"
             "      0.000020           1      1   a.src\n" // equal keys keep file and line order
             "      0.000020           1      6   a.src\n"
             "      0.000010           1      2   a.src\n\n",
         "",
         0},
        {"recursion, no headers",
         {{"r.oxp", RECURSIVE}},
         {"-h", "r.oxp"},
         "      0.000060        0.000060             2      r\n"
         "      0.000040        0.000100             1      (main)\n"
         "      0.000040           1      6   a.src\n"
         "      0.000020           1      1   a.src\n"
         "      0.000020           1      2   a.src\n"
         "      0.000020           1      7   a.src\n",
         "",
         0},
        {"recursion: a total holds the outermost calls only, the caller's total holds them all",
         {{"m.oxp", MUTUAL}},
         {"-h", "-p", "m.oxp"},
         "      0.000030        0.000050             2      a\n"
         "      0.000020        0.000070             1      c\n"
         "      0.000020        0.000030             1      b\n"
         "      0.000015        0.000015             2      r\n"
         "      0.000015        0.000100             1      (main)\n",
         "",
         0},
        {"a later file record replaces the name; an exit naming another procedure; CR LF; unbound id",
         {{"x.oxp", "! file 1 old.src\r\n! file 1 new.src\r\n+ (main)  0\r\n. 1 1 0\r\n. 1 2 5\r\n+ f 10\r\n"
                    ". 3 4 10\r\n. 3 5 20\r\n- g 30\r\n. 1 2 30\r\n. 1 3 40\r\n- (main)  50\r\n"}},
         {"-h", "x.oxp"},
         "      0.000030        0.000050             1      (main)\n"
         "      0.000020        0.000020             0      g\n"
         "      0.000000        0.000000             1      f\n"
         "      0.000020           1      5   <file 3>\n" // from the entry to the return
         "      0.000015           1      2   new.src\n" // its visit goes on after the return
         "      0.000010           1      3   new.src\n"
         "      0.000005           1      1   new.src\n",
         "",
         0},
        {"-p a.oxp -l b.oxp: the second file gets both",
         {{"a.oxp", RECURSIVE}, {"b.oxp", RECURSIVE}},
         {"-h", "-p", "a.oxp", "-l", "b.oxp"},
         "      0.000060        0.000060             2      r\n"
         "      0.000040        0.000100             1      (main)\n"
         "      0.000060        0.000060             2      r\n"
         "      0.000040        0.000100             1      (main)\n"
         "      0.000040           1      6   a.src\n"
         "      0.000020           1      1   a.src\n"
         "      0.000020           1      2   a.src\n"
         "      0.000020           1      7   a.src\n",
         "",
         0},
        {"-sp pa: names ascending without case",
         {{"n.oxp", "+ (main)  0\n+ Beta 1\n- Beta 2\n+ alpha 3\n- alpha 4\n- (main)  9\n"}},
         {"-h", "-p", "-sp", "pa", "n.oxp"},
         "      0.000007        0.000009             1      (main)\n"
         "      0.000001        0.000001             1      alpha\n"
         "      0.000001        0.000001             1      Beta\n",
         "",
         0},
        {"-sl missing", {}, {"-sl"}, "", "Missing argument to: -sl\n", 1},
        {"-sl illegal: the file is not read",
         {{"run.oxp", RECURSIVE}},
         {"-sl", "tcflxy", "run.oxp"},
         "",
         "Illegal argument: -sl tcflxy\n",
         1},
        {"x.txt y.oxp: y is not read",
         {{"x.txt", RECURSIVE}, {"y.oxp", RECURSIVE}},
         {"x.txt", "y.oxp"},
         "",
         "Error: Incorrect file type: x.txt. orvexprof acts on files ending in .oxp created by profcollect.\n",
         1},
        {"RUN.OXP: the ending is compared with case",
         {{"RUN.OXP", RECURSIVE}},
         {"RUN.OXP"},
         "",
         "Error: Incorrect file type: RUN.OXP. orvexprof acts on files ending in .oxp created by profcollect.\n",
         1},
        {"-p alone", {}, {"-p"}, "", "", 0},
    };
    for (const Case& c : cases) {
        ToolDir d;
        for (const auto& [name, text] : c.files) d.write(name, text);
        const ToolResult r = d.run(ORVEXPROF_EXE, c.args);
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(r.status, c.status) << c.what;
    }
}

TEST(Orvexprof, NoArgumentGivesBannerAndUsage) {
    ToolDir d;
    const ToolResult r = d.run(ORVEXPROF_EXE, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("\nORVEX Profiler 25.0.1 (", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage: orvexprof [flags] profile_data_file ...\n"), std::string::npos);
    EXPECT_NE(r.err.find("       The default, with no flags is:  -pl -sp dep -sl dtf\n\n"), std::string::npos);
    EXPECT_EQ(r.out, "");
}

// The report's standard output on a full disk (a file-size limit of 0, SIGXFSZ ignored; standard
// error through a pipe) is a message and status 1.
TEST(Orvexprof, AFullDiskIsAMessageAndAFailure) {
    ToolDir d;
    d.write("deep.oxp", DEEP);
    const ToolResult r =
        d.run("/bin/bash", {"-c", std::string("set -o pipefail; (ulimit -f 0; trap '' XFSZ; exec ") + ORVEXPROF_EXE +
                                      " deep.oxp 2>&1 >report.txt) | cat >&2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "orvexprof: cannot write the report: " + std::string(std::strerror(EFBIG)) + "\n");
}

TEST(Orvexprof, MalformedRecordsAreRefusedWithTheirLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"+ (main)  0\n- f 3\n- (main)  4\n", "bad.oxp:3: exit record with no open call"},
        {"+ (main)  0\n+f 3\n", "bad.oxp:2: record without its blank after the kind"},
        {"+ (main)  0\n+ f\n", "bad.oxp:2: entry record without a name and a time"},
        {"+ (main)  0\n. 1\n", "bad.oxp:2: line record without its line and time"},
        {"+ (main)  0\n. 1 2\n", "bad.oxp:2: line record without its line and time"},
        {"! file x\n", "bad.oxp:1: file record without an id and a name"},
        {"+ (main)  0\n. 1 2 " + std::string(3000, '7') + "\n", "bad.oxp:2: record longer than 2047 characters"},
        {"! file 1 a.src\n. 1 1 5\n", "bad.oxp: no entry record: not a profile of a run"},
        {"+ (main)  0\n* proc f 1 2\n", "bad.oxp:2: procedure summary without its calls and times"},
        {"+ (main)  0\n* proc f -1 2 2\n", "bad.oxp:2: procedure summary without its calls and times"},
        {"+ (main)  0\n* proc f 1 2 2 x\n", "bad.oxp:2: procedure summary without its calls and times"},
        {"+ (main)  0\n* proc  1 2 2\n", "bad.oxp:2: procedure summary without a name"},
        {"+ (main)  0\n* line 1 2 3\n", "bad.oxp:2: line summary without its file, line, visits and time"},
        {"+ (main)  0\n* line 1 -2 3 4\n", "bad.oxp:2: line summary without its file, line, visits and time"},
    };
    for (const auto& [text, message] : cases) {
        ToolDir d;
        d.write("bad.oxp", text);
        const ToolResult r = d.run(ORVEXPROF_EXE, {"bad.oxp"});
        EXPECT_EQ(r.status, 1) << message;
        EXPECT_EQ(r.err, "orvexprof: " + message + "\n");
        EXPECT_EQ(r.out, "") << message;
    }
}

// orvexprof -h on a file of the text.
ToolResult reportOf(const ToolDir& d, const std::string& name, const std::string& text) {
    d.write(name, text);
    return d.run(ORVEXPROF_EXE, {"-h", name});
}

// The report of a file of the text, which must be that of a file of expected.
std::string sameReport(const ToolDir& d, const std::string& expected, const std::string& text) {
    const ToolResult e = reportOf(d, "expected.oxp", expected), r = reportOf(d, "text.oxp", text);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, e.out);
    return r.out;
}

// Visits that the collector folded into one record per line (its fourth field), and times written
// as "=" (the time of the record before), give the report of the records written out in full.
TEST(Orvexprof, FoldedLineVisitsAndRepeatedTimesReportAsTheFullRecords) {
    const std::string head = "! file 1 a.src\n+ (main)  0\n. 1 1 0\n. 1 2 10\n";
    const std::string unfolded = head + ". 1 3 10\n. 1 4 10\n. 1 3 10\n. 1 4 10\n. 1 3 10\n+ f 40\n. 1 8 40\n"
                                        ". 1 9 40\n- f 40\n. 1 3 40\n. 1 5 60\n- (main)  100\n";
    const std::string folded = head + ". 1 4 = 2\n. 1 3 10 3\n+ f 40\n. 1 8 =\n. 1 9 =\n- f =\n. 1 3 =\n. 1 5 60\n"
                                      "- (main)  100\n";
    ToolDir d;
    const std::string report = sameReport(d, unfolded, folded);
    EXPECT_NE(report.find("      0.000050           3      3   a.src\n"), std::string::npos) << report;
    for (const char* bad : {". 1 2 10 0\n", ". 1 2 10 x\n", ". 1 2 10 2 2\n"}) {
        d.write("b.oxp", head + bad);
        EXPECT_EQ(d.run(ORVEXPROF_EXE, {"b.oxp"}).err, "orvexprof: b.oxp:5: line record without its line and time\n")
            << bad;
    }
}

// The summary records of a run (each thread's sums, written where its run or task ends) give the
// report of the trace they sum; the sums of several threads add up.
TEST(Orvexprof, SummariesReportAsTheTraceTheySumAndThreadsAddUp) {
    const std::string summed = "! file 1 a.src\n+ (main)  0\n* proc r 2 60 60\n* line 1 1 1 20\n* line 1 2 1 20\n"
                               "* line 1 5 0 0\n* line 1 6 1 40\n* line 1 7 1 20\n* proc (main) 1 100 40\n- (main)  100\n";
    const std::string threads = "! file 1 a.src\n+ (main)  0\n* proc f 2 30 30\n* line 1 3 2 20\n* proc F 1 5 5\n"
                                "* line 1 3 1 7\n* line 1 9 0 4\n* proc g 1 50 20\n* proc f 1 30 30\n"
                                "* proc (main) 1 90 40\n- (main)  90\n";
    ToolDir d;
    sameReport(d, RECURSIVE, summed);
    const ToolResult m = reportOf(d, "threads.oxp", threads);
    EXPECT_EQ(m.err, "");
    EXPECT_EQ(m.out, "      0.000065        0.000065             4      f\n"
                     "      0.000040        0.000090             1      (main)\n"
                     "      0.000020        0.000050             1      g\n"
                     "      0.000027           3      3   a.src\n");
}

// A trace whose thread tasks' blocks interleave with each other and the run's own records: each
// task's calls, lines and "=" times are followed apart, so the calls of w, open at once in two
// tasks, both count in its total, and its line takes each task's time from entry to return.
TEST(Orvexprof, ThreadTaskBlocksAreFollowedApart) {
    const std::string text = "! file 1 a.src\n+ (main)  0\n. 1 1 0\n"
                             "* task 1\n. 1 5 100\n+ w =\n. 1 8 =\n. 1 9 110\n* task 0\n"
                             "* task 2\n. 1 5 105\n+ w =\n. 1 8 =\n. 1 9 108\n* task 0\n"
                             "* task 1\n- w 150\n. 1 5 =\n* task 0\n"
                             "* task 2\n- w 140\n. 1 5 =\n* task 0\n"
                             ". 1 2 200\n- (main)  300\n";
    ToolDir d;
    const ToolResult r = reportOf(d, "t.oxp", text);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "      0.000300        0.000300             1      (main)\n"
                     "      0.000085        0.000085             2      w\n"
                     "      0.000200           1      1   a.src\n"
                     "      0.000100           1      2   a.src\n"
                     "      0.000085           2      9   a.src\n"
                     "      0.000000           2      5   a.src\n");
    d.write("b.oxp", "+ (main)  0\n* task x\n- (main)  1\n");
    EXPECT_EQ(d.run(ORVEXPROF_EXE, {"b.oxp"}).err, "orvexprof: b.oxp:2: task record without its number\n");
}

// What a killed run leaves: no main exit record, perhaps half a record. The complete records are
// reported, the calls still open closed at the last time read, and the report says it ends early.
TEST(Orvexprof, CutShortProfileIsReportedUpToItsLastCompleteRecord) {
    const std::string complete = "! file 1 a.src\n+ (main)  0\n. 1 1 0\n+ outer 10\n. 1 5 10\n. 1 6 20\n+ inner 30\n"
                                 ". 1 9 30\n. 1 10 40\n- inner 60\n. 1 6 60\n. 1 7 70\n";
    const std::string report = "      0.000030        0.000060             1      outer\n"
                               "      0.000030        0.000030             1      inner\n"
                               "      0.000010        0.000070             1      (main)\n"
                               "      0.000030           1      6   a.src\n"
                               "      0.000030           1     10   a.src\n"
                               "      0.000010           1      1   a.src\n"
                               "      0.000000           1      7   a.src\n";
    const struct {
        const char* what;
        std::string tail;
        const char* reason;
    } cases[] = {
        {"at a record's end", "", "no main exit record"},
        {"inside a line record", ". 1 8", "its last record is cut short"},
        {"inside an exit record", "- out", "its last record is cut short"},
        {"inside the main exit record", "- (main)  9", "its last record is cut short"},
    };
    for (const auto& c : cases) {
        ToolDir d;
        d.write("cut.oxp", complete + c.tail);
        const ToolResult r = d.run(ORVEXPROF_EXE, {"-h", "cut.oxp"});
        EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, report) << c.what;
        EXPECT_EQ(r.err, std::string("orvexprof: cut.oxp: the profile ends early (") + c.reason +
                             "); the report covers its complete records\n")
            << c.what;
    }
}

} // namespace

// --help prints the banner and the usage on standard output and ends with 0; a flag letter
// that is none prints the usage on standard error and ends with 1, whatever follows it.
TEST(Orvexprof, HelpEndsWithZeroAndAnUnknownFlagWithOne) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* firstErr; // the start of standard error, "" none
    } cases[] = {
        {"--help", {"--help"}, 0, ""},
        {"an unknown letter", {"-q", "a.oxp"}, 1, "Unknown flag: -q\nUsage: orvexprof"},
        {"a known letter with an unknown one", {"-px"}, 1, "Unknown flag: -px\nUsage: orvexprof"},
        {"a lone dash", {"-"}, 1, "Unknown flag: -\nUsage: orvexprof"},
    };
    for (const auto& c : cases) {
        ToolDir d;
        const ToolResult r = d.run(ORVEXPROF_EXE, c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        const std::string& usage = c.status == 0 ? r.out : r.err;
        EXPECT_NE(usage.find("          --help     # print this text\n"), std::string::npos) << c.what << ": " << usage;
        EXPECT_EQ(r.err.rfind(c.firstErr, 0), 0u) << c.what << ": " << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "") << c.what;
        }
    }
}
