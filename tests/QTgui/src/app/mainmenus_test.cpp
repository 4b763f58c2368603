// The main window's menus over a fake host: the menu bar per page kind, the tool bars, the
// refilled menus (action list, recent files, working directories, window, view) and the tool tips.
// Not the main window, which wires these to its slots.
#include "pagefixture.h"

#include "app/mainmenus.h"
#include "engine/orvex.h"
#include "execution/commandaction.h"
#include "execution/hostinterfaces.h"
#include "framework/actionmanager/keytext.h"
#include "framework/objectregistry.h"
#include "pages/ovtabwidget.h"
#include "preferences/preferencesdata.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

namespace {

QStringList texts(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("--") : a->text());
    return out;
}

// Expected key texts go through the same kind of conversion the menus need for display, so the
// comparisons don't hard-code one platform's spelling of a shortcut.
QString key(const char* text) { return Core::keySequenceText(QString::fromLatin1(text)); }

// The debugger page as the stop finds it in the object registry.
class DebugPage : public QObject, public DebugPageInterface
{
    Q_OBJECT
    Q_INTERFACES(DebugPageInterface)

public:
    // Keeps the events in order of arrival, so one list comparison checks the value and that it
    // came exactly once.
    QList<int> events;
    bool isDebugging() const override { return false; }
    void activateMode() override {}
    void setDebugEvent(int event) override { events << event; }
};

// The id is what FakeMenuHost::menuPage() compares, so this override is what makes the page found
// under MainPageIds::Data.
class DataTabbedPage : public TabbedPage
{
    Q_OBJECT

public:
    explicit DataTabbedPage(MainWindow* host) : TabbedPage(host) {}
    Core::Id id() const override { return MainPageIds::Data; }
};

// Pages of the editor (a tabbed page), the data page (tabbed), the command and help pages; the
// lists and the editor's document are set by each test.
class FakeMenuHost : public MainMenuHost
{
public:
    FakeMenuHost() : editor(&window), data(&window), command(&window, MainPageIds::Command), help(&window, MainPageIds::Help)
    {
        editor.setPageName(QStringLiteral("Source Editor"));
        data.setPageName(QStringLiteral("Data Editor"));
    }

    // The order matters in two places: menuPage() returns the first page whose id matches, and the
    // run action test takes last(), which is the data page.
    QList<OrvexPage*> menuPages() const override { return {commandPage(), helpPage(), editorPage(), dataPage()}; }
    // Gives null for an id without a page, such as Graphics. The menu bar tests rely on this to
    // see the builder fail for a missing page.
    OrvexPage* menuPage(Core::Id id) const override
    {
        for (OrvexPage* page : menuPages())
            if (page->id() == id)
                return page;
        return nullptr;
    }
    // The fake has no debugger page, so the Debug mode is answered with the editor page; any other
    // id is looked up unchanged.
    OrvexPage* menuPageForMode(Core::Id id) const override
    {
        return menuPage(id == Core::Id(MainPageIds::Debug) ? Core::Id(MainPageIds::Editor) : id);
    }
    // The interface's getters are const but hand out pointers that the menu code changes through.
    // The cast is well defined because the tests create their host as a non-const object; a const
    // host would break that.
    QWidget* menuMainWindow() const override { return const_cast<MainWindow*>(&window); }
    QStringList recentFileList() const override { return recent; }
    QStringList actionFileList() const override { return actions; }
    QStringList workingDirectoryList() const override { return dirs; }
    bool editorHasActiveDocument() const override { return hasDocument; }
    QString editorActiveDocumentPath() const override { return documentPath; }
    bool editorActiveBufferSplit() const override { return bufferSplit; }

    OrvexPage* commandPage() const { return const_cast<TestPage*>(&command); }
    OrvexPage* helpPage() const { return const_cast<TestPage*>(&help); }
    OrvexPage* editorPage() const { return const_cast<TestTabbedPage*>(&editor); }
    OrvexPage* dataPage() const { return const_cast<DataTabbedPage*>(&data); }

