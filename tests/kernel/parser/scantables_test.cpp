// The source scanner's vocabulary tables: their counts, order, and agreement with the compiler's names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "parser/scanresult.h"

namespace {

// Expands the scanner's and the compiler's word lists into vectors and checks them against fixed
// counts, against each other and against the scanner's lookup functions. Each list is a .def file
// of macro calls; the macro defined just before the include picks the fields to keep and is
// undefined right after. The vectors keep the order of the .def files, which the checks of first
// and last entries need. The last test bypasses the lists and asks srcTokenNumber about hand-made
// records.
struct Entry {
    std::string text;
    int token;
};

// An entry such as ORVEX_SRC_BUILTIN("abs") expands to "abs" and a comma, so the whole file
// becomes the initializer.
const std::vector<std::string> kBuiltins = {
#define ORVEX_SRC_BUILTIN(name) name,
#include "parser/builtinnames.def"
#undef ORVEX_SRC_BUILTIN
};
const std::vector<std::string> kStmtKeywords = {
#define ORVEX_SRC_STMTKEYWORD(name) name,
#include "parser/stmtkeywords.def"
#undef ORVEX_SRC_STMTKEYWORD
};
// Here the token argument is used, so its name must be declared by the time the list is expanded.
const std::vector<Entry> kKeywords = {
#define ORVEX_SRC_KEYWORD(text, token) {text, token},
#include "parser/keywords.def"
#undef ORVEX_SRC_KEYWORD
};
const std::vector<Entry> kOperators = {
#define ORVEX_SRC_OPERATOR(text, token) {text, token},
#include "parser/operators.def"
#undef ORVEX_SRC_OPERATOR
};
const std::vector<Entry> kPunct = {
#define ORVEX_SRC_PUNCT(text, token) {text, token},
#include "parser/punctuation.def"
#undef ORVEX_SRC_PUNCT
};
const std::vector<Entry> kDirectives = {
#define ORVEX_SRC_DIRECTIVE(text, token) {text, token},
#include "parser/directives.def"
#undef ORVEX_SRC_DIRECTIVE
};
const std::vector<int> kParserTokens = {
#define ORVEX_SRC_TOKEN(name, number) number,
#include "parser/parsertokens.def"
#undef ORVEX_SRC_TOKEN
};
// Only the number is kept; the name and token arguments vanish in the preprocessor.
const std::vector<int> kKinds = {
#define ORVEX_SRC_KIND(name, number, token) number,
#include "parser/tokenkinds.def"
#undef ORVEX_SRC_KIND
};

// The opcode argument is dropped, so the compiler's opcode names need not be known in this test.
const std::vector<std::string> kCompilerStatements = {
#define ORVEX_STATEMENT(keyword, opcode) keyword,
#include "core/statements.def"
#undef ORVEX_STATEMENT
};
const std::vector<std::string> kCompilerBuiltins = {
#define ORVEX_BUILTIN(spelling, precedence, opcode) spelling,
#include "core/builtins.def"
#undef ORVEX_BUILTIN
};

TEST(ScanTables, CountsAndOrder) {
    // The counts are exact: adding or removing a word in a .def file means changing the number
    // here. The checks of front and back notice a changed order just at the two ends.
    EXPECT_EQ(kBuiltins.size(), 708u);
    EXPECT_EQ(kBuiltins.front(), "abs");
    EXPECT_EQ(kBuiltins.back(), "zeros");
    EXPECT_EQ(kStmtKeywords.size(), 110u);
    EXPECT_EQ(kStmtKeywords.front(), "?");
    EXPECT_EQ(kStmtKeywords.back(), "winprint");
    EXPECT_EQ(kKeywords.size(), 108u);
    EXPECT_EQ(kKeywords.front().text, "break");
    EXPECT_EQ(kKeywords.back().text, "array");
    EXPECT_EQ(kOperators.size(), 81u);
    EXPECT_EQ(kOperators.front().text, "&");
    EXPECT_EQ(kOperators.back().text, ":=");
    EXPECT_EQ(kPunct.size(), 14u);
    EXPECT_EQ(kPunct.back().text, "->");
    EXPECT_EQ(kDirectives.size(), 18u);
    EXPECT_EQ(kDirectives.front().text, "#DEFINECS");
    EXPECT_EQ(kDirectives.back().text, "#IFMINKERNELVERSION");
    ASSERT_EQ(kParserTokens.size(), 224u);
    // Named tokens run without a gap from 258 to 481, above the character codes that
    // single-character tokens use as their own numbers.
    for (size_t i = 0; i < kParserTokens.size(); ++i) EXPECT_EQ(kParserTokens[i], 258 + static_cast<int>(i));
    EXPECT_EQ(kKinds.size(), 36u); // the named kinds; numbers run to 43
    EXPECT_TRUE(std::is_sorted(kKinds.begin(), kKinds.end()));
    EXPECT_EQ(kKinds.back(), 43);
}

// Every keyword of the parser's table is a statement keyword the recorder knows.
TEST(ScanTables, KeywordTableWithinStatementKeywords) {
    for (const Entry& e : kKeywords) EXPECT_TRUE(srcIsStatementKeyword(e.text.c_str())) << e.text;
    EXPECT_TRUE(srcIsStatementKeyword("dataloop"));
    // Upper case shows that the lookup ignores case, since the list itself holds "endata".
    EXPECT_TRUE(srcIsStatementKeyword("ENDATA"));
}

// The scanner keeps its own lists; outside the words named here they agree with the compiler's tables.
TEST(ScanTables, AgreeWithCompilerNames) {
    // Words the scanner lists and the compiler's table may lack. The comparison runs one way: a
    // compiler statement absent from the scanner's list is not reported, and the same holds for
    // the builtins below.
    const std::set<std::string> statementsOnlyHere = {"?", "array", "dataloop", "endata", "scalar"};
    std::set<std::string> statements(kCompilerStatements.begin(), kCompilerStatements.end());
    for (const std::string& w : kStmtKeywords)
        EXPECT_TRUE(statementsOnlyHere.count(w) || statements.count(w)) << w;
    const std::set<std::string> builtinsOnlyHere = {"__rsheadertypes", "plotbar", "plotbox", "plotscatter",
                                                    "plotxy", "sortc", "strsplit"};
    std::set<std::string> builtins(kCompilerBuiltins.begin(), kCompilerBuiltins.end());
    for (const std::string& w : kBuiltins)
        EXPECT_TRUE(builtinsOnlyHere.count(w) || builtins.count(w)) << w;
}

TEST(ScanTables, TokenNumbersOfRecords) {
    struct Case { int kind; const char* text; int token; };
    // Words match in either case, and single characters map to their own code. Comments and
    // skipped text give -1, meaning no token for the parser, while unknown words, bad characters
    // and kind 37 give TOK_UNKNOWN.
    const Case cases[] = {
        {TK_KEYWORD, "PRINT", TOK_PRINT}, {TK_KEYWORD, "nosuch", TOK_UNKNOWN},
        {TK_OPERATOR, ".AND", TOK_DOTAND}, {TK_OPERATOR, "'", '\''}, {TK_OPERATOR, ".'", TOK_DTRANSPOSE},
        {TK_DIRECTIVE, "#define", TOK_fakeppDEFINECI}, {TK_PUNCT, "EOPP", TOK_fakeppEOPP},
        {TK_PUNCT, ";;", TOK_DBLSEMI}, {TK_PUNCT, "(", '('}, {TK_NAME, "x", TOK_SYM_REGEX},
        {TK_ISEP, "", TOK_ISEP}, {TK_SPACE, " ", ' '}, {TK_COMMENT, "//", -1}, {TK_SKIP, "N", -1},
        {TK_BADCHAR, "`", TOK_UNKNOWN}, {37, "x", TOK_UNKNOWN},
    };
    for (const Case& c : cases) {
        // Only text and kind differ between cases; the other fields are the same fixed values each
        // time.
        TokenRecord rec{c.text, c.kind, 0, nullptr, 1, 1, 1, 1};
        EXPECT_EQ(srcTokenNumber(rec), c.token) << c.kind << " " << c.text;
    }
}

} // namespace
