// sprintf, __formatstr and ftostrc through their handlers on stacks built from cells.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

// Calls the text-formatting handlers on hand-built stacks and checks the returned index or error
// code, the resulting text and the message in err. A test pushes its cells in argument order, runs
// call, and reads result() only after success. The sprintf and __formatstr tests push an opcode
// marker below the format; the ftostrc tests push just the values and the format. After a success
// the result stays on the stack, so a test that goes on must clear it first.
const double MISSING = std::bit_cast<double>(0x7fffffff00000000ull);

struct Builtins : OutputFixture {
    ValueCell marker(uint32_t code) {
        ValueCell c{};
        valMakeMarker(&c, int32_t(code));
        return c;
    }
    // Stands for a flag that is not given in the four flag places of __formatstr.
    ValueCell emptyFlag() {
        ValueCell c{};
        valSetEmptyMatrix(&c);
        return c;
    }
    // Clears err first, so that a message search sees this call alone. A failure puts top back to
    // the frame's top, which is why tests can push the next arguments straight after an expected
    // error.
    int32_t call(int32_t (*h)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t)) {
        err.clear();
        int32_t r = h(ws, st, stack, &freed, frame, top);
        top = r >= 0 ? r : frame->top;
        return r;
    }
    ValueCell& result() { return stack[top]; }
};

TEST_F(Builtins, SprintfOneRow) {
    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d-%s"));
    push(scalarCell(7));
    push(stringCell("ab"));
    ASSERT_EQ(call(intr_sprintf), 2);
    EXPECT_EQ(cellString(result()), "7-ab");
}

TEST_F(Builtins, SprintfOneStringPerRow) {
    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d-%s"));
    // The column sets the number of rows, and the one-row "x" is repeated for each of them.
    push(matCell(3, 1, {1, 2, 3}));
    push(stringCell("x"));
    ASSERT_EQ(call(intr_sprintf), 2);
    ASSERT_EQ(valType(&result()), VT_STRARRAY);
    EXPECT_EQ(result().rows, 3);
    EXPECT_EQ(result().cols, 1);
    EXPECT_EQ(strArrayElement(result(), 0), "1-x");
    EXPECT_EQ(strArrayElement(result(), 2), "3-x");
}

// With one conversion and three columns the format is used again for each column, and the texts
// join into one string for the row.
TEST_F(Builtins, SprintfColumnsOfARowFollowEachOther) {
    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d"));
    push(matCell(1, 3, {1, 2, 3}));
    ASSERT_EQ(call(intr_sprintf), 2);
    EXPECT_EQ(cellString(result()), "123");
}

TEST_F(Builtins, SprintfErrors) {
    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d"));
    push(matCell(2, 1, {1, 2}));
    push(matCell(3, 1, {1, 2, 3}));
    EXPECT_EQ(call(intr_sprintf), -520);
    EXPECT_NE(err.find("'sprintf': all input vectors must have matching row count"), std::string::npos) << err;

    push(marker(OPC_SPRINTF_CODE));
    // Two conversions with one value give -159; the opposite case below, one conversion with two
    // values, gives -730.
    push(stringCell("%d %d"));
    push(scalarCell(1));
    EXPECT_EQ(call(intr_sprintf), -159);

    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d"));
    push(scalarCell(1));
    push(scalarCell(2));
    EXPECT_EQ(call(intr_sprintf), -730);

    ValueCell e{};
    valSetEmptyMatrix(&e);
    push(marker(OPC_SPRINTF_CODE));
    push(stringCell("%d"));
    push(e);
    EXPECT_EQ(call(intr_sprintf), -436);

    push(marker(OPC_SPRINTF_CODE));
    // The width is larger than an int can hold, so the format is refused with -177.
    push(stringCell("%999999999999d"));
    push(scalarCell(1));
    EXPECT_EQ(call(intr_sprintf), -177);
}

// A column long enough to be formatted in chunks on the task pool.
TEST_F(Builtins, SprintfLongColumnKeepsRowOrderAndFailsOnALateRow) {
    const int n = 20000;
    // Each row takes its width from this column through the "*" in the format, so a single row can
    // be made to fail later.
    std::vector<double> x(n), c(n), width(n, 3);
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = i;
        c[size_t(i)] = i % 3 == 0 ? 0 : 'a' + i % 26; // %c of 0 ends the row's text
    }
    auto pushCall = [&] {
        push(marker(OPC_SPRINTF_CODE));
        push(stringCell("%*d|%c"));
        push(matCell(n, 1, width));
        push(matCell(n, 1, x));
        push(matCell(n, 1, c));
    };
    pushCall();
    ASSERT_EQ(call(intr_sprintf), 2);
    ASSERT_EQ(valType(&result()), VT_STRARRAY);
    ASSERT_EQ(result().rows, n);
    for (int i : {0, 1, 2, 4095, 4096, 4097, 12345, n - 1}) {
        std::string want = std::to_string(i);
        // Builds the expected text: row 1 gives "  1|b", and row 12 gives " 12|" because its
        // character is 0. The size test comes first since 3 - size() is unsigned and would wrap
        // for numbers longer than three digits, such as 12345.
        want = std::string(want.size() < 3 ? 3 - want.size() : 0, ' ') + want + "|";
        if (i % 3) want += char('a' + i % 26);
        EXPECT_EQ(strArrayElement(result(), uint64_t(i)), want) << i;
    }
    clearStack();

    // NaN cannot serve as a width, and rows before 15000 that format well do not save the call.
    width[15000] = std::nan(""); // one row of a late chunk fails: the whole call does
    pushCall();
    EXPECT_EQ(call(intr_sprintf), -177);
}

