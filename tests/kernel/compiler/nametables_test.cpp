// The compiler's lookups in the shared name tables.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "compiler/nametables.h"
#include "core/opcodes.h"

namespace {

std::string upper(const char* s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper((unsigned char)c));
    return u;
}

TEST(NameTables, CountsOfTheSharedTables) {
    EXPECT_EQ(statementCount, 112);
    EXPECT_EQ(builtinCount, 834);
    EXPECT_EQ(opcodeNameCount, 855);
}

TEST(NameTables, EveryEntryIsFoundInAnyCase) {
    for (int32_t i = 0; i < builtinCount; ++i) {
        const char* n = builtinTable[i].name;
        if (!*n) continue; // the unnamed entries
        int32_t at = builtinLookup(upper(n).c_str());
        ASSERT_GE(at, 0) << n;
        EXPECT_EQ(builtinEntryOpcode(at), int32_t(builtinOpcode(builtinTable[i]))) << n;
    }
    for (int32_t i = 0; i < statementCount; ++i)
        EXPECT_EQ(stmtKeywordLookup(upper(statementTable[i].name).c_str()), statementTable[i].opcode)
            << statementTable[i].name;
}

TEST(NameTables, Lookups) {
    EXPECT_EQ(builtinEntryOpcode(builtinLookup("RNDN")), 1789);
    EXPECT_EQ(builtinLookup("rndn"), builtinLookup("RnDn"));
    EXPECT_EQ(builtinEntryPrecedence(builtinLookup("pi")), 99);
    EXPECT_EQ(builtinEntryPrecedence(builtinLookup("^")), 85);
    EXPECT_EQ(builtinLookup("nosuchname"), -1);
    EXPECT_EQ(stmtKeywordLookup("MPISPMDEND"), 1975);
    EXPECT_EQ(stmtKeywordLookup("Print"), 1205);
    EXPECT_EQ(stmtKeywordLookup("printx"), -1);
    EXPECT_STREQ(opcodeNameFind(1789), "rndn");
    EXPECT_STREQ(opcodeNameFind(1840), "");
    EXPECT_STREQ(opcodeNameFind(1290), "break");
    EXPECT_EQ(opcodeNameFind(1996), nullptr);
    char buf[NAME_COPY_LEN];
    EXPECT_STREQ(opcodeNameCopy(1996, buf), "");
    EXPECT_STREQ(opcodeNameCopy(1173, buf), "fn");
}

TEST(NameTables, MarkerBuiltins) {
    int32_t n = 0;
    for (int32_t i = 0; i < builtinCount; ++i) n += builtinTakesCountMarker(int32_t(builtinOpcode(builtinTable[i])));
    EXPECT_EQ(n, 140);
    EXPECT_EQ(builtinTakesCountMarker(1789), 1); // rndn
    EXPECT_EQ(builtinTakesCountMarker(1210), 0); // sqrt
    EXPECT_EQ(exprIsScalarLogicalOp(OPC_AND), 1);
    EXPECT_EQ(exprIsScalarLogicalOp(OPC_DOTAND), 0);
}

} // namespace
