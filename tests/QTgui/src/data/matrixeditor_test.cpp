// The Data page built through its registered factory with a plain widget as the main window, over
// the executor's interpreter: the groups, opening by name, path and index, activation, floating
// sizes, the tree menu, deletion, the refusals during a run, the import entry, the tool bar, the
// Data mode, and one edit applied end to end with the reloaded window and a drawn page.
#include "datapagefixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <sys/stat.h>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItem>

#include "data/dataimporthook.h"
#include "data/datamode.h"
#include "data/datapagearea.h"
#include "data/matrixeditor.h"
#include "data/orvexsymbolwindow.h"
#include "data/symbolfilterengine.h"
#include "data/symbolfilterpanels.h"
#include "data/symboltreewidget.h"
#include "engine/orvex.h"
#include "framework/objectregistry.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"
#include "pages/ovtabwidget.h"
#include "pages/pageregistry.h"
#include "symbols/orvextablemodel.h"
#include "symbols/orvextableview.h"
#include "symbols/symbolfiltermodel.h"

namespace {

// All tests share one page, taken from the registry once, so the helpers are static. What a test
// leaves behind in the page is cleared in SetUp() of the next one, by closing the windows and
// building the tree anew.
class DataPage : public DataPageTest
{
protected:
    static void SetUpTestSuite()
    {
        DataPageTest::SetUpTestSuite();
        // A second pass over the suite in the same process keeps the page it already has.
        if (page) return;
        page = registeredDataPage();
        ASSERT_NE(page, nullptr);
        // The object registry must hand out the very page the factory made, not another instance.
        ASSERT_EQ(registeredObject<MatrixEditor>(), page);
    }

    void SetUp() override
    {
        DataPageTest::SetUp();
        // Closed windows may be waiting for a deferred delete, which outside a running event loop
        // has to be sent by hand. Without it a window of the last test could still be found by
        // this one.
        page->closeAllWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Each symbol stands for one case: x a small matrix, s a string, st a structure with a
        // scalar and a two-row matrix member, _loopvar a control variable by its leading
        // underscore, ab a scalar, big a table larger than a window, and f a procedure, which the
        // tree leaves out.
        ASSERT_TRUE(run("x = ones(2, 2); s = \"text\"; struct P { scalar a; matrix m; }; struct P st;"
                        "st.a = 1; st.m = 1|2; _loopvar = 3; ab = 5; big = ones(100, 100);"
                        "proc f(); retp(1); endp;"));
        // run() does not rebuild the tree, unlike execute(), so the new symbols have to be brought
        // in here.
        page->populateSymbolTree();
    }

    // Takes the direct children alone: a structure counts as one path, st, and its members are not
    // in the list.
    static QStringList childPaths(int group)
    {
        QStringList paths;
        QTreeWidgetItem* item = page->groupItem(group);
        for (int i = 0; i < item->childCount(); ++i) paths << SymbolTreeWidget::itemPath(item->child(i));
        return paths;
    }
    // Finds a window by the label of its tab, which is the path it was opened with, such as st.m
    // or x[2,1]. Returns null when no tab has that label, as for a floating window.
    static OrvexSymbolWindow* docked(const QString& label)
    {
        const TabbedPage::TabPosition tab = page->findTabByLabel(label);
        return tab.first ? qobject_cast<OrvexSymbolWindow*>(tab.first->widget(tab.second)) : nullptr;
    }
    // An empty path stands for the header of the Numeric group. The menu depends on the tree's
    // current item, so that is set before the slot builds the menu. The texts keep their
    // ampersands, which mark the shortcut letters.
    static QStringList menuEntries(const QString& path)
    {
        SymbolTreeWidget* tree = page->symbolTreeWidget();
        QTreeWidgetItem* item = path.isEmpty() ? page->groupItem(MatrixEditor::NumericGroup) : tree->findItem(path);
        tree->setCurrentItem(item);
        EXPECT_TRUE(QMetaObject::invokeMethod(page, "createSymTreeMenu"));
        QStringList texts;
        for (QAction* a : page->symbolTreeContextMenu()->actions())
            if (!a->isSeparator()) texts << a->text();
        return texts;
    }
    // Starts a program that runs for a while; the executor is busy when this returns.
    static void startLongRun()
    {
        // execute() returns while the program is still running. The loop is long enough for the
        // checks of a test to be made before it ends by itself.
        CommandAction::instance()->execute("k = 0; do while k < 5e7; k = k + 1; endo;");
        ASSERT_NE(CommandAction::instance()->mode(), OrvexIdle);
    }
    static void stopRun()
    {
        // Stopping is a request, so the wait for idle has to follow; the workspace is read, and
        // the next test started, once the program is really over.
        ORVEX_StopAll();
        ASSERT_TRUE(idle());
    }

