// Constants of every notation, the complex forms and the comment skippers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/constparse.h"
#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

// One parse result: ok tells whether an end pointer came back, and rest is the text from that
// pointer on, so a case can check how far the parser read as well as what it read.
struct Parsed {
    bool ok;
    double re, im;
    int32_t cplx;
    std::string rest;
};

Parsed parse(const Workspace* ws, const char* text) {
    // The -99 presets make an output the parser leaves unwritten show up, since the cases expect 0
    // for an absent imaginary part.
    Parsed r{false, -99, -99, 0, ""};
    const char* end = parseConstant(ws, text, &r.re, &r.im, &r.cplx);
    r.ok = end != nullptr;
    if (end) r.rest = end;
    return r;
}

// Lays the characters into the eight bytes of a double from the first byte up, zero filled. The
// text must have at most eight characters, as the copy into b is not bounded.
double charConst(const char* s) {
    unsigned char b[8] = {};
    std::memcpy(b, s, std::strlen(s));
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// Compares bit patterns, because a NaN is unequal to itself under ==.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, 8) == 0; }

class ConstParse : public ::testing::Test {
protected:
    Workspace* ws = new Workspace();
    void SetUp() override { ws->complexChar = 'i'; }
    void TearDown() override { delete ws; }
};

TEST_F(ConstParse, RealAndComplexForms) {
    struct Case { const char* text; double re, im; int32_t cplx; const char* rest; };
    // Blanks decide the reading: "1 + 2" is one complex number, while "1 +2" stops after 1 and
    // leaves "+2". Likewise "-2" is real but "- 2" is an imaginary part alone. The ten F digits
    // give 4294967295, the largest 32-bit value, not 2^40 - 1.
    const Case cases[] = {
        {"3.5", 3.5, 0, 0, ""},
        {"-2", -2, 0, 0, ""},
        {"- 2", 0, -2, 1, ""},
        {"2i", 0, 2, 1, ""},
        {"2 i", 2, 0, 0, "i"},
        {"1+2i", 1, 2, 1, ""},
        {"1+2", 1, 2, 1, ""},
        {"1 + 2i", 1, 2, 1, ""},
        {"1 + 2", 1, 2, 1, ""},
        {"1 +2", 1, 0, 0, "+2"},
        {"(1, -2)", 1, -2, 1, ""},
        {"( 1 /* c */ , 2 )", 1, 2, 1, ""},
        {".5", 0.5, 0, 0, ""},
        {"3e10", 3e10, 0, 0, ""},
        {"0x1F", 31, 0, 0, ""},
        {"0b101", 5, 0, 0, ""},
        {"0xFFFFFFFFFF", 4294967295.0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        Parsed p = parse(ws, c.text);
        ASSERT_TRUE(p.ok) << c.text;
        EXPECT_EQ(p.re, c.re) << c.text;
        EXPECT_EQ(p.im, c.im) << c.text;
        EXPECT_EQ(p.cplx, c.cplx) << c.text;
        EXPECT_EQ(p.rest, c.rest) << c.text;
    }
}

TEST_F(ConstParse, BitPatternsMissingValuesAndCharacters) {
    EXPECT_EQ(parse(ws, "0v4000000000000000").re, 2.0);
    EXPECT_EQ(parse(ws, "0v3FF0000000000000").re, 1.0);
    EXPECT_TRUE(sameBits(parse(ws, ".").re, missingValue()));
    EXPECT_TRUE(sameBits(parse(ws, ". ").re, missingValue()));
    // From here on "N", a mere beginning of "NA", reads as missing. The setting ends with this
    // test, as the fixture makes a new workspace for each one.
    std::strcpy(ws->missingPrint, "NA");
    EXPECT_TRUE(sameBits(parse(ws, "N").re, missingValue()));
    EXPECT_TRUE(sameBits(parse(ws, "\"ABC\"").re, charConst("ABC")));
    EXPECT_TRUE(sameBits(parse(ws, "\"A\\tB\"").re, charConst("A\tB")));
    EXPECT_TRUE(sameBits(parse(ws, "hello").re, charConst("hello")));
    // An unquoted word is cut to eight characters; the quoted nine-character text in the next test
    // is refused instead.
    EXPECT_TRUE(sameBits(parse(ws, "abcdefghijkl").re, charConst("abcdefgh")));
}

TEST_F(ConstParse, InvalidTextGivesNone) {
    for (const char* t : {"", "(1 2)", "\"ABCDEFGHI\"", "\"open", "(1,", "0x", "1 + "})
        EXPECT_FALSE(parse(ws, t).ok) << t;
}

TEST_F(ConstParse, CommentsAreSkippedWhereBlanksAre) {
    EXPECT_STREQ(skipWhiteAndComments(" /* a /* nested */ b */ @ at @ 7"), "7");
    EXPECT_STREQ(skipBlanksAndComments(", ,/*x*/ ,8"), "8");
    EXPECT_STREQ(skipCommentsOnly("/*x*/ 9"), " 9");
    EXPECT_STREQ(skipCommentsOnly("@ no partner"), "");
    EXPECT_STREQ(skipCommentsOnly("/* open"), "");
    double d = 0;
    EXPECT_NE(parseNumberWord(ws, "/* c */ 4", &d), nullptr);
    EXPECT_EQ(d, 4);
}

TEST_F(ConstParse, DeepCommentNestingIsCountedUpToTheLimit) {
    // Openers past the counted depth do not add: 600 openers are closed by 500 closers.
    std::string t;
    for (int i = 0; i < 600; ++i) t += "/*";
    // Were all 600 openers counted, 100 would still be open here and the 5 would be swallowed.
    for (int i = 0; i < CONST_COMMENT_DEPTH_MAX; ++i) t += "*/";
    t += "5";
    EXPECT_STREQ(skipCommentsOnly(t.c_str()), "5");
}

TEST(ConstHelpers, EscapesHexBitsAndInt32Test) {
    struct Esc { const char* text; int32_t c; size_t used; };
    // used counts the backslash too. "\3000" takes three digits at most, so 300 wraps to 44 and
    // the last 0 stays unread.
    const Esc esc[] = {{"\\\"", '"', 2}, {"\\n", 10, 2}, {"\\L", 10, 2}, {"\\e", 27, 2}, {"\\g", 7, 2},
                       {"\\65x", 65, 3}, {"\\3000", 300 % 256, 4}, {"\\q", 'q', 2}, {"\\\\", '\\', 2}};
    for (const Esc& e : esc) {
        const char* p = e.text;
        EXPECT_EQ(readEscapeChar(&p), e.c) << e.text;
        EXPECT_EQ(size_t(p - e.text), e.used) << e.text;
    }
    const char* end;
    EXPECT_EQ(parseHexDoubleBits("3FF0000000000000", &end), 1.0);
    EXPECT_EQ(*end, 0);
    double vals[] = {7, -2147483647.0, 2147483647.0, 2147483648.0, 2.5, std::nan("")};
    int32_t want[] = {1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(isInt32Value(&vals[i]), want[i]) << vals[i];
}

} // namespace
