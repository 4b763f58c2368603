// The Qt Charts windows: events to the chart's zoom and pan, the detached legend and its
// placement, axis settings as axes appear, rendering for export. Not the chart manager.
#include "windows/gfxwindowcharts.h"

#include <QFontMetricsF>

#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"
#include "windows/graphwindowitem.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLayout>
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
constexpr int LEGEND_MEASURE_SIZE = 2000;
constexpr int LEGEND_GROW_STEP = 4; // pixels the legend's view grows by until its entries keep their rows
// The most of the graph's width that a legend beside the plot may take.
constexpr double LEGEND_BESIDE_SHARE = 0.5;
// A legend this near its corner of the plot area (a share of the scene) was placed there, not moved by hand.
constexpr double LEGEND_AT_CORNER = 0.05;
// The most of the graph's width that the text of one legend entry takes, and its key's room in
// lines of its font (the marker and the spaces around it).
constexpr double LEGEND_TEXT_SHARE = 0.85;
constexpr double LEGEND_KEY_LINES = 3;
// Room that an overflowing legend keeps from the target's edge when rendered.
constexpr double LEGEND_RENDER_INSET = 20.0;

// The inside corners a legend may take, the record's default first.
struct LegendCorner {
    GU::LegendVertical v;
    GU::LegendHorizontal h;
};
const LegendCorner LEGEND_CORNERS[] = {{GU::LegendTop, GU::LegendRight}, {GU::LegendTop, GU::LegendLeft},
                                       {GU::LegendBottom, GU::LegendRight}, {GU::LegendBottom, GU::LegendLeft}};

// The record's default place, inside at the top right: where the window chooses the free corner.
bool asksDefaultLegendPlace(const qwtGraph& g) {
    return g.legendMode == double(GU::LegendInside) && g.legendVertical == double(GU::LegendTop) &&
           g.legendHorizontal == double(GU::LegendRight);
}

int legendCornerIndex(double vertical, double horizontal) {
    for (int i = 0; i < int(std::size(LEGEND_CORNERS)); ++i)
        if (LEGEND_CORNERS[i].v == int(vertical) && LEGEND_CORNERS[i].h == int(horizontal)) return i;
    return -1;
}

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

// Qt's own resize (on a new chart too) would lay the chart out at the view's size and hold the
// view at least at the chart's minimum size, which is larger than a small cell.
void FittedChartView::resizeEvent(QResizeEvent* event) {
    QGraphicsView::resizeEvent(event);
    refit();
}

void FittedChartView::refit() {
    QChart* c = chart();
    if (!c || !fit) return;
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSizeF shown(size());
    const double s = fit(shown);
    setTransform(QTransform::fromScale(s, s));
    c->resize(shown / s);
    setSceneRect(c->geometry());
}

