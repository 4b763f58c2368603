// Placing graphs and legends in the scene: the legend beside, inside or at data coordinates of
// its graph, the graphs a new graph replaces, rebuilding a graph in place, a file's placement.
// Not the proxy items' own geometry (ovproxywidget.cpp).
#include "scene/ovgraphicsscene.h"

#include "model/graphicsutil.h"
#include "scene/ovgraphicsview.h"
#include "scene/scenegeometry.h"

#include <QCoreApplication>

namespace SG = SceneGeometry;

namespace {

// Legend placement values as the graph window hands them to its legend item.
enum LegendPlacementIndex { PlaceEnabled = 0, PlaceVertical = 1, PlaceHorizontal = 2, PlaceMode = 3, PlaceOrientation = 4, PlaceChosen = 5 };
using GU = GraphicsUtil;
enum SubPlotType { NoLayout = 0, GridLayout = 1 };

constexpr double OUTSIDE_BOTTOM_GAP = 0.01;
// A legend stacks this far above its graph after placement.
constexpr double PLACED_LEGEND_Z = 0.1;
// Items of other groups stay this far above a new graph that replaced graphs.
constexpr double RAISED_ITEM_Z = 0.01;

double placementValue(const QVector<double>& values, int index) {
    return index < values.size() ? values[index] : 0;
}

} // namespace

void OVGraphicsScene::setTempFileOptions(const SceneSettings* settings) {
    loadingFile_ = true;
    if (!settings) return;
    tempLegendPosition_ = settings->legendPosition;
    tempLegendSize_ = settings->legendSize;
    tempZOrder_ = settings->zOrder;
}

void OVGraphicsScene::updateLegendPosition(OVProxyWidget* graph, const QRectF& plotArea) {
    OVProxyWidget* legend = graph ? graph->legendProxyWidget() : nullptr;
    if (!legend) return;
    if (!tempLegendPosition_.isNull() && !tempLegendSize_.isEmpty()) {
        legend->setManualPosition(tempLegendPosition_);
        legend->setManualSize(tempLegendSize_);
        legend->setPlacedAutomatically(false);
        tempLegendPosition_ = QPointF(0, 0);
        tempLegendSize_ = QSizeF(-1, -1);
    } else {
        placeLegendBeside(graph, legend, plotArea);
    }
    legend->setZValue(graph->zValue() + PLACED_LEGEND_Z);
    if (OVGraphicsView* v = view()) v->updateGraphics();
}

// The legend's place from its placement values, all in fractions of the scene; an outside
// legend takes its room from the graph, which starts again from its default geometry.
void OVGraphicsScene::placeLegendBeside(OVProxyWidget* graph, OVProxyWidget* legend, const QRectF& plotArea) {
    graph->resetSize();
    const double W = sceneRect().width(), H = sceneRect().height();
    QPointF gp = graph->relativePosition();
    QSizeF gs = graph->relativeSize();
    const double t = plotArea.top() / H, l = plotArea.left() / W;
    const double rg = gs.width() - plotArea.right() / W;
    const double bg = gs.height() - plotArea.bottom() / H;
    const QSizeF ls = legend->widget() ? QSizeF(legend->widget()->width() / W, legend->widget()->height() / H) : QSizeF();
    QPointF lp = gp;
    legend->clear();
    const QVector<double> values = legend->legendPlacement();
    const int v = int(placementValue(values, PlaceVertical));
    const int h = int(placementValue(values, PlaceHorizontal));
    const int m = int(placementValue(values, PlaceMode));
    legend->setManualSize(ls);
    if (m == GU::LegendAtData) {
        legend->setPlacedAutomatically(false);
        legend->setManualPosition(lp);
        legend->setDataPoints(lastGraphWindow_, {QPointF(placementValue(values, PlaceVertical), placementValue(values, PlaceHorizontal)), QPointF(0, 0)},
                              {0, 0}, {1, 1});
        return;
    }
    const bool inside = m == GU::LegendInside;
    // an outside legend took its room from the graph, whose saved place keeps that room: it keeps its place too
    legend->setPlacedAutomatically(inside && placementValue(values, PlaceChosen) != 0);
    // above or below the plot: centred, or a row outside at the top or bottom, under the plot area's side
    const bool across = h == GU::LegendCentre || (!inside && v != GU::LegendMiddle && int(placementValue(values, PlaceOrientation)) == GU::LegendRow);
    if (v == GU::LegendMiddle) lp.setY((gs.height() - ls.height()) * 0.5 + gp.y());
    if (across) {
        if (h == GU::LegendCentre) lp.rx() += (gs.width() - ls.width()) * 0.5 + l * 0.5 - rg * 0.5;
        else if (h == GU::LegendLeft) lp.rx() += l;
        else lp.rx() += gs.width() - rg - ls.width();
        if (v != GU::LegendMiddle) {
            if (!inside) gs.rheight() -= ls.height();
            if (v == GU::LegendTop) {
                if (!inside) gp.ry() += ls.height();
            } else {
                lp.setY(gp.y() + gs.height() - (inside ? ls.height() : 0));
            }
        }
    } else {
        if (!inside) gs.rwidth() -= ls.width();
        if (h == GU::LegendLeft) {
            if (!inside) gp.rx() += ls.width();
        } else {
            lp.setX(gp.x() + gs.width() - (inside ? ls.width() : 0));
        }
        if (v == GU::LegendBottom) lp.setY(gp.y() + gs.height() - ls.height());
    }
    if (!inside) {
        if (v == GU::LegendBottom) gs.rheight() -= OUTSIDE_BOTTOM_GAP;
    } else if (!(v == GU::LegendMiddle && h == GU::LegendCentre)) {
        if (v == GU::LegendTop) lp.ry() += t + GU::LegendMargin;
        if (v == GU::LegendBottom) lp.ry() -= bg + GU::LegendMargin;
        if (h == GU::LegendLeft) lp.rx() += l + GU::LegendMargin;
        if (h == GU::LegendRight) lp.rx() -= rg + GU::LegendMargin;
    }
    graph->setManualPosition(gp);
    graph->setManualSize(gs);
    legend->setManualPosition(lp);
}

