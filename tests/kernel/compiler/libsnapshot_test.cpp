// Library snapshots: private copies of the published definitions, member paths in both forms,
// definitions that stay in the snapshot, texts that define nothing, and library statements that
// change the snapshot's lists alone.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "complisting.h"
#include "compiler/libindex.h"
#include "scratchdir.h"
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

TEST(LibSnapshots, LibraryStatementChangesTheSnapshotOnly) {
    CompSession s;
    ScratchDir lib("snaplib");
    lib.write("mylib.lcg", "one.src\n  one : proc : 3\n  struct shape : definition : 9\n");
    snprintf(s.ws->libPath, sizeof s.ws->libPath, "%s", lib.dir.c_str());
    s.ws->userLib = 0;
    s.ws->orvexLib = 0;
    LibSnapshot* snap = libSnapshotCreate(s.ws);
    ASSERT_NE(snap, nullptr);
    const int32_t activeBefore = libIndexOf(s.ws)->count;
    EXPECT_EQ(libSnapshotLibraryStatement(snap, "LIBRARY mylib;"), 0);
    ASSERT_EQ(snap->lists.count, 1);
    EXPECT_EQ(std::string(snap->lists.paths[0]), lib.path("mylib.lcg"));
    const LibSymbolEntry* one = libIndexFindSymbol(&snap->lists, "one");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->type, 8);
    EXPECT_EQ(snap->lists.defCount, 1);
    EXPECT_EQ(libIndexOf(s.ws)->count, activeBefore) << "the workspace's own list is not the snapshot's";
    EXPECT_EQ(libIndexFindSymbol(libIndexOf(s.ws), "one"), nullptr);

    // A library that does not open: its status, the ones that do stay active.
    EXPECT_EQ(libSnapshotLibraryStatement(snap, "library nosuch, mylib;"), 290);
    EXPECT_EQ(snap->lists.count, 1);
    EXPECT_TRUE(libIndexFindSymbol(&snap->lists, "one"));
    // No names: the lists stay as they are.
    EXPECT_EQ(libSnapshotLibraryStatement(snap, "library ;"), 0);
    EXPECT_EQ(snap->lists.count, 1);
    for (const char* text : {"", "libraries mylib;", "library", "lib mylib;", "x = 1; library mylib;"})
        EXPECT_EQ(libSnapshotLibraryStatement(snap, text), 1) << text;
    EXPECT_EQ(libSnapshotLibraryStatement(snap, nullptr), 1);
    EXPECT_EQ(libSnapshotLibraryStatement(nullptr, "library mylib;"), 1);
    libSnapshotFree(snap);
}

} // namespace
