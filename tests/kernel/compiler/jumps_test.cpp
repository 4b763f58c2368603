// Labels, goto, gosub and loopnextindex: forward jumps filled when the label arrives, backward
// jumps at once, and the label errors.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "state/program.h"
#include "compilefixture.h"
#include "core/symbols.h"

namespace {

class Jumps : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"x", "a", "b", "i", "o"}) s.declare(n, VT_MAT);
        s.declare("str", VT_STRING);
        // Line marks are code words too and would shift every slot number in the expected
        // listings.
        s.ws->lineNumbers = 0;
    }
};

// The number after `->` is the zero-based position of a word in the listing. In the first row GOTO
// is word 0 and `x = 1` takes words 1 to 3, so `done` is 4. A label at the very end points at
// AUTOSTOP, and `Lbl` and `LBL` are one label.
TEST_F(Jumps, SlotsPointAtTheirLabels) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        {"goto done; x = 1; done: x = 2",
         "GOTO ->4; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; MAT+OP_TARGET x; INTSCAL 2; ASSIGN; AUTOSTOP"},
        {"top: x = 1; goto top", "MAT+OP_TARGET x; INTSCAL 1; ASSIGN; GOTO ->0; AUTOSTOP"},
        {"gosub sub1(a, b); sub1: x = 3",
         "MAT a; MAT b; GOSUB ->3; MAT+OP_TARGET x; INTSCAL 3; ASSIGN; AUTOSTOP"},
        {"goto L; gosub L; goto L; L:", "GOTO ->3; GOSUB ->3; GOTO ->3; AUTOSTOP"},
        {"Lbl: goto LBL", "GOTO ->0; AUTOSTOP"},
        {"loopnextindex nxt, i, o; nxt: x = 1",
         "ARRAY+OP_TARGET i; MAT o; LOOPNEXTINDEX ->3; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        {"loopnextindex nxt, i[1], o; nxt:",
         "ARRAY+OP_INDEXED+OP_TARGET i; INTSCAL 1; RBRK; MAT o; LOOPNEXTINDEX ->5; AUTOSTOP"},
    };
    for (const Case& c : cases) EXPECT_EQ(compile(c.text), c.code) << c.text;
}

// The jumps share one label entry but each keeps its own pending record. The missing label is
// still reported once, not three times.
TEST_F(Jumps, ThreeJumpsToAnUnknownLabelAreThreePendingJumps) {
    s.resetProgram();
    EXPECT_NE(s.compileText("goto nowhere; goto nowhere; gosub nowhere"), 0);
    EXPECT_EQ(s.cs->labelCount, 1);
    EXPECT_EQ(s.cs->jumpCount, 3);
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{90}));
    EXPECT_STREQ(s.reports[0].detail, "nowhere");
}

TEST_F(Jumps, Errors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    // A label may be defined once, a goto takes exactly one name, and the 33-character name
    // reports the same 91 as in an expression.
    const Case cases[] = {
        {"lbl: x = 1; lbl: x = 2", {73}},
        {"goto lbl x; lbl:", {8}},
        {"goto; lbl:", {8}},
        {"goto abcdefghijabcdefghijabcdefghijabc", {91}},
        {"loopnextindex nxt, str, o; nxt:", {71}},
        {"loopnextindex nxt, i; nxt:", {34}},
    };
    for (const Case& c : cases) EXPECT_EQ(errors(c.text), c.errs) << c.text;
}

TEST_F(Jumps, LabelsOfAFileAreMarkedWhenLinesAreOn) {
    char name[] = "/tmp/orvex_jumps_srcXXXXXX";
    // `mkstemp` creates the file and fills in the X characters of `name` in place. The descriptor
    // isn't needed, as the file is reopened by name.
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is compiled.
    std::ofstream(name, std::ios::binary) << "goto fin;\nfin:\n";
    // This overrides the 0 from SetUp, since the marks are what is tested here.
    s.ws->lineNumbers = 1;
    s.resetProgram();
    ASSERT_EQ(s.compileFile(name), 0);
    // The label is taken after the line mark, so the jump lands on the label's own mark.
    EXPECT_EQ(s.listingText(), "T_FILE 1 1; GOTO ->3; T_LINE 2; T_FILE 1 2; AUTOSTOP");
    unlink(name);
}

} // namespace
