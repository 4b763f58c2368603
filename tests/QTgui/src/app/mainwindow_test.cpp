// The desktop program's main window on a virtual X display, built as orvex builds it over the build
// tree's home folder: title, modes, banner, a typed command, a screenshot read against the widget
// tree, the news feed from a local HTTP server, the file lists and the opener, a typed plot saved as
// a graph file and opened again, the package manager over a fake conda, and the shutdown.
// Not the argument walk or the settings' contents (runarguments_test.cpp, mainsettings_test.cpp).
#include "app/mainwindow.h"

#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "framework/objectregistry.h"
#include "windowtestmain.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "container/graphicscontainer.h"
#include "data/matrixeditor.h"
#include "debug/debugpage.h"
#include "editor/page/editorwindow.h"
#include "engine/orvex.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "gfx/gfxpage.h"
#include "gfx/gfxprompts.h"
#include "gfx/graphsettingswidget.h"
#include "help/helppage.h"
#include "pages/actionslots.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"
#include "pages/ovtabwidget.h"
#include "pages/pageinterfaces.h"
#include "preferences/preferencesdata.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovproxywidget.h"
#include "windows/gfxwindow.h"
#include "search/sourcebrowser.h"
#include "packagefixture.h"
#include "framework/fancytabwidget.h"
#include "framework/modemanager.h"
#include "packages/windows/installedpackagesmodel.h"
#include "packages/windows/packagemaindialog.h"
#include "pages/errorview.h"
#include "pages/orvexpage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <Qsci/qscilexer.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGraphicsScene>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QComboBox>
#include <QTcpServer>
#include <QToolBar>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

constexpr int WAIT_MS = 60000;        // a run or a download on a loaded machine
constexpr int POLL_MS = 10;           // timers that act inside the executor's nested waits
constexpr int MIN_DISTINCT_COLOURS = 3; // a widget with content, not a flat background
constexpr int MIN_TEXT_COLOURS = 8;     // antialiased text, more than a tinted row and its grid lines
constexpr int MIN_INK_PIXELS = 500;     // axes, labels and a curve
constexpr int FRAME_MARGIN = 8;         // a widget's frame, left out of the measured area
constexpr int OUTPUT_SHOWN = 400;       // the end of the program output, shown when a run fails

std::unique_ptr<QTemporaryDir> scratch;
MainWindow* window = nullptr;

OVProgramOutput* output() { return registeredObject<CommandPage>()->programOutput(); }

bool waitIdle() { return QTest::qWaitFor([] { return CommandAction::instance()->mode() == OrvexIdle; }, WAIT_MS); }

QString writeFile(const QString& name, const QByteArray& text) { return writeFileIn(*scratch, name, text); }

// One HTTP answer with the given body to every request.
class NewsServer : public QTcpServer
{
public:
    QByteArray body;

    NewsServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/news.json").arg(serverPort()); }
};

// The texts of the info bar's rows.
QStringList infoBarTexts()
{
    QStringList texts;
    for (const QLabel* label : window->centralWidget()->findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1String("Failed to get news")) || label->text().startsWith(QLatin1String("Tarnex News")))
            texts << label->text();
    return texts;
}

// The pixels unlike the image's most frequent colour, its background.
int inkPixels(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    int background = 0;
    for (int count : qAsConst(counts))
        background = std::max(background, count);
    return image.width() * image.height() - background;
}

int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The window, shown once for the whole process.
void openMainWindow()
{
    if (window)
        return;
    window = new MainWindow({QStringLiteral("orvex")}); // lives to the end: the executor keeps its pages
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, WAIT_MS));
    ASSERT_TRUE(waitIdle());
}

class MainWindowTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { openMainWindow(); }
};

// First, before any test activates it: the window takes the activation itself (the virtual display
// has no window manager to give it), so keys typed at once reach the command window.
TEST_F(MainWindowTest, TheWindowIsActiveAtStartAndTypedKeysReachTheCommandWindow)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(window, WAIT_MS));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == output(); }, WAIT_MS))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("print 123*7;"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("861")); }, WAIT_MS));
    EXPECT_TRUE(waitIdle());
}

