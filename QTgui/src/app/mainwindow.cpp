// The main window's construction, its mode changes and delayed restore, the banner and start-up
// file, the window settings and the page-wide services. Not the file opening (mainwindowfiles.cpp),
// the arguments and program dock (mainwindowargs.cpp) or the shutdown (mainwindowshutdown.cpp).
#include "app/mainwindow.h"

#include "app/mainsettings.h"
#include "app/newsfeed.h"
#include "app/pageactionslots.h"
#include "app/workingdirectory.h"
#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "common/appconstants.h"
#include "common/appsettings.h"
#include "common/filedownloader.h"
#include "common/guiutils.h"
#include "common/logger.h"
#include "common/windowplacement.h"
#include "editor/page/editorwindow.h"
#include "execution/commandaction.h"
#include "framework/actionmanager/actionmanager.h"
#include "framework/fancytabwidget.h"
#include "framework/imode.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "framework/utils/manhattanstyle.h"
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"
#include "packages/windows/appinstallwizard.h"
#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"
#include "pages/ovdockwidget.h"
#include "pages/ovfindwindow.h"
#include "pages/pageregistry.h"
#include "preferences/orvexpreferences.h"
#include "preferences/preferencesdata.h"
#include "properties/graphpreferences.h"

#include "engine/orvexhost.h"
#include "engine/orvexrelease.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QToolBar>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QGestureRecognizer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include <cstring>
#include <memory>

