// The tools the editor page hosts: the project view in the Project Folders dock, the search browser in
// the Source Browser dock with the scopes the page fills in, and the function browser of each document
// window in the corner of its tab group with one sort order for all windows.
// Not the tools themselves (projectview.h, sourcebrowser.h, sourcewindow.h).
#include "editor/page/editorwindow.h"

#include "common/appsettings.h"
#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editorhosting.h"
#include "editor/sourcewindow.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "pages/pageinterfaces.h"
#include "project/projectview.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString SORT_FUNCTION_BROWSER_KEY = QStringLiteral("Editor/SortFunctionBrowser");

// The registered page of interface T with its object, which the connections to it live with.
template <typename T>
std::pair<T*, QObject*> registeredPage()
{
    T* page = registeredInterface<T>();
    return {page, dynamic_cast<QObject*>(page)};
}

} // namespace

EditorHostedTools& editorHostedTools()
{
    static EditorHostedTools tools;
    return tools;
}

void EditorWindow::buildHostedTools()
{
    const SettingsHandle settings = createSettings();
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
    if (auto* window = qobject_cast<MainWindowInterface*>(mainWindow)) {
        connect(projectView_, &ProjectView::requestFileRun, mainWindow,
                [window](const QString& file) { window->runMainFile(file); });
        connect(projectView_, &ProjectView::requestFileAddToRunList, mainWindow,
                [window](const QString& file) { window->addFileToActionList(file); });
        connect(projectView_, &ProjectView::requestSetWorkingDirectory, mainWindow,
                [window](const QString& folder) { window->setWorkingDirectory(folder); });
    }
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
SearchBrowserInterface* EditorWindow::searchBrowser()
{
    auto [browser, object] = registeredPage<SearchBrowserInterface>();
    if (object && object != statusBrowser) {
        statusBrowser = object;
        browser->onStatusTexts(
            this, [this](const QString& text) { updateStatus(text); },
            [this](const QString& text) { updateStatusLabelOne(text); },
            [this](const QString& text) { updateStatusLabelTwo(text); });
    }
    return browser;
}

// Once for each signal: a second call replaces the first connection.
void EditorWindow::connectHostedToolsToPages()
{
    if (!projectView_)
        return;
    if (auto [data, object] = registeredPage<DataPageInterface>(); object) {
        disconnect(projectView_, &ProjectView::requestFileImport, nullptr, nullptr);
        connect(projectView_, &ProjectView::requestFileImport, object, [data = data](const QString& file) { data->importFile(file); });
    }
    if (auto [graphics, object] = registeredPage<GraphicsPageInterface>(); object) {
        disconnect(projectView_, &ProjectView::requestGraphOpen, nullptr, nullptr);
        connect(projectView_, &ProjectView::requestGraphOpen, object,
                [graphics = graphics](const QString& file) { graphics->loadGraphFromFile(file); });
    }
}

void EditorWindow::writeHostingSettings()
{
    const SettingsHandle settings = createSettings();
    settings->setValue(settingsKey(SORT_FUNCTION_BROWSER_KEY), functionBrowserSorted_);
    syncSettings(*settings);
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
    if (SearchBrowserInterface* browser = searchBrowser(); browser && projectView_)
        browser->setSpecialDirectory(ProjectViewEntry, joinPathList(projectView_->projectPaths()));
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
    if (SearchBrowserInterface* browser = searchBrowser())
        browser->setSpecialDirectory(CurrentFileEntry, file);
}

// Search browser.

void EditorWindow::showSourceBrowser()
{
    SearchBrowserInterface* browser = searchBrowser();
    if (!browser)
        return;
    activateMode();
    browser->showBrowser(true);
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
