// The command page over an interpreter started in the test process: its keys by interpreter state,
// the type-ahead and input answer, the history kept by the executor, browsing and prefix search,
// the saved history and the settings reset; the key-code table. Not the output widget's own rules.
#include "command/commandkeys.h"
#include "command/commandmode.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"

#include "common/appsettings.h"
#include "framework/objectregistry.h"
#include "framework/utils/theme/theme.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QStatusBar>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// A limit for failing tests only: qWaitFor returns as soon as its condition holds, so a passing
// test does not wait this long.
constexpr int RUN_TIMEOUT_MS = 60000;

// One row of the key table. The name is printed with a failed check, which is how a failing row is
// found, since a single loop runs them all.
struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int code;
};

// A key's code depends on its modifiers: Q gives 'Q' only with Shift, and Control with Z gives 26,
// the letter's place in the alphabet. A combination that has no entry falls back to the low 16
// bits of the Qt key: F11 is 0x0100003a in Qt, so it gives 0x3a, and Alt with Escape (0x01000000)
// gives 0. Control and Shift held together count as neither, so B gives the plain 'b'.
const KeyCase kKeyCases[] = {
    {"letter", Qt::Key_A, Qt::NoModifier, 'a'},
    {"capital", Qt::Key_Q, Qt::ShiftModifier, 'Q'},
    {"control letter", Qt::Key_Z, Qt::ControlModifier, 26},
    {"alt letter", Qt::Key_M, Qt::AltModifier, 1050},
    {"alt zero", Qt::Key_0, Qt::AltModifier, 1129},
    {"control minus", Qt::Key_Minus, Qt::ControlModifier, 31},
    {"control bracket", Qt::Key_BracketRight, Qt::ControlModifier, 29},
    {"alt bracket is its key", Qt::Key_BracketLeft, Qt::AltModifier, Qt::Key_BracketLeft},
    {"F1", Qt::Key_F1, Qt::NoModifier, 1059},
    {"shift F10", Qt::Key_F10, Qt::ShiftModifier, 1093},
    {"control return", Qt::Key_Return, Qt::ControlModifier, 10},
    {"control home", Qt::Key_Home, Qt::ControlModifier, 1119},
    {"control page up", Qt::Key_PageUp, Qt::ControlModifier, 1132},
    {"alt escape is its key", Qt::Key_Escape, Qt::AltModifier, Qt::Key_Escape & 0xffff},
    {"control print", Qt::Key_Print, Qt::ControlModifier, 1114},
    {"control shift follows no modifier", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, 'b'},
    {"unlisted key", Qt::Key_F11, Qt::NoModifier, Qt::Key_F11 & 0xffff},
};

TEST(CommandKeys, TheTableGivesEachKeyItsCode)
{
    for (const KeyCase& c : kKeyCases)
        EXPECT_EQ(commandKeyCode(c.key, c.modifiers), c.code) << c.name;
}

// The page, its output widget and the interpreter are shared by the tests, so what a test leaves
// in them is visible to the next one until SetUp clears it. Only the working folder belongs to a
// single test.
class CommandPageTest : public testing::Test
{
protected:
    // GoogleTest calls this once per suite, and SavedHistoryTest inherits it, so it runs again for
    // that suite. The static pointer is what stops a second page and a second interpreter start.
    static void SetUpTestSuite()
    {
        if (page)
            return; // one page and one interpreter for every suite of the binary
        // Set ahead of the page and the interpreter start, so both find this value in the
        // environment.
        qputenv("ORVEXHOME25", ORVEX_TEST_HOME);
        // A theme that is already current is kept. The default one is loaded before the page is
        // built, so that the page is never constructed without a theme.
        if (!Utils::currentTheme())
            Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
        page = new CommandPage; // lives to the end: the executor and the registry keep it
        registerObject(page);
        page->programDock()->setWidget(page->programFindWindow());
        page->resize(800, 600);
        page->show();
        // The executor gets its output before the interpreter starts, so that there is a widget to
        // write to from the first moment.
        CommandAction::instance()->output = page->programOutput();
        ASSERT_EQ(CommandAction::instance()->startInterpreter(), 0);
    }

