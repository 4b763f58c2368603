// The editor page's library tool dock: the tree of library files with their sources and symbols, the
// folders in use and the row that creates a library, rebuilt from the library tool and opening what a
// row names. Not the library tool itself (ovlibutil.h), which reads the libraries and runs every change.
#include "editor/page/editorwindow.h"

#include "common/guiutils.h"
#include "editor/document/sourcedocument.h"
#include "execution/commandaction.h"
#include "icons/iconfactory.h"
#include "libtool/ovlibutil.h"
#include "pages/htmldelegate.h"
#include "pages/opmainwindow.h"
#include "pages/ovdockwidget.h"

#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSignalMapper>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>

namespace {

constexpr int ROW_BUTTON_HEIGHT = 24; // the tool buttons of column 1 keep the rows at one height
constexpr int FIRST_LIBRARY_ROW = 2;  // " Create Library" and " Paths" sort first by their leading blank
// Set on symbol rows alone, so a valid value here tells a symbol from a library or source row,
// whose names share Qt::UserRole.
constexpr int LINE_ROLE = Qt::UserRole + 1;

const QLatin1String LIBRARY_SUFFIX(".lcg");
const QLatin1String BOLD_OPEN("<b>");
const QLatin1String BOLD_CLOSE("</b>");

QString busyText() { return EditorWindow::tr("This functionality is not available during program execution"); }

// The name is a library's path, or a source as its library lists it. Symbol rows carry their
// source's name. An empty result, also given for a null item, marks a row that stands for no file:
// the create row and everything under " Paths".
QString rowName(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); }

// Compares text without touching the disk, ignoring case on every platform. On Windows
// "C:\Lib\A.lcg" equals "c:/lib/a.lcg"; a relative path does not equal its absolute form.
bool samePath(const QString& a, const QString& b)
{
    return QDir::fromNativeSeparators(a).compare(QDir::fromNativeSeparators(b), Qt::CaseInsensitive) == 0;
}

// The last two components of a folder, behind "..." when more folders stand above them.
QString shortPathLabel(const QString& path)
{
    const QString absolute = QDir(path).absolutePath();
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With "/home/u/src" there are three parts and the label is ".../u/src"; "/usr/lib" has two
    // and is shown whole.
    if (parts.size() < 3)
        return nativeFilePath(absolute);
    const QChar sep = QDir::separator();
    return QStringLiteral("...") + sep + parts.at(parts.size() - 2) + sep + parts.last();
}

// Sets no Qt::UserRole name, which keeps folder rows from being opened, removed or remembered as
// expanded. The tooltip gives the full path that the label shortens.
QTreeWidgetItem* addFolderRow(QTreeWidgetItem* parent, const QString& folder)
{
    auto* row = new QTreeWidgetItem(parent, QStringList(shortPathLabel(folder)));
    row->setToolTip(0, nativeFilePath(QDir(folder).absolutePath()));
    return row;
}

// A column-1 cell of one auto-raise button, aligned right and to the top.
QToolButton* addRowButton(QTreeWidget* tree, QTreeWidgetItem* item, IconFactory::IconId icon)
{
    auto* cell = new QWidget;
    cell->setFixedHeight(ROW_BUTTON_HEIGHT);
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignTop);
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(IconFactory::icon(icon));
    layout->addWidget(button, 0, Qt::AlignRight);
    // The item must already be in the tree, since the tree finds the cell by the item's index. The
    // tree takes ownership of the cell, and the button goes with it.
    tree->setItemWidget(item, 1, cell);
    return button;
}

// A source row as the library lists it: found, found only in the working directory, or missing.
QTreeWidgetItem* createSourceItem(const QString& listed)
{
    auto* item = new QTreeWidgetItem;
    // Stored as listed, not resolved: the library tool gets this name back on removal, and a
    // double click resolves it afresh.
    item->setData(0, Qt::UserRole, listed);
    const QString resolved = CommandAction::instance()->resolveFilePath(listed);
    if (resolved.isEmpty()) {
        item->setText(0, QStringLiteral("<img src=\":/images/statuserror.png\">&nbsp;<font color=\"red\">") + listed +
                             QStringLiteral("</font>"));
        item->setToolTip(0, EditorWindow::tr("File not found in source path"));
        return item;
    }
    const QFileInfo info(resolved);
    // The warning is for a file that sits in the working directory without being listed by its
    // full path. With working directory /w, "a.src" resolved to /w/a.src gets the warning, while
    // "/w/a.src" or a file found in /s gets a plain row.
    if (info.absolutePath() != QDir::currentPath() || samePath(listed, info.absoluteFilePath())) {
        item->setText(0, info.fileName());
        item->setToolTip(0, nativeFilePath(resolved));
    } else {
        item->setText(0, QStringLiteral("<img src=\":/images/statuswarning.png\">&nbsp;") + listed);
        item->setToolTip(0, EditorWindow::tr("File only found in current working directory"));
    }
    return item;
}