    // Must stay the first member. The pages below get its address in the constructor, members are
    // built in declaration order, and in the reverse order the pages are gone before the window.
    MainWindow window;
    TestTabbedPage editor;
    DataTabbedPage data;
    TestPage command;
    TestPage help;
    QStringList recent, actions, dirs;
    // True together with an empty documentPath stands for a new document that has no file yet.
    bool hasDocument = false;
    QString documentPath;
    bool bufferSplit = false;
};

// The label has no parent here; each caller passes it straight to a page's addDocument().
QWidget* document(const char* name)
{
    auto* w = new QLabel(QString::fromLatin1(name));
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QStringList barTitles(const QMenuBar* bar)
{
    QStringList out;
    for (const QAction* a : bar->actions())
        out << a->text();
    return out;
}

// The title must match exactly, mnemonic mark included: "&File" is found, "File" is not. Without a
// match the result is null, so callers ask only for menus the page kind is expected to have.
QMenu* barMenu(const QMenuBar* bar, const QString& title)
{
    for (QAction* a : bar->actions())
        if (a->text() == title)
            return a->menu();
    return nullptr;
}

} // namespace

// One host serves all the cases, so each build has to replace the bar of the case before it. The
// bar pointer is therefore used only within its own pass of the loop.
TEST(MainMenuBar, EachPageKindHasItsMenusAndEntries)
{
    struct Case {
        const char* mode;
        QStringList titles;
        QStringList fileMenu;
        QStringList helpMenu;
    };
    // The File menus share this head and the tail below, and only the middle depends on the page
    // kind. The editor has 5 + 7 + 4 = 16 entries, the data page 5 + 4 + 4 = 13, and the command
    // and help pages 5 + 1 + 4 = 10. The data page's middle ends with a separator and the tail
    // starts with one, so two in a row are expected there.
    const QStringList fileHead{"&New", "&Open", "Open Project &Folder", "Open &Graph", "&Import Data"};
    const QStringList fileTail{"--", "&Recent Files", "--", "E&xit"};
    // The help page's case spells out its own shorter list, since an entry leading to the page
    // already shown is left out.
    const QStringList help{"Go to &Help", "&Check for Updates", "&About ORVEX"};
    const Case cases[] = {
        {"Edit", {"&File", "&Edit", "&Debug", "&Tools", "&View", "&Window", "&Help"},
         fileHead + QStringList{"--", "Cl&ose", "Close &All", "--", "&Save", "Save &As...", "&Print"} + fileTail, help},
        {"Data", {"&File", "&Edit", "&Tools", "&View", "&Window", "&Help"},
         fileHead + QStringList{"--", "Cl&ose", "Clos&e All", "--"} + fileTail, help},
        {"Command", {"&File", "&Edit", "&Tools", "&View", "&Help"}, fileHead + QStringList{"&Print"} + fileTail, help},
        {"Help", {"&File", "&Edit", "&Tools", "&View", "&Help"}, fileHead + QStringList{"&Print"} + fileTail,
         QStringList{"&Check for Updates", "&About ORVEX"}},
    };
    FakeMenuHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        QMenuBar* bar = mainBuildMenuBar(host, Core::Id(c.mode));
        ASSERT_TRUE(bar);
        EXPECT_EQ(host.window.menuBar(), bar);
        EXPECT_EQ(barTitles(bar), c.titles);
        EXPECT_EQ(texts(barMenu(bar, "&File")->actions()), c.fileMenu);
        EXPECT_EQ(texts(barMenu(bar, "&Help")->actions()), c.helpMenu);
    }
}

