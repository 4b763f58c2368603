// profcollect as a process: its collector files parsed record by record (times left out where
// they vary), the numbering of files, and the runs that write none.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "faultchild.h"
#include "toolrun.h"

namespace {

struct Record {
    char kind;
    std::string text; // what follows the kind, the time (and a line record's count) left out
    double time;
    long visits = 1;  // a line record's count of visits folded into it
};

// Every line of a collector file as a record, the marks of thread tasks' blocks left out; a line
// that is not one fails the test. A time "=" is that of the record before.
std::vector<Record> parse(const std::string& file) {
    std::vector<Record> out;
    std::istringstream in(file);
    std::string line;
    double last = 0;
    while (std::getline(in, line)) {
        if (line.rfind("* task ", 0) == 0) continue;
        EXPECT_GE(line.size(), 3u) << line;
        if (line.size() < 3) continue;
        const char kind = line[0];
        EXPECT_EQ(line[1], ' ') << line;
        if (kind == '!') {
            out.push_back({kind, line.substr(2), 0});
            continue;
        }
        long visits = 1;
        size_t blank = line.rfind(' ');
        if (kind == '.' && std::count(line.begin(), line.end(), ' ') == 4) { // ". file line time count"
            visits = std::stol(line.substr(blank + 1));
            EXPECT_GT(visits, 1) << line;
            line.erase(blank);
            blank = line.rfind(' ');
        }
        std::string text = line.substr(2, blank - 2);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        size_t used = 1;
        const std::string time = line.substr(blank + 1);
        const double t = time == "=" ? last : std::stod(time, &used); // "=": the time of the record before
        EXPECT_EQ(used, time.size()) << line;
        last = t;
        EXPECT_TRUE(kind == '+' || kind == '-' || kind == '.') << line;
        out.push_back({kind, text, t, visits});
    }
    return out;
}

// The records without times, one per line, as "+ name", "- name", ". file line", "! file ...".
std::string shape(const std::vector<Record>& records) {
    std::string s;
    for (const Record& r : records) s += std::string(1, r.kind) + " " + r.text + "\n";
    return s;
}

class Collector : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("ORVEX_PROFILE_TRACE"); }
    ToolResult run(const std::vector<std::string>& args, const std::string& input = "") {
        std::vector<std::string> all{"-nb"};
        all.insert(all.end(), args.begin(), args.end());
        return d.run(PROFCOLLECT_EXE, all, input);
    }
    std::string records(const std::string& name) { return d.relative(shape(parse(d.read(name)))); }
    ToolDir d;
};

// The trace form a user asks for: every line visit, call and return a record in execution order.
class CollectorTrace : public Collector {
protected:
    void SetUp() override { setenv("ORVEX_PROFILE_TRACE", "1", 1); }
    void TearDown() override { unsetenv("ORVEX_PROFILE_TRACE"); }
};

