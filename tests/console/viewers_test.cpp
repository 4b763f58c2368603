// The paging viewers driven through standard input, over a workspace's globals: windows, replies,
// settings kept from view to view, every value kind, and end of input at every prompt.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/consoleapi.h"
#include "engine/orvexhost.h"
#include "viewers.h"
#include "values/structdef.h"
#include "values/valuecell.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own engine session: home, engine and workspace come up in that order, and the
// workspace is freed before the shutdown. Tests create globals with run, putMatrix or putArray,
// then call session, which feeds scripted replies and returns the exact text the viewers print.
class Viewers : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time from overwriting each other's
    // replies.
    fs::path input = fs::temp_directory_path() / ("viewers_test_" + std::to_string(::getpid()));
    WorkspaceHandle* wh = nullptr;

    void SetUp() override {
        ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
        ASSERT_EQ(ORVEX_Initialize(), 0);
        wh = ORVEX_CreateWorkspace("view");
        ASSERT_NE(wh, nullptr);
        // The settings outlive a view and are shared by the whole process, so without this reset a
        // width or row count chosen in one test would change the expected text of the next.
        viewSettings() = ViewerSettings{};
    }
    void TearDown() override {
        // Moves standard input off the reply file before the file is removed; later reads meet end
        // of input at once.
        std::freopen("/dev/null", "r", stdin);
        fs::remove(input);
        ORVEX_FreeWorkspace(wh);
        ORVEX_Shutdown();
    }

    // A failed ASSERT returns only from this helper, not from the calling test, so the test
    // carries on and may report follow-up failures. The program text goes into the message to show
    // which call failed.
    void run(const char* program) {
        ProgramHandle* ph = ORVEX_CompileString(wh, program, 0, 0);
        ASSERT_NE(ph, nullptr) << program;
        ASSERT_EQ(ORVEX_Execute(ph), 0) << program;
        ORVEX_FreeProgram(ph);
    }

    // Complex data holds all real parts first, then all imaginary parts, so it needs 2 * rows *
    // cols numbers.
    void putMatrix(const char* name, int64_t rows, int64_t cols, std::vector<double> data, bool complex = false) {
        ApiMatrix_s m{data.data(), rows, cols, complex ? 1 : 0, 0};
        ASSERT_EQ(ORVEX_PutMatrix(wh, &m, name), 0);
    }

    // An array of the orders whose elements are 1, 2, 3, ...
    void putArray(const char* name, const std::vector<double>& orders) {
        // The buffer starts with the orders and the elements follow. For orders {3} it is 3, 1, 2,
        // 3, while the element count passed on is 3 and leaves the orders out.
        std::vector<double> data(orders);
        double n = 1;
        for (double o : orders) n *= o;
        for (double k = 1; k <= n; ++k) data.push_back(k);
        ApiArray_s a{data.data(), int64_t(orders.size()), int64_t(n), 0, 0};
        ASSERT_EQ(ORVEX_PutArray(wh, &a, name), 0);
    }

    // The output of viewing names with the replies on standard input.
    std::string session(const std::string& replies, const char* names, int32_t mode = VIEW_MODE_NUMBERS) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is reopened for reading.
        std::ofstream(input) << replies;
        // Reopening drops unread replies and the end-of-file state left by an earlier session in
        // the same test. It is EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_NE(std::freopen(input.c_str(), "r", stdin), nullptr);
        // Replies come from a file and are not echoed, so in the captured text a prompt is
        // followed directly by the output that its reply caused.
        testing::internal::CaptureStdout();
        consoleViewSymbols(wh, nullptr, nullptr, names, mode);
        return testing::internal::GetCapturedStdout();
    }

    // The cell of a global, for the few values no program can make yet.
    ValueCell* cell(const char* name) { return const_cast<ValueCell*>(consoleFindVariable(wh, nullptr, nullptr, name)); }
};

const char* const MATRIX_PROMPT = "\n ( Rows  Columns  Width  Precision  Format  #,#  Back  Quit ) [b] ";

bool has(const std::string& out, const std::string& part) { return out.find(part) != std::string::npos; }

// Counts overlapping matches too, since each search resumes one character after the last hit.
size_t countOf(const std::string& out, const std::string& part) {
    size_t n = 0;
    for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
    return n;
}

