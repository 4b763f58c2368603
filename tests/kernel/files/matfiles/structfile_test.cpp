/*
 * Writes a structure to a file and reads it back against the definitions held by the workspace.
 * The fixture registers Point at index 0 and Shape, which nests a Point, at index 1; the tests
 * then edit those definitions in place or damage the file's bytes, and expect the read to return 1
 * instead of a value. Structures must be freed with structValueFree, which takes the workspace.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "values/structdef.h"
#include "core/structvalue.h"
#include "files/matfiles/structfile.h"
#include "state/workspace.h"
#include "filebytes.h"

namespace {


class StructFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-structfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ws = std::make_unique<Workspace>();
        // Shape { string name; struct Point corner; matrix m; }, Point { scalar x; scalar y; }
        point = {{VT_SCALAR, 0, "x"}, {VT_SCALAR, 0, "y"}};
        shape = {{VT_STRING, 0, "name"}, {VT_OSTRUCT, 0, "corner"}, {VT_MAT, 0, "m"}};
        // The definitions point into the two vectors, so the vectors must not grow or be
        // reassigned after this.
        defs[0] = StructDef{2, 0, "Point", point.data()};
        defs[1] = StructDef{3, 1, "Shape", shape.data()};
        ws->structDefs = {2, defs};
    }
    void TearDown() override {
        // ws is declared before defs and so is destroyed after it; clearing the table keeps the
        // workspace from holding pointers to definitions that are gone.
        ws->structDefs = {0, nullptr};
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string path(const char* leaf) const { return dir + "/" + leaf; }
    ValueCell defaultShape() {
        ValueCell c{};
        EXPECT_EQ(initialize_strucdesc(ws.get(), &c, &defs[1], defs[1].members), 0);
        return c;
    }
    // Frees whatever the read left in out, even after a refusal, so callers need only the return
    // code.
    int32_t read(const char* leaf, int32_t def) {
        ValueCell out{};
        int32_t rc = structFileRead(ws.get(), path(leaf).c_str(), def, &out);
        if (out.data) structValueFree(ws.get(), &out);
        return rc;
    }

    std::string dir;
    std::unique_ptr<Workspace> ws;
    std::vector<StructMemberDef> point, shape;
    StructDef defs[2];
};

TEST_F(StructFileTest, RoundTripAndChangedDefinitions) {
    ValueCell v = defaultShape();
    auto* m = static_cast<StructMember*>(v.data);
    // Member 1 is the nested Point, whose own member array hangs off the cell's data.
    auto* corner = static_cast<StructMember*>(m[1].cell.data);
    corner[0].cell.value = 4.5;
    ASSERT_EQ(structFileWrite(ws.get(), path("s.fsr").c_str(), &v), 0);
    ValueCell back{};
    ASSERT_EQ(structFileRead(ws.get(), path("s.fsr").c_str(), 1, &back), 0);
    EXPECT_EQ(back.rows, 1);
    EXPECT_EQ(dblLowWord(back.value), 1u) << "the workspace's index of Shape";
    auto* bm = static_cast<StructMember*>(back.data);
    auto* bc = static_cast<StructMember*>(bm[1].cell.data);
    EXPECT_EQ(bc[0].cell.value, 4.5);
    EXPECT_EQ(dblLowWord(bm[1].cell.value), 0u);
    structValueFree(ws.get(), &back);

    EXPECT_EQ(read("s.fsr", 0), 1) << "another definition than the stored one";
    struct Change {
        const char* what;
        StructMemberDef* member;
        StructMemberDef changed;
    } changes[] = {
        {"renamed member", &shape[2], {VT_MAT, 0, "mm"}},
        {"retyped member", &shape[0], {VT_MAT, 0, "name"}},
        {"nested member renamed", &point[1], {VT_SCALAR, 0, "z"}},
    };
    // Each definition is put back before the next change, so a refusal has a single cause. The
    // nested case alters Point and not Shape, which shows that the comparison descends into
    // members.
    for (Change& c : changes) {
        StructMemberDef saved = *c.member;
        *c.member = c.changed;
        EXPECT_EQ(read("s.fsr", 1), 1) << c.what;
        *c.member = saved;
    }
    defs[1].memberCount = 2;
    EXPECT_EQ(read("s.fsr", 1), 1) << "member removed";
    defs[1].memberCount = 3;
    std::strcpy(shape[2].name, "M");
    std::strcpy(defs[1].name, "SHAPE");
    EXPECT_EQ(read("s.fsr", 1), 0) << "names compare without case";
    structValueFree(ws.get(), &v);
}

TEST_F(StructFileTest, DamagedFilesAreRefusedAtEveryCut) {
    ValueCell v = defaultShape();
    ASSERT_EQ(structFileWrite(ws.get(), path("s.fsr").c_str(), &v), 0);
    structValueFree(ws.get(), &v);
    const Bytes good = slurp(path("s.fsr"));
    // Starts with the empty file and stops one byte short of the full length, so each proper
    // prefix is tried.
    for (size_t n = 0; n < good.size(); ++n) {
        spit(path("cut.fsr"), Bytes(good.begin(), good.begin() + long(n)));
        EXPECT_EQ(read("cut.fsr", 1), 1) << "cut at " << n;
    }
    Bytes swapped = good;
    // Byte 20 holds the byte-order flag of the probe; structure files from the other byte order
    // are refused and not converted.
    std::memset(swapped.data() + 20, 0xFF, 4);
    spit(path("swapped.fsr"), swapped);
    EXPECT_EQ(read("swapped.fsr", 1), 1);
    // Every 32-bit word set to a large value: refused or read, never past the file.
    for (size_t off = 0; off + 4 <= good.size(); off += 4) {
        // Starting from the good bytes again keeps the damage to one word, which becomes
        // 0x7F7F7F7F, over two billion if taken as a count or length.
        Bytes bad = good;
        std::memset(bad.data() + off, 0x7F, 4);
        spit(path("bad.fsr"), bad);
        const int32_t rc = read("bad.fsr", 1);
        EXPECT_TRUE(rc == 0 || rc == 1) << off;
    }
    EXPECT_EQ(read("missing.fsr", 1), 1);
}

} // namespace
