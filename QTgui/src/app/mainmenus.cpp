// The menu bar and tool bars of a page, the menus refilled as they open, the run, debug and edit
// tool tips, and the window's raise, stop and print. Not the page actions' receivers (the main window's slots).
#include "app/mainmenus.h"

#include "debug/debugsession.h"
#include "engine/orvex.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/orvexpage.h"
#include "pages/ovtabwidget.h"
#include "pages/tabbedpage.h"
#include "preferences/preferencesdata.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QSplitter>
#include <QToolBar>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <memory>

using Entry = MainMenuEntry;

namespace {

constexpr int RECENT_FILES_MENU = OrvexPage::Menu3;
constexpr int WORKING_DIRS_MENU = OrvexPage::Menu4;
constexpr int SOURCE_WINDOW_MENU = OrvexPage::Menu1;
constexpr int SYMBOL_WINDOW_MENU = OrvexPage::Menu2;
constexpr int VIEW_MENU = OrvexPage::Menu9;
constexpr int RESET_LAYOUT_ACTION = OrvexPage::Action20;
constexpr char ENTRY_PROPERTY[] = "mainMenuEntry"; // entries a refill made, deleted by the next one
constexpr char VIEW_POPUP_NAME[] = "viewPopup";
constexpr int SCINTILLA_INDICATORS = 32; // Scintilla's indicator numbers 0 to 31

QString T(const char* text) { return QCoreApplication::translate("MainWindow", text); }

Entry act(int id) { return {Entry::Action, id}; }
Entry sep() { return {Entry::Separator, 0}; }
Entry sub(int id) { return {Entry::SubMenu, id}; }

QVector<Entry> fileEntries(MainPageKind kind)
{
    QVector<Entry> e{act(27), act(28), act(29), act(65), act(47)};
    if (kind == MainPageKind::Editor)
        e << sep() << act(30) << act(31) << sep() << act(32) << act(33);
    else if (kind == MainPageKind::Data)
        e << sep() << act(49) << act(50) << sep();
    else if (kind == MainPageKind::Graphics)
        e << sep() << act(68) << act(69) << act(66) << act(67) << sep();
    if (kind != MainPageKind::Data)
        e << act(6);
    // On the data page this separator directly follows the one that closes its own group; QMenu
    // draws neighbouring separators as one by default.
    e << sep() << sub(RECENT_FILES_MENU) << sep() << act(21);
    return e;
}

QVector<Entry> editEntries(MainPageKind kind)
{
    QVector<Entry> e{act(1), act(2), sep(), act(3), act(4), act(5), act(7), act(8), act(9)};
    if (kind == MainPageKind::Editor)
        e << sep() << act(34) << act(46);
    return e;
}

QVector<Entry> toolsEntries(MainPageKind kind)
{
    QVector<Entry> e;
    if (kind == MainPageKind::Editor)
        e << act(11);
    e << act(14) << act(15) << act(13) << sep() << act(16) << sep() << act(17) << act(18) << sub(WORKING_DIRS_MENU)
      << sep() << act(12);
    return e;
}

// Actions the refills create themselves are children of the menu; the page's actions are not.
QAction* addEntry(QMenu* menu, const QString& text, const QVariant& data = QVariant())
{
    // With the menu as parent, clearMenu can find the entry among the menu's direct children, and
    // an entry still there at the end dies with the menu.
    auto* entry = new QAction(text, menu);
    entry->setProperty(ENTRY_PROPERTY, true);
    if (data.isValid())
        entry->setData(data);
    menu->addAction(entry);
    return entry;
}

void addSeparator(QMenu* menu)
{
    QAction* separator = addEntry(menu, QString());
    separator->setSeparator(true);
}

// The shared clear, then the entries of earlier refills, which it only takes off the menu.
void clearMenu(QMenu* menu)
{
    CommandAction::clearMenuActions(menu);
    // The property test spares the page's actions and also the menu's own menuAction, which is a
    // direct child too. findChildren returns a list of its own, so deleting while looping is fine.
    for (QAction* child : menu->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->property(ENTRY_PROPERTY).toBool())
            delete child;
}

OrvexPage* pageOfId(const MainMenuHost& host, const char* id) { return host.menuPage(Core::Id(id)); }

// Puts the page's own QAction and QMenu objects on the menu, not copies, so a change of text or
// enabled state made through the page shows here without a rebuild.
void fillMenu(QMenu* menu, OrvexPage* page, const QVector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (entry.kind == Entry::Separator)
            menu->addSeparator();
        else if (entry.kind == Entry::SubMenu)
            menu->addMenu(page->menu(entry.id));
        else
            menu->addAction(page->action(entry.id));
    }
}

