// The debugger page: its docks and menus, the start of a session, the requests, the position
// display and the end, and the switch of its docks with the debug mode.
// Not the breakpoint, call stack and watch slots (debugpagelists.cpp).
#include "debug/debugpage.h"

#include "common/guiutils.h"
#include "debug/debugeventthread.h"
#include "debug/watchvarslist.h"
#include "editor/page/editorwindow.h"
#include "editor/sourcewindow.h"
#include "execution/commandaction.h"
#include "framework/modemanager.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/ovdockwidget.h"
#include "preferences/preferencesdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int FLUSH_TIMER_MS = 150;        // program output reaches the command window this often
constexpr int FINISH_STATUS_MS = 5000;     // how long the end text of a session stays
constexpr int CARET_LINE_ALPHA = 80;       // the current line shows through its background
constexpr int LOCALS_STRETCH = 4;          // the locals take most of their dock
constexpr int WATCH_STRETCH = 1;
constexpr int STACK_DOCK_SHARE = 3;        // a call stack shown first gets at least this part of the width
// SCI_MARKERADDSET takes a bit mask with one bit per marker number, so the two marker numbers are
// shifted into bits here. markerDeleteAll takes the plain number instead, which is why
// clearCurrentLine makes two calls.
constexpr int CURRENT_LINE_MASK = (1 << AbstractQsciScintilla::MarkerDebugArrow)
                                  | (1 << AbstractQsciScintilla::MarkerCurrentLine);

enum PageActions {
    SeparatorAction = OrvexPage::SeparatorAction,
    ResumeAction = OrvexPage::Action57,
    ToggleBreakpointAction = OrvexPage::Action58,
    ClearBreakpointsAction = OrvexPage::Action59,
    ExamineAction = OrvexPage::Action60,
    StepInAction = OrvexPage::Action61,
    StepOverAction = OrvexPage::Action62,
    StepOutAction = OrvexPage::Action63,
    RunToCursorAction = OrvexPage::Action64,
};

bool preference(int key) { return PreferencesData::instance().boolValue(key, QVariant()); }

} // namespace

// The widgets and settings come first, while worker is still null; state() allows for that. The
// connections cross threads once the worker has moved: Qt picks direct or queued delivery at each
// emit, so debugFile runs on the host thread and the worker's signals are handled on the GUI
// thread.
DebugPage::DebugPage(QMainWindow* dockHost) : QObject(dockHost), dockHost(dockHost)
{
    setObjectName(QStringLiteral("DebugPage"));
    createWidgets();
    readCustomSettings();
    // Queued signals can only carry registered types. The worker's constructor registers this one
    // as well, along with the event and position types.
    qRegisterMetaType<DebugState>("DebugState");
    // The worker gets no parent, because moveToThread refuses an object that has one. The
    // destructor therefore has to delete it.
    worker = new DebugEventThread(CommandAction::instance()->debugSession);
    OrvexThread::hookup(worker, CommandAction::instance());
    connect(worker, &DebugEventThread::newMode, this, &DebugPage::setMode);
    connect(worker, &OrvexThread::programFinished, this, &DebugPage::onDebugFinish);
    connect(worker, &DebugEventThread::enableDebugActions, this, &DebugPage::toggleDebugActions);
    connect(worker, &DebugEventThread::reloadSymbolWatch, this, &DebugPage::reloadSymbolWatch);
    connect(worker, &DebugEventThread::reloadStackFrame, this, &DebugPage::reloadWatchAndStack);
    connect(worker, &DebugEventThread::rebuildBreakpoints, this, &DebugPage::rebuildBreakpointList);
    connect(worker, &DebugEventThread::displayDebugPosition, this, &DebugPage::displayDebugPosition);
    connect(this, &DebugPage::startedDebugging, worker, &DebugEventThread::debugFile);
    host = new QThread;
    host->start(QThread::InheritPriority);
    worker->moveToThread(host);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &DebugPage::writeCustomSettings);
}

