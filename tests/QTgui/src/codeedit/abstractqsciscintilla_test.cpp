// The editor base on a real offscreen editor: the completion policy, parse waits, caret helpers, the API
// entries and the component facilities it adds. Not the word rules themselves (editorwords_test.cpp).
#include <gtest/gtest.h>

#include "codeedit/abstractqsciscintilla.h"
#include "codeedit/apiwords.h"
#include "codeedit/lexer/qscilexerorvex.h"
#include "execution/commandaction.h"

#include <Qsci/qsciapis.h>

#include "preferences/preferencesdata.h"

#include <QApplication>
#include <QInputDialog>
#include <QSignalSpy>
#include <QTest>

#include <utility>

namespace {

// The policy's inputs without the preference store; the wait is ended by the test instead of the clock.
class Editor : public AbstractQsciScintilla
{
public:
    bool manual = false;
    AutoCompletionSource source = AcsDocument;

    Editor()
    {
        CommandAction::instance()->startingUp = false;
        setLexer(lexerObject = new QsciLexerORVEX(this));
        setAutoCompletionThreshold(2);
        connect(this, &AbstractQsciScintilla::readyToUpdate, this, &Editor::showAutocomplete);
        resize(600, 400);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    }
    bool isAutocompleteManual() override { return manual; }
    int mapAutocompletionSource(const int&) override { return source; }

    QTimer& parseTimer() { return sharedState->parseTimer; }
    // The quiet time is over: what the timer's expiry does.
    void endWait()
    {
        ASSERT_TRUE(parseTimer().isActive());
        parseTimer().stop();
        EXPECT_TRUE(QMetaObject::invokeMethod(this, "parserFinished"));
    }
    void type(const char* keys) { QTest::keyClicks(this, QString::fromLatin1(keys)); }
    void caretToEnd() { moveCaret(lines() - 1, int(text(lines() - 1).size())); }
    // The component reports caret moves when it next paints.
    void moveCaret(int line, int index)
    {
        setCursorPosition(line, index);
        viewport()->repaint();
        QCoreApplication::processEvents();
    }

    QsciLexerORVEX* lexerObject;
};

} // namespace

TEST(AbstractQsciScintilla, CompletionListWaitsForQuietAndStaysAwayWhereItDoesNotBelong)
{
    struct Case {
        const char* name;
        const char* text; // the document; the caret goes to its end unless inside is set
        const char* keys;
        bool manual;
        bool inside;
        bool backspace;
        bool shown;
    };
    const Case cases[] = {
        {"after a word of enough characters", "alphabet = 1;\n", "alp", false, false, false, true},
        {"inside a word", "alphabet = 1;\nalpx", "lp", false, true, false, false},
        {"after a deletion", "alphabet = 1;\n", "alph", false, false, true, false},
        {"in manual mode", "alphabet = 1;\n", "alp", true, false, false, false},
        {"in a comment", "alphabet = 1;\n// ", "alp", false, false, false, false},
    };
    for (const Case& c : cases) {
        Editor e;
        e.manual = c.manual;
        e.setText(QString::fromLatin1(c.text));
        e.caretToEnd();
        if (c.inside) e.moveCaret(1, 3);
        e.type(c.keys);
        if (c.backspace) QTest::keyClick(&e, Qt::Key_Backspace);
        EXPECT_FALSE(e.isListActive()) << c.name << ": no list while typing";
        EXPECT_EQ(e.parseTimer().interval(), AbstractQsciScintilla::ParseDelayMs) << c.name;
        e.endWait();
        EXPECT_EQ(e.isListActive(), c.shown) << c.name;
    }
}

TEST(AbstractQsciScintilla, AnAcceptedEntrySuppressesTheNextList)
{
    Editor e;
    e.setText("alphabet = 1;\n");
    e.caretToEnd();
    e.type("alp");
    e.endWait();
    ASSERT_TRUE(e.isListActive());
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(e.text(1), QStringLiteral("alphabet"));
    EXPECT_TRUE(e.state().suppressAutocomplete);
    e.type("x");
    e.endWait();
    EXPECT_FALSE(e.isListActive());
    EXPECT_FALSE(e.state().suppressAutocomplete); // the wait's end lifts it
}