AbstractGfxWindowCharts::AbstractGfxWindowCharts(QWidget* parent) : GfxWindow2D(parent) {
    connect(this, &AbstractGfxWindowCharts::axisAdded, this, &AbstractGfxWindowCharts::setAxisInfo);
    chartView_ = new FittedChartView(this);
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
    // the legend's text as the chart's size draws it, before it is measured
    if (layout()) layout()->activate();
    chartView_->refit();
    const bool asked = source && (source->applySettingsOnAdd || !hadEntries);
    if (asked) {
        g->legendEnabled = source->legendEnabled;
        g->legendVertical = source->legendVertical;
        g->legendHorizontal = source->legendHorizontal;
        g->legendMode = source->legendMode;
        g->legendOrientation = source->legendOrientation;
    }
    // the default place lets the window choose the corner; the corner it chose stays its choice
    // until another place is asked for
    if (asksDefaultLegendPlace(*g)) legendCornerChosen_ = true;
    else if (asked) legendCornerChosen_ = false;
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
    const auto handPlacement = [&] {
        if (throughItem)
            item->setLegendItemPlacement({g->legendEnabled, g->legendVertical, g->legendHorizontal, g->legendMode, g->legendOrientation,
                                          legendCornerChosen_ ? 1.0 : 0.0});
    };
    handPlacement();
    legend->setVisible(true);
    // no entry wider than its share of the graph, less its key
    if (auto* charts = static_cast<ChartsManager*>(chartInterface))
        charts->fitLegendEntries(width() * LEGEND_TEXT_SHARE - LEGEND_KEY_LINES * QFontMetricsF(legend->font()).height());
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
        QSize view(int(laidOut.width() + 2 * top + 2), int(laidOut.height() + 2 * top + 2));
        // Qt's detached legend starts a new row (or column) when the next entry might not fit, by
        // the width (height) of the entry before it: the view grows until the entries stay as measured
        const bool row = legend->alignment() & (Qt::AlignTop | Qt::AlignBottom);
        for (int grown = 0; !entries.isEmpty() && grown < LEGEND_MEASURE_SIZE; grown += LEGEND_GROW_STEP) {
            legend->setGeometry(QRectF(1, 1, view.width() - 2, view.height() - 2));
            if (legend->layout()) legend->layout()->activate();
            const QSizeF now = legend->childrenBoundingRect().size();
            if (row ? now.height() <= entries.height() : now.width() <= entries.width()) break;
            (row ? view.rwidth() : view.rheight()) += LEGEND_GROW_STEP;
        }
        legendView_->resize(view);
    };
    measure();
    // a row of entries wider than the graph is stacked instead
    if (legendView_->width() > width() && (legend->alignment() & (Qt::AlignTop | Qt::AlignBottom))) {
        g->legendOrientation = GU::LegendStacked;
        measure();
    }
    if (throughItem && chooseLegendCorner(legendView_->size()) && g->legendMode == double(GU::LegendOutside)) {
        measure(); // stacked now, beside the plot; one that would take more than its share of the width goes below
        if (legendView_->width() > width() * LEGEND_BESIDE_SHARE) {
            g->legendVertical = GU::LegendBottom;
            g->legendHorizontal = GU::LegendCentre;
        } else if (legendView_->height() > height()) { // taller than the graph: in a row below the plot, where one fits
            g->legendOrientation = GU::LegendRow;
            measure();
            if (legendView_->width() <= width()) {
                g->legendVertical = GU::LegendBottom;
                g->legendHorizontal = GU::LegendCentre;
            } else {
                g->legendOrientation = GU::LegendStacked;
                measure();
            }
        }
    }
    // with the orientation the measure resolved: a row outside goes above or below the plot
    handPlacement();
    if (item) emit requestUpdateLegendPosition(item->proxyWidget(), chartInterface->graphArea());
    legend->setVisible(chartInterface->hasLegendEntries() && g->legendEnabled != 0);
}

bool AbstractGfxWindowCharts::chooseLegendCorner(const QSizeF& legend) {
    qwtGraph* g = graph();
    // the record's default place, top right inside, is where the legend goes unless data is there;
    // a legend that does not show takes no room
    if (!g || g->legendEnabled == 0 || !chartInterface->hasLegendEntries() || !asksDefaultLegendPlace(*g)) return false;
    const ChartsManager* m = manager();
    if (!m) return false;
    // each corner tried where the scene puts a legend there: off the plot area's edges by its margin
    const QGraphicsProxyWidget* proxy = graphicsProxyWidget();
    const QSizeF gap = proxy && proxy->scene() ? proxy->scene()->sceneRect().size() * GU::LegendMargin : QSizeF();
    const auto [best, fewest] = freestCorner(m->graphArea(), legend, gap, 0);
    if (best == 0 && fewest == 0) return false;
    if (best < 0 || fewest > 0) { // no corner is free: beside the plot area at the right, entries stacked
        g->legendMode = GU::LegendOutside;
        g->legendOrientation = GU::LegendStacked;
        return true;
    }
    g->legendVertical = LEGEND_CORNERS[best].v;
    g->legendHorizontal = LEGEND_CORNERS[best].h;
    return true;
}

std::pair<int, int> AbstractGfxWindowCharts::freestCorner(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int first) const {
    const ChartsManager* m = manager();
    if (!m || area.width() < legend.width() + 2 * gap.width() || area.height() < legend.height() + 2 * gap.height()) return {-1, 0};
    // the first corner that neither points nor lines take; where lines cross every corner, the
    // first that no point takes, else the one with the fewest points
    int best = -1, fewest = 0;
    for (int k = 0; k < int(std::size(LEGEND_CORNERS)); ++k) {
        const int i = (first + k) % int(std::size(LEGEND_CORNERS));
        const QRectF rect = chartRect(legendCornerRect(area, legend, gap, i));
        const int n = m->pointsWithin(rect);
        if (best < 0 || n < fewest) best = i, fewest = n;
        if (n == 0 && m->linesWithin(rect) == 0) return {i, 0};
    }
    return {best, fewest};
}

QRectF AbstractGfxWindowCharts::chartRect(const QRectF& view) const {
    const double s = manager() ? manager()->layoutScale() : 1; // the plot area in the view's pixels, the data in the chart's
    return QRectF(view.topLeft() / s, view.size() / s);
}

QRectF AbstractGfxWindowCharts::legendCornerRect(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int corner) {
    return legendInsideRect(area, legend, gap, LEGEND_CORNERS[corner].v, LEGEND_CORNERS[corner].h);
}

