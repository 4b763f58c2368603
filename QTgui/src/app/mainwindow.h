// The one top-level window of the desktop program: the pages and modes of the page registry, the
// mode selector under the info bar, the interpreter start, banner and start-up file, the mode
// changes, the main-file lists and file opening, the command-line arguments, the program dock's
// moves, the window settings and the shutdown. Not the pages themselves, nor the menu contents.
#pragma once

#include "app/actioncontext.h"
#include "app/mainmenus.h"
#include "execution/hostinterfaces.h"
#include "framework/icontext.h"
#include "framework/icore.h"
#include "framework/infobar.h"
#include "pages/orvexpage.h"
#include "pages/pagehost.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QStringList>

class CommandAction;
class FileDownloader;
class OrvexPage;
class QAction;
class QComboBox;
class QLocalSocket;
class QMenu;
class QPushButton;
class QToolBar;
struct formatted_error;
struct RunArgumentPlan;

namespace Core {
class ActionManager;
class ModeManager;
namespace Internal {
class FancyTabWidget;
}
} // namespace Core

constexpr int MAIN_ACTION_LIST_MAX = 20; // the Run, Debug and Edit menus' main files

// The editor page's active view and the file of its document, when the page exists.
QWidget* mainActiveEditorView();
QString mainActiveEditorFile();

// The maker's two notice lines; the first ends with the current year.
QString mainLegalNotice();

