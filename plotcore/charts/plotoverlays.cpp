// Error bars, reference marks and dense scatter marks mapped through the chart at each paint.
// Not the series (chartsmanager.cpp).
#include "charts/plotoverlays.h"

#include "charts/chartsaxis.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QTextDocumentFragment>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace QtCharts;

namespace {
constexpr double CAP_HALF_WIDTH = 4; // pixels either side of an error bar
// Over the chart's series items, which stay below this; bands between the plot area's
// background and its grid lines, so that grid and series show over them.
constexpr double ABOVE_SERIES = 10;
constexpr double BELOW_GRID = 1.5;
// The level of the chart's own series items: among them, marks stack in the order series are added.
constexpr double SERIES_LEVEL = 4;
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
    // a cap on an end of the plot area is drawn whole: the clip leaves room for its pen
    const double reach = std::max(pen_.widthF(), 1.0) / 2 + 1;
    painter->setClipRect(chart_->plotArea().adjusted(-CAP_HALF_WIDTH, -reach, CAP_HALF_WIDTH, reach));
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

QPainterPath symbolPath(int kind, double size) {
    const double h = size / 2;
    QPainterPath path;
    const auto polygon = [&](std::initializer_list<QPointF> corners) {
        path.addPolygon(QPolygonF(corners));
        path.closeSubpath();
    };
    const auto line = [&](QPointF a, QPointF b) {
        path.moveTo(a);
        path.lineTo(b);
    };
    switch (kind) {
    case 1: path.addRect(QRectF(-h, -h, size, size)); break;
    case 2: polygon({{0, -h}, {h, 0}, {0, h}, {-h, 0}}); break;
    case 3: polygon({{0, -h}, {h, h}, {-h, h}}); break;
    case 4: polygon({{0, h}, {h, -h}, {-h, -h}}); break;
    case 5: polygon({{0, -h}, {h, h}, {0, h / 2}, {-h, h}}); break;
    case 6: polygon({{-h, 0}, {h, -h}, {h, h}}); break;
    case 7: polygon({{h, 0}, {-h, -h}, {-h, h}}); break;
    case 8: line({-h, 0}, {h, 0}), line({0, -h}, {0, h}); break;
    case 9: line({-h, -h}, {h, h}), line({-h, h}, {h, -h}); break;
    case 10: line({-h, 0}, {h, 0}); break;
    case 11: line({0, -h}, {0, h}); break;
    case 12: line({-h, 0}, {h, 0}), line({0, -h}, {0, h}), line({-h * 0.7, -h * 0.7}, {h * 0.7, h * 0.7}), line({-h * 0.7, h * 0.7}, {h * 0.7, -h * 0.7}); break;
    case 13: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? h * 0.4 : h, a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(r * std::cos(a), r * std::sin(a));
        }
        path.addPolygon(star);
        path.closeSubpath();
        break;
    }
    case 14: {
        QPolygonF hexagon;
        for (int i = 0; i < 6; ++i) hexagon << QPointF(h * std::cos(i * M_PI / 3), h * std::sin(i * M_PI / 3));
        path.addPolygon(hexagon);
        path.closeSubpath();
        break;
    }
    default: path.addEllipse(QPointF(0, 0), h, h); break;
    }
    return path;
}

DenseScatterItem::DenseScatterItem(QChart* chart, QScatterSeries* series, QVector<QPointF> points, int symbol, bool polar)
    : PlotAreaItem(chart, series->attachedAxes()), series_(series), points_(std::move(points)), symbol_(symbol), polar_(polar) {
    setZValue(SERIES_LEVEL);
    for (const QAbstractAxis* axis : series->attachedAxes()) {
        if (polar_) break; // mapped through the chart, as the series holds them
        if (!qobject_cast<const QLogValueAxis*>(axis)) continue;
        const bool across = axis->orientation() == Qt::Horizontal;
        for (QPointF& p : points_) (across ? p.rx() : p.ry()) = std::log10(across ? p.x() : p.y());
    }
    QObject::connect(series, &QXYSeries::visibleChanged, &context_, [this] { setVisible(series_->isVisible()); });
}

namespace {
constexpr double EDGE_PIXELS = 0.5; // how far past the plot area's edge a point still lies on it
} // namespace

