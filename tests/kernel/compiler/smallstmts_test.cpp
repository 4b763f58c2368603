// The short statements, open and create, save and load, delete: listings, errors and what the
// compile-time statements do to the workspace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/deletestmt.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/symdeclare.h"
#include "cells.h"
#include "compilefixture.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "values/valuecell.h"
#include "state/threadslots.h"
#include "state/workspace.h"

namespace {

// Compiles one short statement at a time and compares the code listing, or the list of error
// numbers, with an expected one. The fixture's symbols decide which code a statement gets, so the
// rows depend on SetUp. new and delete act while the text is compiled, so their tests look at the
// workspace after compileText and need no run. The Delete tests fill a session of their own with
// real data, and text printed during a compile is caught by a hook in the thread slots.
class SmallStmts : public CompileFixture {
protected:
    // Runs before each test of the fixture. The kinds matter to the expected code: clear on a
    // sparse sp builds an empty sparse value where a matrix gets the constant 0, and p is there to
    // be refused as a procedure by clear and by load with ^.
    void SetUp() override {
        for (const char* n : {"x", "y", "a", "b"}) s.declare(n, VT_MAT);
        s.declare("sp", VT_SPARSEMAT);
        s.declare("fname", VT_STRING);
        s.declare("names", VT_MAT);
        s.declare("p", VT_PROC);
    }
};

// The rows share one session and run in order. A bare ed takes its file name from the row before
// it, so moving or removing that row changes the result.
TEST_F(SmallStmts, Listings) {
    // code is the whole listing up to AUTOSTOP, so an extra or missing word fails the row too.
    struct Case { const char* text; const char* code; };
    // open and create add .dat to a name without an extension: mydata becomes mydata.dat, while
    // data.raw stays as it is. The first OPENF operand follows the mode: 0 without for, 1 for
    // append, 2 for update; the last is 1 with varindx or varindxi. For CREATF and SAVE the second
    // operand is 92 after -v92 and 96 in the other rows. In the create row with x, 5, 8 the two
    // numbers are pushed before the file name, and the column name is stored in upper case as X.
    const Case cases[] = {
        {"clear a, b", "MAT+OP_TARGET a; INTSCAL 0; ASSIGN; MAT+OP_TARGET b; INTSCAL 0; ASSIGN; AUTOSTOP"},
        {"clear sp", "SPARSEMAT+OP_TARGET sp; INTSCAL 1; INTSCAL 1; SPZEROS; ASSIGN; AUTOSTOP"},
        {"clearg a", "MAT+OP_TARGET a; INTSCAL 0; ASSIGN; AUTOSTOP"},
        {"closeall a, b", "CLOSEA; MAT+OP_TARGET a; INTSCAL 0; ASSIGN; MAT+OP_TARGET b; INTSCAL 0; ASSIGN; AUTOSTOP"},
        {"x = 1; new", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; NEW; AUTOSTOP"},
        {"pop x", "MAT+OP_TARGET x; POP; AUTOSTOP"},
        {"setarray x, 1, 2", "ARRAY+OP_TARGET x; INTSCAL 1; INTSCAL 2; SETARRAY; AUTOSTOP"},
        {"output file = out.txt reset", "OUTPUT 5; STRCON_ORVEX \"out.txt\"; OUTPUT 3; AUTOSTOP"},
        {"output", "OUTPUT 4; AUTOSTOP"},
        {"output off, on", "OUTPUT 1; OUTPUT 2; AUTOSTOP"},
        {"output file", "OUTPUT 4; AUTOSTOP"},
        {"output file = ^fname", "OUTPUT 5; STRING fname; AUTOSTOP"},
        {"comlog FILE=\"log file.txt\" on", "COMLOG 5; STRCON_ORVEX \"log file.txt\"; COMLOG 2; AUTOSTOP"},
        {"> dir", "STRCON_ORVEX \"dir\"; DOS 1; AUTOSTOP"},
        {"dos ls -l", "STRCON_ORVEX \"ls -l\"; DOS 1; AUTOSTOP"},
        {"dos", "DOS 0; AUTOSTOP"},
        {"dos ^fname", "MAT fname; DOS 1; AUTOSTOP"}, // the reference code of a file-name variable
        {"ed = vi", "STRCON_ORVEX \"vi\"; EDEX 3; AUTOSTOP"},
        {"ed =", "STRCON_ORVEX \"\"; EDEX 4; AUTOSTOP"},
        {"ed prog.ovs", "STRCON_ORVEX \"prog.ovs\"; EDEX 2; AUTOSTOP"},
        {"ed", "STRCON_ORVEX \"prog.ovs\"; EDEX 2; AUTOSTOP"}, // the name remembered just before
        {"ed ^fname", "MAT fname; EDEX 2; AUTOSTOP"},
        {"open f1 = mydata", "STRCON_ORVEX \"mydata.dat\"; OPENF 0 0 0; MAT+OP_TARGET f1; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"open f1 = ^fname for append -w32", "STRING fname; OPENF 1 1 0; MAT+OP_TARGET f1; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"open f1 = data.raw for update varindxi", "STRCON_ORVEX \"data.raw\"; OPENF 2 0 1; MAT+OP_TARGET f1; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"open f1 = \"my data\"", "STRCON_ORVEX \"my data.dat\"; OPENF 0 0 0; MAT+OP_TARGET f1; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"open f1 = d varindx x", "MAT x; STRCON_ORVEX \"d.dat\"; OPENF 0 0 1; MAT+OP_TARGET f1; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"create -v92 f2 = out with x, 5, 8", "INTSCAL 5; INTSCAL 8; STRCON_ORVEX \"out.dat\"; STRCON_ORVEX \"X\"; CREATF 2 92 0; MAT+OP_TARGET f2; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"create complex f2 = out using cmds", "STRCON_ORVEX \"out.dat\"; STRCON_ORVEX \"cmds.oxd\"; CREATF 5 96 0; MAT+OP_TARGET f2; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"create -w32 f2 = ^fname with ^names, 3", "INTSCAL 3; STRING fname; MAT names; CREATF 2 96 1; MAT+OP_TARGET f2; INTSCAL 100; ASSIGN; AUTOSTOP"},
        {"create f2 = out with abcdefghij_k, 1", ""}, // prefix of 9: the rest is no comma
        {"save x", "STRCON_ORVEX \"x\"; SAVE 1 96; MAT x; AUTOSTOP"},
        {"save -v92 x", "STRCON_ORVEX \"x\"; SAVE 1 92; MAT x; AUTOSTOP"},
        {"save -V96 path = /tmp/out", "STRCON_ORVEX \"/tmp/out\"; SAVE 0 96; AUTOSTOP"},
        {"save f.fmt = x, y", "STRCON_ORVEX \"f.fmt\"; SAVE 1 96; MAT x; STRCON_ORVEX \"y\"; SAVE 1 96; MAT y; AUTOSTOP"},
        {"save \"a\\tb\" = p", "STRCON_ORVEX \"a\tb\"; SAVE 1 96; MAT p; AUTOSTOP"},
        {"load x", "MAT+OP_TARGET x; STRCON_ORVEX \"x\"; LOAD 1 0; ASSIGN; AUTOSTOP"},
        {"load m[2, 3] = data", "MAT+OP_TARGET m; STRCON_ORVEX \"data\"; LOAD 1 1; INTSCAL 2; INTSCAL 3; __reshape; ASSIGN; AUTOSTOP"},
        {"loadm x = ^fname", "MAT+OP_TARGET x; MAT fname; LOADM 1 0; ASSIGN; AUTOSTOP"},
        {"loads s = names", "STRING+OP_TARGET s; STRCON_ORVEX \"names\"; LOADS 1 0; ASSIGN; AUTOSTOP"},
        {"load path = dir x y", "STRCON_ORVEX \"dir\"; LOAD 0; MAT+OP_TARGET x; STRCON_ORVEX \"x\"; LOAD 1 0; ASSIGN; MAT+OP_TARGET y; STRCON_ORVEX \"y\"; LOAD 1 0; ASSIGN; AUTOSTOP"},
        {"load pathology", "MAT+OP_TARGET pathology; STRCON_ORVEX \"pathology\"; LOAD 1 0; ASSIGN; AUTOSTOP"},
        {"loadp p", "PROC+OP_TARGET p; STRCON_ORVEX \"p\"; LOADP 1 0; ASSIGN; AUTOSTOP"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the statement text names the row
    // that failed.
    for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

// Inside a procedure an unknown name is an error: clear zz and pop zz between proc and endp give
// 25. At the top level clear creates the name instead, as ClearRunsToZeroAndEmptySparse shows with
// newone.
TEST_F(SmallStmts, Errors) {
    // errs holds all reported numbers in order. The vectors are compared whole, so a follow-on
    // message after the expected one fails the row as well.
    struct Case { const char* text; std::vector<int32_t> errs; };
    const Case cases[] = {
        {"clear", {8}},
        {"clear print", {276}},
        {"clear p", {115}},
        {"clear a b", {8}},
        {"proc q; clear zz; endp", {25}},
        {"pop", {8}},
        {"proc q; pop zz; endp", {25}},
        {"setarray nosuch, 1", {25}},
        {"setarray fname, 1", {71}},
        {"output sideways", {8}},
        {"output file = ^nosuch", {25}},
        {"open f1 mydata", {8}},
        {"open = d", {8}},
        {"open f1 = d for writing", {8}},
        {"create f2 = out", {34}},
        {"create f2 = out with 9x, 1", {8}},
        {"open f1 = \"\"", {13}},
        {"load m[2] = data", {8}},
        {"load m[2,3]", {8}},
        {"loads s[2,3] = d", {8}},
        {"load path x", {8}},
        {"load x = ^p", {117}},
        {"save nosuch", {25}},
        {"proc q; local l; loadp l; endp", {181}},
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

// The limit belongs to the statement, not to names in general: output refuses 1001 characters, ed
// 1024 and open already 252. Error 13 is the one an empty name gets in open.
TEST_F(SmallStmts, OverlongNamesAreRefused) {
    const std::string longName(1001, 'n');
    EXPECT_EQ(errors(("output file = " + longName).c_str()), std::vector<int32_t>{13});
    // With .dat added, 252 characters make 256, one more than the longest name accepted here; 251
    // make 255 and compile.
    EXPECT_EQ(errors(("open f1 = " + std::string(252, 'n')).c_str()), std::vector<int32_t>{13}); // no room for .dat
    EXPECT_EQ(errors(("ed " + std::string(1024, 'e')).c_str()), std::vector<int32_t>{13});
    // The 14 characters are the word STRCON_ORVEX, a blank and the opening quote. They show that
    // the name reached the code as a string constant, without spelling out all of it.
    EXPECT_EQ(compile(("open f1 = " + std::string(251, 'n')).c_str()).substr(0, 14), "STRCON_ORVEX \"");
}

// new acts during the compile when it is the first statement, and becomes a NEW word in the code
// when something precedes it. The steps build on each other, because the capacity and the symbols
// carry over from one compile to the next.
TEST_F(SmallStmts, NewFirstEmptiesAndResizesTheTables) {
    // The number is refused with 26, but the tables have been emptied by then. An error from new
    // therefore does not mean that the old symbols are still there.
    EXPECT_EQ(errors("new 1000001"), std::vector<int32_t>{26});
    EXPECT_EQ(s.global("x"), nullptr); // emptied before the number is read
    EXPECT_EQ(compile("new 5000; z = 1"), "MAT+OP_TARGET z; INTSCAL 1; ASSIGN; AUTOSTOP");
    // The table gets one entry more than the number asked for: 5000 gives 5001.
    EXPECT_EQ(s.ws->symbolCapacity, 5001);
    EXPECT_EQ(s.global("x"), nullptr);
    EXPECT_EQ(s.global("sp"), nullptr);
    // z comes after new in the same text, so it is declared in the emptied table and stays.
    EXPECT_NE(s.global("z"), nullptr);
    // After a file mark only it is still first; a number after a later new is ignored.
    EXPECT_EQ(compile("new; w = 2"), "MAT+OP_TARGET w; INTSCAL 2; ASSIGN; AUTOSTOP");
    // Without a number new empties the table and leaves its size alone; z from the previous
    // compile is gone, the capacity is still 5001.
    EXPECT_EQ(s.ws->symbolCapacity, 5001);
    EXPECT_EQ(s.global("z"), nullptr);
    EXPECT_EQ(compile("w = 3; new 7"), "MAT+OP_TARGET w; INTSCAL 3; ASSIGN; NEW; AUTOSTOP");
    // Had the 7 been used, the capacity would have changed; a new that is not first leaves it at
    // 5001.
    EXPECT_EQ(s.ws->symbolCapacity, 5001);
}

TEST_F(SmallStmts, ClearRunsToZeroAndEmptySparse) {
    // a is set to 5 first, so the 0 read back below must come from clear and not from the initial
    // value. newone is unknown until this text is compiled, and clear declares it.
    ASSERT_EQ(s.compileText("a = 5; clear a, newone"), 0);
    ASSERT_EQ(s.run(), 0) << s.output;
    EXPECT_EQ(s.globalScalar("a"), 0.0);
    EXPECT_EQ(s.globalScalar("newone"), 0.0);
}

// The hook is a plain function that gets just the text and has no place for state, so the output
// is gathered here. It grows with each call and has to be cleared before a test uses it.
std::string captured;
void capture(const char* text) { captured += text; }

// Globals holding values of several kinds (a symbol without data is purged after a deletion).
void fill(CompSession& t, const std::vector<const char*>& mats) {
    // Gives a symbol its value by replacing the whole cell. The cell is copied with its data
    // pointer, so from then on the block belongs to the symbol and the caller must not free it.
    auto put = [&](const char* name, int32_t type, ValueCell c) {
        int64_t off = t.declare(name, type);
        ValueCell& cell = symValueByOffset(t.ws, off)->cell;
        // Releases what declare may have put into the cell; overwriting it first would lose that
        // block.
        freeCell(cell);
        cell = c;
    };
    for (const char* n : mats) put(n, VT_MAT, matCell(1, 2, {1, 2}));
    put("sp", VT_SPARSEMAT, sparseCell(2, 2, {1, 0, 0, 1}));
    put("fname", VT_STRING, stringCell("abc"));
    put("arr", VT_ARRAY, arrayCell({2, 1, 1}, {1, 2}));
    t.declare("p", VT_PROC); // a compiled body that references no globals
}

// The pattern x* has to match names of several kinds, so a sparse matrix and a string are added to
// the two matrices.
TEST(Delete, WithoutAskingRemovesEveryMatchAndEndsTheText) {
    CompSession t;
    fill(t, {"xa", "xb", "y"});
    ValueCell& sx = symValueByOffset(t.ws, t.declare("xsp", VT_SPARSEMAT))->cell;
    sx = sparseCell(1, 1, {5});
    ValueCell& st = symValueByOffset(t.ws, t.declare("xs", VT_STRING))->cell;
    st = stringCell("x");
    const OutputHook saved = engThreadSlots().programOutput;
    // The hook surrounds the compile because delete does its work and prints there. The old hook
    // is put back straight after, since the thread slots outlive this test.
    engThreadSlots().programOutput = capture;
    captured.clear();
    EXPECT_EQ(t.compileText("delete -n x*; after = 1"), 0);
    engThreadSlots().programOutput = saved;
    // The compile succeeds, yet nothing after delete is translated: no code is made for after = 1
    // and the name after is not even declared, as the check below shows.
    EXPECT_EQ(t.listingText(), "AUTOSTOP");
    // The name fills a field of 33 columns: 2 letters of xa and 31 blanks. The same width gives 31
    // blanks after xs and 30 after xsp in the searches below.
    const std::string xaLine = "xa" + std::string(31, ' ') + "    1,2      " + " MATRIX     " + std::string(11, ' ') +
                               "  Deleted...\n";
    EXPECT_EQ(captured.substr(0, xaLine.size()), xaLine);
    // A string shows its length in characters where a matrix shows rows and columns, here 1 char
    // for the text x.
    EXPECT_NE(captured.find("xs" + std::string(31, ' ') + "    1 char    STRING     "), std::string::npos);
    EXPECT_NE(captured.find("xsp" + std::string(30, ' ') + "    1,1        38        "), std::string::npos);
    for (const char* n : {"xa", "xb", "xs", "xsp", "after"}) EXPECT_EQ(t.global(n), nullptr) << n;
    for (const char* n : {"y", "sp", "fname", "arr", "p"}) EXPECT_NE(t.global(n), nullptr) << n;
}

// A kind letter limits the deletion to that kind, and without a name pattern it applies to the
// whole workspace. Ordinary and sparse matrices are separate kinds: -nm leaves sp and -nz leaves
// x.
TEST(Delete, KindLettersApplyToEveryKind) {
    struct Case { const char* letters; std::vector<const char*> gone, kept; };
    const Case cases[] = {
        {"-ns", {"fname"}, {"sp", "arr", "x", "p"}},
        {"-nz", {"sp"}, {"fname", "arr", "x", "p"}},
        {"-nd", {"arr"}, {"fname", "sp", "x", "p"}},
        {"-nm", {"x", "y"}, {"sp", "arr", "fname", "p"}},
        {"-n -p", {"p"}, {"sp", "x", "fname"}},
        {"-ng", {"x", "sp", "arr", "fname"}, {"p"}}, // g: only procedures that reference globals
        {"-nl", {"x", "sp", "fname", "p"}, {}},
    };
    for (const Case& c : cases) {
        // A new session for each row, because the deletions of one row would empty the next.
        CompSession t;
        fill(t, {"x", "y"});
        t.compileText((std::string("delete ") + c.letters).c_str());
        for (const char* n : c.gone) EXPECT_EQ(t.global(n), nullptr) << c.letters << " " << n;
        for (const char* n : c.kept) EXPECT_NE(t.global(n), nullptr) << c.letters << " " << n;
    }
}

// Code already made refers to symbols by position, and a deletion can move them. The code before
// delete is thrown away when something was removed; when the pattern matches nothing, as with
// nosuch, it stays.
TEST(Delete, CodeBeforeTheStatementIsDropped) {
    CompSession t;
    fill(t, {"a", "b"});
    EXPECT_EQ(t.compileText("b = 7; delete -n a"), 0);
    EXPECT_EQ(t.listingText(), "AUTOSTOP"); // b's reference may have moved
    // Empties the program but leaves the symbols, so b is still known in the second text and the
    // listing shows that text alone.
    t.resetProgram();
    EXPECT_EQ(t.compileText("b = 7; delete -n nosuch"), 0);
    EXPECT_EQ(t.listingText(), "MAT+OP_TARGET b; INTSCAL 7; ASSIGN; AUTOSTOP");
}

// Calls the deletion directly, after a run has given the symbols values. With x gone, y and b must
// still lead to their own values, 2 and 3, even if their entries were moved.
TEST_F(SmallStmts, DeleteKeepsLaterValuesAtTheirNames) {
    ASSERT_EQ(s.compileText("x = 1; y = 2; b = 3"), 0);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(symListDelete(s.ws, "x", SYMDEL_NO_QUESTION), 1);
    EXPECT_EQ(s.global("x"), nullptr);
    EXPECT_EQ(s.globalScalar("y"), 2.0);
    EXPECT_EQ(s.globalScalar("b"), 3.0);
}

// Without letters the result is to ask, to take both kinds of reference and all kinds of symbol.
// The letter n removes the asking, l removes the global references, and the first kind letter
// replaces the full set of kinds by the named ones: sn gives strings alone, without asking. Upper
// and lower case count the same, as DOrz shows.
TEST(DeleteFlags, Letters) {
    struct Case { const char* letters; int32_t any; int32_t flags; };
    const Case cases[] = {
        {"", 0, SYMDEL_ASK | SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS | SYMDEL_KINDS},
        {"n", 1, SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS | SYMDEL_KINDS},
        {"sn", 1, SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS | SYMDEL_STRINGS},
        {"l", 1, SYMDEL_ASK | SYMDEL_LOCAL_REFS | SYMDEL_KINDS},
        {"DOrz", 1, SYMDEL_ASK | SYMDEL_LOCAL_REFS | SYMDEL_GLOBAL_REFS | SYMDEL_ARRAYS | SYMDEL_STRUCTS |
                     SYMDEL_POINTERS | SYMDEL_SPARSE},
    };
    for (const Case& c : cases) EXPECT_EQ(symDeleteFlags(c.letters, c.any), c.flags) << c.letters;
}

} // namespace
