// The editor page's library tool dock over the real library tool and an interpreter started on a copy of
// the home folder: library rows and their bold mark, source statuses, expansion across rebuilds, creating
// a library over an existing one, the Remove menu and opening a symbol by name.
// Not the library tool's own commands and menus (ovlibutil_test.cpp).
#include "editorpagefixture.h"

#include "common/guiutils.h"
#include "pages/ovdockwidget.h"
#include "pkgfixture.h"
#include "libtool/ovlibutil.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

namespace {

// The home copy lives for the process: the interpreter starts on it once.
TempHome& home()
{
    // Built on the first call, which comes from SetUpTestSuite(), and the same object on later
    // calls.
    static TempHome h; // removed at exit
    return h;
}

// Closes the next popup menu that opens, keeping its entries as "text/enabled".
class PopupAnswer
{
public:
    PopupAnswer()
    {
        // Polls for a popup. The timer also fires inside the event loop that an open menu runs, so
        // a call that blocks on its menu still returns. The object has to exist before that call.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                // The entries are copied before the menu closes. A disabled Remove entry becomes
                // "&Remove/0", an enabled one "&Remove/1".
                for (QAction* a : menu->actions())
                    entries << a->text() + QStringLiteral("/%1").arg(a->isEnabled());
                ++count;
                menu->close();
            }
        });
        timer.start(5);
    }
    // Grows with each popup caught, so a test that compares whole menus needs a fresh object for
    // each.
    QStringList entries;
    int count = 0;

private:
    // A member, so polling and the connection that captures this end together with the object.
    QTimer timer;
};

// Builds the page for each test over one library tool and one interpreter that outlive it. What a
// test leaves in them (loaded libraries, idle state, command runner, index files) would reach the
// next test, so TearDown() undoes it.
class LibraryDock : public EditorPageTest
{
protected:
    static void SetUpTestSuite() { startInterpreterOnce(home().path().toLocal8Bit()); }
    void SetUp() override
    {
        EditorPageTest::SetUp();
        tool()->setIdle(true);
        // Notes each command before passing it on, so a test can check the exact text sent while
        // the interpreter still carries it out. Commands a test gives straight to executor() are
        // not noted.
        tool()->setCommandRunner([this](const QString& text) {
            commands << text;
            return executor()->runCommandSync(text);
        });
        // Comes last, when the tool is idle and has its runner. If it fails, GoogleTest skips the
        // test body but still calls TearDown().
        ASSERT_TRUE(buildPage());
    }
    void TearDown() override
    {
        // Unloads the test's libraries while their index files still exist; the files are removed
        // further down.
        loadOnly({});
        tool()->setIdle(true);
        // The runner captures this fixture and must not stay in the tool after the fixture is
        // gone.
        tool()->setCommandRunner(nullptr);
        for (const QString& index : made) {
            QFile::remove(index);
            // There may be no backup; remove() then returns false, which does not matter here.
            QFile::remove(index + QStringLiteral(".bak"));
        }
        EditorPageTest::TearDown();
    }

    OVLibUtil* tool() { return OVLibUtil::instance(); }
    QTreeWidget* tree() { return page->libraryTree(); }
    QString libFolder() { return tool()->libraryDirectory(); }
    QString indexPath(const QString& file) { return libFolder() + QLatin1Char('/') + file; }

