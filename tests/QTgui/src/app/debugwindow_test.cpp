// The debugger in the desktop program's main window on a virtual X display, built as orvex builds it
// over the build tree's home folder: a file debugged from the main window and stepped through the
// window's own Step In action with the current-line marker to its end text, the return to the Edit
// mode after a session, also after one that failed to start, and a breakpoint that stops the run.
// Not the page's inner workings (debugpage_test) nor the restart (orvexprogram_test).
#include "app/mainwindow.h"

#include "framework/objectregistry.h"
#include "nextmodal.h"
#include "windowtestmain.h"
#include "data/matrixeditor.h"
#include "data/orvexsymbolwindow.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "debug/debugeventthread.h"
#include "debug/debugpage.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/utils/manhattanstyle.h"
#include "pages/opmainwindow.h"
#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>
#include <QMessageBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

constexpr int WAIT_MS = 60000; // a start or a step on a loaded machine
constexpr int DEBUG_ARROW_MASK = 1 << AbstractQsciScintilla::MarkerDebugArrow;

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

QString writeFile(const QString& name, const QByteArray& text) { return writeFileIn(*scratch, name, text); }

DebugPage* debugger() { return registeredObject<DebugPage>(); }

// The main window's enabled action of that text, as its toolbar and menus offer it.
QAction* windowAction(const QString& text)
{
    for (QAction* action : window->findChildren<QAction*>())
        if (action->text() == text && action->isEnabled())
            return action;
    return nullptr;
}

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WAIT_MS); }

// The line of the current-line marker in the debugger's document; 0 when none.
int arrowLine()
{
    SourceDocument* doc = debugger()->currentDocument();
    return doc ? doc->markerFindNext(0, DEBUG_ARROW_MASK) + 1 : 0;
}

QStatusBar* editorStatusBar() { return registeredObject<EditorWindow>()->pageWindow()->statusBar(); }

// Sessions ended, counted on the GUI thread, and the texts the editor's status bar showed since
// the last start (the page shows its end text for a few seconds only).
int sessionsEnded = 0;
QStringList statusTexts;

testing::AssertionResult statusShown(const QString& text)
{
    if (statusTexts.contains(text))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the status bar showed: " << statusTexts.join('|').toStdString();
}

class DebugWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS);
        ASSERT_TRUE(window);
        ASSERT_TRUE(debugger());
        QObject::connect(debugger()->eventThread(), &OrvexThread::programFinished, window, [] { ++sessionsEnded; });
        QObject::connect(editorStatusBar(), &QStatusBar::messageChanged, window,
                         [](const QString& text) { statusTexts << text; });
    }
    void SetUp() override { Core::ModeManager::switchToMode(Core::Id("Command")); }

    // Starts the file from the main window and waits until it waits at a line or has ended.
    void debug(const QString& path)
    {
        statusTexts.clear();
        const int before = sessionsEnded;
        window->debugMainFile(path, true);
        ASSERT_TRUE(waitFor([before] { return debugger()->state() == DebugPaused || sessionsEnded > before; }));
    }
    // Debugs FITLINE from a file of that name, stepped in to the procedure's return.
    void stopAtTheReturn(const char* name);
    // Go on to the program's end (refusing the message that it ends), then close the symbol
    // windows the test opened.
    void goToTheEndAndCloseSymbolWindows()
    {
        QTimer::singleShot(0, [] { onNextModal<QMessageBox>([](QMessageBox* box) { box->reject(); }); });
        debugger()->debugGo();
        ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
        EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
        for (OrvexSymbolWindow* w : registeredObject<MatrixEditor>()->floatingSymbolWindows())
            w->close();
    }
    // One Step In through the window's action; waits for the next stop or the end.
    void stepIn()
    {
        QAction* step = windowAction(QStringLiteral("Step In (F8)"));
        ASSERT_TRUE(step) << "Step In is offered while the program waits";
        step->trigger();
        ASSERT_TRUE(waitFor([] { return debugger()->state() == DebugPaused || !debugger()->isDebugging(); }));
        QCoreApplication::processEvents();
    }
};

// A menu as drawn: the style option it gives each of its items.
struct DrawnMenu : QMenu
{
    QString drawnText(QAction* action)
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return Utils::ManhattanStyle::menuItemText(option.text);
    }
};

