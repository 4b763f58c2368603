// Clipped-text tool tips. Not the views that install the filter.
#include "symbols/qtooltipper.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

// Answers tool tip events in an item view's viewport: it shows the cell's tip when the text is at
// least as wide as the cell, and otherwise hides it.
bool QToolTipper::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
    if (!view) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view->indexAt(help->pos());
    // Over empty space the event passes on, so the view's own handling still runs.
    if (!index.isValid()) return false;
    const QString text = view->model()->data(index, Qt::DisplayRole).toString();
    const QString tip = view->model()->data(index, Qt::ToolTipRole).toString();
    const int width = QFontMetrics(view->font()).horizontalAdvance(text);
    const QRect rect = view->visualRect(index);
    if (width >= rect.width() && !tip.isEmpty()) QToolTip::showText(help->globalPos(), tip, view, rect);
    else QToolTip::hideText();
    return true;
}
