// What the user does with a project view item: the open, run, import and plot requests, the context menu, the
// keys, and deleting and renaming files. Not the pages that carry the requests out (the editor page connects them).
#include "project/projectview.h"

#include "common/guiutils.h"
#include "framework/objectregistry.h"
#include "icons/iconfactory.h"
#include "pages/pageinterfaces.h"
#include "project/filetreemodel.h"
#include "project/projectpaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>

namespace {

// Turns what the user does in the tree into requests. Opening, running, importing and plotting
// just emit signals, while deleting and renaming change the disk here and emit their signal after
// the change has succeeded. Double click and Enter meet in handleFilterAction with the action
// classifyFile chose, so a file kind means the same in both. The menu entries call the
// argument-free "Selected" slots, which read the current row through currentPath() and do nothing
// when it is empty.
void critical(QWidget* parent, const QString& text)
{
    QMessageBox::critical(parent, orvexTitle(), text, QMessageBox::Ok);
}

// A typed name that would leave the file's folder: a separator ("\" too, which the desktop's path functions
// read as one), or a name of the folder itself or of its parent.
bool leavesFolder(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
           name == QLatin1String("..");
}

} // namespace

// A compiled .ocg program is run without joining the run list; any other path is run and then
// added to it. The test ignores case, as classifyFile does, so PROG.OCG stays off the list too.
void ProjectView::runPath(const QString& path)
{
    emit requestFileRun(path);
    if (!path.endsWith(QLatin1String(".ocg"), Qt::CaseInsensitive)) emit requestFileAddToRunList(path);
}

void ProjectView::handleFilterAction(const QString& path, ProjectViewFilter::CompleteAction action)
{
    switch (action) {
    case ProjectViewFilter::OpenAction: emit requestFileOpen(path); break;
    case ProjectViewFilter::GraphAction: emit requestGraphOpen(path); break;
    case ProjectViewFilter::ImportAction: emit requestFileImport(path); break;
    case ProjectViewFilter::RunAction: runPath(path); break;
    }
}

// Opens the file as text whatever its kind, which is why the menu's edit entry for a graph or data
// file uses it. A path that has vanished from disk does not count as a folder, so its request
// still goes out.
void ProjectView::openSelected()
{
    const QString path = currentPath();
    if (!path.isEmpty() && !QFileInfo(path).isDir()) emit requestFileOpen(path);
}

void ProjectView::runSelected()
{
    if (!currentPath().isEmpty()) runPath(currentPath());
}

void ProjectView::importSelected()
{
    if (!currentPath().isEmpty()) emit requestFileImport(currentPath());
}

void ProjectView::plotSelected()
{
    if (!currentPath().isEmpty()) emit requestGraphOpen(currentPath());
}

void ProjectView::addSelectedToRunList()
{
    if (!currentPath().isEmpty()) emit requestFileAddToRunList(currentPath());
}

void ProjectView::setWorkingDirectoryToSelected()
{
    if (!currentPath().isEmpty()) emit requestSetWorkingDirectory(currentPath());
}

// The search-in-files browser takes the folder when it is there; it registers itself.
void ProjectView::findInSelected()
{
    const QString path = currentPath();
    auto* browser = registeredInterface<SearchBrowserInterface>();
    if (path.isEmpty() || !browser) return;
    browser->addDirectoryToHistory(path);
    browser->showBrowser(true);
}

// Works from the clicked index, not from the current row. Folders and rows without a path return
// early and are left to the tree. A file such as sales.plot is classified as a graph and ends in
// requestGraphOpen.
void ProjectView::handleDoubleClicked(const QModelIndex& index)
{
    const FileTreeItem* item = FileTreeModel::itemOf(index);
    if (!item || item->path().isEmpty() || QFileInfo(item->path()).isDir()) return;
    handleFilterAction(item->path(), classifyFile(item->path(), importSuffixes));
}

// event() calls this only with a valid current index, and passes the key on to QTreeView
// afterwards, so returning from here does not consume it.
void ProjectView::handleKey(QKeyEvent* key)
{
    const FileTreeItem* item = currentItem();
    if (!item) return;
    const QString path = item->path();
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Only rows below the top level reach the file deletion. A top-level row goes to
        // removeSelectedDir, so the key never asks to delete such a folder from disk.
        if (item->parent() != model->rootItem())
            deleteSelected();
        else
            removeSelectedDir();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter runs the path whatever its suffix, while plain Enter follows the file kind:
        // on sales.plot the first emits requestFileRun and requestFileAddToRunList, the second
        // requestGraphOpen.
        if (key->modifiers() & Qt::ControlModifier) {
            if (!path.isEmpty()) runPath(path);
        } else if (!path.isEmpty() && !QFileInfo(path).isDir()) {
            handleFilterAction(path, classifyFile(path, importSuffixes));
        }
        return;
    default:
        return;
    }
}

