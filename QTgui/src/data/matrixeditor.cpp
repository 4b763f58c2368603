// The Data page: construction, the symbol tree's groups and rebuild, opening, floating and
// docking symbol windows, deletion, the import entry, tool tips, the tree menu and the edit
// operations. Not the symbol windows (orvexsymbolwindow.cpp).
#include "data/matrixeditor.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMultiMap>
#include <QRegularExpression>
#include <QScreen>
#include <QToolTip>

#include <memory>

#include "command/commandpage.h"
#include "command/ovprogramoutput.h"
#include "common/guiutils.h"
#include "data/datacontext.h"
#include "data/dataimporthook.h"
#include "data/orvexsymbolwindow.h"
#include "data/symboltreewidget.h"
#include "engine/orvexhost.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "libtool/ovlibutil.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolcatalog.h"

namespace {

// uidebugSymbolInfo is passed the buffer without a length, so this size has to hold the longest
// name it writes, terminator included.
constexpr int NAME_BUFFER = 1024;           // the symbol directory's name buffer
constexpr int FRAME_WIDTH = 700, FRAME_HEIGHT = 400; // structures and dataframes
constexpr int MIN_FLOAT_WIDTH = 480, MIN_FLOAT_HEIGHT = 300;
// Both caps count the extras as well: less one column for the row header and EXTRA_ROWS, 6 and 15
// leave room for 5 data columns and 10 data rows.
constexpr int MAX_SIZED_COLUMNS = 6, MAX_SIZED_ROWS = 15; // a floating window shows at most this much
constexpr int EXTRA_ROWS = 5;               // the tool row, header and status bar in row heights
// CustomizeWindowHint turns off the default title bar hints, so the buttons are the ones listed
// here. The Qt::Tool type also serves as state: toggleSymbolFloating reads it to tell a floating
// window from a docked one.
constexpr Qt::WindowFlags FLOATING_FLAGS = Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                           | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                                           | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint;

// The constructor puts the open-symbol key, as native text, in place of %1; a translation has to
// keep that marker.
const char* const PLACEHOLDER_TEXT =
    "<html><body style=\"color:#909090; font-size:14px\"><div align='center'><div style=\"font-size:20px\">Open a "
    "symbol</div><table><tr><td><hr/><div style=\"margin-top: 5px\">&bull; Select item from Symbols widget</div><div "
    "style=\"margin-top: 5px\">&bull; (%1) in an editor to open a floating symbol</div><br/><div style=\"margin-top: "
    "5px\">Can't find 'Symbols' widget? Select from View menu</div></td></tr></table></div></body></html>";

// True in two cases: the interpreter is busy, or it is idle but a debug session is still open, as
// when stopped between steps. With no debug page registered, the interpreter alone decides.
bool runOrDebugActive()
{
    if (!interpreterIdle()) return true;
    auto* debug = registeredInterface<DebugPageInterface>();
    return debug && debug->isDebugging();
}

// Program output of a deletion's listing goes nowhere.
void discardOutput(const char*) {}

} // namespace

MatrixEditor::MatrixEditor(QWidget* mainWindow) : TabbedPage(mainWindow)
{
    connect(CommandAction::instance(), &CommandAction::modeChanged, this, &MatrixEditor::handleModeChanged);
    auto* placeholder = new QLabel(tr(PLACEHOLDER_TEXT).arg(Core::keyText(int(Qt::CTRL) | int(Qt::Key_E), QKeySequence::NativeText)));
    placeholder->setAlignment(Qt::AlignCenter);
    setPlaceholderWidget(placeholder);
    setPageName(QStringLiteral("Symbol Editor"));
    // The left dock area takes the top left corner, so the symbol dock runs the full height of the
    // page beside any dock at the top; the top right corner goes to the top area.
    winPage->setCorner(Qt::TopLeftCorner, Qt::LeftDockWidgetArea);
    winPage->setCorner(Qt::TopRightCorner, Qt::TopDockWidgetArea);
    buildSymbolDock();
    // focusChanged reports focus moves in the whole application, so the slot itself filters out
    // the windows it does not care about.
    connect(qApp, &QApplication::focusChanged, this, &MatrixEditor::followActiveWindow);
    // A closed tab lives on until its deletion, out of the list whose models a run disables: it
    // reads no value from then on (a queued sizing would read a block the next run frees).
    connect(this, &TabbedPage::tabClosed, this, [](QWidget* closed) {
        if (auto* w = qobject_cast<OrvexSymbolWindow*>(closed)) w->setModelDisabled(true);
    });
}

