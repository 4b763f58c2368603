// The editor page's construction, layout, document windows (create, open, find, activate, save,
// close), running the active file, status labels, tab titles, editing commands, help keys and
// preferences. Not its marks, history and session (editorwindowmarks.cpp, editorwindowsession.cpp).
#include "editor/page/editorwindow.h"

#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "editor/page/editordebugger.h"
#include "editor/sourcewindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "framework/utils/styledbar.h"
#include "icons/iconfactory.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "pages/pageinterfaces.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QShortcut>
#include <QStatusBar>
#include <QTextCodec>
#include <QTimer>
#include <QToolTip>

#include <Qsci/qsciscintilla.h>

#include <algorithm>

// Builds the editor page and routes commands, signals and status texts between it and its source
// windows. createDocument() wires a window to the page's slots before any text is loaded; open()
// then loads it, gives it the focus and passes the first window to setActiveWidget(), which
// refreshes marks, labels and followers. Most commands start from activeWidget: file operations
// take the window's primary document, editing commands the view given by window->document(). The
// debugger page is optional, so its users ask debugger() again at each use and accept null.
// Several slots identify their document through sender() and depend on being called by a signal.
Q_LOGGING_CATEGORY(orvexEditorPage, "orvex.editorpage")

EditorDebuggerFactory editorDebuggerFactory = nullptr;

namespace {

constexpr int STATUS_MESSAGE_MS = 2000;     // "File Loaded" and "Saved file "
constexpr int PROCEDURE_LABEL_MIN_WIDTH = 100; // short procedure names do not make the bar jump
constexpr int STATUS_FONT_POINTS = 10;         // the labels' family; the size follows the bar
constexpr int SESSION_RESTORE_DELAY_MS = 100; // after the main window has shown the page

constexpr int DEBUG_CARET_LINE_ALPHA = 80; // the debugger's current line shows through its background
constexpr int LINE_NUMBER_MARGIN = 2;      // the documents' number margin

const QString NO_POSITION = QStringLiteral("---");

// Lets repaints, timers and queued calls run in the middle of a long step, while clicks and key
// presses wait for the normal event loop.
void processPendingEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// The main window's slot by name, when the main window has it.
QString documentFile(const SourceDocument* document) { return document ? document->path() : QString(); }

} // namespace

EditorWindow::EditorWindow(QWidget* mainWindow) : TabbedPage(mainWindow)
{
    buildLayout();
    connect(this, &TabbedPage::childTabChanged, this, &EditorWindow::handleChildTabChanged);
    connect(this, &OrvexPage::requestLineMarker, this, &EditorWindow::addLineMarker);
    connect(this, &TabbedPage::tabClosed, this, &EditorWindow::handleTabClosed);
    // Set before any window exists, because createDocument() hands pageFont to each new window.
    pageFont = PreferencesData::editorFont();
    // releasePageKeys() collects the shortcuts found under winPage when a view is connected, so
    // they must exist before the first document does.
    createShortcuts();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &EditorWindow::writeCustomSettings);
    processPendingEvents();
    // With this as the context object, the delayed call is dropped if the page is destroyed before
    // the timer fires.
    QTimer::singleShot(SESSION_RESTORE_DELAY_MS, this, &EditorWindow::readCustomSettings);
}

EditorWindow::~EditorWindow()
{
    releaseHostedTools();
    // debuggerPage is a QPointer: if the debugger page has already been destroyed it reads as
    // null, and deleting null does nothing.
    delete debuggerPage.data();
}

void EditorWindow::buildLayout()
{
    winPage->setTabPosition(Qt::TopDockWidgetArea | Qt::RightDockWidgetArea, QTabWidget::North);
    setPageName(QStringLiteral("Source Editor"));
    // The main window is the context object of the connection, so the captured interface pointer
    // is no longer used once that window is destroyed.
    if (auto* window = qobject_cast<MainWindowInterface*>(mainWindow))
        connect(this, &EditorWindow::openingFile, mainWindow,
                [window](const QString& file) { window->addFileToRecentList(file); });
    buildHostedTools(); // the search and project docks come first in their dock areas
    buildStatusLabels();
    buildBookmarkDock();
    winPage->addDockWidget(Qt::LeftDockWidgetArea, bookmarkDock_);
    buildLibraryDock();
    statusBar_ = winPage->statusBar();
    createDebugger();
}

