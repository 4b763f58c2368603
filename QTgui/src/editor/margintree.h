// The side list of one kind of margin mark: a flat tree view of whole selectable rows.
// Not the marks (marginmodel.h) nor their markers in the documents (marginmanager.h).
#pragma once

#include <QTreeView>

class MarginTree : public QTreeView
{
public:
    explicit MarginTree(QWidget* parent = nullptr);

    QModelIndexList selectedIndexes() const override { return QTreeView::selectedIndexes(); }
    // The model shown, with the File column stretched.
    void setMarginModel(QAbstractItemModel* model);
};
