// The scene's geometry rules: conversions, restacking, line geometry, handles and quadrants.
// Not the items that use them (ovproxywidget.cpp, ovgraphshape.cpp).
#include "scene/scenegeometry.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace SceneGeometry {

namespace {

// A line is hit within this distance, measured along the hit segment's axes.
constexpr double LINE_HIT_REACH = 6.0;
// The smallest padding of a line, and the factor from the larger head to the padding.
constexpr double LINE_MIN_HEAD_ROOM = 20.0;
// The angles of the head construction are single-precision values widened to double.
constexpr double TWO_PI_F = 6.283180236816406;
constexpr double PI_F = 3.141590118408203;
constexpr double HEAD_SPREAD = 1.0471967061360676; // PI_F / 3

bool leftOf(int q) { return q == 0 || q == 3; }
bool above(int q) { return q == 0 || q == 1; }

} // namespace

QPointF toScene(QPointF relative, QSizeF scene) { return {relative.x() * scene.width(), relative.y() * scene.height()}; }

QSizeF toScene(QSizeF relative, QSizeF scene) { return {relative.width() * scene.width(), relative.height() * scene.height()}; }

QPointF toRelative(QPointF position, QSizeF scene) { return {position.x() / scene.width(), position.y() / scene.height()}; }

QSizeF toRelative(QSizeF size, QSizeF scene) {
    const QSizeF r(size.width() / scene.width(), size.height() / scene.height());
    return r.isEmpty() ? QSizeF(EMPTY_RELATIVE_SIDE, EMPTY_RELATIVE_SIDE) : r;
}

double unitToPixels(double value, int unit, double dpi, bool* ok) {
    if (ok) *ok = unit >= 0 && unit <= 2;
    switch (unit) {
    case 1: return value / MM_PER_INCH * dpi;
    case 2: return value * dpi;
    default: return value;
    }
}

double pixelsToUnit(double pixels, int unit, double dpi, bool* ok) {
    if (ok) *ok = unit >= 0 && unit <= 2;
    switch (unit) {
    case 1: return pixels * MM_PER_INCH / dpi;
    case 2: return pixels / dpi;
    default: return pixels;
    }
}

double maxZOrder(const QVector<double>& z) { return z.isEmpty() ? 0.0 : *std::max_element(z.begin(), z.end()) + Z_SCENE_GAP; }

double minZOrder(const QVector<double>& z) { return z.isEmpty() ? 0.0 : *std::min_element(z.begin(), z.end()) - Z_SCENE_GAP; }

QVector<double> restackGroup(const QVector<double>& partners, double own, bool ownIsGraph, double base, bool toFront) {
    QVector<double> keys = partners;
    if (partners.isEmpty()) keys << own;
    else if (ownIsGraph) keys << *std::min_element(partners.begin(), partners.end()) - Z_GROUP_STEP;
    else keys << *std::max_element(partners.begin(), partners.end()) + Z_GROUP_STEP;
    QVector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    QVector<double> result(keys.size());
    const int n = int(order.size());
    for (int k = 0; k < n; ++k) {
        if (toFront) result[order[k]] = base + k * Z_GROUP_STEP;
        else result[order[n - 1 - k]] = base - k * Z_GROUP_STEP;
    }
    return result;
}

double linePadding(double arrowStartSize, double arrowEndSize) {
    return std::max({arrowStartSize, arrowEndSize, LINE_MIN_HEAD_ROOM}) / 2;
}

LineEnds lineEnds(const QRectF& r, double f, bool mirroredHorizontal, bool mirroredVertical, double arrowStartSize,
                  double arrowEndSize) {
    const double l = r.left() + f, rt = r.right() - f, t = r.top() + f, b = r.bottom() - f;
    LineEnds e;
    if (!mirroredHorizontal) {
        e.p1 = mirroredVertical ? QPointF(l, t) : QPointF(rt, b);
        e.p2 = mirroredVertical ? QPointF(rt, b) : QPointF(l, t);
        e.head1 = arrowStartSize;
        e.head2 = arrowEndSize;
    } else {
        e.p1 = mirroredVertical ? QPointF(l, b) : QPointF(rt, t);
        e.p2 = mirroredVertical ? QPointF(rt, t) : QPointF(l, b);
        e.head1 = arrowEndSize;
        e.head2 = arrowStartSize;
    }
    return e;
}

