// The lexer core on small texts: tables of style runs, directives, cuts, folding and restyling from any line.
// Not the lexer object (qscilexerorvex_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codeedit/lexer/lexerorvex.h"

namespace {

using namespace OrvexStyle;

// Added to the expected style of text inside a section that is switched off: an identifier is 11
// there when active and 11 | Off when not.
constexpr int Off = InactiveBit;

// The lexer object's word lists 0 and 2.
std::string joined(std::initializer_list<const char*> words)
{
    std::string s;
    // The blank after each word separates the list entries; the last word gets one too.
    for (const char* w : words) s += std::string(w) + " ";
    return s;
}

// The table file holds one macro call for each word. Defined this way, the macro turns each call
// into a list element, and the #undef lets the next table define it again.
const std::string keywords = joined({
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset1.def"
#undef ORVEX_LEXER_KEYWORD
});

const std::string operatorWords = joined({
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset3.def"
#undef ORVEX_LEXER_KEYWORD
});

// The lexer is given back through Release() and not through delete, so the pointer carries its own
// deleter. Each call makes a new lexer with no definitions or properties left from an earlier
// text.
std::unique_ptr<LexerORVEX, void (*)(LexerORVEX*)> newLexer()
{
    std::unique_ptr<LexerORVEX, void (*)(LexerORVEX*)> lx(LexerORVEX::create(), [](LexerORVEX* p) { p->Release(); });
    lx->WordListSet(0, keywords.c_str());
    lx->WordListSet(2, operatorWords.c_str());
    return lx;
}

std::string repeated(const std::string& text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

// A piece of text with the style expected on each of its bytes. The text is input and expectation
// at once, so the runs of a case have to spell out the whole document, blanks and line ends
// included.
struct Run {
    std::string text;
    int style;
};

// One row of a table. Properties and extra word lists have empty defaults, so that a row which
// needs neither can stop after its runs.
struct Case {
    const char* name;
    std::vector<Run> runs;
    std::vector<std::pair<const char*, const char*>> properties = {};
    std::vector<std::pair<int, std::string>> lists = {};
};

std::string textOf(const std::vector<Run>& runs)
{
    std::string text;
    for (const Run& r : runs) text += r.text;
    return text;
}

void expectRuns(const Case& c)
{
    // A new lexer for each case keeps the #define lines and settings of one row from changing the
    // next. The case's own word lists are set after the standard ones.
    auto lx = newLexer();
    for (const auto& [key, value] : c.properties) lx->PropertySet(key, value);
    for (const auto& [n, words] : c.lists) lx->WordListSet(n, words.c_str());
    LexTextDocument doc(textOf(c.runs));
    lx->Lex(0, doc.length(), 0, doc);
    // Runs on over all runs and counts bytes, so it stays in step with the joined text.
    LexPosition pos = 0;
    for (const Run& r : c.runs) {
        for (size_t i = 0; i < r.text.size(); ++i, ++pos)
            EXPECT_EQ(doc.styleAt(pos), r.style) << c.name << ": \"" << r.text << "\" byte " << i;
    }
}

TEST(LexerOrvex, StyleRuns)
{
    const std::vector<Case> cases = {
        {"at-comment in a statement",
         {{"x", 11}, {" ", 0}, {"=", 10}, {" ", 0}, {"a", 11}, {" ", 0}, {"@ note @", 28}, {" ", 0}, {"+", 10},
          {" ", 0}, {"b", 11}, {";", 10}, {"\n", 0}}},
        {"at-comment over lines, then a directive",
         {{"@ one\ntwo @", 28}, {"\n", 0}, {"#define X 1\n", 9}, {"y", 11}, {"\n", 0}}},
        {"open string runs on", {{"s", 11}, {"=", 10}, {"\"ab\ncd\"", 6}, {";", 10}, {"\n", 0}}},
        {"transpose quote", {{"y", 11}, {" ", 0}, {"=", 10}, {" ", 0}, {"x", 11}, {"'", 0}, {";", 10}}},
        {"member name, endif. and EndIf",
         {{"s.field", 11}, {" ", 0}, {"endif.", 11}, {" ", 0}, {"EndIf", 5}, {";", 10}}},
        {"numbers and a.*b",
         {{"1e-5", 4}, {" ", 0}, {".5", 4}, {" ", 0}, {"3.14", 4}, {" ", 0}, {"a.", 11}, {"*", 10}, {"b", 11}}},
        {"ifdef, else, endif",
         {{"#ifdef N\n", 9}, {"x", 11 | Off}, {"\n", Off}, {"#else\n", 9}, {"y", 11}, {"\n", 0}, {"#endif\n", 9},
          {"z", 11}}},
        {"definecs keeps its spelling",
         {{"#definecs Abc 1\n", 9}, {"#ifdef ABC\n", 9}, {"x", 11 | Off}, {"\n", Off}, {"#endif\n", 9}}},
        {"define ignores case", {{"#define Abc 1\n", 9}, {"#ifdef ABC\n", 9}, {"x", 11}, {"\n", 0}, {"#endif\n", 9}}},
        {"ifdos is never active", {{"#ifdos\n", 9}, {"x", 11 | Off}, {"\n", Off}, {"#endif\n", 9}}},
        {"ifos2win is always active", {{"#ifos2win\n", 9}, {"x", 11}, {"\n", 0}, {"#endif\n", 9}}},
        {"iflight without light", {{"#iflight\n", 9}, {"x", 11 | Off}, {"\n", Off}, {"#endif\n", 9}}},
        {"iflight with light", {{"#define light\n", 9}, {"#iflight\n", 9}, {"x", 11}, {"\n", 0}, {"#endif\n", 9}}},
        {"define with a line comment", {{"#define N 5 ", 9}, {"// c\n", 2}, {"N", 11}}},
        {"include ends with its line",
         {{"#include a.ovs\n", 9}, {"#define N 5 ", 9}, {"// c\n", 2}}},
        {"documentation tag in word list 2",
         {{"/** ", 3}, {"@param", 17}, {" x */", 3}, {"\n", 0}},
         {},
         {{2, "param"}}},
        {"documentation tag not in word list 2", {{"/** ", 3}, {"@param", 18}, {" x */", 3}}},
        {"documentation line comment tag", {{"/// ", 15}, {"@return", 17}, {" y\n", 15}}, {}, {{2, "return"}}},
        {"dollars allowed", {{"a$b", 11}, {" ", 0}}, {{"lexer.orvex.allow.dollars", "1"}}},
        {"dollars not allowed", {{"a", 11}, {"$", 0}, {"b", 11}}},
        {"escape sequences",
         {{"\"a", 6}, {"\\x41", 27}, {"g", 6}, {"\\n", 27}, {"\"", 6}},
         {{"lexer.orvex.escape.sequence", "1"}}},
        {"task marker in a comment", {{"// ", 2}, {"todo", 26}, {" later\n", 2}}, {}, {{5, "todo"}}},
        {"block comments nest", {{"/* a /* b */ c */", 1}, {" ", 0}, {"x", 11}, {" ", 0}, {"/*/ d */", 1}}},
        {"a documentation comment nests", {{"/** a /* b */ c */", 3}, {"x", 11}}},
        {"nesting beyond 31 is not tracked",
         {{repeated("#ifos2win\n", 32), 9}, {"#ifdos\n", 9}, {"x", 11}, {"\n", 0}}},
        {"surplus endif", {{"#endif\n", 9}, {"#ifdos\n", 9}, {"x", 11}, {"\n", 0}, {"#endif\n", 9}}},
    };
    for (const Case& c : cases) expectRuns(c);
}

TEST(LexerOrvex, KeywordAtTheEndOfTheText)
{
    // No byte follows endp, so nothing in the text ends the word: it has to be looked up when the
    // text runs out to get style 5.
    expectRuns({"last word", {{"x", 11}, {"=", 10}, {"endp", 5}}});
}

TEST(LexerOrvex, PropertyAndWordListResults)
{
    // The setters answer 0 when the value changed and -1 when it did not, or when the name or
    // number is unknown.
    auto lx = newLexer();
    EXPECT_EQ(lx->PropertySet("no.such.property", "1"), -1);
    EXPECT_EQ(lx->PropertySet("fold", "0"), -1); // unchanged
    EXPECT_EQ(lx->PropertySet("fold", "1"), 0);
    EXPECT_EQ(lx->PropertySet("fold.orvex.explicit.start", "//{"), 0);
    // The same value a second time is no change.
    EXPECT_EQ(lx->PropertySet("fold.orvex.explicit.start", "//{"), -1);
    EXPECT_EQ(lx->PropertyType("fold.orvex.explicit.end"), LexerORVEX::PropertyString);
    EXPECT_EQ(lx->PropertyType("fold"), LexerORVEX::PropertyBoolean);
    EXPECT_STREQ(lx->DescribeProperty("lexer.orvex.allow.dollars"),
                 "Set to 0 to disallow the '$' character in identifiers with the orvex lexer.");
    // The word lists are numbered 0 to 5, so 6 and -1 lie just outside on either side.
    EXPECT_EQ(lx->WordListSet(6, "x"), -1);
    EXPECT_EQ(lx->WordListSet(-1, "x"), -1);
    // newLexer has already set these very words, so this counts as unchanged.
    EXPECT_EQ(lx->WordListSet(0, keywords.c_str()), -1);
    EXPECT_EQ(lx->WordListSet(3, "Matrix"), 0);
    // The string holds style numbers as bytes: 0x0b is 11 and 0x11 is 17, the two styles that can
    // be given sub-styles.
    EXPECT_STREQ(lx->GetSubStyleBases(), "\x0b\x11");
    EXPECT_EQ(lx->DistanceToSecondaryStyles(), 64);
    // The style of inactive text lies 64 above the active one: 75 - 64 = 11.
    EXPECT_EQ(lx->PrimaryStyleFromStyle(75), 11);
}

TEST(LexerOrvex, DataTablesKeepTheirCountAndOrder)
{
    const auto lexer = std::unique_ptr<LexerORVEX, void (*)(LexerORVEX*)>(LexerORVEX::create(),
                                                                           [](LexerORVEX* l) { l->Release(); });
    const std::string names = lexer->PropertyNames();
    // The names are joined by line feeds with none after the last, so the number of line feeds is
    // one less than the number of names. The search from the end below relies on that as well.
    EXPECT_EQ(std::count(names.begin(), names.end(), '\n'), 19); // 20 properties
    EXPECT_EQ(names.substr(0, names.find('\n')), "styling.within.preprocessor");
    EXPECT_EQ(names.substr(names.rfind('\n') + 1), "fold.at.else");
    // Expands the style table to its first column only, in the order of the file.
    const int numbers[] = {
#define ORVEX_LEXER_STYLE(number, name, description, inactive) number,
#include "codeedit/lexer/lexerstyles.def"
#undef ORVEX_LEXER_STYLE
    };
    // Has to stop the test on a mismatch, because the loop below reads Count elements.
    ASSERT_EQ(std::size(numbers), size_t(Count));
    // Entry i must carry the number i, so a gap, a duplicate or a swapped pair in the table fails
    // here.
    for (int i = 0; i < Count; ++i) EXPECT_EQ(numbers[i], i);
    const std::vector<const char*> set1 = {
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset1.def"
#undef ORVEX_LEXER_KEYWORD
    };
    const std::vector<const char*> set3 = {
#define ORVEX_LEXER_KEYWORD(word) word,
#include "codeedit/lexer/keywordset3.def"
#undef ORVEX_LEXER_KEYWORD
    };
    // Checked with ASSERT because the fixed places read below must exist. The entry from the
    // middle notices words that moved while the count and both ends stayed the same.
    ASSERT_EQ(set1.size(), 114u);
    EXPECT_STREQ(set1.front(), "and");
    EXPECT_STREQ(set1[58], "local");
    EXPECT_STREQ(set1.back(), "winprint");
    ASSERT_EQ(set3.size(), 62u);
    EXPECT_STREQ(set3.front(), ".'");
    EXPECT_STREQ(set3[55], "\\");
    EXPECT_STREQ(set3.back(), "}");
    const std::string descriptions = lexer->DescribeWordListSets();
    EXPECT_EQ(descriptions.substr(0, descriptions.find('\n')), "Primary keywords and identifiers");
}

// Each word list's lookup sees only the first 999, 99 or 50 bytes of a token.
TEST(LexerOrvex, TokensAreCutBeforeLookup)
{
    // One byte of the 99 goes to the @ sign, which leaves 98 letters for the listed word; the
    // other two tokens have no such sign and use the full 999 and 50.
    const std::string ident(999, 'k'), doc(98, 'd'), marker(50, 'm');
    // The token is 1000 bytes long and its first 999 equal the listed word, so it matches, and the
    // style covers the whole token with the z that was cut off.
    expectRuns({"identifier cut at 999", {{ident + "z", 5}, {" ", 0}}, {}, {{0, ident}}});
    expectRuns({"documentation keyword cut at 99", {{"/** ", 3}, {"@" + doc + "q", 17}, {" */", 3}}, {}, {{2, doc}}});
    expectRuns({"task marker cut at 50", {{"// ", 2}, {marker + "x", 26}, {" y", 2}}, {}, {{5, marker}}});
}

TEST(LexerOrvex, DefineValueStopsBeforeTheComment)
{
    auto lx = newLexer();
    LexTextDocument doc("#define N 5 // five\n#define F(a,b) a+b\n#undef N\n");
    lx->Lex(0, doc.length(), 0, doc);
    const auto& h = lx->definitionHistory();
    // The entries are read by index below, so a shorter history must end the test here.
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].name, "N");
    // The value runs up to the comment and keeps the blank before it.
    EXPECT_EQ(h[0].value, "5 ");
    EXPECT_EQ(h[1].name, "F");
    // The parameter list is stored apart from the value and without its parentheses.
    EXPECT_EQ(h[1].arguments, "a,b");
    EXPECT_EQ(h[1].value, "a+b");
    EXPECT_TRUE(h[2].isUndefine);
    // Lines count from 0, so the third line is 2. An #undef adds an entry of its own and leaves
    // the earlier definition in the history.
    EXPECT_EQ(h[2].line, 2);
}