void EditorWindow::buildStatusLabels()
{
    procedureLabel_ = new QLabel;
    procedureLabel_->setMinimumWidth(PROCEDURE_LABEL_MIN_WIDTH);
    cursorLabel_ = new QLabel(QStringLiteral("Ln 1, Col 1"));
    encodingLabel_ = new Utils::FixedSizeClickLabel;
    connect(encodingLabel_, &Utils::FixedSizeClickLabel::clicked, this, &EditorWindow::selectEncoding);
    const QString style = QStringLiteral("QLabel { font-family: '%1'; font-size: inherit; }")
                              .arg(PreferencesData::sourceCodeFont(STATUS_FONT_POINTS).family());
    const QList<QLabel*> labels{procedureLabel_, cursorLabel_, encodingLabel_};
    // The loop index is also the insert position, so the labels stand in list order, procedure,
    // cursor, encoding, ahead of permanent widgets added earlier.
    for (int i = 0; i < labels.size(); ++i) {
        labels[i]->setFrameStyle(int(QFrame::Panel) | QFrame::Sunken);
        labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels[i]->setStyleSheet(style);
        winPage->statusBar()->insertPermanentWidget(i, labels[i]);
    }
}

void EditorWindow::createDebugger()
{
    // Without a factory debuggerPage stays null, and the page works as a plain editor: contextId()
    // and toolbarActions() then give the editor's own values even in the debugging layout.
    if (!editorDebuggerFactory)
        return;
    QObject* page = editorDebuggerFactory(winPage);
    auto* session = qobject_cast<EditorDebuggerInterface*>(page);
    if (!session)
        return;
    // Stored only after the interface check, so a non-null debuggerPage was an
    // EditorDebuggerInterface when it was set.
    debuggerPage = page;
    session->onBreakpointsCleared(this, [this] { clearAllDocBreakpoints(); });
    if (auto* window = qobject_cast<MainWindowInterface*>(mainWindow))
        session->onDebuggingStarted(mainWindow, [window](const QString& file) { window->addFileToActionList(file); });
    registerObject(page);
}

EditorDebuggerInterface* EditorWindow::debugger() const
{
    // The result is null before creation, without a factory and after the debugger page is
    // destroyed. Callers should not keep the pointer, since only the QPointer behind it notices
    // the destruction.
    return qobject_cast<EditorDebuggerInterface*>(debuggerPage.data());
}

void EditorWindow::createShortcuts()
{
    const struct {
        QKeySequence keys;
        void (EditorWindow::*slot)();
        // WindowShortcut fires wherever the focus is in the page's window. Alt+Left and Alt+Right
        // use WidgetWithChildrenShortcut and need the focus on winPage or a widget inside it, so
        // they leave the same keys alone elsewhere.
        Qt::ShortcutContext context;
    } table[] = {
        {QKeySequence(tr("Ctrl+R")), &EditorWindow::runActiveFile, Qt::WindowShortcut},
        {QKeySequence(tr("Ctrl+D")), &EditorWindow::debugActiveFile, Qt::WindowShortcut},
        {QKeySequence(tr("Ctrl+/")), &EditorWindow::blockCommentActiveDoc, Qt::WindowShortcut},
        {QKeySequence(tr("Ctrl+I")), &EditorWindow::formatActiveDoc, Qt::WindowShortcut},
        {QKeySequence(tr("F2")), &EditorWindow::cycleActiveDocBookmarks, Qt::WindowShortcut},
        {QKeySequence(tr("%1+Left").arg(QStringLiteral("Alt"))), &EditorWindow::altNavBack,
         Qt::WidgetWithChildrenShortcut},
        {QKeySequence(tr("%1+Right").arg(QStringLiteral("Alt"))), &EditorWindow::altNavForward,
         Qt::WidgetWithChildrenShortcut},
    };
    for (const auto& entry : table) {
        // The parent matters beyond ownership: releasePageKeys() finds these shortcuts as children
        // of winPage and tells them apart from the editors' own by their parent.
        auto* shortcut = new QShortcut(entry.keys, winPage);
        shortcut->setContext(entry.context);
        connect(shortcut, &QShortcut::activated, this, entry.slot);
    }
}

Core::Id EditorWindow::contextId() const
{
    // In the debugging layout the page answers with the debugger's id, so comparisons with the
    // current mode, as in openDialogFolder(), follow the layout.
    if (debugLayout_)
        if (EditorDebuggerInterface* page = debugger())
            return page->pageId();
    return id();
}

QVector<int> EditorWindow::toolbarActions() const
{
    // The debugger supplies its own button list while its layout is shown; the numbers below are
    // action ids in display order.
    if (debugLayout_)
        if (EditorDebuggerInterface* page = debugger())
            return page->toolbarActions();
    return {27, 28, 29, 32, SeparatorAction, 1, 2, 3, 4, 5, 7};
}

// Document windows.

QList<SourceWindow*> EditorWindow::sourceWindows() const
{
    QList<SourceWindow*> windows;
    // Tabs that hold another kind of widget are dropped here, so callers can use the result
    // without casting or null checks on the windows.
    for (QWidget* widget : allDocuments())
        if (auto* window = qobject_cast<SourceWindow*>(widget))
            windows << window;
    return windows;
}

SourceWindow* EditorWindow::activeSourceWindow() const { return qobject_cast<SourceWindow*>(activeWidget); }

