// The publication-quality drawing widget of graph type 25: a grid curve drawn flat as coloured
// cells with a colour key, other curves as lines in a 16-colour palette, framed with round ticks,
// zoomed with a rubber band. Not the window that hosts it (windows/gfxwindowpqg.h).
#pragma once

#include "charts/iovchart.h"

#include <QPen>
#include <QRectF>
#include <QWidget>

#include <array>
#include <utility>

// The shared palette: a solid pen of width 1 and the colour as components 0 to 1 per entry, and
// a black dotted pen for the rubber band.
struct PqgPalette {
    static constexpr int SIZE = 16;
    std::array<QPen, SIZE> pens;
    std::array<std::array<double, 3>, SIZE> rgb{};
    QPen dotted;
};

class PqgWidget : public QWidget, public IOVChart {
    Q_OBJECT
public:
    enum ZoomState { Idle = 0, Selecting = 1, Moving = 2, Zoomed = 3 };

    PqgWidget();
    static PqgPalette& palette();

    QRectF graphArea() const override { return rect(); }
    int graphCount(int) const override { return 0; }
    QtCharts::QLegend* graphLegend() const override { return nullptr; }
    void loadGraph(const qwtGraph* graph) override { graph_ = graph; update(); }
    void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>&) override { graph_ = graph; update(); }
    void applySetting(int, const QVariant&, int) override {}
    QPointF dataPointPos(const QPointF&, const QPoint&, const QPoint&) const override { return {}; }
    bool canResetZoom() const override { return true; }
    void resetZoom() override { setZoomState(Idle); }
    void addChartAxis(int, Qt::Alignment, const plotAxis*) override {}

    ZoomState zoomState() const { return state_; }
    void setZoomState(ZoomState state);
    // Draws the graph into target of painter, as the widget shows it at that size.
    void render(QPainter* painter, const QRectF& target) const;
    // The data rectangle drawn (zoomed or whole) and where the plot area lies in a target.
    QRectF dataBounds() const;
    QRectF plotRect(const QRectF& target) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The z range of the grid cells; unset (min > max) without grid cells.
    std::pair<double, double> zRange() const;
    QStringList zPalette() const;

    const qwtGraph* graph_ = nullptr; // the window's record
    ZoomState state_ = Idle;
    QPointF pressAt_;
    QRectF band_;     // widget coordinates while selecting
    QRectF zoomView_; // data coordinates once zoomed
};