// 10 x 10, element [i,j] = 10 i + j.
std::vector<double> tens() {
    // Row by row, the values run from 11 to 110 without repeats ([1,10] is 20, [2,1] is 21), so a
    // printed number identifies its element.
    std::vector<double> d;
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j) d.push_back(10 * i + j);
    return d;
}

// One element in the default settings: width 14, six significant digits, then a blank, 15
// characters in all for numbers that fit. Tests that change width or format must spell out their
// text instead.
std::string cellText(double x) {
    char b[32];
    std::snprintf(b, sizeof b, "%14.6g ", x);
    return b;
}

// Rows r0.. and columns c0.. of the tens, at most four each.
std::string tensWindow(int r0, int c0) {
    std::string s;
    // The window is cut at the matrix edge, not shifted back to stay full: from [3,5] it has 4 x 4
    // elements, from [10,10] just one.
    for (int i = r0; i <= 10 && i < r0 + 4; ++i) {
        for (int j = c0; j <= 10 && j < c0 + 4; ++j) s += cellText(10 * i + j);
        s += "\n";
    }
    return s + "\n";
}

TEST_F(Viewers, MatrixPagingMovesTheWindowAndClampsIt) {
    putMatrix("x", 10, 10, tens());
    // 20,20 clamps to [10,10]. A lone 0 sets only the row, clamped to 1, and the column stays 10.
    // In ",9" the row is left out and stays 1, so just columns 9 and 10 appear.
    const std::string out = session("3,5\n20,20\n0\nzz\n,9\nb\n", "x");
    const std::string expected = "\n10x10 matrix x from [1,1]:\n\n" + tensWindow(1, 1) + MATRIX_PROMPT +
                                 "\n10x10 matrix x from [3,5]:\n\n" + tensWindow(3, 5) + MATRIX_PROMPT +
                                 "\n10x10 matrix x from [10,10]:\n\n" + tensWindow(10, 10) + MATRIX_PROMPT +
                                 "\n10x10 matrix x from [1,10]:\n\n" + tensWindow(1, 10) + MATRIX_PROMPT +
                                 MATRIX_PROMPT + // an unknown reply only asks again
                                 "\n10x10 matrix x from [1,9]:\n\n" + tensWindow(1, 9) + MATRIX_PROMPT;
    EXPECT_EQ(out, expected);
}

TEST_F(Viewers, ScalarIsAOneByOneMatrix) {
    run("s = 5;");
    // The single prompt shows that an empty reply leaves the view: asking again would print the
    // prompt a second time before end of input.
    EXPECT_EQ(session("\n", "s"), "\n1x1 matrix s from [1,1]:\n\n" + cellText(5) + "\n\n" + MATRIX_PROMPT);
}

// The third case has the highest fraction bit clear and the next one set, yet shows as a point, so
// testing for a quiet NaN alone would not be enough.
TEST_F(Viewers, MissingValuesAndNaNsShowAsAPoint) {
    struct Case {
        uint64_t bits;
        const char* shown;
    } cases[] = {
        {0x7fffffff00000000ull, "        . "}, // the interpreter's missing value
        {0x7ff8000000000000ull, "        . "}, // a quiet NaN
        {0xfff4000000000000ull, "        . "}, // a top fraction bit set, sign ignored
        {0x7ff0000000000001ull, "           nan "}, // no top fraction bit: a number's format
        {0x7ff0000000000000ull, "           inf "},
    };
    for (const Case& c : cases) {
        putMatrix("m", 1, 1, {std::bit_cast<double>(c.bits)});
        // The line breaks on both sides pin the whole row, so the padding is checked as well; a
        // point takes fewer characters than a formatted number.
        EXPECT_TRUE(has(session("b\n", "m"), std::string("\n") + c.shown + "\n\n")) << std::hex << c.bits;
    }
    run("e = error(3);");
    EXPECT_TRUE(has(session("b\n", "e"), "\n        . \n\n"));
}

// Packs up to eight bytes of text into a double. Shorter text leaves the remaining bytes zero, and
// eight characters fill it with no terminator, so a reader must stop at eight.
double chars(const char* text) {
    double x = 0;
    std::memcpy(&x, text, std::min(std::strlen(text), sizeof x));
    return x;
}

