/*
 * Checks how structure values are stored as one block in an archive, read back, and loaded into a
 * workspace. The fixture builds a definition table, makes values from it, writes them and reads
 * them back, and keeps a list of the values to free at the end. A block holds 44-byte definition
 * records, 44-byte member records, a 56-byte cell for the value, a table of 96-byte records, then
 * member data and nested tables, with offsets counted from its start. define() must run before
 * value(); a second define() stands for another workspace reading the same file.
 */
#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "archive/oxaformat.h"
#include "archive/oxasparse.h"
#include "archive/oxastruct.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/workspace.h"
#include "oxatestdir.h"

namespace {

// A structure cell keeps no number in its value: the low 32 bits of the pattern are the
// definition's index and the high 32 bits its member count. Index 1 with 1 member gives the
// pattern 0x0000000100000001.
void setDef(ValueCell* c, uint32_t index, uint32_t members) { c->value = std::bit_cast<double>((uint64_t(members) << 32) | index); }

// For an array of structures the elements' members lie one after the other, so member m of element
// k is at k * memberCount + m.
StructMember* slots(const ValueCell& c) { return static_cast<StructMember*>(c.data); }

// Replaces a member's cell by an owned value; the slot keeps it static, as members are.
void setMember(StructMember& s, ValueCell v) {
    // The old content is released by its own kind, since a sparse matrix needs valFreeSparse. An
    // old nested structure is not freed here; a caller replacing one has to call structValueFree
    // first.
    if (valType(&s.cell) == VT_SPARSEMAT) valFreeSparse(&s.cell);
    else if (valType(&s.cell) != VT_OSTRUCT) std::free(s.cell.data);
    v.flags |= VF_STATIC;
    s.cell = v;
}

// Owns the workspace, its definitions and the values the tests make, so a test can leave early on
// a failed ASSERT without cleaning up.
class StructBlock : public OxaDir {
protected:
    void SetUp() override {
        OxaDir::SetUp();
        ws = std::make_unique<Workspace>();
    }
    void TearDown() override {
        // Values go first, because structValueFree is given the workspace and release() then takes
        // away its definition table.
        for (ValueCell& v : values) structValueFree(ws.get(), &v);
        release();
        OxaDir::TearDown();
    }
    // The workspace's definitions, in table order.
    void define(std::vector<std::pair<std::string, std::vector<StructMemberDef>>> list) {
        lists.clear();
        for (auto& l : list) lists.push_back(l.second);
        defs.assign(list.size(), StructDef{});
        for (size_t k = 0; k < list.size(); ++k) {
            defs[k].memberCount = int32_t(lists[k].size());
            defs[k].index = int32_t(k);
            std::strncpy(defs[k].name, list[k].first.c_str(), 32);
            // The records point into the vectors of lists, so those vectors must not be resized
            // while the table is in use. A change made through the table's members also shows in
            // lists.
            defs[k].members = lists[k].data();
        }
        // The table itself is malloc'd, as the workspace's is: the loader grows it.
        release();
        auto* table = static_cast<StructDef*>(std::malloc(defs.size() * sizeof(StructDef)));
        std::memcpy(table, defs.data(), defs.size() * sizeof(StructDef));
        ws->structDefs = {int32_t(defs.size()), table};
        // Set only after release(), which needs the previous base to tell the added records, whose
        // member lists it frees, from those whose lists belong to the vectors.
        base = int32_t(defs.size());
    }
    // Frees the table and the member lists of the records added to it.
    void release() {
        StructDefTable& t = ws->structDefs;
        for (int32_t k = base; k < t.count; ++k) std::free(t.defs[k].members);
        std::free(t.defs);
        t = {0, nullptr};
    }
    // Makes a value of the definition with its members initialized and registers it for TearDown.
    // A caller that moves the content elsewhere must pop it from values again, or it would be
    // freed twice.
    ValueCell& value(int32_t def) {
        values.emplace_back();
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_EQ(initialize_strucdesc(ws.get(), &values.back(), &defs[size_t(def)], defs[size_t(def)].members), 0);
        values.back().flags &= ~VF_OWNERSHIP;
        return values.back();
    }
    int32_t writeStruct(const std::string& file, ValueCell& v, const char* var) { return write(file, &v, var, ws.get()); }
    // Looks the variable up and reads it as definition def. On success the cell is also copied
    // into values, which then owns the content, so tests must not free out. On failure nothing is
    // registered, and out was reset beforehand, so an earlier result in it does not hide what the
    // reader left.
    int32_t readStruct(const std::string& file, const char* var, int32_t def, ValueCell* out) {
        OxaArchive a;
        ArchiveEntry e{};
        int32_t s = find(file, var, &a, &e);
        *out = ValueCell{};
        if (!s) s = oxaReadStructValue(ws.get(), &a, &e, def, out);
        if (!s) values.push_back(*out);
        return s;
    }
    ArchiveEntry entryOf(const std::string& file, const char* var) {
        OxaArchive a;
        ArchiveEntry e{};
        EXPECT_EQ(find(file, var, &a, &e), 0);
        return e;
    }
    Bytes blockOf(const std::string& file, const char* var) {
        const ArchiveEntry e = entryOf(file, var);
        const Bytes f = slurp(path(file));
        // dataOffset counts from the end of the 128-byte archive header.
        return Bytes(f.begin() + 128 + e.dataOffset, f.begin() + 128 + e.dataOffset + e.dataSize);
    }
    std::unique_ptr<Workspace> ws;
    std::vector<std::vector<StructMemberDef>> lists;
    std::vector<StructDef> defs;
    // A deque keeps references to its elements valid when more are added at the end, which the
    // tests rely on when they hold the result of value() across later calls and reads.
    std::deque<ValueCell> values;
    int32_t base = 0; // records of the table that define() made; the rest were added
};

// pt { matrix a; string b; } with a = {1, 2} (2x1) and b = "ab".
TEST_F(StructBlock, PointBlockLayout) {
    define({{"pt", {{VT_MAT, 0, "a"}, {VT_STRING, 0, "b"}}}});
    ValueCell& v = value(0);
    setMember(slots(v)[0], matCell(2, 1, {1, 2}));
    setMember(slots(v)[1], stringCell("ab"));
    // One definition and two member records take 3 * 44 = 132 bytes, the value's cell 56, two
    // table records 2 * 96 = 192, the matrix 16, and "ab" with its terminator one word of 8: 404
    // in all.
    EXPECT_EQ(oxaStructBlockSize(&ws->structDefs, &v), 404u);
    create("p.oxa");
    ASSERT_EQ(writeStruct("p.oxa", v, "p"), 0);
    const ArchiveEntry e = entryOf("p.oxa", "p");
    EXPECT_EQ(e.type, OXA_STRUCT);
    EXPECT_EQ(e.complexFlag, 1);
    EXPECT_EQ(e.dataSize, 404);
    EXPECT_EQ(e.revision, OXA_REVISION);
    const Bytes b = blockOf("p.oxa", "p");
    EXPECT_EQ(at<int32_t>(b, 0), 2);
    EXPECT_EQ(at<int32_t>(b, 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 8), "pt");
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 44 + 8), "a");
    EXPECT_EQ(at<int32_t>(b, 132 + 8), 19);
    EXPECT_EQ(at<int32_t>(b, 132 + 12), 0);
    EXPECT_EQ(at<int32_t>(b, 132 + 20), 2);
    // The size counts 8-byte words, 11 for each member slot: 2 * 11 = 22.
    EXPECT_EQ(at<uint64_t>(b, 132 + 24), 22u);
    EXPECT_EQ(at<uint64_t>(b, 132 + 40), 1u);
    // The table starts at 132 + 56 = 188. In a 96-byte record the last 56 bytes are a cell laid
    // out like the value's own, so its size is at 40 + 24 = 64, its data offset at 72, and rows
    // and columns at 80 and 88.
    const size_t a = 188, bb = 188 + 96;
    EXPECT_EQ(at<uint64_t>(b, a + 64), 2u);
    EXPECT_EQ(at<uint64_t>(b, a + 72), 380u);
    EXPECT_EQ(at<uint64_t>(b, a + 80), 2u);
    EXPECT_EQ(at<uint64_t>(b, bb + 72), 396u);
    // The column count of a string includes its terminator, hence 3 for "ab".
    EXPECT_EQ(at<uint64_t>(b, bb + 88), 3u);
    EXPECT_EQ(at<double>(b, 388), 2.0);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 396), "ab");
    ValueCell back;
    ASSERT_EQ(readStruct("p.oxa", "p", 0, &back), 0);
    EXPECT_EQ(static_cast<double*>(slots(back)[0].cell.data)[1], 2.0);
    EXPECT_STREQ(static_cast<char*>(slots(back)[1].cell.data), "ab");
    // The members read back are marked static, as setMember marks them.
    EXPECT_EQ(slots(back)[0].cell.flags & VF_OWNERSHIP, VF_STATIC);
}

