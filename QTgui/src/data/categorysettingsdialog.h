// The category mapping dialog: a column's codes, labels and new labels, with renames, moves that
// keep the codes in place, a label filter, and the check of the mapping against the column's data.
// Not the statements that apply the edited map.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "data/metadatasettingsdialog.h"
#include "symbols/categorydefinitions.h"

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class AbstractSymbolModel;

class CategorySettingsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Cell { KeyCell = 0, LabelCell = 1, RenamedCell = 2 };

    explicit CategorySettingsModel(const CategoryDefinitions& map, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The categories move; the codes stay with the positions (newCode records them).
    bool moveRows(const QModelIndex& sourceParent, int sourceRow, int count, const QModelIndex& destinationParent,
                  int destinationRow) override;

    CategoryDefinitions categoryMap() const { return map; }
    void setCategoryMap(const CategoryDefinitions& newMap);

private:
    bool labelTaken(const QString& text) const;
    void shiftUp(int row, int n, int d);
    void shiftDown(int row, int n, int d);

    CategoryDefinitions map;
};

// After a new label and Return the cursor is on the next row's same cell.
class CategorySettingsView : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};

class CategorySettingsDialog : public AbstractMetadataSettingsDialog<CategorySettingsDialog>
{
    Q_OBJECT
public:
    explicit CategorySettingsDialog(const CategoryDefinitions& map, QWidget* parent = nullptr);
    CategorySettingsDialog(AbstractSymbolModel* model, int column, QWidget* parent = nullptr);

    CategoryDefinitions categoryMap() const { return mappingModel->categoryMap(); }
    QLayout* createBodyLayout();

    CategorySettingsView* mappingView = nullptr;
    CategorySettingsModel* mappingModel = nullptr;
    QSortFilterProxyModel* labelFilterProxy = nullptr;
    QLabel* countLabel = nullptr;
    QLineEdit* labelFilterEdit = nullptr;
    QPushButton* checkSymbolButton = nullptr;
    AbstractSymbolModel* sourceModel = nullptr;
    int sourceColumn = -1;

public slots:
    void checkSymbol();
    void moveSelectionToTop();
    void moveSelectionUp();
    void moveSelectionDown();
    void moveSelectionToBottom();

private:
    void finish(const CategoryDefinitions& map);
    QList<int> selectedRows() const;
    void moveSelection(int (*destination)(int first, int last, int n, int rows));
    QLayout* buttonRow();
};