// Gives the fold level of each line of the text. No Lex call goes before Fold, so the levels do
// not rest on styles from an earlier pass.
std::vector<int> foldLevels(const std::string& text, bool compact)
{
    auto lx = newLexer();
    lx->PropertySet("fold", "1");
    lx->PropertySet("fold.compact", compact ? "1" : "0");
    LexTextDocument doc(text);
    lx->Fold(0, doc.length(), 0, doc);
    std::vector<int> levels;
    // The empty line after a final line feed counts too: five line feeds give six levels.
    for (int line = 0; line < doc.lineCount(); ++line) levels.push_back(doc.foldLevel(line));
    return levels;
}

TEST(LexerOrvex, ProcBodyFoldsUnderItsHeader)
{
    const std::string text = "proc f(x);\n#ifdef A\n    retp(x);\n#endif\nendp;\n";
    const int B = LEX_FOLD_BASE;
    // The levels follow the indentation: four blanks before retp give base + 4, and two before y
    // in the next text give base + 2. The #ifdef line, itself not indented, takes the level of the
    // line after it, while #endif is back at the base with endp.
    EXPECT_EQ(foldLevels(text, false), (std::vector<int>{B | LEX_FOLD_HEADER, B + 4, B + 4, B, B, B}));
    EXPECT_EQ(foldLevels("x;\n\n  y;\n", true),
              (std::vector<int>{B | LEX_FOLD_HEADER, (B + 2) | LEX_FOLD_WHITE, B + 2, (B + 2) | LEX_FOLD_WHITE}))
        << "compact: blank lines keep the white flag at the level around them";
    // A new lexer has folding off, so Fold has to leave the document's own starting levels alone.
    auto off = newLexer();
    LexTextDocument doc(text);
    off->Fold(0, doc.length(), 0, doc);
    EXPECT_EQ(doc.foldLevel(0), B); // fold 0: nothing changes
}

