// The editor page's navigation history steps, its session (open files, scroll positions, active file,
// bookmarks) written at exit and restored after start, and the switch between the editing and the
// debugging layout. Not the history's list rules (sourcenav.h) nor the stored values (editorsession.h).
#include "editor/page/editorwindow.h"

#include "common/appsettings.h"
#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editordebugger.h"
#include "editor/page/editorsession.h"
#include "editor/sourcewindow.h"
#include "execution/commandaction.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/ovtabwidget.h"
#include "pages/pagehost.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QTimer>

#include <memory>

namespace {

// Keeps the user's place in the sources, within a run and from one run to the next, and switches
// the page between two layouts. Caret positions go into the history; a step back or forward takes
// the nearest usable entry and restores its window, caret and scroll position, with navSuppressed
// and the window's navigating flag set around the moves. At exit the open files, the active file
// and the bookmarks are stored, and at start they are read back in that order. layoutApplied and
// debugLayout_ hold the layout in force, so that setDebugMode does not repeat a switch.
const QString OPEN_FILE_LIST_KEY = QStringLiteral("Editor/OpenFileList");
const QString ACTIVE_FILE_KEY = QStringLiteral("Editor/ActiveFileName");

bool layoutApplied = false; // process-wide: the first layout switch always runs

// Lets pending paint and layout work run in the middle of a long step. User input stays queued, so
// a click or key cannot start another command while the page is half built.
void processPendingEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Fixes the widget at size until the next pass of the event loop, then gives back its limits; a limit
// pair that was fixed before stays fixed.
void pinToSize(QWidget* widget, const QSize& size)
{
    // A default QSize is invalid (-1, -1); restoreSession passes one when the page had no central
    // widget, and nothing is pinned then.
    if (!size.isValid())
        return;
    const QSize minimum = widget->minimumSize(), maximum = widget->maximumSize();
    widget->setFixedSize(size);
    QPointer<QWidget> guarded(widget);
    QTimer::singleShot(0, widget, [guarded, minimum, maximum] {
        if (!guarded)
            return;
        // Width and height are judged separately. A usual widget has a minimum of 0 and a much
        // larger maximum, so both limits are given back and it can be resized again.
        if (minimum.width() != maximum.width()) {
            guarded->setMinimumWidth(minimum.width());
            guarded->setMaximumWidth(maximum.width());
        }
        if (minimum.height() != maximum.height()) {
            guarded->setMinimumHeight(minimum.height());
            guarded->setMaximumHeight(maximum.height());
        }
    });
}

} // namespace

QString editorRestoringText()
{
    return QObject::tr("<html><body style=\"color:#909090; font-size:14px\"><div align='center'><div "
                       "style=\"font-size:20px\">Restoring previous session</div></div></body></html>");
}

QString editorPlaceholderText()
{
    return QObject::tr(
               "<html><body style=\"color:#909090; font-size:14px\"><div align='center'><div "
               "style=\"font-size:20px\">Open a document</div><table><tr><td><hr/><div style=\"margin-top: "
               "5px\">&bull; File > Open File (%1)</div><div style=\"margin-top: 5px\">&bull; File > Recent "
               "Files</div><div style=\"margin-top: 5px\">&bull; Tools > Locate (%2) and</div><div "
               "style=\"margin-left: 1em\">- type to open file from any open project</div><div "
               "style=\"margin-top: 5px\">&bull; Type <code>edit filename</code> from command "
               "widget</div></td></tr></table><br/><div style=\"font-size:20px\">Open a "
               "folder</div><table><tr><td><hr/><div style=\"margin-top: 5px\">&bull; File > Open Project "
               "Folder</div><div style=\"margin-top: 5px\">&bull; Right-click Project View widget > Add "
               "Folder</div><br/><div style=\"margin-top: 5px\">Can't find 'Project View' widget? Select "
               "from View menu</div></td></tr></table></div></body></html>")
        .arg(Core::keyText(int(Qt::CTRL) | Qt::Key_O), Core::keyText(int(Qt::CTRL) | Qt::Key_K));
}

