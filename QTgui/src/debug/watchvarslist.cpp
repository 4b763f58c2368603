// The watch list's columns and its drop handling. Not the watch menu (debugpage.cpp).
#include "debug/watchvarslist.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

WatchVarsList::WatchVarsList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels({tr("Name"), tr("Value"), tr("Size"), tr("Type")});
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setDropIndicatorShown(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

void WatchVarsList::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        QTreeWidget::dragEnterEvent(event);
}

void WatchVarsList::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        QTreeWidget::dragMoveEvent(event);
}

void WatchVarsList::dropEvent(QDropEvent* event)
{
    if (event->mimeData()->hasText()) {
        emit requestWatch(event->mimeData()->text());
        event->acceptProposedAction();
    }
    QTreeWidget::dropEvent(event);
}