// The host thread ends with the page unless a session still runs on it: then both are left to the
// end of the process rather than deleted under the running program.
DebugPage::~DebugPage()
{
    stack.clear();
    if (state() == DebugInactive) {
        // quit() only asks the event loop to end; wait() blocks until the thread has really
        // returned. Deleting the worker or the QThread before that would pull them from under
        // running code.
        host->quit();
        host->wait();
        delete worker;
        delete host;
    }
    // The menus were created without a parent, so nothing else deletes them. The docks belong to
    // the main window and are left to it.
    delete breakpointMenu;
    delete localsMenu;
    delete watchMenu;
}

// Without a worker the page counts as inactive, which covers calls made while the constructor is
// still building it.
DebugState DebugPage::state() const { return worker ? worker->session().state() : DebugInactive; }

QVector<int> DebugPage::toolbarActions() const
{
    return {ResumeAction,  SeparatorAction, ExamineAction, SeparatorAction, StepInAction,
            StepOverAction, StepOutAction,   SeparatorAction, RunToCursorAction};
}

// A sorted tree keeps ordering its rows as they are inserted, so code that fills it must not rely
// on the row at which an item was added. The call stack is created unsorted to keep its levels in
// the order of insertion.
QTreeWidget* DebugPage::createTree(const QStringList& headers, bool sorted)
{
    auto* tree = new QTreeWidget;
    tree->setColumnCount(headers.size());
    tree->setHeaderLabels(headers);
    tree->setAllColumnsShowFocus(true);
    tree->setAlternatingRowColors(true);
    tree->setSortingEnabled(sorted);
    if (sorted)
        tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    return tree;
}

// The object name identifies the dock when a main window saves and restores its layout. The title
// matters as well: showDocks compares it with the tab texts to find the dock in front, so two
// docks must not share one.
OVDockWidget* DebugPage::createDock(const QString& title, const QString& objectName, QWidget* widget)
{
    auto* dock = new OVDockWidget(title, dockHost);
    dock->setObjectName(objectName);
    dock->setWidget(widget);
    return dock;
}