// Builds the editor's bar first and the command page's afterwards. The lists named edit and tools
// hold what both pages share, so the second half shows that the additions stay with the editor.
TEST(MainMenuBar, TheEditorAddsItsEditDebugAndToolsEntries)
{
    FakeMenuHost host;
    QMenuBar* bar = mainBuildMenuBar(host, MainPageIds::Editor);
    const QStringList edit{"&Undo", "&Redo", "--", "Cu&t", "&Copy", "&Paste", "&Find", "Find Ne&xt", "Ad&vanced Search"};
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces, and only parentheses protect them.
    EXPECT_EQ(texts(barMenu(bar, "&Edit")->actions()), (edit + QStringList{"--", "&Go to Line...", "Select Encoding..."}));
    EXPECT_EQ(texts(barMenu(bar, "&Debug")->actions()),
              (QStringList{"&Continue (F6)", "--", "&Clear Breakpoints", "Examine Variable\t" + key("Ctrl+E"), "--",
                           "Step In (F8)", "Step Over (F9)", "Step Out (F10)", "--", "Run To Cursor"}));
    const QStringList tools{"&Install Application", "&Package Manager", "Change &Font", "--", "&Clear Action List", "--",
                            "Change Working Directory", "Clear Working Directory History",
                            "Recent Working Directories", "--", "&Preferences"};
    EXPECT_EQ(texts(barMenu(bar, "&Tools")->actions()), QStringList{"&Locate"} + tools);

    bar = mainBuildMenuBar(host, MainPageIds::Graphics); // no graphics page here
    EXPECT_FALSE(bar);
    bar = mainBuildMenuBar(host, MainPageIds::Command);
    EXPECT_EQ(texts(barMenu(bar, "&Tools")->actions()), tools);
    EXPECT_EQ(texts(barMenu(bar, "&Edit")->actions()), edit);
}

// The fake has no graphics page to build from, so the Graphics File menu is checked on the plan
// itself. The second half passes an explicit target window, as for an undocked page.
TEST(MainMenuBar, TheGraphicsFileMenuAndAnUndockedTarget)
{
    const QVector<MainMenuPlan> plan = mainMenuBarPlan(MainPageKind::Graphics);
    ASSERT_FALSE(plan.isEmpty());
    QVector<int> ids;
    // A separator is recorded as 22 whatever its own id holds, so the four 22s in the expected
    // list mark the separators.
    for (const MainMenuEntry& entry : plan.first().entries)
        ids << (entry.kind == MainMenuEntry::Separator ? 22 : entry.id);
    EXPECT_EQ(ids, (QVector<int>{27, 28, 29, 65, 47, 22, 68, 69, 66, 67, 22, 6, 22, 3, 22, 21}));

    FakeMenuHost host;
    // With a target given, the bar goes to that window and the main window must not receive it,
    // which the two checks below tell apart.
    QMenuBar* bar = mainBuildMenuBar(host, MainPageIds::Data, host.dataPage()->pageWindow());
    ASSERT_TRUE(bar);
    EXPECT_EQ(host.dataPage()->pageWindow()->menuBar(), bar);
    EXPECT_NE(host.window.menuBar(), bar);
    // A plain label cannot hold a menu bar, so the builder has to return null although the data
    // page exists.
    QLabel notAWindow;
    EXPECT_FALSE(mainBuildMenuBar(host, MainPageIds::Data, &notAWindow));
}

TEST(MainToolBars, ThePageIdsAndTheRunIdsAtSixteenPixels)
{
    FakeMenuHost host;
    QToolBar mainBar, runBar;
    // An entry left from before, to show that the builder empties a bar before filling it.
    runBar.addAction(QStringLiteral("stale"));
    mainBuildToolBars(host, MainPageIds::Command, &mainBar, &runBar);
    EXPECT_EQ(texts(mainBar.actions()), (QStringList{"&New", "--", "&Copy"}));
    EXPECT_EQ(texts(runBar.actions()),
              (QStringList{"Run &Main File", "Debug &Main File", "Edit &Main File", "&Stop Program"}));
    EXPECT_EQ(mainBar.iconSize(), QSize(16, 16));
    EXPECT_EQ(runBar.iconSize(), QSize(16, 16));
    // The bar holds the page's own action object and not a copy, so a later change to that action,
    // such as disabling it, shows in the bar as well.
    EXPECT_EQ(mainBar.actions().at(0), host.commandPage()->action(27).data());
}