int totalTabs(const TabbedPage* page)
{
    int total = 0;
    for (const OVTabWidget* group : page->groups())
        total += group->count();
    return total;
}

// The ids of a window menu: a new group, remove the split, split one way and the other.
struct SplitIds {
    int newGroup, removeSplit, splitHorizontal, splitVertical;
};

// Two or more groups give the new-group and remove-split entries; a single group with at least two
// tabs gives the two split entries; anything less adds nothing. With groups of 3 and 1 tabs the
// total is 4, so removing is enabled, while a new group is enabled just when the active document
// sits in the group of 3.
void addSplitEntries(QMenu* menu, OrvexPage* page, const TabbedPage* tabs, const SplitIds& ids)
{
    const int total = totalTabs(tabs);
    const QList<OVTabWidget*>& groups = tabs->groups();
    if (groups.size() >= 2) {
        QAction* newGroup = page->action(ids.newGroup);
        // A horizontal splitter sets its groups side by side, which the menu calls vertical
        // groups, hence the crossed words. Without a splitter the text says Horizontal. It is set
        // again at each refill because the action is shared and the orientation can change.
        const bool horizontal = tabs->groupSplitter() && tabs->groupSplitter()->orientation() == Qt::Horizontal;
        newGroup->setText(T("New ") + (horizontal ? T("Vertical") : T("Horizontal")) + T(" Tab Group"));
        // The group is null when the active document is in none, so it is tested before its tabs
        // are counted.
        const OVTabWidget* active = tabs->findTab(tabs->activeDocument()).first;
        newGroup->setEnabled(active && active->count() > 1);
        menu->addAction(newGroup);
        QAction* remove = page->action(ids.removeSplit);
        remove->setEnabled(total > 0);
        menu->addAction(remove);
    } else if (groups.size() == 1 && groups.first()->count() >= 2) {
        for (int id : {ids.splitHorizontal, ids.splitVertical}) {
            QAction* split = page->action(id);
            split->setEnabled(total > 0);
            menu->addAction(split);
        }
    }
}

// A document page's window menu: the buffer split of the active document (the editor only), the
// tab-group entries, then the navigation ids.
void fillWindowMenu(QWidget* widget, const MainMenuHost& host, const char* pageId, const SplitIds& ids,
                    const QVector<int>& navigation, bool bufferSplit)
{
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu)
        return;
    // Cleared before the page is looked up, so a page that is absent or has no tabs leaves an
    // empty menu and not the entries of the last opening.
    clearMenu(menu);
    OrvexPage* page = pageOfId(host, pageId);
    // qobject_cast gives null for a null page as well, so the one test below covers both a missing
    // page and a page of another type.
    auto* tabs = qobject_cast<TabbedPage*>(page);
    if (!tabs)
        return;
    if (bufferSplit && tabs->activeDocument()) {
        if (host.editorActiveBufferSplit()) {
            menu->addAction(page->action(45));
        } else {
            menu->addAction(page->action(43));
            menu->addAction(page->action(44));
        }
        // Uses the marked separator of this file. One from QMenu::addSeparator would be an
        // unmarked child of the menu, which clearMenu does not delete, so they would pile up with
        // each opening.
        addSeparator(menu);
    }
    addSplitEntries(menu, page, tabs, ids);
    addSeparator(menu);
    for (int id : navigation)
        menu->addAction(page->action(id));
}

QString keyed(const QString& text, const char* key) { return text + Core::keySequenceText(QString::fromLatin1(key)); }

} // namespace

// Modes without a case here, Command among them, become Other and get a bar with neither a Debug
// nor a window menu.
MainPageKind mainPageKind(Core::Id modeId)
{
    if (modeId == Core::Id(MainPageIds::Editor))
        return MainPageKind::Editor;
    if (modeId == Core::Id(MainPageIds::Data))
        return MainPageKind::Data;
    if (modeId == Core::Id(MainPageIds::Graphics))
        return MainPageKind::Graphics;
    if (modeId == Core::Id(MainPageIds::Help))
        return MainPageKind::Help;
    return MainPageKind::Other;
}

