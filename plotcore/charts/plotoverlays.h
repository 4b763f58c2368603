// Items drawn over a chart's plot area where its axes put them, following the plot area and the
// axes' ranges: error bars of a series (a vertical segment with caps at each point, from the
// point less its lower extent to the point plus its upper extent) and reference marks (lines and
// bands across the whole plot area at values of one axis). Not the series (chartsmanager.cpp).
#pragma once

#include <QBrush>
#include <QGraphicsItem>
#include <QObject>
#include <QPen>
#include <QVector>

namespace QtCharts {
class QAbstractAxis;
class QChart;
class QXYSeries;
} // namespace QtCharts

// A child of chart over its plot area, drawn again when the plot area or a range of axes changes.
class PlotAreaItem : public QGraphicsItem {
public:
    PlotAreaItem(QtCharts::QChart* chart, const QList<QtCharts::QAbstractAxis*>& axes);
    QRectF boundingRect() const override { return area_; }

protected:
    QtCharts::QChart* chart_;
    QObject context_; // its connections end with the item

private:
    void follow();

    QRectF area_;
};

class ErrorBarItem : public PlotAreaItem {
public:
    struct Bar {
        double x, low, high; // chart coordinates
    };
    // Follows the ranges of series' axes.
    ErrorBarItem(QtCharts::QChart* chart, QtCharts::QXYSeries* series, QVector<Bar> bars, const QPen& pen);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    const QVector<Bar>& bars() const { return bars_; }
    // The ends of bar i where the chart draws them.
    QLineF barLine(int i) const;

private:
    QtCharts::QXYSeries* series_;
    QVector<Bar> bars_;
    QPen pen_;
};

class ReferenceItem : public PlotAreaItem {
public:
    struct Mark {
        double from, to; // along the axis, in its coordinates (logarithms on a log axis); equal for a line
    };
    // Marks across the plot area at values of axis: vertical ones for a horizontal axis. Lines
    // are drawn with pen, bands filled with brush.
    ReferenceItem(QtCharts::QChart* chart, QtCharts::QAbstractAxis* axis, QVector<Mark> marks, const QPen& pen,
                  const QBrush& brush);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    const QVector<Mark>& marks() const { return marks_; }
    // Where the chart draws mark i: a band's rectangle, a line's as a rectangle of no width or height.
    QRectF markRect(int i) const;

private:
    QtCharts::QAbstractAxis* axis_;
    QVector<Mark> marks_;
    QPen pen_;
    QBrush brush_;
};