// A value the reader could not take back is refused before anything is written.
TEST_F(StructBlock, ValueThatCannotBeReadBackIsRefused) {
    define({{"in", {{VT_SCALAR, 0, "x"}}}, {"s", {{VT_MAT, 0, "m"}, {VT_OSTRUCT, 0, "i"}}}});
    create("u.oxa");
    ValueCell& wrongKind = value(1);
    setMember(slots(wrongKind)[0], stringCell("not a matrix"));
    EXPECT_EQ(writeStruct("u.oxa", wrongKind, "a"), OXA_UNSUPPORTED);
    ValueCell& wrongNested = value(1);
    // Member i is declared with definition 0 but its cell now names definition 1, so the cell
    // disagrees with the declaration although index 1 exists.
    setDef(&slots(wrongNested)[1].cell, 1, 1);
    EXPECT_EQ(writeStruct("u.oxa", wrongNested, "b"), OXA_UNSUPPORTED);
    EXPECT_EQ(write("u.oxa", &wrongKind, "c"), OXA_UNSUPPORTED) << "no workspace, no definitions";
    // 128 bytes is the archive header alone, so the three refused writes added neither data nor a
    // directory entry.
    EXPECT_EQ(slurp(path("u.oxa")).size(), 128u);
}

// Five definitions stored whole; scalar and empty sparse members hold only their records; a nested
// 2x1 array of structures has its table behind the data of the member before it.
TEST_F(StructBlock, DefinitionsScalarsSparseAndNestedPlacement) {
    define({{"a", {{VT_SCALAR, 0, "x"}}},
            {"b", {{VT_SCALAR, 0, "x"}, {VT_SCALAR, 0, "y"}}},
            {"inner", {{VT_SCALAR, 0, "s"}, {VT_MAT, 0, "m"}}},
            {"outer", {{VT_STRING, 0, "name"}, {VT_OSTRUCT, 2, "in"}, {VT_SPARSEMAT, 0, "sp"}, {VT_SCALAR, 0, "k"}}},
            {"c", {{VT_STRARRAY, 0, "sa"}}}});
    ValueCell& v = value(3);
    setMember(slots(v)[0], stringCell("abcdefghij")); // 2 words
    ValueCell pair{};
    {
        // The cell is copied out and its registration dropped at once, because its members are
        // about to move into the joined array, which v will own.
        ValueCell one = value(2);
        values.pop_back();
        setMember(slots(one)[1], matCell(1, 3, {4, 5, 6}));
        ValueCell two = value(2);
        values.pop_back();
        slots(two)[0].cell.value = 9;
        // A 2x1 array: the two elements' members one after the other.
        pair = one;
        auto* both = static_cast<StructMember*>(std::calloc(4, sizeof(StructMember)));
        std::memcpy(both, one.data, 2 * sizeof(StructMember));
        std::memcpy(both + 2, two.data, 2 * sizeof(StructMember));
        // Only the two slot arrays are freed; the matrices they pointed to now belong to the
        // copies in both.
        std::free(one.data);
        std::free(two.data);
        pair.data = both;
        pair.rows = 2;
        // Two elements of two members are four slots of 11 words each.
        pair.size = 4 * 11;
        pair.flags |= VF_STATIC;
    }
    // value() already gave this member a nested structure. It is freed by hand because setMember
    // would drop it without releasing it.
    structValueFree(ws.get(), &slots(v)[1].cell);
    slots(v)[1].cell = pair;
    slots(v)[3].cell.value = 2.5;
    slots(v)[3].cell.flags = VT_SCALAR | VF_OWNERSHIP;
    const uint64_t size = oxaStructBlockSize(&ws->structDefs, &v);
    create("o.oxa");
    ASSERT_EQ(writeStruct("o.oxa", v, "o"), 0);
    const ArchiveEntry e = entryOf("o.oxa", "o");
    EXPECT_EQ(e.complexFlag, 5);
    EXPECT_EQ(uint64_t(e.dataSize), size);
    const Bytes b = blockOf("o.oxa", "o");
    // The five definitions have 1 + 2 + 2 + 4 + 1 = 10 members, so the value's cell starts at 15 *
    // 44 = 660.
    const size_t header = 5 * 44 + 10 * 44;
    EXPECT_EQ(at<int32_t>(b, header + 16), 3) << "the value's own index";
    const size_t table = header + 56, nameData = table + 4 * 96;
    EXPECT_EQ(at<uint64_t>(b, table + 72), nameData);
    // The name's data starts at 1100 and takes 16 bytes, since ten characters and a terminator
    // fill two words. The nested table therefore starts at 1116.
    const size_t in = table + 96, inner = nameData + 16;
    EXPECT_EQ(at<int32_t>(b, in + 56), 2);
    // The nested structure's record holds no offset. Its table is found by position, behind the
    // data of the members before it.
    EXPECT_EQ(at<uint64_t>(b, in + 72), 0u);
    EXPECT_EQ(at<uint64_t>(b, inner + 96 + 72), inner + 4 * 96) << "first m behind the nested table";
    EXPECT_EQ(at<uint64_t>(b, table + 2 * 96 + 72), 0u) << "empty sparse: no data";
    EXPECT_EQ(at<double>(b, table + 3 * 96 + 40), 2.5);
    EXPECT_EQ(at<uint64_t>(b, table + 3 * 96 + 64), 0u);
    // In numbers: 660 + 56 + 384 + 16 + 384 + 24 + 8 = 1532. The second element's untouched m
    // still takes one word.
    EXPECT_EQ(size, header + 56 + 4 * 96 + 16 + 4 * 96 + 24 + 8) << "records, name, nested table, m, empty m";
    ValueCell back;
    // Written as "o" and asked for as "O": the lookup must ignore case.
    ASSERT_EQ(readStruct("o.oxa", "O", 3, &back), 0);
    const ValueCell& bin = slots(back)[1].cell;
    EXPECT_EQ(bin.rows, 2);
    EXPECT_EQ(dblLowWord(bin.value), 2u);
    // Slot 2 is the first member of the second element, 1 * 2 + 0.
    EXPECT_EQ(slots(bin)[2].cell.value, 9.0);
    EXPECT_EQ(static_cast<double*>(slots(bin)[1].cell.data)[2], 6.0);
    EXPECT_EQ(slots(back)[2].cell.flags, VT_SPARSEMAT | VF_EMPTY | VF_STATIC);
    // The scalar was given the full set of ownership bits above, and they must come back as
    // written, not reduced to static.
    EXPECT_EQ(slots(back)[3].cell.flags & VF_OWNERSHIP, VF_OWNERSHIP);
}