TEST(AbstractQsciScintilla, MemberSeparatorsOpenTheListAtOnce)
{
    for (const char* keys : {"s.", "s->"}) {
        Editor e;
        e.setText("s.alpha = 1; s->beta = 2;\n");
        e.caretToEnd();
        e.type(keys);
        EXPECT_TRUE(e.isListActive()) << keys;
        e.cancelList();
    }
    Editor manual;
    manual.manual = true;
    manual.setText("s.alpha = 1;\n");
    manual.caretToEnd();
    manual.type("s.");
    EXPECT_FALSE(manual.isListActive());
}

TEST(AbstractQsciScintilla, ACaretMoveRestartsTheWaitWithoutAList)
{
    Editor e;
    e.setText("alphabet = 1;\nalp");
    e.caretToEnd();
    e.endWait(); // the wait of the text change, with its list
    e.cancelList();
    QSignalSpy ready(&e, &AbstractQsciScintilla::readyToUpdate);
    QSignalSpy starting(&e, &AbstractQsciScintilla::updatingParser);
    e.moveCaret(0, 2);
    e.moveCaret(1, 3);
    EXPECT_EQ(starting.count(), 2);
    EXPECT_TRUE(e.parseTimer().isActive());
    e.endWait();
    ASSERT_EQ(ready.count(), 1);
    EXPECT_FALSE(ready.at(0).at(0).toBool());
    EXPECT_FALSE(e.isListActive());
}

TEST(AbstractQsciScintilla, SplitViewsShareOneWait)
{
    Editor first;
    AbstractQsciScintilla second(&first);
    second.setDocument(first.document());
    second.setLexer(new QsciLexerORVEX(&second));
    QSignalSpy ready(&first, &AbstractQsciScintilla::readyToUpdate);
    second.setCursorPosition(0, 0);
    second.insert("x");
    first.endWait();
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(&first.state(), &second.state());
}

TEST(AbstractQsciScintilla, NoWaitsWithoutTheLanguageLexerOrOverTheSizeLimit)
{
    Editor e;
    e.parseTimer().stop();
    e.setParseSizeLimit(10);
    e.setText("0123456789ABC");
    EXPECT_FALSE(e.parseTimer().isActive());
    e.setParseSizeLimit(0);
    e.insert("x");
    EXPECT_TRUE(e.parseTimer().isActive());
    e.parseTimer().stop();
    e.setLexer(nullptr);
    e.insert("y");
    EXPECT_FALSE(e.parseTimer().isActive());
}

TEST(AbstractQsciScintilla, GoToLineCentresTheLine)
{
    Editor e;
    QStringList text;
    for (int i = 0; i < 1000; ++i) text << QStringLiteral("line %1").arg(i);
    e.setText(text.join('\n'));
    for (int h = 100; h < 2000 && e.SendScintilla(QsciScintilla::SCI_LINESONSCREEN) != 40; h += 1) e.resize(600, h);
    ASSERT_EQ(e.SendScintilla(QsciScintilla::SCI_LINESONSCREEN), 40);
    const struct {
        int line, first, caret;
    } cases[] = {{0, 0, 0}, {5000, 960, 999}, {100, 79, 99}, {1, 0, 0}}; // the component scrolls no further than 960
    for (const auto& c : cases) {
        e.goToLine(c.line);
        EXPECT_EQ(e.firstVisibleLine(), c.first) << c.line;
        EXPECT_EQ(e.currentLine(), c.caret) << c.line;
        int line = 0, index = -1;
        e.getCursorPosition(&line, &index);
        EXPECT_EQ(index, 0) << c.line;
    }
}

TEST(AbstractQsciScintilla, WordsAndExpressionsAtTheCaretAndThePointer)
{
    Editor e;
    e.setText("y = s.a[2].b + s.a[i].b;");
    e.setCursorPosition(0, 5); // on the first "."
    EXPECT_EQ(e.wordAtCursor(true), QStringLiteral("s.a[2].b"));
    EXPECT_EQ(e.wordAtCursor(false), QStringLiteral("s"));
    e.setCursorPosition(0, 24); // behind "b" at the end, on ";"
    EXPECT_EQ(e.wordAtCursor(false), QStringLiteral("b"));
    const auto pointAt = [&e](int position) {
        return QPoint(int(e.SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0, position)) + 1,
                      int(e.SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0, position)) + 1);
    };
    int line = -1, start = -1, index = -1;
    EXPECT_EQ(e.expressionAtPoint(pointAt(11), &line, &start, &index), QStringLiteral("s.a[2].b"));
    EXPECT_EQ(line, 0);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(index, 11);
    EXPECT_EQ(e.expressionAtPoint(pointAt(22), &line, &start, &index), QStringLiteral("s"));
}