// The Debug menu of the Edit mode names each key once: "Step In (F8)", not "Step In (F8)  F8".
TEST_F(DebugWindowTest, TheDebugMenuNamesEachKeyOnce)
{
    Core::ModeManager::switchToMode(Core::Id("Edit"));
    QMenu* debugMenu = nullptr;
    for (QAction* entry : window->menuBar()->actions())
        if (entry->menu() && entry->text() == QLatin1String("&Debug"))
            debugMenu = entry->menu();
    ASSERT_TRUE(debugMenu);
    DrawnMenu drawn;
    int keyed = 0;
    for (QAction* action : debugMenu->actions()) {
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        if (key.isEmpty())
            continue;
        ++keyed;
        drawn.addAction(action);
        const QString text = drawn.drawnText(action);
        EXPECT_EQ(text.count(key), 1) << text.toStdString();
    }
    EXPECT_EQ(keyed, 3); // Step In, Step Over, Step Out
}

TEST_F(DebugWindowTest, AThreeLineFileStepsWithTheMarkerToItsEndAndTheEditModeReturns)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    const QString path = writeFile("three.src", "a = 1;\nb = 2;\nc = 3;\n");
    debug(path);
    ASSERT_EQ(debugger()->state(), DebugPaused);
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Debug"));
    EXPECT_EQ(arrowLine(), 1);
    EXPECT_FALSE(windowAction(QStringLiteral("Debug &Main File"))) << "no second session";
    stepIn();
    EXPECT_EQ(arrowLine(), 2);
    stepIn();
    EXPECT_EQ(arrowLine(), 3);
    SourceDocument* doc = debugger()->currentDocument();
    ASSERT_TRUE(doc);
    stepIn();
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    EXPECT_TRUE(statusShown(QStringLiteral("Program done after 3 lines of execution")));
    EXPECT_EQ(doc->markerFindNext(0, DEBUG_ARROW_MASK), -1) << "the marker is gone";
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

TEST_F(DebugWindowTest, AFileThatDoesNotCompileStillReturnsToTheEditMode)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    // The error box of the failed start comes after the end of the session: the test ends only once
    // it has been answered, or the session thread would still wait on it in the next test.
    int answered = 0;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&answered] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            EXPECT_EQ(box->text(), DebugEventThread::notCompiledText());
            box->accept();
            ++answered;
        }
    });
    boxes.start(10);
    const QStringList errorFiles{QStringLiteral("orvex.*.err")};
    const auto listed = [&](const QString& folder) { return QDir(folder).entryList(errorFiles, QDir::Files); };
    const QStringList inHome = listed(QStringLiteral(ORVEX_TEST_HOME)), inCurrent = listed(QDir::currentPath());
    debug(writeFile("bad.src", "x = ;;(\n"));
    ASSERT_TRUE(waitFor([&answered] { return !debugger()->isDebugging() && answered == 1; }));
    EXPECT_TRUE(statusShown(DebugEventThread::quitText()));
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Edit"));
    EXPECT_EQ(listed(QStringLiteral(ORVEX_TEST_HOME)), inHome) << "no error file in the home folder";
    EXPECT_EQ(listed(QDir::currentPath()), inCurrent);
    const QString own = QStringLiteral("%1/orvex-%2").arg(scratch->path()).arg(geteuid());
    EXPECT_FALSE(listed(own).isEmpty()) << "the error file is in the user's own temporary folder";
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