class MainWindow : public QMainWindow,
                   public PageHostInterface,
                   public MainWindowInterface,
                   public MainMenuHost,
                   public Core::ICoreHost
{
    Q_OBJECT
    Q_INTERFACES(PageHostInterface MainWindowInterface)

public:
    // How long the shutdown waits for a running program to stop before it offers to quit.
    static constexpr int SHUTDOWN_WAIT_MS = 10000;

    explicit MainWindow(const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    QString applicationDirectory() const { return programFolder; }
    QString appcastUrl() const { return releaseFeed; }
    void setAppcastUrl(const QString& url) { releaseFeed = url; }

    OrvexPage* pageForMode(Core::Id id) const;
    const QMap<Core::Id, OrvexPage*>& pageMap() const { return pages; }
    Core::Internal::FancyTabWidget* modeSelector() const { return modeStack; }
    Core::InfoBar* infoBar() { return &infoBarEntries; }
    OrvexPage* activeOrvexPage() const { return activePage; }
    OrvexPage* programPage() const { return pgmPage; }
    QStringList actionList() const { return runFiles; }
    QStringList recentFiles() const { return recentFileEntries; }
    QStringList pendingArguments() const { return arguments; }

    void openFileArguments(const QStringList& files, bool editMode);
    QObject* openRemoteFiles(const QString& workingDirectory, const QStringList& files);
    void movePgmWidget(OrvexPage* oldPage, OrvexPage* newPage);
    Core::Id nextDockedPage(Core::Id startId);
    void rememberContextObject(Core::IContext* context);
    FileDownloader* startNewsFeedCheck(); // the download, which deletes itself after its answer
    void showNewsBytes(const QByteArray& bytes, const QByteArray& lastDismissed);

    // PageHostInterface
    Core::Id findNextDockedPage(Core::Id from) override { return nextDockedPage(from); }
    void showNextDockedPage(Core::Id from) override;
    void setPGMActivePage(OrvexPage* page) override { setPgmToPage(page); }
    void cycleNavTab(Core::Id pageId, bool forward) override;
    void openFileAtLine(const QString& file, int line) override;
    void buildMenuBar(QWidget* window, Core::Id pageId) override;

    // MainWindowInterface
    void globalStatusMsg(const QString& text, int timeoutMs) override;
    void clearOrvexPageErrorList() override;
    void updateOrvexPageErrorViews() override { flushPageErrors(); }
    void setPageActionEnabled(int actionId, bool enabled) override;
    void editMainFile(const QString& path) override;
    void debugMainFile(const QString& path, bool echo) override;
    QString workingDirectoryText() const override;
    void closeMainWindow() override { close(); }
    void onWorkingDirectoryUpdated(QObject* context, std::function<void(const QString&)> follow) override;

    // MainMenuHost
    QList<OrvexPage*> menuPages() const override { return pages.values(); }
    OrvexPage* menuPage(Core::Id pageId) const override { return pages.value(pageId); }
    OrvexPage* menuPageForMode(Core::Id modeId) const override { return pageForMode(modeId); }
    QWidget* menuMainWindow() const override { return const_cast<MainWindow*>(this); }
    QStringList recentFileList() const override { return recentFileEntries; }
    QStringList actionFileList() const override { return runFiles; }
    QStringList workingDirectoryList() const override;
    bool editorHasActiveDocument() const override;
    QString editorActiveDocumentPath() const override;
    bool editorActiveBufferSplit() const override;

    QComboBox* workingDirectoryBox() const { return workDirCombo; }
    QToolBar* mainToolBar() const { return mainTools; }
    QToolBar* runToolBar() const { return runTools; }
    const MainActionContext& actionContext() const { return context; }

    // Core::ICoreHost
    void registerContextObject(Core::IContext* context) override { rememberContextObject(context); }
    void changeAdditionalContexts(const Core::Context& remove, const Core::Context& add,
                                  Core::ICore::ContextPriority priority) override;

public slots:
    // Main files and file opening.
    void addFileToActionList(const QString& filename) override;
    void addFileToRecentList(const QString& filename) override;
    void addActiveSourceFileToRunList();
    void clearActionList();
    void runMainFile(const QString& filePath = QString()) override;
    void debugMainFile() { debugMainFile(QString(), true); }
    void editMainFile() { editMainFile(QString()); }
    void runMainFileClicked();
    void debugMainFileClicked();
    void runFileFromMenu(QAction* action);
    void debugFileFromMenu(QAction* action);
    void editFileFromMenu(QAction* action);
    void openRecentFile(QAction* action);
    void fileOpenRequest(const QString& file);
    void aboutOrvex();
    void checkForUpdates();

    // Window services.
    void gotoHelpAction();
    void findNextDockedPage() { showNextDockedPage(Core::Id()); }
    void flushPageErrors();
    void updateOrvexPageErrorList(const formatted_error* report);
    void applyPagePreferences();
    void changePreferences();
    void changeFontPreferences();
    void installApplication();
    void showPackageManager();
    void exitOrvex() { close(); }
    void resetAllSettings();
    void stopProgram() override;
    void setWorkingDirectory(const QString& folder = QString()) override;
    void setWorkDirFromCombo(const QString& folder);
    void setWorkDirFromMenu(QAction* action);
    void clearWorkingDirectoryList();
    void updateRecentFilesMenu(QMenu* menu);
    void updateWorkingDirMenu(QMenu* menu);
    void updateActionListMenu(QMenu* menu);
    void updateSourceWindowMenu(QMenu* menu);
    void updateSymbolWindowMenu(QMenu* menu);
    void updateViewMenu(QMenu* menu);
    void updateRunDebugTooltips() override;
    bool genericUndo() override;
    bool genericRedo() override;
    bool genericCut() override;
    bool genericCopy() override;
    bool genericPaste() override;
    bool genericPrint() override;

    // The program dock and remote arguments.
    void setPgmToPage(OrvexPage* page);
    void setPGMActivePage();
    void remoteArguments(const QString& serializedArguments, QLocalSocket* socket);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

signals:
    // The working directory changed to path (the search browser and the project view follow it).
    void currentWorkingDirectoryUpdated(const QString& path);

private slots:
    void delayedPageRestoreState();
    void processRunArgs();
    void onCurrentModeChanged(Core::Id newId, Core::Id oldId);

private:
    void rebuildLibraryTree();
    void setUpLogging();
    void createPages();
    void createModes();
    void buildCentralWidget();
    void sizeToScreen();
    void buildToolBars();
    void onFocusChanged(QWidget* old, QWidget* now);
    void writeBanner();
    void runStartupFile();
    void setRunOptionsFromPreferences();
    void readSettings();
    void writeSettings(Core::Id modeId);
    void applyFont(const QFont& font);
    void applyRunPlan(const RunArgumentPlan& plan);
    void reportRefusedLogs(const QStringList& refused);
    void stopForShutdown();
    // Closes the workspace's files while a stream's buffered rest that cannot be written is named;
    // with mayStay the user may stay (false then), else is told.
    bool closeFilesForQuit(bool mayStay);
    void closePagesForShutdown();
    bool pageIsUndocked(OrvexPage* page) const;
    bool isDockOnTop(QDockWidget* dock, QMainWindow* window) const;
    void leavePgmPicture(OrvexPage* page);
    void rebuildMenus(Core::Id pageId);
    bool waitForIdle(int timeoutMs);

    CommandAction* executor = nullptr;
    QPointer<OrvexPage> activePage;
    QPointer<OrvexPage> pgmPage;
    QString programFolder;
    QString startDirectory;
    QStringList arguments;
    QMap<Core::Id, OrvexPage*> pages;
    QStringList recentFileEntries;
    QStringList runFiles;
    QComboBox* workDirCombo = nullptr;
    QPushButton* workDirButton = nullptr;
    QToolBar* mainTools = nullptr;
    QToolBar* runTools = nullptr;
    QToolBar* workDirTools = nullptr;
    MainActionContext context;
    Core::InfoBar infoBarEntries;
    Core::InfoBarDisplay infoBarDisplay;
    Core::ModeManager* modeManager = nullptr;
    Core::ICore* coreImpl = nullptr;
    Core::ActionManager* actionManager = nullptr;
    Core::Internal::FancyTabWidget* modeStack = nullptr;
    QString releaseFeed;
    bool shuttingDown = false;
};
