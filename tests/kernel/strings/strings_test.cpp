// The string built-ins through their handlers, and their search, split and parse helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cells.h"
#include "handlerfixture.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/threadslots.h"
#include "state/workspace.h"
#include "strings/strhandlers.h"

namespace {

using Handler = int32_t (*)(Workspace*, ExecState*, ValueCell*, FreedBlockSet**, CallFrame*, int32_t);

constexpr int32_t STACK_CELLS = 16;
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// Packs up to eight characters into the bytes of a double, filling with zeros and cutting off the
// rest: "ab" becomes two characters and six zero bytes, and "" becomes 0.0. memcpy moves the bytes
// without converting them.
double charElement(const std::string& s) {
    char b[8] = {};
    std::memcpy(b, s.data(), s.size() < 8 ? s.size() : 8);
    double d;
    std::memcpy(&d, b, 8);
    return d;
}

// Built-ins with optional arguments find the start of their arguments by this cell, which goes
// below the first one; strindx without it reports missing arguments.
ValueCell markerCell(int32_t code) {
    ValueCell m{};
    valMakeMarker(&m, code);
    return m;
}

// The helpers read a result by the index that call returned, which is 2 for the results tested
// here. They read the live stack, so a result must be examined before the next call replaces it.
struct Strings : HandlerFixture {
    // Calls h over the given cells; the result cell's index, or the negative handler result.
    int32_t call(Handler h, std::vector<ValueCell> args) {
        // Text found in err afterwards can then only come from this call.
        err.clear();
        return HandlerFixture::call(h, std::move(args));
    }
    const ValueCell& result(int32_t r) { return stack[r]; }
    // cols counts the terminating zero, so "abc" has cols 4. Building the string by length keeps
    // zero bytes inside the text, which a plain character pointer would end at.
    std::string text(int32_t r) {
        const ValueCell& c = stack[r];
        if (valType(&c) != VT_STRING) return "<not a string>";
        return std::string(static_cast<const char*>(c.data), size_t(c.cols - 1));
    }
    std::vector<std::string> elements(int32_t r) {
        ValueCell& c = stack[r];
        std::vector<std::string> v;
        if (valType(&c) != VT_STRARRAY) return {"<not a string array>"};
        // Entries run row by row. Each has an offset into the shared character block and a length
        // that includes the terminating zero.
        for (int64_t k = 0; k < c.rows * c.cols; ++k) {
            const StrArrayEntry& e = valStrArrayEntries(&c)[k];
            v.emplace_back(valStrArrayChars(&c) + e.offset, e.length - 1);
        }
        return v;
    }
    std::vector<double> numbers(int32_t r) {
        const ValueCell& c = stack[r];
        // A scalar keeps its number in the cell itself, so data must not be read for it.
        if (valType(&c) == VT_SCALAR) return {c.value};
        auto* d = static_cast<const double*>(c.data);
        return std::vector<double>(d, d + c.rows * c.cols);
    }
};

// ---- helpers -------------------------------------------------------------------------------------

TEST(StrFind, ForwardAndBackward) {
    // Positions are 1-based and 0 means not found. A start of -1, one beyond the end or NaN makes
    // the backward search begin at the end.
    struct Case {
        const char* hay;
        const char* needle;
        double start;
        uint64_t forward, backward;
    } cases[] = {
        {"abcabc", "bc", -1, 2, 5},
        {"abcabc", "bc", 4, 2, 2},   // backward from 4: the match starting at 2
        {"abcabc", "bc", 5, 2, 5},   // a match starting at the start position counts
        {"abcabc", "bc", 100, 2, 5}, // past the end: from the end
        {"abcabc", "bc", NaN, 2, 5},
        {"abcabc", "abcabcd", -1, 0, 0}, // longer than the haystack
        {"aaa", "aa", -1, 1, 2},
        {"abc", "c", 1, 3, 0},
        {"", "a", -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.hay) + " / " + c.needle);
        // The two functions take their arguments in opposite order: forward has the needle first,
        // backward the haystack.
        EXPECT_EQ(strFindForward(c.needle, c.hay, std::strlen(c.needle), std::strlen(c.hay)), c.forward);
        EXPECT_EQ(strFindBackward(c.hay, c.needle, std::strlen(c.hay), std::strlen(c.needle), c.start), c.backward);
    }
    // An empty needle is found at position 1 going forward, but not at all going backward.
    EXPECT_EQ(strFindForward("", "abc", 0, 3), 1u);
    EXPECT_EQ(strFindBackward("abc", "", 3, 0, -1), 0u);
    // A match may not run past the haystack's given length.
    EXPECT_EQ(strFindForward("cd", "abcd", 2, 3), 0u);
}