// Refills each menu twice, first without and then with an open document. The title is the only
// thing that differs between the three menus, so it decides the key and the last entry.
TEST(MainActionListMenu, TheFirstFileCarriesTheKeyAndTheCurrentFileComesLast)
{
    struct Case {
        const char* title;
        const char* firstKey;
        QString currentFile;
    };
    const Case cases[] = {
        {"Run", "F5", "Current File\t" + key("Ctrl+R")},
        {"Debug", "F6", "Current File\t" + key("Ctrl+D")},
        {"Edit", "F7", QStringLiteral("Add to List")},
    };
    FakeMenuHost host;
    host.actions = QStringList{"a.src", "b.src"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QMenu menu(QString::fromLatin1(c.title));
        host.hasDocument = false;
        mainUpdateActionListMenu(&menu, host);
        // Only the newest file, the first in the list, carries the key. The text after the tab is
        // the shortcut column, which is why the bare path is kept in the action's data: the text
        // is "a.src", a tab and the key, the data just "a.src".
        EXPECT_EQ(texts(menu.actions()), (QStringList{"a.src\t" + key(c.firstKey), "b.src"}));
        EXPECT_EQ(menu.actions().at(0)->data().toString(), QStringLiteral("a.src"));
        EXPECT_EQ(menu.actions().at(1)->data().toString(), QStringLiteral("b.src"));

        host.hasDocument = true;
        mainUpdateActionListMenu(&menu, host);
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(menu.actions().at(2)->text(), c.currentFile);
        EXPECT_FALSE(menu.actions().at(2)->data().isValid()); // stands for the current file
        QList<QAction*> owned = menu.findChildren<QAction*>();
        // A QMenu's own menuAction is also its child and would be counted. Without it 3 entries
        // remain; had the first refill's 2 been kept alive, there would be 5.
        owned.removeAll(menu.menuAction());
        EXPECT_EQ(owned.size(), 3); // the earlier refill's entries are gone
    }
    // Edit is also the kind for a title that matches nothing, so "run" in lower case ends there
    // and not at Run.
    EXPECT_EQ(mainActionListKind(QStringLiteral("run")), MainActionListKind::Edit); // case-sensitive
}

TEST(MainRefilledMenus, RecentFilesAndWorkingDirectoriesInOrderAndOnlyForMenus)
{
    FakeMenuHost host;
    host.recent = QStringList{"/n/new.src", "/n/old.src"};
    host.dirs = QStringList{"/w/one", "/w/two"};
    QMenu recent, dirs;
    mainUpdateRecentFilesMenu(&recent, host);
    mainUpdateWorkingDirMenu(&dirs, host);
    EXPECT_EQ(texts(recent.actions()), host.recent);
    EXPECT_EQ(texts(dirs.actions()), host.dirs);
    // An emptied list must empty the menu too, not leave the earlier entries standing.
    host.recent.clear();
    mainUpdateRecentFilesMenu(&recent, host);
    EXPECT_TRUE(recent.actions().isEmpty());

    QToolBar notAMenu;
    notAMenu.addAction(QStringLiteral("kept"));
    // The loop needs one common signature for all six functions. Each must ignore null and a
    // widget that is not a menu; the tool bar's single action shows whether one of them cleared or
    // filled it.
    for (auto update : {mainUpdateRecentFilesMenu, mainUpdateWorkingDirMenu, mainUpdateActionListMenu,
                        mainUpdateSourceWindowMenu, mainUpdateSymbolWindowMenu, mainUpdateViewMenu}) {
        update(nullptr, host);
        update(&notAMenu, host);
    }
    EXPECT_EQ(texts(notAMenu.actions()), QStringList{"kept"});
}

