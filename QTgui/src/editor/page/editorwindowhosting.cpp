// The tools the editor page hosts: the project view in the Project Folders dock, the search browser in
// the Source Browser dock with the scopes the page fills in, and the function browser of each document
// window in the corner of its tab group with one sort order for all windows.
// Not the tools themselves (projectview.h, sourcebrowser.h, sourcewindow.h).
#include "editor/page/editorwindow.h"

#include "common/appsettings.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorhosting.h"
#include "editor/sourcewindow.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "project/projectview.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString SORT_FUNCTION_BROWSER_KEY = QStringLiteral("Editor/SortFunctionBrowser");

// Connects each signal of sender to the slot of receiver that receiver has; SIGNAL()/SLOT() texts.
struct SignalLink {
    const char* signal;
    const char* slot;
};

void connectPresent(QObject* sender, QObject* receiver, std::initializer_list<SignalLink> links)
{
    if (!sender || !receiver)
        return;
    for (const SignalLink& link : links)
        if (receiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(link.slot + 1).constData()) >= 0)
            QObject::connect(sender, link.signal, receiver, link.slot, Qt::UniqueConnection);
}

} // namespace

EditorHostedTools& editorHostedTools()
{
    static EditorHostedTools tools;
    return tools;
}

void EditorWindow::buildHostedTools()
{
    const std::unique_ptr<QSettings> settings(createSettings());
    functionBrowserSorted_ = settings->value(settingsKey(SORT_FUNCTION_BROWSER_KEY), false).toBool();
    buildProjectDock();
    buildSearchDock();
    handleProjectViewChanged(); // the folders the project view restored
    connect(qApp, &QCoreApplication::aboutToQuit, this, &EditorWindow::writeHostingSettings);
}

void EditorWindow::buildProjectDock()
{
    const EditorHostedTools& tools = editorHostedTools();
    projectView_ = new ProjectView(tools.importSuffixes ? tools.importSuffixes() : QStringList());
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(projectView_);
    layout->addWidget(projectView_->filter());
    projectDock_ = new OVDockWidget(tr("Project Folders"));
    projectDock_->setObjectName(QStringLiteral("dirExpDock"));
    projectDock_->setWidget(holder);
    winPage->addDockWidget(Qt::LeftDockWidgetArea, projectDock_);

    connect(projectView_, &ProjectView::requestFileOpen, this, [this](const QString& file) { open(file); });
    connect(projectView_, &ProjectView::fileRenamed, this, &EditorWindow::handleFileRenamed);
    connect(projectView_, &ProjectView::fileDeleted, this, &EditorWindow::handleFileDeleted);
    connect(projectView_, &ProjectView::directoriesChanged, this, &EditorWindow::handleProjectViewChanged);
    connectPresent(projectView_, mainWindow,
                   {{SIGNAL(requestFileRun(QString)), SLOT(runMainFile(QString))},
                    {SIGNAL(requestFileAddToRunList(QString)), SLOT(addFileToActionList(QString))},
                    {SIGNAL(requestSetWorkingDirectory(QString)), SLOT(setWorkingDirectory(QString))}});
}

// The dock exists only when the program gives a search browser; one found later in the registry is
// served without a dock.
void EditorWindow::buildSearchDock()
{
    const EditorHostedTools& tools = editorHostedTools();
    const EditorSearchHost host = tools.searchBrowser ? tools.searchBrowser() : EditorSearchHost();
    if (!host.window)
        return;
    searchDock_ = new OVDockWidget(tr("Source Browser"));
    searchDock_->setObjectName(QStringLiteral("srcBrowserDock"));
    searchDock_->setWidget(host.window);
    dockedSearchWindow = host.window;
    winPage->addDockWidget(Qt::BottomDockWidgetArea, searchDock_);
    searchDock_->hide();
    searchBrowser();
}

// The search browser outlives the page: its window leaves the dock before the dock is destroyed.
void EditorWindow::releaseHostedTools()
{
    if (dockedSearchWindow) {
        dockedSearchWindow->hide();
        dockedSearchWindow->setParent(nullptr);
    }
}

