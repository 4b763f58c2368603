// The interface through which graph windows drive a chart: Qt Charts managers and the
// publication-quality widget alike. Not an implementation of it.
#pragma once

#include "graphrecords.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QVariant>

namespace QtCharts {
class QLegend;
}

class IOVChart {
public:
    virtual ~IOVChart() = default;
    virtual QRectF graphArea() const = 0;
    // Series for graph type n; all of them when n is negative.
    virtual int graphCount(int n) const = 0;
    virtual QtCharts::QLegend* graphLegend() const = 0;
    virtual void loadGraph(const qwtGraph* graph) = 0;
    // Adds series for the listed curves of graph, which already holds them.
    virtual void addCurves(const qwtGraph* graph, const QList<const qwtCurve*>& curves) = 0;
    // field is a GraphSettings::GraphSettingsField no greater than StartFullRefreshSettings.
    virtual void applySetting(int field, const QVariant& value, int index) = 0;
    // Where the chart shows point on axes (x choice, y choice), read by coordTypes (x, y), in the
    // coordinates of the widget that shows the chart.
    virtual QPointF dataPointPos(const QPointF& point, const QPoint& axes, const QPoint& coordTypes) const = 0;
    virtual bool hasLegendEntries() const { return legendEntries; }
    virtual void setHasLegendEntries(bool on) { legendEntries = on; }
    virtual bool canResetZoom() const = 0;
    virtual void resetZoom() = 0;
    // Adds the axis that the record describes at alignment; orientation 0 is x, 1 is y.
    virtual void addChartAxis(int orientation, Qt::Alignment alignment, const plotAxis* record) = 0;

protected:
    bool legendEntries = false;
};