// Navigation history.

void EditorWindow::appendCursorPosition(SourceWindow* win, int firstVisibleLine, int row, int col)
{
    if (win && win->primaryDocument())
        history.record(win->primaryDocument()->path(), firstVisibleLine, row, col);
}

void EditorWindow::appendActiveWinPosition()
{
    // The flag works once: the first call after it is set records nothing and clears it, and the
    // next call records again.
    if (navSuppressed) {
        navSuppressed = false;
        return;
    }
    SourceWindow* window = activeSourceWindow();
    SourceDocument* view = activeDocument(false);
    if (!window || !view)
        return;
    int line = 0, index = 0;
    // Caret and scroll position come from the active view, while appendCursorPosition files them
    // under the path of the window's primary document.
    view->getCursorPosition(&line, &index);
    appendCursorPosition(window, view->firstVisibleLine(), line, index);
}

// An entry leads somewhere while its file is open or still exists.
bool EditorWindow::navEntryUsable(const SourceNav& entry)
{
    return findDocument(entry.file) || QFileInfo(entry.file).isFile();
}

void EditorWindow::altNavBack()
{
    // The history skips entries whose file is neither open nor on disk; null means no usable entry
    // lies that way, and restoreNavEntry then does nothing.
    restoreNavEntry(history.back([this](const SourceNav& e) { return navEntryUsable(e); }));
}

void EditorWindow::altNavForward()
{
    restoreNavEntry(history.forward([this](const SourceNav& e) { return navEntryUsable(e); }));
}

void EditorWindow::restoreNavEntry(const SourceNav* entry)
{
    if (!entry)
        return;
    // A copy: opening a file records positions, which may drop the entry.
    const SourceNav target(entry->file, entry->firstVisibleLine, entry->line, entry->column);
    SourceWindow* window = findDocument(target.file);
    if (window) {
        // Activating the window may ask for a position to be recorded, which would add an entry in
        // the middle of a step. The flag is also reset by hand, because if no call used it up, the
        // next real position would be lost.
        navSuppressed = true;
        setActiveDocumentFocus(window);
        navSuppressed = false;
    } else {
        open(target.file, true);
        window = activeSourceWindow();
        // When the open fails, another window may still be the active one. Without this test the
        // caret would move in the wrong file.
        if (!window || window->primaryDocument()->path() != target.file)
            return;
    }
    auto* view = static_cast<SourceDocument*>(window->document());
    window->setNavigating(true);
    // The caret goes first, since placing it can scroll the view; the recorded first visible line
    // is then set on top of that.
    view->setCursorPosition(target.line, target.column);
    view->setFirstVisibleLine(target.firstVisibleLine);
    window->setNavigating(false);
}

// The session.

void EditorWindow::writeCustomSettings()
{
    QList<SessionEntry> entries;
    for (SourceWindow* window : sourceWindows()) {
        SourceDocument* document = window->primaryDocument();
        // Documents without a file on disk, such as unsaved new ones or files deleted meanwhile,
        // are left out, because they could not be opened at the next start.
        if (QFileInfo(document->path()).isFile())
            entries.append({document->path(), document->firstVisibleLine(), true});
    }
    const SettingsHandle settings = createSettings();
    settings->setValue(settingsKey(OPEN_FILE_LIST_KEY), sessionSettingFromEntries(entries));
    if (SourceDocument* active = activeDocument(true))
        settings->setValue(settingsKey(ACTIVE_FILE_KEY), active->path());
    syncSettings(*settings);
    writeStoredMarks(bookmarkList.marksForFile(QString()));
}