// The editor gets seven menus (File, Edit, Debug, Tools, View, its window menu, Help), the data
// page six with the symbol window menu and without Debug, the other kinds five. Page menus carry
// no title or entries here, since the page supplies both.
QVector<MainMenuPlan> mainMenuBarPlan(MainPageKind kind)
{
    QVector<MainMenuPlan> plan;
    plan.append({T("&File"), 0, fileEntries(kind)});
    plan.append({T("&Edit"), 0, editEntries(kind)});
    if (kind == MainPageKind::Editor)
        plan.append({T("&Debug"), 0,
                     {act(57), sep(), act(59), act(60), sep(), act(61), act(62), act(63), sep(), act(64)}});
    plan.append({T("&Tools"), 0, toolsEntries(kind)});
    plan.append({QString(), VIEW_MENU, {}});
    if (kind == MainPageKind::Editor)
        plan.append({QString(), SOURCE_WINDOW_MENU, {}});
    else if (kind == MainPageKind::Data)
        plan.append({QString(), SYMBOL_WINDOW_MENU, {}});
    QVector<Entry> help;
    if (kind != MainPageKind::Help)
        help << act(84);
    help << act(87) << act(85);
    plan.append({T("&Help"), 0, help});
    return plan;
}

QMenuBar* mainBuildMenuBar(MainMenuHost& host, Core::Id modeId, QWidget* target)
{
    auto* window = qobject_cast<QMainWindow*>(target ? target : host.menuMainWindow());
    OrvexPage* page = host.menuPageForMode(modeId);
    if (!window || !page)
        return nullptr;
    auto* bar = new QMenuBar(window);
    // QMainWindow takes ownership of the new bar and disposes of the one it replaces, along with
    // the menus that bar created. The page's menus and actions are not owned by the bar and can be
    // placed on the next one, but pointers to the old bar must not be kept.
    window->setMenuBar(bar);
    for (const MainMenuPlan& menuPlan : mainMenuBarPlan(mainPageKind(modeId))) {
        // Zero marks a menu to be made here from title and entries; any other number is the id of
        // a page menu, and the entries are then ignored.
        if (menuPlan.pageMenu) {
            bar->addMenu(page->menu(menuPlan.pageMenu));
            continue;
        }
        QMenu* menu = bar->addMenu(menuPlan.title);
        fillMenu(menu, page, menuPlan.entries);
    }
    return bar;
}

void mainBuildToolBars(MainMenuHost& host, Core::Id modeId, QToolBar* mainToolBar, QToolBar* runToolBar)
{
    OrvexPage* page = host.menuPageForMode(modeId);
    if (!page)
        return;
    const QSize iconSize(MAIN_TOOLBAR_ICON_SIZE, MAIN_TOOLBAR_ICON_SIZE);
    // Clearing takes the actions off the bar without deleting them, as they belong to the page.
    // For a mode without a page the function has already returned, and both bars keep what they
    // had.
    mainToolBar->clear();
    mainToolBar->setIconSize(iconSize);
    for (int id : page->toolbarActions()) {
        if (id == OrvexPage::SeparatorAction)
            mainToolBar->addSeparator();
        else
            mainToolBar->addAction(page->action(id));
    }
    runToolBar->clear();
    runToolBar->setIconSize(iconSize);
    for (int id : OrvexPage::runToolbarActions())
        runToolBar->addAction(page->action(id));
}

namespace {

// Refills a list menu with one entry per text; nothing for a widget that is not a menu.
void refillListMenu(QWidget* widget, const QStringList& texts)
{
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu)
        return;
    clearMenu(menu);
    for (const QString& text : texts)
        addEntry(menu, text);
}

} // namespace

void mainUpdateWorkingDirMenu(QWidget* widget, const MainMenuHost& host)
{
    refillListMenu(widget, host.workingDirectoryList());
}

void mainUpdateRecentFilesMenu(QWidget* widget, const MainMenuHost& host) { refillListMenu(widget, host.recentFileList()); }

// A case-sensitive match on the start of the title, with Edit as the fallback: "Run File" gives
// Run, but "&Run" gives Edit. Renaming or translating these menus therefore changes what they are
// filled with.
MainActionListKind mainActionListKind(const QString& menuTitle)
{
    if (menuTitle.startsWith(QLatin1String("Run")))
        return MainActionListKind::Run;
    if (menuTitle.startsWith(QLatin1String("Debug")))
        return MainActionListKind::Debug;
    return MainActionListKind::Edit;
}

