// Path normalisation, environment values, the search-path list expansion and file copies.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/filehelpers.h"
#include "base/kstring.h"
#include "base/paths.h"
#include "state/workspace.h"

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/orvex-paths-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { (void)std::system(("rm -rf '" + dir + "'").c_str()); }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string dir;
};

std::string absoluteFrom(const std::string& path, const char* base, int32_t* rc) {
    char buf[PATH_ABS_MAX + 1];
    snprintf(buf, sizeof buf, "%s", path.c_str());
    *rc = pathMakeAbsoluteFrom(buf, base);
    return buf;
}

} // namespace

TEST_F(PathsTest, AbsoluteFromABase) {
    struct Case { const char* path; const char* base; int32_t rc; const char* result; } cases[] = {
        {"a/b", "/work", 0, "/work/a/b"},
        {"a\\b", "/work", 0, "/work/a/b"},          // a backslash is a separator
        {"/x/../y/", "/work", 0, "/y/"},            // the closing separator stays
        {"\\x\\..\\y\\", "/work", 0, "/y/"},
        {"./a/./b/..", "/work/", 0, "/work/a"},
        {"../../..", "/one", 0, "/"},               // three .. one level below the root
        {"", "/base/dir", 0, "/base/dir"},
        {"/", "/work", 0, "/"},
        {"c:x", "/work", 0, "/work/c:x"},           // no drives: "c:" is part of a name
        {"a//b", "/work", 1, "a//b"},               // invalid paths are left unchanged
        {"a*b", "/work", 1, "a*b"},
        {"a?b", "/work", 1, "a?b"},
        {"/c++/x[1]/a(b)?*|", "/work", 0, "/c++/x[1]/a(b)?*|"}, // absolute: the system's own characters
        {"/a\"b;c", "/work", 1, "/a\"b;c"},                  // but never a quote or a list separator
        {"a", "/", 0, "/a"},
        {"a", "\\work\\x", 0, "/work/x/a"},
    };
    for (const Case& c : cases) {
        int32_t rc = -1;
        EXPECT_EQ(absoluteFrom(c.path, c.base, &rc), c.result) << c.path;
        EXPECT_EQ(rc, c.rc) << c.path;
    }
}

TEST_F(PathsTest, AbsoluteFromTheCurrentFolderLeavesItUnchanged) {
    char before[PATH_ABS_MAX + 1];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    int32_t rc = -1;
    EXPECT_EQ(absoluteFrom("sub/file", nullptr, &rc), std::string(before) + "/sub/file");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(absoluteFrom("", nullptr, &rc), before);
    EXPECT_EQ(absoluteFrom("/abs/p", nullptr, &rc), "/abs/p");
    char after[PATH_ABS_MAX + 1];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
    char buf[PATH_ABS_MAX + 1];
    EXPECT_STREQ(dirGetCurrent(buf, sizeof buf), before);
}

TEST_F(PathsTest, OverlongResultIsRefused) {
    std::string base = "/" + std::string(PATH_ABS_MAX - 2, 'd');
    int32_t rc = -1;
    EXPECT_EQ(absoluteFrom("more", base.c_str(), &rc), "more");
    EXPECT_EQ(rc, 1);
}

TEST_F(PathsTest, NativeFormAndFolderParts) {
    char p[] = "a\\b/c\\";
    EXPECT_STREQ(pathToNativeStr(p), "a/b/c/");
    EXPECT_EQ(pathHasDirectory("prog"), 0);
    EXPECT_EQ(pathHasDirectory("c:prog"), 0);
    EXPECT_EQ(pathHasDirectory("bin/prog"), 1);
    EXPECT_EQ(pathHasDirectory("bin\\prog"), 1);
}

// The home folder and the current folder are the system's names: a path beginning with one keeps
// its backslashes and may hold ';' there; the rest of it is read as written by a program.
TEST_F(PathsTest, TheHomeAndTheCurrentFolderKeepTheirBackslashes) {
    const std::string home = dir + "/ho\\me;x", cwd = dir + "/cw\\d";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(cwd.c_str(), 0700), 0);
    char before[PATH_ABS_MAX + 1];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(cwd.c_str()), 0);
    pathSetHomeFolder((home + "/").c_str());
    struct Case { std::string in, native; } cases[] = {
        {home + "/sub\\f", home + "/sub/f"},
        {home + "\\sub", home + "/sub"},       // the writer's separator after the home
        {home, home},
        {home + "x\\f", dir + "/ho/me;xx/f"},  // not the home folder as a whole
        {cwd + "/a\\b", cwd + "/a/b"},
        {"a\\b", "a/b"},
        {"\\ho\\me", "/ho/me"},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        pathToNative(s);
        EXPECT_EQ(s, c.native) << c.in;
    }
    int32_t rc = -1;
    EXPECT_EQ(absoluteFrom("sub\\f", nullptr, &rc), cwd + "/sub/f");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(absoluteFrom(home + "/lib\\..\\src", nullptr, &rc), home + "/src");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(absoluteFrom(home + "/a;b", nullptr, &rc), home + "/a;b"); // ';' past the home is refused
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(absoluteFrom("x", home.c_str(), &rc), home + "/x");
    EXPECT_EQ(rc, 0);
    const std::string semi = dir + "/se;mi"; // no backslash anywhere
    ASSERT_EQ(mkdir(semi.c_str(), 0700), 0);
    pathSetHomeFolder(semi.c_str());
    EXPECT_EQ(absoluteFrom(semi + "/lib/x.lcg", nullptr, &rc), semi + "/lib/x.lcg");
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(chdir(semi.c_str()), 0);
    pathSetHomeFolder("");
    EXPECT_EQ(absoluteFrom(semi + "/data", nullptr, &rc), semi + "/data"); // the current folder's own ';'
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(chdir(before), 0);
}

