// The 2-D layer of graph windows: the chart interface that loads, adds curves, applies settings
// and zooms. Not a particular chart (gfxwindowcharts.h, gfxwindowpqg.h).
#pragma once

#include "charts/iovchart.h"
#include "windows/gfxwindow.h"

#include <QStringList>

class QPainter;

class GfxWindow2D : public GfxWindow {
    Q_OBJECT
public:
    explicit GfxWindow2D(QWidget* parent);
    ~GfxWindow2D() override;

    IOVChart* chart() const { return chartInterface; }
    int graphCount(int n) const override;
    void applySetting(GraphSettingsField field, const QVariant& value, int index) override;
    void loadGraph() override;

    virtual void renderPlot(QPainter* painter, const QRectF& target, double sx, double sy) = 0;
    virtual bool canResetZoom() const;
    virtual void resetZoom();

    // The image formats the graph can be exported to: the image writer's, then "pdf" and "svg".
    static QStringList getExportFormatList();

signals:
    void needRefresh(OVProxyWidget* proxy);

protected:
    void addCurvesExec(const qwtGraph* graph) override;
    // Deletes the chart (whose interface is chartInterface) when the window goes.
    void setChart(IOVChart* chart, std::function<void()> deleteChart);

    IOVChart* chartInterface = nullptr;

private:
    void applyGraphSettings(const qwtGraph* graph);

    std::function<void()> deleteChart_;
};
