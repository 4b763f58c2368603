/*
 * Exercises the symbol directory and the value table behind it: insertion, lookup, the translation
 * between offsets and entries, and the purge of undefined symbols. The directory is kept sorted by
 * name and each of its entries holds the byte offset of a value, while values are added in
 * creation order, 56 bytes apart. Entry 0 is an unnamed one in both tables, so every expected
 * count is one higher than the number of names. After a purge the value table is packed again,
 * which makes offsets obtained earlier invalid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/symtable.h"
#include "symfixture.h"

namespace {

// Reads each name with a limit of 32, because a name of full length is stored without a
// terminator.
std::vector<std::string> directoryNames(const Workspace* ws) {
    std::vector<std::string> out;
    for (int32_t k = 0; k < ws->symbolCount; ++k) out.emplace_back(ws->symbols[k].name, strnlen(ws->symbols[k].name, 32));
    return out;
}

} // namespace

class SymTableTest : public SymbolTest {};

TEST_F(SymTableTest, InsertionKeepsDirectorySortedAndValueTableInCreationOrder) {
    const char* names[] = {"zeta", "Alpha", "mid", "_under", "beta"};
    // Offset 0 belongs to the unnamed entry, so the first name gets 56 and the fifth 280, whatever
    // place they take in the sorted directory.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(symLookup(ws.get(), names[k], 1), int64_t(k + 1) * 56) << names[k];
    EXPECT_EQ(ws->symbolCount, 6);
    // The order ignores case by comparing lower-case letters: the underscore (0x5f) comes before
    // "a" (0x61), but would come after "A" (0x41).
    EXPECT_EQ(directoryNames(ws.get()), (std::vector<std::string>{"", "_under", "Alpha", "beta", "mid", "zeta"}));
    EXPECT_EQ(ws->symbols[0].valueOffset, 0);
    for (int k = 1; k < 6; ++k) EXPECT_EQ(ws->values[k].kind, VT_MAT);
}

TEST_F(SymTableTest, NameLookupCases) {
    const std::string name32(32, 'q');
    ASSERT_GT(symLookup(ws.get(), "Value", 1), 0);
    ASSERT_GT(symLookup(ws.get(), name32.c_str(), 1), 0);
    struct Case {
        const char* what;
        std::string name;
        bool found;
    };
    const Case cases[] = {
        {"same spelling", "Value", true},
        {"differs only in case", "VALUE", true},
        {"lower case", "value", true},
        {"prefix of a name", "Valu", false},
        {"longer than a name", "Values", false},
        {"32 characters, stored unterminated", name32, true},
        {"33 characters share the first 32", name32 + "x", true},
        {"40 characters share the first 32", name32 + "abcdefgh", true},
        {"absent", "other", false},
    };
    for (const Case& c : cases) EXPECT_EQ(symFind(ws.get(), c.name.c_str()) > 0, c.found) << c.what;
    // Both spellings must lead to the same value, not merely be found.
    EXPECT_EQ(symFind(ws.get(), "VALUE"), symFind(ws.get(), "value"));
    EXPECT_EQ(ws->symbolCount, 3) << "searches never insert";
}

TEST_F(SymTableTest, FullDirectoryRefusesAndStaysUnchanged) {
    // Fifteen names and the unnamed entry fill the table of 16 exactly.
    for (int k = 1; k < kCapacity; ++k) ASSERT_GT(symLookup(ws.get(), ("n" + std::to_string(k)).c_str(), 1), 0);
    EXPECT_EQ(ws->symbolCount, kCapacity);
    auto before = directoryNames(ws.get());
    EXPECT_EQ(symLookup(ws.get(), "oneMore", 1), -1);
    EXPECT_EQ(directoryNames(ws.get()), before);
    // Asks for insertion as well, which shows that the search comes before the check for room: a
    // full table refuses only new names.
    EXPECT_GT(symLookup(ws.get(), "N3", 1), 0) << "an existing name is still found";
}

TEST_F(SymTableTest, NameByOffsetWritesTerminatedNameOrLeavesBuffer) {
    const std::string name32(32, 'k');
    int64_t off = symLookup(ws.get(), name32.c_str(), 1);
    char out[SYM_NAME_BUF];
    // The filler makes a missing terminator visible after a name of 32 characters, and later shows
    // whether the buffer was touched at all.
    memset(out, '#', sizeof out);
    symNameByOffset(ws.get(), off, out);
    EXPECT_EQ(std::string(out), name32);

    memset(out, '#', sizeof out);
    // Offset 504 belongs to no symbol, so both the first and the last byte of the buffer must keep
    // the filler.
    symNameByOffset(ws.get(), 56 * 9, out);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(out[SYM_NAME_BUF - 1], '#');
}

TEST_F(SymTableTest, ValueByOffsetAcceptsOnlyLiveEntries) {
    int64_t off = symLookup(ws.get(), "a", 1);
    EXPECT_EQ(symValueByOffset(ws.get(), off), &ws->values[1]);
    EXPECT_EQ(symValueByOffset(ws.get(), 0), &ws->values[0]);
    EXPECT_EQ(symValueByOffset(ws.get(), off + 8), nullptr) << "inside an entry";
    // With one name the count is 2, so index 2 is the first entry not in use, although the table
    // has room for it.
    EXPECT_EQ(symValueByOffset(ws.get(), 2 * 56), nullptr) << "beyond the count";
    EXPECT_EQ(symValueByOffset(ws.get(), -56), nullptr);
}

TEST_F(SymTableTest, InsertionClearsStaleValueEntryLeftByClear) {
    defineScalar("old", 3.0);
    wsNew(ws.get());
    // The new symbol will take this same slot again, since clearing the workspace sets the count
    // back. Insertion therefore has to reset the entry, or the new name would start with the old
    // value and kind.
    ws->values[1].cell.value = 99.0; // what a stale entry may hold
    ws->values[1].kind = VT_SCALAR;
    int64_t off = symLookup(ws.get(), "fresh", 1);
    ASSERT_EQ(off, 56);
    EXPECT_EQ(ws->values[1].kind, VT_MAT);
    EXPECT_EQ(ws->values[1].cell.value, 0.0);
    EXPECT_EQ(ws->values[1].cell.flags, 0u);
}

TEST_F(SymTableTest, PurgeReportListsProceduresWithoutCode) {
    defineProc("noBody", VT_PROC, 0, 1, 0, false);
    defineProc("withBody", VT_PROC, 64, 1, 0, false);
    defineProc("kwNoBody", VT_KEYWORD, 0, 0, 1, false);
    defineMatrix("m", 1, 1);
    symPurgeUndefined(ws.get(), SYM_PURGE_REPORT);
    // The lines come in directory order, so kwNoBody precedes noBody although it was created
    // later. The matrix and the procedure with code are not mentioned.
    EXPECT_EQ(OutputCapture::text,
              "Procedure has no definition: kwNoBody\nProcedure has no definition: noBody\n");
    EXPECT_EQ(ws->symbolCount, 5) << "report mode deletes nothing";
}

TEST_F(SymTableTest, PurgeDeleteByKindAndRenumbersOffsets) {
    struct Case {
        const char* name;
        bool deleted;
    };
    defineUninitialized("aUninitMat", VT_MAT);            // no rows
    defineScalar("bScalar", 0.0);                         // scalars always stay
    defineString("cString", "text");
    defineUninitialized("dEmptyString", VT_STRING);        // no columns
    defineProc("eProcLocal", VT_PROC, 64, 1, 1, false);
    defineProc("fProcGlobals", VT_PROC, 64, 1, 1, true);  // refers to globals: deleted though it has code
    defineProc("gFnNoCode", VT_FUN, 0, 1, 1, false);
    defineMatrix("hMatrix", 2, 2);
    defineUninitialized("iUninitArray", VT_ARRAY);
    const Case cases[] = {
        {"aUninitMat", true},   {"bScalar", false},    {"cString", false},
        {"dEmptyString", true}, {"eProcLocal", false}, {"fProcGlobals", true},
        {"gFnNoCode", true},    {"hMatrix", false},    {"iUninitArray", true},
    };
    symPurgeUndefined(ws.get(), SYM_PURGE_DELETE);
    // A deleted name gives a negative result, while a survivor gives its offset, which may differ
    // from the one it had before.
    for (const Case& c : cases) EXPECT_EQ(symFind(ws.get(), c.name) < 0, c.deleted) << c.name;
    // Five of the nine symbols go, which leaves four and the unnamed entry.
    ASSERT_EQ(ws->symbolCount, 5);
    // The survivors' offsets are dense again and still name their own values.
    std::vector<bool> used(5, false);
    // Four survivors with distinct slots between 1 and 4 must use each slot once, so these checks
    // together prove that no gap is left.
    for (int32_t k = 1; k < ws->symbolCount; ++k) {
        int64_t off = ws->symbols[k].valueOffset;
        ASSERT_EQ(off % 56, 0);
        ASSERT_GT(off / 56, 0);
        ASSERT_LT(off / 56, 5);
        EXPECT_FALSE(used[size_t(off / 56)]);
        used[size_t(off / 56)] = true;
    }
    // hMatrix was the eighth symbol, at offset 448, and has to move down. Its row count shows that
    // the value moved along with the offset.
    EXPECT_EQ(symValueByOffset(ws.get(), symFind(ws.get(), "hMatrix"))->cell.rows, 2);
    EXPECT_EQ(std::string(static_cast<char*>(symValueByOffset(ws.get(), symFind(ws.get(), "cString"))->cell.data)),
              "text");
    EXPECT_EQ(symValueByOffset(ws.get(), symFind(ws.get(), "eProcLocal"))->kind, VT_PROC);
}