TEST_F(Viewers, CharacterModeShowsTheBytes) {
    putMatrix("c", 1, 3, {chars("abc"), chars("x\001y"), chars("ABCDEFGH")});
    const std::string out = session("b\n", "c", VIEW_MODE_CHARS);
    // Each element fills 16 columns; the zero bytes after the text leave no mark, and the control
    // byte 1 shows as a point.
    EXPECT_TRUE(has(out, "\nabc             x.y             ABCDEFGH        \n\n")) << out;
}

TEST_F(Viewers, ComplexElementsShowBothParts) {
    // The real parts are 1 and 2, the imaginary parts 3 and 4, hence the pairs (1,3) and (2,4).
    putMatrix("z", 1, 2, {1, 2, 3, 4}, true);
    EXPECT_TRUE(has(session("b\n", "z"), "\n(             1,             3)  (             2,             4)  \n\n"));
    putMatrix("zc", 1, 1, {chars("re"), chars("im")}, true);
    EXPECT_TRUE(has(session("b\n", "zc", VIEW_MODE_CHARS), "\nre              im              \n\n"));
}

TEST_F(Viewers, WidthAndFormatHoldForTheNextView) {
    putMatrix("x", 1, 2, {1, 2.5});
    // Replies in order: width 8, then the format prompt, where x is no choice and is asked again,
    // then s for scientific, then back.
    const std::string first = session("w\n8\nf\nx\ns\nb\n", "x");
    EXPECT_TRUE(has(first, "Width of numeric field: [14] "));
    EXPECT_TRUE(has(first, "Format of numeric field:  Decimal  Scientific  Auto  [A] "
                           "Format of numeric field:  Decimal  Scientific  Auto  [A] "));
    // The width is a minimum: 1.000000e+00 needs 12 characters and is printed whole although the
    // field is 8.
    EXPECT_TRUE(has(first, "\n1.000000e+00 2.500000e+00 \n\n"));
    // The empty reply at the format prompt keeps the scientific format chosen in the first
    // session. The prompt names it S, while the setting itself stores 'e'.
    const std::string next = session("f\n\nb\n", "x");
    EXPECT_TRUE(has(next, "\n1.000000e+00 2.500000e+00 \n\n"));
    EXPECT_TRUE(has(next, "Auto  [S] "));
    EXPECT_EQ(viewSettings().width, 8);
    EXPECT_EQ(viewSettings().format, 'e');
}

TEST_F(Viewers, RowsToDisplayAreClampedToTheMatrix) {
    putMatrix("x", 10, 10, tens());
    // 0 becomes one row, which the next prompt confirms with [1], and 99 becomes the matrix's ten
    // rows.
    const std::string out = session("r\n0\nr\n99\nb\n", "x");
    const std::string firstRow = cellText(11) + cellText(12) + cellText(13) + cellText(14) + "\n";
    EXPECT_TRUE(has(out, "Rows to display: [4] \n10x10 matrix x from [1,1]:\n\n" + firstRow + "\n" + MATRIX_PROMPT +
                             "Rows to display: [1] "))
        << out;
    EXPECT_EQ(viewSettings().rows, 10);
    // 101 is element [10,1], which neither the four-row view nor the one-row view reaches.
    EXPECT_EQ(countOf(out, cellText(101)), 1u); // the last view shows all ten rows
}

