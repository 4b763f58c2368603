// The Qt Charts windows: events to the chart's zoom and pan, the detached legend and its
// placement, axis settings as axes appear, rendering for export. Not the chart manager.
#include "windows/gfxwindowcharts.h"

#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"
#include "windows/graphwindowitem.h"

#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QPainter>
#include <QResizeEvent>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>

using namespace QtCharts;
using GPM = GraphicsPropertyManager;
using GU = GraphicsUtil;

namespace {

// The legend view is first laid out in this square so that the legend measures its entries unhindered.
constexpr int LEGEND_MEASURE_SIZE = 500;
// The record's legend orientation value of entries stacked one above the other.
constexpr double LEGEND_VERTICAL = 0;
// Room that an overflowing legend keeps from the target's edge when rendered.
constexpr double LEGEND_RENDER_INSET = 20.0;

} // namespace

LegendGraphicsView::LegendGraphicsView(QWidget* parent) : QGraphicsView(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: transparent; border: 0px none;"));
}

LegendGraphicsView::~LegendGraphicsView() {
    if (legend_ && scene() && legend_->scene() == scene()) scene()->removeItem(legend_);
}

void LegendGraphicsView::setLegend(QLegend* legend) {
    legend_ = legend;
    if (legend_) legend_->installEventFilter(this);
}

bool LegendGraphicsView::eventFilter(QObject* object, QEvent* event) {
    if (object == legend_ && event->type() == QEvent::Show) show();
    if (object == legend_ && event->type() == QEvent::Hide) hide();
    return QGraphicsView::eventFilter(object, event);
}

void LegendGraphicsView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    const QRectF area(0, 0, event->size().width(), event->size().height());
    if (scene()) scene()->setSceneRect(area);
    if (legend_) legend_->setGeometry(area.adjusted(1, 1, -1, -1));
}

AbstractGfxWindowCharts::AbstractGfxWindowCharts(QWidget* parent) : GfxWindow2D(parent) {
    connect(this, &AbstractGfxWindowCharts::axisAdded, this, &AbstractGfxWindowCharts::setAxisInfo);
    chartView_ = new QChartView(this);
    chartView_->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setCentralWidget(chartView_);
}

AbstractGfxWindowCharts::~AbstractGfxWindowCharts() {
    // The legend view lets go of the legend; the chart, deleted next, deletes it as its child.
    QLegend* legend = chartItem_ ? chartItem_->legend() : nullptr;
    delete legendView_.data();
    if (legend && legend->parentItem() != chartItem_) legend->setParentItem(chartItem_);
}

bool AbstractGfxWindowCharts::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseMove: case QEvent::Wheel:
        if (chartFilter_) chartFilter_(event);
        break;
    default: break;
    }
    return QMainWindow::event(event);
}

void AbstractGfxWindowCharts::handleBackgroundChanged(const QColor& colour) {
    chartView_->setBackgroundBrush(QBrush(colour, Qt::SolidPattern));
}

void AbstractGfxWindowCharts::setAxisInfo(AbstractChartsAxis::AxisOrientation whichAxis, Qt::Alignment alignment,
                                          const plotAxis* axis) {
    const bool x = whichAxis == AbstractChartsAxis::XAxis;
    if (!x && whichAxis != AbstractChartsAxis::YAxis) return;
    const int k = (x ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS).indexOf(alignment);
    if (k < 0 || !graph()) return;
    GPM::apply([this, k](GPM::GraphicsProperty p, int) { applySingleGraphSetting(GraphSettingsField(p), k, graph()); },
               x ? GPM::XAxisTarget : GPM::YAxisTarget, 0);
    if (!axis) return;
    applySetting(x ? XAxisLabel : YAxisLabel, GraphPreferencesData::fromEncoding(axis->label.text), k);
    applySetting(x ? XAxisEnabled : YAxisEnabled, int(axis->show), k);
}

Range AbstractGfxWindowCharts::axisRange(Qt::Alignment alignment) const {
    return manager() ? manager()->range(alignment) : Range();
}

Range AbstractGfxWindowCharts::realAxisRange(Qt::Alignment alignment) const {
    const AbstractChartsAxis* axis = manager() ? manager()->axisManager().axis(alignment) : nullptr;
    if (auto* value = axis ? qobject_cast<const QValueAxis*>(axis->axis()) : nullptr)
        return Range(value->min(), value->max(), axisRange(alignment).min.n);
    return axisRange(alignment);
}