void mainUpdateActionListMenu(QWidget* widget, const MainMenuHost& host)
{
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu)
        return;
    const MainActionListKind kind = mainActionListKind(menu->title());
    clearMenu(menu);
    const QStringList files = host.actionFileList();
    const char* firstKey = kind == MainActionListKind::Run ? "F5" : kind == MainActionListKind::Debug ? "F6" : "F7";
    // The newest file shows its key after a tab, which QMenu draws in the shortcut column. For
    // files x and y in the Run menu the texts are x, tab, F5 and then plain y. The data holds the
    // bare path in both cases, so a receiver need not cut the key off.
    for (int i = 0; i < files.size(); ++i)
        addEntry(menu, i == 0 ? keyed(files.at(i) + QLatin1Char('\t'), firstKey) : files.at(i), files.at(i));
    // The closing entry needs an open document. It carries no data, which sets it apart from the
    // file entries.
    if (!host.editorHasActiveDocument())
        return;
    if (kind == MainActionListKind::Run)
        addEntry(menu, keyed(T("Current File\t"), "Ctrl+R"));
    else if (kind == MainActionListKind::Debug)
        addEntry(menu, keyed(T("Current File\t"), "Ctrl+D"));
    else
        addEntry(menu, T("Add to List"));
}

void mainUpdateSourceWindowMenu(QWidget* widget, const MainMenuHost& host)
{
    // The braces fill SplitIds by position: 38 new group, 37 remove split, 35 horizontal, 36
    // vertical. The list after them holds the navigation ids in menu order.
    fillWindowMenu(widget, host, MainPageIds::Editor, {38, 37, 35, 36}, {39, 40, 41, 42}, true);
}

void mainUpdateSymbolWindowMenu(QWidget* widget, const MainMenuHost& host)
{
    fillWindowMenu(widget, host, MainPageIds::Data, {54, 53, 51, 52}, {55, 56}, false);
}

void mainUpdateViewMenu(QWidget* widget, const MainMenuHost& host)
{
    auto* menu = qobject_cast<QMenu*>(widget);
    if (!menu)
        return;
    clearMenu(menu);
    // Deleting the last pop-up also drops the connections that used it as context; otherwise each
    // opening would add another raise to the same toggles. The toggles themselves belong to their
    // docks and tool bars and survive.
    delete menu->findChild<QMenu*>(QLatin1String(VIEW_POPUP_NAME), Qt::FindDirectChildrenOnly);
    const Core::Id pageId = Core::Id::fromSetting(menu->property("pageId"));
    OrvexPage* page = pageId.isValid() ? host.menuPage(pageId) : nullptr;
    if (!page)
        return;
    // The pop-up lives until the next refill; the raise connections go with it.
    QMenu* popup = page->pageWindow()->createPopupMenu();
    // createPopupMenu returns null when the window has no docks or tool bars; the menu then holds
    // just the reset action. Otherwise the caller owns the pop-up.
    if (popup) {
        // The window flags are passed along because setParent with a parent alone would reset them
        // and turn the pop-up into an embedded child widget. As a direct child it is found by name
        // at the next refill.
        popup->setParent(menu, popup->windowFlags());
        popup->setObjectName(QLatin1String(VIEW_POPUP_NAME));
        for (QAction* toggle : popup->actions()) {
            menu->addAction(toggle);
            // The connection handle exists only once connect has returned, yet the lambda needs it
            // to disconnect itself, so both share it through the pointer.
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = QObject::connect(toggle, &QAction::triggered, popup, [toggle, once](bool checked) {
                QObject::disconnect(*once);
                // The parent of a toggle action is its dock or tool bar. A dock shown behind
                // others in a tab group would stay hidden there without the raise; unchecking
                // raises nothing.
                if (QWidget* dock = toggle->parentWidget(); checked && dock)
                    dock->raise();
            });
        }
    }
    addSeparator(menu);
    menu->addAction(page->action(RESET_LAYOUT_ACTION));
}

// With the last-file behavior and a list of x, y the texts are "Run x (F5)", "Debug x (F6)" and
// "Edit x (F7)" in English, y being ignored. An unnamed document has an empty path and so reads as
// no active file.
MainRunDebugTips mainRunDebugTooltips(int behavior, const QString& activePath, const QStringList& actionList)
{
    QString path, runKey, debugKey;
    if (behavior == PreferencesData::RunDebugRunCurrentFile) {
        if (activePath.isEmpty())
            return {T("No active file"), T("No active file"), T("No active file")};
        path = activePath;
        runKey = Core::keySequenceText(QStringLiteral("Ctrl+R"));
        debugKey = Core::keySequenceText(QStringLiteral("Ctrl+D"));
    } else if (behavior == PreferencesData::RunDebugRunLastFile) {
        if (actionList.isEmpty())
            return {T("No recent file"), T("No recent file"), T("No recent file")};
        path = actionList.first();
        runKey = Core::keySequenceText(QStringLiteral("F5"));
        debugKey = Core::keySequenceText(QStringLiteral("F6"));
    }
    // The two-argument form of arg replaces both places in one pass. Chained calls would put the
    // key into a path that itself contains "%2".
    return {T("Run %1 (%2)").arg(path, runKey), T("Debug %1 (%2)").arg(path, debugKey), T("Edit %1 (F7)").arg(path)};
}

