// The two panels of a filtered table: the column list with its type-to-filter line, and the
// filter rows with the "Live Preview" and "Hide Filtered Rows/Columns" switches.
// Not the engine that evaluates the filters.
#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QSortFilterProxyModel;
class FilterDataModel;
class FilterDataView;
class SymbolFilterModel;
class SymbolFilterView;

class SymbolFilter : public QWidget
{
    Q_OBJECT
public:
    explicit SymbolFilter(SymbolFilterModel* model, QWidget* parent = nullptr);
    SymbolFilterView* view() const { return view_; }
    QLineEdit* filterLine() const { return line; }
    QSortFilterProxyModel* textFilterModel() const { return textProxy; }

private:
    SymbolFilterView* view_;
    SymbolFilterModel* model;
    QSortFilterProxyModel* textProxy;
    QLineEdit* line;
};

class SymbolFilterDataFilter : public QWidget
{
    Q_OBJECT
public:
    explicit SymbolFilterDataFilter(SymbolFilterModel* model, QWidget* parent = nullptr);

    bool isEmpty() const;
    FilterDataModel* filterModel() const { return filterModel_; }
    QCheckBox* livePreviewBox() const { return livePreview; }
    QCheckBox* hideFilteredBox() const { return hideFiltered; }
    FilterDataView* view() const { return view_; }

signals:
    void filtersModified(int column = -1);
    void livePreviewModified(bool on);
    void hideFilteredModified(bool on);

public slots:
    void clear();

private slots:
    void onLivePreviewToggled(bool on);
    void onHideFilteredToggled(bool on);

private:
    SymbolFilterModel* symbolFilterModel;
    FilterDataModel* filterModel_;
    QCheckBox* livePreview;
    QCheckBox* hideFiltered;
    FilterDataView* view_;
};