QPolygonF arrowHead(QPointF a, QPointF b, double s) {
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    double theta = std::acos((b.x() - a.x()) / length);
    if (b.y() - a.y() >= 0) theta = TWO_PI_F - theta;
    const QPointF c(a.x() + s * std::sin(theta + HEAD_SPREAD), a.y() + s * std::cos(theta + HEAD_SPREAD));
    const QPointF d(a.x() + s * std::sin(theta + PI_F - HEAD_SPREAD), a.y() + s * std::cos(theta + PI_F - HEAD_SPREAD));
    return QPolygonF({a, c, d});
}

bool lineHit(QPointF p, const QLineF& line, bool mirroredHorizontal) {
    const double r = LINE_HIT_REACH;
    const QLineF across = mirroredHorizontal ? QLineF(p.x() - r, p.y() - r, p.x() + r, p.y() + r)
                                             : QLineF(p.x() - r, p.y() + r, p.x() + r, p.y() - r);
    return !line.isNull() && across.intersects(line, nullptr) == QLineF::BoundedIntersection;
}

QMap<int, QRect> handleSquares(const QRectF& bounding, int s) {
    const QRectF f = bounding.adjusted(1, 1, -1, -1);
    const int x0 = int(float(f.x())), y0 = int(float(f.y())), w = int(float(f.width())), h = int(float(f.height()));
    const int half = s / 2, mx = x0 + w / 2 - half, my = y0 + h / 2 - half;
    return {{1, QRect(x0, y0, s, s)},         {2, QRect(x0 + w - s, y0, s, s)},
            {3, QRect(x0 + w - s, y0 + h - s, s, s)}, {4, QRect(x0, y0 + h - s, s, s)},
            {5, QRect(mx, y0, s, s)},         {6, QRect(mx, y0 + h - s, s, s)},
            {7, QRect(x0, my, s, s)},         {8, QRect(x0 + w - s, my, s, s)}};
}

int handleAt(const QMap<int, QRect>& squares, QPointF p) {
    const QPoint q = p.toPoint();
    for (auto it = squares.begin(); it != squares.end(); ++it)
        if (it.value().contains(q)) return it.key();
    return 0;
}

int quadrant(QPointF p, QPointF anchor) {
    const double dx = anchor.x() - p.x(), dy = anchor.y() - p.y();
    if (dx >= 0 && dy >= 0) return 0;
    if (dx < 0 && dy >= 0) return 1;
    if (dx < 0) return 2;
    return 3;
}

std::pair<bool, bool> cornerDragMirror(int now, int pressQuadrant, bool pressHorizontal, bool pressVertical) {
    const bool xChanged = leftOf(now) != leftOf(pressQuadrant);
    const bool yChanged = above(now) != above(pressQuadrant);
    return {pressHorizontal != (xChanged != yChanged), pressVertical != yChanged};
}

std::pair<bool, bool> drawnLineMirror(QPointF first, QPointF second) {
    const double x1 = first.x(), y1 = first.y(), x2 = second.x(), y2 = second.y();
    if (y1 > y2 && x1 < x2) return {true, false};
    if (y1 < y2 && x1 < x2) return {false, true};
    if (y1 < y2 && x1 > x2) return {true, true};
    return {false, false};
}

bool edgeResize(QRectF& r, int point, QPointF p, QSizeF minimum, bool usesDataPoints) {
    switch (point) {
    case 5:
        if (p.y() > r.bottom() - minimum.height() || usesDataPoints) return false;
        r.setTop(p.y());
        return true;
    case 6:
        if (p.y() < r.top() + minimum.height()) return false;
        r.setBottom(p.y());
        return true;
    case 7:
        if (p.x() > r.right() - minimum.width() || usesDataPoints) return false;
        r.setLeft(p.x());
        return true;
    case 8:
        if (p.x() < r.left() + minimum.width()) return false;
        r.setRight(p.x());
        return true;
    default: return true;
    }
}

QPointF textOriginPlacement(QPointF anchor, QSizeF size, int horizontal, int vertical) {
    const double x = horizontal == 0 ? anchor.x() - size.width() : horizontal == 1 ? anchor.x() - size.width() / 2 : anchor.x();
    const double y = vertical == 0 ? anchor.y() - size.height() : vertical == 1 ? anchor.y() - size.height() / 2 : anchor.y();
    return {x, y};
}

} // namespace SceneGeometry
