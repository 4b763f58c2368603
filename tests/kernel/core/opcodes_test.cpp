#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/opcodes.h"
#include "core/sourcefiles.h"
#include "state/workspace.h"

TEST(BuiltinTable, CountOrderAndUniqueOpcodes) {
    ASSERT_EQ(builtinCount, 834);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(builtinTable[i].name, "") << i;
    std::set<uint32_t> ops;
    for (int i = 0; i < builtinCount; ++i) {
        EXPECT_TRUE(ops.insert(builtinOpcode(builtinTable[i])).second) << builtinTable[i].name;
        if (i > 0) {
            EXPECT_LE(strcmp(builtinTable[i - 1].name, builtinTable[i].name), 0) << i;
        }
        if (i > 5) {
            EXPECT_LT(strcasecmp(builtinTable[i - 1].name, builtinTable[i].name), 0) << i;
        }
    }
}

TEST(BuiltinTable, EverySpellingFoundByBinarySearch) {
    for (int i = 0; i < builtinCount; ++i) {
        const BuiltinEntry* e = opcodeFindBuiltin(builtinTable[i].name);
        ASSERT_NE(e, nullptr) << builtinTable[i].name;
        EXPECT_STREQ(e->name, builtinTable[i].name);
        if (builtinTable[i].name[0]) {
            EXPECT_EQ(e, &builtinTable[i]);
        }
    }
    EXPECT_EQ(opcodeFindBuiltin("nosuchbuiltin"), nullptr);
}

TEST(BuiltinTable, PrecedenceAndOpcodeSamples) {
    struct Case { const char* name; uint32_t prec, op; } cases[] = {
        {"=", 10, 1155}, {"+", 70, 1131}, {"*", 80, 1130}, {"^", 85, 1218}, {"!", 89, 1137},
        {"pi", 99, 1204}, {"rndn", 90, 1789}, {" ", 35, 1159}, {"|", 67, 1164},
        {"||", 67, 1614}, {"h5readAttribute", 90, 1984}, {"'", 90, 1239},
    };
    for (const Case& c : cases) {
        const BuiltinEntry* e = opcodeFindBuiltin(c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(builtinPrecedence(*e), c.prec) << c.name;
        EXPECT_EQ(builtinOpcode(*e), c.op) << c.name;
    }
}

TEST(StatementTable, CountOrderAndLookupWithoutCase) {
    ASSERT_EQ(statementCount, 112);
    for (int i = 1; i < statementCount; ++i)
        EXPECT_LT(strcmp(statementTable[i - 1].name, statementTable[i].name), 0) << i;
    for (int i = 0; i < statementCount; ++i)
        EXPECT_EQ(opcodeFindStatement(statementTable[i].name), &statementTable[i]);
    ASSERT_NE(opcodeFindStatement("ThreadBegin"), nullptr);
    EXPECT_EQ(opcodeFindStatement("ThreadBegin")->opcode, 1750);
    EXPECT_EQ(opcodeFindStatement("proc")->opcode, 1357);
    EXPECT_EQ(opcodeFindStatement("nosuch"), nullptr);
}

TEST(OpcodeNameTable, LayoutAndNames) {
    ASSERT_EQ(opcodeNameCount, 855);
    EXPECT_EQ(opcodeNameTable[0].code, 5);
    EXPECT_EQ(opcodeNameTable[1].code, 11);
    EXPECT_EQ(opcodeNameTable[2].code, 16);
    for (int i = 4; i < opcodeNameCount; ++i) EXPECT_LT(opcodeNameTable[i - 1].code, opcodeNameTable[i].code);
    EXPECT_EQ(opcodeNameTable[119].code, 807);
    EXPECT_EQ(opcodeNameTable[120].code, 1128);
    EXPECT_EQ(opcodeNameTable[854].code, 1862);
    struct Case { int32_t code; const char* name; } cases[] = {
        {262, "MAT+OP_INDEXED"}, {520, "PROC+OP_TARGET"}, {807, "LSPARSEMAT+OP_INDEXED+OP_TARGET"},
        {1131, "PLUS"}, {1357, "CALLPROC"}, {1228, "T_LINE"}, {1151, "ABS"}, {1254, "NEW"},
        {1840, "XPRIMEY"}, {1217, "_RNDU"},
    };
    for (const Case& c : cases) EXPECT_STREQ(opcodeSymbolicName(c.code), c.name) << c.code;
    EXPECT_EQ(opcodeSymbolicName(539), nullptr);
    EXPECT_EQ(opcodeSymbolicName(1863), nullptr);
    EXPECT_EQ(OPC_MAT_IX, 262u);
    EXPECT_EQ(OPC_AUTOSTOP, 1361u);
}

namespace {
std::string trace(const Workspace* ws, int32_t code, const uint32_t* pc = nullptr, size_t size = 128) {
    char buf[1024];
    memset(buf, 'x', sizeof buf);
    opcodeTraceName(ws, code, buf, size, pc);
    return buf;
}
} // namespace

TEST(OpcodeTraceName, Samples) {
    Workspace ws{};
    ws.sourceFiles = srcFileTableCreate();
    int32_t id = srcFileRegister(ws.sourceFiles, "a.orv");
    const uint32_t line[] = {42};
    const uint32_t file[] = {uint32_t(id), 7};
    struct Case { int32_t code; const uint32_t* pc; const char* text; } cases[] = {
        {1131, nullptr, "+"}, {1357, nullptr, "proc"}, {1999, nullptr, ""}, {5, nullptr, "unknown"},
        {1228, line, "line number record(42)"}, {1227, file, "filename record('a.orv', 7)"},
        {788, nullptr, "indexed target local structure"}, {275, nullptr, "indexed structure"},
        {531, nullptr, "target structure"}, {262, nullptr, "indexed unknown"}, {3, nullptr, "push real"},
        {1393, nullptr, "{ a, b , ... } ="}, {1290, nullptr, "break"}, {1235, nullptr, "unary -"},
    };
    for (const Case& c : cases) EXPECT_EQ(trace(&ws, c.code, c.pc), c.text) << c.code;
    srcFileTableFree(ws.sourceFiles);
}

TEST(OpcodeTraceName, SrcFileNameIsCutToTheBuffer) {
    uint32_t rec[1 + 16];
    rec[0] = 64;
    memset(rec + 1, 'n', 63);
    reinterpret_cast<char*>(rec + 1)[63] = '\0';
    std::string t = trace(nullptr, 1226, rec, 20);
    EXPECT_EQ(t, "filename record('nn");
    EXPECT_EQ(trace(nullptr, 1226, rec, 1024).size(), strlen("filename record('')") + 63);
}

TEST(FixedSelectors, SharedHandlersTellTheirOpcodesApart) {
    struct Case { uint32_t op; int32_t alt; bool has; int32_t first, second; } cases[] = {
        {1863, 0, true, 11, 0}, {1864, 0, true, -2, 0}, {1864, 1, true, 2, 0}, {2081, 0, true, 1, 2},
        {1987, 0, true, 1, 0}, {2078, 0, true, 30, 1}, {1861, 0, true, 1, 0}, {1131, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        OpcodeSelector s{};
        EXPECT_EQ(opcodeFixedSelector(c.op, c.alt, &s), c.has) << c.op;
        EXPECT_EQ(s.first, c.first) << c.op;
        EXPECT_EQ(s.second, c.second) << c.op;
    }
}
