// Browse: wildcard matching, trimmed copies, the sorted list of matching definitions, and the
// marker line of a definition in its source file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browse.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    int32_t match;
};

TEST(Browse, WildcardMatch) {
    const MatchCase cases[] = {
        {"*aab", "aaab", 0},    // the star never retries an earlier position
        {"*ab", "aab", 1},
        {"*?", "a", 1},         // *? is read as ?*
        {"*?", "", 0},
        {"?*", "abc", 1},
        {"a*c", "abbbc", 1},
        {"a*c", "abbbd", 0},
        {"ABC", "abc", 1},      // without regard to case
        {"a?c", "abc", 1},
        {"a?c", "ac", 0},
        {"a\\*c", "a*c", 1},    // an escaped star is an ordinary character
        {"a\\*c", "abc", 0},
        {"*", "", 1},
        {"**", "anything", 1},
        {"", "", 1},
        {"", "a", 0},
        {"ols*", "olsmt", 1},
        {"*mt", "olsmt", 1},
        {"*s*t", "olsmt", 1},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

TEST(Browse, TrimCopy) {
    char* t = strTrimCopy("  ols \t\n");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "ols");
    std::free(t);
    EXPECT_EQ(strTrimCopy(" \t "), nullptr);
    EXPECT_EQ(strTrimCopy(""), nullptr);
}

TEST(Browse, ListIsSortedWithoutCaseAndDropsCaseDuplicates) {
    const char* names[] = {"olsqr", "OLS", "ols", "maxlik", "olsmt", "Olsqr2"};
    char** list = nullptr;
    const int32_t n = browseListFrom(names, 6, "  ols* ", &list);
    ASSERT_EQ(n, 4);
    std::vector<std::string> got;
    for (char** p = list; *p; ++p) got.emplace_back(*p);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].size(), 3u); // one of OLS and ols
    EXPECT_EQ(got[1], "olsmt");
    EXPECT_EQ(got[2], "olsqr");
    EXPECT_EQ(got[3], "Olsqr2");
    freeStringList(list);
    EXPECT_EQ(browseListFrom(names, 6, "   ", &list), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(browseListFrom(names, 6, "zz*", &list), 0);
}

TEST(Browse, MarkerLineOfADefinition) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "browse_marker_test.v";
    std::ofstream(p) << "/* library */\nproc 1 = olsmt(x);\n**> OLSMT\nretp(x);\n//> other\n";
    EXPECT_EQ(browseMarkerLine(p.c_str(), "olsmt"), 3);
    EXPECT_EQ(browseMarkerLine(p.c_str(), "other"), 5);
    EXPECT_EQ(browseMarkerLine(p.c_str(), "missing"), 0);
    EXPECT_EQ(browseMarkerLine("/no/such/file.v", "olsmt"), 0);
    std::filesystem::remove(p);
}

TEST(Browse, FindFileWithAFolderPart) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / "browse_find_test.v";
    std::ofstream(p) << "x\n";
    char file[BROWSE_FILE_LEN];
    EXPECT_EQ(browseFindFile(p.c_str(), nullptr, file, sizeof file), 0);
    EXPECT_EQ(std::string(file), p.string());
    EXPECT_EQ(browseFindFile("/no/such/dir/x.v", nullptr, file, sizeof file), 1);
    EXPECT_EQ(browseFindFile("", nullptr, file, sizeof file), 1);
    std::filesystem::remove(p);
}

} // namespace
