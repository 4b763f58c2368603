// F1 in the desktop program's main window on a virtual X display, over the build tree's home
// folder and the help collection the build makes from the help sources: F1 on a built-in, a
// statement, a thread statement, a closing keyword and distribution built-ins in an editor opens
// the page that answers it, with its examples and their outputs. Not the help page alone
// (helppage_test).
#include "app/mainwindow.h"
#include "framework/objectregistry.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"

#include "windowtestmain.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "help/helppage.h"
#include "pages/opmainwindow.h"
#include "help/helpviewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QTabWidget>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebFrame>

#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 60000; // a start on a loaded machine

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WAIT_MS); }

class HelpWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        window = openMainWindow(WAIT_MS);
        ASSERT_TRUE(window);
        ASSERT_TRUE(registeredObject<HelpPage>());
    }
};

// The Index tab takes what is typed into its own field, which narrows the index to the entries that
// begin with it; Return opens the first one. Nothing typed there reaches the command window.
TEST_F(HelpWindowTest, TheIndexTabsFieldNarrowsTheIndexAndReturnOpensTheEntry)
{
    Core::ModeManager::switchToMode(Core::Id("Help"));
    HelpPage* help = registeredObject<HelpPage>();
    auto* tabs = help->pageWindow()->findChild<QTabWidget*>(QStringLiteral("navBar"));
    ASSERT_TRUE(tabs);
    const int indexTab = 2;
    ASSERT_EQ(tabs->tabText(indexTab), QStringLiteral("&Index"));
    QApplication::setActiveWindow(window);
    tabs->setCurrentIndex(indexTab);
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field) << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    ASSERT_TRUE(tabs->widget(indexTab)->isAncestorOf(field));
    QTest::keyClicks(field, QStringLiteral("loadd"));
    auto* index = tabs->widget(indexTab)->findChild<QHelpIndexWidget*>();
    ASSERT_TRUE(index);
    ASSERT_GT(index->model()->rowCount(), 0);
    for (int row = 0; row < index->model()->rowCount(); ++row)
        EXPECT_TRUE(index->model()->index(row, 0).data().toString().startsWith(QLatin1String("loadd"), Qt::CaseInsensitive));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return help->findChild<HelpViewer*>()->url().toString().contains(QLatin1String("loadd")); }))
        << help->findChild<HelpViewer*>()->url().toString().toStdString();
    EXPECT_EQ(CommandAction::instance()->mode(), OrvexIdle);
}

// A line typed on the Help page, on any of its tabs, after the command window had the focus runs
// nothing: the keys go to the page's field or nowhere.
TEST_F(HelpWindowTest, KeysTypedOnTheHelpPageRunNoCommand)
{
    HelpPage* help = registeredObject<HelpPage>();
    auto* tabs = help->pageWindow()->findChild<QTabWidget*>(QStringLiteral("navBar"));
    ASSERT_TRUE(tabs);
    auto* commands = registeredObject<CommandPage>();
    QApplication::setActiveWindow(window);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        SCOPED_TRACE(tabs->tabText(tab).toStdString());
        Core::ModeManager::switchToMode(Core::Id("Command"));
        commands->programOutput()->setFocus();
        QCoreApplication::processEvents();
        tabs->setCurrentIndex(tab);
        Core::ModeManager::switchToMode(Core::Id("Help"));
        QCoreApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        const QString line = QStringLiteral("zzq%1 = 7;").arg(tab);
        QTest::keyClicks(focus, line);
        QTest::keyClick(focus, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }));
        EXPECT_FALSE(commands->commandHistory().contains(line)) << "focus on " << focus->metaObject()->className();
        EXPECT_FALSE(commands->programOutput()->inputText(false).contains(line));
    }
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

