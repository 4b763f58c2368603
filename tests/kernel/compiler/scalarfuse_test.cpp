// The guarded scalar assignment: which statements get the program over doubles in front of their
// general code, the program's steps, and that the general code stays as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compilefixture.h"
#include "core/executor.h"
#include "core/symbols.h"
#include "base/globallocks.h"

namespace {

class ScalarFuse : public CompileFixture {
protected:
    void SetUp() override {
        for (const char* n : {"x", "a", "b"}) s.declare(n, VT_MAT);
        s.declare("f", VT_FUN);
    }
    std::vector<std::string> programs(const char* text) {
        s.resetProgram();
        EXPECT_EQ(s.compileText(text), 0) << text;
        return s.scalarPrograms();
    }
};

TEST_F(ScalarFuse, ProgramsOfLoopStatements) {
    struct Case {
        const char* statement;
        const char* program;
    } cases[] = {
        {"x = a + b * 2", "x: push b; mul 2; add a"},
        {"x = x + i * 0.5", "x: push @1; mul 0.5; add x"},
        {"x = a * (b + a * 2)", "x: push a; mul 2; add b; mul a"},
        {"x = a - b * 2", "x: push a; push b; mul 2; sub"},
        {"x = (a - b) / (a + 1)", "x: push a; sub b; push a; add 1; div"},
        {"x = a", "x: push a"},
        {"x = 100 - a / 4 * 8 - (b - 3) / 2", "x: push 100; push a; div 4; mul 8; sub; push b; sub 3; div 2; sub"},
        {"x = a .* b ./ 3", "x: push a; mul b; div 3"},
    };
    for (const Case& c : cases) {
        const std::string loop = std::string("for i(1, 2, 1); ") + c.statement + "; endfor;";
        EXPECT_EQ(programs(loop.c_str()), std::vector<std::string>{c.program}) << c.statement;
    }
}

TEST_F(ScalarFuse, OnlyPlainAssignmentsInsideLoopsAndProceduresGetOne) {
    // Outside any loop or procedure a statement runs once: it keeps its plain code.
    EXPECT_TRUE(programs("x = a + 1;").empty());
    EXPECT_EQ(programs("do while a < 3; a = a + 1; endo;"), std::vector<std::string>{"a: push a; add 1"});
    const char* general[] = {
        "x = a ^ 2", "x = -a", "x = f(a) + 1", "x = a[1] + 1", "x = a ~ b", "x = a < b", "x[1] = a + 1",
        "x = \"s\"", "{ x, a } = f(b)",
    };
    for (const char* statement : general) {
        const std::string loop = std::string("for i(1, 2, 1); ") + statement + "; endfor;";
        EXPECT_TRUE(programs(loop.c_str()).empty()) << statement;
    }
}

TEST_F(ScalarFuse, TheGeneralCodeAndTheJumpsAroundItStayAsTheyWere) {
    EXPECT_EQ(compile("x = 0; for i(1, 3, 1); x = x + i * 0.5; endfor;"),
              "MAT+OP_TARGET x; INTSCAL 0; ASSIGN; INTSCAL 1; INTSCAL 3; INTSCAL 1; ITERINIT 1 ->16; T_LINE 0; "
              "MAT+OP_TARGET x; MAT x; ITERVAL 1; SCAL 0.5; MULT; PLUS; ASSIGN; ITERATE ->6.slot; AUTOSTOP");
    ASSERT_EQ(s.run(), 0) << s.output;
    EXPECT_EQ(s.globalScalar("x"), 3.0);
}

// Inside a thread loop the program's variables follow the body's thread-private temporaries (s
// and t here, created by the body); a global only read (a) stays the global. Each task computes
// what the serial loop does.
TEST_F(ScalarFuse, ThreadLoopBodiesGetProgramsOverTheirTemporaries) {
    EXPECT_EQ(programs("a = 3; b = zeros(4,1); threadfor i(1, 4, 1); s = a + i; t = s * 2 - a; b[i] = t; threadendfor;"),
              (std::vector<std::string>{"#1: push a; add @1", "#2: push #1; mul 2; sub a"}));
    ASSERT_EQ(s.run(), 0) << s.output;
    const ValueCell* b = s.global("b");
    ASSERT_TRUE(b && b->data && b->rows == 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<const double*>(b->data)[i], 2.0 * (3 + i + 1) - 3) << i;
}

// A stop request (Ctrl+C) reaches a loop of guarded statements at its first pass.
TEST_F(ScalarFuse, AStopRequestEndsALongLoopOfGuardedStatements) {
    s.resetProgram();
    ASSERT_EQ(s.compileText("x = 0;"), 0);
    ASSERT_EQ(s.run(), VM_STATUS_DONE);
    s.resetProgram();
    ASSERT_EQ(s.compileText("for i(1, 1e15, 1); x = x + i; endfor;"), 0);
    ASSERT_EQ(s.scalarPrograms().size(), 1u);
    s.pb->stopFlag = 1;
    interruptPending = 1;
    EXPECT_EQ(s.run(), VM_STATUS_STOPPED);
    EXPECT_EQ(s.globalScalar("x"), 1.0);
    s.pb->stopFlag = 0;
    interruptPending = 0;
}

} // namespace
