// sprintf, __formatstr and ftostrc through their handlers on stacks built from cells.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

#include "output/outhandlers.h"
#include "outtest_env.h"

namespace {

const double MISSING = std::bit_cast<double>(0x7fffffff00000000ull);

struct Builtins : OutputFixture {
    ValueCell marker(uint32_t code) {
        ValueCell c{};
        valMakeMarker(&c, int32_t(code));
        return c;
    }
    ValueCell emptyFlag() {
        ValueCell c{};
        valSetEmptyMatrix(&c);
        return c;
    }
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
    push(makeString("%d-%s"));
    push(makeScalar(7));
    push(makeString("ab"));
    ASSERT_EQ(call(intr_sprintf), 2);
    EXPECT_EQ(cellString(result()), "7-ab");
}

TEST_F(Builtins, SprintfOneStringPerRow) {
    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d-%s"));
    push(makeMatrix(3, 1, {1, 2, 3}));
    push(makeString("x"));
    ASSERT_EQ(call(intr_sprintf), 2);
    ASSERT_EQ(valType(&result()), VT_STRARRAY);
    EXPECT_EQ(result().rows, 3);
    EXPECT_EQ(result().cols, 1);
    EXPECT_EQ(strArrayElement(result(), 0), "1-x");
    EXPECT_EQ(strArrayElement(result(), 2), "3-x");
}

TEST_F(Builtins, SprintfColumnsOfARowFollowEachOther) {
    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d"));
    push(makeMatrix(1, 3, {1, 2, 3}));
    ASSERT_EQ(call(intr_sprintf), 2);
    EXPECT_EQ(cellString(result()), "123");
}

TEST_F(Builtins, SprintfErrors) {
    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d"));
    push(makeMatrix(2, 1, {1, 2}));
    push(makeMatrix(3, 1, {1, 2, 3}));
    EXPECT_EQ(call(intr_sprintf), -520);
    EXPECT_NE(err.find("'sprintf': all input vectors must have matching row count"), std::string::npos) << err;

    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d %d"));
    push(makeScalar(1));
    EXPECT_EQ(call(intr_sprintf), -159);

    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d"));
    push(makeScalar(1));
    push(makeScalar(2));
    EXPECT_EQ(call(intr_sprintf), -730);

    ValueCell e{};
    valSetEmptyMatrix(&e);
    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%d"));
    push(e);
    EXPECT_EQ(call(intr_sprintf), -436);

    push(marker(OPC_SPRINTF_CODE));
    push(makeString("%999999999999d"));
    push(makeScalar(1));
    EXPECT_EQ(call(intr_sprintf), -177);
}

TEST_F(Builtins, FormatstrEmptyFormatAndFlags) {
    push(marker(OPC_FORMATSTR_CODE));
    push(makeString(""));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(makeScalar(1.5));
    push(makeString("xy"));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "1.500000xy");
}

TEST_F(Builtins, FormatstrFlagsBuildTheSpecification) {
    push(marker(OPC_FORMATSTR_CODE));
    push(makeString("{}|{}"));
    push(makeString("d"));
    push(makeString("-"));
    push(makeScalar(5));
    push(makeScalar(0));
    push(makeScalar(3));
    push(makeScalar(4));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "3    |4    ");
}

TEST_F(Builtins, FormatstrEscapedBraceAndErrors) {
    push(marker(OPC_FORMATSTR_CODE));
    push(makeString("x=\\{} {}"));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(makeScalar(2));
    ASSERT_EQ(call(intr___formatstr), 2);
    EXPECT_EQ(cellString(result()), "x={} 2.000000");
    clearStack();

    push(marker(OPC_FORMATSTR_CODE));
    push(makeString("x={{}"));
    for (int k = 0; k < 4; ++k) push(emptyFlag());
    push(makeScalar(2));
    EXPECT_EQ(call(intr___formatstr), -177);
    EXPECT_NE(err.find("unescaped '{' without immediate '}'"), std::string::npos);

    push(marker(OPC_FORMATSTR_CODE));
    push(makeString("{}{}{}"));
    push(makeStrArray(2, 1, {"d", "d"}));
    for (int k = 0; k < 3; ++k) push(emptyFlag());
    push(makeScalar(1));
    push(makeScalar(2));
    push(makeScalar(3));
    EXPECT_LT(call(intr___formatstr), 0);
    EXPECT_NE(err.find("2nd input"), std::string::npos) << err;
    EXPECT_NE(err.find("'type' flags"), std::string::npos) << err;
}

TEST_F(Builtins, FtostrcFormatsEachElement) {
    push(makeMatrix(1, 2, {1.5, 2}));
    push(makeString("%5.2f"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    ASSERT_EQ(valType(&result()), VT_STRARRAY);
    EXPECT_EQ(strArrayElement(result(), 0), " 1.50");
    EXPECT_EQ(strArrayElement(result(), 1), " 2.00");
    clearStack();
    push(makeMatrix(1, 2, {1.5, 2}));
    push(makeStrArray(1, 2, {"%4.1f", "%e"}));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), " 1.5");
    EXPECT_EQ(strArrayElement(result(), 1), "2.000000e+00");
}

TEST_F(Builtins, FtostrcMissingValues) {
    const char* formats[] = {"%8.2f", "%-8.2f", "(%5.1f)"};
    const char* expected[] = {"       .", ".       ", "(  .   "};
    for (int k = 0; k < 3; ++k) {
        clearStack();
        push(makeScalar(MISSING));
        push(makeString(formats[k]));
        ASSERT_EQ(call(intr_ftostrc), 2);
        EXPECT_EQ(strArrayElement(result(), 0), expected[k]) << formats[k];
    }
}

TEST_F(Builtins, FtostrcComplexTakesTwoConversions) {
    push(makeComplex(1, 1, {1}, {-2}));
    push(makeString("%.1f%+.1fi"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), "1.0-2.0i");
}

TEST_F(Builtins, FtostrcRefusesFormatsPrintfMustNotSee) {
    const char* bad[] = {"%s", "%n", "%*f", "%.*f", "%1$f", "%Lf", "%hf", "%d", "%f %f", "%99999f", "%"};
    for (const char* f : bad) {
        clearStack();
        push(makeScalar(1));
        push(makeString(f));
        EXPECT_EQ(call(intr_ftostrc), -177) << f;
    }
    clearStack();
    push(makeMatrix(1, 2, {1, 2}));
    push(makeStrArray(1, 3, {"%f", "%f", "%f"}));
    EXPECT_EQ(call(intr_ftostrc), -163);
    clearStack();
    push(makeScalar(1));
    push(makeString("%lf%%"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0), "1.000000%");
}

TEST_F(Builtins, FtostrcWideTextIsCutToItsArea) {
    push(makeScalar(1));
    push(makeString("%2000.1f|%2000.1f"));
    EXPECT_EQ(call(intr_ftostrc), -177); // two conversions for a real value
    clearStack();
    push(makeScalar(1));
    push(makeString("%2000.1fabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
    ASSERT_EQ(call(intr_ftostrc), 2);
    EXPECT_EQ(strArrayElement(result(), 0).size(), 2047u);
}

} // namespace
