// Search lists: lookup along a list with empty elements, folders never taken for files, the
// candidates of the list walks, #includedir's additions and the rebuilds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/paths.h"
#include "compiler/srcpaths.h"
#include "complisting.h"

namespace {

// Sets up a small folder tree on disk and checks how search lists, folders joined by semicolons,
// are walked, extended and rebuilt. A lookup works in place: the name goes in through a buffer of
// SRCPATH_BUF bytes, which holds the full path after a hit and is unchanged after a miss.
// pathListAddFront returns a new heap string that the caller frees, or null when there is nothing
// to add.
struct Tree {
    std::string root;
    Tree() {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/orvex_paths_XXXXXX";
        root = mkdtemp(name) ? name : "/tmp";
        mkdir((root + "/a").c_str(), 0700);
        mkdir((root + "/b").c_str(), 0700);
        mkdir((root + "/a/f.src").c_str(), 0700); // a folder with the searched name
        std::ofstream(root + "/b/f.src") << "x = 1;\n";
    }
    // rmdir removes empty folders only, so the contents go first and the root last.
    ~Tree() {
        unlink((root + "/b/f.src").c_str());
        rmdir((root + "/a/f.src").c_str());
        rmdir((root + "/a").c_str());
        rmdir((root + "/b").c_str());
        rmdir(root.c_str());
    }
};

TEST(SrcPaths, LookupSkipsEmptyElementsAndFolders) {
    Tree t;
    // Folder a comes first and holds a folder named f.src. The lookup has to pass over it and the
    // empty elements and still reach the file in b.
    std::string list = t.root + "/a;;" + t.root + "/b;;";
    char name[SRCPATH_BUF] = "f.src";
    EXPECT_GT(findFileOnPath(list.c_str(), name), 0);
    EXPECT_EQ(std::string(name), t.root + "/b/f.src");
    // Backslashes in the name are separators.
    std::string back = t.root + "\\b\\f.src";
    snprintf(name, sizeof name, "%s", back.c_str());
    // A name that already has a path is found without any list.
    EXPECT_GT(findFileOnPath(nullptr, name), 0);
    EXPECT_EQ(std::string(name), t.root + "/b/f.src");
    snprintf(name, sizeof name, "f.src");
    // The sole match in a is a folder, so the lookup reports 0. The name must stay as it was,
    // because a caller may go on to try another list with it.
    EXPECT_EQ(findFileOnPath((t.root + "/a").c_str(), name), 0);
    EXPECT_EQ(findFileInPathList(nullptr, name), 0);
    EXPECT_STREQ(name, "f.src");
}

TEST(SrcPaths, CandidatesOfTheListWalks) {
    char path[SRCPATH_BUF] = "f";
    const char* list = ";;a;;b/;";
    std::vector<std::string> got;
    for (const char* p = list; p;) {
        // The walk writes the candidate over the name, so the name is put back before each step.
        snprintf(path, sizeof path, "f");
        p = pathListNextCandidate(path, p);
        // Null means that no candidate was left, so the buffer is not recorded then. Empty
        // elements are skipped, and b/ gives b/f without a doubled separator.
        if (p) got.push_back(path);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a/f", "b/f"}));
    got.clear();
    for (const char* p = "a;;b"; p;) {
        snprintf(path, sizeof path, "f");
        // This walk differs in two ways: an empty element counts as the current folder and gives a
        // plain f, and null comes together with the last candidate, so the buffer is recorded
        // before the loop tests p.
        p = pathListNextDir(path, p);
        got.push_back(path);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"a/f", "f", "b/f"}));
}

// #includedir below a home whose name holds ';' and a backslash: the folder goes in front as one
// entry, and a lookup along the list finds the file there.
TEST(SrcPaths, AnIncludeFolderBelowASemicolonHomeStaysOneEntry) {
    Tree t;
    const std::string home = t.root + "/se;mi\\home";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home + "/inc").c_str(), 0700), 0);
    std::ofstream(home + "/inc/g.src") << "y = 2;\n";
    pathSetHomeFolder(home.c_str());
    // The relative inc is joined to the home folder, and the semicolon in the home's name must not
    // split the entry in two.
    char* list = pathListAddFront((t.root + "/a").c_str(), "inc", home.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(pathListAddFront(list, (home + "/inc").c_str(), nullptr), nullptr); // already in front
    char name[SRCPATH_BUF] = "g.src";
    EXPECT_GT(findFileInPathList(list, name), 0) << list;
    EXPECT_EQ(std::string(name), home + "/inc/g.src");
    free(list);
    // The home folder is kept outside the list and would carry over into later tests.
    pathSetHomeFolder("");
    unlink((home + "/inc/g.src").c_str());
    rmdir((home + "/inc").c_str());
    rmdir(home.c_str());
}

TEST(SrcPaths, AddFrontAndTheSmallHelpers) {
    char* l = pathListAddFront(nullptr, "inc", "/base/");
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l, "/base/inc");
    char* l2 = pathListAddFront(l, "other\\", "/base");
    ASSERT_NE(l2, nullptr);
    EXPECT_STREQ(l2, "/base/other;/base/inc");
    // Null for a folder that is already anywhere in the list, here second, and for an empty name
    // further down.
    EXPECT_EQ(pathListAddFront(l2, "inc/", "/base"), nullptr);
    EXPECT_EQ(pathListAddFront(l2, "/base/inc", nullptr), nullptr);
    EXPECT_EQ(pathListAddFront(l2, "", "/base"), nullptr);
    free(l);
    free(l2);
    EXPECT_STREQ(pathFilePart("a\\b\\c"), "c");
    EXPECT_STREQ(pathFilePart("a/b/c"), "c");
    EXPECT_STREQ(pathFilePart("C:file"), "C:file"); // no drives: the colon is part of the name
    char p[SRCPATH_BUF] = "dir";
    EXPECT_STREQ(pathAddSeparator(p), "dir/");
    EXPECT_STREQ(pathAddSeparator(p), "dir/");
    char e[SRCPATH_BUF] = "";
    // An empty path stays empty; with a separator it would turn from the current folder into the
    // root.
    EXPECT_STREQ(pathAddSeparator(e), "");
}

TEST(SrcPaths, RebuildPutsIncludeFoldersFirst) {
    CompSession s;
    Workspace* ws = s.ws;
    free(ws->srcPathConfigured);
    // The workspace fields hold heap strings that are released with free, so a replacement has to
    // come from strdup.
    ws->srcPathConfigured = strdup("/x;/y");
    free(ws->includeDirs);
    ws->includeDirs = strdup("/inc");
    ASSERT_EQ(srcPathRebuild(ws), 0);
    EXPECT_STREQ(ws->srcPath, "/inc;/x;/y");
    free(ws->includeDirs);
    ws->includeDirs = nullptr;
    // The list is built again from the configured one and not from the last result, so /inc
    // disappears once includeDirs is null.
    ASSERT_EQ(srcPathRebuild(ws), 0);
    EXPECT_STREQ(ws->srcPath, "/x;/y");
    free(ws->extraLibPathConfigured);
    ws->extraLibPathConfigured = strdup("/lib1");
    ASSERT_EQ(libPathRebuild(ws), 0);
    EXPECT_STREQ(ws->extraLibPath, "/lib1");
}

} // namespace