    // Brings the shared page back to a known state: own folder, empty output, no history, no
    // waiting keys. The history is cleared because several tests compare the complete list, and
    // focus goes to the output widget because the key helpers send their events there.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(folder.path());
        output()->reset();
        page->deleteAllHistoryItems();
        page->setTypeAhead(QString());
        QApplication::setActiveWindow(page);
        output()->setFocus();
    }

    static OVProgramOutput* output() { return page->programOutput(); }

    // Keeps the event loop running while it waits, so timers and queued calls of the page and the
    // executor go on. Returns false on timeout, so callers wrap it in ASSERT_TRUE.
    static bool waitForMode(OrvexMode mode)
    {
        return QTest::qWaitFor([mode] { return CommandAction::instance()->mode() == mode; }, RUN_TIMEOUT_MS);
    }
    // Bypasses the keyboard and hands the command to the executor directly. The condition is
    // tested before any waiting, so a command that has already finished when execute returns costs
    // no delay.
    static bool run(const QString& command)
    {
        CommandAction::instance()->execute(command);
        return waitForMode(OrvexIdle);
    }
    static void type(const QString& text) { QTest::keyClicks(output(), text); }
    static void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(output(), Qt::Key(k), mods); }
    static QString input() { return output()->inputText(false); }

    static CommandPage* page;
    // GoogleTest builds a new fixture object for each test, so this folder is new each time and is
    // removed with the object.
    QTemporaryDir folder;
};

CommandPage* CommandPageTest::page = nullptr;

// The two lines are one input: the shifted Return adds a line end without running anything, and
// the plain one runs both lines, which then make a single history entry.
TEST_F(CommandPageTest, ReturnRunsTheInputAndAShiftedReturnBreaksTheLine)
{
    type(QStringLiteral("x = 1;"));
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input(), QStringLiteral("x = 1;\n"));
    type(QStringLiteral("print x+1;"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitForMode(OrvexIdle));
    // Neither typed line holds a 2, so it can only come from the printed result of x+1.
    EXPECT_TRUE(output()->text().contains(QLatin1String("2")));
    EXPECT_EQ(page->commandHistory(), QStringList{"x = 1;\nprint x+1;"});
}

TEST_F(CommandPageTest, ReturnInsideEarlierOutputOnlyMovesTheCaret)
{
    ASSERT_TRUE(run(QStringLiteral("print \"one\"; print \"two\";")));
    const int prompt = output()->promptLineNumber();
    ASSERT_GT(prompt, 0);
    output()->setCursorPosition(0, 1);
    key(Qt::Key_Return);
    EXPECT_EQ(CommandAction::instance()->mode(), OrvexIdle);
    int line = 0, index = 0;
    output()->getCursorPosition(&line, &index);
    EXPECT_GE(line, prompt);
    EXPECT_EQ(page->commandHistory().size(), 1);
    EXPECT_TRUE(output()->text(0).startsWith(QLatin1String("print")) || output()->text(0).startsWith(QLatin1String("one")));
}

// After a run the caret stands at the start of an empty input line, where an ordinary editor would
// join that line to the output above it. Comparing the whole text catches this.
TEST_F(CommandPageTest, BackspaceAtTheInputStartDeletesNothing)
{
    ASSERT_TRUE(run(QStringLiteral("print \"out\";")));
    const QString before = output()->text();
    key(Qt::Key_Backspace);
    EXPECT_EQ(output()->text(), before);
}

TEST_F(CommandPageTest, KeysTypedDuringARunWaitInTheTypeAheadBuffer)
{
    // Called directly and not through run(), which would wait for the idle mode and so miss the
    // running one. The loop ends by itself, which leaves time to type while it is busy.
    CommandAction::instance()->execute(QStringLiteral("t0=hsec; do while hsec-t0 < 150; endo;"));
    ASSERT_TRUE(waitForMode(OrvexRunning));
    const QString shown = output()->text();
    type(QStringLiteral("ab"));
    key(Qt::Key_F1);
    // Built from numbers because the F1 code, 1059 as in the key table, does not fit in a Latin-1
    // literal. Every key takes one character of the buffer, so three keys give a string of three.
    const QChar expected[] = {QChar(97), QChar(98), QChar(1059)};
    EXPECT_EQ(page->typeAhead(), QString(expected, 3));
    EXPECT_EQ(output()->text(), shown);
    // The interpreter is shared, so the run has to end before the test does. The buffer is then
    // emptied to keep these keys away from later input.
    ASSERT_TRUE(waitForMode(OrvexIdle));
    page->setTypeAhead(QString());
}