SourceDocument* EditorWindow::activeDocument(bool primary) const
{
    SourceWindow* window = activeSourceWindow();
    if (!window)
        return nullptr;
    // The primary document is the one that file operations, paths and codecs belong to;
    // window->document() may be another view of a split window. The cast is unchecked and relies
    // on that view being a SourceDocument.
    return primary ? window->primaryDocument() : static_cast<SourceDocument*>(window->document());
}

QWidget* EditorWindow::activeDocument() const { return activeDocument(false); }

SourceWindow* EditorWindow::createDocument()
{
    auto* window = new SourceWindow;
    connect(window, &SourceWindow::requestBreakpoints, this, &EditorWindow::displayBreakpoints);
    connect(window, &SourceWindow::requestBookmarks, this, &EditorWindow::displayBookmarks);
    connect(window, &SourceWindow::cursorPositionChanged, this, &EditorWindow::appendCursorPosition);
    connect(window, &SourceWindow::updateCurrentProc, this, &EditorWindow::updateStatusLabelThree);
    connect(window, &SourceWindow::textCodecLabelChanged, this, &EditorWindow::updateTextCodecLabel);
    // The call passes no widget on purpose: setActiveWidget() then takes sender(), which is this
    // window while its signal is being delivered.
    connect(window, &SourceWindow::receivingFocus, this, [this] { setActiveWidget(); });
    connectFunctionBrowser(window);
    window->setEditorFont(pageFont);
    // Views of a split window are wired one by one, because cursor position, help keys and margin
    // clicks come from the view and not from the window.
    for (SourceDocument* view : window->documents())
        connectView(view);
    // A reload (changed on disk, another encoding) replaces the text like a load.
    SourceDocument* primary = window->primaryDocument();
    // A counter instead of a flag lets reloads of different documents overlap: two that start
    // together take it from 0 to 2, and it is back at 0 only when both have finished.
    connect(primary, &SourceDocument::aboutToReload, this, [this] { ++markSyncPaused; });
    // The count drops before the marks are drawn again, so the bookmarks and breakpoints are put
    // back onto the new text with synchronisation already resumed.
    connect(primary, &SourceDocument::reloadFinished, this, [this, window] {
        --markSyncPaused;
        displayBookmarks(window);
        displayBreakpoints(window);
    });
    // Added last, so the window enters the tabs with its font, preferences and connections already
    // in place.
    addDocument(window);
    return window;
}

void EditorWindow::connectView(SourceDocument* view)
{
    applyEditorPreferences(view);
    releasePageKeys(view);
    // reapplyDocumentSettings(), changeTabTitleText() and documentModified() learn from sender()
    // which view spoke. Called directly, outside any signal, they find no sender and return
    // without doing anything.
    connect(view, &SourceDocument::customLexerAdded, this, &EditorWindow::reapplyDocumentSettings);
    connect(view, &SourceDocument::requestCtrlF1, this, &EditorWindow::handleCtrlF1);
    connect(view, &QsciScintilla::cursorPositionChanged, this, &EditorWindow::setCursorPositionLabel);
    connect(view, &SourceDocument::requestDelete, this, &TabbedPage::closeSpecificWindow);
    connect(view, &SourceDocument::changeWindowTitle, this, &EditorWindow::changeTabTitleText);
    connect(view, &QsciScintilla::modificationChanged, this, &EditorWindow::documentModified);
    connect(view, &SourceDocument::breakpointRequested, this, &EditorWindow::handleDocMarginClicked);
    connect(view, &SourceDocument::bookmarkRequested, this, &EditorWindow::handleDocMarginModClicked);
    connect(view, &QsciScintilla::linesChanged, this, &EditorWindow::updateDocumentMarkers);
}

// The keys of the page's actions and shortcuts reach them; the editing keys the component does as the
// actions would (undo, cut, paste...) stay with it, as do the editors' own shortcuts.
void EditorWindow::releasePageKeys(SourceDocument* view) const
{
    static const QKeySequence::StandardKey editing[] = {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut,
                                                        QKeySequence::Copy, QKeySequence::Paste};
    QList<QKeySequence> owned = OrvexPage::actionKeys();
    // A shortcut whose parent is an editor component belongs to that editor and is left out; the
    // remaining ones under winPage are the page's.
    for (const QShortcut* shortcut : winPage->findChildren<QShortcut*>())
        if (!qobject_cast<AbstractQsciScintilla*>(shortcut->parent()))
            owned << shortcut->key();
    // Takes the standard editing keys out of the list again. If a page action also uses Ctrl+Z,
    // for example, that key is removed here and the editor goes on handling undo itself.
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [](const QKeySequence& keys) {
                                   // QKeySequence(key) yields the platform's primary binding only:
                                   // where Copy has both Ctrl+C and Ctrl+Insert, just Ctrl+C is
                                   // matched.
                                   return std::any_of(std::begin(editing), std::end(editing),
                                                      [&](auto key) { return keys == QKeySequence(key); });
                               }),
                owned.end());
    view->releaseKeys(owned);
}