// The font dialog opens on the regular face of an upright font, not on the first style its family
// lists: of an installed family, and of one that is not installed (the default's family on a
// system without it), drawn with a substitute.
TEST_F(MainWindowTest, FontDialogPreselectsTheStyleOfTheCurrentFace)
{
    QsciLexer* lexer = output()->lexer();
    ASSERT_NE(lexer, nullptr);
    const QFont before = lexer->font(0);
    const QString mono = QStringLiteral("DejaVu Sans Mono");
    if (!QFontDatabase().styles(mono).contains(QStringLiteral("Oblique")))
        GTEST_SKIP() << "no DejaVu Sans Mono with an oblique face";
    for (const QString& family : {mono, QStringLiteral("Bitstream Vera Sans No Such Face")}) {
        SCOPED_TRACE(family.toStdString());
        const QFont current(family, 10);
        lexer->setFont(current, 0);
        QFont shown;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, timer, [timer, &shown] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->currentFont();
            dialog->reject();
            timer->deleteLater();
        });
        timer->start(10);
        window->changeFontPreferences();
        EXPECT_EQ(shown.styleName(), QFontInfo(current).styleName());
        EXPECT_FALSE(QFontInfo(shown).italic()) << shown.toString().toStdString();
        EXPECT_EQ(shown.pointSize(), 10);
    }
    lexer->setFont(before, 0);
}

TEST_F(MainWindowTest, ShowsTitleModesInPriorityOrderAndBanner)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ORVEX 25"));
    Core::Internal::FancyTabBar* bar = window->modeSelector()->tabBar();
    // The modes of the page areas in this build, highest priority first.
    const QStringList byPriority = {"Command", "Edit", "Data", "Debug", "Graphics", "Help"};
    QStringList modes;
    for (int i = 0; i < bar->count(); ++i)
        modes << bar->tab(i)->text;
    QStringList expected = byPriority;
    expected.erase(std::remove_if(expected.begin(), expected.end(), [&](const QString& m) { return !modes.contains(m); }),
                   expected.end());
    EXPECT_EQ(modes, expected);
    EXPECT_TRUE(modes.contains("Command") && modes.contains("Graphics"));
    EXPECT_TRUE(output()->text().contains(QLatin1String("ORVEX 25.0.1 (Apr 16 2025, 5386) 64-bit\n")));
    EXPECT_TRUE(output()->text().contains(QLatin1String("All rights reserved.")));
}

// The editor page's left dock area at start: the project folders above the library tool (the
// project dock was once added after the debugger page and then left out of the layout).
TEST_F(MainWindowTest, TheEditModeShowsTheProjectFoldersAboveTheLibraryTool)
{
    Core::ModeManager::switchToMode(Core::Id("Edit"));
    auto* editor = qobject_cast<OrvexPage*>(objectRegistry().value(QStringLiteral("EditorWindow")));
    ASSERT_TRUE(editor);
    OPMainWindow* page = editor->pageWindow();
    auto* project = page->findChild<QDockWidget*>(QStringLiteral("dirExpDock"));
    auto* library = page->findChild<QDockWidget*>(QStringLiteral("srcDock"));
    ASSERT_TRUE(project && library);
    const auto placed = [page](QDockWidget* d) { return d->isVisible() && page->rect().contains(d->geometry()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return placed(project) && placed(library); }, WAIT_MS))
        << "project at " << project->x() << "," << project->y() << ", library at " << library->x() << "," << library->y();
    EXPECT_EQ(page->dockWidgetArea(project), Qt::LeftDockWidgetArea);
    EXPECT_EQ(page->dockWidgetArea(library), Qt::LeftDockWidgetArea);
    EXPECT_LT(project->geometry().bottom(), library->geometry().top());
    Core::ModeManager::switchToMode(Core::Id("Command"));
}

// Types a line into the command window of the Command page and presses Return.
static void typeCommand(const QString& line)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QApplication::setActiveWindow(window);
    output()->setFocus();
    QTest::keyClicks(output(), line);
    QTest::keyClick(output(), Qt::Key_Return);
}

TEST_F(MainWindowTest, TypedCommandShowsItsOutput)
{
    typeCommand(QStringLiteral("print 6*7;"));
    ASSERT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("42")); }, WAIT_MS));
    EXPECT_TRUE(waitIdle());
}