namespace {

constexpr int MIN_WIDTH = 400;
constexpr int MIN_HEIGHT = 300;
constexpr double SCREEN_SHARE = 0.75;   // of the screen's width and height at first start
constexpr int FALLBACK_WIDTH = 1280;    // without a valid screen
constexpr int FALLBACK_HEIGHT = 720;
constexpr int RUN_ARGS_DELAY_MS = 500;  // the pages settle before the arguments run
constexpr int PANEL_BASE_COLOUR = 0x666666;
constexpr int WORKDIR_ICON_SIZE = 24;
constexpr int WORKDIR_BUTTON_WIDTH = 30;
const char* const DEBUG_LOG_NAME = "orvex.log";

QString mainTr(const char* text) { return QCoreApplication::translate("MainWindow", text); }

// X gives Ctrl+Pause the keysym Break, for which Qt has no key code, so no shortcut sees it: such a
// press anywhere in the program stops the program as the Ctrl+Pause shortcut does.
class BreakKeyFilter : public QObject
{
public:
    BreakKeyFilter(std::function<void()> stop, QObject* parent) : QObject(parent), stop_(std::move(stop)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == 0 && key->nativeVirtualKey() == BREAK_KEYSYM &&
                (key->modifiers() & Qt::ControlModifier)) {
                stop_();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr quint32 BREAK_KEYSYM = 0xff6b; // XK_Break
    std::function<void()> stop_;
};

// The font of style 0 of the command window's lexer (the editor's own font without a lexer).
QFont commandWindowFont()
{
    auto* commands = registeredObject<CommandPage>();
    if (!commands)
        return QFont();
    OVProgramOutput* editor = commands->programOutput();
    return editor->lexer() ? editor->lexer()->font(0) : editor->font();
}

} // namespace

QString mainLegalNotice()
{
    return QStringLiteral("Copyright (C) 1984-%1 Tarnex Systems.\nAll rights reserved.\n")
        .arg(QDate::currentDate().year());
}

MainWindow::MainWindow(const QStringList& args, QWidget* parent) : QMainWindow(parent)
{
    modeStack = new Core::Internal::FancyTabWidget(this);
    coreImpl = new Core::ICore(this);
    registerObject(this);
    addMainWindowActionSlots();
    for (Qt::GestureType gesture :
         {Qt::TapGesture, Qt::TapAndHoldGesture, Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture})
        QGestureRecognizer::unregisterRecognizer(gesture);
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    programFolder = QCoreApplication::applicationDirPath();
    startDirectory = QDir::currentPath();
    arguments = args;
    setUpLogging();
    setWindowIcon(QIcon(QStringLiteral(":/images/orvex11_appicon.png")));
    setWindowTitle(orvexTitle());

    PreferencesData::instance();
    GraphPreferencesData::instance();
    executor = CommandAction::instance();
    executor->applicationDirPath = programFolder;
    executor->startInterpreter();
    connect(executor, &CommandAction::updateAllErrors, this, &MainWindow::updateOrvexPageErrorList);
    connect(executor, &CommandAction::foundExistingRunFile, this, &MainWindow::addFileToActionList);
    connect(executor, &CommandAction::workingDirChanged, this, [this](const QString& folder) { setWorkingDirectory(folder); });
    qApp->installEventFilter(new BreakKeyFilter([this] { stopProgram(); }, this));

    actionManager = new Core::ActionManager(this);
    if (!Utils::currentTheme())
        Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
    Utils::StyleHelper::setPanelBaseColor(QColor(PANEL_BASE_COLOUR));
    QApplication::setStyle(new Utils::ManhattanStyle(QApplication::style()->objectName()));
    modeManager = new Core::ModeManager(this, modeStack);

    createPages();
    createModes();
    connect(modeManager, &Core::ModeManager::currentModeChanged, this, &MainWindow::onCurrentModeChanged);
    buildCentralWidget();
    setRunOptionsFromPreferences();
    buildToolBars();
    rebuildMenus(Core::Id("Command"));
    connect(qApp, &QApplication::focusChanged, this, &MainWindow::onFocusChanged);
    sizeToScreen();
    readSettings();
    writeBanner();
    runStartupFile();
    for (int id : {CommandAction::RunMainFileAction, CommandAction::DebugMainFileAction,
                   CommandAction::StopCurrentProgramAction})
        setPageActionEnabled(id, false);
    QTimer::singleShot(0, this, &MainWindow::delayedPageRestoreState);
    QTimer::singleShot(RUN_ARGS_DELAY_MS, this, &MainWindow::processRunArgs);
}

MainWindow::~MainWindow()
{
    // Children deleted below may still move the focus, once this is no longer a MainWindow.
    disconnect(qApp, &QApplication::focusChanged, this, &MainWindow::onFocusChanged);
    delete modeManager;
    modeManager = nullptr;
    delete coreImpl;
    coreImpl = nullptr;
}

// "--debug" anywhere switches every level on, into "orvex.log" in the folder of the files of runs.
void MainWindow::setUpLogging()
{
    Logger& logger = Logger::instance();
    logger.disableAllLevels();
    if (!arguments.contains(QStringLiteral("--debug")))
        return;
    logger.enableAllLevels();
    const QString path = QDir(runFilesFolder()).filePath(QLatin1String(DEBUG_LOG_NAME));
    if (!logger.addBasicFileLoggerEngine(QStringLiteral("orvex"), path))
        std::fprintf(stderr, "%s\n", qPrintable(mainTr("Cannot open the diagnostic log %1").arg(path)));
}

// Main, run and working-directory tool bars, in that order; the first two follow the page.
void MainWindow::buildToolBars()
{
    mainTools = addToolBar(mainTr("Main Toolbar"));
    mainTools->setObjectName(QStringLiteral("mainToolbar"));
    runTools = addToolBar(mainTr("Run Options"));
    runTools->setObjectName(QStringLiteral("runToolBar"));
    workDirTools = addToolBar(mainTr("Working Directory"));
    workDirTools->setObjectName(QStringLiteral("workDirToolBar"));
    workDirTools->setIconSize(QSize(WORKDIR_ICON_SIZE, WORKDIR_ICON_SIZE));
    workDirCombo = new QComboBox(workDirTools);
    workDirCombo->setObjectName(QStringLiteral("workDirCombo"));
    connect(workDirCombo, &QComboBox::textActivated, this, &MainWindow::setWorkDirFromCombo);
    workDirTools->addWidget(workDirCombo);
    workDirButton = new QPushButton(QStringLiteral("..."), workDirTools);
    workDirButton->setFlat(true);
    workDirButton->setFixedWidth(WORKDIR_BUTTON_WIDTH);
    workDirButton->setToolTip(mainTr("Select working directory"));
    connect(workDirButton, &QPushButton::clicked, this, [this] { setWorkingDirectory(QString()); });
    workDirTools->addWidget(workDirButton);
}

void MainWindow::createPages()
{
    for (const RegisteredPage& entry : registeredPages()) {
        OrvexPage* page = entry.create(this);
        pages.insert(page->id(), page);
        registerObject(page);
        if (entry.slot != PageSlot::Command)
            continue;
        auto* commands = qobject_cast<CommandPage*>(page);
        commands->programDock()->setWidget(commands->programFindWindow());
        executor->output = commands->programOutput();
        pgmPage = page;
    }
}

void MainWindow::createModes()
{
    for (const RegisteredMode& entry : registeredModes())
        modeManager->addMode(entry.create(this));
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        if (Core::IMode* mode = Core::ModeManager::modeById(it.key()))
            it.value()->pageWindow()->setWindowIcon(mode->icon());
}

void MainWindow::buildCentralWidget()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(modeStack);
    infoBarDisplay.setHostLayout(layout, 0);
    infoBarDisplay.setInfoBar(&infoBarEntries);
    setCentralWidget(central);
}