TEST_F(CollectorTrace, ProgramsAndTheirRecords) {
    struct Case {
        const char* program;
        const char* records;
    } cases[] = {
        {"x = 1;\nprint x;\n", // calls nothing
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 2\n- (main)\n"},
        {"proc (1) = f(n);\n  if n > 1; retp(f(n-1)); endif;\n  retp(1);\nendp;\ny = f(2);\n", // self-calling
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 5\n+ f\n. 1 1\n. 1 2\n+ f\n. 1 1\n. 1 2\n. 1 3\n- f\n"
         ". 1 2\n- f\n. 1 5\n- (main)\n"},
        {"proc (1) = c(x); retp(ones(2,2)*ones(3,3)); endp;\nproc (1) = b(x); retp(c(x)); endp;\n"
         "proc (1) = a(x); retp(b(x)); endp;\ny = a(1);\n", // an error three calls deep
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 2\n. 1 3\n. 1 4\n+ a\n. 1 3\n+ b\n. 1 2\n+ c\n. 1 1\n- (main)\n"},
        {"proc (1) = f(x); retp(x); endp;\nproc (1) = g(&h);\n  local h:proc;\n  retp(h(1, 2));\nendp;\n"
         "y = g(&f);\n", // a call failing its count check after its entry
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 2\n. 1 6\n+ g\n. 1 2\n. 1 3\n. 1 4\n+ f\n- (main)\n"},
        {"fn sq(x) = x*x;\ny = sq(2) +\n  sq(3);\n", // fn records, the calling line repeated
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 2\n+ sq\n. 1 1\n- sq\n. 1 2\n+ sq\n. 1 1\n- sq\n. 1 2\n- (main)\n"},
        {"proc (0) = s();\n  stop;\nendp;\ns();\nprint 1;\n", // stop inside a procedure
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n. 1 4\n+ s\n. 1 1\n. 1 2\n- (main)\n"},
        {"#linesoff\nproc (1) = f(x);\n  retp(x);\nendp;\ny = f(1);\n", // line numbering off: the file's first marker only
         "! file 1 <D>/p.ovs\n+ (main)\n. 1 1\n+ f\n- f\n- (main)\n"},
    };
    for (const Case& c : cases) {
        ToolDir fresh;
        fresh.write("p.ovs", c.program);
        const ToolResult r = fresh.run(PROFCOLLECT_EXE, {"-nb", "-b", "p.ovs"}, "");
        EXPECT_NE(r.out.find("\nCollector data file: orvexprof_0001.oxp\n\n"), std::string::npos) << c.program;
        const std::vector<Record> recs = parse(fresh.read("orvexprof_0001.oxp"));
        EXPECT_EQ(fresh.relative(shape(recs)), c.records) << c.program;
        ASSERT_GE(recs.size(), 2u);
        const Record& main = recs[recs[0].kind == '!' ? 1 : 0];
        EXPECT_LT(main.time, 1e6) << "the main entry is at the clock's start";
        EXPECT_GE(recs.back().time, main.time);
    }
}

// Visits within one tick of the clock are folded into one record per line with their count.
TEST_F(CollectorTrace, LoopGivesOneLineVisitPerPass) {
    d.write("p.ovs", "s = 0;\nfor i(1, 1000, 1);\n  s = s + i;\nendfor;\nprint s;\n");
    run({"-b", "p.ovs"});
    long body = 0, records = 0;
    for (const Record& r : parse(d.read("orvexprof_0001.oxp")))
        if (r.kind == '.' && r.text == "1 3") body += r.visits, ++records;
    EXPECT_EQ(body, 1000);
    EXPECT_LT(records, 1000);
}

// Records are held and written in large blocks, not a stream buffer at a time (the write calls
// of the run, as the shell that reaped profcollect counts them), and their times never go back.
TEST_F(CollectorTrace, RecordsReachTheFileInLargeBlocks) {
    d.write("p.ovs", "proc (1) = f(x);\n  retp(x + 1);\nendp;\ns = 0;\nfor i(1, 50000, 1);\n  s = f(s);\nendfor;\n");
    const ToolResult r = d.run("/bin/sh", {"-c", std::string(PROFCOLLECT_EXE) + " -nb -b p.ovs >/dev/null; cat /proc/$$/io"});
    ASSERT_EQ(r.status, 0) << r.err;
    long long writes = -1;
    std::istringstream io(r.out);
    for (std::string key; io >> key;)
        if (key == "syscw:") io >> writes;
    const std::vector<Record> recs = parse(d.read("orvexprof_0001.oxp"));
    ASSERT_GT(recs.size(), 200000u);
    EXPECT_LT(writes, 40) << "write calls for " << d.read("orvexprof_0001.oxp").size() << " bytes";
    for (size_t i = 1; i < recs.size(); ++i)
        ASSERT_GE(recs[i].time, recs[i - 1].time) << "record " << i;
}

TEST_F(CollectorTrace, ExpressionPathWithBlanksAndRunStatement) {
    run({"-b", "-e", "x = 2; print x;"});
    EXPECT_EQ(records("orvexprof_0001.oxp"), "+ (main)\n- (main)\n"); // no file registered, no marker

    d.write("in ner.ovs", "z = 5;\nprint z;\n");
    d.write("outer.ovs", "x = 1;\nrun \"in ner.ovs\";\n");
    run({"-b", "outer.ovs"});
    EXPECT_EQ(records("orvexprof_0002.oxp"), "! file 1 <D>/outer.ovs\n+ (main)\n. 1 1\n. 1 2\n"
                                             "! file 2 <D>/in ner.ovs\n! file 1 <D>/outer.ovs\n. 2 1\n. 2 2\n"
                                             "- (main)\n");
}

TEST_F(CollectorTrace, NumberingAndPromptStatements) {
    d.write("orvexprof_0001.oxp", "kept");
    d.write("orvexprof_0003.oxp", "kept too");
    d.write("p.ovs", "x = 1;\n");
    run({"-b", "p.ovs"});
    EXPECT_TRUE(d.exists("orvexprof_0002.oxp"));
    EXPECT_EQ(d.read("orvexprof_0001.oxp"), "kept");
    EXPECT_EQ(d.read("orvexprof_0003.oxp"), "kept too");

    // Two statements, each its own file; one that does not compile takes no number.
    const ToolResult r = run({}, "x = 1;\n\ny = ;\n\nprint x;\n\nquit\n");
    EXPECT_NE(r.out.find("Compile error for command: \"y = ;\""), std::string::npos) << r.out;
    EXPECT_EQ(records("orvexprof_0004.oxp"), "+ (main)\n- (main)\n");
    EXPECT_EQ(records("orvexprof_0005.oxp"), "+ (main)\n- (main)\n");
    EXPECT_FALSE(d.exists("orvexprof_0006.oxp"));
}

TEST_F(Collector, UnwritableFolderRefusesTheRun) {
    d.write("p.ovs", "print \"ran\";\n");
    // /proc takes no new file, whoever runs the test.
    const ToolResult r = d.run(PROFCOLLECT_EXE, {"-nb", "-x", "-b", d.path() + "/p.ovs"}, "", "/proc");
    EXPECT_EQ(r.status, 15);
    EXPECT_NE(r.out.find("Can't create profiler data file"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ran"), std::string::npos) << "the program does not run";
}

// Every write of the profile fails as on a full disk (strace's fault injection on that file): the
// run says the profile is truncated and fails.
TEST_F(Collector, AFullDiskIsAMessageAndAFailure) {
    const char* strace = "/usr/bin/strace";
    if (access(strace, X_OK) != 0 || d.run(strace, {"-f", "-qq", "-o", "/dev/null", "/bin/true"}).status != 0)
        GTEST_SKIP() << "strace cannot trace here";
    d.write("p.ovs", "i = 0;\ndo while i < 20000;\n  i = i + 1;\nendo;\nprint i;\n");
    faultChildrenWithoutLeakCheck();
    const ToolResult r = d.run(strace, {"-f", "-qq", "-o", "/dev/null", "-P", d.path() + "/orvexprof_0001.oxp", "-e",
                                        "inject=write:error=ENOSPC", PROFCOLLECT_EXE, "-nb", "-x", "-b", "p.ovs"});
    EXPECT_EQ(r.status, 15);
    EXPECT_NE(r.err.find("Profile data file orvexprof_0001.oxp is truncated: "), std::string::npos) << r.err;
}

// Each task's records stand in blocks of their own, "* task K" to "* task 0", so that a reader
// follows every thread apart; the run's own records are outside them.
TEST_F(CollectorTrace, ThreadTasksWriteWholeRecords) {
    d.write("p.ovs", "proc (1) = f(x);\n  retp(x+1);\nendp;\ns = zeros(4,1);\nthreadfor i(1, 4, 1);\n"
                     "  s[i] = f(i);\nthreadendfor;\nprint s;\n");
    run({"-b", "p.ovs"});
    const std::string text = d.read("orvexprof_0001.oxp");
    const std::vector<Record> recs = parse(text); // every line one record
    int entries = 0, exits = 0;
    for (const Record& r : recs) {
        entries += r.kind == '+' && r.text == "f";
        exits += r.kind == '-' && r.text == "f";
    }
    EXPECT_EQ(entries, 4);
    EXPECT_EQ(exits, 4);
    EXPECT_EQ(recs.back().text, "(main)");
    std::istringstream in(text);
    std::string task = "0";
    std::vector<std::string> tasks;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("* task ", 0) == 0) {
            const std::string k = line.substr(7);
            EXPECT_TRUE((task == "0") != (k == "0")) << "a block begins and ends: " << line;
            task = k;
            if (k != "0") tasks.push_back(k);
        } else if (line.rfind("+ f ", 0) == 0 || line.rfind("- f ", 0) == 0) {
            EXPECT_NE(task, "0") << "a task's call in its block";
        } else if (line[0] == '+' || line[0] == '-') {
            EXPECT_EQ(task, "0") << line;
        }
    }
    EXPECT_EQ(task, "0");
    std::sort(tasks.begin(), tasks.end());
    EXPECT_EQ(tasks, (std::vector<std::string>{"1", "2", "3", "4"}));
}

struct ReportRow {
    std::string name;
    double total;
    std::string called;
};

// The procedure report of orvexprof on the run's profile, in ascending order of name.
std::vector<ReportRow> procedureReport(ToolDir& d, const char* profile) {
    const ToolResult r = d.run(ORVEXPROF_EXE, {"-p", "-h", "-sp", "pa", profile});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::vector<ReportRow> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        double excl = 0;
        ReportRow row;
        f >> excl >> row.total >> row.called >> row.name;
        rows.push_back(row);
    }
    return rows;
}

TEST_F(Collector, ProfiledRunReportedByOrvexprof) {
    d.write("p.ovs", "proc (1) = sq(x);\n  retp(x*x);\nendp;\nproc (1) = sum3();\n  retp(sq(1)+sq(2)+sq(3));\nendp;\n"
                     "s = 0;\nfor i(1, 5, 1);\n  s = s + sum3();\nendfor;\nprint s;\n");
    run({"-b", "p.ovs"});
    std::vector<std::pair<std::string, std::string>> rows; // name, times called
    for (const ReportRow& r : procedureReport(d, "orvexprof_0001.oxp")) rows.emplace_back(r.name, r.called);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{{"(main)", "1"}, {"sq", "15"}, {"sum3", "5"}}));
}

// A procedure calling itself 242785 times within one call of its caller: its total is the time
// of its outermost call, within its caller's total and the run's. The run is long enough to show
// in microseconds however rarely a busy machine lets the profile's ticker run.
TEST_F(Collector, RecursiveTotalWithinItsCaller) {
    d.write("p.ovs", "proc (1) = fib(n);\n  if n < 2; retp(n); endif;\n  retp(fib(n-1) + fib(n-2));\nendp;\n"
                     "proc (1) = top(n);\n  retp(fib(n));\nendp;\nprint top(25);\n");
    run({"-b", "p.ovs"});
    const std::vector<ReportRow> rows = procedureReport(d, "orvexprof_0001.oxp");
    ASSERT_EQ(rows.size(), 3u);
    const ReportRow &main = rows[0], &fib = rows[1], &top = rows[2];
    EXPECT_EQ(main.name + " " + fib.name + " " + top.name, "(main) fib top");
    EXPECT_EQ(fib.called, "242785");
    EXPECT_EQ(top.called, "1");
    EXPECT_GT(fib.total, 0);
    EXPECT_LE(fib.total, top.total);
    EXPECT_LE(top.total, main.total);
}

// The report without its times: "called name" and "count line file" rows, sorted; and the sum of
// the exclusive times against the run's total, in seconds.
struct Counts {
    std::vector<std::string> rows;
    double exclusiveSum = 0;
    double mainTotal = 0;
};

Counts reportCounts(const ToolDir& d, const std::string& profile) {
    const ToolResult r = d.run(ORVEXPROF_EXE, {"-h", profile});
    EXPECT_EQ(r.status, 0) << r.err;
    Counts c;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<std::string> w;
        for (std::string x; f >> x;) w.push_back(x);
        if (w.size() == 4 && w[1].find('.') != std::string::npos) { // a procedure: exclusive total called name
            c.rows.push_back(w[2] + " " + w[3]);
            c.exclusiveSum += std::stod(w[0]);
            if (w[3] == "(main)") c.mainTotal = std::stod(w[1]);
        } else if (w.size() == 4) { // a line: time count line file
            c.rows.push_back(w[1] + " " + w[2] + " " + d.relative(w[3]));
        }
    }
    std::sort(c.rows.begin(), c.rows.end());
    return c;
}

// The default profile sums each procedure and line where the run ends: the same counts as the
// trace of the same run, the time of every procedure adding up to the run's, and no record of a
// single visit or call.
TEST_F(Collector, SummedProfilesCountAsTheTraceAndAddUpToTheRun) {
    d.write("inner.ovs", "proc (1) = inner(x);\n  retp(x + 1);\nendp;\nq = inner(2);\n");
    const char* programs[] = {
        // recursion under a caller, and a loop calling a procedure and a function
        "proc (1) = fib(n);\n  if n < 2; retp(n); endif;\n  retp(fib(n-1) + fib(n-2));\nendp;\n"
        "proc (1) = top(n);\n  retp(fib(n));\nendp;\nfn sq(x) = x*x;\ns = 0;\nfor i(1, 300, 1);\n"
        "  s = s + sq(i) +\n    top(3);\nendfor;\nprint top(12);\n",
        // an error three calls deep
        "proc (1) = c(x); retp(ones(2,2)*ones(3,3)); endp;\nproc (1) = b(x); retp(c(x)); endp;\n"
        "proc (1) = a(x); retp(b(x)); endp;\ny = a(1);\n",
        // stop inside a procedure; a call failing its count check after its entry
        "proc (0) = s();\n  stop;\nendp;\nproc (1) = f(x); retp(x); endp;\nproc (1) = g(&h);\n"
        "  local h:proc;\n  retp(h(1));\nendp;\ny = g(&f);\ns();\n",
        "proc (1) = f(x); retp(x); endp;\nproc (1) = g(&h);\n  local h:proc;\n  retp(h(1, 2));\nendp;\n"
        "y = g(&f);\n",
        // a run statement: the nested program's lines and calls within the run
        "x = 1;\nrun \"inner.ovs\";\nprint x;\n",
    };
    for (const char* program : programs) {
        d.write("p.ovs", program);
        for (const char* f : {"orvexprof_0001.oxp", "orvexprof_0002.oxp"}) std::remove((d.path() + "/" + f).c_str());
        run({"-b", "p.ovs"});
        setenv("ORVEX_PROFILE_TRACE", "1", 1);
        run({"-b", "p.ovs"});
        unsetenv("ORVEX_PROFILE_TRACE");
        const std::string summed = d.read("orvexprof_0001.oxp");
        std::istringstream lines(summed);
        int singles = 0;
        for (std::string line; std::getline(lines, line);)
            singles += line.rfind(". ", 0) == 0 || line.rfind("+ ", 0) == 0 || line.rfind("- ", 0) == 0;
        EXPECT_EQ(singles, 2) << "the main records only: " << summed;
        const Counts s = reportCounts(d, "orvexprof_0001.oxp"), t = reportCounts(d, "orvexprof_0002.oxp");
        EXPECT_EQ(s.rows, t.rows) << program;
        EXPECT_FALSE(s.rows.empty()) << program;
        EXPECT_NEAR(s.exclusiveSum, s.mainTotal, 1e-6 * double(s.rows.size())) << program;
    }
}

// A long loop writes the profile of a short one: one record per procedure and line.
TEST_F(Collector, TheProfileGrowsWithTheProgramNotItsRunTime) {
    const auto size = [this](int passes) {
        d.write("p.ovs", "proc (1) = f(x);\n  retp(x + 1);\nendp;\ns = 0;\nfor i(1, " + std::to_string(passes) +
                             ", 1);\n  s = f(s);\nendfor;\n");
        std::remove((d.path() + "/orvexprof_0001.oxp").c_str());
        run({"-b", "p.ovs"});
        return d.read("orvexprof_0001.oxp").size();
    };
    const size_t few = size(10), many = size(200000);
    EXPECT_GT(few, 0u);
    EXPECT_LE(many, few + 128) << "longer counts and times only";
}

// Every thread task sums its own records and writes them where it ends; the report adds them up.
TEST_F(Collector, ThreadTasksAreSummedEachAndAddedUp) {
    d.write("p.ovs", "proc (1) = f(x);\n  retp(x+1);\nendp;\ns = zeros(4,1);\nthreadfor i(1, 4, 1);\n"
                     "  s[i] = f(f(i));\nthreadendfor;\nprint s;\n");
    run({"-b", "p.ovs"});
    const std::string text = d.read("orvexprof_0001.oxp");
    size_t tasks = 0;
    for (size_t at = text.find("\n* proc f 2 "); at != std::string::npos; at = text.find("\n* proc f 2 ", at + 1)) ++tasks;
    EXPECT_EQ(tasks, 4u) << text;
    const std::vector<std::string> rows = reportCounts(d, "orvexprof_0001.oxp").rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(), "8 f"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "4 6 <D>/p.ovs"), rows.end());
    EXPECT_EQ(text.rfind("\n- (main)  "), text.rfind('\n', text.size() - 2)) << "the main exit comes last";
}

