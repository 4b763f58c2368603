// Settings, loading and curve adding of 2-D graph windows through their chart interface.
// Not the chart view and legend (gfxwindowcharts.cpp).
#include "windows/gfxwindow2d.h"

#include "properties/graphicspropertymanager.h"

#include <QImageWriter>

using GPM = GraphicsPropertyManager;

namespace {
constexpr int POLAR_GRAPH_TYPE = 6;
}

GfxWindow2D::GfxWindow2D(QWidget* parent) : GfxWindow(Gfx2DWin, parent) {}

GfxWindow2D::~GfxWindow2D() {
    // Empty until setChart() has run, and calling an empty std::function throws.
    if (deleteChart_) deleteChart_();
}

void GfxWindow2D::setChart(IOVChart* chart, std::function<void()> deleteChart) {
    chartInterface = chart;
    deleteChart_ = std::move(deleteChart);
}

int GfxWindow2D::graphCount(int n) const { return chartInterface ? chartInterface->graphCount(n) : 0; }

void GfxWindow2D::applySetting(GraphSettingsField field, const QVariant& value, int index) {
    GfxWindow::applySetting(field, value, index);
    // Fields ordered after StartFullRefreshSettings are not passed to the chart but ask for a
    // refresh, so a field's position in the enum decides its route.
    if (field > StartFullRefreshSettings) emit needRefresh(ovProxy());
    else if (chartInterface) chartInterface->applySetting(field, value, index);
}

void GfxWindow2D::loadGraph() {
    if (chartInterface && graph()) {
        // Cleared before the load so that a flag left by an earlier graph cannot keep an empty
        // legend showing: the charts window shows its legend only while hasLegendEntries() is
        // true.
        chartInterface->setHasLegendEntries(false);
        chartInterface->loadGraph(graph());
        applyGraphSettings(graph());
    }
    GfxWindow::loadGraph();
}

void GfxWindow2D::addCurvesExec(const qwtGraph* newGraph) {
    QList<const qwtCurve*> curves;
    // The window's graph already holds the new curves here, so in a window that was empty the
    // first new curve decides whether the chart is polar.
    const bool polarChart = graph()->curveCount > 0 && graph()->curves[0].graphType == POLAR_GRAPH_TYPE;
    for (int i = 0; i < newGraph->curveCount; ++i) {
        if (newGraph->curves[i].graphType == POLAR_GRAPH_TYPE && !polarChart) return; // a polar curve has no place in a cartesian chart
        // New curves sit at the end: with 5 curves of which 2 are new, they are at indexes 3 and
        // 4.
        curves << &graph()->curves[graph()->curveCount - newGraph->curveCount + i]; // the window's copies
    }
    if (chartInterface) chartInterface->addCurves(graph(), curves);
    if (newGraph->applySettingsOnAdd) applyGraphSettings(newGraph);
}

void GfxWindow2D::applyGraphSettings(const qwtGraph* source) {
    for (GraphSettingsField f : {TitleFont, TitleColor, TitleInterpreter, TitleCaption, GeneralBGColor})
        applySingleGraphSetting(f, 0, source);
    // Each axis property is applied for both axes of a direction; the cast needs GraphicsProperty
    // values to match those of GraphSettingsField.
    for (int index = 0; index < 2; ++index)
        GPM::apply([this, index, source](GPM::GraphicsProperty p, int) { applySingleGraphSetting(GraphSettingsField(p), index, source); },
                   GPM::XAxisTarget | GPM::YAxisTarget, 0);
}

bool GfxWindow2D::canResetZoom() const { return chartInterface && chartInterface->canResetZoom(); }

void GfxWindow2D::resetZoom() {
    if (chartInterface) chartInterface->resetZoom();
}

QStringList GfxWindow2D::getExportFormatList() {
    QStringList formats;
    for (const QByteArray& f : QImageWriter::supportedImageFormats()) formats << QString::fromLatin1(f);
    // Appended whatever image plugins Qt finds.
    return formats << QStringLiteral("pdf") << QStringLiteral("svg");
}