// One menu is refilled after each change of the editor: no document, one tab, a split buffer, two
// tabs, and two groups. The steps build on each other, so their order cannot be changed.
TEST(MainWindowMenus, SplitEntriesFollowTheTabGroups)
{
    FakeMenuHost host;
    auto& editor = host.editor;
    QMenu menu;
    const QStringList navigation{"Go Back\tAlt+Left", "Go Forward\tAlt+Right",
                                 "Previous Open Document\t" + key("Ctrl+Shift+~"), "Next Open Document\t" + key("Ctrl+~")};
    // Without a document there is nothing to split, so the menu starts with the separator before
    // the navigation entries.
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()), QStringList{"--"} + navigation);

    editor.addDocument(document("a")); // one group, one tab: no split entry
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()),
              (QStringList{"Split File Buffer Horizontally", "Split File Buffer Vertically", "--", "--"} + navigation));
    // The two buffer entries shrink to one, with its separator at index 1. From here on the tab
    // entries stand at 2 and 3, which is why the checks below read from index 2.
    host.bufferSplit = true;
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()).mid(0, 2), (QStringList{"Remove Buffer Split", "--"}));

    // The second tab is what makes a tab split possible, so the split entries appear only now.
    editor.addDocument(document("b"));
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()).mid(2, 2),
              (QStringList{"Split Tab Stack Horizontally", "Split Tab Stack Vertically"}));
    EXPECT_TRUE(menu.actions().at(2)->isEnabled());

    editor.splitDocumentVertical(); // side by side: one tab in each group
    ASSERT_EQ(editor.groups().size(), 2);
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()).mid(2, 2), (QStringList{"New Vertical Tab Group", "Remove Tab Split"}));
    EXPECT_FALSE(menu.actions().at(2)->isEnabled()); // the active document's group has one tab
    EXPECT_TRUE(menu.actions().at(3)->isEnabled());
    // findTab() gives the group and the index in it. The document goes into the active document's
    // group, which then has two tabs and can give one up, so the entry becomes enabled.
    editor.addDocument(document("c"), editor.findTab(editor.activeDocument()).first);
    // Turning the splitter is enough to change the entry's name: groups side by side offer a
    // vertical group, groups one above the other a horizontal one.
    editor.groupSplitter()->setOrientation(Qt::Vertical);
    mainUpdateSourceWindowMenu(&menu, host);
    EXPECT_EQ(menu.actions().at(2)->text(), QStringLiteral("New Horizontal Tab Group"));
    EXPECT_TRUE(menu.actions().at(2)->isEnabled());
}

// The data page's menu starts directly with the tab split entries, so they stand at index 0 and 1
// here, not at 2 and 3 as in the editor's menu.
TEST(MainWindowMenus, TheDataPageHasNoBufferSplitOrHistory)
{
    FakeMenuHost host;
    host.data.addDocument(document("x"));
    host.data.addDocument(document("y"));
    QMenu menu;
    mainUpdateSymbolWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()),
              (QStringList{"Split Horizontally", "Split Vertically", "--",
                           "Previous Open Document\t" + key("Ctrl+Shift+~"), "Next Open Document\t" + key("Ctrl+~")}));
    host.data.splitDocumentHorizontal();
    mainUpdateSymbolWindowMenu(&menu, host);
    EXPECT_EQ(texts(menu.actions()).mid(0, 2), (QStringList{"New Horizontal Tab Group", "Remove Split"}));
}

TEST(MainViewMenu, ThePageWindowsTogglesThenTheFactoryLayout)
{
    FakeMenuHost host;
    QPointer<QMenu> view = host.editorPage()->menu(9);
    ASSERT_TRUE(view);
    mainUpdateViewMenu(view, host);
    const QStringList first = texts(view->actions());
    // At least one window toggle before the two fixed entries at the end. It is an ASSERT because
    // the start index computed from the size below would otherwise be meaningless.
    ASSERT_GE(first.size(), 3);
    EXPECT_TRUE(first.contains(QStringLiteral("Command Window")));
    EXPECT_EQ(first.mid(first.size() - 2), (QStringList{"--", "Reset to Factory Layout"}));
    mainUpdateViewMenu(view, host);
    EXPECT_EQ(texts(view->actions()), first); // nothing kept from the first opening

    // A menu that belongs to none of the host's pages has no windows to list and stays empty.
    QMenu noPage;
    mainUpdateViewMenu(&noPage, host);
    EXPECT_TRUE(noPage.actions().isEmpty());
}