    static inline MatrixEditor* page = nullptr;
};

} // namespace

TEST_F(DataPage, FourGroupsListDataSymbolsWithControlVariablesCollapsed)
{
    // Numeric also holds ab, so membership is checked there. The other three groups have exactly
    // one symbol each and are compared as whole lists.
    EXPECT_TRUE(childPaths(MatrixEditor::NumericGroup).contains("x"));
    EXPECT_TRUE(childPaths(MatrixEditor::NumericGroup).contains("big"));
    EXPECT_EQ(childPaths(MatrixEditor::StringGroup), QStringList{"s"});
    EXPECT_EQ(childPaths(MatrixEditor::StructureGroup), QStringList{"st"});
    EXPECT_EQ(childPaths(MatrixEditor::ControlGroup), QStringList{"_loopvar"});
    for (int g = 0; g < 4; ++g) EXPECT_FALSE(childPaths(g).contains("f")) << g; // procedures are left out
    EXPECT_EQ(page->groupItem(MatrixEditor::NumericGroup)->text(0), "Numeric");
    EXPECT_EQ(page->groupItem(MatrixEditor::ControlGroup)->text(0), "Control Var");
    EXPECT_FALSE(page->groupItem(MatrixEditor::ControlGroup)->isExpanded());
    EXPECT_TRUE(page->groupItem(MatrixEditor::StringGroup)->isExpanded());
    // An entry of the list is the path followed by a question mark and a number. Members of a
    // structure have entries of their own, under their dotted path.
    EXPECT_TRUE(page->symbolList().contains("x?5"));
    EXPECT_TRUE(page->symbolList().contains("st.a?5"));
}

TEST_F(DataPage, DataframesHaveTheirGroupAndTheSelectionOutlivesACommand)
{
    // execute() is used here because the end of a command rebuilds the tree, which is what this
    // test is about.
    ASSERT_TRUE(execute("df = asdf(ones(2, 2), \"a\" $| \"b\");"));
    EXPECT_EQ(page->groupItem(MatrixEditor::DataframeGroup)->text(0), "Dataframe");
    EXPECT_EQ(childPaths(MatrixEditor::DataframeGroup), QStringList{"df"});
    EXPECT_FALSE(childPaths(MatrixEditor::NumericGroup).contains("df"));
    EXPECT_TRUE(childPaths(MatrixEditor::NumericGroup).contains("x"));

    SymbolTreeWidget* tree = page->symbolTreeWidget();
    ASSERT_TRUE(tree->selectItem(QStringLiteral("df")));
    ASSERT_TRUE(execute("z1 = 1;"));
    // The rebuild may replace the items, so the selection is compared by path and not by pointer.
    // Current item and selected items are separate states in Qt, and both have to come back.
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree->currentItem()), "df");
    ASSERT_EQ(tree->selectedItems().size(), 1);
    EXPECT_EQ(SymbolTreeWidget::itemPath(tree->selectedItems().first()), "df");

    tree->selectItem(page->groupItem(MatrixEditor::StringGroup));
    ASSERT_TRUE(execute("z1 = 2;"));
    // The header is asked for again after the command, so the check holds whether or not the
    // rebuild kept the same item.
    EXPECT_EQ(tree->currentItem(), page->groupItem(MatrixEditor::StringGroup));
}