    // A new index in the library folder, made through the library tool.
    QString emptyLibrary(const QString& file)
    {
        const QString index = indexPath(file);
        // Noted before the library is made, so that TearDown() removes the file even if the test
        // stops early.
        made << index;
        tool()->createLibrary(index);
        return index;
    }
    // An index whose one source (in the test folder, listed by its full path) defines the procedures,
    // each three lines long.
    QString libraryWith(const QString& file, const QStringList& procs)
    {
        const QString index = emptyLibrary(file);
        QString text;
        for (const QString& proc : procs)
            text += QStringLiteral("proc (1) = %1(x);\n  retp(x);\nendp;\n").arg(proc);
        const QString source = writeFile(QFileInfo(file).baseName() + QStringLiteral(".src"), text.toUtf8());
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(tool()->addSources(index, {source}));
        refresh(index);
        return index;
    }
    // What the library's menu asks for after a change: the row rebuilt from the index.
    void refresh(const QString& index) { emit tool()->requestLibraryRefresh(index, true); }
    // Sets the whole list of active libraries: orvex and the given ones, each in double quotes so
    // that a path with blanks stays one name. An empty list leaves orvex alone.
    void loadOnly(const QStringList& libraries)
    {
        QString names = QStringLiteral("orvex ");
        for (const QString& l : libraries)
            names += QLatin1Char('"') + l + QStringLiteral("\" ");
        executor()->runCommandSync(QStringLiteral("library ") + names);
    }
    // Gives null for a library without a row, so check the result before use. Call it again after
    // a refresh, since a rebuild may replace the row and leave an older pointer dangling.
    QTreeWidgetItem* libraryItem(const QString& index)
    {
        const int i = page->libraryItemIndex(index);
        return i < 0 ? nullptr : tree()->topLevelItem(i);
    }
    QStringList childTexts(const QTreeWidgetItem* item)
    {
        QStringList texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }
    void selectOnly(const QList<QTreeWidgetItem*>& items)
    {
        // Cleared first, because setSelected() adds to the selection in a tree that allows several
        // rows.
        tree()->clearSelection();
        for (QTreeWidgetItem* item : items)
            item->setSelected(true);
    }
    // The context menu at the first selected row, closed at once; its entries.
    QStringList contextMenu()
    {
        PopupAnswer answer;
        // Needs at least one selected row; with none there is no cell to take the position from.
        const QRect cell = tree()->visualItemRect(tree()->selectedItems().value(0));
        // Calls the slot by its name, so a renamed slot gives false here instead of a compile
        // error. The popup is opened and closed before the call returns.
        EXPECT_TRUE(QMetaObject::invokeMethod(page, "showLibToolContextMenu", Q_ARG(QPoint, cell.center())));
        return answer.entries;
    }

    QStringList made;
    QStringList commands;
};

TEST_F(LibraryDock, TheTreeStartsWithTheCreateAndPathRowsAndShowsTheFoldersInUse)
{
    // Rows 0 and 1 are fixed and libraries come after them, which is why other tests look for
    // library rows from index 2 on.
    ASSERT_GE(tree()->topLevelItemCount(), 2);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral(" Create Library"));
    EXPECT_EQ(tree()->topLevelItem(0)->toolTip(1), QStringLiteral("Create new library"));
    EXPECT_TRUE(tree()->itemWidget(tree()->topLevelItem(0), 1));
    QTreeWidgetItem* paths = tree()->topLevelItem(1);
    EXPECT_EQ(paths->text(0), QStringLiteral(" Paths"));
    EXPECT_EQ(childTexts(paths), (QStringList{" Lib", "Extra Libs", "Sources"}));
    const QDir lib(libFolder());
    // cdUp() changes the object it is called on, hence the copy. A library folder /x/home/lib is
    // expected as ".../home/lib", with its full path in the tooltip.
    QDir above = lib;
    above.cdUp();
    ASSERT_EQ(paths->child(0)->childCount(), 1);
    EXPECT_EQ(paths->child(0)->child(0)->text(0), QStringLiteral(".../%1/lib").arg(above.dirName()));
    EXPECT_EQ(paths->child(0)->child(0)->toolTip(0), libFolder());
    EXPECT_EQ(paths->child(2)->childCount(), tool()->sourcePaths().size());
    EXPECT_EQ(page->libraryDock()->objectName(), QStringLiteral("srcDock"));
    EXPECT_EQ(page->libraryDock()->windowTitle(), QStringLiteral("Library Tool"));
}

