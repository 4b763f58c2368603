// The graph window base: taking the first graph, merging added curves with the attribute
// templates, settings into the record. Not the chart or surface drawing (the subclasses).
#include "windows/gfxwindow.h"

#include "io/graphjson.h"
#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"
#include "windows/graphwindowitem.h"

#include <QCoreApplication>
#include <QGraphicsProxyWidget>
#include <QMetaEnum>

#include <cstdlib>
#include <cstring>

using GPM = GraphicsPropertyManager;

QMap<QString, Qt::Alignment> GfxWindow::ALIGN_MAP;

namespace {

constexpr int BOX_PLOT_TYPE = 2;
int untitledCounter = 1; // titles "Graph 1", "Graph 2", ... across all windows

// Accepts null, so callers can test a record and its curve array in one step.
bool graphHasCurves(const qwtGraph* graph) { return graph && graph->curves && graph->curveCount > 0; }

// Template entry of new curve i: box plots share the entry at offset.
int templateEntry(const qwtCurve& curve, int offset, int i, int size) {
    // With offset 3 and 5 templates, new curve 4 takes entry 7 % 5 = 2, but a box plot takes entry
    // 3 whatever its i. The size must not be zero; both callers rule out an empty list first.
    return (curve.graphType == BOX_PLOT_TYPE ? offset : offset + i) % size;
}

} // namespace

GfxWindow::GfxWindow(GfxWindowType type, QWidget* parent)
    : QMainWindow(parent), windowType_(type), propertyManager_(std::make_unique<GPM>()) {
    setStyleSheet(QStringLiteral("background: transparent"));
}

// Defined here because deleting the property manager through its unique_ptr needs the complete
// type, which the header only declares.
GfxWindow::~GfxWindow() { GraphicsUtil::clearGraph(graph_); }

// Null both when the window is in no scene and when its proxy is of another class.
GraphWindowItem* GfxWindow::sceneItem() const { return dynamic_cast<GraphWindowItem*>(graphicsProxyWidget()); }

OVProxyWidget* GfxWindow::ovProxy() const {
    GraphWindowItem* item = sceneItem();
    return item ? item->proxyWidget() : nullptr;
}

// Lets pending repaints and other events run, while clicks and keys stay queued and cannot
// re-enter a window that is being changed.
void GfxWindow::processPendingEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Templates are stored from the caller's record first, then the window takes its own copy, and
// preferences change only that copy. The title is announced before loadGraph, which runs with
// updates off so that no half-loaded state is painted.
void GfxWindow::processGraph(const qwtGraph* graph) {
    if (!graphHasCurves(graph)) return;
    curveAttributes_.clear();
    checkStoreCurveAttributes(graph);
    // Has to follow checkStoreCurveAttributes, which can reset the offset to 0; the first graph's
    // curves count as used entries from here on.
    attributeOffset_ = GraphicsUtil::countGraphAttributeOffset(graph, -1);
    GraphicsUtil::copyGraph(&graph_, graph);
    if (!graph_) return;
    if (graph_->usePreferences) GraphPreferencesData::instance().applyGraphPreferences(graph_, QString(), 0);
    emit updateTitle(shownTitle());
    setUpdatesEnabled(false);
    loadGraph();
    setUpdatesEnabled(true);
    processPendingEvents();
}

// Picks the templates for the kind of the first curve. Attribute curves that the graph brings win
// and also become the base list; otherwise the preference profile for that type is used, if it has
// curves.
void GfxWindow::checkStoreCurveAttributes(const qwtGraph* graph) {
    if (!graphHasCurves(graph) || graph->curves[0].graphType <= 0) return;
    if (graph->attributeCurves && graph->attributeCurveCount > 0) {
        storeCurveAttributes(graph, true);
        return;
    }
    const QMap<QString, GraphProfile> profiles = GraphPreferencesData::instance().profiles();
    const auto it = profiles.find(GraphicsUtil::graphProfileThemeFromType(graph->curves[0].graphType).toLower());
    if (it == profiles.end() || !graphHasCurves(it->graph)) return;
    // A copy, because the first curve's type is changed next and the profile must keep its own.
    // That type decides the category under which storeCurveAttributes files the list.
    QVector<qwtCurve> curves(it->graph->curves, it->graph->curves + it->graph->curveCount);
    curves[0].graphType = graph->curves[0].graphType;
    qwtGraph temporary{};
    // The temporary record only borrows the vector's storage; storeCurveAttributes copies the
    // curves before the vector goes away.
    temporary.curves = temporary.attributeCurves = curves.data();
    temporary.curveCount = temporary.attributeCurveCount = curves.size();
    // A profile becomes the base list only while the store is empty, so a later kind of curve does
    // not replace the colours the window already continues.
    storeCurveAttributes(&temporary, curveAttributes_.isEmpty());
}

