// The editor page's bookmarks (the Bookmarks dock and menu, margin toggles, the line dialog, F2,
// following edits, the stored array), the breakpoint requests it forwards to the debugger page, and
// the error marks of run reports. Not the mark lists themselves (marginmanager.h).
#include "editor/page/editorwindow.h"

#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editordebugger.h"
#include "editor/sourcewindow.h"
#include "execution/commandaction.h"
#include "icons/iconfactory.h"
#include "pages/ovdockwidget.h"

#include <QInputDialog>
#include <QMenu>

// Ties the margin markers in the open documents to the lists that hold them, in both directions.
// Toggling or deleting a bookmark changes the list first and then redraws the markers; edits go
// the other way, through updateDocumentMarkers, which reads the markers back into the lists.
// Breakpoints work alike, but their list belongs to the debugger page, which may be absent, so the
// pointer is checked before use. While markSyncPaused is above zero nothing is read back. Run
// errors are kept per file in lineMarkers, so that a file opened later can still be marked.
void EditorWindow::buildBookmarkDock()
{
    MarginTree* view = bookmarkList.view;
    view->setIndentation(0);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &EditorWindow::showBookmarkContextMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, &EditorWindow::jumpToBookmark);
    bookmarkDock_ = new OVDockWidget(QStringLiteral("Bookmarks"));
    bookmarkDock_->setObjectName(QStringLiteral("srcBookmarkDock"));
    bookmarkDock_->setWidget(view); // the dock owns the view from now on
    bookmarkMenu_ = new QMenu(QStringLiteral("Bookmarks"), this);
    bookmarkMenu_->addAction(IconFactory::icon(IconFactory::Plus56), QStringLiteral("&Add New"), this,
                             &EditorWindow::addNewBookmarkItem);
    bookmarkMenu_->addAction(IconFactory::icon(IconFactory::Selectall), QStringLiteral("&Select All"), view,
                             &QAbstractItemView::selectAll);
    bookmarkMenu_->addSeparator();
    bookmarkMenu_->addAction(IconFactory::icon(IconFactory::Minus), QStringLiteral("&Delete"), this,
                             &EditorWindow::deleteSelectedBookmarkItems);
    bookmarkMenu_->addAction(IconFactory::icon(IconFactory::Clearwindow), QStringLiteral("&Clear Window"), this,
                             &EditorWindow::deleteAllBookmarkItems);
}

// A load replaces the text and drops every marker: the marks are not read back from the empty
// margin meanwhile, and are drawn again afterwards.
bool EditorWindow::loadWithMarks(SourceWindow* window, const QString& file)
{
    // A counter, not a flag, so a load nested in another does not end the pause early. Every path
    // must reach the decrement, a failed load included, or updateDocumentMarkers would stay
    // switched off.
    ++markSyncPaused;
    const bool loaded = window->primaryDocument()->loadFile(file);
    --markSyncPaused;
    return loaded;
}

// Works only inside a slot that a signal has called: a direct call, or a sender of another type,
// gives null, which the margin handlers check for.
SourceDocument* EditorWindow::senderDocument() const { return qobject_cast<SourceDocument*>(sender()); }

void EditorWindow::addNewBookmarkItem()
{
    SourceDocument* document = activeDocument(true);
    if (!document)
        return;
    bool ok = false;
    const int line = QInputDialog::getInt(dialogParent(), QStringLiteral("New Bookmark"), QStringLiteral("Line: "),
                                          document->currentLine() + 1, 1, document->lines(), 1, &ok);
    if (ok)
        bookmarkList.addMarkAtLine(document, line);
}

void EditorWindow::handleDocMarginModClicked(int, int line)
{
    SourceDocument* document = senderDocument();
    // Only a toggle that reports a change leads to a redraw. The cast may give null, which
    // displayBookmarks accepts.
    if (document && bookmarkList.toggleMark(document, line))
        displayBookmarks(qobject_cast<SourceWindow*>(document->sourceWindow()));
}

void EditorWindow::deleteSelectedBookmarkItems()
{
    bookmarkList.removeSelected();
    // The removed entries may belong to several files, so the markers of all open windows are
    // drawn again, not just those of the active one.
    refreshDocBookmarks();
}

void EditorWindow::deleteAllBookmarkItems()
{
    // Clearing goes through the selection, so both delete commands share one path for removal and
    // redraw.
    bookmarkList.view->selectAll();
    deleteSelectedBookmarkItems();
}

void EditorWindow::showBookmarkContextMenu(const QPoint& pos)
{
    bookmarkMenu_->exec(bookmarkList.view->mapToGlobal(pos));
}