MatrixEditor::~MatrixEditor() = default;

// Fills groupItems, on which populateSymbolTree depends: each group that groupOf can return, and
// DataframeGroup, must have its item here before the first rebuild.
void MatrixEditor::buildSymbolDock()
{
    auto* dock = new OVDockWidget(tr("Symbols"));
    // QMainWindow's saveState and restoreState recognize a dock by its object name, so a changed
    // name no longer matches a layout saved before.
    dock->setObjectName(QStringLiteral("symbolDock"));
    symbolTree = new SymbolTreeWidget;
    addGroupItem(tr("Numeric"), NumericGroup);
    addGroupItem(tr("Dataframe"), DataframeGroup);
    addGroupItem(tr("String"), StringGroup);
    addGroupItem(tr("Structure"), StructureGroup);
    addGroupItem(tr("Control Var"), ControlGroup);
    symbolTree->expandAll();
    // Has to follow expandAll, which would open the control variables again.
    groupItems.value(ControlGroup)->setExpanded(false);
    dock->setWidget(symbolTree);
    winPage->addDockWidget(Qt::LeftDockWidgetArea, dock);
    dock->show();
    connect(symbolTree, &QTreeWidget::itemDoubleClicked, this, &MatrixEditor::checkAddTable);
    symbolTree->installEventFilter(this);
    symbolTreeMenu = new QMenu(symbolTree);
    // The menu is refilled each time it is about to show, so its entries match the item that is
    // current at that moment.
    connect(symbolTreeMenu, &QMenu::aboutToShow, this, &MatrixEditor::createSymTreeMenu);
    symbolTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(symbolTree, &QWidget::customContextMenuRequested, this, &MatrixEditor::showSymTreeMenu);
}

// Constructing the item with the tree as parent appends it at the top level, so the order of the
// calls is the order of the groups on screen.
void MatrixEditor::addGroupItem(const QString& text, int key)
{
    auto* item = new QTreeWidgetItem(symbolTree, QStringList{text});
    groupItems.insert(key, item);
}

// The underscore is tested before the type, so a matrix named _x goes to the control group, not
// the numeric one. A result of -1 means the symbol is not listed. Dataframes come back as
// NumericGroup; populateSymbolTree moves them once their item exists.
int MatrixEditor::groupOf(const QString& name, int type)
{
    if (name.startsWith(QLatin1Char('_'))) return ControlGroup;
    switch (type) {
    case SymMatrix: case SymScalar: case SymArray: case SymSparse: return NumericGroup;
    case SymString: case SymStringArray: return StringGroup;
    case SymStruct: case SymStructPointer: return StructureGroup;
    default: return -1;
    }
}