// The reading workspace numbers its definitions otherwise: nested indexes follow it.
TEST_F(StructBlock, NestedIndexesAreTheReadingWorkspaces) {
    define({{"leaf", {{VT_SCALAR, 0, "x"}}}, {"mid", {{VT_OSTRUCT, 0, "l"}}}, {"top", {{VT_OSTRUCT, 1, "m"}}}});
    ValueCell& v = value(2);
    create("n.oxa");
    ASSERT_EQ(writeStruct("n.oxa", v, "t"), 0);
    define({{"other", {{VT_MAT, 0, "q"}}}, {"TOP", {{VT_OSTRUCT, 3, "M"}}}, {"Leaf", {{VT_SCALAR, 0, "X"}}},
            {"mid", {{VT_OSTRUCT, 2, "l"}}}});
    // Definitions and members now match only when case is ignored, and top, mid and leaf have
    // moved from 2, 1 and 0 to 1, 3 and 2. The indexes in the result must be the new ones at both
    // nested levels.
    ValueCell back;
    ASSERT_EQ(readStruct("n.oxa", "t", 1, &back), 0);
    EXPECT_EQ(dblLowWord(back.value), 1u);
    const ValueCell& mid = slots(back)[0].cell;
    EXPECT_EQ(dblLowWord(mid.value), 3u);
    EXPECT_EQ(dblLowWord(slots(mid)[0].cell.value), 2u);
    // The mismatch lies two levels below the definition asked for, so comparing only the outer
    // members would not find it.
    ws->structDefs.defs[2].members[0].type = VT_MAT; // Leaf.X now a matrix: the nested definitions differ
    EXPECT_EQ(readStruct("n.oxa", "t", 1, &back), OXA_MISMATCH);
}

