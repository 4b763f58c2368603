// The geometry rules of the 2-D scene as plain functions: fractions and pixels, units, z
// restacking, line ends and heads, hit tests, handle squares, quadrants and mirror flags.
// Not a widget: the views, proxy items and shapes forward to these.
#pragma once

#include <QLineF>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QVector>

#include <utility>

namespace SceneGeometry {

// Relative size stored for a widget that has no area.
inline constexpr double EMPTY_RELATIVE_SIDE = 0.1;
// Step between the z values of a restacked group, and the gap above (or below) the rest of the scene.
inline constexpr double Z_GROUP_STEP = 0.1;
inline constexpr double Z_SCENE_GAP = 0.01;
// A graph's legend lies this far above its graph.
inline constexpr double LEGEND_Z_OFFSET = 0.01;
inline constexpr double MM_PER_INCH = 25.4;

QPointF toScene(QPointF relative, QSizeF scene);
QSizeF toScene(QSizeF relative, QSizeF scene);
QPointF toRelative(QPointF position, QSizeF scene);
// A size with a side not greater than 0 gives (0.1, 0.1).
QSizeF toRelative(QSizeF size, QSizeF scene);

// Units: 0 pixels, 1 millimetres, 2 inches; ok is false for any other unit.
double unitToPixels(double value, int unit, double dpi, bool* ok = nullptr);
double pixelsToUnit(double pixels, int unit, double dpi, bool* ok = nullptr);

// Highest value + 0.01 (lowest - 0.01); 0 without values.
double maxZOrder(const QVector<double>& z);
double minZOrder(const QVector<double>& z);

// New z values when a group moves to the front (or back) of the scene: partners hold the
// partners' current values, the item's own value is own; base is maxZOrder or minZOrder. Returns
// the partners' values in their order, then the item's. Equal values all take part.
QVector<double> restackGroup(const QVector<double>& partners, double own, bool ownIsGraph, double base, bool toFront);

// Line shapes: the inset of both ends from the widget's edges, at least 10.
double linePadding(double arrowStartSize, double arrowEndSize);
struct LineEnds {
    QPointF p1, p2;
    double head1 = 0, head2 = 0; // head sizes at p1 and p2
};
LineEnds lineEnds(const QRectF& r, double padding, bool mirroredHorizontal, bool mirroredVertical,
                  double arrowStartSize, double arrowEndSize);
// The head at a pointing away from b, of size s.
QPolygonF arrowHead(QPointF a, QPointF b, double s);
// Whether p lies across line within the hit distance.
bool lineHit(QPointF p, const QLineF& line, bool mirroredHorizontal);

// Resize handles: 1..4 corners (top-left, top-right, bottom-right, bottom-left), 5..8 edge middles
// (top, bottom, left, right); squares of side s inside bounding shrunk by 1.
QMap<int, QRect> handleSquares(const QRectF& bounding, int s);
int handleAt(const QMap<int, QRect>& squares, QPointF p);

// 0 upper left, 1 upper right, 2 lower right, 3 lower left of anchor; level counts as left/above.
int quadrant(QPointF p, QPointF anchor);
// Mirror flags of a line after a corner drag from pressQuadrant into quadrant now.
std::pair<bool, bool> cornerDragMirror(int now, int pressQuadrant, bool pressHorizontal, bool pressVertical);
// Mirror flags (horizontal, vertical) of a line drawn from first to second.
std::pair<bool, bool> drawnLineMirror(QPointF first, QPointF second);
// The rectangle after dragging edge handle point (5..8) to p; false when the move is refused.
bool edgeResize(QRectF& r, int point, QPointF p, QSizeF minimum, bool usesDataPoints);

// Top-left of a text box of size at an anchor by origin positions (0..2 each).
QPointF textOriginPlacement(QPointF anchor, QSizeF size, int horizontal, int vertical);

} // namespace SceneGeometry
