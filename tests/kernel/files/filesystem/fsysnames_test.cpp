// Name arguments and wildcard patterns of the file-system built-ins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "files/filesystem/fsysnames.h"

namespace {

struct WildCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// The pair "*a*b" and "xaybzb" needs a matcher that backs up: the second star must pass over the
// first b and stretch to "ybz", or "zb" would be left unmatched.
TEST(FsysWildMatch, Table) {
    const WildCase cases[] = {
        {"*", "a.txt", true},
        {"*", ".hidden", true},
        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*a*b", "xaybzb", true},
        {"*a*b", "xaybz", false},
        {"*.*", "noext", true},        // "*.*" is every name
        {"x.*", "x", true},            // ".*" also matches no extension
        {"x.*", "xy", false},
        {"[ab]", "a", false},          // brackets are ordinary characters
        {"[ab]", "[ab]", true},
        {"..", "..", true},
        {".", "..", false},
        {"A.TXT", "a.txt", false},     // names are case-sensitive here
    };
    for (const WildCase& c : cases)
        EXPECT_EQ(fsysWildMatch(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
}

TEST(FsysSplitPattern, FolderAndLastPart) {
    std::string dir, last;
    fsysSplitPattern("a/b/*.txt", &dir, &last);
    // The folder keeps its trailing slash, so folder and last part joined give the pattern back.
    EXPECT_EQ(dir, "a/b/");
    EXPECT_EQ(last, "*.txt");
    fsysSplitPattern("*.txt", &dir, &last);
    // The strings still hold the previous results, so a pattern without a slash must clear the
    // folder and not leave it as it was.
    EXPECT_EQ(dir, "");
    EXPECT_EQ(last, "*.txt");
    fsysSplitPattern("/", &dir, &last);
    EXPECT_EQ(dir, "/");
    EXPECT_EQ(last, "");
}

// A string cell over a malloc'd copy of text (n bytes, terminator added).
ValueCell stringCell(const std::string& text) {
    ValueCell c{};
    // Nonzero means success here, whereas valSetStringArray reports success as 0. EXPECT is used
    // because ASSERT can't return from a function that yields a value. The caller frees the cell's
    // data.
    EXPECT_NE(valSetStringDup(&c, text.c_str()), 0u);
    return c;
}

TEST(FsysNameText, LengthLimitAndSeparators) {
    char out[FSYS_NAME_BUF];
    ValueCell c = stringCell(std::string(FSYS_NAME_MAX, 'a'));
    EXPECT_EQ(fsysNameText(&c, out), 0);
    // The longest accepted name fills FSYS_NAME_MAX characters, with the terminator after them;
    // one character more is refused, not cut.
    EXPECT_EQ(std::strlen(out), FSYS_NAME_MAX);
    std::free(c.data);
    c = stringCell(std::string(FSYS_NAME_MAX + 1, 'a'));
    EXPECT_EQ(fsysNameText(&c, out), ERR_PATH_TOO_LONG);
    std::free(c.data);
    c = stringCell("a\\b\\c.txt");
    EXPECT_EQ(fsysNameText(&c, out), 0);
    EXPECT_STREQ(out, "a/b/c.txt");
    std::free(c.data);
}

TEST(FsysNameText, CharacterElementAndFirstArrayElement) {
    char out[FSYS_NAME_BUF];
    ValueCell c{};
    // Starting from zero leaves the four bytes after "ab.c" zero, and these end the text inside
    // the 8-byte element.
    double d = 0;
    std::memcpy(&d, "ab.c", 4);
    valSetScalar(&c, d);
    EXPECT_EQ(fsysNameText(&c, out), 0);
    EXPECT_STREQ(out, "ab.c");
    const char* names[] = {"first", "second"};
    ASSERT_EQ(valSetStringArray(&c, 2, 1, names), 0);
    EXPECT_EQ(fsysNameText(&c, out), 0);
    EXPECT_STREQ(out, "first");
    // The element index counts from 0, so 1 is "second"; fsysNameText on the same cell takes
    // element 0.
    EXPECT_EQ(fsysElementText(&c, 1, out), 0);
    EXPECT_STREQ(out, "second");
    std::free(c.data);
}

} // namespace
