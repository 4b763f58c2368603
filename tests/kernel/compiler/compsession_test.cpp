// The compile session: what its set-up takes from the program and the workspace, and what its end
// gives back, on the paths where the compile never got to hand the code over.
#include <gtest/gtest.h>

#include <cstring>

#include "compiler/compdriver.h"
#include "compiler/compsession.h"
#include "state/program.h"
#include "compiler/stmttrans.h"
#include "complisting.h"

namespace {

TEST(CompileSession, SetUpTakesTheProgramsBufferAndTheEndGivesItBack) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1;"), 0);
    s.cs.reset();
    uint32_t* code = s.cp->code;
    const int64_t length = s.cp->codeLength;
    ASSERT_NE(code, nullptr);
    s.ws->lineNumbers = 1;
    CompileSession* cs = compSessionCreate(s.cp, s.ws, COMP_SESSION_PROGRAM);
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->program, s.cp);
    EXPECT_EQ(cs->code, code);
    EXPECT_EQ(s.cp->code, nullptr); // the session's until the compile ends
    EXPECT_EQ(cs->codeLimit, reinterpret_cast<uint8_t*>(code) + cs->codeSize - CODE_BUF_SLACK);
    EXPECT_EQ(cs->linesOn, 1);
    ASSERT_NE(cs->extfiles, nullptr);
    ASSERT_NE(cs->defArray, nullptr);
    ASSERT_NE(cs->undeftab, nullptr);
    EXPECT_STREQ(cs->undeftab, "");
    compSessionDestroy(cs); // no hand-over: the buffer still goes back, the length stays
    EXPECT_EQ(s.cp->code, code);
    EXPECT_EQ(s.cp->codeLength, length);
}

TEST(CompileSession, AnOpenProcedureIsGivenUpAndTheOuterBufferComesBack) {
    CompSession s;
    s.resetProgram();
    CompileSession* cs = compSessionCreate(s.cp, s.ws, COMP_SESSION_PROGRAM);
    ASSERT_NE(cs, nullptr);
    uint32_t* outer = cs->code;
    uint8_t* code = reinterpret_cast<uint8_t*>(outer);
    char text[] = "proc 1 = f(a)";
    ASSERT_EQ(transStatement(s.ph, cs, text, 0, 0, &code, COMP_KIND_TEXT), TRANS_OK);
    ASSERT_EQ(cs->inProc, 1);
    EXPECT_NE(cs->code, outer); // the body is written into a buffer of its own
    compSessionDestroy(cs);
    EXPECT_EQ(s.cp->code, outer);
}

TEST(CompileSession, ACompileLeavesTheCodeWithTheProgram) {
    CompSession s;
    ASSERT_EQ(s.compileText("x = 1; y = x + 2;"), 0);
    ASSERT_NE(s.cs, nullptr);
    EXPECT_EQ(s.cs->code, nullptr);
    const std::string listed = s.listingText();
    s.cs.reset();
    EXPECT_EQ(s.listingText(), listed);
    EXPECT_GT(s.cp->codeSize, 0);
}

} // namespace