TEST_F(Viewers, SparseListingsFromTheNthNonZeroAndFromARowAndColumn) {
    // The non-zeros are numbered row by row and each value equals its number: 6 of 12 elements,
    // hence 50.0% sparse.
    run("y = { 1 0 2 0, 0 3 0 4, 5 0 6 0 }; sparse matrix sp; sp = densetosp(y, 0);");
    // 5 starts at the fifth non-zero. 2,3 lists from row 2 on but only columns from 3 on, so #5 at
    // [3,1] is skipped and #6 at [3,3] is not. ",1" keeps row 2 and resets the column.
    const std::string out = session("5\n2,3\nc\n,1\nb\n", "sp");
    // The number n is the position among all non-zeros of the matrix, not within the listing, so
    // it can jump from #4 to #6.
    auto line = [](int n, double v, int r, int c) {
        char b[96];
        std::snprintf(b, sizeof b, "  #%1d %14.6g %8d %8d \n", n, v, r, c);
        return std::string(b);
    };
    const std::string prompt = "\n ( Rows  Width  Precision  Format  #,#  #  Back  Quit ) [b] ";
    const std::string head = "\n3x4 sparse matrix sp, 50.0% sparse, non-zero values from ";
    const std::string expected =
        head + "[1,1]:\n\n" + line(1, 1, 1, 1) + line(2, 2, 1, 3) + line(3, 3, 2, 2) + line(4, 4, 2, 4) + "\n" + prompt +
        head + "#5:\n\n" + line(5, 5, 3, 1) + line(6, 6, 3, 3) + "\n" + prompt +
        head + "[2,3]:\n\n" + line(4, 4, 2, 4) + line(6, 6, 3, 3) + "\n" + prompt +
        prompt + // no c here
        head + "[2,1]:\n\n" + line(3, 3, 2, 2) + line(4, 4, 2, 4) + line(5, 5, 3, 1) + line(6, 6, 3, 3) + "\n" + prompt;
    EXPECT_EQ(out, expected);
}

TEST_F(Viewers, PlaneSelectionOfAThreeDimensionalArray) {
    putArray("a", {3, 4, 5});
    // The first empty reply takes plane 1, then l and 2 move to plane 2, and l with an empty reply
    // stays there, because the default follows the current plane.
    const std::string out = session("\nl\n2\nl\n\nb\n", "a");
    EXPECT_TRUE(has(out, "\n3x4x5 array a\nSelect plane 1-3 [1] \n4x5 plane in 3x4x5 array a from [1,1,1]:\n\n"));
    // A plane holds 4 * 5 = 20 elements, so plane 2 begins at 21.
    EXPECT_TRUE(has(out, "Select plane 1-3 [1] \n4x5 plane in 3x4x5 array a from [2,1,1]:\n\n" + cellText(21) +
                             cellText(22) + cellText(23) + cellText(24) + "\n"));
    EXPECT_TRUE(has(out, "Select plane 1-3 [2] \n4x5 plane in 3x4x5 array a from [2,1,1]"));
    EXPECT_EQ(session("q\n", "a"), "\n3x4x5 array a\nSelect plane 1-3 [1] "); // leaves without viewing

    putArray("v", {3});
    // With one dimension there is no plane to ask for at the start, and l only prints a message
    // and prompts again.
    const std::string vec = session("l\nb\n", "v");
    EXPECT_TRUE(has(vec, "\n1 dimensional array v of 3 elements from [1]:\n\n" + cellText(1) + cellText(2) + cellText(3)));
    EXPECT_TRUE(has(vec, "[b] Array v contains only 1 plane\n ( Columns"));
}

TEST_F(Viewers, ManyDimensionsKeepEveryLeadingIndex) {
    // 24 dimensions: more leading indices than a fixed room for 20 would hold.
    std::vector<double> orders(24, 1);
    orders[0] = 2;
    orders[21] = 2;
    orders[22] = 2;
    orders[23] = 2;
    putArray("big", orders);
    std::string reply = "2";
    // Blanks separate the indices except before the last, which follows a comma, so both
    // separators are exercised in one reply.
    for (int k = 1; k < 22; ++k) reply += k == 21 ? ",2" : " 1";
    const std::string out = session(reply + "\nb\n", "big");
    std::string defaults;
    for (int k = 0; k < 22; ++k) defaults += k ? ",1" : "1";
    EXPECT_TRUE(has(out, "Select a plane using the beginning 22 indices [" + defaults + "]  ")) << out;
    std::string at = "2";
    for (int k = 1; k < 22; ++k) at += k == 21 ? ",2" : ",1";
    // Index 1 at 2 skips 8 of the 16 elements and index 22 at 2 skips 4 more, so the plane starts
    // at 13 and its first row is 13, 14.
    EXPECT_TRUE(has(out, "2x2 plane in 2x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x1x2x2x2 array big from [" + at + ",1,1]:\n\n" +
                             cellText(2 * 4 * 2 - 3) + cellText(2 * 4 * 2 - 2) + "\n"))
        << out;
}

