// The chart manager's axis registry. Not the making of the Qt axes (chartsmanager.cpp).
#include "charts/chartsaxis.h"

void ChartsAxisManager::addAxis(Qt::Alignment alignment, std::unique_ptr<AbstractChartsAxis> axis) {
    axes_[int(alignment)] = std::move(axis);
}

AbstractChartsAxis* ChartsAxisManager::axis(Qt::Alignment alignment) const {
    const auto it = axes_.find(int(alignment));
    return it == axes_.end() ? nullptr : it->second.get();
}

Qt::Alignment ChartsAxisManager::axisAlignment(const QtCharts::QAbstractAxis* axis) const {
    for (const auto& [alignment, entry] : axes_)
        if (axis && entry->axis() == axis) return Qt::Alignment(alignment);
    return {};
}

QList<AbstractChartsAxis*> ChartsAxisManager::axes() const {
    QList<AbstractChartsAxis*> list;
    for (const auto& entry : axes_) list << entry.second.get();
    return list;
}