TEST_F(DebugWindowTest, ABreakpointStopsTheRunAndTheModeStaysWithoutThePreference)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, false);
    const QString path = writeFile("stops.src", "a = 1;\nb = 2;\nc = 3;\nd = 4;\n");
    window->editMainFile(path);
    SourceDocument* doc = nullptr;
    ASSERT_TRUE(waitFor([&] { return (doc = registeredObject<EditorWindow>()->findSourceDocument(path)) != nullptr; }));
    ASSERT_TRUE(debugger()->toggleBreakpoint(doc, 2));
    debug(path);
    ASSERT_EQ(arrowLine(), 1);
    window->debugMainFile(path, false); // while a session waits, Debug Main File resumes it
    ASSERT_TRUE(waitFor([] { return debugger()->state() == DebugPaused || !debugger()->isDebugging(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(arrowLine(), 3) << "stopped at the breakpoint";
    window->debugMainFile(path, false);
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    EXPECT_TRUE(statusShown(QStringLiteral("Program done after 4 lines of execution")));
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Debug"));
    debugger()->clearAllBreakpoints();
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

// The texts of the locals tree's top rows, by name, and the names under each.
QHash<QString, QStringList> localsWithMembers()
{
    QHash<QString, QStringList> rows;
    QTreeWidget* tree = debugger()->localsTree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        QStringList members;
        for (int k = 0; k < item->childCount(); ++k)
            members << item->child(k)->text(0) + '=' + item->child(k)->text(1);
        rows.insert(item->text(0), members);
    }
    return rows;
}

constexpr char GREETING[] = "struct Point { matrix x; matrix y; };\n"
                            "proc (1) = greet(who);\n"
                            "    retp(\"hello \" $+ who);\n"
                            "endp;\n"
                            "struct Point p;\n"
                            "p.x = 4;\n"
                            "s = greet(\"world\");\n"
                            "print s;\n";
constexpr int CALL_LINE = 7;
constexpr int BODY_LINE = 3;

TEST_F(DebugWindowTest, StepInEntersAProcedureCalledAsTheWholeRightSide)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    debug(writeFile("greet.src", GREETING));
    ASSERT_EQ(debugger()->state(), DebugPaused);
    for (int i = 0; i < 10 && arrowLine() != CALL_LINE && debugger()->isDebugging(); ++i)
        stepIn();
    ASSERT_EQ(arrowLine(), CALL_LINE);

    // At the main program: the structure opens to its members, no procedure among the globals.
    const QHash<QString, QStringList> globals = localsWithMembers();
    EXPECT_FALSE(globals.contains(QStringLiteral("greet"))) << "a procedure is no variable";
    ASSERT_TRUE(globals.contains(QStringLiteral("p")));
    EXPECT_TRUE(globals.value(QStringLiteral("p")).contains(QStringLiteral("x=4")))
        << globals.value(QStringLiteral("p")).join(' ').toStdString();

    stepIn();
    EXPECT_EQ(arrowLine(), BODY_LINE) << "inside greet";
    QTreeWidget* stack = debugger()->callStackTree();
    ASSERT_EQ(stack->topLevelItemCount(), 2);
    const QString function = stack->topLevelItem(0)->text(1);
    EXPECT_EQ(function, QStringLiteral("(1) = greet(who)"));
    EXPECT_GE(stack->columnWidth(1), stack->fontMetrics().horizontalAdvance(function)) << "the whole name fits";
    EXPECT_LE(stack->columnViewportPosition(1) + stack->fontMetrics().horizontalAdvance(function),
              stack->viewport()->width())
        << "and shows without scrolling";
    EXPECT_GE(stack->viewport()->height(), 2 * stack->visualItemRect(stack->topLevelItem(0)).height())
        << "the dock has room for the rows";
    debugger()->debugGo();
    ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
    EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
}

TEST_F(DebugWindowTest, AFileDefiningAStructureDebugsTwice)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    const QString path = writeFile("twice.src", GREETING);
    QStringList ends;
    for (int run = 1; run <= 2; ++run) {
        debug(path);
        ASSERT_EQ(debugger()->state(), DebugPaused) << "run " << run;
        debugger()->debugGo();
        ASSERT_TRUE(waitFor([] { return !debugger()->isDebugging(); }));
        ends << statusTexts.filter(QStringLiteral("Program done")).join('|');
        ASSERT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
    }
    EXPECT_TRUE(ends[0].startsWith(QLatin1String("Program done"))) << ends[0].toStdString();
    EXPECT_EQ(ends[1], ends[0]);
}

constexpr char FITLINE[] = "proc (1) = fitline(y, x);\n"
                           "    local b, e;\n"
                           "    b = y[2] - y[1];\n"
                           "    e = y - x * b;\n"
                           "    retp(e);\n"
                           "endp;\n"
                           "b = 99;\n"
                           "r = fitline(1|3, 1|2);\n";
constexpr int FITLINE_RETURN = 5;

void DebugWindowTest::stopAtTheReturn(const char* name)
{
    debug(writeFile(name, FITLINE));
    ASSERT_EQ(debugger()->state(), DebugPaused);
    for (int i = 0; i < 20 && arrowLine() != FITLINE_RETURN && debugger()->isDebugging(); ++i)
        stepIn();
    ASSERT_EQ(arrowLine(), FITLINE_RETURN);
}

// The floating symbol windows' values of their first cell and scope texts, by window title.
QHash<QString, QStringList> floatingSymbolWindows()
{
    QHash<QString, QStringList> shown;
    for (OrvexSymbolWindow* w : registeredObject<MatrixEditor>()->floatingSymbolWindows()) {
        QStringList texts{w->tableModel()->data(w->tableModel()->index(0, 0)).toString()};
        for (QLabel* label : w->findChildren<QLabel*>())
            if (label->text() == QLatin1String("Local") || label->text() == QLatin1String("Global"))
                texts << label->text();
        shown.insert(w->windowTitle().remove(QStringLiteral("[*]")), texts);
    }
    return shown;
}

TEST_F(DebugWindowTest, ADoubleClickedLocalOpensTheLocalOfTheSelectedFrame)
{
    PreferencesData::instance().setValue(PreferencesData::DbgRevertMode, true);
    stopAtTheReturn("fitline.src");
    ASSERT_FALSE(HasFatalFailure());

    QStringList refused;
    QTreeWidget* tree = debugger()->localsTree();
    for (const char* name : {"b", "e"}) {
        const QList<QTreeWidgetItem*> rows = tree->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1) << name;
        onNextModal<QMessageBox>([&refused](QMessageBox* box) {
            refused << box->text();
            box->reject();
        });
        emit tree->itemDoubleClicked(rows.first(), 0);
        QCoreApplication::processEvents();
    }
    QHash<QString, QStringList> shown = floatingSymbolWindows();
    const QString frame = QStringLiteral(" [fitline.src::fitline]");
    EXPECT_TRUE(refused.isEmpty()) << refused.join('|').toStdString();
    EXPECT_EQ(shown.value("b" + frame), (QStringList{"2", "Local"})) << QStringList(shown.keys()).join('|').toStdString();
    EXPECT_EQ(shown.value("e" + frame), (QStringList{"-1", "Local"}));

    // A step on: the windows follow the frame's values; after the return the locals are gone.
    stepIn();
    registeredObject<MatrixEditor>()->reloadSymbols();
    for (OrvexSymbolWindow* w : registeredObject<MatrixEditor>()->floatingSymbolWindows())
        EXPECT_FALSE(w->tableModel()->symbolData() && w->tableModel()->symbolData()->hasData())
            << w->windowTitle().toStdString() << " shows a local of an ended call";
    goToTheEndAndCloseSymbolWindows();
}