// A text that uses every kind of state a line passes on: sections, definitions, strings and comments over lines.
const char* const layeredText = "#define A 1\n"
                                "#ifdef A\n"
                                "proc f(x);\n"
                                "    s = \"open\n"
                                "    still\";\n"
                                "#else\n"
                                "    /* block /* nested\n"
                                "       */ comment\n"
                                "       */ y = 1e-5;\n"
                                "#endif\n"
                                "    @ at\n"
                                "    comment @ retp(x);\n"
                                "#\n"
                                "endp;\n"
                                "#undef A\n"
                                "#ifndef A\n"
                                "// line \\\n"
                                "   continued\n"
                                "#endif\n"
                                "z = `raw\n"
                                "`;\n"
                                "#ifdef Q\n"
                                "#\n"
                                "x\n"
                                "#endif\n"
                                "#ifdef Q\n"
                                "v\n"
                                "#endif\n";

TEST(LexerOrvex, RestyleFromAnyLineMatchesAFullRestyle)
{
    auto lx = newLexer();
    lx->PropertySet("fold", "1");
    // Turned on for the backquoted text that runs over two lines.
    lx->PropertySet("lexer.orvex.backquoted.strings", "1");
    LexTextDocument full(layeredText);
    lx->Lex(0, full.length(), 0, full);
    lx->Fold(0, full.length(), 0, full);
    for (int line = 1; line < full.lineCount(); ++line) {
        LexTextDocument part(layeredText);
        const LexPosition start = part.lineStart(line);
        // The whole text is styled and folded first, as in an editor before a change, so the
        // restart finds the styles and levels of the lines above it.
        lx->Lex(0, part.length(), 0, part);
        lx->Fold(0, part.length(), 0, part);
        // Wipes the styles and, below, the fold levels from the restart on, so that results of the
        // first pass cannot hide a line that the restart left out.
        for (LexPosition p = start; p < part.length(); ++p) part.setStyles(p, 1, 0);
        for (int l = line; l < part.lineCount(); ++l) part.setFoldLevel(l, 0);
        lx->Lex(start, part.length() - start, part.styleAt(start - 1), part);
        lx->Fold(start, part.length() - start, part.styleAt(start - 1), part);
        // Compares from byte 0 and not from the restart, so damage to the part above it shows as
        // well.
        for (LexPosition p = 0; p < full.length(); ++p)
            ASSERT_EQ(part.styleAt(p), full.styleAt(p)) << "restyled from line " << line << ", byte " << p;
        for (int l = 0; l < full.lineCount(); ++l)
            ASSERT_EQ(part.foldLevel(l), full.foldLevel(l)) << "restyled from line " << line << ", line " << l;
    }
}

