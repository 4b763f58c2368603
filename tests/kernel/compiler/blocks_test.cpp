// Blocks and loops: the jump slots of if chains, do loops and for loops, break and continue, the
// loop counters and the block-mismatch reports.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

#include "compiler/blocks.h"
#include "state/program.h"
#include "compilefixture.h"
#include "core/symbols.h"

namespace {

std::string writeSource(const std::string& text) {
    char name[] = "/tmp/orvex_blocks_srcXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

class Blocks : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"x", "a", "b", "y"}) s.declare(n, VT_MAT);
        s.ws->lineNumbers = 0;
    }
};

// "->n" is the start of record n of the listing, "->n.slot" the jump slot inside record n.
TEST_F(Blocks, JumpSlotsOfTheBlockStatements) {
    struct Case { const char* text; const char* code; };
    const Case cases[] = {
        // The IF slot after the first GOTO, the ELSEIF condition's slot after the second, both GOTOs at the end.
        {"if a; x=1; elseif b; x=2; else; x=3; endif",
         "MAT a; IF ->6; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; GOTO ->15; MAT b; IF ->12; MAT+OP_TARGET x; "
         "INTSCAL 2; ASSIGN; GOTO ->15; MAT+OP_TARGET x; INTSCAL 3; ASSIGN; AUTOSTOP"},
        {"if a; x=1; endif", "MAT a; IF ->5; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; AUTOSTOP"},
        // A second else chains like the first.
        {"if a; else; else; endif", "MAT a; IF ->3; GOTO ->4; GOTO ->4; AUTOSTOP"},
        // The loop test lies in the room after the condition; break lands on its GOTO word.
        {"do while a; x=1; endo",
         "MAT a; WHILE; GOTO ->7; MAT+OP_TARGET x; INTSCAL 1; ASSIGN; GOTO ->0; AUTOSTOP"},
        {"do until x > 5; break; continue; endo",
         "MAT x; INTSCAL 5; GT; UNTIL; GOTO ->8; GOTO ->4; GOTO ->0; GOTO ->0; AUTOSTOP"},
        {"for (1, 3, 1); endfor", "INTSCAL 1; INTSCAL 3; INTSCAL 1; ITERINIT 1 ->5; ITERATE ->3.slot; AUTOSTOP"},
        {"for i(1, 10, 1); if i > 2; break; endif; continue; endfor",
         "INTSCAL 1; INTSCAL 10; INTSCAL 1; ITERINIT 1 ->11; ITERVAL 1; INTSCAL 2; GT; IF ->9; "
         "ITERBREAK ->3.slot; ENDITER ->3.slot; ITERATE ->3.slot; AUTOSTOP"},
        // Three deep: the levels 1, 2, 3 and the counters vfor($1..3).
        {"for i(1,2,1); for j(1,2,1); for k(1,2,1); x = i + j + k; endfor; endfor; endfor",
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; ITERINIT 1 ->22; INTSCAL 1; INTSCAL 2; INTSCAL 1; ITERINIT 2 ->21; "
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; ITERINIT 3 ->20; MAT+OP_TARGET x; ITERVAL 1; ITERVAL 2; PLUS; "
         "ITERVAL 3; PLUS; ASSIGN; ITERATE ->11.slot; ITERATE ->7.slot; ITERATE ->3.slot; AUTOSTOP"},
        // break passes over if blocks to the nearest loop; a do inside a for.
        {"for (1,2,1); do while a; if b; break; endif; endo; break; endfor",
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; ITERINIT 1 ->13; MAT a; WHILE; GOTO ->11; MAT b; IF ->10; "
         "GOTO ->6; GOTO ->4; ITERBREAK ->3.slot; ITERATE ->3.slot; AUTOSTOP"},
        // After endfor the counter is an ordinary name again.
        {"for i(1,2,1); endfor; i = 5",
         "INTSCAL 1; INTSCAL 2; INTSCAL 1; ITERINIT 1 ->5; ITERATE ->3.slot; MAT+OP_TARGET i; INTSCAL 5; "
         "ASSIGN; AUTOSTOP"},
        {"vfor($2)", "ITERVAL 2; PRINT 0x100 0x0; STRCON_ORVEX \"\n\"; PRINT close 0x0; AUTOSTOP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compile(c.text), c.code) << c.text;
        EXPECT_EQ(s.cs->blockDepth, 0) << c.text;
    }
}

// The counters are defines: inside the loops the statement reads vfor($level).
TEST_F(Blocks, CountersBecomeTheirLoopLevels) {
    const char* texts[] = {"for i(1,2,1); i = 1; endfor",
                           "for i(1,2,1); for j(1,2,1); j = 1; endfor; endfor",
                           "for i(1,2,1); for j(1,2,1); for k(1,2,1); k = 1; endfor; endfor; endfor"};
    const char* details[] = {"vfor($1) = 1", "vfor($2) = 1", "vfor($3) = 1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(errors(texts[i]), (std::vector<int32_t>{541})) << texts[i];
        ASSERT_EQ(s.reports.size(), 1u);
        EXPECT_STREQ(s.reports[0].detail, details[i]) << texts[i];
    }
    // The inner loop of the same name reaches the translator as `for vfor($1)(...)`; the error
    // names the counter as written.
    EXPECT_EQ(errors("for i(1,3,1); for i(1,2,1); endfor; endfor").front(), 736);
    EXPECT_STREQ(s.reports[0].detail, "i");
}

TEST_F(Blocks, LinesOnMarksTheBranches) {
    s.ws->lineNumbers = 1;
    EXPECT_EQ(compile("if a; elseif b; else; endif"),
              "MAT a; IF ->3; GOTO ->8; T_LINE 0; MAT b; IF ->7; GOTO ->8; T_LINE 0; AUTOSTOP");
    EXPECT_EQ(compile("do while a; endo"), "T_LINE 0; MAT a; WHILE; GOTO ->5; GOTO ->0; AUTOSTOP");
}

TEST_F(Blocks, Errors) {
    struct Case { const char* text; std::vector<int32_t> errs; };
    const Case cases[] = {
        {"break", {288}},
        {"continue", {289}},
        {"if a; break; endif", {288}},
        {"do loop x; endo", {8}},
        {"do whilst x; endo", {91}},
        {"do; endo", {8}},
        {"for i(1,10,1); for i(1,5,1); endfor; endfor", {736}},
        {"for i(1,3,1); i = 2; endfor", {541}},
        {"for i 1,3,1; endfor", {8}},
        {"elseif a", {}},                 // the mismatch report below, without an error number of its own
        {"if a; endif x", {8}},
        {"for (1,2,1); endfor x", {8}},
        {"if a; elseif; endif", {8}},
        {"x = vfor(x)", {8}},
        {"x = vfor($0)", {8}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> got = errors(c.text);
        std::vector<int32_t> want = c.errs;
        if (std::string(c.text) == "elseif a") want = {1001, 0};
        EXPECT_EQ(got, want) << c.text;
        EXPECT_NE(s.cp->codeLength, 4) << c.text;
        EXPECT_EQ(s.cp->codeLength, 0) << c.text;
    }
}

TEST_F(Blocks, MismatchTextsWordForWord) {
    struct Case { const char* text; const char* message; int32_t startLine; };
    const Case cases[] = {
        {"endif", "found keyword 'ENDIF' : Expected nothing ", 0},
        {"else", "found keyword 'ELSE' : Expected nothing ", 0},
        {"if a; endo", "found keyword 'ENDO' : Expected keyword 'ENDIF' ", 0},
        {"do while a; endfor", "found keyword 'ENDFOR' : Expected keyword 'ENDO' ", 0},
        {"for (1,2,1); endif", "found keyword 'ENDIF' : Expected keyword 'ENDFOR' ", 0},
        {"do until a; else", "found keyword 'ELSE' : Expected keyword 'ENDO' ", 0},
        {"if a", "found 'End of File' : Expected keyword 'ENDIF' ", 0},
    };
    for (const Case& c : cases) {
        s.resetProgram();
        EXPECT_NE(s.compileText(c.text), 0) << c.text;
        ASSERT_EQ(s.reports.size(), 2u) << c.text;
        EXPECT_STREQ(s.reports[0].message, c.message) << c.text;
        EXPECT_EQ(s.reports[0].errnum, 1001u);
        EXPECT_STREQ(s.reports[1].message, "Possible start of statement:");
        EXPECT_EQ(s.reports[1].kind, 4);
        EXPECT_EQ(s.reports[1].errnum, 0u);
    }
    // One block report per compile, and none after another message.
    s.resetProgram();
    s.compileText("endif; endo; endfor");
    EXPECT_EQ(s.reports.size(), 2u);
    s.resetProgram();
    s.compileText("break; endif");
    EXPECT_EQ(s.errorNumbers(), (std::vector<int32_t>{288}));
}

TEST_F(Blocks, FileEndingInsideALoopNamesTheLineOfItsStart) {
    std::string f = writeSource("x = 1;\n\ndo while x < 3;\n  x = x + 1;\n");
    EXPECT_NE(s.compileFile(f.c_str()), 0);
    ASSERT_EQ(s.reports.size(), 2u);
    EXPECT_STREQ(s.reports[0].message, "found 'End of File' : Expected keyword 'ENDO' ");
    EXPECT_EQ(s.reports[1].line, 3);
    EXPECT_EQ(std::string(s.reports[1].name), f);
    unlink(f.c_str());
    // An endif at line 2 of a file is reported at its line with the file's name.
    f = writeSource("x = 1;\nendif;\n");
    s.resetProgram();
    EXPECT_NE(s.compileFile(f.c_str()), 0);
    ASSERT_GE(s.reports.size(), 1u);
    EXPECT_STREQ(s.reports[0].message, "found keyword 'ENDIF' : Expected nothing ");
    EXPECT_EQ(s.reports[0].line, 2);
    unlink(f.c_str());
}

TEST_F(Blocks, TheBlockStackHoldsAtMost299) {
    std::string ok, over;
    for (int i = 0; i < COMP_BLOCK_MAX; ++i) ok += "if a; ";
    for (int i = 0; i < COMP_BLOCK_MAX; ++i) ok += "endif; ";
    s.resetProgram();
    EXPECT_EQ(s.compileText(ok.c_str()), 0);
    for (int i = 0; i < COMP_BLOCK_MAX + 1; ++i) over += "if a; ";
    EXPECT_EQ(errors(over.c_str()).front(), 4);
}

// Slots written before the buffer grows keep pointing at the right places after it moved.
TEST_F(Blocks, SlotsSurviveTheBufferGrowing) {
    std::string body;
    for (int i = 0; i < 30000; ++i) body += "x = 1 + 2; ";
    std::string text = "lbl: do while x; for i(1,2,1); if a; " + body + "break; endif; " + body +
                       "endfor; " + body + "goto lbl; endo";
    s.resetProgram();
    ASSERT_EQ(s.compileText(text.c_str()), 0);
    EXPECT_GT(s.cp->codeSize, 2 * CODE_BUF_STEP);
    std::vector<std::string> l = s.listing();
    ASSERT_GT(l.size(), 10u);
    EXPECT_EQ(l[1], "WHILE");
    EXPECT_EQ(l[2], "GOTO ->" + std::to_string(l.size() - 1));
    EXPECT_EQ(l[6], "ITERINIT 1 ->" + std::to_string(l.size() - 3 - 30000 * 5));
    EXPECT_EQ(l[l.size() - 2], "GOTO ->0");  // endo's jump back to the loop top
    EXPECT_EQ(l[l.size() - 3], "GOTO ->0");  // goto lbl
    EXPECT_EQ(l[l.size() - 4 - 30000 * 5], "ITERATE ->6.slot");
}

TEST_F(Blocks, LoopCountAndLevelReader) {
    s.resetProgram();
    CompileSession& cp = *s.blankSession();
    blockPush(&cp, 1544, 0, 1, 0);
    blockPush(&cp, 1181, 0, 2, 0);
    blockPush(&cp, 1942, 0, 3, 0);
    EXPECT_EQ(blockCountLoops(&cp), 2);
    cp.blockFloor = 1;
    EXPECT_EQ(blockCountLoops(&cp), 1);
    struct Case { const char* text; int32_t level; };
    for (const Case& c : {Case{"(3)", 3}, Case{" ( $ 12 ) + 1", 12}, Case{"($)", 0}, Case{"3", 0}, Case{"(3", 0}}) {
        const char* p = c.text;
        EXPECT_EQ(exprReadLoopLevel(&cp, &p, 0, 0), c.level) << c.text;
    }
}

} // namespace