// Ctrl+Pause as X delivers it (the keysym Break, no Qt key code) stops an endless loop typed in the
// command window.
TEST_F(MainWindowTest, CtrlBreakFromXStopsALoopTypedInTheCommandWindow)
{
    typeCommand(QStringLiteral("do while 1; endo;"));
    ASSERT_TRUE(QTest::qWaitFor([] { return CommandAction::instance()->mode() != OrvexIdle; }, WAIT_MS));
    constexpr quint32 breakKeysym = 0xff6b;
    QKeyEvent press(QEvent::KeyPress, 0, Qt::ControlModifier, 0, breakKeysym, 0);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : output(), &press);
    const bool stopped = waitIdle();
    if (!stopped) ORVEX_StopAll(); // the next tests need an idle interpreter
    EXPECT_TRUE(stopped);
}

// A failing command (an import program's loader call) shows its error text in the command page's
// error dock, beside the command window, not only in the notification.
TEST_F(MainWindowTest, FailingCommandShowsItsErrorBesideTheCommandWindow)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    commands->errorBtnToggled(false);
    ASSERT_FALSE(commands->errorOutputDock()->isVisible());
    CommandAction::instance()->execute(QStringLiteral("x = loadd(\"no_such_file.csv\");"), true, false);
    ASSERT_TRUE(QTest::qWaitFor([commands] {
        return commands->errorOutputView()->toPlainText().contains(QLatin1String("no_such_file.csv: file not found"));
    }, WAIT_MS));
    EXPECT_TRUE(commands->errorOutputDock()->isVisible());
    EXPECT_TRUE(waitIdle());
    commands->errorBtnToggled(false);
}

// The screen's pixels under each widget hold content unlike the plain background.
TEST_F(MainWindowTest, ScreenshotMatchesTheWidgetTree)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    window->raise();
    const QList<QWidget*> parts = {window->modeSelector()->tabBar(), window->mainToolBar(), window->runToolBar(),
                                   window->workingDirectoryBox(), output()};
    QImage screen;
    const auto drawn = [&] { // once the repaints have reached the screen
        screen = window->screen()->grabWindow(0).toImage();
        return std::all_of(parts.begin(), parts.end(), [&](QWidget* part) {
            return distinctColours(screen.copy(QRect(part->mapToGlobal(QPoint(0, 0)), part->size())))
                   >= MIN_DISTINCT_COLOURS;
        });
    };
    static_cast<void>(QTest::qWaitFor(drawn, WAIT_MS)); // the checks below name a part not drawn
    ASSERT_FALSE(screen.isNull());
    for (QWidget* part : parts) {
        ASSERT_TRUE(part->isVisible()) << part->metaObject()->className();
        const QRect area(part->mapToGlobal(QPoint(0, 0)), part->size());
        const QImage shot = screen.copy(area);
        EXPECT_GE(distinctColours(shot), MIN_DISTINCT_COLOURS) << part->metaObject()->className();
    }
    const QRect windowArea(window->mapToGlobal(QPoint(0, 0)), window->size());
    EXPECT_TRUE(screen.rect().contains(windowArea));
}

// The program input/output follows the page the user works in when that page shows its dock,
// and leaves a picture of itself behind; back in the command page it returns.
TEST_F(MainWindowTest, ProgramDockFollowsThePageAndLeavesAPicture)
{
    OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    OrvexPage* graphics = window->pageForMode(Core::Id("Graphics"));
    QWidget* program = registeredObject<CommandPage>()->programFindWindow();
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QCoreApplication::processEvents();
    ASSERT_EQ(commands->programDock()->widget(), program);
    graphics->programDock()->show();
    Core::ModeManager::switchToMode(Core::Id("Graphics"));
    QCoreApplication::processEvents();
    EXPECT_EQ(graphics->programDock()->widget(), program);
    EXPECT_TRUE(qobject_cast<QLabel*>(commands->programDock()->widget()));
    EXPECT_EQ(window->activeOrvexPage(), graphics);
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QCoreApplication::processEvents();
    EXPECT_EQ(commands->programDock()->widget(), program);
    EXPECT_EQ(window->programPage(), commands);
}

