// Trap and trace words, trapchk, error-code values and the errorlog family.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "core/trap.h"
#include "runtimefixture.h"

using TrapTest = RuntimeTest;

// With two arguments the first is the new value and the second a mask: after = (before & ~mask) |
// (value & mask). For {1, {5, 4}, 5}, the mask picks only bit 2 of 5, and bit 0 survives from the
// old word, giving 4 | 1 = 5.
TEST_F(TrapTest, MaskChangesOnlyTheSelectedBits) {
    struct Case { int32_t before; std::vector<double> args; int32_t after; } cases[] = {
        {0, {1}, 1},           // one argument sets the word
        {7, {0, 1}, 6},        // clears bit 0, keeps the others
        {1, {2, 2}, 3},        // sets bit 1, keeps the others
        {1, {5, 4}, 5},
        {5, {0, 4}, 1},
        {3, {-1}, -1},         // -1 converts to all ones
    };
    for (const Case& c : cases) {
        exec->trapFlags = c.before;
        for (double a : c.args) pushScalar(a);
        EXPECT_EQ(stmt_trap(exec, stack, exec->frame, top), 0);
        // Emptying the stack here keeps the next case from seeing this case's arguments, since top
        // doubles as the argument count.
        top = 0;
        EXPECT_EQ(exec->trapFlags, c.after) << c.before;
    }
}

// Three arguments are too many. Error 105 is reported while the handler still returns 0, so the
// report and the untouched word 5 are the evidence of the refusal.
TEST_F(TrapTest, WrongArgumentCountReportsAndCompletes) {
    exec->trapFlags = 5;
    pushScalar(1);
    pushScalar(2);
    pushScalar(3);
    EXPECT_EQ(stmt_trap(exec, stack, exec->frame, top), 0); // the statement still completes
    EXPECT_EQ(exec->trapFlags, 5);
    EXPECT_EQ(reportedErrors(), std::vector<uint32_t>{105});
    top = 0;
    // With no argument at all, stmt_trace takes the same path. Captured errors accumulate, so the
    // list now holds both reports.
    EXPECT_EQ(stmt_trace(exec, stack, exec->frame, top), 0);
    EXPECT_EQ(reportedErrors(), (std::vector<uint32_t>{105, 105}));
}

// Only the first element of a matrix argument counts. 0x48 under the mask 0x48 gives 0x48, while 9
// would supply no more than bit 3.
TEST_F(TrapTest, TraceSetsTheTraceWord) {
    pushMatrix({0x48, 9});
    pushScalar(0x48);
    EXPECT_EQ(stmt_trace(exec, stack, exec->frame, top), 0);
    EXPECT_EQ(exec->traceFlags, 0x48u);
}