// A search-path list reads back every entry as it was put in, ';' and quotes included; an entry
// that is no quoted one is read as written.
TEST_F(PathsTest, PathListEntriesReadBackExactly) {
    const std::string entries[] = {"/plain/dir", "/semi;colon/lib", "\"starts", "/mid\"quote;and", "", "/end;"};
    std::string list;
    for (const std::string& e : entries) list += (list.empty() ? "" : ";") + pathListQuote(e);
    EXPECT_EQ(pathListQuote("/plain/dir"), "/plain/dir");
    std::vector<std::string> back;
    std::string entry;
    for (const char* p = list.c_str(); p;) {
        p = pathListEntry(p, entry);
        back.push_back(entry);
    }
    EXPECT_EQ(back, std::vector<std::string>(std::begin(entries), std::end(entries))) << list;
    back.clear();
    for (const char* p = "\"open;a\"b\";c"; p;) {
        p = pathListEntry(p, entry);
        back.push_back(entry);
    }
    EXPECT_EQ(back, (std::vector<std::string>{"\"open", "a\"b\"", "c"}));
}

// The folders a wildcard entry under a folder with ';' expands to stay whole entries.
TEST_F(PathsTest, PathListExpansionQuotesFoldersHoldingTheSeparator) {
    const std::string root = dir + "/a;b";
    for (const std::string& sub : {root, root + "/p1", root + "/p1/lib", root + "/p2", root + "/p2/lib"})
        ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    char* list = strdup((pathListQuote(root + "/*/lib") + ";/next").c_str());
    ASSERT_EQ(pathListExpand(dir.c_str(), &list), 0);
    std::set<std::string> found;
    std::string entry;
    for (const char* p = list; p;) {
        p = pathListEntry(p, entry);
        found.insert(entry);
    }
    free(list);
    EXPECT_EQ(found, (std::set<std::string>{root + "/p1/lib", root + "/p2/lib", "/next"}));
}

TEST_F(PathsTest, EnvCopyDropsLeadingBlanksAndBounds) {
    setenv("ORVEX_PATHS_TEST", "   value here", 1);
    char buf[8];
    EXPECT_STREQ(envCopy(buf, sizeof buf, "ORVEX_PATHS_TEST"), "value h");
    unsetenv("ORVEX_PATHS_TEST");
    EXPECT_STREQ(envCopy(buf, sizeof buf, "ORVEX_PATHS_TEST"), "");
    char small[4];
    EXPECT_STREQ(kstrCopyN(small, "abcdef", 3), "abc");
    EXPECT_STREQ(kstrCopyN(small, "ab", 3), "ab");
}

TEST_F(PathsTest, PathListExpandsWildcardFolders) {
    for (const char* sub : {"/lib", "/lib/alpha", "/lib/beta", "/lib/.hidden", "/src"}) mkdir((dir + sub).c_str(), 0700);
    std::ofstream(dir + "/lib/file.txt") << "x";
    std::string entries = "a;" + dir + "/lib/*;" + dir + "/nomatch*;c";
    char* list = strdup(entries.c_str());
    ASSERT_EQ(pathListExpand(dir.c_str(), &list), 0);
    std::string out = list;
    free(list);
    // Folders only, in the walk's order; the entry without matches is dropped.
    EXPECT_EQ(out.substr(0, 2), "a;");
    EXPECT_EQ(out.substr(out.size() - 2), ";c");
    EXPECT_NE(out.find(dir + "/lib/alpha;"), std::string::npos);
    EXPECT_NE(out.find(dir + "/lib/beta;"), std::string::npos);
    EXPECT_EQ(out.find("file.txt"), std::string::npos);
    EXPECT_EQ(out.find(".hidden"), std::string::npos);
    EXPECT_EQ(out.find("nomatch"), std::string::npos);

    char* plain = strdup("a;b*;c");
    ASSERT_EQ(pathListExpand(dir.c_str(), &plain), 0);
    EXPECT_STREQ(plain, "a;c");
    free(plain);
    char* result = nullptr;
    EXPECT_EQ(pathPatternSearch(dir.c_str(), "(", 0, &result), 1);
}