// Writing into a swapped archive changes nothing of the value, and is the twin of the native write.
TEST_F(StructBlock, SwappedWriteLeavesTheValueAndIsTheTwin) {
    define({{"s", {{VT_MAT, 0, "m"}, {VT_STRARRAY, 0, "sa"}, {VT_ARRAY, 0, "arr"}, {VT_SPARSEMAT, 0, "sp"}}}});
    ValueCell& v = value(0);
    setMember(slots(v)[0], complexCell(1, 2, {1, 2}, {3, 4}));
    setMember(slots(v)[1], stringArrayCell(1, 2, {"x", "yz"}));
    setMember(slots(v)[2], arrayCell({2, 1, 2}, {1, 2, 3, 4}));
    setMember(slots(v)[3], sparseCell(2, 2, {0, 1, 2, 0}));
    std::vector<Bytes> before;
    // Only the first three members are flat buffers of size * 8 bytes that can be compared
    // directly. The sparse one is checked by its row count after reading.
    for (int k = 0; k < 3; ++k) {
        const auto* p = static_cast<const unsigned char*>(slots(v)[k].cell.data);
        before.emplace_back(p, p + slots(v)[k].cell.size * 8);
    }
    create("n.oxa");
    create("s.oxa", true);
    ASSERT_EQ(writeStruct("n.oxa", v, "v"), 0);
    ASSERT_EQ(writeStruct("s.oxa", v, "v"), 0);
    for (int k = 0; k < 3; ++k) {
        const auto* p = static_cast<const unsigned char*>(slots(v)[k].cell.data);
        EXPECT_EQ(Bytes(p, p + slots(v)[k].cell.size * 8), before[size_t(k)]) << k;
    }
    // The whole files are compared, so header, directory and block must all have been swapped
    // consistently.
    EXPECT_EQ(oxaToSwapped(slurp(path("n.oxa"))), slurp(path("s.oxa")));
    for (const char* f : {"n.oxa", "s.oxa"}) {
        ValueCell back;
        ASSERT_EQ(readStruct(f, "v", 0, &back), 0) << f;
        EXPECT_EQ(std::memcmp(slots(back)[0].cell.data, before[0].data(), before[0].size()), 0) << f;
        EXPECT_EQ(std::memcmp(slots(back)[1].cell.data, before[1].data(), before[1].size()), 0) << f;
        EXPECT_EQ(std::memcmp(slots(back)[2].cell.data, before[2].data(), before[2].size()), 0) << f;
        EXPECT_EQ(slots(back)[3].cell.rows, 2);
    }
}