// A row the context menu may remove: a source under a library, both named.
bool removableSourceRow(const QTreeWidgetItem* item)
{
    // The parent must be top level, which rules out symbols (their parent is a source) and folder
    // rows. The groups under " Paths" pass that test but fail on the parent's empty name.
    const QTreeWidgetItem* parent = item->parent();
    return parent && !parent->parent() && !rowName(parent).isEmpty() && !rowName(item).isEmpty();
}

} // namespace

// Needs winPage and bookmarkDock_ to exist, as the new dock is tabbed onto the latter. The two
// fixed rows are added first, so they hold indexes 0 and 1 before any library row comes in.
void EditorWindow::buildLibraryDock()
{
    libTool = OVLibUtil::instance();
    libraryTree_ = new QTreeWidget;
    QTreeWidget* tree = libraryTree_;
    tree->setHeaderHidden(true);
    // A double click opens the row's file, so it must not also toggle the row.
    tree->setExpandsOnDoubleClick(false);
    tree->setColumnCount(2);
    tree->header()->setSortIndicator(0, Qt::AscendingOrder);
    // Row texts hold markup, such as bold names and status images, which the default delegate
    // would show as raw tags.
    tree->setItemDelegate(new HtmlDelegate(QString(), tree));
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    libraryDock_ = new OVDockWidget(tr("Library Tool"));
    libraryDock_->setObjectName(QStringLiteral("srcDock"));
    libraryDock_->setWidget(tree);
    winPage->addDockWidget(Qt::LeftDockWidgetArea, libraryDock_);
    winPage->tabifyDockWidget(bookmarkDock_, libraryDock_);

    auto* create = new QTreeWidgetItem(tree, QStringList(QStringLiteral(" Create Library")));
    for (int column = 0; column < 2; ++column) {
        create->setToolTip(column, tr("Create new library"));
        create->setStatusTip(column, tr("Create new library"));
    }
    connect(addRowButton(tree, create, IconFactory::Plus56), &QToolButton::clicked, this,
            &EditorWindow::addNewLibrary);
    // Must be created before updateLibraryPaths(), which fills this row's children.
    pathsItem = new QTreeWidgetItem(tree, QStringList(QStringLiteral(" Paths")));
    updateLibraryPaths();

    // One mapper serves the buttons of all library rows. It carries the library's path rather than
    // its item, because items are replaced whenever a library is rebuilt.
    libMenuMapper = new QSignalMapper(this);
    connect(libMenuMapper, &QSignalMapper::mappedString, libTool, [this](const QString& library) {
        libTool->requestContextMenu(library);
    });
    connect(tree, &QTreeWidget::itemExpanded, this, &EditorWindow::changeSymItemExpanded);
    connect(tree, &QTreeWidget::itemCollapsed, this, &EditorWindow::changeSymItemCollapsed);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &EditorWindow::openOrvexSourceFile);
    connect(tree, &QWidget::customContextMenuRequested, this, &EditorWindow::showLibToolContextMenu);
    connect(libTool, &OVLibUtil::requestLibraryRefresh, this, &EditorWindow::updateSpecificLibrary);
    connect(libTool, &OVLibUtil::requestLibraryRemoval, this, &EditorWindow::removeSpecificLibrary);
    connect(libTool, &OVLibUtil::requestFileRefresh, this, &EditorWindow::refreshOpenFile);
    connect(libTool, &OVLibUtil::libraryPathsUpdated, this, &EditorWindow::updateLibraryPaths);
}

// Returns -1 for a library without a row. The search skips the fixed rows, whose empty names would
// match an empty path. The index holds only until the tree is next changed or sorted.
int EditorWindow::libraryItemIndex(const QString& file) const
{
    for (int i = FIRST_LIBRARY_ROW; i < libraryTree_->topLevelItemCount(); ++i)
        if (samePath(rowName(libraryTree_->topLevelItem(i)), file))
            return i;
    return -1;
}

