// The rows a filtered data tab shows as passing, for the tests of the main window's Data page.
#pragma once

#include <QAbstractItemModel>
#include <QApplication>
#include <QList>
#include <QPalette>

#include "data/orvexsymbolwindow.h"
#include "symbols/orvextableview.h"

// The ids (column 0) of the rows the tab shows as passing its filter: those shown, less the greyed ones.
inline QList<int> passingIds(OrvexSymbolWindow* shown)
{
    const QAbstractItemModel* rows = shown->tableView()->model();
    const QVariant grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    QList<int> ids;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex cell = rows->index(r, 0);
        if (cell.data(Qt::ForegroundRole) != grey) ids << cell.data(Qt::EditRole).toInt();
    }
    return ids;
}