TEST_F(StructBlock, ShortWriteOfMemberDataGivesThree) {
    define({{"s", {{VT_MAT, 0, "m"}}}});
    ValueCell& v = value(0);
    // 1024 doubles are 8192 bytes, twice the limit set below, while the 44 + 44 + 56 + 96 = 240
    // bytes of records before them fit. The write thus fails within the member's data.
    setMember(slots(v)[0], matCell(32, 32, std::vector<double>(1024, 1.0)));
    create("f.oxa");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, whose default action ends the process.
    // Ignored, it lets the write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved;
    // Only the soft limit is lowered, as an unprivileged process could not raise the hard one
    // again.
    lim.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const int32_t s = writeStruct("f.oxa", v, "v");
    // Limit and handler are restored before the result is checked, so a failure cannot leave them
    // in place for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(s, OXA_SHORT_WRITE);
    OxaArchive a;
    ArchiveEntry e{};
    // The failed write must not have entered the variable in the directory.
    EXPECT_EQ(find("f.oxa", "v", &a, &e), OXA_NOT_FOUND);
}

// A revision-7 block: string-array descriptors of 8 bytes, widened on reading.
TEST_F(StructBlock, NarrowStringArrayMemberIsWidened) {
    define({{"s", {{VT_STRARRAY, 0, "sa"}}}});
    ValueCell& v = value(0);
    setMember(slots(v)[0], stringArrayCell(1, 2, {"a", "bc"}));
    create("r.oxa");
    ASSERT_EQ(writeStruct("r.oxa", v, "v"), 0);
    // Rewrite the member's 2 descriptors (32 bytes) as 8-byte ones (16 bytes) and the entry as revision 7.
    Bytes f = slurp(path("r.oxa"));
    const ArchiveEntry e = entryOf("r.oxa", "v");
    // One definition, one member record and the value's cell precede the single table record. The
    // stored data offset counts from the block's start, so block is added to get a file position.
    const size_t block = 128 + size_t(e.dataOffset), rec = block + 44 + 44 + 56, data = block + at<uint64_t>(f, rec + 72);
    Bytes narrow;
    for (int k = 0; k < 2; ++k)
        for (int w = 0; w < 2; ++w) {
            // Each descriptor is two 64-bit numbers; the narrow form keeps both as 32-bit ones in
            // the same order.
            const uint32_t x = uint32_t(at<uint64_t>(f, data + 16 * k + 8 * w));
            narrow.insert(narrow.end(), reinterpret_cast<const unsigned char*>(&x), reinterpret_cast<const unsigned char*>(&x) + 4);
        }
    const uint64_t words = at<uint64_t>(f, rec + 64);
    Bytes chars(f.begin() + long(data + 32), f.begin() + long(data + words * 8));
    Bytes out(f.begin(), f.begin() + long(data));
    out.insert(out.end(), narrow.begin(), narrow.end());
    out.insert(out.end(), chars.begin(), chars.end());
    // Two descriptors shrink by 8 bytes each, so the record's size drops by 16 bytes, or 2 words.
    // The record lies before the data, so its position in out is the same as in f.
    put<uint64_t>(out, rec + 64, words - 2);
    ArchiveEntry e7 = e;
    e7.revision = 7;
    e7.dataSize -= 16;
    // The directory entry follows the data directly; it is written anew with the old revision and
    // the smaller size.
    out.insert(out.end(), reinterpret_cast<const unsigned char*>(&e7), reinterpret_cast<const unsigned char*>(&e7) + 144);
    // The archive header holds the directory's position at byte 96, and that moved back by the
    // same 16 bytes.
    put<int64_t>(out, 96, at<int64_t>(f, 96) - 16);
    spit(path("r7.oxa"), out);
    for (const char* file : {"r7.oxa"}) {
        ValueCell back;
        ASSERT_EQ(readStruct(file, "v", 0, &back), 0);
        const ValueCell& sa = slots(back)[0].cell;
        // After widening, the size in memory is that of the original 16-byte descriptors again.
        EXPECT_EQ(sa.size, words);
        EXPECT_STREQ(valStrArrayChars(&sa) + valStrArrayEntries(&sa)[1].offset, "bc");
    }
    spit(path("r7s.oxa"), oxaToSwapped(out));
    ValueCell back;
    ASSERT_EQ(readStruct("r7s.oxa", "v", 0, &back), 0);
    EXPECT_EQ(slots(back)[0].cell.size, words);
}