TEST(MainRunDebugTips, TextsByBehaviorFileAndList)
{
    struct Case {
        int behavior;
        QString active;
        QStringList list;
        MainRunDebugTips tips;
    };
    const QString noRecent = QStringLiteral("No recent file"), noActive = QStringLiteral("No active file");
    // The behavior decides the source, and the other source never fills in. An open document does
    // not help when the list is empty, and a filled list does not help without an active path. The
    // last file is the list's first entry, b.src and not c.src. The unknown behavior 7 picks
    // neither a file nor a key, which leaves "Run  ()", while Edit keeps its fixed F7.
    const Case cases[] = {
        {PreferencesData::RunDebugRunLastFile, "/p/open.src", {}, {noRecent, noRecent, noRecent}},
        {PreferencesData::RunDebugRunCurrentFile, "", {"b.src"}, {noActive, noActive, noActive}},
        {PreferencesData::RunDebugRunCurrentFile, "/p/open.src", {"b.src"},
         {"Run /p/open.src (" + key("Ctrl+R") + ")", "Debug /p/open.src (" + key("Ctrl+D") + ")",
          "Edit /p/open.src (F7)"}},
        {PreferencesData::RunDebugRunLastFile, "/p/open.src", {"b.src", "c.src"},
         {"Run b.src (" + key("F5") + ")", "Debug b.src (" + key("F6") + ")", "Edit b.src (F7)"}},
        {7, "/p/open.src", {"b.src"}, {"Run  ()", "Debug  ()", "Edit  (F7)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behavior);
        const MainRunDebugTips tips = mainRunDebugTooltips(c.behavior, c.active, c.list);
        EXPECT_EQ(tips.run, c.tips.run);
        EXPECT_EQ(tips.debug, c.tips.debug);
        EXPECT_EQ(tips.edit, c.tips.edit);
    }
}

TEST(MainRunDebugTips, ThePreferenceChoosesAndEveryPageGetsThem)
{
    FakeMenuHost host;
    host.hasDocument = true; // a new document: no path
    // The value 0 makes the tips follow the active document, and the value 1 below makes them
    // follow the action list. The document has no path, so the first round must end in the "no
    // file" text on each page.
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior, 0);
    mainUpdateRunDebugTooltips(host);
    for (OrvexPage* page : host.menuPages())
        EXPECT_EQ(page->action(25)->toolTip(), QStringLiteral("No active file"));
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior, 1);
    host.actions = QStringList{"last.src"};
    mainUpdateRunDebugTooltips(host);
    for (OrvexPage* page : host.menuPages())
        EXPECT_EQ(page->action(24)->toolTip(), "Debug last.src (" + key("F6") + ")");
    // The preferences are one instance for the whole process, so the value is put back for the
    // tests that run later.
    PreferencesData::instance().setValue(PreferencesData::CmdRunDebugButtonBehavior, 0);
}

TEST(MainPageActions, RunActionsAndStopMoveOppositeOnEveryPage)
{
    FakeMenuHost host;
    const QList<OrvexPage*> pages = host.menuPages();
    mainSetRunActionsEnabled(pages, false);
    for (OrvexPage* page : pages) {
        EXPECT_FALSE(page->action(23)->isEnabled());
        EXPECT_FALSE(page->action(24)->isEnabled());
        EXPECT_TRUE(page->action(26)->isEnabled());
    }
    // On the way back only the last page is checked, which shows that the loop over the pages
    // reaches its end.
    mainSetRunActionsEnabled(pages, true);
    EXPECT_TRUE(pages.last()->action(23)->isEnabled());
    EXPECT_FALSE(pages.last()->action(26)->isEnabled());
}