QRectF AbstractGfxWindowCharts::legendInsideRect(const QRectF& area, const QSizeF& legend, const QSizeF& gap, int vertical, int horizontal) {
    const double x = horizontal == GU::LegendRight  ? area.right() - legend.width() - gap.width()
                     : horizontal == GU::LegendLeft ? area.left() + gap.width()
                                                    : area.center().x() - legend.width() / 2;
    const double y = vertical == GU::LegendTop      ? area.top() + gap.height()
                     : vertical == GU::LegendBottom ? area.bottom() - legend.height() - gap.height()
                                                    : area.center().y() - legend.height() / 2;
    return QRectF(QPointF(x, y), legend);
}

Qt::Alignment AbstractGfxWindowCharts::findBestLegendAlignment() {
    qwtGraph* g = graph();
    if (!g) return Qt::AlignLeft;
    const int o = int(g->legendOrientation), v = int(g->legendVertical), h = int(g->legendHorizontal);
    const int in = int(g->legendMode);
    const bool side = h == 0 || h == 2;
    bool top = false;
    if (o == GU::LegendRow) top = true;
    else if (o == GU::LegendChosen) top = (v == 0 || v == 2) ? side : v == 1 ? (in != 0 || !side) : false;
    g->legendOrientation = top ? GU::LegendRow : GU::LegendStacked;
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

// In a picture of another size, a legend placed inside the plot area keeps its place on the plot
// area the picture lays out, at the gap it has in the scene; one in a corner stays there unless
// it covers points, then takes the corner free of points and lines there, else the one with the
// fewest points. A legend moved off its place stays at drawn.
QRectF AbstractGfxWindowCharts::insideLegendRect(const QRectF& drawn, const QRectF& placed, const QRectF& shownArea, const QRectF& target,
                                                 double sx, double sy) const {
    const qwtGraph* g = graph();
    const QGraphicsProxyWidget* proxy = graphicsProxyWidget();
    if (!g || g->legendMode != double(GU::LegendInside) || !proxy || !proxy->scene() || !chartInterface) return drawn;
    const int v = int(g->legendVertical), h = int(g->legendHorizontal);
    const int corner = legendCornerIndex(v, h);
    const QRectF scenePlot = shownArea.translated(proxy->scenePos());
    const QRectF atScene = legendInsideRect(scenePlot, placed.size(), QSizeF(), v, h);
    const QSizeF sceneGap(std::fabs(placed.left() - atScene.left()), std::fabs(placed.top() - atScene.top()));
    const QSizeF scene = proxy->scene()->sceneRect().size();
    if (sceneGap.width() > scene.width() * LEGEND_AT_CORNER || sceneGap.height() > scene.height() * LEGEND_AT_CORNER) return drawn;
    const QSizeF gap(sceneGap.width() * sx, sceneGap.height() * sy);
    const QRectF area = chartInterface->graphArea();
    // a legend centred along a side or in the middle keeps its place on the picture's plot area
    if (corner < 0) return legendInsideRect(area, drawn.size(), gap, v, h).translated(target.topLeft());
    if (!manager() || manager()->pointsWithin(chartRect(legendCornerRect(area, drawn.size(), gap, corner))) == 0)
        return legendCornerRect(area, drawn.size(), gap, corner).translated(target.topLeft());
    const int best = freestCorner(area, drawn.size(), gap, corner).first;
    return legendCornerRect(area, drawn.size(), gap, best >= 0 ? best : corner).translated(target.topLeft());
}

void AbstractGfxWindowCharts::renderPlot(QPainter* painter, const QRectF& target, double sx, double sy) {
    if (!painter) return;
    const QRect saved = geometry();
    const QRectF shownArea = chartInterface ? chartInterface->graphArea() : QRectF();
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
        // a picture smaller than the scene draws the legend smaller too, in the room the scene gave it
        const QSizeF legendSize = QSizeF(legendView_->size()) * std::min({sx, sy, 1.0});
        const QPointF origin = legendItem ? QPointF() : target.topLeft(); // the item's place is the scene's, not the graph's
        QRectF at(origin + legendRenderPosition(p, legendSize, sceneSize, sx, sy), legendSize);
        if (legendItem && target.size().toSize() != saved.size())
            at = insideLegendRect(at, QRectF(p, legendView_->size()), shownArea, target, sx, sy);
        legendView_->render(painter, at, QRect(), Qt::KeepAspectRatio);
    }
    painter->restore();
    if (GraphWindowItem* item = sceneItem()) item->renderAnchoredItems(painter);
    setGeometry(saved);
    processPendingEvents(); // the chart lays itself out for its own size again before the items follow
    // An embedded window's geometry does not hold its place in the scene: the item lays the window
    // and its anchored items out again from its fractions.
    if (GraphWindowItem* item = sceneItem()) item->smartResize();
}
