// The operators as the executor reaches them: hand-built code runs the registered handlers, and their
// errors are reported with their texts at the current line.
#include <gtest/gtest.h>

#include <string>

#include "../core/asm.h"

namespace {

// At file scope because the error hook is a plain function pointer and cannot carry a fixture
// object.
std::string errorText;
// Appends, so a message that arrives in several pieces is kept whole; each test must therefore
// clear the text before it looks for a new one.
void captureError(const char* t) { errorText += t; }

struct RelExecutor : ::testing::Test, VmRunFixture {
    RelExecutor() {
        errorText.clear();
        engThreadSlots().errorOutput = captureError;
        // Set explicitly so that the cases do not depend on what the workspace starts with.
        ws.missingEqual = 1.0;
        ws.missingSecond = 0.0;
    }
    ~RelExecutor() override {
        // The hook belongs to the thread and outlives this fixture, so it must not keep pointing
        // here.
        engThreadSlots().errorOutput = nullptr;
        // Walks the whole stack rather than stopping at a top index, since a failed run may leave
        // values in cells above it.
        for (int32_t i = 0; i < kStackSize; ++i) valReleaseAny(&ws, &stack[size_t(i)]);
    }
};

} // namespace

TEST_F(RelExecutor, OperatorsLeaveTheirResultOnTop) {
    struct Case {
        const char* what;
        uint32_t op;
        double x, y, expect;
    };
    const Case cases[] = {
        {"2 <= 3", OPC_LTE, 2, 3, 1},   {"2 .gt 3", OPC_DOTGTF, 2, 3, 0}, {"2 and 0", OPC_AND, 2, 0, 0},
        {"0 eqv 0", OPC_EQV, 0, 0, 1},  {"2 .xor 0", OPC_DOTXOR, 2, 0, 1}, {"maxv 3 5", OPC_MAXV, 3, 5, 5},
        {"minv 3 5", OPC_MINV, 3, 5, 3}, {"3 != 3", OPC_NEC, 3, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodeAsm a;
        // The two constants go to cells 1 and 2. The operator must fold them into cell 1, hence
        // the check for a top of 1.
        a.line(2).realConst(c.x).realConst(c.y).op(c.op).autostop();
        int32_t top = 0;
        ASSERT_EQ(run(a, top), VM_STATUS_DONE) << errorText;
        EXPECT_EQ(top, 1);
        EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
        EXPECT_EQ(stack[1].value, c.expect);
    }
}

TEST_F(RelExecutor, ErrorsAreReportedWithTheirTexts) {
    struct Case {
        const char* what;
        uint32_t op;
        const char* left; // a string constant, or null for the number 1
        const char* text;
    };
    // The same string operand gives different errors by operator: the scalar logical ones report
    // 41 with their own name, the others 71. The two sparse-result forms refuse even a number on
    // the left.
    const Case cases[] = {
        {"9 characters .==", OPC_DOTEQ, "abcdefghi", "error V0071 : Type mismatch"},
        {"string .<", OPC_DOTLT, "a", "error V0071 : Type mismatch"},
        {"string and", OPC_AND, "a", "error V0041 : Argument must be scalar 'AND'"},
        {"string xor", OPC_XOR, "a", "error V0041 : Argument must be scalar 'XOR'"},
        {"string maxv", OPC_MAXV, "a", "error V0071 : Type mismatch"},
        {"1 .speq 1", OPC_SPDOTEQF, nullptr, "error V0071 : Type mismatch"},
        {"string .sple 1", OPC_SPDOTLTEF, "a", "error V0071 : Type mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three are reset per case. Text left from the case before would still sit at the
        // front and could satisfy or spoil the prefix check, and the stop code and error count
        // would carry over into the next run.
        errorText.clear();
        stopCode = 0;
        state->errorCounter = 0;
        CodeAsm a;
        a.line(7);
        if (c.left) a.stringConst(c.left);
        else a.realConst(1);
        a.realConst(1).op(c.op).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(errorText.rfind(c.text, 0), 0u) << errorText;
        EXPECT_NE(errorText.find("line 7"), std::string::npos) << errorText;
    }
}

TEST_F(RelExecutor, ShapeErrorsThroughTheExecutor) {
    // Two matrices from the value table: 1x3 .== 1x4 is 520, 2x2 == 3x3 is 36.
    auto matrixGlobal = [&](int64_t r, int64_t c) {
        ValueCell m{};
        auto* p = static_cast<double*>(calloc(size_t(r * c), sizeof(double)));
        valSetMatrix(&m, p, r, c);
        m.size = uint64_t(r * c);
        m.flags |= VF_STATIC; // a variable's block is pushed as a view
        return addGlobal(m, VT_MAT);
    };
    const struct {
        int64_t lr, lc, rr, rc;
        uint32_t op;
        const char* text;
    } cases[] = {
        {1, 3, 1, 4, OPC_DOTEQ, "error V0520 : Arguments not conformable"},
        {2, 2, 3, 3, OPC_EQ, "error V0036 : Matrices are not conformable"},
    };
    for (const auto& c : cases) {
        errorText.clear();
        stopCode = 0;
        state->errorCounter = 0;
        const int64_t a1 = matrixGlobal(c.lr, c.lc), a2 = matrixGlobal(c.rr, c.rc);
        CodeAsm a;
        a.line(9).global(OPC_MAT, a1).global(OPC_MAT, a2).op(c.op).autostop();
        int32_t top = 0;
        EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
        EXPECT_EQ(errorText.rfind(c.text, 0), 0u) << errorText;
    }
    // The stack held only views, so the blocks allocated in matrixGlobal are freed here, after the
    // last run. This relies on each entry from 1 up holding such a block.
    for (int32_t i = 1; i < ws.symbolCount; ++i) free(values[size_t(i)].cell.data);
}

TEST_F(RelExecutor, SparseResultOperatorWithOneOperandIs105) {
    CodeAsm a;
    // Only one operand is pushed for an operator that takes two, so it must be refused before it
    // reads a second cell.
    a.line(4).realConst(1).op(OPC_SPDOTGTF).autostop();
    int32_t top = 0;
    EXPECT_EQ(run(a, top), VM_STATUS_FAILED);
    EXPECT_EQ(errorText.rfind("error V0105 : Bad expression or missing arguments", 0), 0u) << errorText;
}