TEST_F(DataPage, OpensByNameMemberPathAndIndexAndRefusesUnknownNames)
{
    // Blanks in a name are dropped, so this opens ab.
    page->openSymbol("a b", false);
    ASSERT_NE(docked("ab"), nullptr);
    EXPECT_EQ(docked("ab")->tableModel()->symbolName(), "ab");
    page->openSymbol("st.m", false);
    OrvexSymbolWindow* st = docked("st.m");
    ASSERT_NE(st, nullptr);
    // A member's window belongs to the whole structure: its root is st while its table shows m,
    // which was set to 1|2 and so has two rows.
    EXPECT_EQ(st->rootSymbolName(), "st");
    EXPECT_EQ(st->tableModel()->rowCount(), 2);
    page->openSymbol("x[2,1]", false);
    ASSERT_NE(docked("x[2,1]"), nullptr); // the window of x, showing the element
    EXPECT_EQ(docked("x[2,1]")->rootSymbolName(), "x");

    QString box;
    // Must be set up before the call that shows the box, since a modal box would hold the test
    // until someone closes it. Its text is left in box.
    closeNextBox(&box);
    const int windows = page->dockedSymbolWindows().size();
    page->openSymbol("nosuch", false);
    EXPECT_EQ(box, "Could not open symbol nosuch");
    EXPECT_EQ(page->dockedSymbolWindows().size(), windows);
}

TEST_F(DataPage, OpeningAnOpenSymbolActivatesItsWindowOrFloatsIt)
{
    page->openSymbol("ab", false);
    page->openSymbol("x", false);
    OrvexSymbolWindow* ab = docked("ab");
    ASSERT_NE(ab, nullptr);
    const TabbedPage::TabPosition tab = page->findTab(ab);
    // Brings x to the front so that opening ab again has a tab to switch to. The index of x is
    // used on the tab widget of ab, which relies on both windows sitting in the same one.
    tab.first->setCurrentIndex(page->findTab(docked("x")).second);
    page->openSymbol("ab", false);
    EXPECT_EQ(tab.first->currentWidget(), ab);

    // The same window leaves its tab and becomes a tool window. It is not in both places:
    // findTab() no longer knows it, and x is the one docked window left.
    page->openSymbol("ab", true);
    EXPECT_EQ(ab->windowType(), Qt::Tool);
    EXPECT_EQ(page->floatingSymbolWindows(), QList<OrvexSymbolWindow*>{ab});
    EXPECT_EQ(page->findTab(ab).first, nullptr);
    page->openSymbol("ab", true); // the floating window is activated, no second one made
    EXPECT_EQ(page->floatingSymbolWindows().size(), 1);
    EXPECT_EQ(page->dockedSymbolWindows().size(), 1);

    EXPECT_TRUE(QMetaObject::invokeMethod(ab, "toggleFloating")); // back into a tab
    EXPECT_TRUE(page->floatingSymbolWindows().isEmpty());
    // The pointer is the same as before floating, so the window was moved back and not made anew.
    EXPECT_EQ(docked("ab"), ab);
    EXPECT_NE(ab->windowType(), Qt::Tool);
}

TEST_F(DataPage, FloatingWindowsAreSizedByTheirTableOrAsAFrame)
{
    page->openSymbol("ab", true);
    page->openSymbol("big", true);
    page->openSymbol("st", true);
    ASSERT_EQ(page->floatingSymbolWindows().size(), 3);
    // Floating windows are listed in the order they were opened, so the positions 0, 1 and 2 are
    // ab, big and st.
    OrvexSymbolWindow* scalar = page->floatingSymbolWindows().at(0);
    OrvexSymbolWindow* big = page->floatingSymbolWindows().at(1);
    OrvexSymbolWindow* frame = page->floatingSymbolWindows().at(2);
    const int defaultWidth = scalar->tableView()->horizontalHeader()->defaultSectionSize();
    // A small table is given room for two columns and six rows, but no less than 480 by 300. With
    // sections 100 pixels wide, 2 * 100 = 200 gives way to 480.
    EXPECT_EQ(scalar->width(), qMax(2 * defaultWidth, 480));
    EXPECT_EQ(scalar->height(), qMax(6 * scalar->tableView()->rowHeight(0), 300));
    // A large table is cut off at six columns and fifteen rows, though big has 100 of each. With
    // columns 100 pixels wide, 6 * 100 = 600 wins over 480.
    EXPECT_EQ(big->width(), qMax(6 * big->tableView()->columnWidth(0), 480));
    EXPECT_EQ(big->height(), qMax(15 * big->tableView()->rowHeight(0), 300));
    // A structure needs space for the navigator beside its table, so it has a fixed size that does
    // not depend on the cells.
    EXPECT_EQ(frame->size(), QSize(700, 400));
    EXPECT_FALSE(frame->navigatorDockWidget()->isHidden());
    EXPECT_EQ(frame->tableModel()->symbolName(), "st.a"); // its first plain member
}

