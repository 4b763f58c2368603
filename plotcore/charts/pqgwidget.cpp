// Drawing and rubber-band zoom of the publication-quality widget. Not its palette's filling
// (windows/gfxwindowpqg.cpp).
#include "charts/pqgwidget.h"

#include "charts/axisticks.h"
#include "charts/curvedata.h"
#include "model/graphicsutil.h"
#include "properties/graphpreferences.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int GRID_TYPE = 25;    // the grid drawn flat; other curves are lines
constexpr double MARGIN = 8;     // pixels around the drawing and between its parts
constexpr double TICK = 4;       // pixels of a tick mark outside the frame
constexpr double KEY_WIDTH = 14; // pixels of the colour key's bar
constexpr int KEY_STEPS = 64;    // colour slices of the key
constexpr double LABEL_ROOM_ACROSS = 60, LABEL_ROOM_UP = 40;

// A type 25 curve without a z array fails this test, so dataBounds and render then treat it as a
// line through its points.
bool isGrid(const qwtCurve& c) { return c.graphType == GRID_TYPE && c.z; }

} // namespace

PqgWidget::PqgWidget() = default;

// Created on the first call and shared by all widgets of the process, so a change to a pen shows
// in each of them at its next paint.
PqgPalette& PqgWidget::palette() {
    static PqgPalette shared;
    return shared;
}

void PqgWidget::setZoomState(ZoomState state) {
    state_ = state;
    // Going idle drops the zoom rectangle, which makes dataBounds return the whole data again; the
    // other states keep it.
    if (state == Idle) zoomView_ = QRectF();
    update();
}

QRectF PqgWidget::dataBounds() const {
    // A valid zoom rectangle, one with positive width and height, replaces the bounds of the
    // curves. Axes, mapping and mouse zoom all read the view through here.
    if (zoomView_.isValid()) return zoomView_;
    QRectF bounds;
    const int count = graph_ && graph_->curves ? graph_->curveCount : 0;
    for (int i = 0; i < count; ++i) {
        const qwtCurve& c = graph_->curves[i];
        // A united QRectF ignores a null rectangle, so each point of a line gets a tiny size; a
        // bare point would otherwise not count towards the bounds.
        if (isGrid(c))
            for (const CurveCell& cell : curveGridCells(c)) bounds |= cell.rect;
        else
            for (const QPointF& p : curvePoints(c)) bounds |= QRectF(p, QSizeF(1e-12, 1e-12));
    }
    return bounds;
}

std::pair<double, double> PqgWidget::zRange() const {
    // The range starts inverted, so without grid cells lo stays above hi, which plotRect and
    // render test with z0 <= z1. It covers whole grids and not the zoomed part, so colours keep
    // their meaning while zooming. A NaN z fails both comparisons and leaves the range alone.
    double lo = INFINITY, hi = -INFINITY;
    const int count = graph_ && graph_->curves ? graph_->curveCount : 0;
    for (int i = 0; i < count; ++i)
        if (isGrid(graph_->curves[i]))
            for (const CurveCell& cell : curveGridCells(graph_->curves[i])) lo = std::min(lo, cell.z), hi = std::max(hi, cell.z);
    return {lo, hi};
}

QStringList PqgWidget::zPalette() const {
    QStringList names;
    for (int k = 0; graph_ && graph_->zColors && k < graph_->zColorCount; ++k)
        if (graph_->zColors[k] && QColor(QString::fromLatin1(graph_->zColors[k])).isValid()) names << QString::fromLatin1(graph_->zColors[k]);
    // Names that are no valid colour were skipped above; a gradient needs two ends, so with fewer
    // than two left the viridis map is used.
    return names.size() >= 2 ? names : GraphPreferencesData::VIRIDIS_COLOR_MAP;
}

// Room is measured from the widget's font with a long sample number. With a text height of 16 and
// a sample width of 60, a titled grid gets left 72, top 32, right 94 and bottom 28, so a 600 by
// 400 target leaves a plot of 434 by 340. A small target can give a zero or negative size, which
// callers must check before dividing by it.
QRectF PqgWidget::plotRect(const QRectF& target) const {
    const QFontMetricsF fm(font());
    const double text = fm.height();
    const double numbers = fm.horizontalAdvance(QStringLiteral("-0.000e+00"));
    const auto [z0, z1] = zRange();
    const bool key = z0 <= z1;
    const bool title = graph_ && graph_->title.text[0];
    const double left = MARGIN + numbers + TICK, right = MARGIN + (key ? MARGIN + KEY_WIDTH + TICK + numbers : 0);
    const double top = MARGIN + (title ? text + MARGIN : 0), bottom = MARGIN + text + TICK;
    return target.adjusted(left, top, -right, -bottom);
}

