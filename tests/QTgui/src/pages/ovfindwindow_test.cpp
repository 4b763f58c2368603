// The find and replace bar around a real editor: search as you type, a search inside a selection,
// replacing, the find-only bar and the keys of the drawer.
// Not the page framework's Ctrl+F: the tests open the bar as that shortcut does.
#include "pages/ovfindwindow.h"
#include "pages/pageinterfaces.h"

#include "codeedit/abstractqsciscintilla.h"
#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

constexpr int kViewWaitMs = 30000; // generous: an update from the event loop, on a loaded machine

class StatusWindow : public QObject, public MainWindowInterface
{
    Q_OBJECT
    Q_INTERFACES(MainWindowInterface)

public:
    QString last;
    void globalStatusMsg(const QString& text, int) override { last = text; }
    void clearOrvexPageErrorList() override {}
    void updateOrvexPageErrorViews() override {}
    void setPageActionEnabled(int, bool) override {}
    void editMainFile(const QString&) override {}
    void debugMainFile(const QString&, bool) override {}
    QString workingDirectoryText() const override { return QString(); }
    void closeMainWindow() override {}
};

class Browser : public QObject, public SearchBrowserInterface
{
    Q_OBJECT
    Q_INTERFACES(SearchBrowserInterface)

public:
    int hidden = 0;
    void hideBrowser() override { ++hidden; }
};

// Filed once for the process: the registry keeps what it is given.
StatusWindow& statusWindow()
{
    static StatusWindow* window = [] {
        auto* w = new StatusWindow;
        registerObject(w);
        return w;
    }();
    return *window;
}

Browser& browser()
{
    static Browser* b = [] {
        auto* found = new Browser;
        registerObject(found);
        return found;
    }();
    return *b;
}

class FindWindowTest : public ::testing::Test
{
protected:
    void open(const QString& text, bool findOnly = false)
    {
        editor = new AbstractQsciScintilla;
        editor->setText(text);
        window = std::make_unique<OVFindWindow>(editor, findOnly);
        window->resize(700, 400);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        findField = window->findChild<QLineEdit*>(QStringLiteral("findField"));
        replaceField = window->findChild<QLineEdit*>(QStringLiteral("replaceField"));
        statusWindow().last.clear();
    }

    QPair<int, int> selection() const
    {
        return {int(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART)),
                int(editor->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND))};
    }

    bool marked(int indicator, int line, int index) const
    {
        return editor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, indicator,
                                     editor->positionFromLineIndex(line, index)) != 0;
    }

    bool anyMarked(int indicator) const
    {
        const long end = editor->SendScintilla(QsciScintilla::SCI_INDICATOREND, indicator, 0L);
        return editor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, indicator, 0L) != 0
            || (end > 0 && end < editor->length());
    }

    QPair<int, int> caret() const
    {
        int line = -1, index = -1;
        editor->getCursorPosition(&line, &index);
        return {line, index};
    }

    AbstractQsciScintilla* editor = nullptr; // the window's splitter owns it
    std::unique_ptr<OVFindWindow> window;
    QLineEdit* findField = nullptr;
    QLineEdit* replaceField = nullptr;
};

TEST_F(FindWindowTest, TypingOrDeletingAtTheMatchEndSearchesFromItsStart)
{
    open(QStringLiteral("alpha alpha\n\n"));
    editor->setCursorPosition(1, 0);
    window->showFindAction(); // an empty line: no seed
    QTest::keyClicks(findField, QStringLiteral("alp"));
    EXPECT_EQ(selection(), qMakePair(0, 3));
    QTest::keyClick(findField, Qt::Key_H);
    EXPECT_EQ(selection(), qMakePair(0, 4)) << "the match grows in place";
    QTest::keyClick(findField, Qt::Key_Backspace);
    EXPECT_EQ(selection(), qMakePair(0, 3)) << "and shrinks in place";
    QTest::keyClick(findField, Qt::Key_Return);
    EXPECT_EQ(selection(), qMakePair(6, 9));
}