void EditorWindow::populateSourceTree(bool forceRefresh)
{
    if (!libTool->refreshLibraries(forceRefresh))
        return;
    // Drops rows whose library file is gone from disk. Going backwards keeps the indexes still to
    // be visited valid after a removal.
    for (int i = libraryTree_->topLevelItemCount() - 1; i >= FIRST_LIBRARY_ROW; --i)
        if (!QFileInfo(rowName(libraryTree_->topLevelItem(i))).isFile())
            delete libraryTree_->takeTopLevelItem(i);
    libraryTree_->setUpdatesEnabled(false);
    // With sorting on, each added row would be sorted in at once; here the tree is sorted a single
    // time after the loop.
    libraryTree_->setSortingEnabled(false);
    // Passes false because the libraries were refreshed above; true would refresh them again for
    // every library.
    for (const QString& library : libTool->libraryFiles())
        updateSpecificLibrary(library, false);
    libraryTree_->sortByColumn(0, Qt::AscendingOrder);
    libraryTree_->setSortingEnabled(true);
    libraryTree_->setUpdatesEnabled(true);
}

// Builds the row with its sources and their symbols detached from any tree. The caller must add it
// before giving it a button, a selection or an expansion, and owns it until then.
QTreeWidgetItem* EditorWindow::createLibraryItem(const QString& library) const
{
    const QString name = QFileInfo(library).fileName();
    auto* item = new QTreeWidgetItem;
    item->setText(0, libTool->isLibraryLoaded(library) ? BOLD_OPEN + name + BOLD_CLOSE : name);
    item->setData(0, Qt::UserRole, library);
    item->setToolTip(0, library);
    for (const QString& source : libTool->librarySources(library)) {
        QTreeWidgetItem* sourceItem = createSourceItem(source);
        for (const LibrarySymbol& symbol : libTool->sourceSymbols(library, source)) {
            auto* symbolItem = new QTreeWidgetItem(sourceItem, QStringList(symbol.name));
            // The symbol row takes its source's name, so a double click opens that source and then
            // goes to the stored line.
            symbolItem->setData(0, Qt::UserRole, source);
            symbolItem->setData(0, LINE_ROLE, int(symbol.number));
            symbolItem->setToolTip(0, symbol.name);
        }
        item->addChild(sourceItem);
    }
    return item;
}

// Rows are expanded once in the tree: a detached row keeps no expansion.
void EditorWindow::expandMarkedItems(QTreeWidgetItem* library)
{
    // Marks are kept by name, not by item, so they outlast the deletion of a library's old row. A
    // name without a mark yields false and stays collapsed.
    for (int i = 0; i < library->childCount(); ++i)
        if (expandedLibItems.value(rowName(library->child(i))))
            library->child(i)->setExpanded(true);
    if (expandedLibItems.value(rowName(library)))
        library->setExpanded(true);
}

// Replaces the library's row with a freshly built one, or adds a row if it has none. The new row
// ends up as the sole selection.
void EditorWindow::updateSpecificLibrary(const QString& library, bool forceUpdate)
{
    if (forceUpdate)
        libTool->refreshLibraries(true);
    const int index = libraryItemIndex(library);
    if (index >= 0) {
        QTreeWidgetItem* existing = libraryTree_->topLevelItem(index);
        // A library that is not loaded keeps its row and children, and just loses the bold. With
        // forceUpdate it is rebuilt like a loaded one.
        if (!libTool->isLibraryLoaded(library) && !forceUpdate) {
            const QString text = existing->text(0);
            if (text.startsWith(BOLD_OPEN))
                existing->setText(0, text.mid(BOLD_OPEN.size(), text.size() - BOLD_OPEN.size() - BOLD_CLOSE.size()));
            return;
        }
        delete libraryTree_->takeTopLevelItem(index);
    }
    QTreeWidgetItem* item = createLibraryItem(library);
    // Comes before the button, the selection and the expansion, which all need an item that is in
    // the tree.
    libraryTree_->addTopLevelItem(item);
    QToolButton* menu = addRowButton(libraryTree_, item, IconFactory::Settings);
    connect(menu, &QToolButton::clicked, libMenuMapper, qOverload<>(&QSignalMapper::map));
    libMenuMapper->setMapping(menu, library);
    libraryTree_->clearSelection();
    item->setSelected(true);
    expandMarkedItems(item);
}

void EditorWindow::removeSpecificLibrary(const QString& library)
{
    const int index = libraryItemIndex(library);
    // Taking an item out of the tree hands over its ownership, hence the delete. A library without
    // a row is ignored.
    if (index >= 0)
        delete libraryTree_->takeTopLevelItem(index);
}