TEST_F(CommandPageTest, ReturnOnAnEmptyAnswerSendsALineEnd)
{
    // The request waits in a nested event loop of the executor: the key comes from a timer inside it.
    QString answer;
    // The lambda holds references to this timer and to the answer. Both are locals that outlive
    // run(), the call during which the timer fires.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CommandAction::instance()->mode() != OrvexWaitString)
            return;
        // Stopped before the key is sent, because the key may let events run and a second timeout
        // would press Return again.
        poll.stop();
        key(Qt::Key_Return);
        // Read right after the key, inside the request, since the check after run() would come
        // when the command has already used the answer.
        answer = page->inputAnswer();
    });
    poll.start(10);
    ASSERT_TRUE(run(QStringLiteral("s=cons; print strlen(s);")));
    EXPECT_EQ(answer, QStringLiteral("\n"));
    EXPECT_TRUE(output()->text().contains(QLatin1String("0")));
}

// Only a repeat of the entry just before it is merged: x, x, y, x becomes x, y, x, so the last
// command is kept although the same text stands earlier in the list.
TEST_F(CommandPageTest, ARepeatedCommandIsOneEntry)
{
    for (const char* command : {"x = 1;", "x = 1;", "y = 2;", "x = 1;"})
        ASSERT_TRUE(run(QString::fromLatin1(command)));
    EXPECT_EQ(page->commandHistory(), (QStringList{"x = 1;", "y = 2;", "x = 1;"}));
}