void DebugPage::createWidgets()
{
    stackTree = createTree({tr("Level"), tr("Function"), tr("File"), tr("Line")}, false);
    // The call stack has no context menu here, so the custom policy set by createTree is taken
    // back.
    stackTree->setContextMenuPolicy(Qt::DefaultContextMenu);
    stack.setTreeWidget(stackTree);
    connect(stackTree, &QTreeWidget::clicked, this, &DebugPage::jumpToStackFrame);
    stackDock = createDock(tr("Call Stack"), QStringLiteral("dbgCallStackDock"), stackTree);

    locals = createTree({tr("Name"), tr("Value"), tr("Size"), tr("Type")}, true);
    connect(locals, &QWidget::customContextMenuRequested, this, &DebugPage::showLocalVarsContextMenu);
    connect(locals, &QTreeWidget::itemDoubleClicked, this, &DebugPage::editSelectedVariable);
    localsMenu = new QMenu(tr("Local Variables"));
    localsMenu->addAction(IconFactory::icon(IconFactory::SetWatch10), tr("Add to Watch"), this,
                          &DebugPage::addLocalToWatch);

    watches = new WatchVarsList;
    watches->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(watches, &QWidget::customContextMenuRequested, this, &DebugPage::showWatchVarsContextMenu);
    connect(watches, &QTreeWidget::itemDoubleClicked, this, &DebugPage::editSelectedVariable);
    connect(watches, &WatchVarsList::requestWatch, this, &DebugPage::addNewWatchItem);
    watchMenu = new QMenu(tr("Watch Variables"));
    // The lambda drops the checked flag that triggered() passes, which does not convert to the
    // QString parameter, and lets addNewWatchItem use its default argument.
    watchMenu->addAction(IconFactory::icon(IconFactory::SetWatch10), tr("Add &New"), this,
                         [this] { addNewWatchItem(); });
    watchMenu->addAction(IconFactory::icon(IconFactory::Selectall), tr("Select &All"), watches,
                         &QAbstractItemView::selectAll);
    watchMenu->addSeparator();
    watchMenu->addAction(IconFactory::icon(IconFactory::Minus), tr("&Delete"), this,
                         &DebugPage::deleteSelectedWatchItems);
    watchMenu->addAction(IconFactory::icon(IconFactory::Clearwindow), tr("&Clear Window"), watches,
                         &QTreeWidget::clear);

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("dbgLocalWatchSplitter"));
    splitter->setHandleWidth(1);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(locals);
    splitter->addWidget(watches);
    splitter->setStretchFactor(0, LOCALS_STRETCH);
    splitter->setStretchFactor(1, WATCH_STRETCH);
    localsDock = createDock(tr("Local/Watch Variables"), QStringLiteral("dbgLocalWatchVars"), splitter);

    QTreeView* view = breakpoints.view;
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(view, &QWidget::customContextMenuRequested, this, &DebugPage::showBreakpointContextMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, &DebugPage::jumpToBreakpoint);
    breakpointDock = createDock(tr("Breakpoints"), QStringLiteral("dbgBreakpointDock"), view);
    breakpointMenu = new QMenu(tr("Breakpoints"));
    breakpointMenu->addAction(IconFactory::icon(IconFactory::Plus56), tr("Add &New"), this,
                              &DebugPage::addNewBreakpointItem);
    breakpointMenu->addAction(IconFactory::icon(IconFactory::Selectall), tr("Select &All"), view,
                              &QAbstractItemView::selectAll);
    breakpointMenu->addSeparator();
    breakpointMenu->addAction(IconFactory::icon(IconFactory::Minus), tr("&Delete"), this,
                              &DebugPage::deleteSelectedBreakpointItems);
    breakpointMenu->addAction(IconFactory::icon(IconFactory::ClearBreakpoints), tr("&Clear Window"), this,
                              &DebugPage::clearAllBreakpoints);

    dockHost->addDockWidget(Qt::TopDockWidgetArea, stackDock);
    dockHost->addDockWidget(Qt::RightDockWidgetArea, breakpointDock);
    dockHost->addDockWidget(Qt::RightDockWidgetArea, localsDock);
    // These two docks now share one place on the right. Visibility alone no longer tells which of
    // them the user sees, so showDocks asks the tab bar.
    dockHost->tabifyDockWidget(breakpointDock, localsDock);
}

// Looked up at each call rather than kept, and null while no editor page is registered; callers
// have to test the result.
EditorWindow* DebugPage::editorPage() const { return registeredObject<EditorWindow>(); }

void DebugPage::setPageAction(int id, bool enabled)
{
    if (EditorWindow* page = editorPage())
        page->setActionEnabled(id, enabled);
}

// Stop is the opposite of the two start actions: true offers Run and Debug and disables Stop,
// false does the reverse.
void DebugPage::setRunActionsEnabled(bool enabled)
{
    if (auto* window = registeredInterface<MainWindowInterface>()) {
        window->setPageActionEnabled(CommandAction::RunMainFileAction, enabled);
        window->setPageActionEnabled(CommandAction::DebugMainFileAction, enabled);
        window->setPageActionEnabled(CommandAction::StopCurrentProgramAction, !enabled);
    }
}

// Starting, requests and the end.