QMenu* ProjectView::buildContextMenu()
{
    auto* menu = new QMenu(tr("File"), this);
    // Takes slots without parameters only, with icon 0 meaning no icon. refreshSelected and
    // openFolder have default arguments, which a member pointer does not carry, so their entries
    // go through lambdas instead.
    const auto add = [menu, this](const QString& text, int icon, void (ProjectView::*slot)()) {
        QAction* action = menu->addAction(text, this, slot);
        if (icon) action->setIcon(IconFactory::icon(IconFactory::IconId(icon)));
        return action;
    };
    const auto addFolder = [menu, this] {
        menu->addAction(IconFactory::icon(IconFactory::Addfolder), tr("&Add Folder"), this, [this] { openFolder(); });
    };
    // The current row can sit inside a collapsed folder, where the user does not see it. The walk
    // starts at the parent, so the row's own collapsed state does not count, and one collapsed
    // ancestor is enough. The menu then offers just the folder entry rather than acting on an
    // unseen row.
    QModelIndex up = currentIndex().parent();
    bool hidden = false;
    for (; up.isValid(); up = up.parent()) hidden = hidden || !isExpanded(up);
    if (!currentIndex().isValid() || hidden) {
        addFolder();
        return menu;
    }
    const QString path = currentPath();
    if (QFileInfo(path).isFile()) {
        // A file that opens as data or as a graph can be edited as text too.
        const auto addOpenAndEdit = [&](const QString& text, int icon, void (ProjectView::*slot)()) {
            add(text, icon, slot);
            menu->addSeparator();
            add(tr("&Edit File"), IconFactory::Pen, &ProjectView::openSelected);
            menu->addSeparator();
        };
        // This picks the entries for Enter's action. A program to run adds none, because the run
        // entry below is shared by all files and already covers it.
        switch (classifyFile(path, importSuffixes)) {
        case ProjectViewFilter::OpenAction:
            add(tr("&Open File\tEnter"), IconFactory::Open, &ProjectView::openSelected);
            break;
        case ProjectViewFilter::ImportAction:
            addOpenAndEdit(tr("&Import Data\tEnter"), IconFactory::DataImport, &ProjectView::importSelected);
            break;
        case ProjectViewFilter::GraphAction:
            addOpenAndEdit(tr("&Open Graph\tEnter"), IconFactory::Opengraph, &ProjectView::plotSelected);
            break;
        case ProjectViewFilter::RunAction: break;
        }
        add(tr("&Run\tCtrl+Enter"), IconFactory::Run, &ProjectView::runSelected);
        add(tr("&Add to Run List"), IconFactory::Plus55, &ProjectView::addSelectedToRunList);
        add(tr("&Delete File...\tDel"), IconFactory::Minus, &ProjectView::deleteSelected);
        add(tr("Rename..."), IconFactory::Rename, &ProjectView::renameSelected);
    } else {
        if (isProjectFolder(currentItem())) {
            add(tr("&Close Folder\tDel"), 0, &ProjectView::removeSelectedDir);
            menu->addSeparator();
        }
        menu->addAction(IconFactory::icon(IconFactory::Refresh), tr("R&efresh"), this, [this] { refreshSelected(); });
        add(tr("&Find in Folder"), IconFactory::Findinfolder, &ProjectView::findInSelected);
        add(tr("&Set to Working Directory"), 0, &ProjectView::setWorkingDirectoryToSelected);
    }
    menu->addSeparator();
    QAction* sync = add(tr("&Synchronize with Editor"), IconFactory::ProjectLinkicon, &ProjectView::toggleSync);
    QAction* filter = add(tr("Filter &ORVEX files"), IconFactory::ProjectFiltericon, &ProjectView::toggleFilter);
    for (QAction* toggle : {sync, filter}) {
        toggle->setIconVisibleInMenu(true);
        toggle->setCheckable(true);
    }
    // setChecked emits toggled, not triggered, and the entries are connected to triggered. Showing
    // the current state therefore does not call toggleSync or toggleFilter.
    sync->setChecked(syncEditor);
    filter->setChecked(filterSources);
    menu->addSeparator();
    addFolder();
    return menu;
}

void ProjectView::showContextMenu(const QPoint& position)
{
    // The position is in viewport coordinates. exec() blocks until the menu closes; the menu is a
    // child of the view, so without deleteLater each one shown would stay alive as long as the
    // view.
    QMenu* menu = buildContextMenu();
    menu->exec(viewport()->mapToGlobal(position));
    menu->deleteLater();
}

void ProjectView::deleteSelected()
{
    // The path is copied before the question is asked. The message box runs its own event loop, in
    // which a refresh may change the current row, and the file removed must be the one the user
    // was shown.
    const QString path = currentPath();
    if (path.isEmpty()) return;
    // QFileInfo::exists follows links, so a link whose target is gone reports false. The second
    // test lets such a link be deleted all the same.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        critical(this, tr("%1 does not exist").arg(path));
        return;
    }
    const auto answer = QMessageBox::warning(
        this, orvexTitle(),
        tr("The following file will be deleted permanently:\n\n%1\n\nThis action can not be undone. Are you sure?")
            .arg(path),
        QMessageBox::Yes | QMessageBox::No);
    // Closing the box without choosing counts as No.
    if (answer != QMessageBox::Yes) return;
    // QFile::remove unlinks the name itself: a link goes, never what it points to; a folder is refused.
    if (QFile::remove(path))
        emit fileDeleted(path);
    else
        critical(this, tr("%1 could not be deleted.").arg(path));
}

void ProjectView::renameSelected()
{
    const QString path = currentPath();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        critical(this, tr("%1 does not exist").arg(path));
        return;
    }
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Rename file"), tr("New name"), QLineEdit::Normal, info.fileName(), &ok);
    // Cancelling and clearing the name both end here without a message.
    if (!ok || name.isEmpty()) return;
    // The name must stay a plain one: with "../b.txt" the rename would move the file out of its
    // folder.
    if (leavesFolder(name)) {
        critical(this, tr("New file name cannot contain directory separators"));
        return;
    }
    const QString target = projectChildPath(info.path(), name);
    // Checked ahead of the rename so that a name already taken gets its own message. The unchanged
    // name is exempt, since there the existing target is the file itself.
    if (QFileInfo(target).exists() && target != path) {
        critical(this, tr("Cannot perform rename. Target file %1 exists").arg(target));
        return;
    }
    if (QFile::rename(path, target))
        emit fileRenamed(path, target);
    else
        critical(this, tr("Rename operation failed for %1.").arg(path));
}
