// Error bars and reference marks mapped through the chart at each paint. Not the series
// (chartsmanager.cpp).
#include "charts/plotoverlays.h"

#include "charts/chartsaxis.h"

#include <QDateTime>
#include <QPainter>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>

using namespace QtCharts;

namespace {
constexpr double CAP_HALF_WIDTH = 4; // pixels either side of an error bar
// Over the chart's series items, which stay below this; bands between the plot area's
// background and its grid lines, so that grid and series show over them.
constexpr double ABOVE_SERIES = 10;
constexpr double BELOW_GRID = 1.5;
} // namespace

PlotAreaItem::PlotAreaItem(QChart* chart, const QList<QAbstractAxis*>& axes) : QGraphicsItem(chart), chart_(chart) {
    QObject::connect(chart, &QChart::plotAreaChanged, &context_, [this] { follow(); });
    for (QAbstractAxis* axis : axes) {
        QObject::connect(axis, &QAbstractAxis::visibleChanged, &context_, [this] { follow(); });
        // each axis kind has a range signal of its own
        if (auto* v = qobject_cast<QValueAxis*>(axis)) QObject::connect(v, &QValueAxis::rangeChanged, &context_, [this] { update(); });
        if (auto* l = qobject_cast<QLogValueAxis*>(axis))
            QObject::connect(l, &QLogValueAxis::rangeChanged, &context_, [this] { update(); });
        if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            QObject::connect(d, &QDateTimeAxis::rangeChanged, &context_, [this] { update(); });
        if (auto* b = qobject_cast<QBarCategoryAxis*>(axis))
            QObject::connect(b, &QBarCategoryAxis::categoriesChanged, &context_, [this] { update(); });
    }
    follow();
}

void PlotAreaItem::follow() {
    prepareGeometryChange();
    area_ = chart_->plotArea();
    update();
}

ErrorBarItem::ErrorBarItem(QChart* chart, QXYSeries* series, QVector<Bar> bars, const QPen& pen)
    : PlotAreaItem(chart, series->attachedAxes()), series_(series), bars_(std::move(bars)), pen_(pen) {
    setZValue(ABOVE_SERIES);
    QObject::connect(series, &QXYSeries::visibleChanged, &context_, [this] { setVisible(series_->isVisible()); });
}

QLineF ErrorBarItem::barLine(int i) const {
    const Bar& b = bars_[i];
    return QLineF(chart_->mapToPosition(QPointF(b.x, b.low), series_), chart_->mapToPosition(QPointF(b.x, b.high), series_));
}

void ErrorBarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!series_->isVisible()) return;
    painter->save();
    painter->setClipRect(chart_->plotArea());
    painter->setPen(pen_);
    for (int i = 0; i < bars_.size(); ++i) {
        const QLineF l = barLine(i);
        painter->drawLine(l);
        for (const QPointF& end : {l.p1(), l.p2()})
            painter->drawLine(QPointF(end.x() - CAP_HALF_WIDTH, end.y()), QPointF(end.x() + CAP_HALF_WIDTH, end.y()));
    }
    painter->restore();
}

ReferenceItem::ReferenceItem(QChart* chart, QAbstractAxis* axis, QVector<Mark> marks, const QPen& pen, const QBrush& brush)
    : PlotAreaItem(chart, {axis}), axis_(axis), marks_(std::move(marks)), pen_(pen), brush_(brush) {
    const bool bands = std::any_of(marks_.begin(), marks_.end(), [](const Mark& m) { return m.to > m.from; });
    setZValue(bands ? BELOW_GRID : ABOVE_SERIES);
}

QRectF ReferenceItem::markRect(int i) const {
    const QRectF area = chart_->plotArea();
    const auto [lo, hi] = chartsAxisBounds(axis_);
    const double span = hi > lo ? hi - lo : 1;
    const Mark& m = marks_[i];
    if (axis_->orientation() == Qt::Horizontal) {
        const double a = area.left() + (m.from - lo) / span * area.width(), b = area.left() + (m.to - lo) / span * area.width();
        return QRectF(QPointF(a, area.top()), QPointF(b, area.bottom()));
    }
    const double a = area.bottom() - (m.to - lo) / span * area.height(), b = area.bottom() - (m.from - lo) / span * area.height();
    return QRectF(QPointF(area.left(), a), QPointF(area.right(), b));
}

void ReferenceItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setClipRect(chart_->plotArea());
    for (int i = 0; i < marks_.size(); ++i) {
        const QRectF r = markRect(i);
        if (marks_[i].to > marks_[i].from) {
            painter->fillRect(r, brush_);
        } else {
            painter->setPen(pen_);
            painter->drawLine(axis_->orientation() == Qt::Horizontal ? QLineF(r.topLeft(), r.bottomLeft()) : QLineF(r.topLeft(), r.topRight()));
        }
    }
    painter->restore();
}