TEST(AbstractQsciScintilla, ApiEntriesDropBuiltInNamesAndArePreparedOnlyWhenChanged)
{
    Editor e;
    auto* apis = new QsciAPIs(e.lexerObject);
    QSignalSpy keywords(&e, &AbstractQsciScintilla::keywordsUpdated);
    QSignalSpy prepared(apis, &QsciAPIs::apiPreparationStarted);
    QSignalSpy finished(apis, &QsciAPIs::apiPreparationFinished);
    const QStringList mine{"ABS?4 (x)", "myproc?4 (a, b)"};
    e.updateApiEntries(mine);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(prepared.count(), 1);
    const QStringList raw = AbstractQsciScintilla::rawApiEntries(apis);
    EXPECT_TRUE(raw.contains("myproc?4 (a, b)"));
    EXPECT_FALSE(raw.contains("ABS?4 (x)"));
    EXPECT_TRUE(raw.contains("abs?1 (x)"));
    EXPECT_EQ(raw.size(), apiWords().lines.size() + 1);
    EXPECT_TRUE(std::is_sorted(raw.begin(), raw.end()));
    e.updateApiEntries(mine);
    QCoreApplication::processEvents();
    EXPECT_EQ(prepared.count(), 1);
    EXPECT_EQ(keywords.count(), 2);
    e.updateApiEntries({"other?4"});
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(prepared.count(), 2);
}