TEST_F(LibraryDock, AnActiveLibraryIsBoldAndAfterUnloadLosesOnlyItsBold)
{
    const QString index = libraryWith(QStringLiteral("bolda.lcg"), {"boldone", "boldtwo"});
    loadOnly({index});
    page->populateSourceTree(true);
    QTreeWidgetItem* item = libraryItem(index);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(0), QStringLiteral("<b>bolda.lcg</b>"));
    EXPECT_EQ(item->toolTip(0), index);
    // The full path sits in the user data, so a row can be identified whatever markup its text
    // carries.
    EXPECT_EQ(item->data(0, Qt::UserRole).toString(), index);
    EXPECT_TRUE(tree()->itemWidget(item, 1)) << "the library's menu button";
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(childTexts(item->child(0)), (QStringList{"boldone", "boldtwo"}));
    EXPECT_EQ(item->child(0)->child(1)->data(0, Qt::UserRole + 1).toInt(), 4);

    loadOnly({});
    page->populateSourceTree(false);
    // Compares the pointers: the unforced pass must change the text of the existing row and not
    // make a new one. It also has to hold before item is used again below.
    ASSERT_EQ(libraryItem(index), item) << "an inactive library is not rebuilt";
    EXPECT_EQ(item->text(0), QStringLiteral("bolda.lcg"));
    ASSERT_EQ(item->childCount(), 1);
    EXPECT_EQ(item->child(0)->childCount(), 2) << "its symbols stay";

    // The row's button asks the library tool for this library's menu.
    PopupAnswer answer;
    // click() works at once and comes back after the helper has closed the menu, so the entries
    // are complete on the next line.
    tree()->itemWidget(item, 1)->findChild<QToolButton*>()->click();
    // value(0) gives an empty string when no menu came up, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(answer.entries.value(0), QStringLiteral("&Load Library/1"));
}

TEST_F(LibraryDock, ALibraryFileDeletedOnDiskIsGoneAfterAForcedRefresh)
{
    const QString kept = emptyLibrary(QStringLiteral("keptlib.lcg"));
    const QString gone = emptyLibrary(QStringLiteral("gonelib.lcg"));
    page->populateSourceTree(true);
    // Proves that the row was there before the file is removed; without this the -1 below could
    // come from a library never listed.
    ASSERT_GE(page->libraryItemIndex(gone), 2);
    ASSERT_TRUE(QFile::remove(gone));
    page->populateSourceTree(true);
    EXPECT_EQ(page->libraryItemIndex(gone), -1);
    EXPECT_GE(page->libraryItemIndex(kept), 2);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QStringLiteral(" Create Library"));
    EXPECT_EQ(tree()->topLevelItem(1)->text(0), QStringLiteral(" Paths"));
}

TEST_F(LibraryDock, CreateLibraryOverAnExistingNameReplacesItWithAnEmptySelectedOne)
{
    const QString index = libraryWith(QStringLiteral("again.lcg"), {"againproc"});
    page->populateSourceTree(true);
    // The old library has a source at this point, so the empty row further down shows a real
    // replacement.
    ASSERT_EQ(libraryItem(index)->childCount(), 1);
    QString title, start;
    ModalAnswer<QFileDialog> answer([&](QFileDialog* d) {
        title = d->windowTitle();
        start = d->directory().absolutePath();
        d->findChild<QLineEdit*>()->setText(QStringLiteral("again")); // the suffix comes from the page
        // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog*>(d)->accept(); // the file dialog checks the typed name
    });
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "addNewLibrary"));
    EXPECT_EQ(answer.count, 1);
    EXPECT_EQ(title, QStringLiteral("Create Library"));
    EXPECT_EQ(start, libFolder());
    // A new index holds just a comment with its own path; nothing of the earlier source or its
    // procedure may remain.
    EXPECT_EQ(readFile(index), QStringLiteral("/*\n** %1\n*/\n").arg(index).toUtf8());
    QTreeWidgetItem* item = libraryItem(index);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->childCount(), 0);
    EXPECT_EQ(tree()->selectedItems(), QList<QTreeWidgetItem*>{item});
    int rows = 0;
    // Counts the rows that carry this path, each match adding 1. A replacement that added a second
    // row next to the old one would give 2.
    for (int i = 2; i < tree()->topLevelItemCount(); ++i)
        rows += tree()->topLevelItem(i)->data(0, Qt::UserRole).toString() == index;
    EXPECT_EQ(rows, 1);
}

TEST_F(LibraryDock, CreateLibraryWhileAProgramRunsShowsATipAndNoDialog)
{
    tool()->setIdle(false);
    // No dialog is expected. Should one open, this closes and counts it, so the test fails instead
    // of hanging.
    ModalAnswer<QFileDialog> answer([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "addNewLibrary")); // a dialog would be answered before this returns
    EXPECT_EQ(answer.count, 0);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("This functionality is not available during program execution"));
}

