// The chart manager's axis registry. Not the making of the Qt axes (chartsmanager.cpp).
#include "charts/chartsaxis.h"

#include <QDateTime>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>

#include <cmath>

using namespace QtCharts;

std::pair<double, double> chartsAxisBounds(const QAbstractAxis* axis) {
    // A log axis from 1 to 1000 gives 0 to 3, so a value must go through log10 before it is placed
    // between these ends.
    if (auto* l = qobject_cast<const QLogValueAxis*>(axis)) return {std::log10(l->min()), std::log10(l->max())};
    // Takes QCategoryAxis too, which derives from QValueAxis.
    if (auto* v = qobject_cast<const QValueAxis*>(axis)) return {v->min(), v->max()};
    if (auto* d = qobject_cast<const QDateTimeAxis*>(axis))
        return {double(d->min().toMSecsSinceEpoch()), double(d->max().toMSecsSinceEpoch())};
    // Category i is centred on i: three categories span -0.5 to 2.5.
    if (auto* b = qobject_cast<const QBarCategoryAxis*>(axis)) return {-0.5, b->count() - 0.5};
    // A null axis also ends here, as qobject_cast passes null through.
    return {0, 1};
}

void ChartsAxisManager::addAxis(Qt::Alignment alignment, std::unique_ptr<AbstractChartsAxis> axis) {
    // Replacing an entry destroys the old wrapper, not its Qt axis; pointers to that wrapper
    // dangle.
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
    // Ascending alignment value: left, right, top, bottom. The map keeps ownership.
    for (const auto& entry : axes_) list << entry.second.get();
    return list;
}