// Rebuilds the tree from the session's symbol directory, then passes the result on: completion
// words to the command page, fresh values to the open symbol windows. The selection is noted first
// as a path and a group key, because the items it refers to are removed below.
void MatrixEditor::populateSymbolTree()
{
    QTreeWidgetItem* current = symbolTree->currentItem();
    const QString currentPath = SymbolTreeWidget::itemPath(current);
    // Reverse lookup: gives the key when a group is selected, and -1 for a symbol or no selection.
    // The lookup of -1 at the end finds no item, so then no group is selected.
    const int currentGroup = groupItems.key(current, -1);
    for (QTreeWidgetItem* group : groupItems)
        while (group->childCount() > 0) symbolTree->removeItem(group->child(0));
    const SymbolContext context = desktopSymbolContext();
    // Leaves with the groups already emptied, while the completion words and the open windows keep
    // what they had.
    if (!context.session || !interpreterIdle()) return; // the end of the run rebuilds it
    QStringList entries;
    QMultiMap<QString, QString> structures;
    const int32_t count = uidebugSymbolCount(context.session);
    for (int32_t i = 0; i < count; ++i) {
        // Cleared in each pass, so no characters of the previous name can remain behind a shorter
        // one.
        char buffer[NAME_BUFFER] = {};
        int32_t kind = 0, complex = 0, empty = 0;
        uint64_t rows = 0, cols = 0, nonZeros = 0;
        if (uidebugSymbolInfo(context.session, i, buffer, &kind, &rows, &cols, &nonZeros, &complex, &empty) != 0)
            continue;
        const QString name = QString::fromLatin1(buffer);
        int group = groupOf(name, kind);
        if (group < 0) continue;
        // Added before the item is created, so a symbol for which createSymbolItem returns null
        // can still be completed.
        entries << completionEntry(name, kind);
        // Keyed by structure type, with several values per key, since many globals can share one
        // type; the member completions are made from this map.
        if (isStructType(uint32_t(kind))) structures.insert(structTypeNameOfGlobal(context, i), name);
        if (QTreeWidgetItem* item = symbolTree->createSymbolItem(name, name.startsWith(QLatin1Char('_')))) {
            // The dataframe test needs the finished item, so it comes after creation. It is asked
            // of the numeric group alone: a dataframe whose name starts with an underscore stays
            // with the control variables.
            if (group == NumericGroup && SymbolTreeWidget::itemIsDataframe(item)) group = DataframeGroup;
            groupItems.value(group)->addChild(item);
        }
    }
    symbols = entries + structMemberCompletions(structures, nullptr);
    if (auto* commands = registeredObject<CommandPage>())
        commands->programOutput()->refreshCompletionWords(symbols, OVLibUtil::instance()->completionWords());
    symbolTree->resizeColumnToContents(0);
    // Expansion can be restored only now that the groups have their children back.
    symbolTree->restoreExpansion();
    // The selection stays where the user left it, on a symbol or on a group.
    if (currentPath.isEmpty() || !symbolTree->selectItem(currentPath))
        if (QTreeWidgetItem* group = groupItems.value(currentGroup)) symbolTree->selectItem(group);
    // Open windows may show values that have changed since, so they are read again along with the
    // tree.
    reloadSymbols();
}

// Walks the tabs of each tab group; a tab that holds something other than a symbol window fails
// the cast and is skipped.
QList<OrvexSymbolWindow*> MatrixEditor::dockedSymbolWindows() const
{
    QList<OrvexSymbolWindow*> windows;
    for (OVTabWidget* group : groups())
        for (int i = 0; i < group->count(); ++i)
            if (auto* w = qobject_cast<OrvexSymbolWindow*>(group->widget(i))) windows << w;
    return windows;
}

// floatWindow and dockWindow move a window from one of these sources to the other, so it appears
// once in the joined list.
QList<OrvexSymbolWindow*> MatrixEditor::allSymbolWindows() const { return dockedSymbolWindows() + floatingWindows; }

// The context object bounds the connection: Qt drops it when context is destroyed, so follow may
// use that object without disconnecting by hand.
void MatrixEditor::onSymbolEdited(QObject* context, std::function<void()> follow)
{
    connect(this, &MatrixEditor::symbolEdited, context, std::move(follow));
}

void MatrixEditor::reloadSymbols()
{
    for (OrvexSymbolWindow* w : allSymbolWindows()) w->reloadSymbol();
}

// The argument goes straight to setModelDisabled, so true switches the models off and false
// switches them on again.
void MatrixEditor::toggleSymbolUpdates(bool enabled)
{
    for (OrvexSymbolWindow* w : allSymbolWindows()) w->setModelDisabled(enabled);
}

// Any mode other than idle disables the models, so the windows do not read symbol memory while a
// run may free or replace it.
void MatrixEditor::handleModeChanged(OrvexMode mode) { toggleSymbolUpdates(mode != OrvexIdle); }

void MatrixEditor::applyPreferences()
{
    for (OrvexSymbolWindow* w : allSymbolWindows()) w->tableView()->applyDefaultFormats();
}