// The registered search browser; its status texts take the page's status bar and labels from the
// first time it is seen.
QObject* EditorWindow::searchBrowser()
{
    QObject* browser = objectRegistry().value(QStringLiteral("SourceBrowser"));
    if (browser && browser != statusBrowser) {
        statusBrowser = browser;
        connect(browser, SIGNAL(statusChanged(QString)), this, SLOT(updateStatus(QString)));
        connect(browser, SIGNAL(statusLabelOneChanged(QString)), this, SLOT(updateStatusLabelOne(QString)));
        connect(browser, SIGNAL(statusLabelTwoChanged(QString)), this, SLOT(updateStatusLabelTwo(QString)));
    }
    return browser;
}

void EditorWindow::connectHostedToolsToPages()
{
    connectPresent(projectView_, objectRegistry().value(QStringLiteral("MatrixEditor")),
                   {{SIGNAL(requestFileImport(QString)), SLOT(importFile(QString))}});
    connectPresent(projectView_, objectRegistry().value(QStringLiteral("GfxPage")),
                   {{SIGNAL(requestGraphOpen(QString)), SLOT(loadGraphFromFile(QString))}});
}

void EditorWindow::writeHostingSettings()
{
    const std::unique_ptr<QSettings> settings(createSettings());
    settings->setValue(settingsKey(SORT_FUNCTION_BROWSER_KEY), functionBrowserSorted_);
    settings->sync();
}

// Project folders.

void EditorWindow::openFolder(const QString& folder)
{
    if (!projectView_ || !projectView_->openFolder(folder))
        return;
    activateMode();
    projectDock_->show();
    projectDock_->raise();
}

void EditorWindow::projectViewLocate()
{
    if (projectView_ && projectView_->filter())
        projectView_->filter()->setFocusFromShortcut();
}

void EditorWindow::handleProjectViewChanged()
{
    if (QObject* browser = searchBrowser(); browser && projectView_)
        QMetaObject::invokeMethod(browser, "setSpecialDirectory", Q_ARG(int, ProjectViewEntry),
                                  Q_ARG(QString, projectView_->projectPaths().join(QLatin1Char(';'))));
}

// An open document of a deleted file asks whether to close when its window is next activated.
void EditorWindow::handleFileDeleted(QString) {}

// What follows the active document window: its function browser, the project view's selection and the
// search browser's current file.
void EditorWindow::followActiveWindow(SourceWindow* window)
{
    const QString file = window->primaryDocument()->path();
    setFunctionBrowserWidget(window);
    if (projectView_ && projectView_->syncWithEditor() && !file.isEmpty())
        projectView_->selectItem(file);
    if (QObject* browser = searchBrowser())
        QMetaObject::invokeMethod(browser, "setSpecialDirectory", Q_ARG(int, CurrentFileEntry),
                                  Q_ARG(QString, file));
}

// Search browser.

void EditorWindow::showSourceBrowser()
{
    QObject* browser = searchBrowser();
    if (!browser)
        return;
    activateMode();
    QMetaObject::invokeMethod(browser, "showBrowser", Q_ARG(bool, true));
}

QStringList EditorWindow::openFilePaths() const
{
    QStringList files;
    for (SourceWindow* window : sourceWindows()) {
        const QString file = window->primaryDocument()->path();
        if (!file.isEmpty() && QFileInfo(file).isFile())
            files << file;
    }
    return files;
}

void EditorWindow::gotoActiveDocumentLine(int line)
{
    if (SourceDocument* view = activeDocument(false))
        view->goToLine(line);
}

// Function browsers.

void EditorWindow::connectFunctionBrowser(SourceWindow* window)
{
    connect(window, &SourceWindow::functionBrowserUpdate, this, &EditorWindow::checkFunctionBrowserUpdate);
    connect(window, &SourceWindow::functionBrowserSortingChanged, this, &EditorWindow::updateFunctionBrowserSorting);
    window->setFunctionBrowserSorted(functionBrowserSorted_);
}

void EditorWindow::setFunctionBrowserWidget(SourceWindow* window)
{
    if (!window || !window->functionBrowserButton())
        return;
    const TabPosition tab = findTab(window);
    if (tab.first)
        setTabCornerWidget(tab.first, window->functionBrowserButton(), Qt::TopLeftCorner);
}

void EditorWindow::checkFunctionBrowserUpdate(SourceWindow* window)
{
    if (window && window == activeWidget)
        setFunctionBrowserWidget(window);
}

void EditorWindow::updateFunctionBrowserSorting(bool sorted)
{
    functionBrowserSorted_ = sorted;
    for (SourceWindow* window : sourceWindows())
        window->setFunctionBrowserSorted(sorted);
}