TEST_F(DataPage, FloatingWindowsFollowAFocusedPageWindowButNotADialog)
{
    page->openSymbol("ab", true);
    OrvexSymbolWindow* floating = page->floatingSymbolWindows().value(0);
    ASSERT_NE(floating, nullptr);
    QDialog dialog;
    auto* dialogField = new QLineEdit(&dialog);
    dialog.show();
    // The page reacts to a change of focus, so the dialog is made active, its field gets the
    // focus, and the events are run before the parent is looked at.
    QApplication::setActiveWindow(&dialog);
    dialogField->setFocus();
    QApplication::processEvents();
    EXPECT_NE(floating->parentWidget(), &dialog);
    OPMainWindow undocked;
    auto* field = new QLineEdit(&undocked);
    undocked.setCentralWidget(field);
    undocked.show();
    QApplication::setActiveWindow(&undocked);
    field->setFocus();
    QApplication::processEvents();
    // A change of parent can reset the window flags in Qt, so the type is checked along with the
    // new parent.
    EXPECT_EQ(floating->parentWidget(), &undocked);
    EXPECT_EQ(floating->windowType(), Qt::Tool);
    // Deleting the window also takes it out of the children of undocked, which would otherwise
    // delete it at the end of the test. The page has to drop it from its list without being told
    // through a close.
    delete floating; // as when the window it floats over goes
    EXPECT_TRUE(page->floatingSymbolWindows().isEmpty());
}

TEST_F(DataPage, TreeMenuOffersWhatTheItemAllows)
{
    // A header can be expanded but neither edited nor deleted. A structure has no table of its own
    // to edit, and a member can be edited but not deleted apart from its structure.
    EXPECT_EQ(menuEntries(""), (QStringList{"E&xpand All", "&Collapse All"}));
    EXPECT_EQ(menuEntries("x"), (QStringList{"&Edit", "&Delete"}));
    EXPECT_EQ(menuEntries("st"), (QStringList{"&Delete", "E&xpand All", "&Collapse All"}));
    EXPECT_EQ(menuEntries("st.a"), QStringList{"&Edit"});
}

TEST_F(DataPage, DeleteRemovesTheSymbolAndRebuildsWhenNothingWasDeleted)
{
    SymbolTreeWidget* tree = page->symbolTreeWidget();
    // deleteSymbol takes no argument: it works on the current item of the tree.
    tree->setCurrentItem(tree->findItem("x"));
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "deleteSymbol"));
    // Type 0 means that the workspace has no symbol of that name.
    EXPECT_EQ(ORVEX_GetSymbolType(mainWorkspace(), "x"), 0);
    EXPECT_EQ(tree->findItem("x"), nullptr);
    EXPECT_NE(tree->findItem("ab"), nullptr);

    const OutputHook executorHook = ORVEX_GetOutputHook(); // its listing must not reach the executor's hook
    ORVEX_SetOutputHook([](const char*) {});
    ASSERT_EQ(ORVEX_DeleteGlobals(mainWorkspace(), "ab"), 1); // gone behind the tree's back
    ORVEX_SetOutputHook(executorHook);
    // The tree is now out of date in two ways: it still shows ab, and it lacks fresh, because
    // run() does not rebuild it. Deleting ab finds nothing in the workspace, yet must still lead
    // to a rebuild that puts both right.
    ASSERT_TRUE(run("fresh = 1;"));
    tree->setCurrentItem(tree->findItem("ab"));
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "deleteSymbol"));
    EXPECT_EQ(tree->findItem("ab"), nullptr);
    EXPECT_NE(tree->findItem("fresh"), nullptr); // the tree shows the workspace again
}