void DebugPage::debugFile(QString filename)
{
    if (EditorWindow* page = editorPage(); page && !page->saveOnRun())
        return; // a save it asked for was cancelled
    // The flag keeps this to one registration for the life of the page; one per session would
    // reload the locals several times for a single edit. If no data page is registered yet, the
    // flag stays false and the next start tries again.
    if (auto* data = registeredInterface<DataPageInterface>(); data && !followingEdits) {
        data->onSymbolEdited(this, [this] { // a value the user wrote in a symbol window shows here too
            // The callback outlives the session in which it was registered, so it checks that one
            // is running and that there is a frame to read from.
            if (isDebugging() && !stack.isEmpty()) {
                loadStackFrameLocals(stack.currentFrame());
                reloadWatchVars();
            }
        });
        followingEdits = true;
    }
    // From here on Stop is available and the other debug actions are not. The worker's first
    // enableDebugActions signal, sent once the program stands at its first position, turns the
    // stepping actions on.
    setRunActionsEnabled(false);
    for (int id : {ResumeAction, StepInAction, StepOverAction, StepOutAction, RunToCursorAction})
        setPageAction(id, false);
    emit interactionBlocked(true);
    // The list holds only files this session opens, so it is emptied before the first position can
    // arrive.
    opened.clear();
    CommandAction* executor = CommandAction::instance();
    activateMode();
    executor->setMode(OrvexRunning);
    if (auto* window = registeredInterface<MainWindowInterface>())
        window->clearOrvexPageErrorList();
    const QString resolved = executor->resolveFilePath(filename);
    executor->startFlushTimer(FLUSH_TIMER_MS);
    // Delivery is queued to the host thread, so this returns at once while the worker compiles and
    // starts the file. A failed start comes back through programFinished too, and onDebugFinish
    // then undoes the preparations above.
    emit startedDebugging(resolved);
}

// The enumerators select the DebugEvent overload, so these four go straight to the request without
// the range check of the int overload.
void DebugPage::debugGo() { setDebugEvent(DebugResume); }
void DebugPage::debugStepIn() { setDebugEvent(DebugStepIn); }
void DebugPage::debugStepOver() { setDebugEvent(DebugStepOver); }
void DebugPage::debugStepOut() { setDebugEvent(DebugStepOut); }

void DebugPage::runToCursor()
{
    EditorWindow* page = editorPage();
    SourceDocument* document = page ? page->activeDocument(true) : nullptr;
    if (!document)
        return;
    worker->setRunToArgs(document->path(), document->currentLine() + 1);
    setDebugEvent(DebugRunToCursor);
}

void DebugPage::setDebugEvent(int event)
{
    // The two enumerators are the bounds of what is accepted, so a request added to the enum
    // outside them would be ignored here. The cast selects the other overload; without it the
    // method would call itself.
    if (event >= DebugStepIn && event <= DebugStop)
        setDebugEvent(DebugEvent(event));
}

void DebugPage::setDebugEvent(DebugEvent event)
{
    // A refused request returns before anything changes, so the status text and the actions stay
    // as they were.
    if (!worker->session().acceptRequest())
        return;
    showStatusText(tr("Debugging..."));
    toggleDebugActions(false, true);
    // Repaints the disabled actions before the program runs on. User input is held back so that a
    // second click cannot start another request inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A direct call, not a signal: the worker sits in requestLoop for the whole session, so its
    // thread's event loop would not deliver a queued one. postEvent takes the mutex and wakes the
    // loop. It comes last so that processEvents above cannot handle the answer to this request
    // halfway through.
    worker->postEvent(event);
}

// Breakpoint changes made while a request ran reach the back end once the program waits again.
void DebugPage::setMode(DebugState state)
{
    worker->session().setState(state);
    // The test for the pause stands first, so the stale mark is not taken in another state and
    // lost for the next pause.
    if (state == DebugPaused && worker->session().takeStaleBreakpoints())
        rebuildBreakpointList();
}

// The worker sends (true, false) at the first stop: stepping on, Run off, Stop on. During the
// session ignoreStop is true and leaves Run and Stop alone. The end calls (false, false), which
// turns stepping off and Run on again, but also emits interactionBlocked(true); onDebugFinish has
// to lift that itself.
void DebugPage::toggleDebugActions(bool enabled, bool ignoreStop)
{
    setPageAction(ResumeAction, enabled);
    if (!ignoreStop)
        setRunActionsEnabled(!enabled);
    for (int id : {StepInAction, StepOverAction, StepOutAction, RunToCursorAction})
        setPageAction(id, enabled);
    emit interactionBlocked(!enabled);
}

