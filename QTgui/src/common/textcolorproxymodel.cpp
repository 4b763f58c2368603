// The grey foreground of the columns after the first. Not the views that show it.
#include "common/textcolorproxymodel.h"

#include <QColor>

QVariant TextColorProxyModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ForegroundRole && index.column() > 0) return QColor(Qt::darkGray);
    return QIdentityProxyModel::data(index, role);
}