TEST_F(Viewers, StringArrayElementsAreQuotedAndCut) {
    run("sa = \"abcdefghijklmnopqrstuvwxyz\" $| \"a\\tb\";"); // the language's tab escape
    // Raising the limit to 30 lets all 26 letters through, and the closing quote takes the place
    // of the plus sign.
    const std::string out = session("p\n30\nb\n", "sa");
    EXPECT_TRUE(has(out, "\n2x1 string array sa from [1,1]:\n\n'abcdefghijklmn+     \n'a<9>b'              \n\n"));
    EXPECT_TRUE(has(out, "Number of characters to show: [14] "));
    EXPECT_TRUE(has(out, "'abcdefghijklmnopqrstuvwxyz' \n"));
}

// The length n decides how much is read, not a terminator: "abcdef" with n 2 gives 'ab'. Exactly
// 14 characters still get a closing quote, while 17 are cut and end in +. Byte 0xc8 prints as a
// signed char, 200 - 256 = -56.
TEST_F(Viewers, QuoteText) {
    struct Case {
        const char* text;
        int32_t shown;
        int64_t n;
        const char* quoted;
    } cases[] = {
        {"abc", 14, 3, "'abc'"},
        {"abcdef", 14, 2, "'ab'"},
        {"abcdefghijklmnopq", 14, 17, "'abcdefghijklmn+"},
        {"abcdefghijklmn", 14, 14, "'abcdefghijklmn'"},
        {"a\tb", 14, 3, "'a<9>b'"},
        {"\xc8", 14, 1, "'<-56>'"},
        {"abc", 0, 3, "'+"},
    };
    for (const Case& c : cases) EXPECT_STREQ(viewQuoteText(c.text, c.shown, c.n), c.quoted) << c.text;
}

TEST_F(Viewers, StringIsShownWhole) {
    run("s = \"hello world\";");
    // A string has no prompt, so no replies are needed.
    EXPECT_EQ(session("", "s"), "11 char string s:\n\nhello world\n\n");
}

TEST_F(Viewers, QuitLeavesNestedStructuresAtOnceAndBackGoesOneLevel) {
    run("struct inner { matrix q; string t; }; struct outer { matrix m; struct inner b; string s; }; struct outer f;");
    // q is given inside the inner structure, and the outer one must not be drawn again afterwards.
    const std::string quit = session("2\nq\n", "f");
    EXPECT_EQ(quit, "\nstruct outer f\n   1. matrix        m\n   2. struct        inner b\n   3. string        s = ''\n"
                    "\n ( #  Back  Quit ) [b] "
                    "\nstruct inner b\n   1. matrix        q\n   2. string        t = ''\n\n ( #  Back  Quit ) [b] ");
    const std::string back = session("2\nb\n1\nb\n", "f");
    // Once on entry, once on coming back from b, once after m.
    EXPECT_EQ(countOf(back, "\nstruct outer f\n"), 3u) << back; // drawn again after each member
    EXPECT_TRUE(has(back, "\nmatrix m is empty\n\n"));
}

TEST_F(Viewers, StructureArrayElements) {
    run("struct foo { matrix m; string s; }; struct foo f;");
    // A 1x2 structure array over the members of f (no statement reshapes structures yet).
    ValueCell* f = cell("f");
    ASSERT_NE(f, nullptr);
    // The cell is changed by hand below to point into a local vector. It has to get its own data
    // pointer back before the vector dies and the workspace is freed.
    const ValueCell saved = *f;
    const uint32_t count = consoleStructMemberCount(f);
    ASSERT_EQ(count, 2u);
    // The elements lie one after another, each with its full run of members, so element [1,2]
    // starts at index count.
    std::vector<StructMember> members(2 * count);
    std::memcpy(members.data(), f->data, count * sizeof(StructMember));
    std::memcpy(members.data() + count, f->data, count * sizeof(StructMember));
    // Renames the first member of the second element, so the output shows which element was
    // opened.
    std::strcpy(members[count].name, "other");
    f->data = members.data();
    f->cols = 2;
    // 9,0 clamps to [1,1]. x is unknown and, unlike in the matrix view, draws the members again.
    // 1,7 clamps to [1,2], which is then the default that the empty reply accepts.
    const std::string out = session("9,0\nx\ni\n1,7\ni\n\nq\n", "f");
    *f = saved;
    const std::string select = "\n1x2 struct foo array f\nSelect [r,c] element of struct array to view ";
    EXPECT_EQ(out, select + "[1,1] \n1x2 struct foo array f[1,1]\n   1. matrix        m\n   2. string        s = ''\n"
                            "\n ( #  reIndex  Back  Quit ) [b] "
                            "\n1x2 struct foo array f[1,1]\n   1. matrix        m\n   2. string        s = ''\n"
                            "\n ( #  reIndex  Back  Quit ) [b] " +
                       select + "[1,1] \n1x2 struct foo array f[1,2]\n   1. matrix        other\n   2. string        s = ''\n"
                                "\n ( #  reIndex  Back  Quit ) [b] " +
                       select + "[1,2] \n1x2 struct foo array f[1,2]\n   1. matrix        other\n   2. string        s = ''\n"
                                "\n ( #  reIndex  Back  Quit ) [b] ");
}