SourceWindow* EditorWindow::findDocument(const QString& file) const
{
    // Documents are matched by their full path text, with letter case significant, so the name is
    // first brought into the same native form that open() loads files under.
    const QString name = nativeFilePath(file);
    qCDebug(orvexEditorPage).noquote() << "EditorWindow::findDocument: Looking for file " + name;
    for (SourceWindow* window : sourceWindows())
        if (window->primaryDocument() && window->primaryDocument()->path() == name)
            return window;
    qCDebug(orvexEditorPage) << "EditorWindow::findDocument: Did not find file";
    return nullptr;
}

SourceDocument* EditorWindow::findSourceDocument(const QString& file) const
{
    SourceWindow* window = findDocument(file);
    return window ? window->primaryDocument() : nullptr;
}

// The open dialog's start folder by SrcFileOpenBehavior.
QString EditorWindow::openDialogFolder() const
{
    const int behavior = PreferencesData::instance().intValue(PreferencesData::SrcFileOpenBehavior, 0);
    if (behavior == PreferencesData::OpenCurrentWorkingDir)
        return QDir::currentPath();
    if (behavior != PreferencesData::OpenCurrentFileDir)
        return fileDialogFolder();
    SourceDocument* document = activeDocument(true);
    if (!document || document->path().isEmpty())
        return fileDialogFolder();
    // winPage has no parent widget while it is undocked into a window of its own; it must also be
    // the window in use to count.
    const bool undockedActive = !winPage->parent() && winPage->isActiveWindow();
    const bool currentPage = Core::ModeManager::instance() && Core::ModeManager::currentModeId() == contextId();
    // The active file's folder is used when exactly one of the two conditions holds. A docked page
    // in its own mode gives false != true and so the file's folder; when neither or both hold, the
    // general dialog folder is used.
    return undockedActive != currentPage ? QFileInfo(document->path()).absolutePath() : fileDialogFolder();
}

SourceWindow* EditorWindow::open(const QString& fName, bool focusChange)
{
    // An empty name must become an empty list, since that is what brings up the file dialog. A
    // list holding one empty string would be skipped as not being a file, and nothing would open.
    return open(fName.isEmpty() ? QStringList() : QStringList{fName}, focusChange);
}

SourceWindow* EditorWindow::open(const QStringList& fList, bool focusChange)
{
    QStringList names = fList;
    // Cancelling the dialog leaves the list empty: the loop does nothing, the active window stays
    // as it was and the result is null.
    if (names.isEmpty())
        names = QFileDialog::getOpenFileNames(winPage, tr("Open File(s)"), openDialogFolder(), QString());
    // Maps paths to open windows so that the tabs are not searched again for each name. Windows
    // opened below are added, so a file listed twice is loaded once and merely raised the second
    // time.
    QHash<QString, SourceWindow*> open;
    for (SourceWindow* window : sourceWindows())
        open.insert(documentFile(window->primaryDocument()), window);
    SourceWindow* first = nullptr;
    for (const QString& given : names) {
        const QString name = nativeFilePath(given);
        // Folders and names without an existing file are passed over silently, and the rest of the
        // list still opens.
        if (name.isEmpty() || !QFileInfo(name).isFile())
            continue;
        SourceWindow* window = open.value(name);
        if (window) {
            if (focusChange)
                setActiveDocumentFocus(window);
            activeWidget = window;
            window->raise();
        } else {
            window = createDocument();
            // The window has to exist before loading, so a failed load leaves an empty tab that is
            // closed again; the loop then goes on with the next name.
            if (!loadWithMarks(window, name)) {
                closeSpecificWindow(window);
                continue;
            }
            updateStatus(tr("File Loaded"), STATUS_MESSAGE_MS);
            emit openingFile(name);
            if (focusChange)
                setActiveDocumentFocus(window);
            markupFile(window);
            rememberFileDialogChoice(name);
            // The key is the path the document itself reports after loading, the same source the
            // map was first filled from.
            open.insert(documentFile(window->primaryDocument()), window);
            processPendingEvents(); // user input waits: no slot of the page runs again mid-open
        }
        if (!first)
            first = window;
    }
    // The first file that opened becomes the active one and is returned, not the last: asking for
    // a, b and c makes a active. If a could not be loaded, b takes its place.
    if (first)
        setActiveWidget(first);
    return first;
}

void EditorWindow::setActiveWidget(QWidget* tabWidget)
{
    // Without an argument the widget is the sender of the current signal, as in the receivingFocus
    // connection. A call with neither a widget nor a sender ends at the check below.
    QWidget* widget = tabWidget ? tabWidget : qobject_cast<QWidget*>(sender());
    auto* window = qobject_cast<SourceWindow*>(widget);
    if (!window || !window->primaryDocument())
        return;
    SourceDocument* document = window->primaryDocument();
    if (!document->checkReload()) {
        window->blockSignals(true);
        document->blockSignals(true);
        return;
    }
    // Reached only after checkReload() succeeded, so a refused document leaves the previous window
    // active. It must precede updateTextCodecLabel(), which ignores a window that is not the
    // active one.
    activeWidget = window;
    displayBookmarks(window);
    if (EditorDebuggerInterface* page = debugger())
        page->displayBreakpoints(document);
    updateTextCodecLabel(window);
    followActiveWindow(window);
    updateMainRunTips();
}

