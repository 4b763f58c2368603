// The project view's file actions: requests by key and double-click, the context menus, closing folders,
// deleting and renaming files. Not the pages that carry the requests out.
#include "projectfixture.h"

#include <QInputDialog>
#include <QMenu>

#include <functional>

namespace {

// Gives each test a view over p with one file of each kind and an empty subfolder, and turns the
// view's request signals into short text lines in log. Tests then compare those lines with what
// they expect.
class ProjectViewActionsTest : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first: it checks the temporary folder and resets the settings and
        // preferences that touch and makeView build on.
        ProjectFixture::SetUp();
        for (const char* f : {"p/model.ocg", "p/prog.src", "p/data.csv", "p/fig.plot", "p/readme.md"}) touch(f);
        mkdir("p/sub");
        view = makeView();
        view->addPath(path("p"));
        waitForLocate(*view); // the view takes no input while it scans
        // Keeps the items of p visible, which the context menus depend on: an item inside a
        // collapsed folder gets only the Add Folder entry.
        view->expand(top(*view, 0)->index());
        using Signal = void (ProjectView::*)(const QString&);
        // The signals share one signature, so a single table of member pointers can connect them
        // all.
        const std::pair<const char*, Signal> requests[] = {
            {"open", &ProjectView::requestFileOpen},     {"run", &ProjectView::requestFileRun},
            {"import", &ProjectView::requestFileImport}, {"graph", &ProjectView::requestGraphOpen},
            {"runlist", &ProjectView::requestFileAddToRunList}, {"cwd", &ProjectView::requestSetWorkingDirectory},
            {"deleted", &ProjectView::fileDeleted},
        };
        // The view is also the context, so these connections end with it. A test that builds
        // another view gets no log lines from that one.
        for (const auto& [name, signal] : requests)
            QObject::connect(view.get(), signal, view.get(), [this, name = QString::fromLatin1(name)](const QString& f) {
                // Only the file name is kept, so p/model.ocg run from the view is logged as "run
                // model.ocg".
                log << name + ' ' + QFileInfo(f).fileName();
            });
    }

    // The requests that act emits with the item at relative current.
    QStringList requestsFor(const QString& relative, const std::function<void()>& act)
    {
        // Cleared before the selection, not after it, so a request emitted by merely selecting an
        // item would show up as well.
        log.clear();
        EXPECT_TRUE(view->selectItem(path(relative))) << qPrintable(relative);
        act();
        return log;
    }

    std::function<void()> key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Returns the action instead of doing it, so a table of cases can hold it and requestsFor
        // can run it once the item is selected.
        return [this, code, modifiers] { QTest::keyClick(view.get(), Qt::Key(code), modifiers); };
    }

    std::function<void()> doubleClick()
    {
        // Calls the handler directly with the current index, so no mouse position or scrolling is
        // involved.
        return [this] { view->handleDoubleClicked(view->currentIndex()); };
    }

    QStringList menuTexts()
    {
        // The caller owns the menu that buildContextMenu returns.
        std::unique_ptr<QMenu> menu(view->buildContextMenu());
        QStringList texts;
        for (QAction* a : menu->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    QStringList log;
};

// The same item can give different requests. data.csv is imported by double-click or Return but
// opened by openSelected. Ctrl+Return on prog.src both runs it and adds it to the run list, while
// model.ocg is only run. A folder ignores plain Return but is passed on by Ctrl+Enter.
TEST_F(ProjectViewActionsTest, RequestsByDoubleClickAndKeys)
{
    const struct {
        const char* item;
        std::function<void()> act;
        QStringList requests;
    } cases[] = {
        {"p/model.ocg", doubleClick(), {"run model.ocg"}},
        {"p/prog.src", doubleClick(), {"open prog.src"}},
        {"p/data.csv", doubleClick(), {"import data.csv"}},
        {"p/fig.plot", doubleClick(), {"graph fig.plot"}},
        {"p/sub", doubleClick(), {}},
        {"p/model.ocg", key(Qt::Key_Return, Qt::ControlModifier), {"run model.ocg"}},
        {"p/prog.src", key(Qt::Key_Return, Qt::ControlModifier), {"run prog.src", "runlist prog.src"}},
        {"p/sub", key(Qt::Key_Enter, Qt::ControlModifier), {"run sub", "runlist sub"}},
        {"p/model.ocg", key(Qt::Key_Return), {"run model.ocg"}},
        {"p/data.csv", key(Qt::Key_Return), {"import data.csv"}},
        {"p/fig.plot", key(Qt::Key_Enter), {"graph fig.plot"}},
        {"p/readme.md", key(Qt::Key_Return), {"open readme.md"}},
        {"p/sub", key(Qt::Key_Return), {}},
        {"p/data.csv", [this] { view->openSelected(); }, {"open data.csv"}},
        {"p/sub", [this] { view->openSelected(); }, {}},
        {"p/prog.src", [this] { view->runSelected(); }, {"run prog.src", "runlist prog.src"}},
        {"p/sub", [this] { view->setWorkingDirectoryToSelected(); }, {"cwd sub"}},
    };
    for (const auto& c : cases) EXPECT_EQ(requestsFor(c.item, c.act), c.requests) << c.item;
}

TEST_F(ProjectViewActionsTest, ContextMenusByItem)
{
    // These entries end the menu of every visible item. fileTail comes before them for files only,
    // and Close Folder heads the menu of the top folder p but not that of p/sub.
    const QStringList tail = {"-", "&Synchronize with Editor", "Filter &ORVEX files", "-", "&Add Folder"};
    const QStringList fileTail = {"&Run\tCtrl+Enter", "&Add to Run List", "&Delete File...\tDel", "Rename..."};
    const struct {
        const char* item;
        QStringList entries;
    } cases[] = {
        {"p/fig.plot", QStringList({"&Open Graph\tEnter", "-", "&Edit File", "-"}) + fileTail + tail},
        {"p/data.csv", QStringList({"&Import Data\tEnter", "-", "&Edit File", "-"}) + fileTail + tail},
        {"p/readme.md", QStringList("&Open File\tEnter") + fileTail + tail},
        {"p/model.ocg", fileTail + tail},
        {"p", QStringList({"&Close Folder\tDel", "-", "R&efresh", "&Find in Folder", "&Set to Working Directory"}) + tail},
        {"p/sub", QStringList({"R&efresh", "&Find in Folder", "&Set to Working Directory"}) + tail},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(view->selectItem(path(c.item)));
        EXPECT_EQ(menuTexts(), c.entries) << c.item;
    }
    // With p collapsed, prog.src can still be the current item but is not visible, so the menu is
    // the same as with no current item.
    view->collapse(top(*view, 0)->index());
    ASSERT_TRUE(view->selectItem(path("p/prog.src")));
    EXPECT_EQ(menuTexts(), QStringList("&Add Folder"));
    view->setCurrentIndex(QModelIndex());
    EXPECT_EQ(menuTexts(), QStringList("&Add Folder"));
}

TEST_F(ProjectViewActionsTest, SyncAndFilterEntriesTickedByTheirFlags)
{
    ASSERT_TRUE(view->selectItem(path("p")));
    // The menu has to outlive the search below, because sync points to an action that belongs to
    // it.
    std::unique_ptr<QMenu> menu(view->buildContextMenu());
    QAction* sync = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "&Synchronize with Editor") sync = a;
    ASSERT_TRUE(sync);
    EXPECT_TRUE(sync->isCheckable() && sync->isChecked());
    // Triggering the ticked entry unticks it and must switch the view's own flag off too.
    sync->trigger();
    EXPECT_FALSE(view->syncWithEditor());
}