void AbstractGfxWindowCharts::loadGraph() {
    QLegend* legend = chartInterface ? chartInterface->graphLegend() : nullptr;
    if (legend && legend->isAttachedToChart()) {
        legend->detachFromChart();
        legend->setBackgroundVisible(true);
    }
    GfxWindow2D::loadGraph();
    GraphWindowItem* item = sceneItem();
    if (!legend || (item && item->hasLegendItem())) return; // a graph file may have restored the legend item
    if (QGraphicsProxyWidget* previous = legendView_ ? legendView_->graphicsProxyWidget() : nullptr) delete previous;
    delete legendView_.data();
    legendView_ = new LegendGraphicsView(this);
    legendView_->setScene(new QGraphicsScene(legendView_));
    legendView_->scene()->addItem(legend);
    legendView_->setLegend(legend);
    emit requestAddLegendItem(legendView_, ovProxy());
    updateLegendPosition(nullptr, false);
}

void AbstractGfxWindowCharts::addCurvesExec(const qwtGraph* newGraph) {
    const bool hadEntries = chartInterface && chartInterface->hasLegendEntries();
    GfxWindow2D::addCurvesExec(newGraph);
    updateLegendPosition(newGraph, hadEntries);
}

void AbstractGfxWindowCharts::updateLegendPosition(const qwtGraph* source, bool hadEntries) {
    qwtGraph* g = graph();
    if (!g) return;
    if (source && (source->applySettingsOnAdd || !hadEntries)) {
        g->legendEnabled = source->legendEnabled;
        g->legendVertical = source->legendVertical;
        g->legendHorizontal = source->legendHorizontal;
        g->legendMode = source->legendMode;
        g->legendOrientation = source->legendOrientation;
    }
    if (!hadEntries)
        for (GraphSettingsField f : {LegendTitleCaption, LegendTitleColor, LegendTitleFont, LegendTitleInterpreter, LegendColor,
                                     LegendBGColor, LegendOpacity, LegendBorderColor, LegendBorderStyle, LegendBorderWidth,
                                     LegendFont, LegendInterpreter})
            applySingleGraphSetting(f, 0, source ? source : g);
    processPendingEvents();
    QLegend* legend = chartInterface ? chartInterface->graphLegend() : nullptr;
    if (!legend || !legendView_) return;
    // Inside a scene the legend is placed through its item; a window outside a scene places its own view.
    GraphWindowItem* item = sceneItem();
    const bool throughItem = item && item->hasLegendItem();
    if (item && !throughItem) return;
    if (throughItem) item->setLegendItemPlacement({g->legendEnabled, g->legendVertical, g->legendHorizontal, g->legendMode, g->legendOrientation});
    legend->setVisible(true);
    auto measure = [&] {
        legend->setAlignment(findBestLegendAlignment());
        legendView_->resize(LEGEND_MEASURE_SIZE, LEGEND_MEASURE_SIZE);
        // laid out in the measuring square now, as the view's resize would when shown: the entries'
        // extent, which the layout's size hint understates for a row of them
        legend->setGeometry(QRectF(1, 1, LEGEND_MEASURE_SIZE - 2, LEGEND_MEASURE_SIZE - 2));
        if (legend->layout()) legend->layout()->activate();
        qreal left = 0, top = 0, right = 0, bottom = 0;
        if (legend->layout()) legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
        const QSizeF entries = legend->childrenBoundingRect().size();
        const QSizeF laidOut = entries.isEmpty() ? chartsLegendLayoutSize(legend) : entries;
        legendView_->resize(int(laidOut.width() + 2 * top + 2), int(laidOut.height() + 2 * top + 2));
    };
    measure();
    if (throughItem && chooseLegendCorner(legendView_->size())) {
        if (g->legendMode == GU::LegendOutside) measure(); // stacked now, beside the plot
        item->setLegendItemPlacement({g->legendEnabled, g->legendVertical, g->legendHorizontal, g->legendMode, g->legendOrientation});
    }
    if (item) emit requestUpdateLegendPosition(item->proxyWidget(), chartInterface->graphArea());
    legend->setVisible(chartInterface->hasLegendEntries() && g->legendEnabled != 0);
}