// A local written in its symbol window shows its new value in the Locals pane and in the window's
// status bar at once, not at the next step.
TEST_F(DebugWindowTest, ALocalWrittenInItsSymbolWindowShowsItsNewValueInTheLocalsPane)
{
    stopAtTheReturn("fitline2.src");
    ASSERT_FALSE(HasFatalFailure());
    QTreeWidget* tree = debugger()->localsTree();
    const auto shownValue = [tree] {
        const QList<QTreeWidgetItem*> rows = tree->findItems(QStringLiteral("b"), Qt::MatchExactly);
        QStringList texts;
        for (int c = 1; rows.size() == 1 && c < tree->columnCount(); ++c)
            texts << rows.first()->text(c);
        return texts;
    };
    ASSERT_TRUE(shownValue().contains(QStringLiteral("2"))) << shownValue().join('|').toStdString();
    const QList<QTreeWidgetItem*> rows = tree->findItems(QStringLiteral("b"), Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    emit tree->itemDoubleClicked(rows.first(), 0);
    QCoreApplication::processEvents();
    OrvexSymbolWindow* shown = nullptr;
    for (OrvexSymbolWindow* w : registeredObject<MatrixEditor>()->floatingSymbolWindows())
        if (w->windowTitle().startsWith(QLatin1String("b [")))
            shown = w;
    ASSERT_TRUE(shown);
    OrvexTableView* view = shown->tableView();
    view->setCurrentIndex(view->model()->index(0, 0));
    view->recordEdit(view->model()->index(0, 0), QStringLiteral("0.1")); // as the cell's editor writes it
    EXPECT_TRUE(shownValue().contains(QStringLiteral("0.1"))) << shownValue().join('|').toStdString();
    EXPECT_EQ(shown->statusBar()->currentMessage(), QStringLiteral("[0.1]"));
    goToTheEndAndCloseSymbolWindows();
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "debug window", scratch); }