void MatrixEditor::closeAllWindows()
{
    // Iterates over a copy, because closing a window can lead to removeFloatingWindow, which takes
    // entries out of floatingWindows during the loop.
    for (OrvexSymbolWindow* w : QList<OrvexSymbolWindow*>(floatingWindows)) w->close();
    TabbedPage::closeAllWindows();
}

void MatrixEditor::checkAddTable(QTreeWidgetItem* item, int) { openTreeItem(item); }

// A group has no path and a structure is turned away, so a double click on either opens no window.
void MatrixEditor::openTreeItem(QTreeWidgetItem* item)
{
    const QString path = SymbolTreeWidget::itemPath(item);
    if (!path.isEmpty() && !isStructType(uint32_t(SymbolTreeWidget::itemType(item)))) openSymbol(path, false);
}

// Name and frame procedure together identify a window: a local x of one procedure and a global x
// may be open side by side.
OrvexSymbolWindow* MatrixEditor::findFloatingWindow(const QString& caption, const QString& frameProcedure) const
{
    for (OrvexSymbolWindow* w : floatingWindows)
        if (w->tableModel()->symbolName() == caption && w->frameProcedure() == frameProcedure) return w;
    return nullptr;
}

// Looks for an existing window before it creates one: first a docked tab, then a floating window,
// each matched by name and frame procedure. A docked window is floated if the caller asks for
// that; a floating one is just activated, even if a docked one was asked for.
void MatrixEditor::openSymbol(QString symbol, bool isFloating, const QString& frameProcedure)
{
    if (symbol.isEmpty()) {
        symbol = QInputDialog::getText(dialogParent(), tr("Open Symbol"), tr("Symbol Name:"), QLineEdit::Normal, QString());
        if (symbol.isEmpty()) return;
    }
    // Spaces are removed before the lookups, so "x [1]" finds the window already open as "x[1]".
    symbol.remove(QLatin1Char(' '));
    const TabPosition tab = findTabByLabel(symbol);
    auto* docked = tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
    // The label alone is not enough, since a symbol of another procedure can carry the same one;
    // on a mismatch the search goes on.
    if (docked && docked->frameProcedure() == frameProcedure) {
        if (isFloating) {
            setSymbolFloating(docked, true);
        } else {
            tab.first->setCurrentIndex(tab.second);
            activateMode();
        }
        return;
    }
    if (OrvexSymbolWindow* floating = findFloatingWindow(symbol, frameProcedure)) {
        floating->activateWindow();
        return;
    }
    // Splits off the root symbol at the first dot or bracket: "s.items[2].x" gives cut 1 and base
    // "s". For a plain "x" cut is -1 and base stays empty, as it does for a leading dot or
    // bracket; the whole text is then opened as it is.
    const int cut = symbol.indexOf(QRegularExpression(QStringLiteral("[.\\[]")));
    const QString base = cut > 0 ? symbol.left(cut) : QString();
    SymbolData* record = openShownSymbol(base.isEmpty() ? symbol : base, frameProcedure);
    if (!record) {
        QMessageBox::critical(winPage, orvexTitle(), tr("Could not open symbol %1").arg(symbol), QMessageBox::Ok);
        return;
    }
    // The record belongs to the root symbol; showSymbol below leads the window from there to the
    // member or element that was asked for.
    auto* window = new OrvexSymbolWindow(record, winPage);
    connect(window, &OrvexSymbolWindow::captionChanged, this, &MatrixEditor::updateSymbolTitle);
    connect(window, &OrvexSymbolWindow::receivingFocus, this, &MatrixEditor::setActiveWidget);
    connect(window, &OrvexSymbolWindow::windowClosing, this, &MatrixEditor::removeFloatingWindow);
    connect(window, &OrvexSymbolWindow::reparented, this, &MatrixEditor::toggleSymbolFloating);
    connect(window, &OrvexSymbolWindow::symbolModified, this, &MatrixEditor::handleSymbolModified);
    // once per edit, paste or undo (its cells' writes are one step), not per cell or reload
    connect(window->tableView()->undoStack(), &QUndoStack::indexChanged, this, [this, window] {
        symbolTree->refreshValue(window->tableModel()->symbolName());
        emit symbolEdited();
    });
    // A window can also go with the top-level window it floats over, without closing first.
    // By then only its QObject part is left: the pointer is compared, never cast from the dying object.
    connect(window, &QObject::destroyed, this, [this, window] { floatingWindows.removeAll(window); });
    // Comes before the window is placed, because floatWindow takes its size from the rows and
    // columns the table shows at that time.
    if (!base.isEmpty()) window->showSymbol(symbol);
    setSymbolFloating(window, isFloating);
}