QVector<QPointF> DenseScatterItem::firstPerPixel(const QTransform& toDevice, QVector<QPointF>* onDevice) const {
    QVector<QPointF> centres;
    const QRectF area = chart_->plotArea();
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const QAbstractAxis* axis : series_->attachedAxes()) {
        const auto [lo, hi] = chartsAxisBounds(axis);
        if (axis->orientation() == Qt::Horizontal) x0 = lo, x1 = hi;
        else y0 = lo, y1 = hi;
    }
    if ((!polar_ && (!(x1 > x0) || !(y1 > y0))) || area.isEmpty()) return centres;
    // axis values to chart coordinates, then to the device's pixels
    const double sx = area.width() / (x1 - x0), sy = area.height() / (y1 - y0);
    const QTransform toChart(sx, 0, 0, -sy, area.left() - x0 * sx, area.bottom() + y0 * sy);
    const QRect grid = toDevice.mapRect(area).toAlignedRect();
    std::vector<bool> taken(std::size_t(grid.width()) * std::size_t(grid.height()));
    for (const QPointF& p : points_) {
        const QPointF c = polar_ ? chart_->mapToPosition(p, series_) : toChart.map(p);
        const QPointF d = toDevice.map(c);
        // the area is closed: a point on its edge (an axis' end) is drawn, on the edge's pixel
        if (!(d.x() >= grid.left() - EDGE_PIXELS && d.x() <= grid.left() + grid.width() + EDGE_PIXELS &&
              d.y() >= grid.top() - EDGE_PIXELS && d.y() <= grid.top() + grid.height() + EDGE_PIXELS))
            continue; // outside the plot area, or not finite
        const int ix = std::clamp(int(std::floor(d.x())) - grid.left(), 0, grid.width() - 1);
        const int iy = std::clamp(int(std::floor(d.y())) - grid.top(), 0, grid.height() - 1);
        const std::size_t at = std::size_t(iy) * std::size_t(grid.width()) + std::size_t(ix);
        if (taken[at]) continue;
        taken[at] = true;
        centres << c;
        if (onDevice) *onDevice << d;
    }
    return centres;
}

QVector<QPointF> DenseScatterItem::markCentres() const { return firstPerPixel(QTransform(), nullptr); }

