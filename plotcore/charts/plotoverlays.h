// Items drawn over a chart's plot area where its axes put them, following the plot area and the
// axes' ranges: error bars of a series (a vertical segment with caps at each point, from the
// point less its lower extent to the point plus its upper extent), reference marks (lines and
// bands across the whole plot area at values of one axis) and the marks of a dense scatter
// series. Not the series (chartsmanager.cpp).
#pragma once

#include "graphrecords.h"

#include <QBrush>
#include <QFont>
#include <QGraphicsItem>
#include <QMarginsF>
#include <QPainterPath>
#include <QStringList>
#include <QObject>
#include <QPen>
#include <QVector>

namespace QtCharts {
class QAbstractAxis;
class QBarCategoryAxis;
class QChart;
class QScatterSeries;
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

// The marks of a scatter series of many points, drawn by one item instead of one scene item per
// point: of the points that fall on one pixel of the paint device only the first is drawn, so a
// paint costs at most one mark per pixel of the plot area, and no point's pixel goes unmarked.
// The series, left without points, gives the legend its marker and the marks their look; the
// item keeps every point, so a zoom or a finer picture shows them apart again.
// The symbol kinds of a curve (its record's symbol): 0 ellipse, 1 rectangle, 2 diamond,
// 3 triangle, 4 down triangle, 5 up triangle (an arrowhead), 6 left and 7 right triangles, 8 cross,
// 9 diagonal cross, 10 horizontal and 11 vertical lines, 12 star of lines, 13 five-pointed star,
// 14 hexagon.
constexpr int SYMBOL_KINDS = GRAPH_SYMBOL_KINDS;
// The outline of a symbol of kind (any other: an ellipse) size across, centred on the origin;
// the line kinds are open paths.
QPainterPath symbolPath(int kind, double size);

class DenseScatterItem : public PlotAreaItem {
public:
    // points in the chart's coordinates, as the series would hold them; symbol a kind of
    // symbolPath, or -1 for the series' own marker shape. On a polar chart every point is mapped
    // through the chart.
    DenseScatterItem(QtCharts::QChart* chart, QtCharts::QScatterSeries* series, QVector<QPointF> points, int symbol = -1,
                     bool polar = false);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The centres of the marks drawn at one per pixel of the chart, in chart coordinates.
    QVector<QPointF> markCentres() const;
    const QtCharts::QScatterSeries* series() const { return series_; }
    int pointCount() const { return points_.size(); }

private:
    // The first point on each pixel inside the plot area of the grid that toDevice maps the
    // chart onto: its centre in chart coordinates and, when onDevice is given, on the device.
    QVector<QPointF> firstPerPixel(const QTransform& toDevice, QVector<QPointF>* onDevice) const;

    QtCharts::QScatterSeries* series_;
    QVector<QPointF> points_; // along the axes: logarithms on a log axis
    int symbol_;
    bool polar_;
};

// The names of a bar category axis where the axis itself would cut them: every name drawn whole,
// across, turned up the side or in a smaller font down to a floor, and only every k-th of them
// where even the floor leaves too little room for all. The axis' own labels are hidden meanwhile.
class CategoryLabelItem : public QGraphicsItem {
public:
    CategoryLabelItem(QtCharts::QChart* chart, QtCharts::QBarCategoryAxis* axis, Qt::Alignment alignment);
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Chooses the look for the plot area as it is: false when the axis' own labels fit (the item
    // draws nothing and the axis shows them). room is the space the names need from the axis line out.
    bool fit(double& room);
    // The names drawn: their indices, font and turn.
    const QVector<int>& shown() const { return shown_; }
    const QFont& font() const { return font_; }
    bool turned() const { return turned_; }

private:
    QtCharts::QChart* chart_;
    QtCharts::QBarCategoryAxis* axis_;
    Qt::Alignment alignment_;
    QFont font_;
    bool turned_ = false;
    bool active_ = false;
    QVector<int> shown_;
};