TEST_F(Builtins, FormatstrEmptyFormatAndFlags) {
    push(marker(OPC_FORMATSTR_CODE));
    push(stringCell(""));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(scalarCell(1.5));
    push(stringCell("xy"));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "1.500000xy");
}

// The four flags are type "d", flag "-", width 5 and precision 0. They apply to both placeholders,
// so 3 becomes "3    " and 4 becomes "4    ".
TEST_F(Builtins, FormatstrFlagsBuildTheSpecification) {
    push(marker(OPC_FORMATSTR_CODE));
    push(stringCell("{}|{}"));
    push(stringCell("d"));
    push(stringCell("-"));
    push(scalarCell(5));
    push(scalarCell(0));
    push(scalarCell(3));
    push(scalarCell(4));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "3    |4    ");
}

TEST_F(Builtins, FormatstrEscapedBraceAndErrors) {
    push(marker(OPC_FORMATSTR_CODE));
    // The C++ literal holds one backslash, so the format has "\{", which prints a plain brace; the
    // "}" after it is copied, and the second pair takes the value.
    push(stringCell("x=\\{} {}"));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(scalarCell(2));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "x={} 2.000000");
    clearStack();

    push(marker(OPC_FORMATSTR_CODE));
    // The first brace is followed by another "{" instead of "}", which is the reported error.
    push(stringCell("x={{}"));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(scalarCell(2));
    EXPECT_EQ(call(intr___formatstr), -177);
    EXPECT_NE(err.find("unescaped '{' without immediate '}'"), std::string::npos);

    push(marker(OPC_FORMATSTR_CODE));
    push(stringCell("{}{}{}"));
    // Two type flags match neither a single flag for all nor the three values; the message must
    // name the input and the flag.
    push(stringArrayCell(2, 1, {"d", "d"}));
    for (int k = 0; k < 3; ++k) push(emptyFlag());
    push(scalarCell(1));
    push(scalarCell(2));
    push(scalarCell(3));
    EXPECT_LT(call(intr___formatstr), 0);
    EXPECT_NE(err.find("2nd input"), std::string::npos) << err;
    EXPECT_NE(err.find("'type' flags"), std::string::npos) << err;
}

TEST_F(Builtins, FtostrcFormatsEachElement) {
    push(matCell(1, 2, {1.5, 2}));
    push(stringCell("%5.2f"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    ASSERT_EQ(valType(&result()), VT_STRARRAY);
    EXPECT_EQ(strArrayElement(result(), 0), " 1.50");
    EXPECT_EQ(strArrayElement(result(), 1), " 2.00");
    clearStack();
    push(matCell(1, 2, {1.5, 2}));
    // A format array as long as the matrix pairs each element with its own format, whereas the
    // single string above served both.
    push(stringArrayCell(1, 2, {"%4.1f", "%e"}));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), " 1.5");
    EXPECT_EQ(strArrayElement(result(), 1), "2.000000e+00");
}

TEST_F(Builtins, FtostrcMissingValues) {
    const char* formats[] = {"%8.2f", "%-8.2f", "(%5.1f)"};
    // A missing value prints as a dot within the field: after 7 blanks for "%8.2f", and before
    // them when "-" justifies left. The third text has 7 characters, as long as "(  1.0)", with
    // blanks after the dot.
    const char* expected[] = {"       .", ".       ", "(  .   "};
    for (int k = 0; k < 3; ++k) {
        clearStack();
        push(scalarCell(MISSING));
        push(stringCell(formats[k]));
        ASSERT_EQ(call(intr_ftostrc), 2);
        EXPECT_EQ(strArrayElement(result(), 0), expected[k]) << formats[k];
    }
}

// The first conversion takes the real part and the second the imaginary part. The "+" flag
// supplies the sign between them, and the "i" is literal text.
TEST_F(Builtins, FtostrcComplexTakesTwoConversions) {
    push(complexCell(1, 1, {1}, {-2}));
    push(stringCell("%.1f%+.1fi"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), "1.0-2.0i");
}

TEST_F(Builtins, FtostrcRefusesFormatsPrintfMustNotSee) {
    // Each would make printf read its arguments wrongly or leaves the count of conversions other
    // than one: "%s" and "%n" expect pointers, "*" takes an extra int, "%Lf" expects a long
    // double, and "%" alone converts nothing. The width 99999 is refused for its size.
    const char* bad[] = {"%s", "%n", "%*f", "%.*f", "%1$f", "%Lf", "%hf", "%d", "%f %f", "%99999f", "%"};
    for (const char* f : bad) {
        clearStack();
        push(scalarCell(1));
        push(stringCell(f));
        EXPECT_EQ(call(intr_ftostrc), -177) << f;
    }
    clearStack();
    push(matCell(1, 2, {1, 2}));
    push(stringArrayCell(1, 3, {"%f", "%f", "%f"}));
    EXPECT_EQ(call(intr_ftostrc), -163);
    clearStack();
    push(scalarCell(1));
    // The "l" changes nothing for a double, and "%%" does not count as a conversion.
    push(stringCell("%lf%%"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), "1.000000%");
}

TEST_F(Builtins, FtostrcWideTextIsCutToItsArea) {
    push(scalarCell(1));
    push(stringCell("%2000.1f|%2000.1f"));
    EXPECT_EQ(call(intr_ftostrc), -177); // two conversions for a real value
    clearStack();
    push(scalarCell(1));
    push(stringCell("%2000.1fabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    // The number fills 2000 characters and the letters add 52, so 2052 are cut to 2047, leaving
    // room for the terminator in 2048.
    EXPECT_EQ(strArrayElement(result(), 0).size(), 2047u);
}

} // namespace