TEST_F(ProjectViewActionsTest, WorkingDirectoryRowNeverOffersClose)
{
    // Destroys the old view first. Assignment alone would build the new view while the old one
    // still existed, with both on the same settings and preferences.
    view.reset();
    view = makeView(true);
    view->addPath(path("p"));
    view->setCurrentIndex(top(*view, 0)->index());
    EXPECT_FALSE(menuTexts().contains("&Close Folder\tDel"));
    view->setCurrentIndex(top(*view, 1)->index());
    EXPECT_TRUE(menuTexts().contains("&Close Folder\tDel"));
}

TEST_F(ProjectViewActionsTest, DeleteClosesATopFolderWithoutAskingAndAsksForAFile)
{
    ASSERT_TRUE(view->selectItem(path("p/readme.md")));
    QString question;
    // Prepared before the key press, since keyClick returns only after the message box has closed.
    answerNextMessage(QMessageBox::No, &question);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_TRUE(question.contains(path("p/readme.md")));
    EXPECT_TRUE(question.startsWith("The following file will be deleted permanently:"));
    EXPECT_TRUE(QFile::exists(path("p/readme.md")));
    // Answering No left readme.md as the current item, so the next Delete asks about the same
    // file. Only this confirmed deletion reaches the log.
    answerNextMessage(QMessageBox::Yes, nullptr);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(path("p/readme.md")));
    EXPECT_EQ(log, QStringList("deleted readme.md"));

    ASSERT_TRUE(view->selectItem(path("p")));
    // No answer is prepared, because closing a top folder must not ask. The folder leaves the
    // view, and its files stay on disk.
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_TRUE(view->projectPaths().isEmpty());
    EXPECT_TRUE(QFile::exists(path("p/prog.src")));
}