void MainWindow::sizeToScreen()
{
    const QScreen* shown = screen();
    const QRect area = shown ? shown->geometry() : QRect();
    if (area.isValid())
        resize(qRound(area.width() * SCREEN_SHARE), qRound(area.height() * SCREEN_SHARE));
    else
        resize(FALLBACK_WIDTH, FALLBACK_HEIGHT);
}

void MainWindow::setRunOptionsFromPreferences()
{
    const RunOptions options = runOptionsFromPreferences();
    if (executor->debugSession)
        uidebugSetRunOptions(executor->debugSession, &options);
}

void MainWindow::writeBanner()
{
    executor->OrvexProgramOutput(QStringLiteral("ORVEX %1.%2.%3 (%4, %5) 64-bit\n")
                                     .arg(ORVEX_RELEASE_MAJOR)
                                     .arg(ORVEX_RELEASE_MINOR)
                                     .arg(ORVEX_RELEASE_PATCH)
                                     .arg(QLatin1String(ORVEX_BUILD_DATE))
                                     .arg(ORVEX_BUILD_NUMBER)
                                 + mainLegalNotice() + QLatin1Char('\n'));
    executor->flushExecOutputBuffer(true);
}

// The home folder's "startup" runs by its path, before any argument.
void MainWindow::runStartupFile()
{
    const QString startup = QStringLiteral("%1startup").arg(executor->homeDirectory());
    if (!QFileInfo(startup).isFile()) {
        executor->output->addMarker(-1);
        rebuildLibraryTree();
        return;
    }
    executor->setFlag(CommandAction::RunningStartupFile);
    executor->OrvexProgramOutput(mainTr("Running startup file\n"));
    executor->flushExecOutputBuffer(true);
    executor->output->addMarker(-1);
    executor->runFile(nativeFilePath(startup));
}

void MainWindow::delayedPageRestoreState()
{
    modeStack->blockSignals(true);
    for (OrvexPage* page : qAsConst(pages)) {
        page->blockSignals(true);
        page->activateMode();
        page->readSettings();
        page->blockSignals(false);
    }
    modeStack->blockSignals(false);
    SettingsHandle settings = createSettings();
    const QVariant stored = settings->value(settingsKey(QStringLiteral("Main/NavId")));
    Core::Id navId = stored.isValid() ? Core::Id::fromSetting(stored) : Core::Id("Edit");
    if (!Core::ModeManager::modeById(navId))
        navId = Core::Id("Command"); // a mode of an area this build lacks
    if (navId == Core::ModeManager::currentModeId())
        onCurrentModeChanged(navId, navId);
    else
        Core::ModeManager::switchToMode(navId);
    Core::InfoBar::loadGlobalSuppressions(createSettings().release()); // kept for the program's life
    startNewsFeedCheck();
    // Not every window manager activates a new window (none does without one): keys typed at once
    // would reach no widget, and the window's shortcuts (Ctrl+Q) would not fire.
    activateWindow();
    raise();
}

