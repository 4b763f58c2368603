// The side list's settings. Not its model.
#include "editor/margintree.h"

#include <QHeaderView>

MarginTree::MarginTree(QWidget* parent) : QTreeView(parent)
{
    setIndentation(0);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void MarginTree::setMarginModel(QAbstractItemModel* model)
{
    setModel(model);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
}
