// The parse-warning, declaration and usage rules over hand-made token lists, and the error texts.
// Not the scanner: the document tests run the real one.
#include <gtest/gtest.h>

#include "editor/document/doctokens.h"

#include <QStringList>

namespace {

DocToken token(const char* text, int64_t kind, int64_t symbol, int64_t line, int64_t column, int64_t error = 0)
{
    const int64_t n = int64_t(qstrlen(text));
    return {true, QByteArray(text), kind, error, symbol, line, column, line, column + n};
}

DocSymbol local(const char* name, int64_t line, int64_t column, const char* owner = "f")
{
    return {QByteArray(name), SymbolKindLocal, line, column, QByteArray(owner)};
}

QString noText(int64_t) { return QString(); }

QStringList unusedNames(const DocScan& scan)
{
    QStringList names;
    for (const ParseMark& m : parseWarningMarks(scan, noText))
        if (m.marker == MarkerUnusedVariable) names << QStringLiteral("%1:%2").arg(m.startLine).arg(m.startColumn);
    return names;
}

TEST(ParseWarnings, UnusedLocals)
{
    struct Case {
        const char* name;
        DocScan scan;
        QStringList unused;
    };
    const Case cases[] = {
        {"OnlyAUsed",
         {{token("a", 5, 0, 2, 9), token("b", 5, 1, 2, 12), token("a", 5, 0, 3, 3)}, {local("a", 2, 9), local("b", 2, 12)}},
         {"2:12"}},
        {"UseBeforeTheDeclarationDoesNotCount", {{token("a", 5, 0, 1, 1), token("a", 5, 0, 2, 9)}, {local("a", 2, 9)}},
         {"2:9"}},
        {"VariableArgumentsNever", {{token("...", 5, 0, 2, 9)}, {local("...", 2, 9)}}, {}},
        {"SameNameInTwoProceduresIsTwoVariables",
         {{token("a", 5, 0, 2, 9), token("a", 5, 1, 6, 9), token("a", 5, 1, 7, 1)},
          {local("a", 2, 9, "f"), local("a", 6, 9, "g")}},
         {"2:9"}},
        {"OtherSymbolKindsAreNotLocals", {{token("f", 5, 0, 1, 1)}, {{"f", 30, 1, 1, "main"}}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(unusedNames(c.scan), c.unused) << c.name;
    const std::vector<ParseMark> marks = parseWarningMarks(cases[0].scan, noText);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].indicator, IndicatorUnusedVariable);
    EXPECT_EQ(marks[0].endColumn, 13) << "the name's length";
    EXPECT_EQ(marks[0].message, QStringLiteral("Unused variable"));
}

TEST(ParseWarnings, FlaggedTokens)
{
    DocScan scan{{token("x", 5, -1, 1, 31, 711), token("y", 5, -1, 1, 40, 1), token("z", 5, -1, 2, 1, 99999)}, {}};
    const std::vector<ParseMark> marks = parseWarningMarks(scan, interpreterErrorText);
    ASSERT_EQ(marks.size(), 2u) << "error number 1 is no mark";
    EXPECT_EQ(marks[0].marker, MarkerParseError);
    EXPECT_EQ(marks[0].message, QStringLiteral("<b>V0711</b>: THREADFOR: Broadcast LHS error"));
    EXPECT_TRUE(marks[1].message.isEmpty()) << "a number without a text: underline only";
    EXPECT_EQ(marks[1].indicator, IndicatorParseError);
    EXPECT_TRUE(interpreterErrorText(int64_t(1) << 40).isEmpty());
}

TEST(Usages, ByKindSymbolOrName)
{
    const DocScan scan{{token("b", 5, 0, 2, 8), token("B", 5, 0, 3, 2), token("b", 5, 1, 9, 8), token("f", 30, -1, 1, 6),
                        token("F", 30, -1, 5, 1), token("b", 22, -1, 4, 1)},
                       {local("b", 2, 8), local("b", 9, 8, "g")}};
    const auto decode = [](const QByteArray& t) { return QString::fromLatin1(t); };
    EXPECT_EQ(tokenUsages(scan, 0, decode), (std::vector<int>{0, 1})) << "the same symbol record, any case";
    EXPECT_EQ(tokenUsages(scan, 3, decode), (std::vector<int>{3, 4})) << "kind 30 by name alone";
    EXPECT_TRUE(tokenUsages(scan, 9, decode).empty());
    const auto positionOf = [](int64_t line, int64_t column) { return int(line * 100 + column); };
    EXPECT_EQ(declarationAt(scan, 303, positionOf), 1);
    EXPECT_EQ(declarationAt(scan, 401, positionOf), -1) << "kind 22 declares nothing";
}

} // namespace