// The main window's run and debug buttons name the active file.
void EditorWindow::updateMainRunTips()
{
    if (auto* window = qobject_cast<MainWindowInterface*>(mainWindow))
        window->updateRunDebugTooltips();
}

void EditorWindow::setActiveDocumentFocus(QWidget* widget)
{
    // tab.first is null when the widget is in no tab group; the mode and the focus are still
    // handled then.
    const TabPosition tab = findTab(widget);
    if (tab.first)
        tab.first->setCurrentIndex(tab.second);
    activateMode();
    if (auto* window = qobject_cast<SourceWindow*>(widget)) {
        setFunctionBrowserWidget(window);
        // The focus comes last, after the tab is current and the mode active, because a hidden
        // widget cannot hold the keyboard focus.
        if (window->document())
            window->document()->setFocus(Qt::OtherFocusReason);
    }
}

SourceDocument* EditorWindow::setActiveFile(const QString& filename)
{
    SourceWindow* window = findDocument(nativeFilePath(filename));
    // This switches between open files only; a file that is not open gives null and is not loaded.
    if (!window)
        return nullptr;
    const TabPosition tab = findTab(window);
    if (tab.first)
        tab.first->setCurrentIndex(tab.second);
    setActiveWidget(window);
    window->setFocus(Qt::OtherFocusReason);
    window->document()->setFocus(Qt::OtherFocusReason);
    // Returns the window's current view, which in a split window need not be its primary document.
    return static_cast<SourceDocument*>(window->document());
}

void EditorWindow::handleChildTabChanged(OVTabWidget* tab, int index)
{
    // A group left without tabs reports index -1, for which widget() gives null, and the cast
    // passes null through. The calls below still run and bring the history, tips and encoding
    // label up to date.
    if (auto* window = qobject_cast<SourceWindow*>(tab ? tab->widget(index) : nullptr))
        setFunctionBrowserWidget(window);
    appendActiveWinPosition();
    updateMainRunTips();
    updateTextCodecLabel();
}

void EditorWindow::newFile(const QString& filePath)
{
    SourceWindow* window = createDocument();
    // Called after createDocument() has connected the document, so that its title and modification
    // signals already reach the tab.
    window->primaryDocument()->newFile(filePath);
    setActiveDocumentFocus(activeWidget);
    window->show();
    activateMode();
}

bool EditorWindow::saveActiveFile()
{
    SourceDocument* document = activeDocument(true);
    // False covers both no active document and a save that failed or was given up, so
    // runActiveFile() and debugActiveFile() can stop on it.
    if (!document || !document->save())
        return false;
    // The path is read after saving, because a new document may receive its name during the save.
    updateStatus(tr("Saved file ") + document->path(), STATUS_MESSAGE_MS);
    return true;
}

void EditorWindow::saveAs()
{
    SourceDocument* document = activeDocument(true);
    if (document && document->saveAs())
        updateStatus(tr("Saved file ") + document->path(), STATUS_MESSAGE_MS);
}

// Running: the file is handed over by its path, compiled as a file, never as command text.
void EditorWindow::runActiveFile()
{
    SourceDocument* document = activeDocument(true);
    if (!document) {
        CommandAction::showNotification(tr("There is no active file to run"));
        return;
    }
    // A document whose file exists is run from disk without being saved here. Only one with no
    // file behind it goes through saveActiveFile() first, and path() is read again afterwards
    // because the save may have named it.
    if (QFileInfo(document->path()).isFile() || saveActiveFile())
        CommandAction::instance()->runFile(document->path());
}

void EditorWindow::debugActiveFile()
{
    SourceDocument* document = activeDocument(true);
    if (!document) {
        CommandAction::showNotification(tr("There is no active file to debug"));
        return;
    }
    // The same condition as in runActiveFile(), turned round: stop when there is no file on disk
    // and saving does not produce one.
    if (!QFileInfo(document->path()).isFile() && !saveActiveFile())
        return;
    if (auto* window = registeredInterface<MainWindowInterface>())
        window->debugMainFile(document->path(), true);
}