namespace {

// Marks are stamped from images drawn at this many offsets per pixel along each axis.
constexpr int MARK_PHASES = 4;
// Marks of a larger reach (device pixels from the centre) are drawn each as a path: their images
// would take memory in the square of their size.
constexpr double STAMPED_REACH_MAX = 64;

double markReach(const QScatterSeries& series, double scale) { return (series.markerSize() + std::max(series.pen().widthF(), 1.0)) / 2 * scale; }

// Images of one mark of series at scale device pixels per chart unit, of the device pixel ratio
// dpr: image (i, j) has the mark's centre at (radius + (i + 0.5) / MARK_PHASES, radius + (j + 0.5) /
// MARK_PHASES), so that a mark stamped at a pixel less radius lands within an eighth of a pixel.
QVector<QImage> markImages(const QScatterSeries& series, int symbol, double scale, double dpr, QPainter::RenderHints hints, int& radius) {
    radius = int(std::ceil(markReach(series, scale))) + 1;
    const double half = series.markerSize() / 2;
    QVector<QImage> images;
    for (int j = 0; j < MARK_PHASES; ++j)
        for (int i = 0; i < MARK_PHASES; ++i) {
            QImage image(2 * radius + 2, 2 * radius + 2, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHints(hints);
            p.translate(radius + (i + 0.5) / MARK_PHASES, radius + (j + 0.5) / MARK_PHASES);
            p.scale(scale, scale);
            p.setPen(series.pen());
            p.setBrush(series.brush());
            if (symbol >= 0) p.drawPath(symbolPath(symbol, 2 * half));
            else if (series.markerShape() == QScatterSeries::MarkerShapeRectangle) p.drawRect(QRectF(-half, -half, 2 * half, 2 * half));
            else p.drawEllipse(QPointF(0, 0), half, half);
            p.end();
            image.setDevicePixelRatio(dpr);
            images << image;
        }
    return images;
}

} // namespace

void DenseScatterItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!series_->isVisible()) return;
    const double dpr = painter->device()->devicePixelRatioF();
    const QTransform toDevice = painter->combinedTransform(); // to device pixels, the device pixel ratio included
    // a raster device without rotation or shear gets images of the mark stamped per pixel
    const bool stamped = painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Raster &&
                         toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && std::fabs(toDevice.m11() - toDevice.m22()) < 1e-9 &&
                         markReach(*series_, toDevice.m11()) <= STAMPED_REACH_MAX;
    QVector<QPointF> onDevice;
    const QVector<QPointF> centres = firstPerPixel(toDevice, stamped ? &onDevice : nullptr);
    painter->save();
    painter->setClipRect(chart_->plotArea(), Qt::IntersectClip);
    if (stamped) {
        int radius = 0;
        const QVector<QImage> marks = markImages(*series_, symbol_, toDevice.m11(), dpr, painter->renderHints(), radius);
        painter->resetTransform(); // in device pixels over the device pixel ratio from here
        for (const QPointF& d : onDevice) {
            const double px = std::floor(d.x()), py = std::floor(d.y());
            const int i = std::min(int((d.x() - px) * MARK_PHASES), MARK_PHASES - 1);
            const int j = std::min(int((d.y() - py) * MARK_PHASES), MARK_PHASES - 1);
            painter->drawImage(QPointF((px - radius) / dpr, (py - radius) / dpr), marks[j * MARK_PHASES + i]);
        }
    } else {
        painter->setPen(series_->pen());
        painter->setBrush(series_->brush());
        const double half = series_->markerSize() / 2;
        const bool square = series_->markerShape() == QScatterSeries::MarkerShapeRectangle;
        const QPainterPath symbol = symbolPath(symbol_, 2 * half);
        for (const QPointF& c : centres) {
            if (symbol_ >= 0) painter->drawPath(symbol.translated(c));
            else if (square) painter->drawRect(QRectF(c.x() - half, c.y() - half, 2 * half, 2 * half));
            else painter->drawEllipse(c, half, half);
        }
    }
    painter->restore();
}

namespace {
constexpr double QT_LABEL_PADDING = 4;      // the axis' own room either side of each of its labels
constexpr double NAME_GAP = 4;              // pixels at least between neighbouring names
constexpr double NAME_OFFSET = 6;           // from the axis line to the names
constexpr double SMALLEST_NAME_SHARE = 0.7; // of the axis' label size: the floor names shrink to
constexpr double NAME_SIZE_STEP = 0.5;      // points

QFont sized(QFont font, double points) {
    if (font.pointSizeF() > 0) font.setPointSizeF(points);
    else font.setPixelSize(std::max(1, int(std::lround(points))));
    return font;
}
double sizeOf(const QFont& font) { return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize(); }
} // namespace

CategoryLabelItem::CategoryLabelItem(QChart* chart, QBarCategoryAxis* axis, Qt::Alignment alignment)
    : QGraphicsItem(chart), chart_(chart), axis_(axis), alignment_(alignment) {
    setZValue(ABOVE_SERIES);
    setAcceptedMouseButtons(Qt::NoButton); // the chart's clicks pass through the names
}

QRectF CategoryLabelItem::boundingRect() const { return chart_->rect(); }

namespace {
// The axis' categories are rich text: the names as typed, a line break read as a space.
QStringList plainNames(QBarCategoryAxis* axis) {
    QStringList names;
    for (const QString& c : axis->categories())
        names << QTextDocumentFragment::fromHtml(c).toPlainText().replace(QChar::LineSeparator, QLatin1Char(' '));
    return names;
}
} // namespace