void DebugPage::showStatusText(QString msg, int timeout)
{
    if (EditorWindow* page = editorPage())
        page->showStatusMessage(msg, timeout);
}

bool DebugPage::displayDebugPosition(DebugPosition position)
{
    const QString file = nativeFilePath(position.file);
    // A missing file or a directory is only reported; the marks of the previous position stay
    // where they are.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        showStatusText(tr("Unable to open '%1' for debugging").arg(file));
        return false;
    }
    return showSourceLine(file, position.line > 0 ? position.line : 1);
}

// Deletes by marker number over the whole document, so the marked line need not be remembered and
// edits that moved it do no harm.
void DebugPage::clearCurrentLine(SourceDocument* document)
{
    document->markerDeleteAll(AbstractQsciScintilla::MarkerDebugArrow);
    document->markerDeleteAll(AbstractQsciScintilla::MarkerCurrentLine);
}

void DebugPage::markCurrentLine(SourceDocument* document, int line)
{
    document->SendScintilla(QsciScintillaBase::SCI_SETCARETLINEBACKALPHA, CARET_LINE_ALPHA);
    document->SendScintilla(QsciScintillaBase::SCI_MARKERADDSET, line - 1, CURRENT_LINE_MASK);
    document->SendScintilla(QsciScintillaBase::SCI_MARKERSETALPHA, AbstractQsciScintilla::MarkerCurrentLine,
                            QsciScintillaBase::SC_ALPHA_NOALPHA);
}

// Moves the mark to a line and opens the file if needed. While the program stays in the active
// document, that document is reused and open() is not called for each step. currentDoc is a
// QPointer and turns null by itself when its document is destroyed.
bool DebugPage::showSourceLine(const QString& file, int line)
{
    EditorWindow* page = editorPage();
    if (currentDoc) {
        // The old mark goes first, even when the document stays the same, or each step would leave
        // another arrow behind.
        clearCurrentLine(currentDoc);
        if (!page || page->activeDocument(true) != currentDoc || currentDoc->path() != file)
            currentDoc = nullptr;
    }
    if (!currentDoc && page) {
        // This must be asked before open(): afterwards findDocument would find the file in any
        // case, and files the user already had open could not be told from those the session
        // brought in.
        if (preference(PreferencesData::DbgCloseTempSourceFiles) && !page->findDocument(file)
            && !opened.contains(file))
            opened << file;
        page->open(file, true);
        currentDoc = page->findSourceDocument(file);
    }
    // Opening can fail or give no source document; then nothing is marked and the caller gets
    // false.
    if (!currentDoc)
        return false;
    markCurrentLine(currentDoc, line);
    setViewLine(line);
    return true;
}

void DebugPage::setViewLine(int line)
{
    if (!currentDoc)
        return;
    // goToLine takes the line counted from 1, setCursorPosition a row counted from 0, hence the
    // subtraction in only one branch.
    if (preference(PreferencesData::DbgCenterEditor))
        currentDoc->goToLine(line);
    else
        currentDoc->setCursorPosition(line - 1, 0);
    // The detour over the breakpoint list, when it is visible, gives an editor that already had
    // the focus a fresh focus-in event. The focus must end on the source.
    breakpoints.view->setFocus();
    currentDoc->setFocus();
    showStatusText(tr("In <%1> on line %2%3").arg(currentDoc->path()).arg(line).arg(QString()));
}