// A new document nobody typed into is not asked for a name; one whose name the user does not give
// stops the run.
bool EditorWindow::saveOnRun()
{
    const int behavior = PreferencesData::instance().intValue(PreferencesData::CmdSaveFilesBehavior, 0);
    // Stays empty for any other behavior value, so nothing is saved and the run goes ahead.
    QList<SourceDocument*> documents;
    if (behavior == PreferencesData::SaveOnRunAll) {
        for (SourceWindow* window : sourceWindows())
            documents << window->primaryDocument();
    } else if (behavior == PreferencesData::SaveOnRunCurrent) {
        // May append null when no window is active; the loop below skips it.
        documents << activeDocument(true);
    }
    for (SourceDocument* document : documents) {
        if (!document || (document->isNewFile() && !document->isModified()))
            continue;
        const bool saved = document->save();
        if (saved && behavior == PreferencesData::SaveOnRunCurrent)
            updateStatus(tr("Saved file ") + document->path(), STATUS_MESSAGE_MS);
        // Only a new document's failed save stops the run. For a document that already has a file,
        // a failed save lets the loop continue with the next one.
        if (!saved && document->isNewFile())
            return false;
    }
    return true;
}

bool EditorWindow::documentText(const QString& path, QByteArray& text)
{
    // The text comes from the open document, so the caller sees edits not yet on disk. When the
    // file is not open, the result is false and the caller's buffer stays untouched.
    SourceDocument* document = findSourceDocument(path);
    if (!document)
        return false;
    // The document's own codec comes first, so the bytes match the encoding it was opened with;
    // the preferred codec stands in when it has none.
    QTextCodec* codec = document->textCodec() ? document->textCodec() : PreferencesData::instance().textCodec();
    text = codec->fromUnicode(document->text());
    return true;
}

void EditorWindow::openFileAtLine(const QString& file, int line, const QString& text)
{
    qCInfo(orvexEditorPage).noquote() << "EditorWindow::openFileAtLine: Opening file " + file + " at line " +
                                             QString::number(line);
    // An empty file name reaches open() as an empty list and so shows the file dialog.
    SourceWindow* window = open(file, true);
    qCInfo(orvexEditorPage).noquote() << QStringLiteral("Result of opening file from error: ") +
                                             (window ? QStringLiteral("true") : QStringLiteral("false"));
    // Depends on open() having made the window active, and yields the view last used there, which
    // in a split window may not be the primary one.
    SourceDocument* view = activeDocument(false);
    if (!window || !view) {
        qCCritical(orvexEditorPage) << "EditorWindow::runToFileLine: Failed to locate or open existing document";
        return;
    }
    // Without a text the line is passed on unchanged. With one, a line of 0 or less moves nothing:
    // the file is opened and the caret stays where it was.
    if (text.isEmpty())
        view->goToLine(line);
    else if (line > 0)
        view->goToLineAndWord(line, text);
}

// Closing.

bool EditorWindow::canCloseTab(QWidget* widget)
{
    auto* window = qobject_cast<SourceWindow*>(widget);
    // maybeSave() returning false means the document must stay open, so the labels are not touched
    // either.
    if (window && window->primaryDocument() && !window->primaryDocument()->maybeSave())
        return false;
    // This runs while the tab is still there, so a single group with a count of 1 means the tab
    // being closed is the last one. No later window would replace the old position and encoding
    // texts.
    if (tabGroups.isEmpty() || (tabGroups.size() == 1 && tabGroups.first()->count() <= 1))
        setLastTabLabels();
    return true;
}

void EditorWindow::setLastTabLabels()
{
    cursorLabel_->setText(NO_POSITION);
    encodingLabel_->setText(NO_POSITION, NO_POSITION);
}

bool EditorWindow::maybeSaveAll()
{
    for (SourceWindow* window : sourceWindows()) {
        SourceDocument* document = window->primaryDocument();
        if (!document->isModified())
            continue;
        // Brings the tab forward first, so the user sees the document the question is about.
        const TabPosition tab = findTab(window);
        if (tab.first)
            tab.first->setCurrentIndex(tab.second);
        // One refusal ends the round. With three modified files and a cancel at the second, the
        // first keeps the answer already given and the third is not asked about.
        if (!document->maybeSave())
            return false;
    }
    return true;
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    // While a document is active the close request is refused, without any question about saving;
    // the page accepts it only once no source window is active.
    if (activeDocument(false))
        event->ignore();
    else
        event->accept();
}

void EditorWindow::handleTabClosed(QWidget* widget)
{
    auto* window = qobject_cast<SourceWindow*>(widget);
    EditorDebuggerInterface* page = debugger();
    // The separate null test keeps a debugger without a current document from matching a window
    // whose primary document is null.
    if (window && page && page->currentDocument() && page->currentDocument() == window->primaryDocument())
        page->clearCurrentDocument();
}

// Tab titles and the status bar.

void EditorWindow::changeTabTitleText(QString text)
{
    auto* document = qobject_cast<SourceDocument*>(sender());
    QWidget* window = document ? document->sourceWindow() : nullptr;
    if (!window)
        return;
    // The tooltip shows the resolved path when there is one; otherwise, as for a document not yet
    // saved, it falls back to the document's own path text.
    QString tip = CommandAction::instance()->resolveFilePath(document->path());
    if (tip.isEmpty())
        tip = document->path();
    window->setWindowTitle(text);
    const TabPosition tab = findTab(window);
    if (tab.first) {
        tab.first->setTabToolTip(tab.second, tip);
        tab.first->setTabText(tab.second, text);
    }
}

