// Surface series from curve grids, axis ranges from their data or the axis records, camera,
// wireframe and axis titles from the graph's settings. Not the title strip (windows/gfx3dwindow.cpp).
#include "charts/ov3dsurface.h"

#include "charts/axisticks.h"
#include "charts/curvedata.h"
#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"

#include <QGuiApplication>
#include <QSurfaceFormat>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>

using namespace QtDataVisualization;
using GPM = GraphicsPropertyManager;

namespace {

constexpr int SURFACE_GRAPH_TYPE = 7;
// The axis labels' size against the scene: the theme's default leaves them a few pixels high.
constexpr double LABEL_POINTS = 60;
// The record's zoom of 100 fills the canvas with the box's corners inside: the camera's own 100
// cuts the near corner and leaves a band free above.
constexpr double FITTED_ZOOM = 0.9;
const QVector3D FITTED_TARGET(0, -0.6f, 0);

// The offscreen platform's OpenGL contexts report the version asked for, not the one made, and
// the surface refuses a context below 2.1: there it asks for 2.1. Elsewhere the default format.
const QSurfaceFormat* surfaceFormat() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) return nullptr;
    static const QSurfaceFormat format = [] {
        QSurfaceFormat f = QSurfaceFormat::defaultFormat();
        f.setDepthBufferSize(24);
        f.setStencilBufferSize(8);
        f.setVersion(2, 1);
        return f;
    }();
    return &format;
}

// Widens r to take v.
void rangeTake(Range& r, double v) {
    if (!std::isfinite(v)) return;
    if (r.isUnset()) {
        r = Range(v, v, 0);
        return;
    }
    r.min.value = std::min(r.min.value, v);
    r.max.value = std::max(r.max.value, v);
}

// The printf format that shows the ticks' labels: their decimals, or %g where they are scientific.
QString tickFormat(const AxisTicks& ticks) {
    int decimals = 0;
    for (const QString& label : ticks.labels) {
        if (label.contains(QLatin1Char('e'))) return QStringLiteral("%g");
        const int dot = int(label.indexOf(QLatin1Char('.')));
        if (dot >= 0) decimals = std::max(decimals, int(label.size()) - dot - 1);
    }
    return QStringLiteral("%.%1f").arg(decimals);
}

// The record's range when it gives one, else the data's widened to round ticks.
void axisSetRange(QValue3DAxis* axis, const Range& data, const plotAxis* record) {
    if (record && std::isfinite(record->rangeMin) && std::isfinite(record->rangeMax) && record->rangeMin < record->rangeMax) {
        axis->setRange(float(record->rangeMin), float(record->rangeMax));
        return;
    }
    if (data.isUnset()) return;
    const AxisTicks ticks = axisValueTicks(data.min.value, data.max.value, true);
    if (ticks.values.size() < 2) return;
    axis->setRange(float(ticks.min), float(ticks.max));
    axis->setSegmentCount(int(ticks.values.size()) - 1);
    axis->setSubSegmentCount(1);
    axis->setLabelFormat(tickFormat(ticks));
}

} // namespace

OV3DSurface::OV3DSurface() : Q3DSurface(surfaceFormat()) {
    setAxisX(new QValue3DAxis);
    setAxisY(new QValue3DAxis);
    setAxisZ(new QValue3DAxis);
    QFont font = activeTheme()->font();
    font.setPointSizeF(LABEL_POINTS);
    activeTheme()->setFont(font);
}

void OV3DSurface::loadGraph(const qwtGraph* graph) {
    for (QSurface3DSeries* s : seriesList()) {
        removeSeries(s);
        delete s;
    }
    x_ = y_ = z_ = Range();
    loadCurve(graph);
    applySettings(graph);
    emit renderTitle();
}

void OV3DSurface::loadCurve(const qwtGraph* graph) {
    const int count = graph && graph->curves ? graph->curveCount : 0;
    for (int i = 0; i < count; ++i)
        if (graph->curves[i].graphType == SURFACE_GRAPH_TYPE) addSurfaceCurve(graph->curves[i], seriesList().size());
    applyRanges(graph);
}

void OV3DSurface::addSurfaceCurve(const qwtCurve& c, int entry) {
    const int64_t columns = c.stringLabelsX ? 0 : curveDataLength(c.x.values, c.xLength);
    const int64_t rows = c.stringLabelsY ? 0 : curveDataLength(c.y.values, c.yLength);
    if (columns == 0 || rows == 0 || curveDataLength(c.z, c.zLength) / columns < rows) return;
    auto* data = new QSurfaceDataArray;
    data->reserve(int(rows));
    for (int64_t j = 0; j < rows; ++j) {
        auto* row = new QSurfaceDataRow(int(columns));
        for (int64_t i = 0; i < columns; ++i) {
            const double z = c.z[j * columns + i];
            (*row)[int(i)].setPosition(QVector3D(float(c.x.values[i]), float(z), float(c.y.values[j])));
            rangeTake(x_, c.x.values[i]);
            rangeTake(z_, z);
        }
        rangeTake(y_, c.y.values[j]);
        *data << row;
    }
    auto* series = new QSurface3DSeries;
    series->dataProxy()->resetArray(data);
    const QStringList& colours = GraphPreferencesData::DEFAULT_COLORS;
    series->setBaseColor(GraphicsUtil::getColor(c.fillColor, QColor(colours[entry % colours.size()])));
    series->setName(GraphPreferencesData::fromEncoding(c.legText));
    addSeries(series);
}

void OV3DSurface::applyRanges(const qwtGraph* graph) {
    axisSetRange(axisX(), x_, graph ? &graph->xAxis[0] : nullptr);
    axisSetRange(axisZ(), y_, graph ? &graph->yAxis[0] : nullptr);
    axisSetRange(axisY(), z_, graph ? &graph->zAxis : nullptr);
}

void OV3DSurface::applySettings(const qwtGraph* graph) {
    if (!graph) return;
    const auto read = [graph](GPM::GraphicsProperty p) { return GPM::readSetting(graph, p, 0); };
    const int camera = read(GPM::SurfaceCameraAngle).toInt();
    if (camera > GPM::CameraPresetNone && camera <= GPM::CameraPresetDirectlyBelow)
        scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPreset(camera));
    const double zoom = read(GPM::SurfaceZoomLevel).toDouble();
    if (zoom > 0) scene()->activeCamera()->setZoomLevel(float(zoom * FITTED_ZOOM));
    scene()->activeCamera()->setTarget(FITTED_TARGET);
    const bool wireframe = read(GPM::SurfaceWireframeShow).toInt() != 0;
    for (QSurface3DSeries* s : seriesList())
        s->setDrawMode(wireframe ? QSurface3DSeries::DrawSurfaceAndWireframe : QSurface3DSeries::DrawSurface);
    const std::pair<QValue3DAxis*, GPM::GraphicsProperty> titles[] = {
        {axisX(), GPM::XAxisLabel}, {axisZ(), GPM::YAxisLabel}, {axisY(), GPM::ZAxisLabel}};
    for (const auto& [axis, property] : titles) {
        axis->setTitle(read(property).toString());
        axis->setTitleVisible(!axis->title().isEmpty());
    }
}