// The undocked Graphics Window opens where the page stood: on the screen, beside the page buttons
// and below the main window's menus and tool bars, not over them.
TEST_F(MainWindowTest, TheUndockedGraphicsWindowOpensOnTheScreenBesideTheMainWindowsControls)
{
    OrvexPage* graphics = window->pageForMode(Core::Id("Graphics"));
    Core::ModeManager::switchToMode(Core::Id("Graphics"));
    QCoreApplication::processEvents();
    QWidget* undocked = graphics->pageWindow();
    ASSERT_TRUE(undocked->isVisible());
    graphics->dockBtnToggled(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(undocked, WAIT_MS));
    const QRect placed = undocked->frameGeometry();
    QWidget* buttons = window->modeSelector()->tabBar();
    const QRect buttonArea(buttons->mapToGlobal(QPoint()), buttons->size());
    const QRect menuArea(window->menuWidget()->mapToGlobal(QPoint()), window->menuWidget()->size());
    graphics->dockBtnToggled(false);
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(undocked->screen()->availableGeometry().contains(placed));
    EXPECT_FALSE(placed.intersects(buttonArea)) << placed.x() << "," << placed.y();
    EXPECT_FALSE(placed.intersects(menuArea)) << placed.x() << "," << placed.y();
    for (const QToolBar* bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible()) {
            EXPECT_FALSE(placed.intersects(QRect(bar->mapToGlobal(QPoint()), bar->size()))) << bar->windowTitle().toStdString();
        }
    }
}

struct NewsCase {
    const char* name;
    QByteArray body;
    bool dismissed; // the body's digest is the stored last one
    QString shown;  // the info bar's text, empty for none
};

TEST_F(MainWindowTest, NewsFromALocalServer)
{
    const QByteArray item = R"({"title": "Release 25.1", "url": "https://www.orvex.org/news/1"})";
    const NewsCase cases[] = {
        {"invalid JSON", "{\"title\": ", false, "Failed to get news: "},
        {"an array", "[1, 2]", false, ""},
        {"a url that is a number", R"({"title": "t", "url": 5})", false, ""},
        {"a link that is not http", R"({"title": "t", "url": "file:///etc/passwd"})", false, ""},
        {"the dismissed bytes", item, true, ""},
        {"one byte changed", item + " ", true, "Tarnex News: Release 25.1"},
        {"a new item", item, false, "Tarnex News: Release 25.1"},
    };
    NewsServer server;
    ASSERT_TRUE(server.isListening());
    for (const NewsCase& c : cases) {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey("Main/NewsFeedJson"), server.url());
        settings->setValue(settingsKey("Main/NewsFeedLastHash"),
                           c.dismissed ? QCryptographicHash::hash(item, QCryptographicHash::Sha256) : QByteArray());
        settings.reset();
        server.body = c.body;
        window->infoBar()->removeEntry(Core::Id("Main.NewsNotification"));
        QSignalSpy done(window->startNewsFeedCheck(), &QObject::destroyed);
        ASSERT_TRUE(done.wait(WAIT_MS)) << c.name;
        const QStringList texts = infoBarTexts();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(texts.size(), 1) << c.name;
        EXPECT_TRUE(texts.first().startsWith(c.shown)) << c.name << " " << texts.first().toStdString();
    }
    window->infoBar()->removeEntry(Core::Id("Main.NewsNotification"));
}

TEST_F(MainWindowTest, ActionListKeepsTwentyNewestAndCaseVariants)
{
    QStringList paths;
    for (int i = 0; i < 21; ++i)
        paths << writeFile(QStringLiteral("main%1.src").arg(i), "x = 1;\n");
    for (const QString& path : paths)
        window->addFileToActionList(path);
    EXPECT_EQ(window->actionList().size(), MAIN_ACTION_LIST_MAX);
    EXPECT_EQ(window->actionList().first(), paths.last());
    EXPECT_FALSE(window->actionList().contains(paths.first()));
    window->addFileToActionList(paths.at(5));
    EXPECT_EQ(window->actionList().first(), paths.at(5));
    EXPECT_EQ(window->actionList().size(), MAIN_ACTION_LIST_MAX);
    const QString upper = writeFile(QStringLiteral("Case.src"), "x = 1;\n");
    const QString lower = writeFile(QStringLiteral("case.src"), "x = 1;\n");
    window->addFileToActionList(upper);
    window->addFileToActionList(lower);
    EXPECT_EQ(window->actionList().mid(0, 2), (QStringList{lower, upper}));
    window->addFileToActionList(scratch->filePath("missing.src"));
    EXPECT_EQ(window->actionList().first(), lower);

    // With the buttons on the main file, the run tool tip names the newest entry.
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior, PreferencesData::RunDebugRunLastFile);
    window->addFileToActionList(upper);
    OrvexPage* commands = window->pageForMode(Core::Id("Command"));
    EXPECT_EQ(commands->action(OrvexPage::Action23)->toolTip(), QStringLiteral("Run %1 (F5)").arg(upper));
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior, PreferencesData::RunDebugRunCurrentFile);
}

