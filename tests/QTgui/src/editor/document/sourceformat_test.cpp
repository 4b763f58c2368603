// The formatter's and the comment toggle's rules: text in, text or edits out.
// Not the document that applies them (sourcedocument_test.cpp).
#include <gtest/gtest.h>

#include "editor/document/sourceformat.h"

#include <QRegularExpression>

namespace {

// Blanks "//" comments and one-line strings the way the reader does, character for character.
QString blanked(QString line)
{
    static const QRegularExpression masked(QStringLiteral("\"[^\"]*\"|//.*$"));
    for (auto it = masked.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        line.replace(m.capturedStart(), m.capturedLength(), QString(m.capturedLength(), ' '));
    }
    return line.trimmed().isEmpty() ? QString() : line;
}

QString format(const QString& text, int level = 0, bool endsWithLineFeed = false, FormatOptions options = {})
{
    FormatInput input;
    input.raw = text.split(QLatin1Char('\n'));
    for (const QString& raw : input.raw) input.code << blanked(raw);
    input.level = level;
    input.endsWithLineFeed = endsWithLineFeed;
    return formatSourceLines(input, options);
}

struct FormatCase {
    const char* name;
    const char* in;
    const char* out;
};

const FormatCase kFormatCases[] = {
    {"StatementsOnOwnLines", "if x > 1; y = 2; endif;", "if x > 1;\n    y = 2;\nendif;"},
    {"ElseAtTheLevelOfItsIf", "if x;\ny = 0;\nelse;\ny = 1;\nendif;", "if x;\n    y = 0;\nelse;\n    y = 1;\nendif;"},
    {"TrailingCommentStaysWithItsStatement", "x = 1; // set x", "x = 1; // set x"},
    {"ContinuedStatementOneDeeper", "x = 1 +\n2;\ny = 3;", "x = 1 +\n    2;\ny = 3;"},
    {"SemicolonInStringDoesNotSplit", "s = \"a;b\"; t = 1;", "s = \"a;b\";\nt = 1;"},
    {"PreprocessorAtColumnZero", "if x;\n   #include x.src\ny;\nendif;", "if x;\n#include x.src\n    y;\nendif;"},
    {"CapitalKeywords", "IF x;\ny;\nENDIF;", "IF x;\n    y;\nENDIF;"},
    {"LoneEndpMakesTheLevelNegative", "endp;\nif a;\nb;\nendif;\nc;", "endp;\nif a;\nb;\nendif;\nc;"},
    {"BlankLineInBlockGetsTheIndentation", "if x;\n\ny;\nendif;", "if x;\n    \n    y;\nendif;"},
};

class FormatRules : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatRules, Formats) { EXPECT_EQ(format(GetParam().in), QString::fromUtf8(GetParam().out)); }

INSTANTIATE_TEST_SUITE_P(Cases, FormatRules, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FormatRules, LinesInsideAMultiLineStringAreKept)
{
    FormatInput input;
    input.raw = QStringList{"if a;", "s = \"ab", "  cd\";", "endif;"};
    input.code = QStringList{"if a;", "s =    ", "     ;", "endif;"}; // as the reader blanks the string token
    input.stringLines = {2};
    EXPECT_EQ(formatSourceLines(input, {}), QStringLiteral("if a;\n    s = \"ab\n  cd\";\nendif;"));
}

TEST(FormatRules, SelectionLevelFromTheLineAbove)
{
    const FormatOptions blanks{false, 4};
    EXPECT_EQ(formatStartLevel("proc (1) = f(x);", blanks), 1);
    EXPECT_EQ(formatStartLevel("proc(1)=f(x);", blanks), 0) << "the first word is not cut at the parenthesis";
    EXPECT_EQ(formatStartLevel("        x = 1;", blanks), 2);
    EXPECT_EQ(formatStartLevel("\t\tif x;", FormatOptions{true, 4}), 3);
    EXPECT_EQ(formatStartLevel("  x;", FormatOptions{false, 0}), 2) << "a tab size below 1 counts as 1";
    EXPECT_EQ(formatIndentUnit(FormatOptions{false, -3}), QStringLiteral(" "));
    EXPECT_EQ(format("x;\ny;", 1, true), QStringLiteral("    x;\n    y;\n"));
    EXPECT_EQ(format("x;", 1, false, FormatOptions{true, 4}), QStringLiteral("\tx;"));
}

// The lines after the edits, applied in order as the document applies them.
QStringList applied(QStringList lines, const CommentToggle& toggle)
{
    for (const TextEdit& e : toggle.edits) lines[e.line].replace(e.index, e.remove, e.insert);
    return lines;
}

TEST(CommentToggle, LineCommentsOnNonBlankLinesAndBack)
{
    const QStringList lines{"a;", "", "b;"};
    const CommentToggle on = toggleComment(lines, {0, 0, 2, 2}, false);
    const QStringList commented = applied(lines, on);
    EXPECT_EQ(commented, (QStringList{"//a;", "", "//b;"}));
    EXPECT_TRUE(on.select);
    EXPECT_EQ(on.selection.fromIndex, 0);
    EXPECT_EQ(on.selection.toIndex, 4);
    const CommentToggle off = toggleComment(commented, on.selection, false);
    EXPECT_EQ(applied(commented, off), lines);
    EXPECT_EQ(off.selection.toIndex, 2);
}

TEST(CommentToggle, CaretLineOnly)
{
    struct Case {
        QString line;
        QString toggled;
    };
    for (const Case& c : {Case{"    // x;", "     x;"}, Case{"x; // y", "//x; // y"}, Case{"   ", "   "}}) {
        const QStringList lines{c.line, "next;"};
        const CommentToggle t = toggleComment(lines, {0, 2, 0, 2}, true);
        EXPECT_EQ(applied(lines, t).first(), c.toggled) << c.line.toStdString();
        EXPECT_FALSE(t.select);
        EXPECT_EQ(t.caretLine, 1) << "the caret walks down";
    }
    EXPECT_EQ(toggleComment({"a;", "b;"}, {1, 0, 1, 0}, true).caretLine, -1) << "the last line keeps the caret";
}

TEST(CommentToggle, BlockCommentInsideALineAndBack)
{
    const QStringList lines{"a = b + c;"};
    const CommentToggle on = toggleComment(lines, {0, 4, 0, 5}, false);
    const QStringList commented = applied(lines, on);
    EXPECT_EQ(commented.first(), QStringLiteral("a = /*b*/ + c;"));
    EXPECT_EQ(commented.first().mid(on.selection.fromIndex, on.selection.toIndex - on.selection.fromIndex),
              QStringLiteral("/*b*/"));
    const CommentToggle off = toggleComment(commented, on.selection, false);
    EXPECT_EQ(applied(commented, off), lines);
    EXPECT_EQ(off.selection.fromIndex, 4);
    EXPECT_EQ(off.selection.toIndex, 5);
    const CommentToggle inner = toggleComment(commented, {0, 6, 0, 7}, false);
    EXPECT_EQ(applied(commented, inner), lines) << "the marks just around the selection come off too";
}

TEST(CommentToggle, SelectionEndingAtALineStartLeavesThatLineOut)
{
    const QStringList lines{"a;", "b;", "c;"};
    EXPECT_EQ(applied(lines, toggleComment(lines, {0, 0, 2, 0}, false)), (QStringList{"//a;", "//b;", "c;"}));
}

} // namespace