TEST_F(LibraryDock, SourcesShowWhetherTheyAreFoundOnlyInTheWorkingDirectoryOrNotAtAll)
{
    const QString index = emptyLibrary(QStringLiteral("status.lcg"));
    const QString full = writeFile(QStringLiteral("full.src"), "proc 0 = fullp;\nendp;\n");
    writeFile(QStringLiteral("here.src"), "proc 0 = herep;\nendp;\n");
    const QString missing = writeFile(QStringLiteral("missing.src"), "proc 0 = missp;\nendp;\n");
    executor()->runCommandSync(libAddSourceCommand(index, full));
    // With -leavepath the source is listed under its bare name, which is the key the cases below
    // use for it. The status then depends on where that name can be found.
    executor()->runCommandSync(QStringLiteral("lib %1 \"here.src\" -leavepath;").arg(libQuotedPath(index)));
    executor()->runCommandSync(QStringLiteral("lib %1 \"missing.src\" -leavepath;").arg(libQuotedPath(index)));
    // Deleted after it was added: the library command needs the file, while the index keeps its
    // entry and now names a source that no longer exists.
    ASSERT_TRUE(QFile::remove(missing));
    page->populateSourceTree(true); // sorting on from here
    refresh(index);
    QTreeWidgetItem* item = libraryItem(index);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->childCount(), 3);
    const struct {
        QString listed, text, tip;
    } cases[] = {
        {full, QStringLiteral("full.src"), full},
        {QStringLiteral("here.src"), QStringLiteral("<img src=\":/images/statuswarning.png\">&nbsp;here.src"),
         QStringLiteral("File only found in current working directory")},
        {QStringLiteral("missing.src"),
         QStringLiteral("<img src=\":/images/statuserror.png\">&nbsp;<font color=\"red\">missing.src</font>"),
         QStringLiteral("File not found in source path")},
    };
    // Keyed by the listed name in the user data, since the visible text of two of the rows
    // contains markup for the status.
    QHash<QString, QTreeWidgetItem*> rows; // a sorted tree orders them by their texts
    for (int i = 0; i < item->childCount(); ++i)
        rows.insert(item->child(i)->data(0, Qt::UserRole).toString(), item->child(i));
    for (const auto& c : cases) {
        QTreeWidgetItem* row = rows.value(c.listed);
        ASSERT_TRUE(row) << c.listed.toStdString();
        EXPECT_EQ(row->text(0), c.text);
        EXPECT_EQ(row->toolTip(0), c.tip);
    }
}

TEST_F(LibraryDock, ExpandedRowsStayExpandedWhenTheLibraryIsRebuilt)
{
    const QString index = libraryWith(QStringLiteral("expand.lcg"), {"expone"});
    loadOnly({index});
    page->populateSourceTree(true);
    QTreeWidgetItem* item = libraryItem(index);
    ASSERT_TRUE(item && item->childCount() == 1);
    item->setExpanded(true);
    item->child(0)->setExpanded(true);
    // Both levels were expanded before this rebuild. The rows are looked up again afterwards, as
    // item may no longer exist.
    page->updateSpecificLibrary(index, true);
    QTreeWidgetItem* rebuilt = libraryItem(index);
    ASSERT_TRUE(rebuilt && rebuilt->childCount() == 1);
    EXPECT_TRUE(rebuilt->isExpanded());
    EXPECT_TRUE(rebuilt->child(0)->isExpanded());

    // Collapses the source but not its library. A rebuild that simply expanded everything would
    // pass the checks above and fail the one after this.
    rebuilt->child(0)->setExpanded(false);
    page->populateSourceTree(true);
    rebuilt = libraryItem(index);
    ASSERT_TRUE(rebuilt && rebuilt->childCount() == 1);
    EXPECT_TRUE(rebuilt->isExpanded());
    EXPECT_FALSE(rebuilt->child(0)->isExpanded());
}