// The one place where a window changes between docked and floating, for new windows and for
// toggles alike.
void MatrixEditor::setSymbolFloating(OrvexSymbolWindow* win, bool isFloating)
{
    if (!win) return;
    win->setManageVisible(!isFloating);
    if (isFloating) floatWindow(win);
    else dockWindow(win);
}

// Sizes the window from its table, takes it out of its tab and makes it a tool window. With 3 rows
// of 24 pixels and 2 columns of 100, the sums are 8 * 24 = 192 and 3 * 100 = 300, so the minimum
// of 480 by 300 applies; 40 rows and 10 columns give 600 by 360.
void MatrixEditor::floatWindow(OrvexSymbolWindow* win)
{
    QSize size(FRAME_WIDTH, FRAME_HEIGHT);
    if (!win->isStructure() && !win->isDataframe()) {
        const OrvexTableModel* model = win->tableModel();
        const OrvexTableView* view = win->tableView();
        const int rows = qMax(model->rowCount(), 1), columns = qMax(model->columnCount(), 1);
        // An empty table has no row 0 and reports height 0, so the header's default stands in;
        // otherwise the size would not follow the row height at all.
        const int rowHeight = view->rowHeight(0) > 0 ? view->rowHeight(0) : view->verticalHeader()->defaultSectionSize();
        const int columnWidth = columns > 1 ? view->columnWidth(0) : view->horizontalHeader()->defaultSectionSize();
        size = QSize(qMax(qMin(columns + 1, MAX_SIZED_COLUMNS) * columnWidth, MIN_FLOAT_WIDTH),
                     qMax(qMin(rows + EXTRA_ROWS, MAX_SIZED_ROWS) * rowHeight, MIN_FLOAT_HEIGHT));
    }
    const TabPosition tab = findTab(win);
    // removeTab takes the page out without deleting it, so the window lives on for setParent. A
    // newly opened window has no tab yet and skips this.
    if (tab.first) tab.first->removeTab(tab.second);
    win->setNavigatorVisible(win->isStructure());
    QWidget* active = QApplication::activeWindow();
    // A tool window stays above its parent, so it floats over the window the user is in, or over
    // the main window when the application has no active one.
    QWidget* parent = active ? active->window() : mainWindow;
    // setParent hides the widget and resets its position, which is why the move and the show come
    // after it.
    win->setParent(parent, FLOATING_FLAGS);
    if (win->isStructure()) win->reloadSymbol(); // now floating: the table descends to the first plain member
    win->resize(size);
    QRect frame = win->frameGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen()) frame.moveCenter(screen->availableGeometry().center());
    win->move(frame.topLeft());
    win->show();
    // A window that already floats may come through here again; the test keeps it from being
    // listed twice.
    if (!floatingWindows.contains(win)) floatingWindows.append(win);
}

// The tab has to exist before the last two steps: emitCaption labels it by way of
// updateSymbolTitle, and the modified mark is set on it.
void MatrixEditor::dockWindow(OrvexSymbolWindow* win)
{
    floatingWindows.removeAll(win);
    addDocument(win, nullptr, -1);
    win->setNavigatorVisible(false);
    // Drops the Qt::Tool type, so the next toggle sees a docked window and floats it.
    win->setWindowFlags(Qt::Widget);
    win->tableModel()->emitCaption();
    setTabModified(win, win->isWindowModified());
}

// sender() is set only while a slot runs in answer to a signal. The slots that use it therefore do
// nothing when called directly, or when the signal comes from another class.
OrvexSymbolWindow* MatrixEditor::senderWindow() const { return qobject_cast<OrvexSymbolWindow*>(sender()); }