TEST(LexerOrvex, RangesOutsideTheTextReadNothingOutside)
{
    auto lx = newLexer();
    LexTextDocument doc("x = 1;\n#ifdef Q\ny\n");
    lx->Lex(0, doc.length(), 0, doc);
    // The lexer has just handled three lines with an open #ifdef; now the document holds a single
    // byte.
    doc.setText("x");
    lx->Lex(5, 100, 9, doc); // a shortened text, a start past its end
    // The range starts before the text and ends far behind it, and the one byte inside must still
    // be styled.
    lx->Lex(-3, 1000, 0, doc);
    EXPECT_EQ(doc.styleAt(0), 11);
    LexTextDocument empty("");
    lx->Lex(0, 10, 0, empty);
    lx->PropertySet("fold", "1");
    lx->Fold(0, 10, 0, empty);
    EXPECT_EQ(empty.foldLevel(0), LEX_FOLD_BASE);
}

TEST(LexerOrvex, SubStylesOfIdentifiers)
{
    auto lx = newLexer();
    // Takes 128 and 129 as sub-styles of identifiers.
    const int first = lx->AllocateSubStyles(11, 2);
    EXPECT_EQ(first, 128);
    // Two are taken, so 63 more would make 65.
    EXPECT_EQ(lx->AllocateSubStyles(17, 63), -1); // 64 in all
    EXPECT_EQ(lx->AllocateSubStyles(5, 1), -1);   // not a base
    lx->SetIdentifiers(first + 1, "Zeta");
    EXPECT_EQ(lx->StyleFromSubStyle(first + 1), 11);
    // The inactive twin of a sub-style maps to the inactive base: 129 + 64 = 193 gives 11 + 64 =
    // 75.
    EXPECT_EQ(lx->StyleFromSubStyle(first + 1 + 64), 11 + 64);
    LexTextDocument doc("zeta eta");
    lx->Lex(0, doc.length(), 0, doc);
    // The word was given as Zeta and is found as zeta, so case does not count. The eta at byte 5
    // is in no list and keeps the plain 11.
    EXPECT_EQ(doc.styleAt(0), first + 1);
    EXPECT_EQ(doc.styleAt(5), 11);
    lx->FreeSubStyles();
    EXPECT_EQ(lx->SubStylesLength(11), 0);
}

} // namespace
