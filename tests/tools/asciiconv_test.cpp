// asciiconv as a process: the command language, the run and its data set (read back by
// torvex), append mode and its refusals, limits and the move into place.
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "faultchild.h"
#include "asciiconv.h"
#include "convcase.h"

// POSIX leaves the declaration of this variable to the program. The FIFO test hands it to
// posix_spawn so that the child gets the same environment as the test process.
extern char** environ;

namespace {

// The cases that start with this get both file statements, so what follows is all that differs
// between them. The case for missing files leaves it out, and the last one names just an output.
const std::string HEAD = "INPUT in.txt; OUTPUT out;\n";

const ConvCase COMMANDS[] = {
    {"last statement without semicolon", HEAD + "INVAR a b;\nOUTTYP I", "1 2", 0,
         "",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"MSYM& sets no symbol", HEAD + "MSYM&; INVAR a;", "1", 255,
         "ASCIICONV - Missing value symbol not found\n",
         nullptr},
    {"OUTTYP double", HEAD + "OUTTYP double; INVAR a;", "1", 0,
         "",
         "1.00 1.00 8.00 0.00 \n"
         "               A \n"
         "1.00 \n"
         "1.00 \n"},
    {"OUTTYP x", HEAD + "OUTTYP x; INVAR a;", "1", 0,
         "ASCIICONV - Invalid output type x\n"
         "\n"
         "       Use: I or 2 - for 2 byte integer\n"
         "            F or 4 - for 4 byte floating point\n"
         "            D or 8 - for 8 byte floating point\n"
         "\n"
         "       Defaulting to 8 byte floating point...\n",
         "1.00 1.00 8.00 0.00 \n"
         "               A \n"
         "1.00 \n"
         "1.00 \n"},
    {"INVAR names and types", HEAD + "INVAR a b[3] $c d[08:10] #e;", "1 2 3 4 x 5 6 7 8", 0,
         "",
         "1.00 9.00 8.00 0.00 \n"
         "               A               B1               B2               B3                c              d08              d09              d10                E \n"
         "1.00 1.00 1.00 1.00 0.00 0.00 0.00 0.00 1.00 \n"
         "1.00 2.00 3.00 4.00 +DEN +DEN +DEN +DEN 8.00 \n"
         "       x \n"
         "       5 \n"
         "       6 \n"
         "       7 \n"},
    {"NOVPAD ranges", HEAD + "NOVPAD; INVAR b[3] x[8:10] $s[01:2];", "1 2 3 4 5 6 p q", 0,
         "",
         "1.00 8.00 8.00 0.00 \n"
         "              B1               B2               B3               X8               X9              X10              s01              s02 \n"
         "1.00 1.00 1.00 1.00 1.00 1.00 0.00 0.00 \n"
         "1.00 2.00 3.00 4.00 5.00 6.00 +DEN +DEN \n"
         "       p \n"
         "       q \n"},
    {"OUTVAR selection", HEAD + "INVAR a b c; OUTVAR c, a;", "1 2 3", 0,
         "",
         "1.00 2.00 8.00 0.00 \n"
         "               C                A \n"
         "1.00 1.00 \n"
         "3.00 1.00 \n"},
    {"DELIMIT comma", HEAD + "INVAR DELIMIT a b;", "1,2", 0,
         "",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"DELIMIT line break", HEAD + "INVAR DELIMIT(\\N) a b;", "1\n2", 0,
         "",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"DELIMIT bar with terminator", HEAD + "INVAR DELIMIT(|,N) a b;", "1|2|", 0,
         "",
         "1.00 2.00 8.00 0.00 \n"
         "               A                B \n"
         "1.00 1.00 \n"
         "1.00 2.00 \n"},
    {"DELIMIT tab refused", HEAD + "INVAR DELIMIT(\\t) a;", "1", 255,
         "ASCIICONV - Invalid delimiter\n"
         "ASCIICONV - Syntax error at: \\t) a\n",
         nullptr},
    {"OUTVAR name missing from INVAR", HEAD + "INVAR a b; OUTVAR a zz;", "1 2", 255,
         "ASCIICONV - Undefined variable zz\n",
         nullptr},
    {"V96 is illegal", HEAD + "V96 x; INVAR a;", "1", 255,
         "ASCIICONV - Illegal command: V96 x\n",
         nullptr},
    {"no input, no output", "INVAR a;", "1", 255,
         "ASCIICONV - No input file\n"
         "ASCIICONV - No output file\n",
         nullptr},
    {"open comment", HEAD + "INVAR a; @ never closed", "1", 255,
         "ASCIICONV - Open comment\n",
         nullptr},
    {"OUTTYP I with character data, CHECK", HEAD + "OUTTYP I; INVAR a $s;", "1 ab", 0,
         "ASCIICONV - Character data in output file\n"
         "       Setting output file to double precision\n",
         "1.00 2.00 8.00 0.00 \n"
         "               A                s \n"
         "1.00 0.00 \n"
         "1.00 +DEN \n"
         "      ab \n"},
    {"OUTTYP I with character data, NOCHECK", HEAD + "OUTTYP I; NOCHECK; INVAR a $s;", "1 ab", 0,
         "ASCIICONV - OUTput TYPe D required for character data\n"
         "       Character data in output file will be lost\n",
         "1.00 2.00 2.00 0.00 \n"
         "               A                s \n"
         "1.00 0.00 \n"
         "1.00 0.00 \n"
         "         \n"},
    {"zero fill over 32", HEAD + "INVAR x[000000000000000000000000000000001];", "1", 255,
         "ASCIICONV - Zero-fill width over 32 at: [000000000000000000000000000000001]\n",
         nullptr},
    {"row wider than a block", HEAD + "INVAR x[16385];", "1", 255,
         "ASCIICONV - A row of 131080 bytes is wider than the output block of 131072\n",
         nullptr},
    // Long lists end at once: a range of undefined names past what a list holds, and an output list
    // of many names each found away from its own position (no input file, so no run follows).
    {"OUTVAR range past the list", HEAD + "INVAR a; OUTVAR b[999999999];", "1", 255,
         "ASCIICONV - Out of memory 770\n",
         nullptr},
    {"INVAR range past the list", HEAD + "INVAR a[2:999999999];", "1", 255,
         "ASCIICONV - Too many input variables\n",
         nullptr},
    {"OUTVAR of many shifted names", "OUTPUT out; INVAR x[400000]; OUTVAR x400000 x[399999];", "", 255,
         "ASCIICONV - No input file\n",
         nullptr},
};

// The size limits in the table sit just past an edge. A row of 16385 doubles takes 16385 * 8 =
// 131080 bytes, one element more than the 131072 / 8 = 16384 that fill a block. In the last case
// x400000 comes first, so x1 lands at output position 2, x2 at 3 and so on, which makes a search
// by position miss for each name.
TEST(AsciiconvCommands, Table) {
    for (const ConvCase& c : COMMANDS) convCheck(c);
}

// Reads a 32-bit header word in the machine's own byte order. memcpy is used because the string's
// bytes carry no alignment promise for a uint32_t. Bytes that end before offset + 4 give 0, so a
// result of 0 means either a short file or a stored zero.
uint32_t headerWord(const std::string& bytes, size_t offset) {
    uint32_t w = 0;
    if (bytes.size() >= offset + 4) std::memcpy(&w, bytes.data() + offset, 4);
    return w;
}

TEST(AsciiconvRun, DataOffsetsOfNineAndEightVariables) {
    ToolDir d;
    d.write("in.txt", "1 2 3 4 5 6 7 8 9");
    // The two command files share the input but name different outputs, so both data sets are
    // there to compare afterwards. The eight-variable run leaves the ninth value without a full
    // row.
    d.write("c9.cmd", "INPUT in.txt; OUTPUT nine; INVAR x[9];");
    d.write("c8.cmd", "INPUT in.txt; OUTPUT eight; INVAR x[8];");
    EXPECT_EQ(d.run(ASCIICONV_EXE, {"c9", "-noc"}).status, 0);
    EXPECT_EQ(d.run(ASCIICONV_EXE, {"c8", "-noc"}).status, 0);
    // The word at 72 is the offset at which the rows begin. It moves from 392 to 432 when the
    // ninth variable is added, so code that reads rows must take it from the header and not assume
    // a fixed start.
    EXPECT_EQ(headerWord(d.read("nine.dat"), 72), 432u);
    EXPECT_EQ(headerWord(d.read("eight.dat"), 72), 392u);
    // One row of nine doubles follows the header and names, so the file ends at 432 + 72 = 504
    // bytes with nothing after the row.
    EXPECT_EQ(d.read("nine.dat").size(), 432u + 9 * 8);
    EXPECT_NE(d.readBack("eight").find("1.00 2.00 3.00 4.00 5.00 6.00 7.00 8.00 \n"), std::string::npos);
}

TEST(AsciiconvRun, BannerSummaryAndMissingCommandFile) {
    ToolDir d;
    const ToolResult none = d.run(ASCIICONV_EXE, {});
    EXPECT_EQ(none.status, 0);
    // Calling rfind with position 0 lets a match begin at the start of the string and nowhere
    // else, so this is a test for a prefix. The same form is used for working file names and
    // messages below. The text after the parenthesis is left open.
    EXPECT_EQ(none.out.rfind("\nASCIICONV Version 3.2.0  ( ", 0), 0u);
    EXPECT_NE(none.out.find("ASCII Conversion Utility\n"), std::string::npos);
    EXPECT_NE(none.out.find(" =========================== ASCIICONV command summary ============================\n\n"),
              std::string::npos);
    EXPECT_NE(none.out.find("COMPLEX;       [ REAL ]            convert as complex data ( x + yi )\n\n"),
              std::string::npos);
    const ToolResult missing = d.run(ASCIICONV_EXE, {"nothere", "-noc"});
    EXPECT_EQ(missing.status, 255);
    // relative() puts <D> in place of the test folder's path, which differs from run to run. The
    // message shows that the tool completes a bare name to a full path and adds .cmd.
    EXPECT_EQ(d.relative(missing.out), "ASCIICONV - Command file <<D>/nothere.cmd> not found\n");
    // The dot belongs to the folder sub.d, not to the file name, so .cmd must still be added.
    const ToolResult dotted = d.run(ASCIICONV_EXE, {"sub.d/nothere", "-noc"});
    EXPECT_EQ(d.relative(dotted.out), "ASCIICONV - Command file <<D>/sub.d/nothere.cmd> not found\n");
    // 1024 characters is one past the longest name accepted. The length is refused by its own
    // message, not reported as a file that can't be found.
    const ToolResult longName = d.run(ASCIICONV_EXE, {std::string(1024, 'c'), "-noc"});
    EXPECT_EQ(longName.status, 255);
    EXPECT_EQ(longName.out, "ASCIICONV - Command file name longer than 1023 characters\n");
}

TEST(AsciiconvRun, WithoutNocBannerAndClosingLines) {
    ToolDir d;
    d.write("in.txt", "1");
    d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a;");
    const ToolResult r = d.run(ASCIICONV_EXE, {"c"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("\nASCIICONV Version 3.2.0", 0), 0u);
    const std::string tail = "Command file:  <D>/c.cmd\nInput file:    <D>/in.txt\nOutput file:   <D>/out.dat\n";
    const std::string rel = d.relative(r.out);
    // This must be an ASSERT: with output shorter than the tail, the subtraction on the next line
    // would wrap around to a huge position and substr would throw.
    ASSERT_GE(rel.size(), tail.size());
    EXPECT_EQ(rel.substr(rel.size() - tail.size()), tail);
    // An option that merely begins with -noc silences the banner and the closing lines as well.
    const ToolResult noc = d.run(ASCIICONV_EXE, {"c", "-nocheck-this"});
    EXPECT_EQ(noc.out, "");
}

// The input is a FIFO: while asciiconv waits for it, the folder holds the working file only.
TEST(AsciiconvRun, OutputAppearsOnlyWhenComplete) {
    ToolDir d;
    d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a b;");
    ASSERT_EQ(mkfifo((d.path() + "/in.txt").c_str(), 0600), 0);
    // The process is spawned by hand because the test has to look at the folder while asciiconv is
    // still running, which a call that returns the finished result can't offer. The file actions
    // put the child in the test folder, so that "c" finds c.cmd, and discard its standard output.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, d.path().c_str());
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to writable characters, hence a std::string and char arrays here instead
    // of literals.
    std::string exe = ASCIICONV_EXE;
    char a1[] = "c", a2[] = "-noc";
    char* argv[] = {exe.data(), a1, a2, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // Opening a FIFO for writing blocks until the other side has opened it for reading. Once this
    // returns, asciiconv has its input open but can't reach the end of it while fd stays open and
    // unwritten, so the checks that follow see a run that is still under way.
    const int fd = open((d.path() + "/in.txt").c_str(), O_WRONLY); // waits for the reader
    bool working = false;
    for (const std::string& n : d.names()) working = working || n.rfind(AC_WORK_PREFIX, 0) == 0;
    EXPECT_TRUE(working);
    EXPECT_FALSE(d.exists("out.dat"));
    // The text has no line break at its end, so the last value, 4, is ended by the end of input
    // alone.
    EXPECT_EQ(write(fd, "1 2 3 4", 7), 7);
    // The close gives the reader its end of input. It has to come before waitpid, or the child
    // would wait for more bytes while the test waits for the child.
    close(fd);
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_NE(d.readBack("out").find("1.00 2.00 \n3.00 4.00 \n"), std::string::npos);
}

// Packed records are counted from the input's size: a pipe (standard input or a FIFO) has none,
// and is refused by name, with no data set and no working file left, rather than read as 0 rows.
TEST(AsciiconvRun, PackedInputFromAPipeIsRefused) {
    // In the shell commands "$0" is the tool: sh takes the first argument after the -c text as $0.
    // In the FIFO case cat runs in the background, since its open blocks until a reader comes, and
    // the tool's status is saved in s before wait can replace it.
    const struct {
        const char* name;
        const char* input;
        const char* shown; // the input as the refusal names it
        const char* shell; // runs asciiconv with the records arriving through a pipe
    } cases[] = {
        {"standard input", "/dev/stdin", "/dev/stdin", "cat in.txt | \"$0\" c -noc"},
        {"fifo", "in.fifo", "<D>/in.fifo", "mkfifo in.fifo && { cat in.txt >in.fifo 2>/dev/null & \"$0\" c -noc; s=$?; wait; exit $s; }"},
    };
    for (const auto& c : cases) {
        ToolDir d;
        std::string records;
        // The records follow one another without line breaks, 5000 * 10 = 50000 bytes in all, so
        // nothing but the length marks where one ends.
        for (int i = 0; i < 5000; ++i) records += "0000000001";
        d.write("in.txt", records);
        d.write("c.cmd", std::string("INPUT ") + c.input + "; OUTPUT out; INVAR RECORD=10 (1,10) a;");
        const ToolResult r = d.run("/bin/sh", {"-c", c.shell, ASCIICONV_EXE});
        EXPECT_EQ(r.status, 255) << c.name;
        EXPECT_NE(d.relative(r.out).find(std::string("ASCIICONV - Packed input must be a regular file, its records are "
                                                      "counted from its size: ") + c.shown + " is a pipe\n"),
                  std::string::npos)
            << c.name << ": " << r.out;
        EXPECT_FALSE(d.exists("out.dat")) << c.name;
        for (const std::string& n : d.names()) EXPECT_NE(n.rfind(AC_WORK_PREFIX, 0), 0u) << c.name;
    }
}

// out.dat is a folder: the move fails, the old entry stays, no working file is left.
TEST(AsciiconvRun, FailedMoveKeepsOldAndFails) {
    ToolDir d;
    d.write("in.txt", "1");
    d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a;");
    ASSERT_EQ(mkdir((d.path() + "/out.dat").c_str(), 0700), 0);
    // The entry inside the folder serves as the witness: if it is still there after the run, the
    // folder was neither replaced nor emptied.
    ASSERT_EQ(mkdir((d.path() + "/out.dat/keep").c_str(), 0700), 0);
    const ToolResult r = d.run(ASCIICONV_EXE, {"c", "-noc"});
    EXPECT_EQ(r.status, 255);
    // Just the start is compared, because the reason after the colon is the system's own wording.
    EXPECT_EQ(d.relative(r.out).rfind("ASCIICONV - Can't move the working file to <D>/out.dat: ", 0), 0u);
    EXPECT_TRUE(d.exists("out.dat/keep"));
    for (const std::string& n : d.names()) EXPECT_NE(n.rfind(AC_WORK_PREFIX, 0), 0u);
    // The inner folder goes first, as rmdir takes away empty folders only.
    rmdir((d.path() + "/out.dat/keep").c_str());
    rmdir((d.path() + "/out.dat").c_str());
}

// strace injects the failures at chosen system calls: a full disk (ENOSPC) from the first data
// write on (the working file's zero header and the names are the two writes before it), a signal
// at that write, and SIGKILL at the move into place.
const char* const STRACE = "/usr/bin/strace";
// An exit status is at most 255, so adding 1000 keeps the two kinds apart: an end by SIGTERM,
// signal 15, reads as 1015.
constexpr int TOOL_SIGNALLED = 1000; // ToolResult's status of a process ended by a signal, plus the signal

// Finding the program is not enough, since a container or a kernel setting may forbid tracing. A
// trial run on /bin/true settles that, and it is not tried when the program is absent.
bool straceWorks() {
    ToolDir d;
    return access(STRACE, X_OK) == 0 && d.run(STRACE, {"-f", "-qq", "-o", "/dev/null", "/bin/true"}).status == 0;
}

// -f follows child processes too. -qq and -o /dev/null keep strace's own text out of the output.
// strace ends the way the traced program ended, by exit status or by signal, so the caller can
// check the status as if it had run the tool directly.
std::vector<std::string> underStrace(const std::string& inject, const std::vector<std::string>& args) {
    std::vector<std::string> v = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=" + inject,
                                  ASCIICONV_EXE};
    v.insert(v.end(), args.begin(), args.end());
    return v;
}

// The folder's entries besides the command file, the input and the data set.
std::vector<std::string> leftOver(const ToolDir& d) {
    std::vector<std::string> out;
    for (const std::string& n : d.names())
        if (n != "c.cmd" && n != "in.txt" && n != "out.dat") out.push_back(n);
    return out;
}

// The first column names the run and the second counts from 0: manyRows(2, 7) gives "7 0" and "7
// 1". Changing the value alters all rows while their number stays the same.
std::string manyRows(int rows, int value) {
    std::string t;
    for (int i = 0; i < rows; ++i) t += std::to_string(value) + " " + std::to_string(i) + "\n";
    return t;
}

// A run that fails, however it ends, leaves the old data set byte for byte and no working file;
// a killed run's working file goes at the next run in that folder.
TEST(AsciiconvRun, FailedRunsLeaveTheOldDataSet) {
    faultChildrenWithoutLeakCheck();
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
    // 40000 rows of two doubles make 640000 bytes, almost five blocks of 131072. There are
    // therefore data writes beyond the third and fourth calls at which the failures are injected.
    const int rows = 40000; // several output blocks
    struct Failure {
        const char* name;
        std::string inject;
        int status;
        bool leavesWorkingFile;
    };
    // In "when", 3 is the first data write and 4 the next; 3+ makes that write and all later ones
    // fail, as a disk that stays full does. The last case lists three system calls because the C
    // library may use any of them for a rename. SIGKILL can't be caught, so it alone is expected
    // to leave the working file behind.
    const Failure cases[] = {
        {"full disk", "write:error=ENOSPC:when=3+", 255, false},
        {"SIGTERM", "write:signal=SIGTERM:when=3", TOOL_SIGNALLED + SIGTERM, false},
        {"SIGHUP", "write:signal=SIGHUP:when=3", TOOL_SIGNALLED + SIGHUP, false},
        {"SIGINT", "write:signal=SIGINT:when=4", TOOL_SIGNALLED + SIGINT, false},
        {"SIGKILL at the move", "rename,renameat,renameat2:signal=SIGKILL", TOOL_SIGNALLED + SIGKILL, true},
    };
    for (const Failure& c : cases) {
        ToolDir d;
        d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a b;");
        d.write("in.txt", manyRows(rows, 1));
        ASSERT_EQ(d.run(ASCIICONV_EXE, {"c", "-noc"}).status, 0) << c.name;
        const std::string old = d.read("out.dat");
        // The new input differs from the first run's in each row, so a data set that was replaced
        // or partly overwritten can't compare equal to the old one.
        d.write("in.txt", manyRows(rows, 2));
        EXPECT_EQ(d.run(STRACE, underStrace(c.inject, {"c", "-noc"})).status, c.status) << c.name;
        // A plain comparison inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both
        // files, some 640000 bytes each.
        EXPECT_TRUE(d.read("out.dat") == old) << c.name << ": the old data set changed";
        const std::vector<std::string> left = leftOver(d);
        if (c.leavesWorkingFile) {
            // left[0] is read on the next line, so the test must stop here if the list is empty.
            ASSERT_EQ(left.size(), 1u) << c.name;
            EXPECT_EQ(left[0].rfind(AC_WORK_PREFIX, 0), 0u) << c.name << ": " << left[0];
        } else {
            EXPECT_TRUE(left.empty()) << c.name << ": " << (left.empty() ? "" : left[0]) << " left";
        }
        // The same command now runs without injected failures. It has to succeed and, after the
        // SIGKILL case, also clear away what the killed run left.
        ASSERT_EQ(d.run(ASCIICONV_EXE, {"c", "-noc"}).status, 0) << c.name;
        EXPECT_TRUE(leftOver(d).empty()) << c.name << ": the next run keeps the killed run's working file";
        // The last row is the one checked: 2.00 shows that the new input was used and 39999.00
        // that it was read to its end.
        EXPECT_NE(d.readBack("out").find("2.00 39999.00 \n"), std::string::npos) << c.name;
    }
}

// An append that runs out of disk leaves the data set at its old rows.
TEST(AsciiconvAppend, AFullDiskLeavesTheOldRows) {
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here";
    faultChildrenWithoutLeakCheck();
    ToolDir d;
    d.write("ten.txt", "1 2 3 4 5 6 7 8 9 10");
    // One column of 40000 doubles is 320000 bytes, between two and three blocks of 131072, so rows
    // are still to be written when the third write fails.
    d.write("more.txt", manyRows(40000, 3));
    d.write("c.cmd", "INPUT ten.txt; OUTPUT out; INVAR x;");
    d.write("a.cmd", "INPUT more.txt; OUTPUT out; APPEND; INVAR x;");
    ASSERT_EQ(d.run(ASCIICONV_EXE, {"c", "-noc"}).status, 0);
    const std::string old = d.read("out.dat");
    // The names rewritten in place are the first write, the rows the later ones.
    EXPECT_EQ(d.run(STRACE, underStrace("write:error=ENOSPC:when=3+", {"a", "-noc"})).status, 255);
    // The comparison covers the whole file, so it is not enough that the row count stays at ten:
    // the names must match and no rows may remain past the old end.
    EXPECT_TRUE(d.read("out.dat") == old);
}

// A new data set gets the mode the umask gives, a replaced one keeps its own, never the working
// file's private 0600.
TEST(AsciiconvRun, DataSetModeFollowsTheUmaskOrTheReplacedFile) {
    // A new file's mode is 0666 less the umask bits: 022 gives 0644 and 027 gives 0640. The two
    // replacing cases use a mode that the umask would not give, so the old file is the one
    // possible source of the expected value.
    const struct {
        const char* what;
        const char* umask;
        mode_t existing; // 0: no earlier data set
        mode_t expected;
    } cases[] = {
        {"new under 022", "022", 0, 0644},
        {"new under 027", "027", 0, 0640},
        {"replacing 0644 under 077", "077", 0644, 0644},
        {"replacing 0660 under 022", "022", 0660, 0660},
    };
    for (const auto& c : cases) {
        ToolDir d;
        d.write("in.txt", "1 2");
        d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a;");
        if (c.existing) {
            d.write("out.dat", "old");
            // The mode is set explicitly because the one that write() leaves depends on the umask
            // the tests run under.
            ASSERT_EQ(chmod((d.path() + "/out.dat").c_str(), c.existing), 0);
        }
        // The umask is set in a shell, whose child inherits it. Changing it in the test process
        // would carry over into the other cases.
        const ToolResult r = d.run("/bin/sh", {"-c", std::string("umask ") + c.umask + "; " + ASCIICONV_EXE + " c -noc"});
        ASSERT_EQ(r.status, 0) << c.what << ": " << r.out;
        struct stat st;
        ASSERT_EQ(stat((d.path() + "/out.dat").c_str(), &st), 0) << c.what;
        // st_mode also holds the file type, so the mask keeps just the permission bits.
        EXPECT_EQ(st.st_mode & 0777, c.expected) << c.what;
    }
}

// Returns the readback's first line without its line break: rows, variables, bytes per element and
// one more number. Text with no line break comes back whole, because substr accepts npos as a
// length.
std::string rowsOf(const std::string& readback) {
    return readback.substr(0, readback.find('\n'));
}

TEST(AsciiconvAppend, FiveRowsToTenGiveFifteen) {
    ToolDir d;
    d.write("ten.txt", "1 2 3 4 5 6 7 8 9 10");
    d.write("five.txt", "11 12 13 14 15");
    d.write("c.cmd", "INPUT ten.txt; OUTPUT out; INVAR x;");
    d.write("a.cmd", "INPUT five.txt; OUTPUT out; APPEND; INVAR x;");
    ASSERT_EQ(d.run(ASCIICONV_EXE, {"c", "-noc"}).status, 0);
    ASSERT_EQ(d.run(ASCIICONV_EXE, {"a", "-noc"}).status, 0);
    // The word at 80 is the row count. An append has to raise it from 10 to 15, or readers would
    // stop at the old rows.
    EXPECT_EQ(headerWord(d.read("out.dat"), 80), 15u);
    const std::string rb = d.readBack("out");
    EXPECT_EQ(rowsOf(rb), "15.00 1.00 8.00 0.00 ");
    // The string runs across the join, so a gap, a repeated row or a lost one between 10 and 11
    // would show.
    EXPECT_NE(rb.find("10.00 \n11.00 \n12.00 \n13.00 \n14.00 \n15.00 \n"), std::string::npos);
}

TEST(AsciiconvAppend, NewFileIsCreatedWhole) {
    ToolDir d;
    d.write("in.txt", "1 2");
    d.write("a.cmd", "INPUT in.txt; OUTPUT out; APPEND; INVAR x;");
    ASSERT_EQ(d.run(ASCIICONV_EXE, {"a", "-noc"}).status, 0);
    EXPECT_EQ(rowsOf(d.readBack("out")), "2.00 1.00 8.00 0.00 ");
}

// Builds a real data set of two rows and two numeric variables, A and B, with 8-byte elements, and
// returns its bytes. It also leaves in.txt, c.cmd and out.dat in the folder, which callers
// overwrite or ignore. The signature matches Refusal::make, so the table can name it directly.
std::string v96Made(ToolDir& d) {
    d.write("in.txt", "1 2 3 4");
    d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR a b;");
    d.run(ASCIICONV_EXE, {"c", "-noc"});
    return d.read("out.dat");
}

// Files that cannot take the rows stay byte for byte as they were.
TEST(AsciiconvAppend, RefusalsLeaveTheFileUnchanged) {
    struct Refusal {
        const char* name;
        // A plain function pointer, to which a lambda converts only if it captures nothing. A
        // maker therefore has to get all it needs from the ToolDir.
        std::string (*make)(ToolDir&);
        const char* statements;
        const char* message;
    };
    // Most entries start from the same valid set and differ from it in one respect: three
    // variables against its two, 4-byte elements against 8, complex against real, or a character
    // column against numeric B. The messages show numeric names in upper case and character names
    // as typed.
    const Refusal cases[] = {
        {"v92",
         [](ToolDir&) {
             std::string b(128, '\0');
             const uint32_t magic = 0xEECACACAu;
             std::memcpy(&b[4], &magic, 4);
             return b;
         },
         "INVAR a b;", "asciiconv -- v92 file format, use dsrecode before appending\n"},
        {"unknown", [](ToolDir&) { return std::string(200, 'z'); }, "INVAR a b;",
         "asciiconv -- unrecognized output file type, cannot append\n"},
        {"swapped",
         [](ToolDir& d) {
             std::string b = v96Made(d);
             b[20] = 1;
             std::swap(b[28], b[31]);
             std::swap(b[29], b[30]);
             return b;
         },
         "INVAR a b;", "asciiconv -- byte order reversed, use dsrecode before appending\n"},
        {"variable count", v96Made, "INVAR a b c;",
         "asciiconv -- data set has 2 variables, command file 3, cannot append\n"},
        {"output type", v96Made, "OUTTYP F; INVAR a b;",
         "asciiconv -- data set has 8-byte elements, output type 4, cannot append\n"},
        {"complex", v96Made, "COMPLEX; INVAR a b;", "asciiconv -- data set is real, command file complex, cannot append\n"},
        {"a numeric column as character", v96Made, "INVAR a $r;",
         "asciiconv -- data set's variable B is numeric, command file's r character, cannot append\n"},
        {"a character column as numeric",
         [](ToolDir& d) {
             d.write("in.txt", "x 2");
             d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR $s b;");
             d.run(ASCIICONV_EXE, {"c", "-noc"});
             return d.read("out.dat");
         },
         "INVAR s b;", "asciiconv -- data set's variable s is character, command file's S numeric, cannot append\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        ToolDir d;
        // The maker has to run first, because it may write its own in.txt, which the lines below
        // replace. Its result is then written to out.dat, since some makers change the bytes after
        // the tool has produced them.
        const std::string before = c.make(d);
        d.write("out.dat", before);
        d.write("in.txt", "5 6 7 8");
        d.write("a.cmd", std::string("INPUT in.txt; OUTPUT out; APPEND; ") + c.statements);
        const ToolResult r = d.run(ASCIICONV_EXE, {"a", "-noc"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, c.message);
        EXPECT_EQ(d.read("out.dat"), before);
    }
}

// A NUL byte that more input follows stops the reader there with a data error (status 2) naming
// its line and byte offset; the rows before it are kept, the row it cuts is not written. NULs
// that only pad the file's end end the input as before.
TEST(AsciiconvDelimited, ANulByteBeforeMoreInputFailsNamingItsOffset) {
    // The damaged row lies in the middle, so many good rows come before it and a reader that
    // skipped over the NUL would go on to find many more.
    constexpr int ROWS = 100000, NUL_ROW = 50000;
    std::string rows, lines; // "i,i+1,i+2" a row, and the same values one a line
    size_t rowsNul = 0, linesNul = 0;
    for (int i = 1; i <= ROWS; ++i) {
        const std::string a = std::to_string(i), b = std::to_string(i + 1), c = std::to_string(i + 2);
        if (i == NUL_ROW) {
            // The offset counts the value a, the separator and the first digit of b. Row 50000
            // reads 50000,5 then the NUL and 0001,50002, so the NUL stands 5 + 2 = 7 bytes after
            // the row's start.
            rowsNul = rows.size() + a.size() + 2;
            // The NUL is added as a char. As a string literal it would count as empty and add
            // nothing.
            rows += a + "," + b.substr(0, 1) + '\0' + b.substr(1) + "," + c + "\n";
            linesNul = lines.size() + a.size() + 2;
            lines += a + "\n" + b.substr(0, 1) + '\0' + b.substr(1) + "\n" + c + "\n";
        } else {
            rows += a + "," + b + "," + c + "\n";
            lines += a + "\n" + b + "\n" + c + "\n";
        }
    }
    std::string utf16;
    for (char ch : std::string("1,2,3\n4,5,6\n")) utf16 += std::string{ch, '\0'};
    const struct {
        const char* what;
        const char* invar;
        std::string input;
        size_t nulAt;
        long line;
        uint32_t rowsKept;
    } cases[] = {
        {"soft-delimited", "INVAR a b c;", rows, rowsNul, NUL_ROW, NUL_ROW - 1},
        {"row mode", "INVAR DELIMIT(\\R) a b c;", rows, rowsNul, NUL_ROW, NUL_ROW - 1},
        {"a value a line", "INVAR DELIMIT(\\N) a b c;", lines, linesNul, 3 * (NUL_ROW - 1) + 2, NUL_ROW - 1},
        {"UTF-16LE without a byte-order mark, soft", "INVAR a b c;", utf16, 1, 1, 0},
        {"UTF-16LE without a byte-order mark, row mode", "INVAR DELIMIT(\\R) a b c;", utf16, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolDir d;
        d.write("in.txt", c.input);
        d.write("c.cmd", std::string("INPUT in.txt; OUTPUT out; ") + c.invar);
        const ToolResult r = d.run(ASCIICONV_EXE, {"c", "-noc"});
        EXPECT_EQ(r.status, 2);
        char line[200];
        // The same offset is printed twice, in hexadecimal and in decimal, so nulAt is passed
        // twice.
        std::snprintf(line, sizeof line, "NUL byte in the input - file <D>/in.txt,  line %ld,  file offset %zx hex,  %zu decimal\n",
                      c.line, c.nulAt, c.nulAt);
        EXPECT_NE(d.relative(r.out).find(line), std::string::npos) << d.relative(r.out) << r.err;
        const std::string set = d.read("out.dat");
        ASSERT_EQ(headerWord(set, 80), c.rowsKept);
        // With no rows kept there is no last row to read, and c.rowsKept - 1 would wrap around.
        if (c.rowsKept == 0) continue;
        double last[3];
        // Rows are 24 bytes each and start at the offset held in word 72, so the last of 49999
        // rows begins 49998 * 24 = 1199952 bytes after it.
        const size_t at = headerWord(set, 72) + size_t(c.rowsKept - 1) * sizeof last;
        // The file has to end exactly with that row, which shows that no part of the cut row was
        // written. It also makes the memcpy below stay within the string.
        ASSERT_EQ(set.size(), at + sizeof last);
        std::memcpy(last, set.data() + at, sizeof last);
        // Row 49999 holds 49999, 50000 and 50001, which are NUL_ROW - 1, NUL_ROW and NUL_ROW + 1.
        EXPECT_EQ(last[0], NUL_ROW - 1);
        EXPECT_EQ(last[2], NUL_ROW + 1);
    }
    ToolDir d;
    // Here nothing but NULs follows the first one, so they count as padding: the run succeeds with
    // both rows and reports no data error.
    d.write("in.txt", std::string("1,2,3\n4,5,6\n") + std::string(5, '\0'));
    d.write("c.cmd", "INPUT in.txt; OUTPUT out; INVAR DELIMIT(\\R) a b c;");
    EXPECT_EQ(d.run(ASCIICONV_EXE, {"c", "-noc"}).status, 0);
    EXPECT_EQ(headerWord(d.read("out.dat"), 80), 2u);
}

// A folder named as the input is refused with the reason before anything is written: no data
// set appears, and one appended to stays byte for byte.
TEST(AsciiconvRun, AFolderAsTheInputIsRefused) {
    for (const char* append : {"", "APPEND; "}) {
        SCOPED_TRACE(append);
        ToolDir d;
        // An empty append string means a plain run with no earlier data set. Otherwise a valid
        // two-variable set is made first, one that would accept the rows, so the folder is the one
        // reason left for a refusal.
        const std::string before = *append ? v96Made(d) : std::string();
        ASSERT_EQ(mkdir((d.path() + "/in.d").c_str(), 0700), 0);
        d.write("a.cmd", std::string("INPUT in.d; OUTPUT out; ") + append + "INVAR a b;");
        const ToolResult r = d.run(ASCIICONV_EXE, {"a", "-noc"});
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(d.relative(r.out), "ASCIICONV - Can't read input file <D>/in.d: Is a directory\n");
        if (*append) EXPECT_EQ(d.read("out.dat"), before);
        else EXPECT_FALSE(d.exists("out.dat"));
        for (const std::string& n : d.names()) EXPECT_NE(n.rfind("out_", 0), 0u) << "working file left: " << n;
    }
}

} // namespace