// Damaged blocks fail with 4 and leave nothing allocated.
TEST_F(StructBlock, DamagedBlocksAreRefused) {
    define({{"in", {{VT_MAT, 0, "m"}}}, {"s", {{VT_OSTRUCT, 0, "i"}, {VT_STRING, 0, "t"}}}});
    ValueCell& v = value(1);
    setMember(slots(slots(v)[0].cell)[0], matCell(1, 2, {1, 2}));
    setMember(slots(v)[1], stringCell("abc"));
    create("d.oxa");
    ASSERT_EQ(writeStruct("d.oxa", v, "v"), 0);
    const Bytes good = slurp(path("d.oxa"));
    const ArchiveEntry e = entryOf("d.oxa", "v");
    // All definition records come first, then all member records: s is at B + 44, and its member
    // i, the second of the three members, at B + 88 + 44. With no data before it, the nested table
    // follows the outer table directly.
    const size_t B = 128 + size_t(e.dataOffset), header = B + 2 * 44 + 3 * 44, table = header + 56;
    const size_t nested = table + 2 * 96;
    // Widths 4 and 8 store one integer; another width fills that many bytes. The name patch fills
    // bytes 8 to 43 of the definition record with 'A', which leaves no terminator in the field.
    struct Patch {
        const char* what;
        size_t off;
        int64_t value;
        int width;
    } patches[] = {
        {"member count beyond the block", B, 100000, 4},
        {"negative member count", B + 44, -1, 4},
        {"nested definition outside the list", B + 88 + 44 + 4, 7, 4},
        {"unterminated definition name", B + 8, 'A', 36},
        {"header definition outside the list", header + 16, 2, 4},
        {"header not a structure", header + 8, 6, 4},
        {"member record of another type", table + 36, 6, 4},
        {"data offset beyond the block", nested + 72, 1 << 20, 8},
        {"size beyond the block", nested + 64, int64_t(1) << 40, 8},
        {"matrix shape against its size", nested + 88, 3, 8},
        {"nested rows beyond the block", table + 80, int64_t(1) << 40, 8},
        {"nested definition not the member's", table + 56, 1, 4},
    };
    // Each patch starts from the good archive, so a refusal can come only from that one change.
    // The shape patch, for example, makes a 1x2 matrix of 2 words claim 3 columns.
    for (const Patch& p : patches) {
        Bytes f = good;
        if (p.width == 4) put<int32_t>(f, p.off, int32_t(p.value));
        else if (p.width == 8) put<int64_t>(f, p.off, p.value);
        else std::memset(f.data() + p.off, int(p.value), size_t(p.width));
        spit(path("bad.oxa"), f);
        ValueCell back;
        EXPECT_EQ(readStruct("bad.oxa", "v", 1, &back), OXA_SHORT_READ) << p.what;
        EXPECT_EQ(back.data, nullptr) << p.what;
    }
    // Only the size in the directory entry is shortened; the bytes stay in the file, so the reader
    // must go by the entry. The block has 588 bytes, and the last cut of 581 removes just part of
    // the final string word.
    for (size_t cut = 0; cut < size_t(e.dataSize); cut += 7) {
        Bytes f = good;
        ArchiveEntry c = e;
        c.dataSize = int64_t(cut);
        std::memcpy(f.data() + 128 + at<int64_t>(f, 96), &c, sizeof c);
        spit(path("cut.oxa"), f);
        ValueCell back;
        EXPECT_EQ(readStruct("cut.oxa", "v", 1, &back), OXA_SHORT_READ) << cut;
    }
}