void MainWindow::onCurrentModeChanged(Core::Id newId, Core::Id oldId)
{
    OrvexPage* target = pageForMode(newId);
    if (!target)
        return;
    if (pageIsUndocked(target)) {
        OrvexPage* from = oldId.isValid() ? pageForMode(oldId) : target;
        Core::Id back = from ? from->contextId() : Core::Id();
        if (!from || pageIsUndocked(from))
            back = nextDockedPage(target->contextId());
        Core::ModeManager::switchToModeSilently(back);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (isActiveWindow()) {
            target->pageWindow()->activateWindow();
            target->pageWindow()->raise();
            target->notifyActivated();
        }
        return;
    }
    bool pageActive = false;
    for (OrvexPage* page : qAsConst(pages))
        pageActive = pageActive || page->pageWindow()->isActiveWindow();
    if (isActiveWindow() || pageActive) {
        activateWindow();
        raise();
    }
    if (Core::ModeManager::currentModeId() != newId)
        Core::ModeManager::switchToModeSilently(newId);
    OrvexPage* oldPage = pageForMode(oldId);
    OrvexPage* editor = pages.value(Core::Id("Edit"));
    if (oldPage != target) {
        setPgmToPage(target);
        if (target != editor)
            executor->output->takeFocus();
    }
    if (target == editor && executor->output)
        executor->output->moveOutputPositionToEnd();
    rebuildMenus(target->id());
}

// The debugger works in the editor page.
OrvexPage* MainWindow::pageForMode(Core::Id id) const
{
    if (id == Core::Id("Debug"))
        id = Core::Id("Edit");
    return pages.value(id);
}

bool MainWindow::pageIsUndocked(OrvexPage* page) const { return page && !page->isDocked(); }

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setPgmToPage(pageForMode(Core::ModeManager::currentModeId()));
    QMainWindow::changeEvent(event);
}

// ---- Settings ----