TEST_F(HelpWindowTest, F1InTheEditorOpensThePageOfABuiltInAStatementAndAKeywordWithItsExamples)
{
    const QString path = writeFileIn(*scratch, QStringLiteral("words.src"),
                                     "y = inv(x);\nprint y;\nthreadfor i (1, 2, 1);\nthreadendfor;\n"
                                     "proc f; endp;\n"
                                     "p = cdftvn(h, h, h, 0, 0, 0);\n"
                                     "{ v, e, s } = _cdfme001(0, a, b, c, r, d, 1000, 1e-6, 0);\n"
                                     "df = loadd(\"f.csv\");\nc = LoadFileControlCreate();\n");
    auto* editor = registeredObject<EditorWindow>();
    ASSERT_TRUE(editor);
    const struct {
        int line;
        int column; // inside the word
        const char* page;
    } cases[] = {
        {0, 5, "inv.html"}, {1, 2, "print.html"}, {2, 3, "threadfor.html"}, {4, 10, "proc.html"},
        {5, 7, "cdftvn.html"}, {6, 15, "_cdfme001.html"}, // distributions, one with a leading underscore
        {7, 7, "loadd.html"}, {8, 6, "loadfilecontrolcreate.html"}, // procedures of the home library
    };
    HelpViewer* viewer = registeredObject<HelpPage>()->viewer();
    for (const auto& c : cases) {
        Core::ModeManager::switchToMode(Core::Id("Edit"));
        editor->openFileAtLine(path, c.line + 1, QString());
        auto* doc = qobject_cast<SourceDocument*>(editor->activeDocument());
        ASSERT_TRUE(doc) << c.page;
        QApplication::setActiveWindow(window); // the F1 shortcut acts in the active window
        doc->setFocus();
        doc->setCursorPosition(c.line, c.column);
        QString warning; // a word without a page gets a modal box: closed here and reported
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                warning = box->text();
                box->close();
            }
        });
        closer.start(100);
        QTest::keyClick(doc, Qt::Key_F1);
        ASSERT_TRUE(waitFor([&] { return !warning.isEmpty() || viewer->url().path().endsWith(QLatin1String(c.page)); }));
        ASSERT_TRUE(warning.isEmpty()) << c.page << ": " << warning.toStdString();
        EXPECT_TRUE(viewer->url().path().endsWith(QLatin1String(c.page))) << viewer->url().toString().toStdString();
        EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Help")) << c.page;
        ASSERT_TRUE(waitFor([&] { return viewer->page()->mainFrame()->toHtml().contains("class=\"output\""); }))
            << c.page << " shows an example with its output";
    }
    // The index names what a program can call: not a graph built-in without its underscores.
    EXPECT_TRUE(registeredObject<HelpPage>()->urlForKeyword(QStringLiteral("plotxy")).isEmpty());
}

// A message box the pages show has the shown main window as its parent, so that it stays above it:
// F1 on a word without a page, a debug statement of a missing file, a missing library removed.
TEST_F(HelpWindowTest, TheBoxesOfThePagesHaveTheShownMainWindowAsParent)
{
    const QString path = writeFileIn(*scratch, QStringLiteral("unknown.src"), "y = nosuchwordhere(x);\n");
    auto* editor = registeredObject<EditorWindow>();
    const struct {
        const char* name;
        std::function<void()> show;
    } cases[] = {
        {"F1 on an unknown word",
         [&] {
             Core::ModeManager::switchToMode(Core::Id("Edit"));
             editor->openFileAtLine(path, 1, QString());
             auto* doc = qobject_cast<SourceDocument*>(editor->activeDocument());
             QApplication::setActiveWindow(window);
             doc->setFocus();
             doc->setCursorPosition(0, 8);
             QTest::keyClick(doc, Qt::Key_F1);
         }},
        {"debug of a missing file",
         [] { CommandAction::instance()->execute(QStringLiteral("debug nosuchfile.src"), false, false); }},
    };
    for (const auto& c : cases) {
        QPointer<QWidget> parent;
        QString text;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                parent = box->parentWidget();
                box->close();
            }
        });
        closer.start(20);
        c.show();
        ASSERT_TRUE(waitFor([&] { return !text.isEmpty(); })) << c.name;
        EXPECT_EQ(parent.data(), static_cast<QWidget*>(window)) << c.name << ": " << text.toStdString();
        EXPECT_TRUE(window->isVisible());
    }
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "help window", scratch); }