// Random nested structures with every member kind, through both byte orders.
TEST_F(StructBlock, RandomNestedStructuresRoundTrip) {
    define({{"leaf", {{VT_SCALAR, 0, "x"}, {VT_MAT, 0, "m"}, {VT_SPARSEMAT, 0, "sp"}, {VT_STRING, 0, "s"}}},
            {"node", {{VT_OSTRUCT, 0, "a"}, {VT_STRARRAY, 0, "names"}, {VT_OSTRUCT, 0, "b"}, {VT_ARRAY, 0, "arr"}}}});
    // The fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    auto fillLeaf = [&](StructMember* m) {
        m[0].cell.value = double(rng() % 100);
        const int64_t r = 1 + rng() % 3, c = 1 + rng() % 3;
        std::vector<double> d(size_t(r * c));
        for (double& x : d) x = double(rng() % 7);
        setMember(m[1], matCell(r, c, d, rng() % 2));
        // In about a third of the leaves the sparse member stays as initialized, which mixes empty
        // and filled ones.
        if (rng() % 3) setMember(m[2], sparseCell(r, c, d, rng() % 2));
        // Lengths 0 to 19 cover the empty string and lengths on both sides of a word boundary.
        setMember(m[3], stringCell(std::string(rng() % 20, 'q')));
    };
    create("n.oxa");
    create("s.oxa", true);
    std::vector<std::string> names;
    for (int round = 0; round < 6; ++round) {
        ValueCell& v = value(1);
        fillLeaf(slots(slots(v)[0].cell));
        fillLeaf(slots(slots(v)[2].cell));
        setMember(slots(v)[1], stringArrayCell(1, 3, {"a", std::string(rng() % 9, 'z'), "c"}));
        setMember(slots(v)[3], arrayCell({2, 2, 1}, {1, 2, 3, double(round)}));
        names.push_back("v" + std::to_string(round));
        ASSERT_EQ(writeStruct("n.oxa", v, names.back().c_str()), 0);
        ASSERT_EQ(writeStruct("s.oxa", v, names.back().c_str()), 0);
    }
    EXPECT_EQ(oxaToSwapped(slurp(path("n.oxa"))), slurp(path("s.oxa")));
    for (size_t k = 0; k < names.size(); ++k) {
        // The six originals are the first entries of values. The reads below add theirs at the
        // end, so index k still finds the original.
        const ValueCell& want = values[k];
        for (const char* file : {"n.oxa", "s.oxa"}) {
            ValueCell back;
            ASSERT_EQ(readStruct(file, names[k].c_str(), 1, &back), 0);
            // The same bytes again: written anew from what was read, the block is the original's.
            create("again.oxa");
            ASSERT_EQ(writeStruct("again.oxa", back, "x"), 0);
            create("orig.oxa");
            ASSERT_EQ(writeStruct("orig.oxa", const_cast<ValueCell&>(want), "x"), 0);
            // Both copies are written in native order, so the blocks must agree whichever byte
            // order the value was read from. This also compares nested members without walking
            // them.
            EXPECT_EQ(blockOf("again.oxa", "x"), blockOf("orig.oxa", "x")) << file << k;
        }
    }
}