TEST(StrFind, ReplaceIsNonOverlapping) {
    // The scan goes on after the match it replaced: in "aaa" the first two characters become "xyz"
    // and the single a left over is copied. Inserted text is not searched again, so "xax" with a
    // replaced by "aaa" ends as "xaaax".
    struct Case {
        const char *text, *old, *repl, *want;
        uint64_t count;
    } cases[] = {
        {"aaaa", "aa", "b", "bb", 2},
        {"aaa", "aa", "xyz", "xyza", 1},
        {"abc", "z", "y", "abc", 0},
        {"abab", "ab", "", "", 2},
        {"xax", "a", "aaa", "xaaax", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(strCountOccurrences(c.text, std::strlen(c.text), c.old, std::strlen(c.old)), c.count);
        char out[64];
        char* end = strReplaceAll(out, c.text, std::strlen(c.text), c.old, std::strlen(c.old), c.repl,
                                  std::strlen(c.repl));
        EXPECT_STREQ(out, c.want);
        // The returned pointer is one past the terminating zero: for "bb" it is out + 3.
        EXPECT_EQ(end, out + std::strlen(c.want) + 1);
    }
}

TEST(StrSplit, CountsUnderBothRules) {
    // Leading delimiters are skipped and a run counts as one. At the end the rules part: a single
    // character adds nothing, so ";a;;b;" has 2 pieces, while a longer delimiter leaves an empty
    // last piece, so "a::" has 2 as well. An empty text or an empty delimiter gives 1.
    struct Case {
        const char* text;
        const char* delim;
        uint64_t count;
    } cases[] = {
        {";a;;b;", ";", 2}, {";;", ";", 0},   {"", ";", 1},     {"a", ";", 1},       {"abc", "", 1},
        {"a::::b", "::", 2}, {"a::", "::", 2}, {"::a", "::", 1}, {"a:b", "::", 1},    {"::", "::", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + c.delim);
        EXPECT_EQ(splitCountDelimited(c.text, c.delim, std::strlen(c.text), std::strlen(c.delim)), c.count);
    }
    // Without a delimiter, blanks and commas separate, and a quoted or parenthesized group is one
    // token even with text right behind it. A quote inside a word opens nothing, so ab"cd ef has 2
    // tokens. An unclosed group gives count 0 and its 0-based position in open.
    struct TokenCase {
        const char* text;
        uint64_t count;
        int64_t open;
    } tokens[] = {
        {"a, b  c", 3, -1},  {"a,,b", 2, -1},     {" \t\r\n, ", 0, -1}, {"\"x, y\"z", 2, -1},
        {"(p q)r s", 3, -1}, {"ab\"cd ef", 2, -1}, {"a 'open", 0, 2},    {"a (open", 0, 2},
    };
    for (const TokenCase& c : tokens) {
        SCOPED_TRACE(c.text);
        // Left unset on purpose of the check below: the function has to write it in each case,
        // with -1 when nothing is left open.
        int64_t open;
        EXPECT_EQ(splitCountTokens(c.text, std::strlen(c.text), &open), c.count);
        EXPECT_EQ(open, c.open);
    }
}

// Runs parseTokens and turns its eight-byte elements back into strings. The drop list is packed
// the same way, and bad receives the function's return value, which is 0 when no token is too
// long.
std::vector<std::string> parseAll(const char* text, std::vector<std::string> drops, uint64_t* bad) {
    std::vector<double> drop;
    for (auto& d : drops) drop.push_back(charElement(d));
    // The extra element leaves room for the empty token that a trailing blank adds.
    std::vector<double> out(std::strlen(text) + 1);
    uint64_t n;
    *bad = parseTokens(text, std::strlen(text), drop.data(), drop.size(), out.data(), &n);
    std::vector<std::string> v;
    for (uint64_t k = 0; k < n; ++k) {
        // The ninth byte stays zero, so a token of full eight characters is still terminated.
        char b[9] = {};
        std::memcpy(b, &out[k], 8);
        v.emplace_back(b);
    }
    return v;
}

TEST(StrParse, TokenClasses) {
    using V = std::vector<std::string>;
    // A minus before a digit joins the number after a dropped "=", while the plus between names
    // stands alone. A number takes a following d with it, which splits "2dogs" into "2d" and
    // "ogs". A trailing blank adds an empty token, unless the drop list contains the empty string.
    struct Case {
        const char* text;
        V drops;
        V want;
    } cases[] = {
        {"x = -1.5e3", {"="}, {"x", "-1.5e3"}},
        {"a+b", {}, {"a", "+", "b"}},
        {"2dogs", {}, {"2d", "ogs"}},
        {"a ", {}, {"a", ""}},
        {"a ", {""}, {"a"}},
        {"IF x", {"if"}, {"x"}}, // dropped ignoring case
        {".5*a_1", {}, {".5", "*", "a_1"}},
        {"x\xc3\xa4y", {}, {"x", "\xc3\xa4", "y"}}, // bytes of 128 and more are operator characters
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint64_t bad;
        EXPECT_EQ(parseAll(c.text, c.drops, &bad), c.want);
        EXPECT_EQ(bad, 0u);
    }
    uint64_t bad;
    // The name has nine characters, one more than an element holds, and starts after five others,
    // hence 6.
    parseAll("ab = abcdefghi", {}, &bad);
    EXPECT_EQ(bad, 6u); // 1-based index of the long name
    // Eight characters fill an element exactly and are still accepted.
    parseAll("12345678", {}, &bad);
    EXPECT_EQ(bad, 0u);
}

// ---- built-ins: results -------------------------------------------------------------------------

TEST_F(Strings, StrindxOverAStringArray) {
    // The arrays are paired element by element, all from start 2: "bc" is at 2 in "xbc" and "x" at
    // 3 in "bcx". The empty needle yields the start position itself.
    int32_t r = call(intr_strindx, {markerCell(OPC_STRINDX), stringArrayCell(1, 3, {"xbc", "bcx", "none"}),
                                    stringArrayCell(1, 3, {"bc", "x", ""}), scalarCell(2)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(numbers(r), (std::vector<double>{2, 3, 2}));
    // One needle serves both rows. Without a start argument the empty needle gives 0, unlike the 2
    // above.
    r = call(intr_strindx, {markerCell(OPC_STRINDX), stringArrayCell(2, 1, {"ab", "b"}), stringCell("")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(numbers(r), (std::vector<double>{0, 0}));
}

TEST_F(Strings, CvtosOfCharacterVectors) {
    // Only the last element loses its trailing zeros. The first keeps all eight bytes, so the text
    // is 8 + 2 = 10 characters long.
    int32_t r = call(intr_cvtos, {matCell(2, 1, {charElement("ab"), charElement("cd")})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), std::string("ab\0\0\0\0\0\0cd", 10));
    // No zero byte is left in a full element, so the terminator must be added behind it, as the
    // ninth byte.
    r = call(intr_cvtos, {matCell(1, 1, {charElement("abcdefgh")})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), "abcdefgh");
    EXPECT_EQ(static_cast<const char*>(result(r).data)[8], '\0');
    r = call(intr_cvtos, {emptyCell()}); // no elements: the empty string, nothing read before the data
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), "");
}

// A row holds eight characters and the terminator is not stored, so 8 characters need one row and
// 9 need two. The empty string still gets one row.
TEST_F(Strings, StocvAndSatocvSizes) {
    struct Case {
        const char* s;
        int64_t rows;
    } cases[] = {{"", 1}, {"abcdefg", 1}, {"abcdefgh", 1}, {"abcdefghi", 2}, {"abcdefghijklmnop", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        int32_t r = call(intr_stocv, {stringCell(c.s)});
        ASSERT_EQ(r, 2);
        EXPECT_EQ(result(r).rows, c.rows);
    }
    // satocv keeps a single element per string, so anything after the eighth character is cut off.
    int32_t r = call(intr_satocv, {stringCell("abcdefghijk")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(numbers(r), std::vector<double>{charElement("abcdefgh")});
}

TEST_F(Strings, ChrsBytes) {
    // Each number loses its fraction and is then taken modulo 256: 65.9 gives 65, 256 gives 0, -1
    // gives 255, 321 gives 65 again and -0.5 gives 0.
    int32_t r = call(intr_chrs, {matCell(1, 5, {65.9, 256, -1, 321, -0.5})});
    ASSERT_EQ(r, 2);
    // The literal is split because an A directly after \xff would be read as another hex digit.
    // The length 5 is given because of the zero bytes.
    EXPECT_EQ(text(r), std::string("A\0\xff" "A\0", 5));
    r = call(intr_chrs, {emptyCell()});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), "");
}

TEST_F(Strings, SplitResults) {
    using V = std::vector<std::string>;
    // With a delimiter the widest row sets the number of columns, and shorter rows are filled with
    // empty strings.
    int32_t r = call(intr___strsplit, {markerCell(OPC_STRSPLIT), stringArrayCell(2, 1, {"one", "x;y;z"}), stringCell(";")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(result(r).cols, 3);
    EXPECT_EQ(elements(r), (V{"one", "", "", "x", "y", "z"}));
    // Quotes are removed from a token but parentheses are kept. A doubled quote is no escape: it
    // closes one token and opens the next.
    r = call(intr___strsplit, {markerCell(OPC_STRSPLIT), stringCell("\"x, y\" (p q)r 'it''s'")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(elements(r), (V{"x, y", "(p q)", "r", "it", "s"}));
    // The count fixes the width both ways: "a b" gets an empty third string, and the tokens 4 and
    // 5 are dropped.
    r = call(intr_strsplitpad, {stringArrayCell(2, 1, {"a b", "1 2 3 4 5"}), scalarCell(3)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(elements(r), (V{"a", "b", "", "1", "2", "3"}));
}

TEST_F(Strings, TruncAndCase) {
    using V = std::vector<std::string>;
    // strtruncpad gives each string exactly the asked length, by blanks or by cutting.
    int32_t r = call(intr_strtruncpad, {stringArrayCell(1, 2, {"ab", "abcdef"}), scalarCell(4)});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(elements(r), (V{"ab  ", "abcd"}));
    // A row of lengths applies by column, 2 to the first and 4 to the second. strtrunc only
    // shortens, so "u" stays as it is.
    r = call(intr_strtrunc, {stringArrayCell(2, 2, {"abcdef", "uvwxyz", "ab", "u"}), matCell(1, 2, {2, 4})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(elements(r), (V{"ab", "uvwx", "ab", "u"}));
    // A number is treated as eight packed characters and comes back as a number.
    r = call(intr_upper, {scalarCell(charElement("abcdefgh"))});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(numbers(r), std::vector<double>{charElement("ABCDEFGH")});
    // Only ASCII letters change; bytes of 128 and more pass through, whatever letter a code page
    // may give them.
    r = call(intr_lower, {stringCell("A\xc4Z\xff")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), "a\xc4z\xff");
}

TEST_F(Strings, ParseResults) {
    // No token left: the error-code value 60.
    for (const char* t : {"", "= =="}) {
        SCOPED_TRACE(t);
        // Both texts leave nothing: the first has no tokens, and in the second the drop list
        // removes each one.
        int32_t r = call(intr_parse, {stringCell(t), matCell(2, 1, {charElement("="), charElement("==")})});
        ASSERT_EQ(r, 2);
        EXPECT_EQ(valType(&result(r)), VT_SCALAR);
        // The value is a NaN with the error number in its low word, so the words are compared
        // rather than the value.
        EXPECT_EQ(dblHighWord(result(r).value), NAN_CODE_HIGH);
        EXPECT_EQ(dblLowWord(result(r).value), 60u);
    }
    int32_t r = call(intr_parse, {stringCell(" b "), stringCell("zz")}); // one token, then the empty one
    ASSERT_EQ(r, 2);
    // The blank in front adds nothing, the one behind adds the empty token, whose eight zero bytes
    // read as 0.0.
    EXPECT_EQ(numbers(r), (std::vector<double>{charElement("b"), 0.0}));
    // A single token comes back as a scalar cell, not as a 1x1 matrix.
    r = call(intr_parse, {stringCell("b"), stringCell("zz")});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(valType(&result(r)), VT_SCALAR);
}

TEST_F(Strings, CvtosaShapes) {
    // A scalar turns into a string and a matrix into a string array of the same shape, with an
    // element of zero bytes as the empty string.
    int32_t r = call(intr_cvtosa, {scalarCell(charElement("ab"))});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(text(r), "ab");
    r = call(intr_cvtosa, {matCell(1, 2, {charElement("abcdefgh"), charElement("")})});
    ASSERT_EQ(r, 2);
    EXPECT_EQ(elements(r), (std::vector<std::string>{"abcdefgh", ""}));
}

// ---- built-ins: errors --------------------------------------------------------------------------

TEST_F(Strings, ErrorNumbers) {
    // args is a function, so each case builds its cells just before the call that consumes them.
    // Fractions are cut off before the checks, which is why 0.4 and 0.7 count as 0. The 3 x
    // 2147483647 result fails as out of memory, not by the range of its count.
    struct Case {
        const char* name;
        Handler h;
        std::vector<ValueCell> (*args)();
        int32_t error;
    } cases[] = {
        {"strindx start 0", intr_strindx,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRINDX), stringCell("abc"), stringCell("b"), scalarCell(0.4)}; },
         ERR_OUT_OF_RANGE},
        {"strindx without marker", intr_strindx, [] { return std::vector<ValueCell>{stringCell("abc"), stringCell("b")}; },
         ERR_MISSING_ARGS},
        {"strrindx start 0", intr_strrindx,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRRINDX), stringCell("abc"), stringCell("b"), scalarCell(0)}; },
         ERR_OUT_OF_RANGE},
        {"strrindx needle of two elements", intr_strrindx,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRRINDX), stringCell("abc"), matCell(1, 2, {1, 2})}; },
         ERR_TYPE_MISMATCH},
        {"strsect of a 1x2 matrix", intr_strsect,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSECT), matCell(1, 2, {1, 2}), scalarCell(1)}; },
         ERR_NOT_SCALAR},
        {"strsect start NaN", intr_strsect,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSECT), stringCell("abc"), scalarCell(NaN)}; },
         ERR_OUT_OF_RANGE},
        {"strreplace empty old", intr_strreplace,
         [] { return std::vector<ValueCell>{stringCell("abc"), stringCell(""), stringCell("x")}; },
         ERR_NULL_STRING_ILLEGAL_HERE},
        {"strreplace old of two elements", intr_strreplace,
         [] { return std::vector<ValueCell>{stringCell("abc"), stringArrayCell(1, 2, {"a", "b"}), stringCell("x")}; },
         ERR_ARGUMENT_WRONG_SIZE},
        {"strreplace old a number", intr_strreplace,
         [] { return std::vector<ValueCell>{stringCell("abc"), scalarCell(1), stringCell("x")}; }, ERR_INPUT_2_WRONG_TYPE},
        {"strreplace new a number", intr_strreplace,
         [] { return std::vector<ValueCell>{stringCell("abc"), stringCell("a"), scalarCell(1)}; }, ERR_INPUT_3_WRONG_TYPE},
        {"strreplace of a matrix", intr_strreplace,
         [] { return std::vector<ValueCell>{matCell(1, 1, {1}), stringCell("a"), stringCell("b")}; }, ERR_TYPE_MISMATCH},
        {"cvtos of a string", intr_cvtos, [] { return std::vector<ValueCell>{stringCell("a")}; }, ERR_ARG_TYPE},
        {"stocv of a matrix", intr_stocv, [] { return std::vector<ValueCell>{matCell(1, 1, {1})}; }, ERR_ARG_TYPE},
        {"vals of the empty string", intr_vals, [] { return std::vector<ValueCell>{stringCell("")}; },
         ERR_NULL_STRING_ILLEGAL_HERE},
        {"chrs of NaN", intr_chrs, [] { return std::vector<ValueCell>{scalarCell(NaN)}; }, ERR_OUT_OF_RANGE},
        {"chrs of infinity", intr_chrs, [] { return std::vector<ValueCell>{matCell(1, 2, {65, INF})}; }, ERR_OUT_OF_RANGE},
        {"chrs of 2^40", intr_chrs, [] { return std::vector<ValueCell>{scalarCell(1099511627776.0)}; }, ERR_OUT_OF_RANGE},
        {"convertsatostr of 2x1", intr_convertsatostr,
         [] { return std::vector<ValueCell>{stringArrayCell(2, 1, {"a", "b"})}; }, ERR_NOT_SCALAR},
        {"convertstrtosa of a scalar", intr_convertstrtosa, [] { return std::vector<ValueCell>{scalarCell(1)}; },
         ERR_TYPE_MISMATCH},
        {"strsplit of a matrix", intr___strsplit,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSPLIT), matCell(1, 1, {1})}; }, ERR_TYPE_MISMATCH},
        {"strsplit of two columns", intr___strsplit,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSPLIT), stringArrayCell(1, 2, {"a", "b"})}; },
         ERR_INVALID_ARG},
        {"strsplit unclosed quote", intr___strsplit,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSPLIT), stringCell("a \"b")}; }, ERR_ERROR_PARSING_STRING},
        {"strsplit second row short", intr___strsplit,
         [] { return std::vector<ValueCell>{markerCell(OPC_STRSPLIT), stringArrayCell(2, 1, {"a b", "c"})}; },
         ERR_ERROR_PARSING_STRING},
        {"strsplitpad n 0", intr_strsplitpad, [] { return std::vector<ValueCell>{stringCell("a"), scalarCell(0.7)}; },
         ERR_ARGUMENT_CANNOT_ZERO},
        {"strsplitpad negative n", intr_strsplitpad, [] { return std::vector<ValueCell>{stringCell("a"), scalarCell(-2)}; },
         ERR_OUT_OF_RANGE},
        {"strsplitpad n NaN", intr_strsplitpad, [] { return std::vector<ValueCell>{stringCell("a"), scalarCell(NaN)}; },
         ERR_OUT_OF_RANGE},
        {"strsplitpad result too large", intr_strsplitpad,
         [] { return std::vector<ValueCell>{stringArrayCell(3, 1, {"a", "b", "c"}), scalarCell(2147483647.0)}; },
         ERR_NOMEM},
        {"strsplitpad of a matrix", intr_strsplitpad,
         [] { return std::vector<ValueCell>{matCell(1, 1, {1}), scalarCell(2)}; }, ERR_TYPE_MISMATCH},
        {"strsplitpad of two columns", intr_strsplitpad,
         [] { return std::vector<ValueCell>{stringArrayCell(1, 2, {"a", "b"}), scalarCell(2)}; }, ERR_TYPE_MISMATCH},
        {"strsplitpad unclosed parenthesis", intr_strsplitpad,
         [] { return std::vector<ValueCell>{stringCell("a (b"), scalarCell(2)}; }, ERR_ERROR_PARSING_STRING},
        {"parse drop list with imaginary part", intr_parse,
         [] { return std::vector<ValueCell>{stringCell("a"), complexCell(1, 1, {1}, {0.5})}; }, ERR_COMPLEX},
        {"parse drop list a string array", intr_parse,
         [] { return std::vector<ValueCell>{stringCell("a"), stringArrayCell(1, 1, {"a"})}; }, ERR_ARG_TYPE},
        {"strlen of a sparse matrix", intr_strlen, [] { return std::vector<ValueCell>{sparseCell(1, 1, {1})}; },
         ERR_TYPE_MISMATCH},
        {"strtrunc lengths of two rows", intr_strtrunc,
         [] { return std::vector<ValueCell>{stringArrayCell(1, 1, {"a"}), matCell(2, 1, {1, 2})}; },
         ERR_ARGUMENTS_NOT_CONFORMABLE},
        {"strtrunc lengths of the wrong columns", intr_strtrunc,
         [] { return std::vector<ValueCell>{stringArrayCell(1, 3, {"a", "b", "c"}), matCell(1, 2, {1, 2})}; },
         ERR_ARGUMENTS_NOT_CONFORMABLE},
        {"strtrunc of a matrix", intr_strtrunc, [] { return std::vector<ValueCell>{matCell(1, 1, {1}), scalarCell(1)}; },
         ERR_TYPE_MISMATCH},
        {"strtruncpad negative", intr_strtruncpad,
         [] { return std::vector<ValueCell>{stringCell("abc"), scalarCell(-1)}; }, ERR_OUT_OF_RANGE},
        {"strtruncpad huge", intr_strtruncpad,
         [] { return std::vector<ValueCell>{stringCell("abc"), scalarCell(1e300)}; }, ERR_OUT_OF_RANGE},
        {"lower of a sparse matrix", intr_lower, [] { return std::vector<ValueCell>{sparseCell(1, 1, {1})}; },
         ERR_ARG_TYPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Handlers return the error number negated, while the table lists it positive.
        EXPECT_EQ(call(c.h, c.args()), -c.error);
    }
}