void MatrixEditor::updateSymbolTitle(const QString& caption)
{
    if (OrvexSymbolWindow* w = senderWindow()) setTabLabel(w, caption);
}

void MatrixEditor::removeFloatingWindow()
{
    if (OrvexSymbolWindow* w = senderWindow()) {
        floatingWindows.removeAll(w);
        w->setModelDisabled(true); // as a closed tab
    }
}

// A window of type Qt::Tool is floating and gets docked; any other type is docked and gets
// floated.
void MatrixEditor::toggleSymbolFloating()
{
    if (OrvexSymbolWindow* w = senderWindow()) setSymbolFloating(w, w->windowType() != Qt::Tool);
}

void MatrixEditor::handleSymbolModified(bool modified)
{
    if (OrvexSymbolWindow* w = senderWindow()) setTabModified(w, modified);
}

// Follows the focused window in the tree. Other kinds of widget, and symbols the tree does not
// hold at the moment, leave the selection as it was.
void MatrixEditor::setActiveWidget(QWidget* widget)
{
    TabbedPage::setActiveWidget(widget);
    auto* window = qobject_cast<OrvexSymbolWindow*>(widget);
    if (!window) return;
    QTreeWidgetItem* item = symbolTree->findItem(window->tableModel()->symbolName());
    if (!item) return;
    symbolTree->clearSelection();
    // Moves the highlight but not the tree's current item, which is the one the context menu is
    // built for and deleteSymbol acts on.
    item->setSelected(true);
}

// Returns true even when no symbol window is active, so the edit command counts as handled either
// way. The parameter is a plain function pointer, so the lambdas passed in cannot capture
// anything.
bool MatrixEditor::forwardToActiveView(void (*operation)(OrvexSymbolWindow*))
{
    if (auto* window = qobject_cast<OrvexSymbolWindow*>(activeWidget)) operation(window);
    return true;
}

// The base class goes first; the table gets the command only if the base returns false, so one key
// press is not carried out twice. Paste, undo and redo work the same way.
bool MatrixEditor::genericCopy()
{
    return OrvexPage::genericCopy()
           || forwardToActiveView([](OrvexSymbolWindow* w) { w->tableView()->copySelectionToClipboard(); });
}

bool MatrixEditor::genericPaste()
{
    return OrvexPage::genericPaste() || forwardToActiveView([](OrvexSymbolWindow* w) { w->tableView()->pasteClipboard(); });
}

bool MatrixEditor::genericUndo()
{
    return OrvexPage::genericUndo() || forwardToActiveView([](OrvexSymbolWindow* w) { w->tableView()->undo(); });
}

bool MatrixEditor::genericRedo()
{
    return OrvexPage::genericRedo() || forwardToActiveView([](OrvexSymbolWindow* w) { w->tableView()->redo(); });
}

// Picks and checks the file, then opens the import dialog that suits it. The dialog is shown
// without waiting for it, so this method returns while the import is still open and the rest
// happens in the connected handlers.
void MatrixEditor::importFile(QString file)
{
    if (runOrDebugActive()) {
        QMessageBox::critical(this, orvexTitle(), tr("Data import is unavailable during program run or debug session"),
                              QMessageBox::Ok);
        return;
    }
    if (file.isEmpty()) {
        static QString selectedFilter; // the next dialog starts with the filter chosen last
        file = QFileDialog::getOpenFileName(dialogParent(), tr("Import Data"), fileDialogFolder(), importFileFilter(),
                                            &selectedFilter);
        if (file.isEmpty()) return;
        // Reached only for a file picked in the dialog; a path handed in by the caller leaves the
        // remembered choice alone.
        rememberFileDialogChoice(file);
    }
    // A pipe, a device or a folder is refused before any reader opens it: a pipe without a writer
    // would hold the open, and the desktop with it.
    if (const QFileInfo info(file); info.exists() && !info.isFile()) {
        QMessageBox::critical(dialogParent(), tr("Import Data"),
                              tr("%1 is not a regular file (a pipe, a device, a socket or a folder): save its data to a "
                                 "file first")
                                  .arg(QDir::toNativeSeparators(file)),
                              QMessageBox::Ok);
        return;
    }
    // Null means that no import dialog fits the file. A path that does not exist passes the check
    // above and gets this far.
    QDialog* dialog = createImportDialog(file);
    if (!dialog) {
        QMessageBox::critical(dialogParent(), tr("Import Data"),
                              tr("File extension not recognized. Please select a different file"), QMessageBox::Ok);
        return;
    }
    auto* importer = qobject_cast<DataImportDialogInterface*>(dialog);
    // Lets the dialog ask for a rebuild of the tree while it stays open, not just on acceptance.
    if (importer)
        importer->onRefresh(this, [this] { populateSymbolTree(); });
    // The dialog outlives this call and has no other owner in sight here, so it deletes itself
    // once finished; deleteLater waits until its own signal handlers have returned.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    connect(dialog, &QDialog::accepted, this, [this] {
        populateSymbolTree();
        activateMode();
    });
    // A dialog with the import interface is begun through start, which takes the place of show.
    if (importer) importer->start();
    else dialog->show();
}