bool AbstractGfxWindowCharts::chooseLegendCorner(const QSizeF& legend) {
    qwtGraph* g = graph();
    // the record's default place, top right inside, is where the legend goes unless data is there
    if (!g || g->legendMode != GU::LegendInside || g->legendVertical != GU::LegendTop || g->legendHorizontal != GU::LegendRight)
        return false;
    const ChartsManager* m = manager();
    const QRectF area = m ? m->graphArea() : QRectF();
    if (!m) return false;
    const bool fits = area.width() >= legend.width() && area.height() >= legend.height();
    struct Corner {
        GU::LegendVertical v;
        GU::LegendHorizontal h;
    } const corners[] = {{GU::LegendTop, GU::LegendRight}, {GU::LegendTop, GU::LegendLeft}, {GU::LegendBottom, GU::LegendRight},
                         {GU::LegendBottom, GU::LegendLeft}};
    int best = -1, fewest = 0;
    for (int i = 0; fits && i < int(std::size(corners)); ++i) {
        const double x = corners[i].h == GU::LegendRight ? area.right() - legend.width() : area.left();
        const double y = corners[i].v == GU::LegendTop ? area.top() : area.bottom() - legend.height();
        const int n = m->pointsWithin(QRectF(QPointF(x, y), legend));
        if (best < 0 || n < fewest) best = i, fewest = n;
        if (n == 0) break;
    }
    if (best == 0 && fewest == 0) return false;
    if (best < 0 || fewest > 0) { // no corner is free: beside the plot area at the right, entries stacked
        g->legendMode = GU::LegendOutside;
        g->legendOrientation = LEGEND_VERTICAL;
        return true;
    }
    g->legendVertical = corners[best].v;
    g->legendHorizontal = corners[best].h;
    return true;
}

Qt::Alignment AbstractGfxWindowCharts::findBestLegendAlignment() {
    qwtGraph* g = graph();
    if (!g) return Qt::AlignLeft;
    const int o = int(g->legendOrientation), v = int(g->legendVertical), h = int(g->legendHorizontal);
    const int in = int(g->legendMode);
    const bool side = h == 0 || h == 2;
    bool top = false;
    if (o == 1) top = true;
    else if (o == -1) top = (v == 0 || v == 2) ? side : v == 1 ? (in != 0 || !side) : false;
    g->legendOrientation = top ? 1 : 0;
    return top ? Qt::AlignTop : Qt::AlignLeft;
}

QPointF AbstractGfxWindowCharts::legendRenderPosition(QPointF p, QSizeF legend, QSizeF scene, double sx, double sy) {
    QPointF at(p.x() * sx, p.y() * sy);
    const double dx = at.x() + legend.width() - scene.width() * sx;
    if (dx > 0) at.rx() -= std::max(scene.width() - (p.x() + legend.width()), dx + LEGEND_RENDER_INSET);
    const double dy = at.y() + legend.height() - scene.height() * sy;
    if (dy > 0) at.ry() -= std::max(scene.height() - (p.y() + legend.height()), dy + LEGEND_RENDER_INSET);
    return at;
}

void AbstractGfxWindowCharts::renderPlot(QPainter* painter, const QRectF& target, double sx, double sy) {
    if (!painter) return;
    const QRect saved = geometry();
    setGeometry(target.toRect());
    // laid out at the target's size first: the axes choose the ticks that size has room for
    for (int pass = 0; pass < 2; ++pass) processPendingEvents();
    painter->save();
    chartView_->render(painter, target, QRect(), Qt::KeepAspectRatio);
    if (legendView_ && legendView_->isVisible()) {
        // In a scene the legend item's place counts; outside one the legend view's place in the window.
        const QGraphicsProxyWidget* legendItem = legendView_->graphicsProxyWidget();
        const QPointF p = legendItem ? legendItem->pos() : QPointF(legendView_->pos());
        const QSizeF sceneSize = legendItem && legendItem->scene() ? legendItem->scene()->sceneRect().size() : QSizeF(saved.size());
        const QSizeF legendSize = legendView_->size();
        const QPointF at = legendRenderPosition(p, legendSize, sceneSize, sx, sy);
        legendView_->render(painter, QRectF(target.topLeft() + at, legendSize), QRect(), Qt::KeepAspectRatio);
    }
    painter->restore();
    if (GraphWindowItem* item = sceneItem()) item->renderAnchoredItems(painter);
    setGeometry(saved);
    processPendingEvents(); // the chart lays itself out for its own size again before the items follow
    // An embedded window's geometry does not hold its place in the scene: the item lays the window
    // and its anchored items out again from its fractions.
    if (GraphWindowItem* item = sceneItem()) item->smartResize();
}
