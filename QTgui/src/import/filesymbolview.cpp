// The preview table: set-up, the cell tool tips and the row height taken once from the model.
// Not the colours of the cells, which the preview model gives.
#include "import/filesymbolview.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

FileSymbolView::FileSymbolView(QWidget* parent) : QTableView(parent)
{
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

bool FileSymbolView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint at = help->pos() - QPoint(verticalHeader()->width(), horizontalHeader()->height());
        const QModelIndex index = indexAt(at);
        if (index.isValid() && index.row() != UNTIPPED_ROW)
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), this);
    }
    return QTableView::event(event);
}

void FileSymbolView::setModel(QAbstractItemModel* model) { QTableView::setModel(model); }

int FileSymbolView::sizeHintForRow(int) const
{
    if (rowHeight == -1 && model())
        rowHeight = model()->headerData(0, Qt::Vertical, Qt::SizeHintRole).toSize().height();
    return rowHeight;
}