TEST_F(Viewers, SeveralNamesInTurnAlsoAfterQuit) {
    run("a = 1; b = 2;");
    // q ends the view of a only; the names after it are still handled, each failing one with its
    // own message. The temporary string lives until the call returns, so its c_str() stays valid.
    const std::string out = session("q\nb\n", (" a  nosuch b " + std::string(40, 'z')).c_str());
    EXPECT_EQ(out, "\n1x1 matrix a from [1,1]:\n\n" + cellText(1) + "\n\n" + MATRIX_PROMPT + "\nSymbol not found\n\n" +
                       "\n1x1 matrix b from [1,1]:\n\n" + cellText(2) + "\n\n" + MATRIX_PROMPT + "\nSymbol too long\n\n");
}

TEST_F(Viewers, StructurePointerTargets) {
    run("struct foo { matrix m; }; struct foo f; struct foo *p; p = &f;");
    EXPECT_EQ(session("\n", "p"), "\nstruct foo *p\n   1. matrix        m\n\n ( #  Back  Quit ) [b] ");
    // A local target outside the value stack (here: no stack at all) is not looked at.
    ValueCell* p = cell("p");
    ASSERT_NE(p, nullptr);
    // The checks that follow are EXPECTs, which do not leave the test on failure, so the cell is
    // always restored before the workspace is freed.
    const ValueCell saved = *p;
    // The upper half of the value's bits carries the location kind: 2 selects the local case here,
    // and 7 below matches none.
    p->value = std::bit_cast<double>(uint64_t(2) << 32);
    p->rows = 1 << 30;
    EXPECT_EQ(session("\n", "p"), "\nSymbol not found\n\n");
    p->value = std::bit_cast<double>(uint64_t(7) << 32); // no location kind: nothing shown
    EXPECT_EQ(session("\n", "p"), "");
    *p = saved;
}

TEST_F(Viewers, EndOfInputAtAnyPromptQuits) {
    run("struct foo { matrix m; }; struct foo f; sa = \"a\" $| \"b\"; y = {1 0, 0 2}; sparse matrix sp;"
        "sp = densetosp(y, 0); x = {1 2, 3 4};");
    putArray("a", {3, 2, 2});
    struct Case {
        const char* name;
        const char* replies;
        const char* lastPrompt;
    } cases[] = {
        {"x", "", "Quit ) [b] "},
        {"x", "w\n", "Width of numeric field: [14] "},
        {"x", "f\n", "Auto  [A] "},
        {"x", "r\n", "Rows to display: [4] "},
        {"sp", "", "Quit ) [b] "},
        {"a", "", "Select plane 1-3 [1] "},
        {"a", "\nl\n", "Select plane 1-3 [1] "},
        {"sa", "p\n", "Number of characters to show: [14] "},
        {"f", "", "Quit ) [b] "},
    };
    // Each case leads to one prompt and then runs out of input. The output must end with exactly
    // that prompt, so nothing is asked or drawn again.
    for (const Case& c : cases) {
        const std::string out = session(c.replies, c.name);
        // Guards the subtraction below, which would wrap around for shorter output and make substr
        // throw.
        ASSERT_GE(out.size(), std::strlen(c.lastPrompt)) << c.name;
        EXPECT_EQ(out.substr(out.size() - std::strlen(c.lastPrompt)), c.lastPrompt) << c.name << " " << c.replies;
    }
}

} // namespace