TEST_F(CommandPageTest, UpDownAndPrefixSearchRecallCommands)
{
    // Added from oldest to newest, so browsing up starts at plot2. The middle entry does not begin
    // with "pl", and the prefix search below has to step over it.
    for (const char* command : {"plot1 = 1;", "a = 2;", "plot2 = 3;"})
        page->addHistoryItem(QString::fromLatin1(command), QDateTime::currentSecsSinceEpoch(), -1, true);
    type(QStringLiteral("typed"));
    key(Qt::Key_Up);
    EXPECT_EQ(input(), QStringLiteral("plot2 = 3;"));
    key(Qt::Key_Up);
    EXPECT_EQ(input(), QStringLiteral("a = 2;"));
    // From "a = 2;" the first Down reaches plot2, the newest entry, and the second goes past it,
    // back to the text that was typed before browsing began.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(input(), QStringLiteral("typed"));

    output()->clearInput();
    page->resetHistoryCursor();
    type(QStringLiteral("pl"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(input(), QStringLiteral("plot2 = 3;"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(input(), QStringLiteral("plot1 = 1;"));
    int line = 0, index = 0;
    output()->getCursorPosition(&line, &index);
    EXPECT_EQ(index, 2); // the typed prefix stays before the caret

    output()->clearInput();
    // The cursor is not reset here, unlike before the first search. It still stands at plot1, the
    // oldest entry, and "a = 2;" is newer than that, so a search that went on upwards from there
    // would not find it.
    type(QStringLiteral("a"));
    key(Qt::Key_PageUp);
    EXPECT_EQ(input(), QStringLiteral("a = 2;")); // a new prefix starts from the newest
}

// Up puts the typed text aside even when there is no entry to show, and Down restores it, so a
// stray key does not lose a half-written command.
TEST_F(CommandPageTest, UpOnAnEmptyHistoryEmptiesTheInputAndDownBringsItBack)
{
    type(QStringLiteral("half typed"));
    key(Qt::Key_Up);
    EXPECT_EQ(input(), QString());
    key(Qt::Key_Down);
    EXPECT_EQ(input(), QStringLiteral("half typed"));

    page->addHistoryItem(QStringLiteral("pl = 1;"), QDateTime::currentSecsSinceEpoch(), -1, true);
    output()->clearInput();
    // This prefix does match the entry just added, so an unchanged input shows that no search took
    // place and not merely that one found nothing.
    type(QStringLiteral("pl"));
    key(Qt::Key_PageUp, Qt::ControlModifier); // scrolls; the history is not searched
    EXPECT_EQ(input(), QStringLiteral("pl"));
}

TEST_F(CommandPageTest, CopyingAndDeletingHistoryItems)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QTreeWidgetItem* a = page->addHistoryItem(QStringLiteral("a = 1"), now, -1, true);
    QTreeWidgetItem* b = page->addHistoryItem(QStringLiteral("b = 2;"), now, -1, true);
    page->addHistoryItem(QStringLiteral("c = 3"), now, -1, true);
    // Adding entries may leave one of them selected; the copy and the deletion below must work on
    // exactly a and b.
    page->history()->clearSelection();
    a->setSelected(true);
    b->setSelected(true);
    page->copyHistoryItemsToClipboard();
    // The entry without a semicolon gets one, so that the copied lines can be run as a program,
    // while "b = 2;" is not given a second.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("a = 1; \r\nb = 2;"));
    page->deleteSelectedHistoryItems();
    EXPECT_EQ(page->commandHistory(), QStringList{"c = 3"});
}

TEST_F(CommandPageTest, PasteGoesToTheInputWithTheCaretBehindIt)
{
    ASSERT_TRUE(run(QStringLiteral("print \"out\";")));
    // The caret is put into old output on purpose: the paste has to find the input by itself. The
    // second pasted line, "y = 22;", has seven characters, which gives index 7 one line below the
    // prompt.
    output()->setCursorPosition(0, 0);
    QApplication::clipboard()->setText(QStringLiteral("x = 1;\ny = 22;"));
    page->pgmPaste();
    EXPECT_EQ(input(), QStringLiteral("x = 1;\ny = 22;"));
    int line = 0, index = 0;
    output()->getCursorPosition(&line, &index);
    EXPECT_EQ(line, output()->promptLineNumber() + 1);
    EXPECT_EQ(index, 7);
}

TEST_F(CommandPageTest, AMultiLineCommandShowsItsFirstLineAndTheWholeInItsTip)
{
    QTreeWidgetItem* item = page->addHistoryItem(QStringLiteral("a = 1;\nb = 2;\nc = 3;"), QDateTime::currentSecsSinceEpoch(), -1, true);
    EXPECT_EQ(item->text(0), QStringLiteral("a = 1;... [continued]"));
    EXPECT_TRUE(item->toolTip(0).endsWith(QLatin1String("\n\na = 1;\nb = 2;\nc = 3;</pre>")));
    EXPECT_EQ(item->parent()->text(0), QStringLiteral("Today"));
    // Switching the view twice comes back to the grouped one, whose top level holds the four age
    // groups and not the commands. The history itself must survive both switches unchanged.
    page->historyListToggleView();
    page->historyListToggleView();
    EXPECT_EQ(page->history()->topLevelItemCount(), 4);
    EXPECT_EQ(page->commandHistory(), QStringList{"a = 1;\nb = 2;\nc = 3;"});
}

// A second page reads what the first wrote; each test leaves the settings as it found them.
class SavedHistoryTest : public CommandPageTest
{
protected:
    // Removes the keys that a page writes, so that no test of this suite starts from the list of
    // another.
    void TearDown() override
    {
        SettingsHandle settings = createSettings();
        settings->remove(settingsKey(QStringLiteral("commandwindow/CmdHistoryList")));
        settings->remove(settingsKey(QStringLiteral("commandwindow/PgmState")));
    }
    // Stores raw entries just as a page would find them, malformed ones included. It has to be
    // called before the reading page is built, because the page loads its history while it is
    // constructed.
    static void save(const QStringList& entries)
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey(QStringLiteral("commandwindow/CmdHistoryList")), entries);
    }
    static QStringList saved()
    {
        SettingsHandle settings = createSettings();
        return settings->value(settingsKey(QStringLiteral("commandwindow/CmdHistoryList"))).toStringList();
    }
};

TEST_F(SavedHistoryTest, EntriesOfBothFormsLoadAndMalformedOnesAreDropped)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A full entry is command, time and a number, separated by bars. The last two are split off
    // from the right, so "a|b = 1;" keeps its own bar. An entry with no bars is a bare command.
    // Dropped are the one whose time and number are not numeric, the one with an empty command and
    // the empty string, so two of five remain.
    save({QStringLiteral("print x"), QStringLiteral("a|b = 1;|%1|77").arg(now), QStringLiteral("bad|time|x"),
          QStringLiteral("|%1|5").arg(now), QString()});
    CommandPage reader;
    EXPECT_EQ(reader.commandHistory(), (QStringList{"print x", "a|b = 1;"}));
    // The search is recursive because commands are children of the group items. An entry without a
    // time is filed in the oldest group and not under today.
    const QList<QTreeWidgetItem*> old = reader.history()->findItems(QStringLiteral("print x"), Qt::MatchRecursive);
    ASSERT_EQ(old.size(), 1);
    EXPECT_EQ(old.first()->parent()->text(0), QStringLiteral("Last Month"));

    reader.writeCustomSettings();
    EXPECT_EQ(saved().last(), QStringLiteral("a|b = 1;|%1|77").arg(now));
}