// A new working directory is announced once (the search browser and the project view follow it);
// a folder that does not exist changes nothing and announces nothing.
TEST_F(MainWindowTest, WorkingDirectoryChangeIsAnnounced)
{
    const QString before = QDir::currentPath();
    QSignalSpy announced(window, &MainWindow::currentWorkingDirectoryUpdated);
    window->setWorkingDirectory(scratch->path());
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(QDir(announced.at(0).at(0).toString()).canonicalPath(), QDir(scratch->path()).canonicalPath());
    EXPECT_EQ(QDir::current().canonicalPath(), QDir(scratch->path()).canonicalPath());
    window->setWorkingDirectory(scratch->filePath("no-such-folder"));
    EXPECT_EQ(announced.count(), 1);
    window->setWorkingDirectory(before);
    EXPECT_EQ(QDir::currentPath(), before);
}

// Remote files are taken under the sent folder and opened for editing: by the editor page when it
// exists, else after "--edit" in the pending arguments. An empty text does nothing.
TEST_F(MainWindowTest, RemoteArgumentsOpenTheFilesUnderTheirFolderForEditing)
{
    const QStringList before = window->pendingArguments();
    window->remoteArguments(QString(), nullptr);
    EXPECT_EQ(window->pendingArguments(), before);
    window->remoteArguments(QStringLiteral("|:pwd|/work/d|:arguments|a.src|sub/b.src"), new QLocalSocket);
    if (objectRegistry().contains(QStringLiteral("EditorWindow")))
        EXPECT_EQ(window->pendingArguments(), before);
    else
        EXPECT_EQ(window->pendingArguments(), (before + QStringList{"--edit", "/work/d/a.src", "/work/d/sub/b.src"}));
}

// Names with blanks or ";" go to the interpreter as one file name: their text never becomes
// statements (the interpreter itself refuses to open a name with ";").
TEST_F(MainWindowTest, OpenerRunsFilesByPathAndLoadsGraphsByLowerSuffix)
{
    QDir::setCurrent(scratch->path());
    const QString marker = scratch->filePath("injected.txt");
    const QString blanks = writeFile(QStringLiteral("a b.src"), "print \"ran by path\";\n");
    const QString odd = writeFile(QStringLiteral("c; output file = injected.txt reset;.src"), "x = 1;\n");
    window->openFileArguments({blanks, odd}, false);
    ASSERT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("ran by path")); }, WAIT_MS));
    ASSERT_TRUE(QTest::qWaitFor([] { return output()->text().contains(QLatin1String("injected.txt reset;.src")); }, WAIT_MS));
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(QFile::exists(marker));

    // A compiled program runs even in edit mode.
    const QString compiled = writeFile(QStringLiteral("prog.ocg"), "not a compiled program");
    window->openFileArguments({compiled}, true);
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(output()->text().contains(QLatin1String("run ") + compiled));

    QStringList refusals; // the graphics page's messages: it read the file as a graph file
    GfxPrompts prompts;
    prompts.critical = [&](QWidget*, const QString& text) { refusals << text; };
    prompts.warning = prompts.critical;
    registeredObject<GfxPage>()->setPrompts(prompts);
    const QString graph = writeFile(QStringLiteral("saved.PLOT"), "{}");
    window->openFileArguments({graph}, false);
    EXPECT_EQ(refusals, QStringList{"Plot file is too old to be opened with this version of ORVEX"});
    EXPECT_FALSE(output()->text().contains(QLatin1String("saved.PLOT")));
}