void EditorWindow::jumpToBookmark(const QModelIndex& index)
{
    // The mark is held in a local, so opening the file, which may change the list, cannot alter
    // the target. An index without a mark gives an invalid one and ends the jump here.
    const Bookmark mark = bookmarkList.markAt(index);
    if (!mark.isValid() || !open(mark.file, true))
        return;
    if (SourceDocument* view = activeDocument(false))
        view->goToLine(mark.line + 1);
}

void EditorWindow::cycleActiveDocBookmarks()
{
    SourceDocument* view = activeDocument(false);
    if (!view)
        return;
    const int line = bookmarkList.nextMarkLine(view);
    if (line >= 0)
        view->goToLine(line + 1);
}

void EditorWindow::displayBookmarks(SourceWindow* srcDock)
{
    if (srcDock)
        bookmarkList.markDocument(srcDock->primaryDocument(), QList<Bookmark>());
}

void EditorWindow::refreshDocBookmarks()
{
    for (SourceWindow* window : sourceWindows())
        displayBookmarks(window);
}

void EditorWindow::updateDocumentMarkers()
{
    SourceDocument* view = activeDocument(false);
    // A document without a path has no file name to keep marks under, so it is left out along with
    // paused loads.
    if (markSyncPaused || !view || view->path().isEmpty())
        return;
    // Scintilla moves markers along with their lines, so after an edit the document knows the
    // current lines and the list takes them over.
    bookmarkList.refreshFromDocument(view);
    if (EditorDebuggerInterface* page = debugger())
        if (MarginManager<Breakpoint>* breakpoints = page->breakpointList())
            breakpoints->refreshFromDocument(view);
}

void EditorWindow::handleDocMarginClicked(int margin, int line)
{
    SourceDocument* document = senderDocument();
    EditorDebuggerInterface* page = debugger();
    if (!document || !page)
        return;
    // The debugger page decides what the click does to its breakpoints; only then are the markers
    // drawn, so they show the result.
    page->handleMarginBreakpoint(document, margin, line);
    page->displayBreakpoints(document);
}

void EditorWindow::displayBreakpoints(SourceWindow* srcDock)
{
    if (EditorDebuggerInterface* page = debugger(); page && srcDock)
        page->displayBreakpoints(srcDock->primaryDocument());
}

void EditorWindow::clearAllDocBreakpoints()
{
    // Removes only the markers in the margins. The debugger page's breakpoint list is not touched,
    // so displayBreakpoints can draw them again.
    for (SourceWindow* window : sourceWindows())
        window->primaryDocument()->markerDeleteAll(BreakpointMarker);
}

// A file renamed in the project view: its window loads the new name and its marks follow.
void EditorWindow::handleFileRenamed(QString oldFile, QString newFile)
{
    SourceWindow* window = findDocument(oldFile);
    if (!window || !loadWithMarks(window, newFile))
        return;
    const QString resolved = CommandAction::instance()->resolveFilePath(newFile);
    if (resolved.isEmpty())
        return;
    // The load has dropped the markers, so the order counts: first the list takes the new name,
    // then the marks are drawn from it. The breakpoints below follow the same order.
    bookmarkList.renameFile(nativeFilePath(oldFile), resolved);
    displayBookmarks(window);
    if (EditorDebuggerInterface* page = debugger()) {
        page->handleFileRenamed(nativeFilePath(oldFile), resolved);
        page->displayBreakpoints(window->primaryDocument());
    }
}

// Error marks.

void EditorWindow::addLineMarker(QString file, QString msg, int line, int type)
{
    LineMarker mark;
    mark.line = line;
    // Zero stands for an error and any other type for a warning.
    mark.marker = type != 0 ? MarkerRunWarning : MarkerRunError;
    mark.message = msg;
    // Stored whether or not the file is open; markupFile draws the stored marks later. It looks
    // them up by the document's path, so file must be spelled the same way.
    lineMarkers.insert(file, mark);
    if (SourceWindow* window = findDocument(file))
        for (SourceDocument* view : window->documents())
            view->addErrorMarker(mark);
}

void EditorWindow::markupFile(SourceWindow* window)
{
    if (!window)
        return;
    const QList<LineMarker> marks = lineMarkers.values(window->primaryDocument()->path());
    for (SourceDocument* view : window->documents()) {
        // Cleared first, so that marking the same window twice does not stack the marks.
        view->clearErrorMarkers();
        for (const LineMarker& mark : marks)
            view->addErrorMarker(mark);
    }
}

void EditorWindow::clearErrors()
{
    OrvexPage::clearErrors();
    // The stored marks go as well as the drawn ones; otherwise the next markupFile would bring
    // them back.
    lineMarkers.clear();
    for (SourceWindow* window : sourceWindows())
        for (SourceDocument* view : window->documents())
            view->clearErrorMarkers();
}

void EditorWindow::readStoredBookmarks()
{
    bookmarkList.restoreMarks(readStoredMarks<Bookmark>());
}