TEST_F(SavedHistoryTest, TheHistoryKeepsItsLast5000EntriesBothWays)
{
    QStringList entries;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Loading keeps the newest 5000 of 6000 entries, so c0 to c999 go and c1000 comes first. One
    // more entry makes 5001, and writing drops c1000, which leaves c1001 at the head of the saved
    // list.
    for (int i = 0; i < 6000; ++i)
        entries << QStringLiteral("c%1|%2|1").arg(i).arg(now);
    save(entries);
    CommandPage reader;
    ASSERT_EQ(reader.commandHistory().size(), 5000);
    EXPECT_EQ(reader.commandHistory().first(), QStringLiteral("c1000"));
    reader.addHistoryItem(QStringLiteral("newest"), now, -1, true);
    reader.writeCustomSettings();
    const QStringList written = saved();
    ASSERT_EQ(written.size(), 5000);
    EXPECT_TRUE(written.first().startsWith(QLatin1String("c1001|")));
}

TEST_F(SavedHistoryTest, AfterASettingsResetNothingIsWrittenAtQuit)
{
    // Called by hand to start without stored keys: the checks at the end look for their absence,
    // and GoogleTest runs TearDown only after the test.
    TearDown(); // what earlier pages wrote
    // Gives the page something to save, so that an empty list below means the write was skipped
    // and not that there was nothing to write.
    page->addHistoryItem(QStringLiteral("kept = 1;"), QDateTime::currentSecsSinceEpoch(), -1, true);
    CommandAction::instance()->settingsReset = true;
    // Only its own class can emit this signal, so it is invoked by name. The slots connected to it
    // run, but the application does not quit.
    EXPECT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit")); // the signal the page writes its settings on
    // The flag belongs to the shared executor and would silence saving in later tests. The check
    // before it is an EXPECT, which does not return early, so this line is reached even on
    // failure.
    CommandAction::instance()->settingsReset = false;
    EXPECT_TRUE(saved().isEmpty());
    SettingsHandle settings = createSettings();
    EXPECT_FALSE(settings->contains(settingsKey(QStringLiteral("commandwindow/PgmState"))));
}

TEST_F(CommandPageTest, TheContextMenuFollowsSelectionAndClipboard)
{
    // Leaves text in the output, so that selecting all of it later gives a real selection.
    ASSERT_TRUE(run(QStringLiteral("print \"menu\";")));
    QApplication::clipboard()->clear();
    output()->selectAll(false);
    page->showPGMContextMenu(QPoint(5, 5));
    QMenu* menu = page->outputContextMenu();
    // Fatal, because the lines below index the actions and at(6) on a shorter list would abort the
    // whole binary.
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_FALSE(menu->actions().at(0)->isEnabled()); // Copy
    EXPECT_FALSE(menu->actions().at(1)->isEnabled()); // Paste
    EXPECT_FALSE(menu->actions().at(6)->isEnabled()); // Run Selected Text
    menu->close();
    output()->selectAll(true);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    // The same menu object is shown again, so the pointer taken above stays in use, and its
    // actions must be brought up to date on each showing and not only when the menu is built.
    page->showPGMContextMenu(QPoint(5, 5));
    EXPECT_TRUE(menu->actions().at(0)->isEnabled());
    EXPECT_TRUE(menu->actions().at(1)->isEnabled());
    EXPECT_EQ(menu->actions().at(6)->text(), QStringLiteral("&Run Selected Text\tF4"));
    menu->close();
}

TEST_F(CommandPageTest, TheModeShowsThePage)
{
    // The mode is not handed a page and has to find the one that the suite set up.
    CommandMode mode;
    EXPECT_EQ(mode.widget(), page);
    EXPECT_EQ(mode.id(), Core::Id("Command"));
    EXPECT_EQ(mode.priority(), 100);
    EXPECT_EQ(mode.displayName(), QStringLiteral("Command"));
    EXPECT_EQ(page->pageWindow()->objectName(), QStringLiteral("commandwindow"));
    EXPECT_EQ(page->caretLabel()->parentWidget(), page->pageWindow()->statusBar());
}

} // namespace