bool CategoryLabelItem::fit(double& room) {
    room = 0;
    const QStringList names = plainNames(axis_);
    const QRectF area = chart_->plotArea();
    const bool across = alignment_ & (Qt::AlignBottom | Qt::AlignTop);
    const double length = across ? area.width() : area.height();
    const int n = int(names.size());
    // names the user hid, or an axis not shown, stay so
    if ((!active_ && !axis_->labelsVisible()) || !axis_->isVisible() || n == 0 || !(length > 0)) {
        prepareGeometryChange();
        shown_.clear();
        return false;
    }
    const QFont base = axis_->labelsFont();
    const auto widest = [&](const QFont& f) {
        const QFontMetricsF m(f);
        double w = 0;
        for (const QString& s : names) w = std::max(w, m.horizontalAdvance(s));
        return w;
    };
    const double lineHeight = QFontMetricsF(base).height();
    // the axis' own labels have length / (n + 2) less their padding each (Qt Charts' rule)
    const double own = length / (n + 2) - 2 * QT_LABEL_PADDING - 1;
    const bool ownFit = across ? widest(base) <= own : lineHeight <= own;
    if (ownFit) {
        if (active_) axis_->setLabelsVisible(true);
        active_ = false;
        prepareGeometryChange();
        shown_.clear();
        return false;
    }
    active_ = true;
    axis_->setLabelsVisible(false);
    const double each = length / n; // a category's share of the axis
    const double floor = sizeOf(base) * SMALLEST_NAME_SHARE;
    QVector<double> sizes;
    for (double s = sizeOf(base); s >= floor - 1e-9; s -= NAME_SIZE_STEP) sizes << s;
    if (sizes.isEmpty()) sizes << sizeOf(base);
    int step = 0;
    turned_ = false;
    // across: whole names side by side, then turned up the side; down the side: one line each
    for (double s : sizes) {
        const QFont f = sized(base, s);
        if (across ? widest(f) + NAME_GAP <= each : QFontMetricsF(f).height() <= each) {
            font_ = f, step = 1;
            break;
        }
    }
    if (!step && across) {
        turned_ = true;
        for (double s : sizes) {
            const QFont f = sized(base, s);
            if (QFontMetricsF(f).height() <= each) {
                font_ = f, step = 1;
                break;
            }
        }
    }
    if (!step) {
        font_ = sized(base, sizes.last());
        step = int(std::ceil((QFontMetricsF(font_).height() + (across ? 0 : 1)) / each));
    }
    prepareGeometryChange();
    shown_.clear();
    for (int i = 0; i < n; i += step) shown_ << i;
    const QFontMetricsF m(font_);
    room = NAME_OFFSET + (across && !turned_ ? m.height() : widest(font_)) + 2;
    update();
    return true;
}

void CategoryLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    if (!active_ || shown_.isEmpty() || !axis_->isVisible()) return;
    const QStringList names = plainNames(axis_);
    const QRectF area = chart_->plotArea();
    const QStringList categories = axis_->categories();
    const int from = std::max(0, int(categories.indexOf(axis_->min()))), to = std::max(from, int(categories.indexOf(axis_->max())));
    const double lo = from - 0.5, hi = to + 0.5;
    const bool across = alignment_ & (Qt::AlignBottom | Qt::AlignTop);
    const QFontMetricsF m(font_);
    painter->save();
    painter->setFont(font_);
    painter->setPen(QPen(axis_->labelsBrush(), 1));
    for (int i : shown_) {
        if (i < from || i > to || i >= names.size()) continue;
        const QString& name = names[i];
        const double w = m.horizontalAdvance(name);
        if (across) {
            const double x = area.left() + (i - lo) / (hi - lo) * area.width();
            const bool below = alignment_ & Qt::AlignBottom;
            if (turned_) {
                // read upwards, ending at the axis
                painter->save();
                const double y = below ? area.bottom() + NAME_OFFSET : area.top() - NAME_OFFSET - w;
                painter->translate(x + (m.ascent() - m.descent()) / 2, y);
                painter->rotate(-90);
                painter->drawText(QPointF(-w, 0), name);
                painter->restore();
            } else {
                const double y = below ? area.bottom() + NAME_OFFSET + m.ascent() : area.top() - NAME_OFFSET - m.descent();
                painter->drawText(QPointF(x - w / 2, y), name);
            }
        } else {
            const double y = area.bottom() - (i - lo) / (hi - lo) * area.height() + (m.ascent() - m.descent()) / 2;
            const double x = (alignment_ & Qt::AlignLeft) ? area.left() - NAME_OFFSET - w : area.right() + NAME_OFFSET;
            painter->drawText(QPointF(x, y), name);
        }
    }
    painter->restore();
}
