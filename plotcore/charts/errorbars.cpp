// Error bars mapped through the chart at each paint. Not the series (chartsmanager.cpp).
#include "charts/errorbars.h"

#include <QDateTime>
#include <QPainter>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

using namespace QtCharts;

namespace {
// Draws capped vertical bars over a chart, keeping them in data coordinates and mapping them to
// positions at each paint. A changed axis range therefore needs only a repaint, while a changed
// plot area or axis visibility goes through follow, which also renews the bounding rectangle. The
// item uses the chart and series through plain pointers and does not own them.
constexpr double CAP_HALF_WIDTH = 4; // pixels either side of the bar
constexpr double ABOVE_SERIES = 10;  // over the chart's series items, which stay below this
}

ErrorBarItem::ErrorBarItem(QChart* chart, QXYSeries* series, QVector<Bar> bars, const QPen& pen)
    : QGraphicsItem(chart), chart_(chart), series_(series), bars_(std::move(bars)), pen_(pen) {
    setZValue(ABOVE_SERIES);
    QObject::connect(chart, &QChart::plotAreaChanged, &context_, [this] { follow(); });
    // The axes are read once, here, so they must be attached to the series before the item is
    // built.
    for (QAbstractAxis* axis : series->attachedAxes()) {
        QObject::connect(axis, &QAbstractAxis::visibleChanged, &context_, [this] { follow(); });
        // each axis kind has a range signal of its own
        if (auto* v = qobject_cast<QValueAxis*>(axis)) QObject::connect(v, &QValueAxis::rangeChanged, &context_, [this] { update(); });
        if (auto* l = qobject_cast<QLogValueAxis*>(axis))
            QObject::connect(l, &QLogValueAxis::rangeChanged, &context_, [this] { update(); });
        if (auto* d = qobject_cast<QDateTimeAxis*>(axis))
            QObject::connect(d, &QDateTimeAxis::rangeChanged, &context_, [this] { update(); });
    }
    QObject::connect(series, &QXYSeries::visibleChanged, &context_, [this] { setVisible(series_->isVisible()); });
    follow();
}

void ErrorBarItem::follow() {
    // Qt requires this call before the value behind boundingRect changes, or the scene's index
    // goes stale.
    prepareGeometryChange();
    area_ = chart_->plotArea();
    update();
}

QRectF ErrorBarItem::boundingRect() const { return area_; }

QLineF ErrorBarItem::barLine(int i) const {
    const Bar& b = bars_[i];
    return QLineF(chart_->mapToPosition(QPointF(b.x, b.low), series_), chart_->mapToPosition(QPointF(b.x, b.high), series_));
}

void ErrorBarItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!series_->isVisible()) return;
    painter->save();
    // Bars may reach beyond the axis ranges; the clip keeps them inside the plot area.
    painter->setClipRect(chart_->plotArea());
    painter->setPen(pen_);
    for (int i = 0; i < bars_.size(); ++i) {
        const QLineF l = barLine(i);
        painter->drawLine(l);
        // The caps are sized after mapping, so zooming does not widen them: an end at x = 100 gets
        // a cap from 96 to 104.
        for (const QPointF& end : {l.p1(), l.p2()})
            painter->drawLine(QPointF(end.x() - CAP_HALF_WIDTH, end.y()), QPointF(end.x() + CAP_HALF_WIDTH, end.y()));
    }
    painter->restore();
}
