// The installed packages model, the package table and the search filter.
// Not conda: the model only shows the array the window hands it.
#include "packages/windows/installedpackagesmodel.h"

#include "symbols/qtooltipper.h"

#include <QCoreApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QJsonObject>
#include <QToolBar>

namespace {

// Presents an array of JSON package objects as a read-only table of four columns and filters it by
// name. A new array replaces all rows in one model reset, and each cell is then worked out from
// its row's object whenever a view asks, with nothing cached. The view reports a new selection as
// a single index, and the free functions supply the texts, header and tool bar that go with such a
// table. The header names stand in the order of the Column enum, whose values index them.
const char* const kHeaders[] = {QT_TRANSLATE_NOOP("InstalledPackagesModel", "Name"),
                                QT_TRANSLATE_NOOP("InstalledPackagesModel", "Version"),
                                QT_TRANSLATE_NOOP("InstalledPackagesModel", "Latest Version"),
                                QT_TRANSLATE_NOOP("InstalledPackagesModel", "Channel")};

// Compares text, not version order: any non-empty latest version that differs counts.
// "latest_version" must therefore have the version-build form; "1.2.0-1" against an installed
// "1.2.0-0" is an update, an equal text is not.
bool hasUpdate(const QJsonObject& package)
{
    const QString latest = package.value(QStringLiteral("latest_version")).toString();
    return !latest.isEmpty() && latest != installedVersionText(package);
}

QString cellText(const QJsonObject& package, int column)
{
    switch (column) {
    case InstalledPackagesModel::NameColumn: return package.value(QStringLiteral("name")).toString();
    case InstalledPackagesModel::VersionColumn: return installedVersionText(package);
    case InstalledPackagesModel::LatestColumn: return package.value(QStringLiteral("latest_version")).toString();
    // The channel column, and any column number without a case of its own.
    default: return package.value(QStringLiteral("base_url")).toString();
    }
}

} // namespace

QString modelDisplayData(const QAbstractItemModel* model, int row, int column)
{
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

// Version "1.26.4" with build number 3 gives "1.26.4-3". A missing build number reads as 0, so the
// text always has its dash and number.
QString installedVersionText(const QJsonObject& package)
{
    return QStringLiteral("%1-%2").arg(package.value(QStringLiteral("version")).toString(),
                                       QString::number(package.value(QStringLiteral("build_number")).toInt()));
}

// The <qt> tag makes Qt treat the text as rich text without guessing, and the escaping then shows
// a "<b>" in it literally. Empty text stays empty, so no tag is wrapped around nothing.
QString plainToolTip(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<qt>%1</qt>").arg(text.toHtmlEscaped());
}

QVariant packageHeaderData(const char* const (&headers)[4], const char* context, int section,
                           Qt::Orientation orientation, int role)
{
    // The bounds check comes before the array is indexed; the parameter's type fixes its size at
    // four.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 4)
        return {};
    // Translated on each call, since the table only marks its texts. The context must equal the
    // one given in QT_TRANSLATE_NOOP, or the lookup finds no translation.
    return QCoreApplication::translate(context, headers[section]);
}

// The bar has no parent yet, so the caller must put it in a layout. It does not own the actions.
QToolBar* packageToolColumn(const QList<QAction*>& actions)
{
    constexpr int kIconSize = 16;
    auto* bar = new QToolBar;
    bar->setOrientation(Qt::Vertical);
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addActions(actions);
    return bar;
}

void InstalledPackagesModel::setPackages(const QJsonArray& packages)
{
    // A reset makes attached views drop their selection, and indexes taken earlier are no longer
    // valid.
    beginResetModel();
    packages_ = packages;
    endResetModel();
}

int InstalledPackagesModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : packages_.size();
}

int InstalledPackagesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant InstalledPackagesModel::data(const QModelIndex& index, int role) const
{
    // An array entry that is not an object keeps its row but shows blank, so row numbers stay
    // equal to array positions.
    if (!index.isValid() || !packages_.at(index.row()).isObject())
        return {};
    const QJsonObject package = packages_.at(index.row()).toObject();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return cellText(package, column);
    case Qt::ToolTipRole: return plainToolTip(cellText(package, column));
    case Qt::TextAlignmentRole:
        if (column == VersionColumn || column == LatestColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        // Bold marks only the latest version's cell, while the background below tints the entire
        // row.
        if (column == LatestColumn && hasUpdate(package)) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        if (hasUpdate(package))
            return QColor::fromRgbF(0, 128 / 255.0, 0, 0.1);
        return {};
    default: return {};
    }
}

QVariant InstalledPackagesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return packageHeaderData(kHeaders, "InstalledPackagesModel", section, orientation, role);
}

InstalledPackagesView::InstalledPackagesView(QWidget* parent) : QTableView(parent)
{
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setHorizontalScrollMode(ScrollPerPixel);
    horizontalHeader()->setStretchLastSection(true);
    // Mouse and tool tip events of an item view arrive at its viewport, so the filter sits there;
    // the viewport is also its parent and deletes it.
    viewport()->installEventFilter(new QToolTipper(viewport()));
}

void InstalledPackagesView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // Requests with the default hint are dropped, so code that wants to scroll must pass another
    // one, such as PositionAtCenter.
    if (hint != EnsureVisible) // the table never follows the current row by itself
        QTableView::scrollTo(index, hint);
}

void InstalledPackagesView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // `selected` holds only what was newly selected, so clearing the selection emits nothing. The
    // signal needs `this->` because the parameter hides its name. The index belongs to the view's
    // own model and must be mapped if that is a proxy.
    if (!selected.indexes().isEmpty())
        emit this->selected(selected.indexes().first());
}

PackageFilterProxyModel::PackageFilterProxyModel(QObject* parent) : QSortFilterProxyModel(parent)
{
    setFilterKeyColumn(InstalledPackagesModel::NameColumn);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void PackageFilterProxyModel::setSearchText(const QString& text)
{
    // Escaping makes "c++" match those three characters instead of being read as a pattern. The
    // expression is not anchored, so the text may stand anywhere in the name.
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
}
