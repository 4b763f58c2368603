// 2-D chart windows over Qt Charts: the chart view, the legend detached into a view of its own,
// legend placement and rendering for export. Not the chart's series (charts/chartsmanager.h).
#pragma once

#include "charts/chartsaxis.h"
#include "charts/ovchart.h"
#include "windows/gfxwindow2d.h"

#include <QGraphicsView>
#include <QPointer>

#include <functional>
#include <utility>

#include <QtCharts/QChartView>
#include <QtCharts/QLegend>

// The small view that carries a chart's detached legend; the chart keeps owning the legend.
class LegendGraphicsView : public QGraphicsView {
    Q_OBJECT
public:
    explicit LegendGraphicsView(QWidget* parent);
    ~LegendGraphicsView() override;
    void setLegend(QtCharts::QLegend* legend);
    QtCharts::QLegend* legend() const { return legend_; }
    bool eventFilter(QObject* object, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QtCharts::QLegend* legend_ = nullptr;
};

// The chart's view: the chart is laid out at the view's size divided by the scale that fit gives
// for it, and drawn at that scale.
class FittedChartView : public QtCharts::QChartView {
public:
    explicit FittedChartView(QWidget* parent) : QChartView(parent) {}
    std::function<double(const QSizeF&)> fit;
    void refit();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class AbstractGfxWindowCharts : public GfxWindow2D {
    Q_OBJECT
public:
    explicit AbstractGfxWindowCharts(QWidget* parent);
    ~AbstractGfxWindowCharts() override;

    QtCharts::QChart* chartItem() const { return chartItem_; }
    QtCharts::QChartView* chartView() const { return chartView_; }
    LegendGraphicsView* legendView() const { return legendView_; }

    bool event(QEvent* event) override;
    void loadGraph() override;
    Range axisRange(Qt::Alignment alignment) const override;
    Range realAxisRange(Qt::Alignment alignment) const override;
    void renderPlot(QPainter* painter, const QRectF& target, double sx, double sy) override;

    // The legend alignment that the window graph's placement values ask for; an automatic
    // orientation is resolved and stored in the graph.
    Qt::Alignment findBestLegendAlignment();
    // At the record's default place, the legend moves to the first inside corner of the plot area
    // that covers no point and no line, where lines cross every corner to the one that covers the
    // fewest points, or outside when none is free of points; true when the graph's place changed.
    bool chooseLegendCorner(const QSizeF& legend);
    // Where the legend is drawn when the window renders at scale (sx, sy): p and legend are the
    // legend's position and size, scene the size it is placed in; an overflow moves it inward.
    static QPointF legendRenderPosition(QPointF p, QSizeF legend, QSizeF scene, double sx, double sy);

signals:
    void axisAdded(AbstractChartsAxis::AxisOrientation whichAxis, Qt::Alignment alignment, const plotAxis* axis);
    void backgroundChanged(const QColor& colour);

protected:
    void addCurvesExec(const qwtGraph* graph) override;
    // Puts chart into the view in place of the view's own; the window deletes it.
    template <class T>
    void takeChart(T* chart);

private slots:
    void setAxisInfo(AbstractChartsAxis::AxisOrientation whichAxis, Qt::Alignment alignment, const plotAxis* axis);
    void handleBackgroundChanged(const QColor& colour);

private:
    void updateLegendPosition(const qwtGraph* graph, bool hadEntries);
    // The inside corner of area (view pixels) where a legend of this size, gap from the edges,
    // covers neither points nor lines, or else the fewest points, trying from corner first; and
    // how many points. -1 when it does not fit.
    std::pair<int, int> freestCorner(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int first) const;
    static QRectF legendCornerRect(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int corner);
    // The legend's rectangle inside area at a place of the record (top, middle or bottom; right,
    // centre or left), gap from the edges it keeps to.
    static QRectF legendInsideRect(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int vertical, int horizontal);
    QRectF chartRect(const QRectF& view) const;
    QRectF insideLegendRect(const QRectF& drawn, const QRectF& placed, const QRectF& shownArea, const QRectF& target, double sx,
                            double sy) const;
    void eventToChart(QEvent* event);
    const ChartsManager* manager() const { return static_cast<const ChartsManager*>(chartInterface); }

    QtCharts::QChart* chartItem_ = nullptr;
    FittedChartView* chartView_ = nullptr;
    QPointer<LegendGraphicsView> legendView_;
    std::function<bool(QEvent*)> chartFilter_;
    // The legend's place is the free corner chosen for the record's default place, not one asked for.
    bool legendCornerChosen_ = false;
};

template <class T>
class GfxWindowCharts : public AbstractGfxWindowCharts {
public:
    explicit GfxWindowCharts(QWidget* parent = nullptr) : AbstractGfxWindowCharts(parent) { takeChart(new T); }
};

template <class T>
void AbstractGfxWindowCharts::takeChart(T* chart) {
    chartItem_ = chart;
    setChart(chart->manager(), [chart] { delete chart; });
    chartFilter_ = [chart](QEvent* e) { return chart->eventFilter(chart, e); };
    connect(chart, &T::backgroundChanged, this, &AbstractGfxWindowCharts::handleBackgroundChanged);
    connect(chart, &T::axisAdded, this, &AbstractGfxWindowCharts::axisAdded);
    QtCharts::QChart* old = chartView_->chart();
    chartView_->setChart(chart);
    chartView_->fit = [chart](const QSizeF& size) { return chart->manager()->fitToSize(size); };
    chartView_->refit();
    delete old;
}