void EditorWindow::readCustomSettings()
{
    const SettingsHandle settings = createSettings();
    const QVariant stored = settings->value(settingsKey(OPEN_FILE_LIST_KEY));
    processPendingEvents();
    restoreSession(stored);
    const QString activeName = settings->value(settingsKey(ACTIVE_FILE_KEY), QString()).toString();
    // The file may have been removed since the last run; the page then keeps whatever
    // restoreSession left active.
    if (!activeName.isEmpty() && QFileInfo::exists(activeName))
        setActiveFile(activeName);
    installPlaceholder();
    // Stays set while the files are reopened and is cleared only after the placeholder is in
    // place.
    CommandAction::instance()->startingUp = false;
    if (ProgramOutputInterface* commands = CommandAction::instance()->output)
        commands->takeFocus(); // the program starts with the command window ready for input
    // Runs after the files are open, so the bookmarks meet documents that are already loaded.
    readStoredBookmarks();
    if (activeWidget)
        setActiveWidget(activeWidget);
}

void EditorWindow::restoreSession(const QVariant& stored)
{
    const QList<SessionEntry> entries = sessionEntriesFromSetting(stored);
    if (entries.isEmpty())
        return;
    // Measured before the widget is taken out, so that the label and later the returning widget
    // can be held at the same size and the page does not jump.
    const QSize size = winPage->centralWidget() ? winPage->centralWidget()->size() : QSize();
    // setCentralWidget deletes the widget it replaces. Taking it out first hands ownership to this
    // method, which must put it back at the end.
    QWidget* central = winPage->takeCentralWidget();
    auto* label = new QLabel(editorRestoringText());
    label->setAlignment(Qt::AlignCenter);
    winPage->setCentralWidget(label);
    pinToSize(label, size);
    // Gives the label a chance to be painted before the opening of the files keeps the event loop
    // busy.
    processPendingEvents();
    QStringList names;
    for (const SessionEntry& entry : entries)
        names << entry.file;
    open(names, false);
    for (const SessionEntry& entry : entries)
        if (SourceDocument* document = entry.hasPosition ? findSourceDocument(entry.file) : nullptr)
            document->setFirstVisibleLine(entry.firstVisibleLine);
    // The label comes out and is deleted here, as a taken central widget belongs to the caller.
    delete winPage->takeCentralWidget();
    if (central) {
        winPage->setCentralWidget(central);
        central->show();
        pinToSize(central, size);
    }
}

void EditorWindow::installPlaceholder()
{
    auto* label = new QLabel(editorPlaceholderText());
    label->setAlignment(Qt::AlignCenter);
    setPlaceholderWidget(label);
}

// Layouts.

void EditorWindow::setDebugMode(bool debugging)
{
    // Before the first switch debugLayout_ does not yet describe what is on screen, so even a
    // request that matches it must go through.
    if (layoutApplied && debugging == debugLayout_)
        return;
    applyLayout(debugging);
}

void EditorWindow::applyLayout(bool debugging)
{
    debugLayout_ = debugging;
    layoutApplied = true;
    if (EditorDebuggerInterface* page = debugger())
        page->showDocks(debugging);
    if (winPage->layout()) {
        // Activating recomputes the layout at once instead of at the next event loop pass, so the
        // shown or hidden docks take their places now.
        winPage->layout()->update();
        winPage->layout()->activate();
    }
    // A page window without a parent stands on its own, outside the main window, and so needs its
    // own menu bar and tool bars.
    if (!winPage->parent()) {
        if (PageHostInterface* pageHost = host())
            pageHost->buildMenuBar(winPage, contextId());
        setUndockedToolBars(false);
        setUndockedToolBars(true);
    }
    processPendingEvents();
}

void EditorWindow::enterEditMode()
{
    // Leaves the docks alone when the editing layout already stands; the focus is moved to the
    // active document in either case.
    if (!layoutApplied || debugLayout_)
        applyLayout(false);
    if (SourceDocument* view = activeDocument(false))
        view->setFocus(Qt::OtherFocusReason);
}
