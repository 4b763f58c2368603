// The error bars of a chart series: a vertical segment with caps at each point, from the point
// less its lower extent to the point plus its upper extent, drawn over the plot area where the
// series' axes put it. Not the series' line (chartsmanager.cpp).
#pragma once

#include <QGraphicsItem>
#include <QObject>
#include <QPen>
#include <QVector>

namespace QtCharts {
class QChart;
class QXYSeries;
} // namespace QtCharts

class ErrorBarItem : public QGraphicsItem {
public:
    struct Bar {
        double x, low, high; // chart coordinates
    };
    // A child of chart, following the plot area and the ranges of series' axes.
    ErrorBarItem(QtCharts::QChart* chart, QtCharts::QXYSeries* series, QVector<Bar> bars, const QPen& pen);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    const QVector<Bar>& bars() const { return bars_; }
    // The ends of bar i where the chart draws them.
    QLineF barLine(int i) const;

private:
    void follow();

    QtCharts::QChart* chart_;
    QtCharts::QXYSeries* series_;
    QVector<Bar> bars_;
    QPen pen_;
    QRectF area_;
    QObject context_; // its connections end with the item
};