namespace {

constexpr double CELL_SHARE = 1e-9; // cells that share only an edge do not overlap

// Whether two graphs' layout cells overlap: a graph drawn larger than a small cell (its
// minimum size) replaces none of its neighbours.
bool cellsOverlap(const OVProxyWidget* a, const OVProxyWidget* b) {
    const QRectF common = QRectF(a->defaultPosition(), a->defaultSize()).intersected(QRectF(b->defaultPosition(), b->defaultSize()));
    return common.width() > CELL_SHARE && common.height() > CELL_SHARE;
}

} // namespace

void OVGraphicsScene::checkItemCollisions(OVProxyWidget* graph, int subPlotType) {
    if (loadingFile_ || refreshing_ || !graph || (subPlotType != NoLayout && subPlotType != GridLayout)) return;
    // Guarded before anything goes: deleting a group deletes later candidates with it.
    QList<QPointer<OVProxyWidget>> candidates;
    for (QGraphicsItem* item : subPlotType == GridLayout ? graph->collidingItems() : items(Qt::DescendingOrder))
        if (auto* p = dynamic_cast<OVProxyWidget*>(item)) candidates << p;
    bool removed = false;
    for (const QPointer<OVProxyWidget>& p : candidates) {
        if (!p || p == graph || p->pairId() == graph->pairId()) continue;
        if (p->itemType() == OVProxyWidget::GraphItem) {
            if (subPlotType == GridLayout && !cellsOverlap(p, graph)) continue;
            removeReplacedGroup(p);
            removed = true;
        } else {
            p->setZValue(graph->zValue() + RAISED_ITEM_Z);
        }
    }
    if (!removed) return;
    pressGeometry_.clear();
    undoStack_.clear();
    removeHiddenItems();
    emit itemDeleted();
}

// Removes and deletes a replaced graph with every partner, detached ones too.
void OVGraphicsScene::removeReplacedGroup(OVProxyWidget* graph) {
    QList<QPointer<OVProxyWidget>> group;
    for (OVProxyWidget* p : graph->pairProxyWidgets(true)) group << p;
    group << graph;
    for (const QPointer<OVProxyWidget>& p : group) {
        if (!p) continue;
        if (p == activeItem_) activeItem_ = nullptr;
        pressGeometry_.remove(p);
        removeItem(p);
        delete p.data();
    }
}

// The items the user deleted stay hidden for undo; once the history is gone they go too.
void OVGraphicsScene::removeHiddenItems() {
    QList<QPointer<OVProxyWidget>> hidden;
    for (OVProxyWidget* p : proxies())
        if (!p->isVisible() && p->itemType() != OVProxyWidget::LegendItem) hidden << p;
    for (const QPointer<OVProxyWidget>& p : hidden) {
        if (!p) continue;
        if (p == activeItem_) activeItem_ = nullptr;
        removeItem(p);
        delete p.data();
    }
}

void OVGraphicsScene::refreshGraph(OVProxyWidget* graph) {
    auto* window = graph ? qobject_cast<GfxWindow2D*>(graph->widget()) : nullptr;
    if (!window) return;
    const QPointF position = graph->relativePosition();
    const QSizeF size = graph->relativeSize();
    OVGraphicsView* v = view();
    if (v) v->setUpdatesEnabled(false);
    QPointF legendPosition(0, 0);
    QSizeF legendSize(-1, -1);
    bool legendChosen = false;
    QPointer<OVProxyWidget> oldLegend = graph->legendProxyWidget();
    if (oldLegend) {
        legendPosition = oldLegend->relativePosition();
        legendSize = oldLegend->relativeSize();
        legendChosen = oldLegend->placedAutomatically();
        removeItem(oldLegend);
    }
    const double z = graph->zValue();
    refreshing_ = true;
    window->loadGraph();
    refreshing_ = false;
    if (oldLegend && !oldLegend->scene()) delete oldLegend.data(); // a reload that made no new legend
    graph->setZValue(z);
    graph->setManualPosition(position);
    graph->setManualSize(size);
    if (OVProxyWidget* legend = graph->legendProxyWidget()) {
        if (!legendPosition.isNull()) legend->setManualPosition(legendPosition);
        if (legendSize.isValid()) legend->setManualSize(legendSize);
        if (oldLegend) legend->setPlacedAutomatically(legendChosen);
        legend->setZValue(z + PLACED_LEGEND_Z);
        legend->update();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (v) {
        v->setUpdatesEnabled(true);
        v->updateGraphics();
    }
    activeItem_ = graph;
    graph->setSelected(true);
}