// The cost of a thread task's records is taken out of the run's total as it is out of the
// task's: the run's reported total stays below its wall time by about what the task's own wall
// time (both read by the program, in hundredths of a second) exceeds the task's reported total.
// One task, so that the run waits for all of it; a loop of millions of records, so that their
// cost far exceeds the resolution of the program's clock.
TEST_F(Collector, ThreadTasksRecordCostIsOutOfTheRunsTotal) {
    d.write("p.ovs", "proc (1) = work(n);\n  local i, s, t0;\n  t0 = hsec;\n  s = 0;\n  for i(1, n, 1);\n"
                     "    s = 1;\n  endfor;\n  retp(hsec - t0);\nendp;\nr = zeros(1, 1);\nt0 = hsec;\n"
                     "threadfor t(1, 1, 1);\n  r[t] = work(6000000);\nthreadendfor;\nw = hsec - t0;\n"
                     "format /rd 1,0;\nprint w;\nprint r[1];\n");
    const ToolResult r = run({"-b", "p.ovs"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t printed = r.out.find("\n\n"); // after the line naming the collector file
    ASSERT_NE(printed, std::string::npos) << r.out;
    std::istringstream out(r.out.substr(printed));
    double runWall = 0, taskWall = 0;
    ASSERT_TRUE(out >> runWall >> taskWall) << r.out;
    const auto seconds = [](double hundredths) { return (hundredths < 0 ? hundredths + 8640000 : hundredths) / 100; }; // midnight
    runWall = seconds(runWall);
    taskWall = seconds(taskWall);
    const std::vector<ReportRow> rows = procedureReport(d, "orvexprof_0001.oxp");
    ASSERT_EQ(rows.size(), 2u);
    const ReportRow &main = rows[0], &work = rows[1];
    ASSERT_EQ(main.name + " " + work.name, "(main) work");
    const double recordCost = taskWall - work.total, resolution = 0.01;
    EXPECT_GT(recordCost, 3 * resolution) << "records long enough to show";
    EXPECT_LE(main.total, runWall - recordCost / 2 + 2 * resolution)
        << "run " << runWall << " s, task " << taskWall << " s, reported " << main.total << " s and " << work.total << " s";
}

// Each procedure's exclusive time and the sum of its lines' times, in microseconds, and the
// lines counted; lines belong to the procedure owner gives them ("" none). Read from the summary
// records of a summed profile (whose line sums may fall below zero), or from orvexprof's reports
// of a trace.
struct OwnTime {
    double exclusive = 0, lines = 0;
    int rows = 0;
    double least = 0; // the least of its lines' times
};

std::map<std::string, OwnTime> ownTimes(const ToolDir& d, const std::string& profile, bool summed,
                                        const std::function<std::string(long)>& owner) {
    std::map<std::string, OwnTime> own;
    std::istringstream in(summed ? d.read(profile) : d.run(ORVEXPROF_EXE, {"-h", profile}).out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream f(line);
        std::vector<std::string> w;
        for (std::string x; f >> x;) w.push_back(x);
        if (summed && w.size() == 6 && w[0] == "*" && w[1] == "proc") {
            own[w[2]].exclusive += std::stod(w[5]);
        } else if (summed && w.size() == 6 && w[0] == "*" && w[1] == "line") {
            const std::string name = owner(std::stol(w[3]));
            if (!name.empty()) {
                own[name].lines += std::stod(w[5]), ++own[name].rows;
                own[name].least = std::min(own[name].least, std::stod(w[5]));
            }
        } else if (!summed && w.size() == 4 && w[1].find('.') != std::string::npos) { // exclusive total called name
            own[w[3]].exclusive += std::stod(w[0]) * 1e6;
        } else if (!summed && w.size() == 4) { // time count line file
            const std::string name = owner(std::stol(w[2]));
            if (!name.empty()) {
                own[name].lines += std::stod(w[0]) * 1e6, ++own[name].rows;
                own[name].least = std::min(own[name].least, std::stod(w[0]) * 1e6);
            }
        }
    }
    return own;
}

// A procedure's lines take the time from its entry to its return, less what it calls: they add
// up to its own time, in both forms, with calls, recursion and thread tasks (whose trace blocks
// interleave, each task followed apart), up to the rounding of each line's time, and none takes
// less than nothing (a procedure of several lines called often: its first line's time must not go
// to its last). A procedure's definition line is the run's: the run passes a marker there as it
// steps over the definition.
TEST_F(Collector, ProcedureLinesAddUpToItsOwnTime) {
    const struct {
        const char* program;
        std::function<std::string(long)> owner;
    } programs[] = {
        {"s = 0;\nproc (1) = fib(n);\n  if n < 2;\n    retp(n);\n  endif;\n  retp(fib(n-1) + fib(n-2));\nendp;\n"
         "proc (1) = addone(x);\n  retp(x + 1);\nendp;\nfor i(1, 30000, 1);\n  s = addone(s);\nendfor;\n"
         "f = fib(16);\n",
         [](long l) -> std::string { return l >= 3 && l <= 7 ? "fib" : l >= 9 && l <= 10 ? "addone" : "(main)"; }},
        {"r = zeros(4, 1);\nproc (1) = addone(x);\n  retp(x + 1);\nendp;\nproc (1) = work(n);\n  local i, s;\n"
         "  s = 0;\n  for i(1, n, 1);\n    s = addone(s);\n  endfor;\n  retp(s);\nendp;\n"
         "threadfor t(1, 4, 1);\n  r[t] = work(20000);\nthreadendfor;\n",
         [](long l) -> std::string { return l >= 3 && l <= 4 ? "addone" : l >= 6 && l <= 12 ? "work" : ""; }},
        {"proc (1) = two(x);\n  local y;\n  y = x + 1;\n  retp(y);\nendp;\ns = 0;\nfor i(1, 100000, 1);\n"
         "  s = two(s);\nendfor;\n",
         [](long l) -> std::string { return l >= 2 && l <= 4 ? "two" : "(main)"; }},
    };
    for (const auto& p : programs) {
        d.write("p.ovs", p.program);
        for (const bool summed : {true, false}) {
            std::remove((d.path() + "/orvexprof_0001.oxp").c_str());
            if (!summed) setenv("ORVEX_PROFILE_TRACE", "1", 1);
            ASSERT_EQ(run({"-b", "p.ovs"}).status, 0);
            unsetenv("ORVEX_PROFILE_TRACE");
            const std::map<std::string, OwnTime> own = ownTimes(d, "orvexprof_0001.oxp", summed, p.owner);
            EXPECT_GE(own.size(), 2u);
            for (const auto& [name, o] : own) {
                if (o.rows == 0) continue; // (main) of the thread program: its lines are its tasks' too
                EXPECT_NEAR(o.lines, o.exclusive, 1.0 + 0.5 * o.rows) << name << (summed ? " summed" : " trace");
                EXPECT_GE(o.least, 0) << name << (summed ? " summed" : " trace");
            }
        }
    }
}

// A run killed after its thread tasks ended (the program kills its own process) leaves a profile
// of its file and entry records and the tasks' sums, which orvexprof reports as ending early.
TEST_F(Collector, AKilledRunLeavesTheRecordsOfItsStartAndOfEndedTasks) {
    d.write("p.ovs", "proc (1) = f(x);\n  retp(x+1);\nendp;\ns = zeros(4,1);\nthreadfor i(1, 4, 1);\n"
                     "  s[i] = f(i);\nthreadendfor;\nx = exec(\"/bin/sh\", \"-c \\\"kill -9 $PPID\\\"\");\nprint x;\n");
    EXPECT_EQ(run({"-b", "p.ovs"}).status, 1000 + SIGKILL);
    const ToolResult r = d.run(ORVEXPROF_EXE, {"-h", "-p", "orvexprof_0001.oxp"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("the profile ends early (no main exit record)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("             4      f\n"), std::string::npos) << r.out;
}

} // namespace