TEST_F(PathsTest, PathListWalksNoDeeperThanThePattern) {
    // "x*.y" spans one level: xa/y lies a level below it (the '.' of a pattern matches any byte).
    for (const char* sub : {"/xa", "/xa/y", "/xb.y"}) mkdir((dir + sub).c_str(), 0700);
    char* list = strdup((dir + "/x*.y").c_str());
    ASSERT_EQ(pathListExpand(dir.c_str(), &list), 0);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list, (dir + "/xb.y").c_str());
    free(list);
}

TEST_F(PathsTest, WildcardWalkFollowsALinkLoopOnce) {
    for (const char* sub : {"/lib", "/lib/a", "/lib/b"}) mkdir((dir + sub).c_str(), 0700);
    ASSERT_EQ(symlink("..", (dir + "/lib/a/up").c_str()), 0); // back to lib
    char* result = nullptr;
    ASSERT_EQ(pathPatternSearch(dir.c_str(), (dir + "/lib/.*").c_str(), PATH_LIST_EXPAND_FLAGS, &result), 0);
    ASSERT_NE(result, nullptr);
    std::set<std::string> found;
    std::string text = result;
    free(result);
    for (size_t at = 0, end; (end = text.find(';', at)) != std::string::npos; at = end + 1)
        EXPECT_TRUE(found.insert(text.substr(at, end - at)).second) << text;
    // The link is offered once as a folder; the folder it leads back to is not walked again.
    EXPECT_EQ(found, (std::set<std::string>{dir + "/lib/a", dir + "/lib/a/up", dir + "/lib/b"}));
}

TEST_F(PathsTest, CopyIsWholeOrNothing) {
    std::string src = dir + "/src.bin";
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 131);
    std::ofstream(src, std::ios::binary) << data;
    std::string dst = dir + "/dst.bin";
    EXPECT_EQ(fileCopy(dst.c_str(), src.c_str()), 0);
    EXPECT_EQ(slurp(dst), data);

    std::string empty = dir + "/empty";
    std::ofstream(empty).close();
    std::string emptyCopy = dir + "/empty.copy";
    EXPECT_EQ(fileCopy(emptyCopy.c_str(), empty.c_str()), 0);
    struct stat st{};
    ASSERT_EQ(stat(emptyCopy.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);

    std::ofstream(dst) << "old";
    EXPECT_EQ(fileCopy(dst.c_str(), (dir + "/missing").c_str()), -1);
    EXPECT_EQ(slurp(dst), "old"); // a failed copy leaves the destination as it was
    EXPECT_EQ(fileCopy((dir + "/no/such/folder/x").c_str(), src.c_str()), -1);
}

TEST_F(PathsTest, ShortWriteFailsTheCopyAndLeavesNothing) {
    std::string src = dir + "/big";
    std::ofstream(src, std::ios::binary) << std::string(2 * 1024 * 1024, 'z');
    std::string dst = dir + "/big.copy";
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    low.rlim_cur = 1024 * 1024; // writes past 1 MiB fail
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    const int32_t rc = fileCopy(dst.c_str(), src.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(rc, -1);
    struct stat st{};
    EXPECT_NE(stat(dst.c_str(), &st), 0);
    size_t entries = 0; // nothing but the source stays in the folder
    for (const auto& e : std::filesystem::directory_iterator(dir)) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1u);
}

TEST_F(PathsTest, SizesAre64Bit) {
    std::string path = dir + "/sparse";
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    const int64_t big = int64_t(5) << 30; // beyond 32 bits; the file stays sparse
    ASSERT_EQ(ftruncate(fd, off_t(big)), 0);
    EXPECT_EQ(fileSizeOfFd(fd), big);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0); // the position is not touched
    close(fd);
    EXPECT_EQ(fileSizeOfFd(-1), -1);
}

TEST_F(PathsTest, SessionHeaderIsAppendedToTheLogFile) {
    auto ws = std::make_unique<Workspace>();
    logSessionHeader(ws.get()); // no log file set: nothing happens
    const std::string log = dir + "/session.log";
    std::ofstream(log) << "before";
    snprintf(ws->logFile, sizeof ws->logFile, "%s", log.c_str());
    logSessionHeader(ws.get());
    const std::string text = slurp(log);
    ASSERT_GT(text.size(), strlen("before\nSession: \n\n"));
    EXPECT_EQ(text.substr(0, 16), "before\nSession: ");
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
    EXPECT_EQ(text.find('\n', 16), text.size() - 2); // the ctime text without its own line end
}