// Handles the tool tips of the symbol tree and passes other events to the base class. Returning
// true ends the handling of the tip; returning false lets the tree deal with it.
bool MatrixEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != symbolTree || event->type() != QEvent::ToolTip) return TabbedPage::eventFilter(watched, event);
    auto* help = static_cast<QHelpEvent*>(event);
    // The event counts from the top of the widget, itemAt from the area below the header: with a
    // header of 24 pixels, y 50 becomes 26. A negative result means the pointer is over the
    // header.
    const int x = help->x(), y = help->y() - symbolTree->header()->height();
    if (x < 0 || y < 0 || y > symbolTree->height()) return false;
    QTreeWidgetItem* item = symbolTree->itemAt(x, y);
    const QString path = SymbolTreeWidget::itemPath(item);
    // A symbol gets a tip with its details, a group just its own text, and empty space hides a tip
    // left from before.
    if (item && !path.isEmpty()) showSymbolToolTip(desktopSymbolContext(), path, help->globalPos());
    else if (item) QToolTip::showText(help->globalPos(), item->text(0));
    else QToolTip::hideText();
    return true;
}

void MatrixEditor::showSymTreeMenu(const QPoint& pos) { symbolTreeMenu->popup(symbolTree->mapToGlobal(pos)); }

void MatrixEditor::createSymTreeMenu()
{
    symbolTreeMenu->clear();
    for (QAction* a : symbolTreeMenu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) delete a;
    QTreeWidgetItem* item = symbolTree->currentItem();
    if (!item) return;
    // Each action has the menu as its parent and calls a member slot without arguments, so the
    // slots find their item through the tree.
    const auto add = [this](IconFactory::IconId icon, const QString& text, const QString& tip, void (MatrixEditor::*slot)()) {
        auto* action = new QAction(IconFactory::icon(icon), text, symbolTreeMenu);
        action->setStatusTip(tip);
        connect(action, &QAction::triggered, this, slot);
        symbolTreeMenu->addAction(action);
    };
    if (!SymbolTreeWidget::itemPath(item).isEmpty()) {
        // A structure cannot be opened as a table and gets no Edit. The test below looks at the
        // parent instead, since a member cannot be deleted apart from its structure. A matrix x
        // gets both entries, a structure s only Delete, and its plain member s.a only Edit.
        if (!isStructType(uint32_t(SymbolTreeWidget::itemType(item)))) {
            add(IconFactory::Pen, tr("&Edit"), tr("Edit symbol"), &MatrixEditor::editSymbol);
            symbolTreeMenu->addSeparator();
        }
        if (!isStructType(uint32_t(SymbolTreeWidget::itemType(item->parent())))) {
            add(IconFactory::Minus, tr("&Delete"), tr("Delete symbol"), &MatrixEditor::deleteSymbol);
            symbolTreeMenu->addSeparator();
        }
    }
    if (item->childCount() > 0) {
        add(IconFactory::Expandall, tr("E&xpand All"), tr("Expand All"), &MatrixEditor::itemExpandAll);
        add(IconFactory::Collapseall, tr("&Collapse All"), tr("Collapse All"), &MatrixEditor::itemCollapseAll);
    }
}