void PqgWidget::render(QPainter* painter, const QRectF& target) const {
    painter->save();
    painter->setClipRect(target);
    painter->fillRect(target, GraphicsUtil::getColor(graph_ ? graph_->bgColor : nullptr, Qt::white));
    painter->setFont(font());
    const QRectF plot = plotRect(target);
    const QRectF data = dataBounds();
    const int count = graph_ && graph_->curves ? graph_->curveCount : 0;
    // The mapping divides by the data's size, so an empty graph gets only the background and the
    // title below.
    if (plot.width() > 0 && plot.height() > 0 && data.width() > 0 && data.height() > 0) {
        // The top of the data rectangle is its smallest y, so y is flipped. With data from 0 to 10
        // on a plot 300 pixels high whose bottom is at 320, y = 2.5 lands at 320 - 75 = 245.
        auto map = [&](const QPointF& p) {
            return QPointF(plot.left() + (p.x() - data.left()) / data.width() * plot.width(),
                           plot.bottom() - (p.y() - data.top()) / data.height() * plot.height());
        };
        const auto [z0, z1] = zRange();
        const QStringList colours = zPalette();
        // This inner save confines the clip to the curves; the frame, ticks, labels and key lie on
        // or outside the plot's edge and would be cut off by it.
        painter->save();
        painter->setClipRect(plot);
        painter->setRenderHint(QPainter::Antialiasing, false); // cells edge to edge, no seams
        for (int i = 0; i < count; ++i) {
            const qwtCurve& c = graph_->curves[i];
            if (isGrid(c)) {
                // The flip gives a mapped cell a negative height, hence the normalising before it
                // is filled.
                for (const CurveCell& cell : curveGridCells(c)) {
                    // half a pixel of overlap: no background between neighbours where a file is scaled
                    const QRectF r = QRectF(map(cell.rect.topLeft()), map(cell.rect.bottomRight())).normalized().adjusted(0, 0, 0.5, 0.5);
                    // When all cells have the same z the fraction would be 0 / 0, so the middle of
                    // the palette is taken.
                    painter->fillRect(r, GraphicsUtil::paletteColour(colours, z1 > z0 ? (cell.z - z0) / (z1 - z0) : 0.5));
                }
                continue;
            }
            painter->setRenderHint(QPainter::Antialiasing, true);
            // The pen follows the curve's index in the graph, grids counted too, and starts over
            // after 16: index 16 has the pen of index 0.
            painter->setPen(palette().pens[i % PqgPalette::SIZE]);
            QPolygonF line;
            for (const QPointF& p : curvePoints(c)) line << map(p);
            painter->drawPolyline(line);
        }
        painter->restore();
        painter->setPen(QPen(Qt::black, 1));
        painter->drawRect(plot);
        const QFontMetricsF fm(font());
        const AxisTicks xt = axisValueTicks(data.left(), data.right(), false, QString(), axisTickTarget(plot.width(), LABEL_ROOM_ACROSS));
        for (int k = 0; k < xt.values.size(); ++k) {
            const double x = map(QPointF(xt.values[k], data.top())).x();
            painter->drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + TICK));
            const double w = fm.horizontalAdvance(xt.labels[k]);
            painter->drawText(QPointF(x - w / 2, plot.bottom() + TICK + fm.ascent()), xt.labels[k]);
        }
        const AxisTicks yt = axisValueTicks(data.top(), data.bottom(), false, QString(), axisTickTarget(plot.height(), LABEL_ROOM_UP));
        for (int k = 0; k < yt.values.size(); ++k) {
            const double y = map(QPointF(data.left(), yt.values[k])).y();
            painter->drawLine(QPointF(plot.left() - TICK, y), QPointF(plot.left(), y));
            const double w = fm.horizontalAdvance(yt.labels[k]);
            painter->drawText(QPointF(plot.left() - TICK - w - 2, y + fm.ascent() / 2 - 1), yt.labels[k]);
        }
        if (z0 <= z1) {
            // the colour key: the palette from the lowest z at the bottom to the highest at the top
            const QRectF bar(plot.right() + MARGIN, plot.top(), KEY_WIDTH, plot.height());
            // in solid slices: every file format and viewer shows them alike
            painter->setRenderHint(QPainter::Antialiasing, false);
            for (int s = 0; s < KEY_STEPS; ++s) {
                // Slice s covers the fractions s/64 to (s+1)/64 from the bottom and takes the
                // colour of its middle, 0.0078 for the first and 0.9922 for the last. The extra
                // half pixel at the top closes the seam to the next slice.
                const double top = bar.bottom() - (s + 1.0) / KEY_STEPS * bar.height(), bottom = bar.bottom() - double(s) / KEY_STEPS * bar.height();
                painter->fillRect(QRectF(QPointF(bar.left(), top - 0.5), QPointF(bar.right(), bottom)),
                                  GraphicsUtil::paletteColour(colours, (s + 0.5) / KEY_STEPS));
            }
            painter->drawRect(bar);
            // For a single z value the span and the tick range both become 1 wide, so nothing is
            // divided by zero and the tick for z0 stands at the foot of the bar.
            const double span = z1 > z0 ? z1 - z0 : 1;
            const AxisTicks zt = axisValueTicks(z0, z1 > z0 ? z1 : z0 + 1, false, QString(), axisTickTarget(bar.height(), LABEL_ROOM_UP));
            for (int k = 0; k < zt.values.size(); ++k) {
                const double y = bar.bottom() - (zt.values[k] - z0) / span * bar.height();
                painter->drawLine(QPointF(bar.right(), y), QPointF(bar.right() + TICK, y));
                painter->drawText(QPointF(bar.right() + TICK + 2, y + fm.ascent() / 2 - 1), zt.labels[k]);
            }
        }
    }
    if (graph_ && graph_->title.text[0]) {
        const QString title = GraphPreferencesData::fromEncoding(graph_->title.text);
        const QFontMetricsF fm(font());
        painter->setPen(GraphicsUtil::getColor(graph_->title.color, Qt::black));
        painter->drawText(QPointF(target.center().x() - fm.horizontalAdvance(title) / 2, target.top() + MARGIN + fm.ascent()), title);
    }
    painter->restore();
}

void PqgWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(&painter, rect());
    if (state_ == Selecting) {
        painter.setPen(palette().dotted);
        painter.drawRect(band_);
    }
}

void PqgWidget::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->pos();
    if (event->button() == Qt::LeftButton) {
        // The band starts with an invalid size, so a click without movement stays under the
        // two-pixel limit of the release handler. The old zoom rectangle is kept for that case.
        band_ = QRectF(pressAt_, QSizeF());
        state_ = Selecting;
    } else if (state_ == Zoomed) {
        state_ = Moving;
    }
}

void PqgWidget::mouseMoveEvent(QMouseEvent* event) {
    const QRectF plot = plotRect(rect());
    if (state_ == Selecting) band_ = QRectF(pressAt_, event->pos()).normalized();
    if (state_ == Moving && zoomView_.isValid() && plot.width() > 0 && plot.height() > 0) {
        const QPointF d = event->pos() - pressAt_;
        // The view moves against the mouse: on a plot 400 pixels wide showing 20 units, a drag of
        // 40 pixels to the right shifts it by -2. The sign for y differs because of the flipped
        // axis.
        zoomView_.translate(-d.x() / plot.width() * zoomView_.width(), d.y() / plot.height() * zoomView_.height());
        // Each move is measured from the one before; without this the whole distance would be
        // added again at every event.
        pressAt_ = event->pos();
    }
    update();
}

void PqgWidget::mouseReleaseEvent(QMouseEvent*) {
    if (state_ == Moving) state_ = Zoomed;
    if (state_ != Selecting) return;
    // The current view is read before zoomView_ is overwritten, so a band drawn in a zoomed view
    // zooms further into it.
    const QRectF data = dataBounds();
    const QRectF plot = plotRect(rect());
    const QRectF band = band_.intersected(plot);
    // A band under two pixels in either direction counts as a click and returns to the state
    // before it.
    if (band.width() < 2 || band.height() < 2 || plot.width() <= 0 || plot.height() <= 0) {
        setZoomState(zoomView_.isValid() ? Zoomed : Idle);
        return;
    }
    const double left = data.left() + (band.left() - plot.left()) / plot.width() * data.width();
    // The band's lower edge is the smallest data y, which the rectangle holds as its top: the
    // inverse of the mapping in render.
    const double bottom = data.top() + (plot.bottom() - band.bottom()) / plot.height() * data.height();
    zoomView_ = QRectF(left, bottom, band.width() / plot.width() * data.width(), band.height() / plot.height() * data.height());
    setZoomState(Zoomed);
}