TEST_F(DataPage, ImportAndDeleteAreRefusedDuringARun)
{
    startLongRun();
    QString box;
    closeNextBox(&box);
    // The busy check comes before the look at the file: with nothing running and no hook set, the
    // same name gives the box about its extension instead.
    page->importFile("data.csv");
    EXPECT_EQ(box, "Data import is unavailable during program run or debug session");
    SymbolTreeWidget* tree = page->symbolTreeWidget();
    tree->setCurrentItem(tree->findItem("ab"));
    // Emptied so that the text of the first box cannot pass for that of the second.
    box.clear();
    closeNextBox(&box);
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "deleteSymbol"));
    EXPECT_EQ(box, "Symbol deletion is unavailable during program run or debug session");
    // The run is ended before the workspace is asked for the type. That ab still has one shows
    // that the refused deletion was not merely put off.
    stopRun();
    EXPECT_NE(ORVEX_GetSymbolType(mainWorkspace(), "ab"), 0);
}

TEST_F(DataPage, ImportWithoutADialogFactoryRefusesTheFileAndUsesOneWhenRegistered)
{
    QString box;
    closeNextBox(&box);
    page->importFile("data.csv");
    EXPECT_EQ(box, "File extension not recognized. Please select a different file");

    QStringList asked;
    QPointer<QDialog> made;
    // The second hook makes the dialog for a file. It captures locals of the test by reference, so
    // the hooks are reset before those go out of scope. The QPointer turns null when the dialog is
    // deleted, which the end of the test relies on.
    setDataImportHooks({nullptr, [&](const QString& file) {
                            asked << file;
                            made = new QDialog;
                            return made.data();
                        }});
    page->importFile("data.csv");
    setDataImportHooks({});
    EXPECT_EQ(asked, QStringList{"data.csv"});
    ASSERT_FALSE(made.isNull());
    // importFile() has already returned, so the dialog is shown without blocking the caller.
    EXPECT_TRUE(made->isVisible());
    made->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull()); // a finished dialog deletes itself
}

// A name that is no regular file (a pipe without a writer, a folder) is refused at once with the
// reason, before any dialog or reader opens it: no import hook is asked.
TEST_F(DataPage, ImportRefusesAPipeOrAFolderBeforeAnyDialog)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Both names end in .csv, so a refusal cannot come from the extension.
    const QString pipe = dir.filePath("pipe.csv"), folder = dir.filePath("folder.csv");
    // Opening a pipe for reading blocks until something opens it for writing. If the import tried
    // that, the test would hang here and not fail.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(folder));
    QStringList asked;
    // The hook just records that it was asked; the list has to be empty at the end.
    setDataImportHooks({nullptr, [&](const QString& file) -> QDialog* {
                            asked << file;
                            return nullptr;
                        }});
    for (const QString& name : {pipe, folder}) {
        QString box;
        // Each call closes a single box, so it is set up anew for each name.
        closeNextBox(&box);
        page->importFile(name);
        EXPECT_EQ(box, QDir::toNativeSeparators(name) + " is not a regular file (a pipe, a device, a socket or a folder): "
                                                        "save its data to a file first");
    }
    setDataImportHooks({});
    EXPECT_TRUE(asked.isEmpty());
}

// The next file dialog: the folder it shows, then the file chosen in it (none: cancelled).
TEST_F(DataPage, ToolBarShowsEditSymbolThenImportDataAndTheModeShowsThePage)
{
    // The order of the buttons is that of this list and not of the numbers: Edit Symbol, 48, comes
    // before Import Data, 47.
    EXPECT_EQ(page->toolbarActions(), (QVector<int>{48, 47}));
    EXPECT_EQ(page->action(48)->text(), "&Edit Symbol");
    EXPECT_EQ(page->action(47)->text(), "&Import Data");
    EXPECT_EQ(page->id(), Core::Id("Data"));
    const QList<RegisteredMode> modes = registeredModes();
    ASSERT_EQ(modes.size(), 1);
    EXPECT_EQ(modes.first().slot, ModeSlot::Data);
    // The test owns the mode that create() returns, while the widget it shows is the shared page
    // itself, not a second one.
    std::unique_ptr<Core::IMode> mode(modes.first().create(nullptr));
    EXPECT_EQ(mode->widget(), page);
    EXPECT_EQ(mode->objectName(), "DataMode");
    EXPECT_EQ(mode->displayName(), "Data");
    EXPECT_EQ(mode->priority(), 85);
    EXPECT_EQ(mode->id(), Core::Id("Data"));
}

