// The project tree's model on real folders: lazy reads, refresh, filters, the root folder, icons and the
// working-directory row. Not the view (projectview_test.cpp).
#include "projectfixture.h"

#include "project/projectpaths.h"

#include <QColor>

namespace {

class FileTreeModelTest : public ProjectFixture
{
protected:
    FileTreeModel model{testImportSuffixes()};

    // Gives a plain QModelIndex, which holds only while the rows beside it stay put. A test that
    // inserts a row above the folder has to ask the model again.
    QModelIndex folder(const QString& dir)
    {
        FileTreeItem* item = model.appendFolder(dir);
        return item->index();
    }
};

TEST_F(FileTreeModelTest, FolderReadOnFirstFetchSubFoldersFirstIgnoringCase)
{
    mkdir("p/beta");
    mkdir("p/Alpha");
    touch("p/b.src");
    touch("p/A.txt");
    touch("p/.hidden");
    const QModelIndex p = folder(path("p"));
    // Appending a folder doesn't read it: it has no rows but reports that it can fetch. The fetch
    // fills it in one go and signals once.
    EXPECT_EQ(model.rowCount(p), 0);
    EXPECT_TRUE(model.canFetchMore(p));
    QSignalSpy refreshed(&model, &FileTreeModel::itemRefreshed);
    model.fetchMore(p);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(model.canFetchMore(p));
    // Folders come before files and each part is sorted ignoring case, so Alpha precedes beta and
    // A.txt precedes b.src. The dot file is left out.
    EXPECT_EQ(childNames(FileTreeModel::itemOf(p)), QStringList({"Alpha", "beta", "A.txt", "b.src"}));
    EXPECT_EQ(model.index(2, 0, p).data(Qt::ToolTipRole).toString(), path("p/A.txt"));
    EXPECT_EQ(model.parent(model.index(0, 0, p)), p);
    // A top-level folder hangs from the model's hidden root item, which Qt's models express as an
    // invalid parent.
    EXPECT_FALSE(model.parent(p).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
}

TEST_F(FileTreeModelTest, FolderRemovedAfterReadingShowsRedWithoutExpanderThenAFileAfterRefresh)
{
    // A folder with a graph file's suffix, so that the same name can change from folder to file
    // within the test.
    mkdir("p/gone.plot");
    const QModelIndex p = folder(path("p"));
    model.fetchMore(p);
    const QModelIndex gone = model.index(0, 0, p);
    EXPECT_TRUE(model.hasChildren(gone));
    EXPECT_FALSE(gone.data(Qt::ForegroundRole).isValid());
    ASSERT_TRUE(QDir(path("p/gone.plot")).removeRecursively());
    // Colour and expander follow the disk at the moment they are asked for, without a refresh. The
    // item's flags date from the last read and still say Directory.
    EXPECT_EQ(gone.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.hasChildren(gone));
    EXPECT_TRUE(FileTreeModel::itemOf(gone)->flags() & FileTreeItem::Directory);
    model.refreshItem(gone);
    // The index is looked up again because the one from before the refresh must not be relied on.
    // The item is now typed by its suffix and carries the graph icon.
    const QModelIndex again = model.index(0, 0, p);
    EXPECT_TRUE(FileTreeModel::itemOf(again)->flags() & FileTreeItem::File);
    EXPECT_EQ(again.data(Qt::DecorationRole).value<QIcon>().cacheKey(), projectFileIcon(GraphFileIcon).cacheKey());
}

TEST_F(FileTreeModelTest, RootFolderNamedBySlashAndItsChildrenWithOneSeparator)
{
    const QModelIndex root = folder(QStringLiteral("/"));
    EXPECT_EQ(root.data().toString(), QStringLiteral("/"));
    model.fetchMore(root);
    ASSERT_GT(model.rowCount(root), 0);
    for (int row = 0; row < model.rowCount(root); ++row) {
        const QString child = FileTreeModel::itemOf(model.index(row, 0, root))->path();
        // Joining folder, separator and name without care for the root would give //tmp in place
        // of /tmp.
        EXPECT_TRUE(child.startsWith('/') && !child.startsWith("//")) << qPrintable(child);
    }
    const QStringList names = childNames(FileTreeModel::itemOf(root));
    EXPECT_TRUE(names.contains("tmp") || names.contains("usr"));
}

TEST_F(FileTreeModelTest, NameFiltersKeepFoldersAndMatchAnyCase)
{
    mkdir("p/sub.txt");
    for (const char* f : {"a.SRC", "b.dec", "c.txt", "d.Dec"}) touch(QStringLiteral("p/") + f);
    // The filters are set before the fetch, which applies them to files only: the folder sub.txt
    // stays though it matches neither pattern, while the file c.txt goes.
    model.setNameFilters({"*.src", "*.dec"});
    const QModelIndex p = folder(path("p"));
    model.fetchMore(p);
    EXPECT_EQ(childNames(FileTreeModel::itemOf(p)), QStringList({"sub.txt", "a.SRC", "b.dec", "d.Dec"}));
}

TEST_F(FileTreeModelTest, EmptyFolderShowsAnExpanderUntilRead)
{
    mkdir("p/empty");
    const QModelIndex p = folder(path("p"));
    model.fetchMore(p);
    const QModelIndex empty = model.index(0, 0, p);
    // An unread folder claims children without being looked into, which spares a disk read per
    // row.
    EXPECT_TRUE(model.hasChildren(empty));
    EXPECT_TRUE(model.canFetchMore(empty));
    model.fetchMore(empty);
    EXPECT_EQ(model.rowCount(empty), 0);
    // Read and empty must differ from unread, or a view would go on asking for the same folder.
    EXPECT_FALSE(model.canFetchMore(empty));
}

TEST_F(FileTreeModelTest, IconsByKind)
{
    const struct {
        const char* name;
        ProjectFileIcon icon;
    } cases[] = {
        {"Results.PLOT", GraphFileIcon}, {"README", PlainFileIcon}, {"data.csv", ImportFileIcon},
        {"main.src", SourceFileIcon},    {"a.txt", ImportFileIcon}, {"notes.md", PlainFileIcon},
    };
    for (const auto& c : cases) touch(QStringLiteral("p/") + c.name);
    // Its suffix is that of a source file, but being a folder decides the icon. As the only folder
    // it sorts to row 0.
    mkdir("p/folder.src");
    const QModelIndex p = folder(path("p"));
    model.fetchMore(p);
    FileTreeItem* item = FileTreeModel::itemOf(p);
    // QIcon has no comparison operator. Copies of one icon share a cache key, so equal keys show
    // that the model hands out the icon projectFileIcon gives.
    EXPECT_EQ(model.index(0, 0, p).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
              projectFileIcon(FolderIcon).cacheKey());
    for (const auto& c : cases) {
        // The model sorts its rows, so each is found by name and not by its place in the table
        // above.
        int row = childNames(item).indexOf(c.name);
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(model.index(row, 0, p).data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                  projectFileIcon(c.icon).cacheKey())
            << c.name;
    }
    // Null icons share the cache key 0 and would pass the comparisons above, so one icon is
    // checked for being real.
    EXPECT_FALSE(projectFileIcon(SourceFileIcon).isNull());
}

TEST_F(FileTreeModelTest, WorkingDirectoryRowAtMostOnceAtRowZero)
{
    folder(mkdir("p"));
    // The spy starts after the project folder went in, so its one insertion is the
    // working-directory row; the repeated call adds none.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.setShowCurrentWorkingDir(true);
    model.setShowCurrentWorkingDir(true);
    EXPECT_EQ(inserted.count(), 1);
    // The new row pushes the project folder from row 0 to row 1. Hiding it, again called twice,
    // brings the folder back to row 0.
    EXPECT_EQ(model.rowCount(), 2);
    FileTreeItem* cwd = model.rootItem()->child(0);
    EXPECT_TRUE(cwd->flags() & FileTreeItem::CurrentWorkingDir);
    cwd->setPath(path("cwd"));
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("[CWD] cwd"));
    model.setShowCurrentWorkingDir(false);
    model.setShowCurrentWorkingDir(false);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.folderPath(0), path("p"));
}

TEST_F(FileTreeModelTest, LinkBackToAnAncestorIsListedButNotDescended)
{
    mkdir("p/sub");
    // The link makes the path p/sub/up/sub/up endless. The row is shown, but fetching it yields
    // nothing and marks it as read, which ends the descent.
    ASSERT_TRUE(QFile::link(path("p"), path("p/sub/up")));
    const QModelIndex p = folder(path("p"));
    model.fetchMore(p);
    const QModelIndex sub = model.index(0, 0, p);
    model.fetchMore(sub);
    const QModelIndex up = model.index(0, 0, sub);
    ASSERT_EQ(up.data().toString(), QStringLiteral("up"));
    model.fetchMore(up);
    EXPECT_EQ(model.rowCount(up), 0);
    EXPECT_FALSE(model.canFetchMore(up));
}

TEST(ProjectPaths, InsideComparesWholeComponentsWithCase)
{
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"/x/work", "/x/work", true},     {"/x/work/a", "/x/work", true}, {"/x/workshop", "/x/work", false},
        {"/x/Work/a", "/x/work", false},  {"/x", "/", true},              {"/x/work", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(projectPathIsInside(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

} // namespace
