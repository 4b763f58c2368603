// The view of the filter rows and its four delegates, which keep in-place editors open: the add or
// remove button, the Variable list, the Operation list and the value editor.
// Not the filter rows model, which holds the conditions.
#pragma once

#include <QAbstractListModel>
#include <QItemSelection>
#include <QStyledItemDelegate>
#include <QTableView>

class FilterDataModel;

class FilterDataView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int BUTTON_COLUMN_WIDTH = 30; // the add/remove button's column, fixed

    explicit FilterDataView(QWidget* parent = nullptr);
    void setModel(QAbstractItemModel* model) override;
    // Widens the columns to their editors; the first fit widens the view to the entry row's, and
    // later rows and conditions scroll in the view rather than widen it and the pane.
    void fitEditors();

protected slots:
    void onSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void setModelSelection(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command);

private:
    bool minimumFixed = false;
};

// The column names for the Variable editor.
class FilterDataVariableSelectModel : public QAbstractListModel
{
public:
    explicit FilterDataVariableSelectModel(FilterDataModel* model, QObject* parent = nullptr)
        : QAbstractListModel(parent), model(model) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    FilterDataModel* model;
};

// The shared base: the view is the parent; editors commit and close on their own signal.
class FilterDataDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Commits the sending editor, then closes it (a persistent editor stays).
    void commitAndClose();

protected:
    QAbstractItemView* view() const { return qobject_cast<QAbstractItemView*>(parent()); }
    FilterDataModel* filterModel() const;
    void openEditorOn(const QModelIndex& index) const;
};

class FilterDataAddRemoveDelegate : public FilterDataDelegate
{
    Q_OBJECT
public:
    using FilterDataDelegate::FilterDataDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget*, const QModelIndex&) const override {}
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
};

class FilterDataVariableSelectDelegate : public FilterDataDelegate
{
    Q_OBJECT
public:
    using FilterDataDelegate::FilterDataDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class FilterDataOperationEditDelegate : public FilterDataDelegate
{
    Q_OBJECT
public:
    using FilterDataDelegate::FilterDataDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class FilterDataValueEditDelegate : public FilterDataOperationEditDelegate
{
    Q_OBJECT
public:
    using FilterDataOperationEditDelegate::FilterDataOperationEditDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};