TEST_F(LibraryDock, ASymbolByNameOpensItsSourceAtItsLineAlsoThroughCtrlF1)
{
    const QString index = libraryWith(QStringLiteral("jump.lcg"), {"jumpfirst", "jumpsecond"});
    const QString source = folder.filePath(QStringLiteral("jump.src"));
    loadOnly({index});
    page->populateSourceTree(true);
    // In capitals although the library lists it in lower case: the lookup ignores case.
    page->openLibrarySymbol(QStringLiteral("JUMPSECOND"));
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->path(), nativeFilePath(source));
    int line = -1, col = -1;
    view()->getCursorPosition(&line, &col);
    EXPECT_EQ(line, 3);
    // The tree follows as well: its current row is the symbol, in the spelling of the library.
    EXPECT_EQ(tree()->currentItem()->text(0), QStringLiteral("jumpsecond"));

    page->openLibrarySymbol(QStringLiteral("nosuchsymbol")); // nothing found: nothing opens
    EXPECT_EQ(page->sourceWindows().size(), 1);

    const QString user = file("user.src", "y = jumpfirst(2);\n");
    ASSERT_TRUE(page->open(user));
    // Index 6 lies inside jumpfirst, which begins at index 4.
    view()->setCursorPosition(0, 6);
    QApplication::setActiveWindow(view()->window());
    view()->setFocus();
    // handleCtrlF1() is given no view, so the editor must really have the focus first. Focus can
    // arrive through events, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == view(); }));
    EXPECT_TRUE(page->handleCtrlF1());
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->path(), nativeFilePath(source));
    view()->getCursorPosition(&line, &col);
    EXPECT_EQ(line, 0);
}

TEST_F(LibraryDock, RemoveIsOfferedForSourceRowsOnlyAndNamesLibraryAndSource)
{
    const QString index = emptyLibrary(QStringLiteral("trim.lcg"));
    QStringList sources;
    for (const char* name : {"trima", "trimb"})
        sources << writeFile(QString::fromLatin1(name) + QStringLiteral(".src"),
                             QStringLiteral("proc 0 = %1;\nendp;\n").arg(QLatin1String(name)).toUtf8());
    ASSERT_TRUE(tool()->addSources(index, sources));
    refresh(index);
    QTreeWidgetItem* item = libraryItem(index);
    ASSERT_TRUE(item && item->childCount() == 2);
    item->setExpanded(true);

    selectOnly({item}); // one library: the library tool's menu
    EXPECT_EQ(contextMenu().value(0), QStringLiteral("&Load Library/1"));

    // Rows under " Paths" name no library and no source: no menu.
    QTreeWidgetItem* libRow = tree()->topLevelItem(1)->child(0);
    selectOnly({libRow});
    EXPECT_TRUE(contextMenu().isEmpty());
    // A real source row does not help: one row without a library and source in the selection is
    // enough to keep the menu away.
    selectOnly({libRow, item->child(0)});
    EXPECT_TRUE(contextMenu().isEmpty());

    selectOnly({item->child(0), item->child(1)});
    tool()->setIdle(false);
    EXPECT_EQ(contextMenu(), QStringList{"&Remove/0"});
    // Drops what setting up the library may have sent, so the list below holds just what the
    // removal sends.
    commands.clear();
    // Calls the slot past the disabled menu entry: it has to refuse by itself while the tool is
    // not idle.
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "removeLibrarySources"));
    EXPECT_TRUE(commands.isEmpty()) << "refused while a program runs";

    tool()->setIdle(true);
    EXPECT_EQ(contextMenu(), QStringList{"&Remove/1"});
    selectOnly({item->child(1)});
    EXPECT_TRUE(QMetaObject::invokeMethod(page, "removeLibrarySources"));
    // One command in total, naming this library and the selected source; the unselected trima.src
    // must not appear.
    EXPECT_EQ(commands, QStringList{libDeleteSourceCommand(index, sources.at(1))});
    // Looked up again because the removal refreshes the library's row, and item may be gone.
    QTreeWidgetItem* rebuilt = libraryItem(index);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->childCount(), 1);
    EXPECT_EQ(rebuilt->child(0)->data(0, Qt::UserRole).toString(), sources.at(0));
}

} // namespace