TEST_F(FindWindowTest, SearchInsideThreeLineSelectionAndEscapeClearsIndicators)
{
    open(QStringLiteral("x0\nx1\nx2\nx3\nx4\n"));
    editor->setSelection(1, 0, 3, 2);
    window->showFindAction();
    EXPECT_FALSE(editor->hasSelectedText());
    EXPECT_TRUE(marked(AbstractQsciScintilla::IndicatorFindHighlight, 2, 0));
    EXPECT_FALSE(marked(AbstractQsciScintilla::IndicatorFindHighlight, 0, 1));
    EXPECT_FALSE(marked(AbstractQsciScintilla::IndicatorFindHighlight, 4, 0));

    QTest::keyClicks(findField, QStringLiteral("x"));
    QList<int> found;
    for (int step = 0; step < 4; ++step) {
        int line = -1, index = -1;
        editor->lineIndexFromPosition(selection().first, &line, &index);
        found << line;
        window->findNextAction();
    }
    EXPECT_EQ(found, (QList<int>{1, 2, 3, 1})) << "wraps inside the range";
    // The view highlights the visible matches when it next updates.
    EXPECT_TRUE(QTest::qWaitFor([&] { return marked(AbstractQsciScintilla::IndicatorFindMatch, 2, 0); }, kViewWaitMs));
    EXPECT_FALSE(marked(AbstractQsciScintilla::IndicatorFindMatch, 0, 0)) << "outside the range";

    QTest::keyClick(findField, Qt::Key_Escape);
    EXPECT_FALSE(anyMarked(AbstractQsciScintilla::IndicatorFindHighlight));
    EXPECT_FALSE(anyMarked(AbstractQsciScintilla::IndicatorFindMatch));
    const int before = browser().hidden;
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(browser().hidden, before + 1) << "a hidden drawer hides the search in files instead";
}

TEST_F(FindWindowTest, ReplaceAllOfAbsentTextReportsZeroAndKeepsCaret)
{
    open(QStringLiteral("foo bar foo\n"));
    window->showFindAction();
    findField->setText(QStringLiteral("zzz"));
    replaceField->setText(QStringLiteral("q"));
    editor->setCursorPosition(0, 5);
    window->replaceAllAction();
    EXPECT_EQ(statusWindow().last, QStringLiteral("Replaced 0 occurrences."));
    EXPECT_EQ(editor->text(), QStringLiteral("foo bar foo\n"));
    EXPECT_EQ(caret(), qMakePair(0, 5));
}

TEST_F(FindWindowTest, ReplaceAllIsUndoneInOneStep)
{
    const QString original = QStringLiteral("foo bar foo\nfoofoo\n");
    open(original);
    window->showFindAction();
    findField->setText(QStringLiteral("foo"));
    replaceField->setText(QStringLiteral("foox"));
    editor->setCursorPosition(0, 5);
    window->replaceAllAction();
    EXPECT_EQ(editor->text(), QStringLiteral("foox bar foox\nfooxfoox\n"));
    EXPECT_EQ(statusWindow().last, QStringLiteral("Replaced 4 occurrences."));
    EXPECT_EQ(caret(), qMakePair(0, 5));
    editor->undo();
    EXPECT_EQ(editor->text(), original);
}

TEST_F(FindWindowTest, ReplaceFollowsMatchCase)
{
    open(QStringLiteral("ALPHA beta\n"));
    window->showFindAction();
    findField->setText(QStringLiteral("alpha"));
    replaceField->setText(QStringLiteral("omega"));
    editor->setSelection(0, 0, 0, 5);
    window->replaceCurrentAction();
    EXPECT_EQ(editor->text(), QStringLiteral("omega beta\n"));

    editor->setText(QStringLiteral("ALPHA beta\n"));
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Match Case"))
            box->click();
    editor->setSelection(0, 0, 0, 5);
    window->replaceCurrentAction();
    EXPECT_EQ(editor->text(), QStringLiteral("ALPHA beta\n"));
}

TEST_F(FindWindowTest, ReturnInReplaceFieldReplacesAndSteps)
{
    open(QStringLiteral("a1 a2 a3\n\n"));
    editor->setCursorPosition(1, 0);
    window->showFindAction();
    findField->setText(QStringLiteral("a"));
    replaceField->setText(QStringLiteral("aa"));
    EXPECT_EQ(selection(), qMakePair(0, 1));
    QTest::keyClick(replaceField, Qt::Key_Return);
    EXPECT_EQ(editor->text(), QStringLiteral("aa1 a2 a3\n\n"));
    EXPECT_EQ(selection(), qMakePair(4, 5)) << "the next match after the replacement";
    QTest::keyClick(replaceField, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("aa1 aa2 a3\n\n"));
    EXPECT_EQ(selection(), qMakePair(1, 2)) << "backward from the replacement";
}

TEST_F(FindWindowTest, FindOnlyBarHasNoReplaceRowAndIsAtMost30PixelsHigh)
{
    open(QStringLiteral("text\n"), true);
    window->showFindAction();
    EXPECT_EQ(replaceField, nullptr);
    EXPECT_TRUE(window->findChildren<QPushButton*>().isEmpty());
    auto* drawer = window->findChild<QWidget*>(QStringLiteral("findDrawer"));
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isVisible());
    // The splitter places the shown drawer below the editor when its layout next runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drawer->y() > 0; }, kViewWaitMs));
    EXPECT_LE(drawer->height(), OVFindWindow::FindOnlyDrawerHeight);
}

} // namespace

#include "ovfindwindow_test.moc"