// Replaced with no event delivered between, the first list's preparation is cancelled with its start
// and end events queued; the second list is the one prepared, once.
TEST(AbstractQsciScintilla, EntriesReplacedBeforeTheirPreparationEndsArePreparedOnce)
{
    Editor e;
    auto* apis = new QsciAPIs(e.lexerObject);
    QSignalSpy started(apis, &QsciAPIs::apiPreparationStarted);
    QSignalSpy finished(apis, &QsciAPIs::apiPreparationFinished);
    QSignalSpy cancelled(apis, &QsciAPIs::apiPreparationCancelled);
    e.updateApiEntries({"zqfirst?4"});
    e.updateApiEntries({"zqsecond?4"});
    ASSERT_TRUE(finished.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(cancelled.count(), 0);
    for (const auto& [prefix, offered] : {std::pair{"zqs", true}, {"zqf", false}}) {
        QStringList list;
        apis->updateAutoCompletionList({QString::fromLatin1(prefix)}, list);
        EXPECT_EQ(!list.isEmpty(), offered) << prefix << ": " << list.join(' ').toStdString();
    }
}

TEST(AbstractQsciScintilla, DocumentCompletionLeavesOutTheExcludedWords)
{
    Editor e;
    e.setText("alphabet = alpine + alpaca;\n");
    e.setAutoCompletionExcludedWords({"alpine"});
    EXPECT_EQ(e.documentWords("alp"), (QStringList{"alpaca", "alphabet"}));
    e.setText("s.alpha = s->beta + t.gamma;");
    EXPECT_EQ(e.documentWords("", "s"), (QStringList{"alpha", "beta"}));
}

TEST(AbstractQsciScintilla, TypedCharactersStillReachTheComponentAndKeyCommandsAreReported)
{
    Editor e;
    e.manual = true;
    e.setAutoIndent(true);
    e.setText("    x = 1;");
    e.caretToEnd();
    QTest::keyClick(&e, Qt::Key_Return);
    EXPECT_EQ(e.text(1), QStringLiteral("    ")); // the component's own indentation ran
    QSignalSpy shortcuts(&e, &AbstractQsciScintilla::SCN_SHORTCUTEXECUTED);
    e.type("a");
    EXPECT_EQ(shortcuts.count(), 0);
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(shortcuts.count(), 1);
    EXPECT_EQ(shortcuts.at(0).at(0).toInt(), int(Qt::Key_V));
    EXPECT_EQ(shortcuts.at(0).at(1).toInt(), int(Qt::ControlModifier));
}

TEST(AbstractQsciScintilla, OutputPositionAndUndoHelpers)
{
    Editor e;
    e.setText("ab\ncde");
    e.setOutputPosition(4);
    EXPECT_EQ(e.currentPosition(), 4);
    e.setSelection(0, 0, 1, 2);
    e.clearSelection();
    EXPECT_FALSE(e.hasSelectedText());
    e.moveOutputPositionToEnd();
    EXPECT_EQ(e.currentPosition(), e.length());
    e.setUndoCollection(false);
    EXPECT_FALSE(e.isUndoCollectionEnabled());
    e.insert("z");
    EXPECT_FALSE(e.isUndoAvailable());
    e.setUndoCollection(true);
    EXPECT_TRUE(e.isUndoCollectionEnabled());
}

TEST(AbstractQsciScintilla, ColoursAndFontsFollowThePreferences)
{
    PreferencesData& prefs = PreferencesData::instance();
    const QHash<int, QVariant> kept = prefs.values();
    prefs.setValue(PreferencesData::SrcColorKeywords, "#123456");
    prefs.setValue(PreferencesData::SrcColorComments, "#00aa00");
    prefs.setValue(PreferencesData::SrcColorBackground, "#202020");
    prefs.setValue(PreferencesData::SrcColorFunctionsBold, false);
    Editor e;
    e.applyColorPreferences();
    QsciLexerORVEX& lex = *e.lexerObject;
    EXPECT_EQ(lex.color(5), QColor("#123456"));
    for (int style : {1, 2, 3, 15, 28}) EXPECT_EQ(lex.color(style), QColor("#00aa00")) << style;
    EXPECT_EQ(lex.paper(0), QColor("#202020"));
    EXPECT_EQ(lex.paper(16), QColor("#202020"));
    const long caret = e.SendScintilla(QsciScintilla::SCI_GETCARETFORE); // 0xBBGGRR
    EXPECT_EQ(caret, 0xdfdfdf);
    EXPECT_EQ(lex.font(16).weight(), QFont::Normal);
    prefs.setValue(PreferencesData::SrcColorFunctionsBold, true);
    const QFont font("Monospace", 13);
    e.setEditorFont(font);
    EXPECT_EQ(lex.font(16).weight(), QFont::Bold);
    EXPECT_EQ(lex.font(5).pointSize(), 13);
    EXPECT_EQ(lex.font(5).weight(), QFont::Normal);
    prefs.setValues(kept);
}

TEST(AbstractQsciScintilla, UserModificationsAreReportedButNotUndoSteps)
{
    Editor e;
    QSignalSpy modified(&e, &AbstractQsciScintilla::userModification);
    e.type("ab");
    ASSERT_EQ(modified.count(), 2);
    EXPECT_TRUE(modified.at(0).at(0).toInt() & QsciScintilla::SC_MOD_INSERTTEXT);
    QTest::keyClick(&e, Qt::Key_Backspace);
    ASSERT_EQ(modified.count(), 3);
    EXPECT_TRUE(e.state().lastModificationType & QsciScintilla::SC_MOD_DELETETEXT);
    e.undo();
    EXPECT_EQ(modified.count(), 3);
}

// Sizes that are not positive fall back to 500 by 100; Qt keeps a text dialog at its own height.
TEST(TextInputDialog, ReturnsTheTextOnlyWhenAccepted)
{
    const struct {
        bool accept;
        int width, height;
        QSize expected;
    } cases[] = {{true, 640, 300, QSize(640, 300)}, {false, 0, -5, QSize(500, 100)}};
    for (const auto& [accept, width, height, expected] : cases) {
        QSize shown;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = dialog->size();
            EXPECT_EQ(dialog->textEchoMode(), QLineEdit::Password);
            EXPECT_EQ(dialog->textValue(), QStringLiteral("start"));
            dialog->setTextValue("typed");
            accept ? dialog->accept() : dialog->reject();
        });
        bool ok = !accept;
        const QString text =
            textInputDialog(nullptr, "Channel", "Token:", width, height, QLineEdit::Password, "start", &ok);
        EXPECT_EQ(ok, accept);
        EXPECT_EQ(text, accept ? QStringLiteral("typed") : QString());
        EXPECT_EQ(shown.width(), expected.width());
    }
}