// Files the templates under the category of the first curve. A base list is also kept under key 0
// and restarts the offset, so the next curves begin at its first entry.
void GfxWindow::storeCurveAttributes(const qwtGraph* graph, bool base) {
    const QVector<qwtCurve> templates(graph->attributeCurves, graph->attributeCurves + graph->attributeCurveCount);
    curveAttributes_[GraphicsUtil::graphCategory(graph->curves[0].graphType)] = templates;
    if (!base) return;
    attributeOffset_ = 0;
    curveAttributes_[0] = templates;
}

// Makes room for extra curves but leaves curveCount to the caller. With 3 curves and extra 2,
// entries 3 and 4 are zeroed. The bytes move as they are, so anything the curves point to now
// belongs to the new array and only the old block is freed. On failure the old array stays in
// place.
bool GfxWindow::growCurves(int extra) {
    const std::size_t count = std::size_t(graph_->curveCount) + std::size_t(extra);
    auto* grown = static_cast<qwtCurve*>(std::calloc(count, sizeof(qwtCurve)));
    if (!grown) return false;
    if (graph_->curves) std::memcpy(grown, graph_->curves, sizeof(qwtCurve) * std::size_t(graph_->curveCount));
    std::free(graph_->curves);
    graph_->curves = grown;
    return true;
}

// Adjusts the incoming record first, then appends its curves, then has the subclass show them.
// Nothing is changed when the window has no graph, the incoming one has no curves or memory runs
// out.
void GfxWindow::addCurves(qwtGraph* graph) {
    if (!graph_ || !graphHasCurves(graph) || !growCurves(graph->curveCount)) return;
    const int c = graph_->curveCount;
    const int n = graph->curveCount;
    const int groupShift = graphCount(-1);
    // Shifts the new group ids past those in use: with graphCount giving 3, group 1 becomes 4.
    for (int i = 0; i < n; ++i) graph->curves[i].groupId = int16_t(graph->curves[i].groupId + groupShift);
    const int offset = GraphicsUtil::countGraphAttributeOffset(graph_, graph->curves[0].graphType);
    // Templates are looked up again when the window has no curves counted for this type, or when
    // the added graph does not follow preferences.
    if (offset == 0 || graph->usePreferences == 0) checkStoreCurveAttributes(graph);
    if (graph->usePreferences != 0) {
        continueStyles(graph, offset);
        takeWindowLegend(graph);
        takeBaseAttributes(graph);
    }
    // Advanced only after takeBaseAttributes has read the old offset; doing it earlier would skip
    // template entries.
    attributeOffset_ += GraphicsUtil::countGraphAttributeOffset(graph, -1);
    GraphicsUtil::copyCurves(graph_, graph, c);
    // Raised after the copy, so the count does not cover entries that are still blank.
    graph_->curveCount = c + n;
    graph_->subPlotType = graph->subPlotType;
    graph_->layoutX = graph->layoutX;
    graph_->layoutY = graph->layoutY;
    graph_->layoutWidth = graph->layoutWidth;
    graph_->layoutHeight = graph->layoutHeight;
    setUpdatesEnabled(false);
    // The subclass gets only the added curves, while graph_ already holds the merged set.
    addCurvesExec(graph);
    setUpdatesEnabled(true);
    processPendingEvents();
}

// Gives added curves the line, symbol, fill pattern, bar and box styles that follow those in use
// for their category. Without a list for it, the preferences are applied to the incoming graph and
// templates are stored for later additions. Colours come afterwards from takeBaseAttributes.
void GfxWindow::continueStyles(qwtGraph* graph, int offset) {
    const int category = GraphicsUtil::graphCategory(graph->curves[0].graphType);
    if (!curveAttributes_.contains(category)) {
        GraphPreferencesData::instance().applyGraphPreferences(graph, QString(), 0);
        checkStoreCurveAttributes(graph);
        return;
    }
    // The contains test above matters: operator[] would otherwise insert an empty list for the
    // category.
    const QVector<qwtCurve>& list = curveAttributes_[category];
    for (int i = 0; !list.isEmpty() && i < graph->curveCount; ++i) {
        qwtCurve& c = graph->curves[i];
        const qwtCurve& t = list[templateEntry(c, offset, i, list.size())];
        c.lineStyle = t.lineStyle;
        c.symbol = t.symbol;
        c.symbolSize = t.symbolSize;
        c.symbolThickness = t.symbolThickness;
        c.fillPattern = t.fillPattern;
        c.barStacked = t.barStacked;
        c.barWidth = t.barWidth;
        c.jitterRange = t.jitterRange;
        c.boxGroupSpacing = t.boxGroupSpacing;
    }
}