TEST_F(DataPage, RenamingAColumnAndApplyingRunsTheCodeAndReloadsTheWindow)
{
    ASSERT_TRUE(run("df = asdf(seqa(1, 1, 3) ~ seqa(10, 1, 3), \"p\" $| \"q\");"));
    ASSERT_TRUE(execute("made = 1;")); // a command's end rebuilds the tree
    EXPECT_NE(page->symbolTreeWidget()->findItem("made"), nullptr);
    page->openSymbol("df", false);
    OrvexSymbolWindow* w = docked("df");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->manageWidget()->isHidden()); // docked dataframes open with the pane
    // The new name is just a pending setting at this point; no code has run. The slot called next
    // brings the window up to date with it, and the star on the tab marks the unsaved change.
    ASSERT_TRUE(w->tableModel()->setColumnName(0, "a"));
    EXPECT_TRUE(QMetaObject::invokeMethod(w, "onSymbolFilterStateChanged"));
    EXPECT_TRUE(page->findTab(w).first->tabText(page->findTab(w).second).endsWith("*"));
    // The modified mark goes as soon as the code is handed over, before it has finished. Hence the
    // two waits that follow: first for the generated line in the output, then for the executor to
    // be idle.
    w->applyOverwrite();
    EXPECT_FALSE(w->isWindowModified());
    ASSERT_TRUE(QTest::qWaitFor([] { return output().contains("df = dfname(move(df), \"a\", \"p\");"); }, 20000))
        << output().toStdString();
    ASSERT_TRUE(idle());
    // The name now comes from the reloaded dataframe: the table and its header both have to show
    // it.
    EXPECT_EQ(w->tableModel()->columnName(0), "a");
    EXPECT_EQ(w->tableModel()->headerData(0, Qt::Horizontal).toString(), "a");

    // A type change once nothing is pending: the conversion runs and the reloaded column is a category.
    pressInNextDialog(QDialogButtonBox::Apply);
    // Row 1 of the filter model is the column q, and its column 2 is the kind. The value 2 is the
    // category kind, as the generated META_TYPE_CATEGORY shows. The button press has to be queued
    // before this call, which opens the dialog.
    w->onUserChangedType(w->symbolFilterEngine()->symbolFilterModel()->index(1, 2), 2);
    ASSERT_TRUE(QTest::qWaitFor([] { return output().contains("df = dftype(move(df), META_TYPE_CATEGORY, \"q\");"); },
                                20000))
        << output().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(w->tableModel()->columnType(1), 2) << output().toStdString();

    // The window is sized and shown, and its events are run, so that layout is done before the
    // picture is taken.
    page->pageWindow()->resize(1000, 700);
    page->pageWindow()->show();
    QApplication::processEvents();
    const QImage shot = page->pageWindow()->grab().toImage();
    // Counts the colours at every second pixel in both directions. An area that was left blank has
    // one colour, or two with a border line, so more than two means that something was drawn.
    const auto distinctColours = [&shot](const QRect& r) {
        QSet<QRgb> colours;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) colours.insert(shot.pixel(x, y));
        return colours.size();
    };
    // The widgets' own coordinates start at their corner, so they are mapped to the window, which
    // is what the picture shows.
    const QRect treeArea(page->symbolTreeWidget()->mapTo(page->pageWindow(), QPoint(0, 0)),
                         page->symbolTreeWidget()->size());
    const QRect tableArea(w->tableView()->mapTo(page->pageWindow(), QPoint(0, 0)), w->tableView()->size());
    // Cut to the picture, because a part of the widget may lie outside it and pixel() must not be
    // asked for such a point.
    EXPECT_GT(distinctColours(treeArea & shot.rect()), 2);
    EXPECT_GT(distinctColours(tableArea & shot.rect()), 2);
    // The page is shared, so it is hidden again for the tests that come after.
    page->pageWindow()->hide();
}