void MainWindow::readSettings()
{
    const MainWindowSettings stored = mainReadSettings();
    if (stored.placement.isValid())
        placeWindow(this, stored.placement);
    else if (!stored.geometry.isEmpty())
        restoreGeometry(stored.geometry);
    if (stored.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    recentFileEntries = stored.recentFiles;
    for (auto it = stored.runFiles.crbegin(); it != stored.runFiles.crend(); ++it)
        if (!it->trimmed().isEmpty())
            addFileToActionList(it->trimmed());
    workDirCombo->addItems(stored.workDirs);
    char choice[ORVEX_PATH_LEN] = "";
    ORVEX_GetKernelInfo(choice, "GUI_WORKING_DIR");
    if (std::strcmp(choice, "cwd") == 0)
        setWorkingDirectory(startDirectory);
    else
        setWorkingDirectory(stored.hasCurrentWorkDir ? stored.currentWorkDir : executor->homeDirectory());
    QFont font = commandWindowFont();
    if (!stored.font.isEmpty())
        font.fromString(stored.font);
    applyFont(font);
    restoreState(stored.state, 0);
    for (OrvexPage* page : qAsConst(pages)) {
        page->blockSignals(true);
        page->restoreDockState();
        page->blockSignals(false);
    }
}

void MainWindow::writeSettings(Core::Id modeId)
{
    MainWindowSettings values;
    values.geometry = saveGeometry();
    values.placement = windowPlacement(this);
    values.maximized = windowState().testFlag(Qt::WindowMaximized);
    values.state = saveState(0);
    values.font = commandWindowFont().toString();
    values.navId = modeId.toString();
    values.recentFiles = recentFileEntries;
    values.runFiles = runFiles;
    values.workDirs = workingDirectoryList();
    values.currentWorkDir = workDirCombo->currentText();
    values.hasCurrentWorkDir = true;
    mainWriteSettings(values, executor->settingsReset);
}

void MainWindow::applyFont(const QFont& font)
{
    for (OrvexPage* page : qAsConst(pages))
        page->setPageFont(font);
}

void MainWindow::resetAllSettings()
{
    if (QMessageBox::warning(this, orvexTitle(),
                             mainTr("ORVEX must be restarted. This operation will close the application."),
                             QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Cancel)
        return;
    mainResetSettings();
    executor->settingsReset = true;
    close();
}

// ---- News ----

FileDownloader* MainWindow::startNewsFeedCheck()
{
    const MainWindowSettings stored = mainReadSettings();
    auto* downloader = new FileDownloader(QUrl(stored.newsFeedJson));
    const QByteArray lastDismissed = stored.newsFeedLastHash;
    connect(downloader, &FileDownloader::downloaded, this,
            [this, downloader, lastDismissed] { showNewsBytes(downloader->data(), lastDismissed); });
    downloader->get();
    return downloader;
}

void MainWindow::showNewsBytes(const QByteArray& bytes, const QByteArray& lastDismissed)
{
    const NewsItem item = newsFeedItem(bytes, lastDismissed);
    if (item.kind == NewsItem::Nothing)
        return;
    Core::InfoBarEntry entry(Core::Id("Main.NewsNotification"), item.text);
    if (item.kind == NewsItem::Item) {
        const QUrl link = item.url;
        const QByteArray digest = item.digest;
        entry.setCustomButton(mainTr("Learn More..."), [link] { QDesktopServices::openUrl(link); });
        entry.setCloseCallback([digest] {
            SettingsHandle settings = createSettings();
            settings->setValue(settingsKey(QStringLiteral("Main/NewsFeedLastHash")), digest);
        });
    }
    infoBarEntries.addEntry(entry);
}

// ---- Services to the pages ----

void MainWindow::globalStatusMsg(const QString& text, int timeoutMs)
{
    for (OrvexPage* page : qAsConst(pages))
        page->showStatusMessage(text, timeoutMs);
}

void MainWindow::onWorkingDirectoryUpdated(QObject* context, std::function<void(const QString&)> follow)
{
    connect(this, &MainWindow::currentWorkingDirectoryUpdated, context, std::move(follow));
}

void MainWindow::clearOrvexPageErrorList()
{
    for (OrvexPage* page : qAsConst(pages)) {
        page->errorBtnToggled(page->errorOutputDock()->rememberedVisible, false);
        page->clearErrors();
    }
}

void MainWindow::flushPageErrors()
{
    for (OrvexPage* page : qAsConst(pages))
        page->flushErrors();
}

// The page that holds the program input and output shows its error dock with the report.
void MainWindow::updateOrvexPageErrorList(const formatted_error* report)
{
    for (OrvexPage* page : qAsConst(pages)) {
        if (page == pgmPage)
            page->errorBtnToggled(true, false);
        page->appendError(report);
    }
}

void MainWindow::setPageActionEnabled(int actionId, bool enabled)
{
    mainSetPageActionEnabled(menuPages(), actionId, enabled);
}

void MainWindow::applyPagePreferences()
{
    updateRunDebugTooltips();
    for (OrvexPage* page : qAsConst(pages))
        page->applyPreferences();
    setRunOptionsFromPreferences();
}

// The pages follow every apply of the dialog, and once more when it is accepted.
void MainWindow::changePreferences()
{
    OrvexPreferences dialog(this);
    connect(&dialog, &OrvexPreferences::pagePreferencesChanged, this, &MainWindow::applyPagePreferences);
    if (dialog.exec() == QDialog::Accepted)
        applyPagePreferences();
}

void MainWindow::changeFontPreferences()
{
    bool ok = false;
    const QFont current = commandWindowFont();
    const QFont font = QFontDialog::getFont(&ok, fontWithFaceStyle(current), this, QString(), QFontDialog::MonospacedFonts);
    if (ok)
        applyFont(font);
}

// The editor page's library tree, rebuilt after packages or applications changed the libraries.
void MainWindow::rebuildLibraryTree()
{
    if (auto* editor = registeredInterface<EditorPageInterface>()) editor->populateSourceTree(true);
}

void MainWindow::installApplication()
{
    if (executor->mode() != OrvexIdle) {
        QMessageBox::critical(this, orvexTitle(),
                              mainTr("Application installer is unavailable during program run or debug session"));
        return;
    }
    if (runAppInstallWizard(this)) rebuildLibraryTree();
}

void MainWindow::showPackageManager()
{
    QWidget* parent = activePage ? static_cast<QWidget*>(activePage.data()) : this;
    if (runPackageManager(parent)) rebuildLibraryTree();
}

void MainWindow::gotoHelpAction() { Core::ModeManager::switchToMode(Core::Id("Help")); }

void MainWindow::cycleNavTab(Core::Id pageId, bool forward)
{
    const Core::Id next = forward ? Core::ModeManager::nextModeId(pageId) : Core::ModeManager::previousModeId(pageId);
    if (next.isValid())
        Core::ModeManager::switchToMode(next);
}

void MainWindow::showNextDockedPage(Core::Id from)
{
    const Core::Id next = nextDockedPage(from);
    if (next.isValid())
        Core::ModeManager::switchToMode(next);
}

void MainWindow::openFileAtLine(const QString& file, int line)
{
    if (auto* editor = registeredObject<EditorWindow>())
        editor->openFileAtLine(file, line, QString());
}

void MainWindow::buildMenuBar(QWidget* window, Core::Id pageId) { mainBuildMenuBar(*this, pageId, window); }

void MainWindow::rebuildMenus(Core::Id pageId)
{
    mainBuildMenuBar(*this, pageId, nullptr);
    mainBuildToolBars(*this, pageId, mainTools, runTools);
}

// ---- Working directory ----

QString MainWindow::workingDirectoryText() const { return workDirCombo->currentText(); }

QStringList MainWindow::workingDirectoryList() const
{
    QStringList items;
    for (int i = 0; i < workDirCombo->count(); ++i)
        items << workDirCombo->itemText(i);
    return items;
}

// A failure is reported when a signal asked (the button, the executor, a menu).
void MainWindow::setWorkingDirectory(const QString& folder)
{
    const QString set = mainSetWorkingDirectory(workDirCombo, folder, sender() != nullptr, this);
    if (!set.isEmpty()) emit currentWorkingDirectoryUpdated(set);
}

void MainWindow::setWorkDirFromCombo(const QString& folder) { setWorkingDirectory(folder); }

void MainWindow::setWorkDirFromMenu(QAction* action) { setWorkingDirectory(action->data().toString()); }

void MainWindow::clearWorkingDirectoryList()
{
    const QString current = workDirCombo->currentText();
    workDirCombo->clear();
    workDirCombo->addItem(current);
}

// ---- Menus refilled as they open ----

void MainWindow::updateRecentFilesMenu(QMenu* menu) { mainUpdateRecentFilesMenu(menu, *this); }
void MainWindow::updateWorkingDirMenu(QMenu* menu) { mainUpdateWorkingDirMenu(menu, *this); }
void MainWindow::updateActionListMenu(QMenu* menu) { mainUpdateActionListMenu(menu, *this); }
void MainWindow::updateSourceWindowMenu(QMenu* menu) { mainUpdateSourceWindowMenu(menu, *this); }
void MainWindow::updateSymbolWindowMenu(QMenu* menu) { mainUpdateSymbolWindowMenu(menu, *this); }
void MainWindow::updateViewMenu(QMenu* menu) { mainUpdateViewMenu(menu, *this); }
void MainWindow::updateRunDebugTooltips() { mainUpdateRunDebugTooltips(*this); }

// The editor page, when its area is built, answers by name.
bool MainWindow::editorHasActiveDocument() const { return mainActiveEditorView() != nullptr; }

QString MainWindow::editorActiveDocumentPath() const { return mainActiveEditorFile(); }

// Split panes are not reachable by name yet.
bool MainWindow::editorActiveBufferSplit() const { return false; }

void MainWindow::stopProgram() { mainStopProgram(menuPages()); }

void MainWindow::changeAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                          Core::ICore::ContextPriority priority)
{
    context.updateExtraContexts(remove, add, priority);
}

void MainWindow::rememberContextObject(Core::IContext* object) { context.rememberContextObject(object); }

// The context objects of the focus widget and its parents, innermost first.
void MainWindow::onFocusChanged(QWidget*, QWidget* now)
{
    QList<Core::IContext*> objects;
    for (QWidget* widget = now; widget; widget = widget->parentWidget())
        if (Core::IContext* object = context.contextObject(widget))
            objects.append(object);
    context.setActiveContextObjects(objects);
    context.updateContext();
}

// ---- Generic edit commands ----

bool MainWindow::genericUndo() { return activePage && activePage->genericUndo(); }
bool MainWindow::genericRedo() { return activePage && activePage->genericRedo(); }
bool MainWindow::genericCut() { return activePage && activePage->genericCut(); }
bool MainWindow::genericCopy() { return activePage && activePage->genericCopy(); }
bool MainWindow::genericPaste() { return activePage && activePage->genericPaste(); }
bool MainWindow::genericPrint() { return activePage && activePage->genericPrint(); }
