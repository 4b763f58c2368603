// The lexer object: its properties, tables and settings, and its styles and folds on a real editor.
// Not the lexing rules, which lexerorvex_test.cpp covers on plain documents.
#include <gtest/gtest.h>

#include <Qsci/qscilexercpp.h>
#include <Qsci/qsciscintilla.h>

#include <QSettings>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "codeedit/lexer/lexerstylequery.h"
#include "codeedit/lexer/qscilexerorvex.h"

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

// Returns the properties the lexer announces, in the order sent. The connection has to stand
// before refreshProperties runs, because a signal does not reach slots connected later. Names and
// values are copied into strings, so the pointers need not outlive the signal.
Sent refreshed(QsciLexerORVEX& lexer)
{
    Sent sent;
    QObject::connect(&lexer, &QsciLexer::propertyChanged,
                     [&sent](const char* name, const char* value) { sent.emplace_back(name, value); });
    lexer.refreshProperties();
    return sent;
}

TEST(QsciLexerOrvex, NewObjectSendsItsElevenProperties)
{
    QsciLexerORVEX lexer;
    const Sent expected = {{"fold.at.else", "0"},
                           {"fold.comment", "0"},
                           {"fold.compact", "1"},
                           {"fold.preprocessor", "1"},
                           {"styling.within.preprocessor", "0"},
                           {"lexer.orvex.allow.dollars", "0"},
                           {"lexer.orvex.triplequoted.strings", "0"},
                           {"lexer.orvex.hashquoted.strings", "0"},
                           {"lexer.orvex.backquoted.strings", "0"},
                           {"lexer.orvex.escape.sequence", "0"},
                           {"lexer.orvex.verbatim.strings.allow.escapes", "0"}};
    // Compares order as well as values, so moving a property within the sequence fails too.
    EXPECT_EQ(refreshed(lexer), expected);
}

TEST(QsciLexerOrvex, Tables)
{
    QsciLexerORVEX lexer;
    EXPECT_STREQ(lexer.language(), "ORVEX");
    EXPECT_STREQ(lexer.lexer(), "orvex");
    // The sets count from 1 here and from 0 in the core: set 1 holds the core's list 0 and set 3
    // its list 2.
    EXPECT_EQ(lexer.keywords(2), nullptr);
    // One blank after each of the 114 words. Set 3 has no final blank, so splitting it gives
    // exactly its 62 words and no empty piece.
    EXPECT_EQ(QByteArray(lexer.keywords(1)).count(' '), 114); // with the final blank
    EXPECT_TRUE(QByteArray(lexer.keywords(1)).startsWith("and bool break "));
    EXPECT_EQ(QByteArray(lexer.keywords(3)).split(' ').size(), 62);
    EXPECT_EQ(lexer.description(27), QStringLiteral("Escape sequence"));
    // Numbers from 64 up are the inactive twins: 92 is 28 + 64, and below 76 is 12 + 64, 74 is 10
    // + 64 and 86 is 22 + 64.
    EXPECT_EQ(lexer.description(92), QStringLiteral("Inactive @ style ORVEX comment"));
    // A number without a style gives an empty description.
    EXPECT_EQ(lexer.description(29), QString());
    // The qualified call goes past the override to the base class, which shows that these two
    // styles have no colour of their own.
    EXPECT_EQ(lexer.defaultColor(27), lexer.QsciLexer::defaultColor(27));
    EXPECT_EQ(lexer.defaultColor(92), lexer.QsciLexer::defaultColor(92));
    EXPECT_EQ(lexer.defaultColor(28), QColor(0, 127, 0));
    EXPECT_EQ(lexer.defaultFont(92).family(), QStringLiteral("Comic Sans MS"));
    EXPECT_EQ(lexer.defaultFont(92).pointSize(), 9);
    EXPECT_EQ(lexer.defaultFont(76).family(), QStringLiteral("Courier New"));
    EXPECT_TRUE(lexer.defaultFont(74).bold());
    EXPECT_EQ(lexer.defaultPaper(22), QColor(231, 255, 215));
    EXPECT_TRUE(lexer.defaultEolFill(86));
    EXPECT_FALSE(lexer.defaultEolFill(6));
    // Starts at a value that is no style, so the check below proves that blockStart wrote through
    // the pointer.
    int style = -1;
    EXPECT_STREQ(lexer.blockStart(&style), "if do for proc while threadbegin threadfor");
    EXPECT_EQ(style, 5);
    EXPECT_EQ(lexer.braceStyle(), 10);
    EXPECT_FALSE(lexer.caseSensitive());
    EXPECT_EQ(lexer.autoCompletionWordSeparators(), (QStringList{".", "->"}));
}