void EditorWindow::documentModified(bool modified)
{
    auto* document = qobject_cast<SourceDocument*>(sender());
    auto* window = document ? qobject_cast<SourceWindow*>(document->sourceWindow()) : nullptr;
    if (!window)
        return;
    updateTextCodecLabel(window);
    // A document without a path gets no modified mark on its tab, though its encoding label is
    // still refreshed.
    if (!document->path().isEmpty())
        setTabModified(window, modified);
}

// A timeout of 0, the default, leaves the message standing until another one replaces it.
void EditorWindow::updateStatus(QString text, int timeout) { statusBar_->showMessage(text, timeout); }
void EditorWindow::updateStatusLabelOne(QString text) { cursorLabel_->setText(text); }
void EditorWindow::updateStatusLabelTwo(QString text) { encodingLabel_->setText(text, text); }

void EditorWindow::updateStatusLabelThree(QString procedure)
{
    procedureLabel_->setText(QStringLiteral("Proc: ") + (procedure.isEmpty() ? QStringLiteral("None") : procedure));
}

void EditorWindow::setCursorPositionLabel(int line, int index)
{
    // The editor counts lines and columns from 0, the label from 1: position (0, 0) reads "Ln 1,
    // Col 1", the text the label starts with.
    cursorLabel_->setText(QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(index + 1));
}

void EditorWindow::updateTextCodecLabel(SourceWindow* win)
{
    SourceWindow* active = activeSourceWindow();
    // A null win means whichever window is active. Signals from background windows are ignored,
    // and a document without a codec leaves the label as it was.
    if (!active || (win && win != active) || !active->primaryDocument()->textCodec())
        return;
    QTextCodec* codec = active->primaryDocument()->textCodec();
    QString text = QString::fromLatin1(codec->name());
    // Marks the codec of the current locale: where that is UTF-8, the label reads "UTF-8
    // (System)". The name test avoids "System (System)".
    if (codec == QTextCodec::codecForLocale() && text != QLatin1String("System"))
        text += QStringLiteral(" (System)");
    encodingLabel_->setText(text, text);
}

// Editing commands on the active document.

void EditorWindow::undo()
{
    // Acts on the view that last had the focus, so in a split window the command lands where the
    // user was typing. Without an active window it does nothing, as do the other editing commands.
    if (SourceDocument* view = activeDocument(false))
        view->undo();
}

void EditorWindow::redo()
{
    if (SourceDocument* view = activeDocument(false))
        view->redo();
}

void EditorWindow::formatActiveDoc()
{
    if (SourceDocument* view = activeDocument(false))
        view->formatText();
}

void EditorWindow::blockCommentActiveDoc()
{
    if (SourceDocument* view = activeDocument(false))
        view->toggleBlockComment();
}

void EditorWindow::gotoLineActiveDocument()
{
    SourceDocument* view = activeDocument(false);
    if (!view)
        return;
    const int line = QInputDialog::getInt(winPage, tr("Goto Line"), tr("Line: "), view->currentLine() + 1, -2147483647, 2147483647, 1);
    // The prompt is 1-based, hence the + 1 above. Cancelling hands back the prefilled value, so
    // the view goes to the line it is already on; zero and negative numbers are ignored.
    if (line > 0)
        view->goToLine(line);
}

void EditorWindow::splitBufferHorizontal()
{
    if (SourceWindow* window = activeSourceWindow())
        window->split(Qt::Vertical);
}

void EditorWindow::splitBufferVertical()
{
    if (SourceWindow* window = activeSourceWindow())
        window->split(Qt::Horizontal);
}

void EditorWindow::removeBufferSplit()
{
    if (SourceWindow* window = activeSourceWindow())
        window->removeSplit();
}

void EditorWindow::selectEncoding()
{
    if (SourceWindow* window = activeSourceWindow())
        window->selectEncoding();
}

void EditorWindow::refreshOpenFile(QString file)
{
    // A file that is not open is ignored, since there is no text to refresh.
    if (SourceDocument* document = findSourceDocument(file))
        document->refreshFromDisk();
}

QList<QAction*> EditorWindow::tabContextMenuActions()
{
    auto* window = contextGroup ? qobject_cast<SourceWindow*>(contextGroup->widget(contextIndex)) : nullptr;
    const QString file = window ? documentFile(window->primaryDocument()) : QString();
    // No entries are offered for a tab that is not a source window or for a document without a
    // path, because both actions need one.
    if (file.isEmpty())
        return {};
    auto* copy = new QAction(IconFactory::icon(IconFactory::Copy19), tr("&Copy file path"), this);
    // The path is captured by value, so the action still works if the tab is closed before it is
    // triggered.
    connect(copy, &QAction::triggered, this, [file] { QApplication::clipboard()->setText(nativeFilePath(file)); });
    const QString folder = nativeDirPath(file);
    auto* workDir = new QAction(tr("&Set working directory to '%1'").arg(folder), this);
    connect(workDir, &QAction::triggered, this, [folder] {
        // The main window is looked up when the action is triggered, not when the menu is built.
        if (auto* window = registeredInterface<MainWindowInterface>())
            window->setWorkingDirectory(folder);
    });
    return {copy, workDir};
}