// The argument is truncated to an integer and ANDed with the word: 6.9 becomes 6, and 7 & 6 = 6,
// while -1 has all bits set and returns the whole word. NaN and values beyond the signed 64-bit
// range must give 0. Doubles near 2^63 are 2048 apart, so adding 4096 really does change the
// value.
TEST_F(TrapTest, TrapchkAndsTheWord) {
    struct Case { int32_t word; double m; double result; } cases[] = {
        {1, 1, 1}, {7, -1, 7}, {7, 6.9, 6}, {7, 18446744073709551616.0, 0}, {7, 9223372036854775808.0 + 4096, 0},
        {6, 1, 0}, {7, NAN, 0},
    };
    for (const Case& c : cases) {
        exec->trapFlags = c.word;
        top = 0;
        pushScalar(c.m);
        EXPECT_EQ(intr_trapchk(exec, stack, &freed, exec->frame, top), 1);
        EXPECT_EQ(stack[1].value, c.result) << c.m;
        EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
    }
    top = 0;
    // The first element decides again: 3 & 2 = 2, whereas 8 & 2 would be 0. The result takes over
    // the argument's cell, so the matrix block has to be let go first.
    pushMatrix({3, 8});
    exec->trapFlags = 2;
    EXPECT_EQ(intr_trapchk(exec, stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(stack[1].value, 2.0);
    EXPECT_EQ(stack[1].data, nullptr); // the matrix's block was released
}

// Here a refusal is the negated error number as the return value, unlike stmt_trap, which reports
// 105 and returns 0.
TEST_F(TrapTest, TrapchkRefusesMissingAndWrongArguments) {
    EXPECT_EQ(intr_trapchk(exec, stack, &freed, exec->frame, 0), -105);
    pushString("x");
    EXPECT_EQ(intr_trapchk(exec, stack, &freed, exec->frame, top), -165);
    top = 0;
    pushScalar(1);
    // The scalar would be accepted as it stands, so the reference flag alone causes this refusal.
    stack[1].flags |= VF_REFERENCE;
    EXPECT_EQ(intr_trapchk(exec, stack, &freed, exec->frame, top), -105);
}

TEST_F(TrapTest, ErrorMakesCodesAndNamedSpecials) {
    // The fraction is dropped, so 12.7 becomes code 12, stored in the low word of a NaN whose high
    // word is NAN_CODE_HIGH.
    pushScalar(12.7);
    EXPECT_EQ(intr_error(exec, stack, &freed, exec->frame, top), 1);
    EXPECT_EQ(dblHighWord(stack[1].value), NAN_CODE_HIGH);
    EXPECT_EQ(dblLowWord(stack[1].value), 12u);

    // Names match in any letter case. Without a sign, "inf" means the positive value but "indef"
    // the negative one. Unknown and empty texts both yield the missing value.
    struct Case { const char* text; uint64_t bits; } cases[] = {
        {"INF", DBL_POS_INF_BITS}, {"+inf", DBL_POS_INF_BITS}, {"-Inf", DBL_NEG_INF_BITS},
        {"+indef", DBL_POS_INDEF_BITS}, {"indef", DBL_NEG_INDEF_BITS}, {"-Indef", DBL_NEG_INDEF_BITS},
        {"x", std::bit_cast<uint64_t>(missingValue())}, {"", std::bit_cast<uint64_t>(missingValue())},
    };
    for (const Case& c : cases) {
        top = 0;
        pushString(c.text);
        EXPECT_EQ(intr_error(exec, stack, &freed, exec->frame, top), 1);
        // Bits are compared because a NaN is unequal even to itself, and because the two
        // indefinite values differ only in their patterns.
        EXPECT_EQ(std::bit_cast<uint64_t>(stack[1].value), c.bits) << c.text;
        EXPECT_EQ(stack[1].data, nullptr);
    }
    EXPECT_EQ(intr_error(exec, stack, &freed, exec->frame, 0), -105);
}

// Bit 0 of the trap word makes the choice. When set, the cell becomes a scalar holding code 33 and
// the call returns 1; with word 2 that bit is clear, and the negated error number comes back
// instead.
TEST_F(TrapTest, TrapErrorGivesTheCodeOnlyWhenTrapped) {
    pushMatrix({1, 2});
    exec->trapFlags = 1;
    EXPECT_EQ(vmTrapError(exec, stack, &freed, top, &stack[1], 33, ERR_ILLEGAL_REDEFINITION_USER_KEYWORD), 1);
    EXPECT_EQ(std::bit_cast<uint64_t>(stack[1].value), std::bit_cast<uint64_t>(nanCode(33)));
    EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
    exec->trapFlags = 2;
    EXPECT_EQ(vmTrapError(exec, stack, &freed, top, &stack[1], 33, ERR_ILLEGAL_REDEFINITION_USER_KEYWORD), -ERR_ILLEGAL_REDEFINITION_USER_KEYWORD);
}

// A line holds at most 2045 characters, so 5000 splits into 2045 + 2045 + 910. The marks 'b' and
// 'c' sit on either side of the first cut, at indexes 2044 and 2045, so a character lost or
// repeated there would show.
TEST_F(TrapTest, ErrorlogCutsLongTextsIntoLines) {
    std::string text(5000, 'a');
    text[2044] = 'b';
    text[2045] = 'c';
    pushString(text.c_str());
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_ERROR), 0);
    ASSERT_EQ(ErrorCapture::records.size(), 3u);
    const size_t lengths[] = {2045, 2045, 910};
    for (size_t i = 0; i < 3; ++i) {
        std::string m = ErrorCapture::records[i].message;
        // The extra one is the newline that ends every piece.
        EXPECT_EQ(m.size(), lengths[i] + 1);
        EXPECT_EQ(m.back(), '\n');
        EXPECT_EQ(ErrorCapture::records[i].errnum, 0u);
    }
    EXPECT_EQ(ErrorCapture::records[0].message[2044], 'b');
    EXPECT_EQ(ErrorCapture::records[1].message[0], 'c');
    EXPECT_EQ(ErrorCapture::errorText.substr(0, 9), "error : a");
}

TEST_F(TrapTest, ErrorlogLayouts) {
    // Registering a path needs a table, so one is created only if the workspace has none yet. The
    // returned id is what lets errorlog print the path.
    ws->sourceFiles = ws->sourceFiles ? ws->sourceFiles : srcFileTableCreate();
    exec->fileId = uint32_t(srcFileRegister(ws->sourceFiles, "/src/prog.ovs"));
    exec->line = 12;
    pushString("bad");
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_ERROR), 0);
    EXPECT_EQ(ErrorCapture::errorText, "error : bad\n\n");
    // The comparisons cover the whole captured text, so the previous call's output must go first.
    clearOutputs();
    top = 0;
    pushString("bad");
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 1, ERR_KIND_ERROR), 0);
    EXPECT_EQ(ErrorCapture::errorText, "error : bad\n\n\t/src/prog.ovs, line 12\n");
    clearOutputs();
    top = 0;
    pushStringArray({"note"});
    // The position is requested with 1 again, but the info kind prints neither the "error : "
    // prefix nor the file and line.
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 1, ERR_KIND_INFO), 0);
    EXPECT_EQ(ErrorCapture::errorText, "note\n\n");
    ASSERT_EQ(ErrorCapture::records.size(), 1u);
    EXPECT_EQ(ErrorCapture::records[0].line, 12); // the hook's record still carries the position
}

TEST_F(TrapTest, ErrorlogArgumentChecks) {
    pushString("");
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_ERROR), 0);
    EXPECT_TRUE(ErrorCapture::records.empty()); // an empty text writes nothing
    top = 0;
    // A string array passes only with a single element, as in ErrorlogLayouts; two elements are
    // refused with 160, like a number. A missing argument has its own code, 159.
    pushStringArray({"a", "b"});
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_INFO), -160);
    top = 0;
    pushScalar(1);
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_INFO), -160);
    top = 0;
    EXPECT_EQ(stmt_errorlog(exec, stack, &freed, exec->frame, top, 0, ERR_KIND_INFO), -159);
}
