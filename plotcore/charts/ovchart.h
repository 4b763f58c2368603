// The chart classes of 2-D chart windows: a Qt Charts chart and a polar chart, each embedding a
// chart manager, with zoom by wheel and pan by dragging. Not the windows (windows/).
#pragma once

#include "charts/chartsmanager.h"

#include <QPoint>
#include <QtCharts/QChart>
#include <QtCharts/QPolarChart>

// Zoom and pan of one chart from mouse events; tells which of the two happened.
class ChartZoomPan {
public:
    enum Outcome { Nothing, Panned, Zoomed };
    Outcome handle(QtCharts::QChart* chart, ChartsManager& manager, QEvent* event);

private:
    bool dragging_ = false;
    QPoint last_;
};

// The part both chart classes share: the manager that fills the chart and the zoom and pan state.
class ChartsManagerHost {
public:
    ChartsManagerHost(QtCharts::QChart* chart, bool polar) : manager_(chart, polar) {}
    ChartsManager* manager() { return &manager_; }
    bool canResetZoom() const { return manager_.canResetZoom(); }
    void resetZoom() { manager_.resetZoom(); }

protected:
    ChartsManager manager_;
    ChartZoomPan zoomPan_;
};

class OVChart : public QtCharts::QChart, public ChartsManagerHost {
    Q_OBJECT
public:
    explicit OVChart(QGraphicsItem* parent = nullptr);
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void backgroundChanged(const QColor& colour);
    void axisAdded(AbstractChartsAxis::AxisOrientation whichAxis, Qt::Alignment alignment, const plotAxis* axis);
    void panning();
    void zooming();
};

class OVPolarChart : public QtCharts::QPolarChart, public ChartsManagerHost {
    Q_OBJECT
public:
    explicit OVPolarChart(QGraphicsItem* parent = nullptr);
    bool eventFilter(QObject* object, QEvent* event) override;

signals:
    void backgroundChanged(const QColor& colour);
    void axisAdded(AbstractChartsAxis::AxisOrientation whichAxis, Qt::Alignment alignment, const plotAxis* axis);
    void panning();
    void zooming();
};