// Overwrites the added record's legend settings with the window's, so the subclass sees the legend
// already in use; the window's own record is left alone.
void GfxWindow::takeWindowLegend(qwtGraph* graph) const {
    graph->legendTitle = graph_->legendTitle;
    graph->legendItems = graph_->legendItems;
    std::memcpy(graph->legendBgColor, graph_->legendBgColor, sizeof graph->legendBgColor);
    graph->legendOpacity = graph_->legendOpacity;
    graph->legendBorder = graph_->legendBorder;
    graph->legendEnabled = graph_->legendEnabled;
    graph->legendVertical = graph_->legendVertical;
    graph->legendHorizontal = graph_->legendHorizontal;
    graph->legendMode = graph_->legendMode;
    graph->legendOrientation = graph_->legendOrientation;
}

// Colours, thickness and axes continue through the base list across all categories, unlike the
// styles, which go by category.
void GfxWindow::takeBaseAttributes(qwtGraph* graph) const {
    const QVector<qwtCurve> base = curveAttributes_.value(0);
    if (base.isEmpty()) return;
    for (int i = 0; i < graph->curveCount; ++i) {
        qwtCurve& c = graph->curves[i];
        const qwtCurve& t = base[templateEntry(c, attributeOffset_, i, base.size())];
        GraphicsUtil::copyText(c.lineColor, sizeof c.lineColor, QByteArray(t.lineColor, int(strnlen(t.lineColor, sizeof t.lineColor))));
        GraphicsUtil::copyText(c.symbolLineColor, sizeof c.symbolLineColor,
                               QByteArray(t.symbolLineColor, int(strnlen(t.symbolLineColor, sizeof t.symbolLineColor))));
        GraphicsUtil::copyText(c.fillColor, sizeof c.fillColor, QByteArray(t.fillColor, int(strnlen(t.fillColor, sizeof t.fillColor))));
        c.fillOpacity = t.fillOpacity;
        c.lineThickness = t.lineThickness;
        c.yAxis = t.yAxis;
        c.xAxis = t.xAxis;
        // Legend texts do not wrap as colours do. With 4 base entries, offset 3 and two added line
        // curves, the colours come from entries 3 and 0, but the second curve's text is emptied
        // because entry 4 does not exist.
        const int entry = attributeOffset_ + i;
        if (entry < base.size())
            GraphicsUtil::copyText(c.legText, sizeof c.legText, QByteArray(base[entry].legText, int(strnlen(base[entry].legText, sizeof c.legText))));
        else
            c.legText[0] = 0;
    }
}

// The title is compared before and after the write, so updateTitle is emitted only when the shown
// text changes. Clearing a caption counts, since the window then shows its "Graph N" name. The
// field's number is used directly as the property's, so the two enumerations must agree.
void GfxWindow::applySetting(GraphSettingsField field, const QVariant& value, int index) {
    if (!graph_) return;
    const QString before = field == TitleCaption ? shownTitle() : QString();
    GPM::writeSetting(graph_, value, GPM::GraphicsProperty(field), index);
    if (field == TitleCaption && shownTitle() != before) emit updateTitle(shownTitle()); // the tab follows the caption
}

QString GfxWindow::shownTitle() {
    const QString caption = GraphPreferencesData::fromEncoding(graph_->title.text);
    if (!caption.isEmpty()) return caption;
    // The number is drawn on first need and kept, so a window that has always had a caption uses
    // none up.
    if (untitledTitle_.isEmpty()) untitledTitle_ = QStringLiteral("Graph %1").arg(untitledCounter++);
    return untitledTitle_;
}

// Without a source, the window's own value is read and applied again. Going through the virtual
// applySetting lets a subclass react in either case.
void GfxWindow::applySingleGraphSetting(GraphSettingsField field, int index, const qwtGraph* source) {
    const qwtGraph* from = source ? source : graph_;
    if (!from) return;
    applySetting(field, GPM::readSetting(from, GPM::GraphicsProperty(field), index), index);
}

// Places the window's item in its scene, then asks the scene which graphs it replaces.
void GfxWindow::loadGraph() {
    GraphWindowItem* item = sceneItem();
    // A window outside a scene does nothing here, and the check is requested only if the item
    // reports that it was placed.
    if (item && item->placeLoadedGraph()) emit requestCollisionCheck(item->proxyWidget(), graph_ ? graph_->subPlotType : 0);
}

void GfxWindow::writeJson(QJsonObject& object) const {
    if (graph_) graphJsonWrite(*graph_, object);
}

// The argument is ignored here: the result is the number of curves, which addCurves uses as the
// group shift.
int GfxWindow::graphCount(int) const { return graph_ ? graph_->curveCount : 0; }

int GfxWindow::similarGraphCount(int type) const { return GraphicsUtil::countGraphAttributeOffset(graph_, type); }

QString GfxWindow::graphSettingString(GraphSettingsField field) {
    // A value without a key gives an empty string, as valueToKey then returns null.
    return QString::fromLatin1(QMetaEnum::fromType<GraphSettingsField>().valueToKey(field));
}