TEST_F(Strings, ReportedTexts) {
    // 2x2 and 3x1 do not conform. The handler reports its own text here, so the result is
    // VM_OWN_TEXT instead of a negated error number.
    int32_t r = call(intr_strindx, {markerCell(OPC_STRINDX), stringArrayCell(2, 2, {"a", "b", "c", "d"}),
                                    stringArrayCell(3, 1, {"a", "b", "c"})});
    EXPECT_EQ(r, VM_OWN_TEXT);
    // Without a delimiter the first row fixes the number of tokens, 2 here, and the second row has
    // only one.
    r = call(intr___strsplit, {markerCell(OPC_STRSPLIT), stringArrayCell(2, 1, {"a b", "c"})});
    EXPECT_NE(err.find("Missing tokens in row 2 at column 2"), std::string::npos) << err;
    // The first row allows one token, so the surplus starts at column 2. The message quotes five
    // of the surplus tokens and ends with dots.
    r = call(intr___strsplit, {markerCell(OPC_STRSPLIT), stringArrayCell(2, 1, {"a", "b c d e f g h i j k l"})});
    EXPECT_NE(err.find("Too many tokens in row 2 at column 2: c d e f g ..."), std::string::npos) << err;
    // The long name follows four characters, so its 1-based index is 5, the same count parseTokens
    // returns.
    r = call(intr_parse, {stringCell("x = abcdefghi"), scalarCell(0)});
    EXPECT_EQ(r, -1);
    EXPECT_NE(err.find("Token too long at index 5"), std::string::npos) << err;
}

} // namespace
