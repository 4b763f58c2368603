// The date format dialog: an editable list of ready-made formats with their samples, a live
// sample of the typed format, and a reference of every specifier filtered by category.
// Not the interpreter's date formatter, which writes every sample.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QTreeView>
#include <QVector>

#include "data/metadatasettingsdialog.h"

class QComboBox;
class QLabel;

class DateFormatModel : public QAbstractTableModel
{
public:
    explicit DateFormatModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QDateTime sampleDateTime() const { return sample; }

private:
    QDateTime sample;
    QStringList formats;
};

class DateFormatHelpModel : public QAbstractTableModel
{
public:
    static constexpr int CategoriesRole = Qt::UserRole + 1;
    struct Specifier {
        QString specifier;
        QString description;
        int categories;
    };

    explicit DateFormatHelpModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QDateTime sample;
    QVector<Specifier> specifiers;
};

class DateFormatHelpSortFilterProxyModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    int categoryMask = 4095; // every category

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class DateFormatView : public QTreeView
{
public:
    explicit DateFormatView(QWidget* parent = nullptr);
    QDateTime sampleDateTime() const { return formats->sampleDateTime(); }

private:
    DateFormatModel* formats;
};

class DateFormatHelpView : public QTreeView
{
public:
    explicit DateFormatHelpView(QWidget* parent = nullptr);
    void setCategoryFilter(int mask);
    DateFormatHelpSortFilterProxyModel* filterModel() const { return proxy; }

private:
    DateFormatHelpSortFilterProxyModel* proxy;
};

class DateFormatDialog : public AbstractMetadataSettingsDialog<DateFormatDialog>
{
    Q_OBJECT
public:
    explicit DateFormatDialog(const QString& format = QString(), QWidget* parent = nullptr);

    QString dateFormat() const;
    void useDisplayLabels();
    QLayout* createBodyLayout();

    QComboBox* formatCombo = nullptr;
    DateFormatView* formatView = nullptr;
    QLabel* sampleLabel = nullptr;
    QLabel* formatLabel = nullptr;
    QLabel* sampleCaption = nullptr;
    QComboBox* categoryCombo = nullptr;
    DateFormatHelpView* helpView = nullptr;

private:
    void buildFormatRow();
    void buildReference();
};