void EditorWindow::updateLibraryPaths()
{
    // takeChildren() only detaches the rows, so they have to be deleted here.
    qDeleteAll(pathsItem->takeChildren());
    auto* lib = new QTreeWidgetItem(pathsItem, QStringList(QStringLiteral(" Lib")));
    addFolderRow(lib, libTool->libraryDirectory());
    auto* extra = new QTreeWidgetItem(pathsItem, QStringList(QStringLiteral("Extra Libs")));
    for (const QString& folder : libTool->extraLibraryPaths())
        addFolderRow(extra, folder);
    auto* sources = new QTreeWidgetItem(pathsItem, QStringList(QStringLiteral("Sources")));
    for (const QString& folder : libTool->sourcePaths())
        addFolderRow(sources, folder);
    for (QTreeWidgetItem* group : {lib, extra, sources})
        group->setExpanded(true);
}

void EditorWindow::addNewLibrary()
{
    if (!libTool->isIdle()) {
        QToolTip::showText(QCursor::pos(), busyText());
        return;
    }
    QString name = QFileDialog::getSaveFileName(winPage, tr("Create Library"), libTool->libraryDirectory(),
                                                tr("ORVEX Library (*.lcg)"));
    if (name.isEmpty())
        return;
    // "foo" becomes "foo.lcg", while "foo.LCG" stays as typed. This must precede the row search,
    // which compares full file names.
    if (!name.endsWith(LIBRARY_SUFFIX, Qt::CaseInsensitive))
        name += LIBRARY_SUFFIX;
    if (libraryItemIndex(name) >= 0)
        libTool->deleteLibrary(name, false); // its row goes with the file
    libTool->createLibrary(name);
}

// Works on the selection, not on the row under the cursor. A single library row gets the library
// tool's own menu; otherwise every selected row must be a source, or no menu appears.
void EditorWindow::showLibToolContextMenu(const QPoint& pos)
{
    const QList<QTreeWidgetItem*> selected = libraryTree_->selectedItems();
    if (selected.isEmpty())
        return;
    // indexOfTopLevelItem() gives -1 for a child row, so a lone source fails this test and goes on
    // to the Remove menu.
    if (selected.size() == 1 && libraryTree_->indexOfTopLevelItem(selected.first()) >= FIRST_LIBRARY_ROW) {
        libTool->requestContextMenu(rowName(selected.first()), true);
        return;
    }
    for (const QTreeWidgetItem* item : selected)
        if (!removableSourceRow(item))
            return; // the path rows and symbols name no source of a library
    QMenu menu;
    QAction* remove = menu.addAction(IconFactory::icon(IconFactory::Minus), tr("&Remove"), this,
                                     &EditorWindow::removeLibrarySources);
    remove->setEnabled(libTool->isIdle());
    menu.exec(libraryTree_->mapToGlobal(pos));
}

// Passes each source as "library|source", for example "/l/a.lcg|b.src". The entries are plain text
// gathered before the call, so no item pointer is used after it.
void EditorWindow::removeLibrarySources()
{
    QStringList entries;
    for (const QTreeWidgetItem* item : libraryTree_->selectedItems())
        if (removableSourceRow(item))
            entries << rowName(item->parent()) + QLatin1Char('|') + rowName(item);
    if (!entries.isEmpty())
        libTool->removeSources(entries);
}

// Remembers the row by name for expandMarkedItems(). Unnamed rows are skipped, as they would all
// share the empty key.
void EditorWindow::changeSymItemExpanded(QTreeWidgetItem* item)
{
    const QString key = rowName(item);
    if (!key.isEmpty())
        expandedLibItems[key] = true;
}

void EditorWindow::changeSymItemCollapsed(QTreeWidgetItem* item)
{
    const QString key = rowName(item);
    if (!key.isEmpty() && !expandedLibItems.isEmpty())
        expandedLibItems.remove(key);
}

void EditorWindow::openOrvexSourceFile(QTreeWidgetItem* item, int)
{
    const QString name = rowName(item);
    if (name.isEmpty())
        return;
    const QString path = CommandAction::instance()->resolveFilePath(name);
    // Valid for a symbol row alone; library and source rows open without moving the cursor.
    const QVariant line = item->data(0, LINE_ROLE);
    // Has to be set before open(), which is what brings up the document's first position.
    if (line.isValid())
        navSuppressed = true; // the freshly opened document's first position is not a place to go back to
    if (open(path, true) && line.isValid())
        if (SourceDocument* view = activeDocument(false))
            view->goToLine(line.toInt());
}

void EditorWindow::openLibrarySymbol(const QString& name)
{
    if (name.isEmpty())
        return;
    // Matches the whole text of column 0 at any depth, ignoring case. The first match wins,
    // whatever kind of row it is.
    const QList<QTreeWidgetItem*> found =
        libraryTree_->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return;
    libraryTree_->clearSelection();
    libraryTree_->setCurrentItem(found.first());
    openOrvexSourceFile(found.first());
}
