// Zoom and pan of the chart classes, and the wiring of their managers' notices to signals.
// Not the series and axes (chartsmanager.cpp).
#include "charts/ovchart.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// One wheel notch (120 eighths of a degree) zooms by this factor.
constexpr double WHEEL_ZOOM_STEP = 1.25;
// A double, so that the division in handle keeps the fractions of a notch that fine wheels and
// touchpads report.
constexpr double WHEEL_NOTCH = 120.0;

// A template because each chart class declares its own signals. The callbacks hold chart as a
// plain pointer, which stays valid because manager is a member of that same chart.
template <class Chart>
void chartsWire(Chart* chart, ChartsManager& manager) {
    manager.axisAdded = [chart](int orientation, Qt::Alignment alignment, const plotAxis* record) {
        emit chart->axisAdded(AbstractChartsAxis::AxisOrientation(orientation), alignment, record);
    };
    manager.backgroundChanged = [chart](const QColor& colour) { emit chart->backgroundChanged(colour); };
}

// True consumes the event. Presses, releases and moves without a drag give Nothing, so they still
// reach the base class filter.
template <class Chart>
bool chartsFilter(Chart* chart, ChartZoomPan& zoomPan, ChartsManager& manager, QEvent* event) {
    switch (zoomPan.handle(chart, manager, event)) {
    case ChartZoomPan::Panned: emit chart->panning(); return true;
    case ChartZoomPan::Zoomed: emit chart->zooming(); return true;
    case ChartZoomPan::Nothing: break;
    }
    return false;
}

} // namespace

ChartZoomPan::Outcome ChartZoomPan::handle(QtCharts::QChart* chart, ChartsManager& manager, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A press of another button ends a running drag.
        dragging_ = e->button() == Qt::LeftButton;
        last_ = e->pos();
        return Nothing;
    }
    case QEvent::MouseButtonRelease: dragging_ = false; return Nothing;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // The button state is tested too, since a release delivered elsewhere leaves dragging_
        // set.
        if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return Nothing;
        const QPoint delta = e->pos() - last_;
        last_ = e->pos();
        if (delta.isNull()) return Nothing;
        // The visible range moves against the pointer, so the content follows it: 10 pixels right
        // at a layout scale of 2 scrolls by -5. The vertical sign differs because view y grows
        // downwards.
        chart->scroll(-delta.x() / manager.layoutScale(), delta.y() / manager.layoutScale()); // view pixels to the chart's
        manager.setPanned();
        return Panned;
    }
    case QEvent::Wheel: {
        const int notches = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // A purely horizontal wheel turn ends here.
        if (notches == 0) return Nothing;
        // As a power, equal turns in and out cancel: 120 gives 1.25, -120 gives 0.8, 240 gives
        // 1.5625.
        chart->zoom(std::pow(WHEEL_ZOOM_STEP, notches / WHEEL_NOTCH));
        manager.setZoomed();
        return Zoomed;
    }
    default: return Nothing;
    }
}

// QChart is the first base, so it is constructed before the manager receives it; wiring waits for
// the body, when manager_ exists.
OVChart::OVChart(QGraphicsItem* parent) : QChart(parent), ChartsManagerHost(this, false) { chartsWire(this, manager_); }

bool OVChart::eventFilter(QObject* object, QEvent* event) {
    return chartsFilter(this, zoomPan_, manager_, event) || QChart::eventFilter(object, event);
}

OVPolarChart::OVPolarChart(QGraphicsItem* parent) : QPolarChart(parent), ChartsManagerHost(this, true) {
    chartsWire(this, manager_);
}

// The base filter runs only for events that neither panned nor zoomed.
bool OVPolarChart::eventFilter(QObject* object, QEvent* event) {
    return chartsFilter(this, zoomPan_, manager_, event) || QPolarChart::eventFilter(object, event);
}
