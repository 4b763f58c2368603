// Reading the data of one curve record without going past its arrays: points, labels, box
// statistics and contour iso-lines. Not the series made from them (chartsmanager.cpp).
#pragma once

#include "graphrecords.h"

#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QVector>

// Longest string label read; a label without a terminator within it is cut there.
constexpr std::size_t CURVE_LABEL_LIMIT = 4096;

// The usable length of an array: 0 when it is null or the length is not positive.
int64_t curveDataLength(const void* data, int64_t length);
// The x or y labels of a curve whose string-labels flag for that axis is set; empty otherwise.
QStringList curveLabels(const qwtCurve& curve, bool xAxis);
// The y values against x (or the index where x is missing or labels), finite points only.
QVector<QPointF> curvePoints(const qwtCurve& curve);
// The polylines of a line curve in data order: a missing value (not finite, or not positive on a
// logarithmic axis) breaks the line when the curve shows gaps there, else it is bridged.
// spans, when given, gets the data indices of each line's first and last point.
QVector<QVector<QPointF>> curveLines(const qwtCurve& curve, bool logX = false, bool logY = false,
                                     QVector<QPair<int64_t, int64_t>>* spans = nullptr);
// The pieces of a band: x with the lower bound y and the upper bound z where all three are
// finite, a missing value between two pieces (unless the curve bridges its gaps).
struct CurveBand {
    QVector<QPointF> upper, lower;
};
QVector<CurveBand> curveBands(const qwtCurve& curve);
// Lines of more than 4 points per column reduced to the first, lowest, highest and last point of
// each run of points in one of columns equal slices of x0 to x1, in data order: drawn at no more
// than that many pixel columns the line looks the same.
QVector<QPointF> curveReduceColumns(const QVector<QPointF>& line, double x0, double x1, int columns);
// The finite y values of a curve.
QVector<double> curveYValues(const qwtCurve& curve);

// Five-number summary of values (sorted inside): lower extreme, lower quartile, median, upper
// quartile, upper extreme; empty for no values.
QVector<double> curveBoxStatistics(QVector<double> values);

// The iso-lines of z at level over the grid x (columns) by y (rows), z[row * columns + column];
// each polyline in order. Nothing when z holds fewer than columns * rows values.
QVector<QVector<QPointF>> curveContourLines(const qwtCurve& curve, double level);
// About count round iso-line levels strictly inside the range of the curve's finite z values;
// none where that range is empty or flat.
QVector<double> curveContourLevels(const qwtCurve& curve, int count);

// One cell of a grid curve drawn flat: its rectangle in data coordinates and its z value.
struct CurveCell {
    QRectF rect;
    double z;
};
// The cells of the grid x (columns) by y (rows) with z[row * columns + column], each reaching
// halfway to its neighbours (a lone column or row one unit across); cells whose z or edges are
// not finite are left out, and nothing when z holds fewer than columns * rows values.
QVector<CurveCell> curveGridCells(const qwtCurve& curve);
