// The installed packages table: conda's list as a four-column model, the package table view of both
// package windows, and their search filter. Not the windows: they fill the model and act on rows.
#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QSortFilterProxyModel>
#include <QTableView>

class QAction;
class QJsonObject;
class QToolBar;

// The display text of a cell, "" for none; the windows read names and versions with it.
QString modelDisplayData(const QAbstractItemModel* model, int row, int column);
// "version-build_number" of a conda package object.
QString installedVersionText(const QJsonObject& package);
// A tool tip showing text as plain text, whatever markup it holds.
QString plainToolTip(const QString& text);
// The horizontal header of a four-column package table: the translated name of the section.
QVariant packageHeaderData(const char* const (&headers)[4], const char* context, int section,
                           Qt::Orientation orientation, int role);
// A vertical tool bar of 16 by 16 icons, icons only, with the actions in order.
QToolBar* packageToolColumn(const QList<QAction*>& actions);

class InstalledPackagesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, VersionColumn = 1, LatestColumn = 2, ChannelColumn = 3, ColumnCount = 4 };

    explicit InstalledPackagesModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void setPackages(const QJsonArray& packages);
    const QJsonArray& packages() const { return packages_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QJsonArray packages_;
};

class InstalledPackagesView : public QTableView
{
    Q_OBJECT
public:
    explicit InstalledPackagesView(QWidget* parent = nullptr);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    void selected(const QModelIndex& index);

protected slots:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
};

class PackageFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit PackageFilterProxyModel(QObject* parent = nullptr);
    // The search field's text, matched literally and without case; "" shows every row.
    void setSearchText(const QString& text);
};