// A plot built-in typed in the command window shows in a graph tab of the Graphics mode with something
// drawn on the screen; "Save Graph" writes a graph file that the opener shows again in a new tab.
TEST_F(MainWindowTest, TypedPlotShowsAGraphThatSavesAndOpensAgain)
{
    auto* graphics = registeredObject<GfxPage>();
    const QString saved = scratch->filePath("typed");
    QStringList messages;
    GfxPrompts prompts;
    prompts.critical = [&](QWidget*, const QString& text) { messages << text; };
    prompts.warning = prompts.critical;
    prompts.saveFileName = [&](QWidget*, const QString&, const QString&, const QString&, QString*) { return saved; };
    graphics->setPrompts(prompts);

    Core::ModeManager::switchToMode(Core::Id("Command"));
    QApplication::setActiveWindow(window);
    output()->setFocus();
    QTest::keyClicks(output(), QStringLiteral("__plotxy(seqa(1,1,10), seqa(1,1,10)^2);"));
    QTest::keyClick(output(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<GraphicsContainer*>(graphics->activeDocument()); }, WAIT_MS))
        << output()->text().right(OUTPUT_SHOWN).toStdString();
    ASSERT_TRUE(waitIdle());
    auto* plotted = qobject_cast<GraphicsContainer*>(graphics->activeDocument());
    ASSERT_FALSE(plotted->isEmpty());
    EXPECT_TRUE(graphics->findTab(plotted).first);
    EXPECT_EQ(Core::ModeManager::currentModeId(), Core::Id("Graphics"));

    window->raise();
    QWidget* area = plotted->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->isVisible() && !area->visibleRegion().isEmpty(); }, WAIT_MS));
    const auto shot = [&] {
        const QImage screen = window->screen()->grabWindow(0).toImage();
        const QRect inside(area->mapToGlobal(QPoint(0, 0)), area->size());
        return screen.copy(inside.adjusted(FRAME_MARGIN, FRAME_MARGIN, -FRAME_MARGIN, -FRAME_MARGIN));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return inkPixels(shot()) >= MIN_INK_PIXELS; }, WAIT_MS))
        << inkPixels(shot()) << " drawn pixels";

    graphics->saveActiveGraphFile();
    QFile file(saved + ".plot");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    EXPECT_EQ(json.object().value("version"), QJsonValue(2));

    const int tabs = graphics->allDocuments().size();
    window->openFileArguments({file.fileName()}, false);
    EXPECT_EQ(graphics->allDocuments().size(), tabs + 1);
    auto* reopened = qobject_cast<GraphicsContainer*>(graphics->activeDocument());
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, plotted);
    EXPECT_FALSE(reopened->isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    graphics->setPrompts(GfxPrompts::standard());
}

// The graph's settings show every choice whole; its tab shows its caption as the settings tree edits
// it, and its own name again without one.
TEST_F(MainWindowTest, TheGraphSettingsShowTheirValuesWholeAndTheCaptionRenamesTheTab)
{
    auto* graphics = registeredObject<GfxPage>();
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QApplication::setActiveWindow(window);
    output()->setFocus();
    QTest::keyClicks(output(), QStringLiteral("__plotxy(seqa(1,1,5), seqa(1,1,5));"));
    QTest::keyClick(output(), Qt::Key_Return);
    ASSERT_TRUE(waitIdle());
    auto* plotted = qobject_cast<GraphicsContainer*>(graphics->activeDocument());
    ASSERT_TRUE(plotted && !plotted->isEmpty());
    const auto tabText = [&] {
        const TabbedPage::TabPosition at = graphics->findTab(plotted);
        return at.first ? at.first->tabText(at.second) : QString();
    };
    const QString untitled = tabText();
    ASSERT_TRUE(untitled.startsWith(QLatin1String("Graph "))) << untitled.toStdString();
    OVProxyWidget* graph = nullptr;
    for (QGraphicsItem* item : plotted->view()->scene()->items())
        if (auto* proxy = dynamic_cast<OVProxyWidget*>(item); proxy && proxy->itemType() == OVProxyWidget::GraphItem)
            graph = proxy;
    ASSERT_TRUE(graph);
    emit plotted->view()->scene()->requestSettingsShow(graph, true); // as a double click on the graph
    GraphSettingsWidget* tree = graphics->settingsTree();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tree, WAIT_MS));
    const auto cutValues = [tree] {
        QStringList cut;
        for (QComboBox* combo : tree->findChildren<QComboBox*>())
            if (combo->isVisibleTo(tree) && combo->width() < combo->sizeHint().width())
                cut << combo->currentText();
        return cut;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cutValues().isEmpty(); }, WAIT_MS)) << cutValues().join(", ").toStdString();
    for (const QString& caption : {QStringLiteral("Prices by year"), QString()}) {
        QTreeWidgetItem* row = tree->findSettingItem(GfxWindow::TitleCaption, 0);
        ASSERT_TRUE(row);
        tree->setCurrentItem(row);
        tree->startGraphSettingsEdit(row, 1);
        ASSERT_TRUE(tree->inPlaceEditor());
        tree->inPlaceEditor()->setText(caption);
        QTest::keyClick(tree, Qt::Key_Return);
        EXPECT_EQ(tabText().toStdString(), (caption.isEmpty() ? untitled : caption).toStdString());
    }
}