// Nothing here watches for changes, so it has to be called again after the active document, the
// action list or the preference changes.
void mainUpdateRunDebugTooltips(const MainMenuHost& host)
{
    const int behavior = PreferencesData::instance().intValue(PreferencesData::CmdRunDebugButtonBehavior, 0);
    const QString active = host.editorHasActiveDocument() ? host.editorActiveDocumentPath() : QString();
    const MainRunDebugTips tips = mainRunDebugTooltips(behavior, active, host.actionFileList());
    const QList<OrvexPage*> pages = host.menuPages();
    mainSetPageActionToolTip(pages, OrvexPage::Action23, tips.run);
    mainSetPageActionToolTip(pages, OrvexPage::Action24, tips.debug);
    mainSetPageActionToolTip(pages, OrvexPage::Action25, tips.edit);
}

void mainSetPageActionEnabled(const QList<OrvexPage*>& pages, int id, bool enabled)
{
    for (OrvexPage* page : pages)
        if (page)
            page->setActionEnabled(id, enabled);
}

void mainSetPageActionToolTip(const QList<OrvexPage*>& pages, int id, const QString& text)
{
    for (OrvexPage* page : pages)
        if (page)
            page->setActionToolTip(id, text);
}

void mainSetRunActionsEnabled(const QList<OrvexPage*>& pages, bool enabled)
{
    mainSetPageActionEnabled(pages, OrvexPage::Action23, enabled);
    mainSetPageActionEnabled(pages, OrvexPage::Action24, enabled);
    mainSetPageActionEnabled(pages, OrvexPage::Action26, !enabled);
}

void mainRaiseWindow(QWidget* window)
{
    // Clears the minimized bit alone, so a maximized or full-screen window comes back as it was,
    // which showNormal would undo.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void mainStopProgram(const QList<OrvexPage*>& pages)
{
    // The flag goes up before the interrupt, so code that continues after ORVEX_StopAll already
    // finds it set. Run and debug are not enabled again here; that is left to
    // mainSetRunActionsEnabled.
    CommandAction::instance()->setFlag(CommandAction::StopRequested);
    mainSetPageActionEnabled(pages, CommandAction::StopCurrentProgramAction, false);
    ORVEX_StopAll();
    // Looked up at each stop, since the debugger page may not be registered.
    if (auto* debugger = registeredInterface<DebugPageInterface>())
        debugger->setDebugEvent(DebugStop);
}

MainPrintDialogRun& mainPrintDialogRun()
{
    // Returned by reference, so assigning to the result replaces the dialog step for all later
    // prints in the process.
    static MainPrintDialogRun run = [](QPrintDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    return run;
}

void mainPrintEditorDocument(QsciScintilla* editor, QWidget* parent)
{
    QsciPrinter printer(QPrinter::ScreenResolution);
    printer.setWrapMode(QsciScintilla::WrapWord);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(T("Print Document"));
    // The selection range is offered only when text is selected, so choosing it means there is a
    // selection to read below.
    if (editor->hasSelectedText())
        dialog.setOption(QAbstractPrintDialog::PrintSelection);
    if (!mainPrintDialogRun()(dialog))
        return;
    // Negative line numbers make printRange cover the whole document, so these stand unless the
    // selection is chosen.
    int from = -1, to = -1;
    if (dialog.printRange() == QAbstractPrintDialog::Selection) {
        int fromIndex = 0, toIndex = 0;
        editor->getSelection(&from, &fromIndex, &to, &toIndex);
    }
    // Lines count from 0, so a document of 10 lines ends at 9. The clearing acts on the live
    // editor and is not undone after printing; a cancelled dialog has returned before it and
    // leaves the indicators alone.
    const int lastLine = qMax(0, editor->lines() - 1);
    for (int indicator = 0; indicator < SCINTILLA_INDICATORS; ++indicator)
        editor->clearIndicatorRange(0, 0, lastLine, editor->lineLength(lastLine), indicator);
    printer.printRange(editor, from, to);
}
