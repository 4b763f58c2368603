/*
 * Calls the built-ins for symbol types, the missing-value text, raw text output and free core
 * directly on a hand-built value stack, without running a program. A test pushes its operands with
 * the fixture's helpers, calls one built-in with the current top, then reads the return value and
 * stack cell 1, where a result lands. A return of 1 goes with one result, 0 with none, and a
 * negative number with a refusal. Before operands are pushed for a further call, top is set back
 * to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/typecv.h"
#include "core/wsbuiltins.h"
#include "symfixture.h"

namespace {

// Compares the bits, not the numbers: a NaN is never equal to itself under ==, and another NaN
// with different bits must not pass.
bool isMissing(double x) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(missingValue()); }

} // namespace

class SymBuiltinTest : public SymbolTest {
protected:
    void SetUp() override {
        SymbolTest::SetUp();
        defineScalar("sc", 1.0);
        // addStructDef returns the index of the new definition, and the structure value stores
        // that index to name its type.
        defineStruct("st", addStructDef("pt"));
        defineArray("arr", {2, 2, 2});
        defineMatrix("mat", 2, 2);
        defineString("str", "abc");
    }
    int32_t typecv() { return intr_typecv(ws.get(), stack, &freed, exec->frame, top); }
    // Builds an n by 1 string array in the next cell. A failed ASSERT in here leaves only this
    // helper, so the calling test would still go on.
    void pushStringArrayColumn(const std::vector<const char*>& items) {
        ++top;
        ASSERT_EQ(valSetStringArray(&stack[top], int64_t(items.size()), 1, items.data()), 0);
    }
};

TEST_F(SymBuiltinTest, TypecvColumnOfNames) {
    // 6, 17, 21 and missing: a scalar, a structure, an array and a name that is no symbol.
    pushMatrix({nameAsDouble("SC"), nameAsDouble("st"), nameAsDouble("arr"), nameAsDouble("nosuch"),
                nameAsDouble("mat"), nameAsDouble("str"), nameAsDouble("")});
    ASSERT_EQ(typecv(), 1);
    ASSERT_EQ(valType(&stack[1]), VT_MAT);
    ASSERT_EQ(stack[1].rows, 7);
    const double* r = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(r[0], 6.0);
    EXPECT_EQ(r[1], 17.0);
    EXPECT_EQ(r[2], 21.0);
    EXPECT_TRUE(isMissing(r[3]));
    EXPECT_EQ(r[4], 6.0);
    EXPECT_EQ(r[5], 13.0);
    // An empty name packs to eight zero bytes; the lookup treats it as no symbol rather than
    // matching the unnamed directory entry 0.
    EXPECT_TRUE(isMissing(r[6])) << "an empty name";
}

TEST_F(SymBuiltinTest, TypecvStringArrayColumnShrinksItsOwnBlock) {
    pushStringArrayColumn({"arr", "a-name-longer-than-eight", "ST", "sc"});
    ASSERT_EQ(typecv(), 1);
    ASSERT_EQ(valType(&stack[1]), VT_MAT);
    // The size counts 8-byte words, so four names leave exactly four doubles, one for each row.
    EXPECT_EQ(stack[1].size, 4u);
    const double* r = static_cast<const double*>(stack[1].data);
    EXPECT_EQ(r[0], 21.0);
    EXPECT_TRUE(isMissing(r[1]));
    EXPECT_EQ(r[2], 17.0);
    EXPECT_EQ(r[3], 6.0);
}

TEST_F(SymBuiltinTest, TypecvScalarAndStringGiveScalars) {
    pushString("STR");
    ASSERT_EQ(typecv(), 1);
    EXPECT_EQ(valType(&stack[1]), VT_SCALAR);
    EXPECT_EQ(stack[1].value, 13.0);
    // The next push must land in cell 1 again, because the checks read the result there.
    top = 0;
    pushScalar(nameAsDouble("arr"));
    ASSERT_EQ(typecv(), 1);
    EXPECT_EQ(stack[1].value, 21.0);
}

TEST_F(SymBuiltinTest, TypecvErrors) {
    top = 0;
    EXPECT_EQ(typecv(), -105);
    auto* d = static_cast<double*>(calloc(4, sizeof(double)));
    valSetMatrix(&stack[++top], d, 2, 2);
    EXPECT_EQ(typecv(), -167);
    top = 0;
    pushStringArrayColumn({"a", "b"});
    // Swapping the two dimensions turns the 2 by 1 column into a 1 by 2 row over the same block,
    // so only the shape can cause the refusal.
    stack[1].cols = 2;
    stack[1].rows = 1;
    EXPECT_EQ(typecv(), -167);
    top = 0;
    // Only the type flags matter here. The data pointer stays null, so TearDown has nothing to
    // release in this cell.
    stack[++top] = {};
    stack[top].flags = VT_ARRAY | VF_OWNERSHIP;
    EXPECT_EQ(typecv(), -165);
}

TEST_F(SymBuiltinTest, MsymKeepsEightCharacters) {
    struct Case {
        const char* text;
        const char* kept;
    };
    const Case cases[] = {{"NA", "NA"}, {"12345678", "12345678"}, {"missing-value", "missing-"}, {"", ""}};
    for (const Case& c : cases) {
        top = 0;
        // The filler shows that the call writes its own terminator; without it, a leftover zero
        // could make a short text such as "NA" compare equal by luck.
        memset(ws->missingPrint, 'x', sizeof ws->missingPrint);
        pushString(c.text);
        ASSERT_EQ(intr_msym(ws.get(), stack, &freed, exec->frame, top), 0) << c.text;
        EXPECT_EQ(std::string(ws->missingPrint), c.kept);
        EXPECT_EQ(ws->missingPrint[9], '\0');
        EXPECT_EQ(stack[1].data, nullptr) << "the argument is released";
    }
    top = 0;
    pushString("a");
    pushString("b");
    EXPECT_EQ(intr_msym(ws.get(), stack, &freed, exec->frame, top), -159);
}

TEST_F(SymBuiltinTest, PrintdosWritesTextInPiecesAndDropsOperands) {
    std::string longText(2500, 'z');
    pushString(longText.c_str());
    EXPECT_EQ(intr_printdos(ws.get(), stack, &freed, exec->frame, top), 0);
    EXPECT_EQ(OutputCapture::text, longText);
    EXPECT_EQ(stack[1].data, nullptr);

    OutputCapture::text.clear();
    top = 0;
    // The four characters, escape included, are packed into one double and padded with zero bytes;
    // the output must hold the four and none of the padding.
    pushMatrix({nameAsDouble("\x1b[2J")});
    EXPECT_EQ(intr_printdos(ws.get(), stack, &freed, exec->frame, top), 0);
    EXPECT_EQ(OutputCapture::text, "\x1b[2J");

    top = 0;
    stack[++top] = {};
    stack[top].flags = VT_OSTRUCT | VF_OWNERSHIP;
    EXPECT_EQ(intr_printdos(ws.get(), stack, &freed, exec->frame, top), -165);
}

TEST_F(SymBuiltinTest, CoreleftPushesOwnMatrixOrRefusesWithoutRoom) {
    ws->coreleft = 5.0 * 1048576.0;
    ASSERT_EQ(intr_coreleft(ws.get(), stack, &freed, top), 1);
    EXPECT_EQ(valType(&stack[1]), VT_MAT);
    EXPECT_TRUE(valOwnsBlock(&stack[1]));
    EXPECT_EQ(static_cast<double*>(stack[1].data)[0], 5.0 * 1048576.0);
    // With cell 1 in use and a stack size of 2, there is no room for another result, so the call
    // must refuse instead of pushing.
    ws->stackSize = 2;
    EXPECT_EQ(intr_coreleft(ws.get(), stack, &freed, 1), -31);
}
