// Library snapshots: private copies of the published definitions, member paths in both forms,
// definitions that stay in the snapshot, and texts that define nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "complisting.h"
#include "compiler/libsnapshot.h"
#include "state/workspace.h"

namespace {

std::vector<std::string> names(char** list) {
    std::vector<std::string> out;
    for (char** p = list; p && *p; ++p) out.push_back(*p);
    strListFree(list);
    return out;
}

TEST(LibSnapshots, MemberPathsOfPublishedTypesInBothForms) {
    CompSession s;
    ASSERT_EQ(s.compileText("struct B { string s; }; struct A { matrix x; struct B b; };"), 0);
    LibSnapshot* snap = libSnapshotCreate(s.ws);
    ASSERT_NE(snap, nullptr);
    EXPECT_EQ(names(libSnapshotMemberNames(snap, "A")), (std::vector<std::string>{".x", ".b", ".b.s"}));
    EXPECT_EQ(names(libSnapshotMemberNames(snap, "*A")), (std::vector<std::string>{"->x", "->b", "->b.s"}));
    EXPECT_EQ(libSnapshotMemberNames(snap, "Nosuch"), nullptr);
    libSnapshotFree(snap);
}

TEST(LibSnapshots, DefinitionsStayInTheSnapshot) {
    CompSession s;
    LibSnapshot* snap = libSnapshotCreate(s.ws);
    ASSERT_NE(snap, nullptr);
    const int32_t before = s.ws->structDefs.count;
    EXPECT_EQ(libSnapshotDefineStruct(snap, "P", "struct P { matrix m; string t; }"), 0);
    EXPECT_EQ(libSnapshotDefineStruct(snap, "P", "struct P { matrix m; string t; }"), 2);
    EXPECT_EQ(s.ws->structDefs.count, before) << "the workspace's table is not the snapshot's";
    EXPECT_EQ(names(libSnapshotMemberNames(snap, "P")), (std::vector<std::string>{".m", ".t"}));
    struct Case {
        const char* name;
        const char* text;
    } defineNothing[] = {
        {"Q", "struct Q { matrix m;"},   // no closing brace
        {"Q", "struct R { matrix m; }"}, // another name
        {"", "struct Q { matrix m; }"},
        {"Q", ""},
    };
    for (const Case& c : defineNothing) EXPECT_EQ(libSnapshotDefineStruct(snap, c.name, c.text), 1) << c.text;
    EXPECT_EQ(libSnapshotMemberNames(snap, "Q"), nullptr) << "left unchanged";
    EXPECT_EQ(libSnapshotDefineStruct(nullptr, "Q", "struct Q { matrix m; }"), 1);
    EXPECT_EQ(libSnapshotDefineStruct(snap, "Q", "struct Q { nonsense m; }"), 3);
    libSnapshotFree(snap);
    EXPECT_EQ(libSnapshotFree(nullptr), 0);
    strListFree(nullptr);
}

} // namespace