TEST(QsciLexerOrvex, StyleQueriesOnlyForTheLanguage)
{
    QsciLexerORVEX lexer;
    QsciLexerCPP other;
    EXPECT_TRUE(lexerIsCommentStyle(&lexer, 28));
    // 65 is 1 + 64, and 70 below is 6 + 64.
    EXPECT_FALSE(lexerIsCommentStyle(&lexer, 65)); // an inactive comment is not a comment style
    EXPECT_TRUE(lexerIsStringStyle(&lexer, 12));
    EXPECT_FALSE(lexerIsStringStyle(&lexer, 70));
    // In the C++ lexer 1 is a comment and 6 a string, yet the answer is false: the numbers count
    // only together with this language's lexer.
    EXPECT_FALSE(lexerIsCommentStyle(&other, 1));
    EXPECT_FALSE(lexerIsStringStyle(&other, 6));
    EXPECT_FALSE(lexerIsCommentStyle(nullptr, 1));
}

TEST(QsciLexerOrvex, SettingsRoundTrip)
{
    QTemporaryDir dir;
    // An ini file in a temporary directory keeps the test away from the user's own settings.
    QSettings qs(dir.filePath("lexer.ini"), QSettings::IniFormat);
    QsciLexerORVEX fresh;
    // Nothing is stored yet, so the object has to keep its defaults.
    fresh.readSettings(qs, "Editor"); // false: no style keys stored either
    EXPECT_FALSE(fresh.propertyValue(QsciLexerORVEX::DollarsAllowed));
    EXPECT_TRUE(fresh.propertyValue(QsciLexerORVEX::FoldCompact));

    QsciLexerORVEX changed;
    changed.setFoldAtElse(true);
    changed.setFoldCompact(false);
    ASSERT_TRUE(changed.writeSettings(qs, "Editor"));
    // Changes the stored value directly instead of through a setter. The key is looked up among
    // those just written, and the spelled-out path serves only if none contains "dollars".
    qs.setValue(qs.allKeys().filter("dollars").value(0, "Editor/properties/dollars"), true);
    QsciLexerORVEX read;
    ASSERT_TRUE(read.readSettings(qs, "Editor"));
    EXPECT_TRUE(read.propertyValue(QsciLexerORVEX::FoldAtElse));
    EXPECT_FALSE(read.propertyValue(QsciLexerORVEX::FoldCompact));
    EXPECT_TRUE(read.propertyValue(QsciLexerORVEX::DollarsAllowed));
    // Was not touched, so its default true has to survive the writing and reading.
    EXPECT_TRUE(read.propertyValue(QsciLexerORVEX::FoldPreprocessor));
}

// Takes a byte position. The test texts are plain ASCII, so an index into the QString is the same
// number.
int styleAt(QsciScintilla& e, int pos) { return int(e.SendScintilla(QsciScintilla::SCI_GETSTYLEAT, pos)); }

// An end of -1 means the end of the document. This styles at once, where the editor would
// otherwise wait until it has to draw.
void styleAll(QsciScintilla& e) { e.SendScintilla(QsciScintilla::SCI_COLOURISE, 0, -1); }

TEST(QsciLexerOrvex, StylesAndFoldsAnEditor)
{
    QsciScintilla editor;
    // The editor is the parent and deletes the lexer with itself.
    auto* lexer = new QsciLexerORVEX(&editor);
    editor.setLexer(lexer);
    const QString text = QStringLiteral("proc f(x);\n  y = a @ note @ + b;\n  retp(y);\nendp;\n#define X 1\n");
    editor.setText(text);
    styleAll(editor);
    const int second = text.indexOf("y =");
    EXPECT_EQ(styleAt(editor, 0), 5);                        // proc
    EXPECT_EQ(styleAt(editor, text.indexOf('@')), 28);
    EXPECT_EQ(styleAt(editor, text.indexOf('+')), 10);
    EXPECT_EQ(styleAt(editor, text.indexOf("b;")), 11);
    EXPECT_EQ(styleAt(editor, second), 11);
    const int x = text.indexOf("X 1");
    EXPECT_EQ(styleAt(editor, x), 9);
    const int level0 = int(editor.SendScintilla(QsciScintilla::SCI_GETFOLDLEVEL, 0));
    // The proc line opens a fold, so its level carries the header flag.
    EXPECT_TRUE(level0 & QsciScintilla::SC_FOLDLEVELHEADERFLAG);

    lexer->setStylePreprocessor(true); // fed to the core, which restyles
    styleAll(editor);
    // The same X that was part of the directive in style 9 is now an identifier.
    EXPECT_EQ(styleAt(editor, x), 11);

    editor.setText(QStringLiteral("x = 1;\n"));
    styleAll(editor);
    // Position 4 is the digit 1; its number style shows that the lexer goes on working after the
    // text was replaced.
    EXPECT_EQ(styleAt(editor, 4), 4);
}

} // namespace