// Help keys.

bool EditorWindow::handleF1()
{
    // helpSymbol keeps its last value after the tooltip has gone, so the visibility test is what
    // ties the key to the symbol on screen. Without a tooltip, a symbol or a help page, the base
    // class handles the key.
    if (QToolTip::isVisible() && !helpSymbol.isEmpty())
        if (auto* help = registeredInterface<HelpPageInterface>()) {
            help->showHelpForKeyword(helpSymbol);
            return true;
        }
    return OrvexPage::handleF1();
}

bool EditorWindow::handleShiftF1()
{
    if (QToolTip::isVisible() && !helpSymbol.isEmpty())
        if (auto* help = registeredInterface<HelpPageInterface>()) {
            // Shows the link at the position stored with the symbol by updateHelpSymbol(), so the
            // three values must be set together.
            help->showIntrinsicTooltip(helpLink, helpPosition);
            return true;
        }
    return OrvexPage::handleShiftF1();
}

bool EditorWindow::handleCtrlF1()
{
    SourceDocument* view = activeDocument(false);
    // The view tries the key first; the base class gets it when there is no view or no library
    // symbol was found.
    if (view && view->findLibrarySymbol())
        return true;
    return OrvexPage::handleCtrlF1();
}

void EditorWindow::updateHelpSymbol(QString symbol, QUrl link, QPoint position)
{
    helpSymbol = symbol;
    helpLink = link;
    helpPosition = position;
}

// Fonts and preferences.

void EditorWindow::setPageFont(const QFont& font)
{
    // Kept for windows created later and for reapplyDocumentSettings(), as well as passed to those
    // already open.
    pageFont = font;
    for (SourceWindow* window : sourceWindows())
        window->setEditorFont(font);
}

void EditorWindow::applyEditorPreferences(SourceDocument* editor)
{
    if (!editor)
        return;
    const PreferencesData& prefs = PreferencesData::instance();
    editor->setAutoIndent(prefs.boolValue(PreferencesData::SrcAutoIndent, false));
    editor->setMarginLineNumbers(LINE_NUMBER_MARGIN, prefs.boolValue(PreferencesData::SrcLineNumbers, false));
    editor->setTabWidth(prefs.intValue(PreferencesData::SrcTabSize, 0));
    editor->setAutoCompletionThreshold(prefs.intValue(PreferencesData::SrcAutocompleteThreshold, 0));
    editor->setCaretLineBackgroundColor(QColor(prefs.stringValue(PreferencesData::SrcColorCurrentLine, QString())));
    editor->setCaretLineVisible(prefs.boolValue(PreferencesData::SrcLineHighlight, false));
    // Follows the line number setting above, which decides whether the margin has numbers to make
    // room for.
    editor->resizeMargin();
    editor->applyColorPreferences();
}

void EditorWindow::applyPreferences()
{
    for (SourceWindow* window : sourceWindows())
        for (SourceDocument* view : window->documents())
            applyEditorPreferences(view);
    // Must come after the loop: setting the caret line colour there also resets its alpha, which
    // would hide the transparency of the debugger's current line.
    if (EditorDebuggerInterface* page = debugger())
        if (SourceDocument* current = page->currentDocument())
            current->SendScintilla(QsciScintillaBase::SCI_SETCARETLINEBACKALPHA, DEBUG_CARET_LINE_ALPHA);
}

void EditorWindow::reapplyDocumentSettings()
{
    auto* document = qobject_cast<SourceDocument*>(sender());
    if (!document)
        return;
    // A new lexer brings its own fonts and colours, so the preferences and the page font are
    // applied again, to this view only.
    applyEditorPreferences(document);
    document->setEditorFont(pageFont);
}

void EditorWindow::initializeConnections()
{
    // The action starts out enabled only when the breakpoint list already has rows, for example 0
    // rows disables it and 1 enables it.
    if (EditorDebuggerInterface* page = debugger())
        setActionEnabled(59, page->breakpointList() && page->breakpointList()->model->rowCount() > 0);
    // the data page's symbol windows stop reading the interpreter while a debugged program runs
    auto* data = registeredInterface<DataPageInterface>();
    // Both pages must exist. The interface pointer is cast across to the QObject side of the same
    // object, which the connection needs as its receiver.
    if (EditorDebuggerInterface* page = debugger(); page && data)
        page->onInteractionBlocked(dynamic_cast<QObject*>(data), [data](bool blocked) { data->toggleSymbolUpdates(blocked); });
    connectHostedToolsToPages();
}