TEST(MainWindowSlots, RaisingUnminimizesTheWindow)
{
    QWidget window;
    window.showMinimized();
    mainRaiseWindow(&window);
    // Only the state flag is checked; whether a window really comes to the front is up to the
    // window system.
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

// Runs the stop twice, with and without a registered debugger page. The flag is cleared in
// between, so the second check can only pass if the second call set it again.
TEST(MainWindowSlots, StoppingFlagsTheRunTurnsTheStopOffAndTellsTheDebugger)
{
    FakeMenuHost host;
    DebugPage debugger;
    registerObject(&debugger);
    mainSetRunActionsEnabled(host.menuPages(), false); // a run is going on
    mainStopProgram(host.menuPages());
    EXPECT_TRUE(CommandAction::instance()->testFlag(CommandAction::StopRequested));
    for (OrvexPage* page : host.menuPages())
        EXPECT_FALSE(page->action(26)->isEnabled());
    EXPECT_EQ(debugger.events, QList<int>{6});
    // The registry outlives this test while the page is a local object, so it has to be taken out
    // by name before it is destroyed.
    objectRegistry().remove(QStringLiteral("DebugPage"));
    CommandAction::instance()->clearFlag(CommandAction::StopRequested);
    ORVEX_ClearStopAll();
    mainStopProgram({}); // no debugger page: the rest still happens
    EXPECT_TRUE(CommandAction::instance()->testFlag(CommandAction::StopRequested));
    // The flag belongs to a shared instance and would otherwise reach the next test as a pending
    // stop.
    CommandAction::instance()->clearFlag(CommandAction::StopRequested);
    ORVEX_ClearStopAll();
}

TEST(MainWindowSlots, PrintingTheSelectionClearsTheIndicatorsAndWritesTheLines)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QsciScintilla editor;
    editor.setText(QStringLiteral("first line\nsecond line\nthird line\n"));
    editor.SendScintilla(QsciScintilla::SCI_SETINDICATORCURRENT, 3);
    // The text has 34 characters and the indicator covers the first 30, so position 5 used by the
    // checks lies inside it.
    editor.SendScintilla(QsciScintilla::SCI_INDICATORFILLRANGE, 0, 30);
    // Makes sure the indicator is really set before printing; otherwise the check for zero at the
    // end would prove nothing.
    ASSERT_NE(editor.SendScintilla(QsciScintilla::SCI_INDICATORALLONFOR, 5), 0);
    // Lines and columns count from zero: the selection runs from the start of "second line" to
    // after "thi" in the third line. The dialog's selection option is expected because of it.
    editor.setSelection(1, 0, 2, 3);
    QString title;
    bool selectionOffered = false;
    // mainPrintDialogRun() returns a reference to the function that runs the dialog. The
    // replacement captures this test's locals by reference, so the saved one must be back before
    // they go out of scope.
    const MainPrintDialogRun saved = mainPrintDialogRun();
    // Plays the user: it notes what the dialog offers, chooses the selection and accepts by
    // returning true. The PDF output means that no real printer is needed.
    mainPrintDialogRun() = [&](QPrintDialog& dialog) {
        title = dialog.windowTitle();
        selectionOffered = dialog.testOption(QAbstractPrintDialog::PrintSelection);
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
        return true;
    };
    mainPrintEditorDocument(&editor, nullptr);
    mainPrintDialogRun() = saved;
    EXPECT_EQ(title, QStringLiteral("Print Document"));
    EXPECT_TRUE(selectionOffered);
    // Only shows that something was written; the PDF's text is not read back.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(editor.SendScintilla(QsciScintilla::SCI_INDICATORALLONFOR, 5), 0);
}

#include "mainmenus_test.moc"
