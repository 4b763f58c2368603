// The preview table of an import dialog: read-only, single selection, one cached row height, and
// a tool tip with the full text of a cell (the second row, the column types, gets none).
// Not the model it shows nor the dialog around it.
#pragma once

#include <QTableView>

class FileSymbolView : public QTableView
{
    Q_OBJECT
public:
    explicit FileSymbolView(QWidget* parent = nullptr);

    bool event(QEvent* event) override;
    int sizeHintForRow(int row) const override;

signals:
    void columnTypeChanged(int col);

public slots:
    void setModel(QAbstractItemModel* model) override;

private:
    // The row without a tool tip.
    static constexpr int UNTIPPED_ROW = 1;
    mutable int rowHeight = -1; // fetched once from the model's first vertical header section
};
