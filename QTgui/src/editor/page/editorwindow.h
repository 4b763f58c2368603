// The editor page: a tabbed page of source windows with its status labels, the Bookmarks dock, the
// error marks of run reports, the navigation history, the stored session and the switch between the
// editing and the debugging layout; the docks of the project view, the library tool and the search
// browser, the function browsers in the tab-group corners, and the debugger page when present.
// Not the windows and documents themselves (sourcewindow.h, sourcedocument.h).
#pragma once

#include "editor/document/linemarker.h"
#include "editor/marginmanager.h"
#include "editor/page/sourcenav.h"
#include "execution/hostinterfaces.h"
#include "pages/tabbedpage.h"

#include <QFont>
#include <QHash>
#include <QKeySequence>
#include <QMultiHash>
#include <QPoint>
#include <QPointer>
#include <QUrl>

class EditorDebuggerInterface;
class OVDockWidget;
class OVLibUtil;
class QSignalMapper;
class QTreeWidget;
class QTreeWidgetItem;
class OVTabWidget;
class ProjectView;
class SearchBrowserInterface;
class QLabel;
class QMenu;
class QStatusBar;
class SourceDocument;
class SourceWindow;

namespace Utils {
class FixedSizeClickLabel;
}

class EditorWindow : public TabbedPage, public EditorPageInterface
{
    Q_OBJECT
    Q_INTERFACES(EditorPageInterface)

public:
    explicit EditorWindow(QWidget* mainWindow);
    ~EditorWindow() override;

    Core::Id id() const override { return "Edit"; }
    Core::Id contextId() const override;
    QVector<int> toolbarActions() const override;

    SourceWindow* activeSourceWindow() const;
    // Null without an active window; the primary document, or the view that last had the focus.
    SourceDocument* activeDocument(bool primary) const;
    // The same view as a widget, for callers that know the page by its interface.
    QWidget* activeDocument() const override;
    SourceWindow* findDocument(const QString& file) const;
    SourceDocument* findSourceDocument(const QString& file) const;
    QList<SourceWindow*> sourceWindows() const;
    Q_INVOKABLE void openFileAtLine(const QString& file, int line, const QString& text);
    Q_INVOKABLE bool maybeSaveAll();
    void setDebugMode(bool debugging);
    // The Edit mode became current: back to the editing layout, the focus to the active view.
    void enterEditMode();
    void applyEditorPreferences(SourceDocument* editor);

    // EditorPageInterface
    bool saveOnRun() override;
    bool documentText(const QString& path, QByteArray& text) override;

    // What the tests and the status bar read.
    QLabel* cursorLabel() const { return cursorLabel_; }
    Utils::FixedSizeClickLabel* encodingLabel() const { return encodingLabel_; }
    QLabel* procedureLabel() const { return procedureLabel_; }
    MarginManager<Bookmark>& bookmarks() { return bookmarkList; }
    OVDockWidget* bookmarkDock() const { return bookmarkDock_; }
    QMenu* bookmarkMenu() const { return bookmarkMenu_; }
    const NavigationHistory& navigationHistory() const { return history; }
    QList<LineMarker> lineMarkersOf(const QString& file) const { return lineMarkers.values(file); }
    bool debugLayout() const { return debugLayout_; }
    EditorDebuggerInterface* debugger() const;

signals:
    void openingFile(QString file);

public slots:
    SourceWindow* open(const QString& fName = QString(), bool focusChange = true);
    SourceWindow* open(const QStringList& fList, bool focusChange = true);
    void openFolder(const QString& folder = QString());
    void showSourceBrowser();
    void setCursorPositionLabel(int line, int index);
    void populateSourceTree(bool forceRefresh = false) override;
    void updateSpecificLibrary(const QString& library, bool forceUpdate = false);
    void removeSpecificLibrary(const QString& library);
    SourceDocument* setActiveFile(const QString& filename);
    void runActiveFile();
    void debugActiveFile();
    bool saveActiveFile();
    void clearAllDocBreakpoints();
    void updateHelpSymbol(QString symbol, QUrl link, QPoint position) override;
    void projectViewLocate();
    void updateTextCodecLabel(SourceWindow* win = nullptr);
    void setActiveWidget(QWidget* tabWidget = nullptr) override;
    bool handleF1() override;
    bool handleShiftF1() override;
    bool handleCtrlF1() override;
    void setPageFont(const QFont& font) override;
    void clearErrors() override;
    void applyPreferences() override;
    void newFile(const QString& filePath = QString()) override;
    // Reached by the page actions.
    void saveAs();
    void gotoLineActiveDocument();
    void splitBufferHorizontal();
    void splitBufferVertical();
    void removeBufferSplit();
    void selectEncoding();
    void altNavBack();
    void altNavForward();

protected:
    bool canCloseTab(QWidget* widget) override;
    QList<QAction*> tabContextMenuActions() override;
    void closeEvent(QCloseEvent* event) override;
    void initializeConnections() override;

private slots:
    void writeCustomSettings();
    void readCustomSettings();
    void changeTabTitleText(QString text);
    void documentModified(bool modified);
    void undo();
    void redo();
    void formatActiveDoc();
    void blockCommentActiveDoc();
    SourceWindow* createDocument();
    void setActiveDocumentFocus(QWidget* widget);
    void updateStatus(QString text, int timeout = 0);
    void updateStatusLabelOne(QString text);
    void updateStatusLabelTwo(QString text);
    void updateStatusLabelThree(QString procedure);
    void refreshOpenFile(QString file);
    void reapplyDocumentSettings();
    void handleFileRenamed(QString oldFile, QString newFile);
    void handleFileDeleted(QString file);
    void handleChildTabChanged(OVTabWidget* tab, int index);
    void handleTabClosed(QWidget* widget);

