// An identity proxy that draws every column after the first in dark grey (paths, samples).
// Not a filter: rows and columns pass unchanged.
#pragma once

#include <QIdentityProxyModel>

class TextColorProxyModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