// The package manager over the fake conda, opened by the main window's own action.
class MainWindowPackageManager : public PackageWindows
{
protected:
    static void SetUpTestSuite() { openMainWindow(); }
};

// The package table as the screen shows it.
struct TableOnScreen {
    QStringList names;
    int firstRowColours = 0; // distinct colours in the first row's band: its texts drawn
};

TableOnScreen tableOnScreen(PackageMainDialog* dialog)
{
    TableOnScreen seen;
    InstalledPackagesView* table = dialog->table();
    for (int row = 0; row < table->model()->rowCount(); ++row)
        seen.names << table->model()->index(row, 0).data().toString();
    QWidget* viewport = table->viewport();
    viewport->repaint();
    const QImage screen = viewport->screen()->grabWindow(0).toImage();
    const QRect area = QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()) & screen.rect();
    const QImage shot = screen.copy(area);
    if (!seen.names.isEmpty())
        seen.firstRowColours =
            distinctColours(shot.copy(0, table->rowViewportPosition(0), shot.width(), table->rowHeight(0)));
    return seen;
}

// The table is read from the screen once the window is exposed and its first row's texts drawn; the
// window is closed then, or when the wait runs out.
TEST_F(MainWindowPackageManager, ActionOpensTheWindowListingTheFakesPackages)
{
    Core::ModeManager::switchToMode(Core::Id("Command"));
    QPointer<QAction> open = window->pageForMode(Core::Id("Command"))->action(OrvexPage::Action15);
    ASSERT_EQ(open->text(), QStringLiteral("&Package Manager"));
    QElapsedTimer waited;
    waited.start();
    TableOnScreen seen;
    QPointer<PackageMainDialog> shown;
    ModalWatch<PackageMainDialog> look([&](PackageMainDialog* dialog) {
        shown = dialog;
        const bool exposed = dialog->windowHandle() && dialog->windowHandle()->isExposed();
        if (exposed && dialog->table()->model()->rowCount() > 0)
            seen = tableOnScreen(dialog);
        if (seen.firstRowColours >= MIN_TEXT_COLOURS || waited.hasExpired(WAIT_MS))
            dialog->close();
    });
    open->trigger(); // returns when the modal window is closed
    EXPECT_GT(look.seen(), 0);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(seen.names, (QStringList{"ovtools", "ovplot", "ov.x", "ovxyz"})); // the channel filter is on
    EXPECT_GE(seen.firstRowColours, MIN_TEXT_COLOURS);
    EXPECT_EQ(calls().filter(QStringLiteral("list -q --json")).size(), 1);
}

std::atomic<bool> newsNameAnswered{false};
// A name server that does not answer until the test lets it, then finds nothing.
bool unansweredLookup(const std::string&)
{
    while (!newsNameAnswered.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
}

// A program waiting for a key is ended, a queued command never starts, the window closes and
// writes its keys; the news feed, its host's name still being looked up, is ended by the close
// without waiting for the name server.
TEST_F(MainWindowTest, ShutdownEndsAProgramWaitingForAKey)
{
    newsNameAnswered = false;
    const HostLookup systemLookup = setHostLookup(&unansweredLookup);
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey("Main/NewsFeedJson"), QStringLiteral("http://news.unanswered.example/news.json"));
    }
    QSignalSpy newsEnded(window->startNewsFeedCheck(), &QObject::destroyed);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CommandAction::instance()->mode() != OrvexWaitKey)
            return;
        poll.stop();
        CommandAction::instance()->execute(QStringLiteral("s = \"queued\" $+ \" after\"; print s;")); // waits in the queue
        window->close();
    });
    const QString shownMode = Core::ModeManager::currentModeId().toString();
    poll.start(POLL_MS);
    CommandAction::instance()->execute(QStringLiteral("k = keyw; s = \"after\" $+ \" the key\"; print s;"));
    ASSERT_TRUE(QTest::qWaitFor([] { return !window->isVisible(); }, WAIT_MS));
    EXPECT_TRUE(waitIdle());
    EXPECT_FALSE(output()->text().contains(QLatin1String("queued after"))); // dropped, never run
    EXPECT_FALSE(output()->text().contains(QLatin1String("after the key")));
    SettingsHandle settings = createSettings();
    EXPECT_FALSE(settings->value(settingsKey("Main/Geometry")).toByteArray().isEmpty());
    EXPECT_EQ(settings->value(settingsKey("Main/NavId")).toString(), shownMode);
    EXPECT_TRUE(settings->contains(settingsKey("commandwindow/PageState")));
    EXPECT_TRUE(newsEnded.count() == 1 || newsEnded.wait(WAIT_MS)) << "the close left the news feed waiting";
    EXPECT_FALSE(newsNameAnswered.load());
    newsNameAnswered = true; // the lookup's thread ends
    setHostLookup(systemLookup);
}