    // Bookmarks, breakpoints and error marks.
    void handleDocMarginClicked(int margin, int line);
    void handleDocMarginModClicked(int margin, int line);
    void updateDocumentMarkers();
    void jumpToBookmark(const QModelIndex& index);
    void deleteSelectedBookmarkItems();
    void deleteAllBookmarkItems();
    void showBookmarkContextMenu(const QPoint& pos);
    void addNewBookmarkItem();
    void refreshDocBookmarks();
    void cycleActiveDocBookmarks();
    void displayBookmarks(SourceWindow* srcDock);
    void displayBreakpoints(SourceWindow* srcDock);
    void addLineMarker(QString file, QString msg, int line, int type);
    void markupFile(SourceWindow* window);

    // Navigation history.
    void appendCursorPosition(SourceWindow* win, int firstVisibleLine, int row, int col);
    void appendActiveWinPosition();

private:
    void buildLayout();
    void buildStatusLabels();
    void buildBookmarkDock();
    void createDebugger();
    void createShortcuts();
    void connectView(SourceDocument* view);
    void releasePageKeys(SourceDocument* view) const;
    void updateMainRunTips();
    QString openDialogFolder() const;
    void restoreNavEntry(const SourceNav* entry);
    bool navEntryUsable(const SourceNav& entry);
    void applyLayout(bool debugging);
    void restoreSession(const QVariant& stored);
    void readStoredBookmarks();
    void installPlaceholder();
    void setLastTabLabels();
    SourceDocument* senderDocument() const;
    bool loadWithMarks(SourceWindow* window, const QString& file);

    // Library tool dock (editorwindowlibrary.cpp).
public:
    // Opens the first tree row named so (any letter case): a symbol at its line, a source, an index.
    void openLibrarySymbol(const QString& name) override;
    // The top-level row of that library file, or -1.
    int libraryItemIndex(const QString& file) const;
    QTreeWidget* libraryTree() const { return libraryTree_; }
    OVDockWidget* libraryDock() const { return libraryDock_; }

private slots:
    void updateLibraryPaths();
    void addNewLibrary();
    void showLibToolContextMenu(const QPoint& pos);
    void removeLibrarySources();
    void changeSymItemExpanded(QTreeWidgetItem* item);
    void changeSymItemCollapsed(QTreeWidgetItem* item);
    void openOrvexSourceFile(QTreeWidgetItem* item, int column = 0);

private:
    void buildLibraryDock();
    QTreeWidgetItem* createLibraryItem(const QString& library) const;
    void expandMarkedItems(QTreeWidgetItem* library);

    OVLibUtil* libTool = nullptr;
    QTreeWidgetItem* pathsItem = nullptr;
    QHash<QString, bool> expandedLibItems; // by a row's Qt::UserRole text; kept across rebuilds
    QTreeWidget* libraryTree_ = nullptr;
    OVDockWidget* libraryDock_ = nullptr;
    QSignalMapper* libMenuMapper = nullptr;

    QString helpSymbol;
    QUrl helpLink;
    QPoint helpPosition;
    bool navSuppressed = false;
    NavigationHistory history;
    QMenu* bookmarkMenu_ = nullptr;
    MarginManager<Bookmark> bookmarkList;
    OVDockWidget* bookmarkDock_ = nullptr;
    QLabel* cursorLabel_ = nullptr;
    Utils::FixedSizeClickLabel* encodingLabel_ = nullptr;
    QLabel* procedureLabel_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QMultiHash<QString, LineMarker> lineMarkers; // file name as reported; newest first per file
    QFont pageFont;
    bool debugLayout_ = false;
    int markSyncPaused = 0; // loads and reloads replace the text, and with it every marker
    QPointer<QObject> debuggerPage;
    QPointer<QObject> statusBrowser; // the search browser whose status texts reach the page

    // The hosted project view, search browser and function browsers (editorwindowhosting.cpp).
public:
    // The files of the open documents that exist, in tab-group order.
    QStringList openFilePaths() const;
    // The active window's current view goes to the 1-based line.
    void gotoActiveDocumentLine(int line);
    ProjectView* projectView() const { return projectView_; }
    OVDockWidget* projectDock() const { return projectDock_; }
    OVDockWidget* searchDock() const { return searchDock_; }
    bool functionBrowserSorted() const { return functionBrowserSorted_; }

public slots:
    void handleProjectViewChanged();
    void setFunctionBrowserWidget(SourceWindow* window);
    void checkFunctionBrowserUpdate(SourceWindow* window);
    void updateFunctionBrowserSorting(bool sorted);

private:
    void buildHostedTools();
    void buildProjectDock();
    void buildSearchDock();
    void connectFunctionBrowser(SourceWindow* window);
    void followActiveWindow(SourceWindow* window);
    void connectHostedToolsToPages();
    void releaseHostedTools();
    SearchBrowserInterface* searchBrowser();
    void writeHostingSettings();

    ProjectView* projectView_ = nullptr;
    OVDockWidget* projectDock_ = nullptr;
    OVDockWidget* searchDock_ = nullptr;
    QPointer<QWidget> dockedSearchWindow; // the search browser's, not the page's
    bool functionBrowserSorted_ = false;
};

// The editor page's two-line rich texts.
QString editorRestoringText();
QString editorPlaceholderText();