// Runs on the GUI thread for a normal end as well as for a failed start, so it must cope with a
// session that never showed a position.
void DebugPage::onDebugFinish(QString statusTxt)
{
    CommandAction::instance()->executeDone(true);
    toggleDebugActions(false, false);
    // Needed after toggleDebugActions(false, false), which has just emitted the opposite value.
    emit interactionBlocked(false);
    showStatusText(statusTxt, FINISH_STATUS_MS);
    setMode(DebugInactive);
    locals->clear();
    stack.clear();
    EditorWindow* page = editorPage();
    // Closes the files the session opened. Those the user has closed meanwhile are not found and
    // are skipped, and if the preference was switched off during the session the files stay open.
    if (page && preference(PreferencesData::DbgCloseTempSourceFiles))
        for (const QString& file : opened)
            if (SourceWindow* window = page->findDocument(file))
                page->closeSpecificWindow(window);
    // Goes over the source windows rather than just currentDoc, because the caret line's
    // transparency was changed in each document the program stopped in.
    if (page)
        for (SourceWindow* window : page->sourceWindows()) {
            clearCurrentLine(window->primaryDocument());
            window->primaryDocument()->SendScintilla(QsciScintillaBase::SCI_SETCARETLINEBACKALPHA,
                                                     QsciScintillaBase::SC_ALPHA_NOALPHA);
        }
    if (preference(PreferencesData::DbgRevertMode) && Core::ModeManager::instance())
        Core::ModeManager::switchToMode("Edit");
}

// The docks follow the debug mode: their visibility and sizes are kept between its uses.
void DebugPage::showDocks(bool show)
{
    if (!show && !dockVisible.isEmpty())
        for (OVDockWidget* dock : dockVisible.keys()) {
            bool showing = dock->isVisible();
            // A dock in a tab group counts as showing only if its tab is the current one, found by
            // comparing titles. With Breakpoints and Local/Watch Variables in one group and the
            // latter in front, localsDock is stored as true and breakpointDock as false.
            if (!dockHost->tabifiedDockWidgets(dock).isEmpty()) {
                showing = false;
                for (QTabBar* bar : dockHost->findChildren<QTabBar*>())
                    if (bar->currentIndex() >= 0 && bar->tabText(bar->currentIndex()) == dock->windowTitle())
                        showing = true;
            }
            dockVisible[dock] = showing;
            dockSizes[dock] = dock->size();
            // The hint is reset while the dock is hidden; the size just stored in dockSizes
            // becomes the hint again at the next showing.
            dock->setSizeHint(QSize());
        }
    // Defaults for a first use with nothing stored. The flags do not decide what is shown, since
    // the loop below shows or hides the docks alike; they decide which are raised, so the
    // breakpoints start behind the locals.
    if (dockVisible.isEmpty()) {
        dockVisible[stackDock] = true;
        dockVisible[localsDock] = true;
        dockVisible[breakpointDock] = false;
    }
    for (OVDockWidget* dock : dockVisible.keys())
        dock->setVisible(show);
    if (!show)
        return;
    for (auto it = dockSizes.begin(); it != dockSizes.end(); ++it) {
        it.key()->setSizeHint(it.value());
        it.key()->adjustSize();
    }
    // Raising waits for the next pass of the event loop, when the docks have been shown. With this
    // as context, the call is dropped if the page is destroyed before then.
    QTimer::singleShot(0, this, [this] {
        for (auto it = dockVisible.begin(); it != dockVisible.end(); ++it)
            if (it.value())
                it.key()->raise();
            else
                it.key()->lower();
    });
}

// Beside the command window the call stack gets only what is left of the top area: at its first
// rows it is widened once.
void DebugPage::widenStackDock()
{
    // A hidden or floating dock returns before the flag is set, so a later call can still widen
    // it.
    if (stackDockWidened || !stackDock->isVisible() || stackDock->isFloating())
        return;
    stackDockWidened = true;
    // In a window 1500 pixels wide the share is 500: a dock of 300 is widened to 500, one of 700
    // is left as it is.
    const int share = dockHost->width() / STACK_DOCK_SHARE;
    if (stackDock->width() < share)
        dockHost->resizeDocks({stackDock}, {share}, Qt::Horizontal);
}