template <typename T>
QObject* registeredAs()
{
    return dynamic_cast<QObject*>(registeredInterface<T>());
}

// As the program builds its pages, every line of the action table with a receiver and every menu
// with a slot has its connection, and the pages and tools find each other by their interfaces.
TEST_F(MainWindowTest, TheTablesReachTheirReceiversAndThePagesAreFoundByType)
{
    const PageActionSlots& table = pageActionSlots();
    int received = 0;
#define ORVEX_ACTION(id, text, tip, keys, icon, receiver, ...)                     \
    EXPECT_EQ(table.actions.contains(id), receiver != NoReceiver) << "action " << id; \
    received += receiver != NoReceiver;
#include "pages/orvexactions.def"
#undef ORVEX_ACTION
    EXPECT_EQ(received, 75);
#define ORVEX_MENU(id, title, onTrigger, onShow)                                                                  \
    EXPECT_EQ(table.triggered.contains(id), !std::is_null_pointer_v<decltype(onTrigger)>) << "menu " << id; \
    EXPECT_EQ(table.refills.contains(id), !std::is_null_pointer_v<decltype(onShow)>) << "menu " << id;
#include "pages/orvexmenus.def"
#undef ORVEX_MENU

    EXPECT_EQ(registeredAs<MainWindowInterface>(), window);
    EXPECT_EQ(registeredAs<EditorPageInterface>(), registeredObject<EditorWindow>());
    EXPECT_EQ(registeredAs<DataPageInterface>(), registeredObject<MatrixEditor>());
    EXPECT_EQ(registeredAs<DebugPageInterface>(), registeredObject<DebugPage>());
    EXPECT_EQ(registeredAs<GraphicsPageInterface>(), registeredObject<GfxPage>());
    EXPECT_EQ(registeredAs<HelpPageInterface>(), registeredObject<HelpPage>());
    EXPECT_EQ(registeredAs<SearchBrowserInterface>(), SourceBrowser::instance());
    for (QObject* found : {registeredAs<EditorPageInterface>(), registeredAs<HelpPageInterface>(),
                           registeredAs<SearchBrowserInterface>(), registeredAs<DebugPageInterface>()})
        EXPECT_NE(found, nullptr);
}

// After a reset no page writes its keys; the window keeps only what it always writes.
TEST_F(MainWindowTest, ResetLeavesNoPageKeys)
{
    {
        SettingsHandle settings = createSettings();
        settings->setValue(settingsKey("commandwindow/PageState"), QByteArray("old"));
    }
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(top); box && box->isVisible()) {
                answer.stop();
                box->button(QMessageBox::Ok)->click();
            }
    });
    answer.start(POLL_MS);
    window->resetAllSettings();
    ASSERT_TRUE(QTest::qWaitFor([] { return !window->isVisible(); }, WAIT_MS));
    SettingsHandle settings = createSettings();
    EXPECT_FALSE(settings->contains(settingsKey("commandwindow/PageState")));
    EXPECT_FALSE(settings->contains(settingsKey("graphicswindow/PageState")));
    EXPECT_FALSE(settings->contains(settingsKey("Main/Geometry")));
    EXPECT_TRUE(settings->contains(settingsKey("Main/NavId")));
}

} // namespace

int main(int argc, char** argv) { return runWindowTests(argc, argv, "main window", scratch); }