TEST_F(StructBlock, TypeNameOfTheStoredDefinition) {
    define({{"Alpha", {{VT_SCALAR, 0, "x"}}}, {"Beta", {{VT_MAT, 0, "m"}, {VT_SCALAR, 0, "y"}}}});
    ValueCell& v = value(1);
    for (bool swapped : {false, true}) {
        create("t.oxa", swapped);
        ASSERT_EQ(writeStruct("t.oxa", v, "v"), 0);
        OxaArchive a;
        ArchiveEntry e{};
        ASSERT_EQ(find("t.oxa", "v", &a, &e), 0);
        // As large as the name field of a definition record, 44 - 8 = 36 bytes.
        char name[36];
        ASSERT_EQ(oxaReadStructTypeName(&a, &e, name), 0);
        // Beta is the second record, so the name must be chosen by the index in the value's cell,
        // not taken from the first definition.
        EXPECT_STREQ(name, "Beta");
    }
}

// The loader enters a stored definition the workspace lacks, nested definitions first, and renames
// one whose name is taken by a different definition.
TEST_F(StructBlock, LoaderEntersAndRenamesDefinitions) {
    define({{"leaf", {{VT_SCALAR, 0, "x"}}}, {"node", {{VT_OSTRUCT, 0, "l"}, {VT_MAT, 0, "m"}}}});
    ValueCell& v = value(1);
    slots(slots(v)[0].cell)[0].cell.value = 4;
    create("l.oxa");
    ASSERT_EQ(writeStruct("l.oxa", v, "v"), 0);
    // Like readStruct, but through the loader: required is the definition the value must have, and
    // -1 accepts the stored one.
    auto load = [&](int32_t required, bool rename, ValueCell* out) {
        OxaArchive a;
        ArchiveEntry e{};
        int32_t s = find("l.oxa", "v", &a, &e);
        *out = ValueCell{};
        if (!s) s = oxaLoadStructValue(ws.get(), &a, &e, required, rename, false, out);
        if (!s) values.push_back(*out);
        return s;
    };
    // A workspace with an unrelated definition at 0 and "leaf" taken by another shape.
    define({{"other", {{VT_STRING, 0, "q"}}}, {"leaf", {{VT_MAT, 0, "x"}}}});
    ValueCell got;
    // Without leave to rename, the taken name "leaf" stops the load.
    EXPECT_EQ(load(-1, false, &got), OXA_CANNOT_ENTER);
    ASSERT_EQ(load(-1, true, &got), 0);
    const StructDefTable& t = ws->structDefs;
    // Two definitions plus the two entered make 4, so the refused load before must have left none
    // behind. base stays 2, and release() frees the member lists of the entered records.
    ASSERT_EQ(t.count, 4);
    EXPECT_STREQ(t.defs[2].name, "leaf_1");
    EXPECT_STREQ(t.defs[3].name, "node");
    EXPECT_EQ(t.defs[3].members[0].structIndex, 2) << "the nested member names the entered leaf";
    EXPECT_EQ(dblLowWord(got.value), 3u);
    EXPECT_EQ(dblLowWord(slots(got)[0].cell.value), 2u);
    EXPECT_EQ(slots(slots(got)[0].cell)[0].cell.value, 4.0);
    // Loaded again: "leaf" is still taken, and its renamed form is the one entered before.
    EXPECT_EQ(load(-1, false, &got), OXA_CANNOT_ENTER);
    ASSERT_EQ(load(-1, true, &got), 0);
    // No "leaf_2" appears: the loader compares the stored leaf with "leaf_1" and uses it again.
    EXPECT_EQ(ws->structDefs.count, 4);
    EXPECT_EQ(dblLowWord(got.value), 3u);
    // Definition 0 is "other", whose single string member does not match the stored node.
    EXPECT_EQ(load(0, false, &got), OXA_MISMATCH);
}

// A definition name of 31 characters leaves no room for a suffix.
TEST_F(StructBlock, LongNameCannotBeRenamed) {
    const std::string longName(31, 'n');
    define({{longName, {{VT_SCALAR, 0, "x"}}}});
    ValueCell& v = value(0);
    create("l.oxa");
    ASSERT_EQ(writeStruct("l.oxa", v, "v"), 0);
    // The same name now has another shape, so entering the stored definition would need a new
    // name. Renaming is allowed in the call below, yet the load must still fail.
    define({{longName, {{VT_MAT, 0, "x"}}}});
    OxaArchive a;
    ArchiveEntry e{};
    ASSERT_EQ(find("l.oxa", "v", &a, &e), 0);
    ValueCell got{};
    EXPECT_EQ(oxaLoadStructValue(ws.get(), &a, &e, -1, true, false, &got), OXA_CANNOT_ENTER);
}

} // namespace