TEST_F(ProjectViewActionsTest, DeletingALinkRemovesTheLinkOnly)
{
    const QString outside = touch("outside/keep.src");
    // A link to a folder is the risky case: following it while deleting would remove keep.src,
    // which lies outside the project.
    ASSERT_TRUE(QFile::link(path("outside"), path("p/link")));
    // p was already read when SetUp expanded it, so the new link has to be brought into the tree
    // before it can be selected.
    view->refreshAll();
    waitForLocate(*view);
    ASSERT_TRUE(view->selectItem(path("p/link")));
    answerNextMessage(QMessageBox::Yes, nullptr);
    view->deleteSelected();
    // isSymLink looks at the entry itself, whereas an existence check would follow the link to its
    // target.
    EXPECT_FALSE(QFileInfo(path("p/link")).isSymLink());
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(ProjectViewActionsTest, RenameRefusesExistingTargetsAndOtherFolders)
{
    touch("p/b.src");
    view->refreshAll();
    waitForLocate(*view);
    QSignalSpy renamed(view.get(), &ProjectView::fileRenamed);
    // ".." holds no separator but gets the same message as names that do. The backslash is refused
    // like the slash.
    const struct {
        const char* typed;
        QString message;
    } cases[] = {
        {"b.src", "Cannot perform rename. Target file " + path("p/b.src") + " exists"},
        {"sub/b.src", "New file name cannot contain directory separators"},
        {"..", "New file name cannot contain directory separators"},
        {"sub\\b.src", "New file name cannot contain directory separators"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(view->selectItem(path("p/prog.src")));
        QString message;
        onNextModal<QInputDialog>([typed = QString(c.typed), &message](QInputDialog* input) {
            EXPECT_EQ(input->textValue(), QStringLiteral("prog.src"));
            input->setTextValue(typed);
            // The answer to the message box is prepared before accept, because the box appears
            // once the input dialog has been accepted, still inside renameSelected.
            answerNextMessage(QMessageBox::Ok, &message);
            input->accept();
        });
        view->renameSelected();
        EXPECT_EQ(message, c.message) << c.typed;
    }
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_TRUE(QFile::exists(path("p/prog.src")));

    // The refused attempts left prog.src unchanged and current, so it can now be renamed to a free
    // name. The signal carries the full old and new paths.
    onNextModal<QInputDialog>([](QInputDialog* input) {
        input->setTextValue("main.src");
        input->accept();
    });
    view->renameSelected();
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0], QVariantList({path("p/prog.src"), path("p/main.src")}));
    EXPECT_TRUE(QFile::exists(path("p/main.src")));
}

TEST_F(ProjectViewActionsTest, VanishedFileReportedOnDeleteAndRename)
{
    ASSERT_TRUE(view->selectItem(path("p/readme.md")));
    // Removed behind the view's back, so the tree still has an item for a file that is gone.
    QFile::remove(path("p/readme.md"));
    // Each lambda has a type of its own, so both are wrapped in std::function to fit in one list.
    for (const auto& act : {std::function<void()>([this] { view->deleteSelected(); }),
                            std::function<void()>([this] { view->renameSelected(); })}) {
        QString message;
        answerNextMessage(QMessageBox::Ok, &message);
        act();
        // The first box to appear is already this message, so the file is checked before any
        // question or name prompt.
        EXPECT_EQ(message, path("p/readme.md") + " does not exist");
    }
}

} // namespace