// Walks each selected branch with a queue, level by level, and sets every node in it, so inner
// branches are opened or closed along with the top one.
void MatrixEditor::setExpandedBelow(bool expanded)
{
    for (QTreeWidgetItem* item : symbolTree->selectedItems()) {
        if (item->childCount() == 0) continue;
        QList<QTreeWidgetItem*> pending{item};
        while (!pending.isEmpty()) {
            QTreeWidgetItem* next = pending.takeFirst();
            next->setExpanded(expanded);
            for (int i = 0; i < next->childCount(); ++i) pending << next->child(i);
        }
    }
}

void MatrixEditor::itemExpandAll() { setExpandedBelow(true); }

void MatrixEditor::itemCollapseAll() { setExpandedBelow(false); }

void MatrixEditor::editSymbol()
{
    const QList<QTreeWidgetItem*> selected = symbolTree->selectedItems();
    if (!selected.isEmpty()) openTreeItem(selected.first());
}

// Deletes under the main workspace's write token; the listing line is not shown. Whether
// anything was deleted.
bool MatrixEditor::deleteFromWorkspace(const QString& path)
{
    WorkspaceHandle* workspace = mainWorkspace();
    // Without a workspace the token stays null, so a missing workspace and a refused lock both end
    // in false with nothing changed.
    WorkspaceToken* token = workspace ? ORVEX_WorkspaceLockWrite(workspace) : nullptr;
    if (!token) return false;
    // The output hook is shared, so the previous one is saved and put back before the token is
    // released. An early return added between these lines would leave output discarded and the
    // workspace locked.
    const OutputHook previous = ORVEX_GetOutputHook();
    ORVEX_SetOutputHook(discardOutput);
    const int32_t deleted = ORVEX_DeleteGlobals(workspace, path.toLocal8Bit().constData());
    ORVEX_SetOutputHook(previous);
    ORVEX_WorkspaceUnlockWrite(token);
    return deleted > 0;
}

// Takes the item out of the tree without a full rebuild when the deletion worked, and reloads the
// open windows, as one may show the deleted symbol.
void MatrixEditor::deleteSymbol()
{
    QTreeWidgetItem* item = symbolTree->currentItem();
    const QString path = SymbolTreeWidget::itemPath(item);
    if (path.isEmpty()) return;
    if (runOrDebugActive()) {
        QMessageBox::critical(this, orvexTitle(), tr("Symbol deletion is unavailable during program run or debug session"),
                              QMessageBox::Ok);
        return;
    }
    if (deleteFromWorkspace(path)) {
        symbolTree->removeItem(item);
        reloadSymbols();
    } else {
        populateSymbolTree(); // the tree was out of date: show what the workspace holds
    }
}

// Moves the floating windows over to the main window that just got the focus, so they stay above
// it. Focus in other windows, such as a dialog or a floating symbol window itself, changes
// nothing.
void MatrixEditor::followActiveWindow(QWidget*, QWidget* now)
{
    if (!now || floatingWindows.isEmpty()) return;
    QWidget* w = now->window();
    if (!w->inherits("OPMainWindow") && !w->inherits("MainWindow")) return;
    bool moved = false;
    for (OrvexSymbolWindow* floating : floatingWindows) {
        // Windows already in place are skipped. This also ends the chain: the activation below can
        // report a focus change again, and by then nothing is left to move.
        if (floating->parentWidget() == w) continue;
        // Read before setParent, which resets the position and hides the window; updates stay off
        // until it is back in place.
        const QPoint position = floating->pos();
        floating->setUpdatesEnabled(false);
        floating->setParent(w, floating->windowFlags());
        floating->show();
        // A move to the position already on record may have no effect, so the window takes a
        // detour of one pixel: from (200, 150) to (200, 151) and back.
        floating->move(position + QPoint(0, 1));
        floating->move(position);
        floating->setUpdatesEnabled(true);
        moved = true;
    }
    // Showing the moved windows can draw activation away from the main window, so it is activated
    // again; when none moved, the window order is left alone.
    if (moved) {
        w->raise();
        w->activateWindow();
    }
}
