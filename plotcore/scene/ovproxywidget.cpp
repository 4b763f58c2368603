// Proxy items: attributes, group lookups, fractions to the scene layout and back, data
// anchoring, the placement record and what a graph window asks of its item. Not the mouse and
// painting (ovproxyinteraction.cpp).
#include "scene/ovproxywidget.h"

#include "model/graphicsutil.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/scenegeometry.h"
#include "scene/scenejson.h"
#include "windows/gfxwindow2d.h"

#include <QJsonObject>

#include <climits>
#include <cmath>
#include <limits>

namespace SG = SceneGeometry;
using namespace SceneJson;

namespace {

// The smallest side of any item.
constexpr int ITEM_MIN_SIDE = 20;
constexpr double FRACTION_LIMIT = 1e6; // a stored fraction beyond this is a damaged file
// Upper bound for the stored "x-axis" and "y-axis" choices, with 0 as the lower bound.
constexpr int MAX_AXIS_CHOICE = 1;
constexpr int MAX_COORDINATE_TYPE = 16;
// A loaded graph placed over the whole scene is shrunk less than one placed in part of it.
constexpr double FULL_SCENE_SCALE = 0.95;
constexpr double PART_SCENE_SCALE = 0.9;

// The end point uses exactly (0, 0) to mean "no end", in setDataPoints and in writeJson. NaN
// compares unequal to 0, so an end with an open coordinate still counts as an end.
bool isOrigin(QPointF p) { return p.x() == 0 && p.y() == 0; }

} // namespace

// The scene is stored but the item is not added to it here, so scene() stays null until the caller
// adds it, while scene_ is usable at once.
OVProxyWidget::OVProxyWidget(OVGraphicsScene* scene) : scene_(scene) {
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    setMinimumSize(ITEM_MIN_SIDE, ITEM_MIN_SIDE);
}

OVProxyWidget::~OVProxyWidget() = default;

void OVProxyWidget::setItemAttribute(ItemAttribute attribute, bool on) {
    if (on) attributes_ |= attribute;
    else attributes_ &= ~ItemAttributes(attribute);
}

// With several bits, all of them must be set. The empty set asks for "no attributes at all" and
// needs its own line, because (attributes_ & 0) == 0 would be true for any item.
bool OVProxyWidget::testItemAttribute(ItemAttributes attribute) const {
    if (attribute == ItemAttributes()) return attributes_ == ItemAttributes();
    return (attributes_ & attribute) == attribute;
}

QList<OVProxyWidget*> OVProxyWidget::pairProxyWidgets(bool includeDetached) const {
    QList<OVProxyWidget*> result;
    if (!scene_) return result;
    // Scans the whole scene on each call, so a changed pair id takes effect at once with no list
    // to maintain. Hidden items are listed too, which lets an undone delete find the legend it
    // hid. QGraphicsItem is not a QObject, hence dynamic_cast.
    for (QGraphicsItem* item : scene_->items(Qt::DescendingOrder)) {
        auto* p = dynamic_cast<OVProxyWidget*>(item);
        if (!p || p == this || p->pairId_ != pairId_) continue;
        if (includeDetached || !p->testItemAttribute(Detached)) result << p;
    }
    return result;
}

// Includes detached items and takes the topmost match. The item itself is skipped by
// pairProxyWidgets, so a graph does not find itself here.
OVProxyWidget* OVProxyWidget::findItemProxyWidget(ItemType type) const {
    for (OVProxyWidget* p : pairProxyWidgets(true))
        if (p->itemType_ == type) return p;
    return nullptr;
}

QList<OVProxyWidget*> OVProxyWidget::findItemProxyWidgets(ItemTypes types) const {
    QList<OVProxyWidget*> result;
    for (OVProxyWidget* p : pairProxyWidgets(true))
        if (types.testFlag(p->itemType_)) result << p;
    return result;
}

QList<OVProxyWidget*> OVProxyWidget::findItemProxyWidgets(ItemAttribute attribute) const {
    QList<OVProxyWidget*> result;
    for (OVProxyWidget* p : pairProxyWidgets(true))
        if (p->testItemAttribute(attribute)) result << p;
    return result;
}

// Without a scene the size is 1 x 1, which keeps the divisions by it defined.
QSizeF OVProxyWidget::sceneSize() const { return scene_ ? scene_->sceneRect().size() : QSizeF(1, 1); }

// The reverse of smartResize: takes the present position and the size of the embedded widget back
// into fractions. Call it after moving or resizing the item directly, or the next smartResize
// restores the old place.
void OVProxyWidget::calculatePosition() {
    if (!widget()) return;
    relativePosition_ = SG::toRelative(pos(), sceneSize());
    relativeSize_ = SG::toRelative(QSizeF(widget()->width(), widget()->height()), sceneSize());
}

// Applies the stored fractions to the scene. An anchored item first recomputes its fractions from
// its data points, since the lines below read them. A graph updates its anchored items last, when
// its own geometry is already in place.
void OVProxyWidget::smartResize() {
    prepareGeometryChange();
    if (testItemAttribute(UsesDataPoints)) calculateDataPointPosition();
    const QSizeF s = sceneSize();
    // Legends and text boxes keep their own size when the scene changes; just their position
    // scales.
    if (itemType_ != LegendItem && itemType_ != TextItem) resize(SG::toScene(relativeSize_, s));
    setPos(SG::toScene(relativePosition_, s));
    updateDataPointPairs();
}

// The type check ends the mutual calls with smartResize: a graph resizes its anchored shapes and
// text, and their own call back into this method returns here.
void OVProxyWidget::updateDataPointPairs() {
    if (itemType_ != GraphItem) return;
    for (OVProxyWidget* p : findItemProxyWidgets(UsesDataPoints)) p->smartResize();
}

void OVProxyWidget::resetSize() {
    relativePosition_ = defaultPosition_;
    relativeSize_ = defaultSize_;
}

// Changes the fraction but not pos(), and leaves the default alone, so resetSize can still go
// back. A later smartResize moves the item.
void OVProxyWidget::setManualPosition(const QPointF& p) {
    prepareGeometryChange();
    relativePosition_ = p;
}

void OVProxyWidget::setManualSize(const QSizeF& s) {
    prepareGeometryChange();
    relativeSize_ = s;
}

// Sets the defaults as well, so resetSize afterwards returns to this rectangle.
void OVProxyWidget::setManualRect(const QPointF& p, const QSizeF& s) {
    relativePosition_ = defaultPosition_ = p;
    relativeSize_ = defaultSize_ = s;
}

// QGraphicsItem::setZValue is not virtual, so a call through a base class pointer bypasses this
// method and leaves the legend at its old height.
void OVProxyWidget::setZValue(double z) {
    QGraphicsProxyWidget::setZValue(z);
    if (itemType_ != GraphItem) return;
    if (OVProxyWidget* legend = legendProxyWidget()) legend->QGraphicsProxyWidget::setZValue(z + SG::LEGEND_Z_OFFSET);
}

// Returns true when the graph was put at the scene's top order, and false when there is no
// OVGraphicsScene or the order held by the scene during loading was used.
bool OVProxyWidget::placeLoadedGraph() {
    auto* scene = qobject_cast<OVGraphicsScene*>(this->scene());
    if (!scene) return false;
    if (!scene->isLoadingFile()) {
        const QPointF p = relativePosition();
        const QSizeF s = relativeSize();
        const bool whole = p.x() == 0 && p.y() == 0 && s.width() == 1 && s.height() == 1;
        // Shrinks about the centre, half the lost size going to each side. The whole scene becomes
        // 0.95 x 0.95 at (0.025, 0.025); a graph of 0.4 x 0.5 at (0.1, 0.2) becomes 0.36 x 0.45 at
        // (0.12, 0.225).
        const QSizeF shrunk = s * (whole ? FULL_SCENE_SCALE : PART_SCENE_SCALE);
        setManualRect(p + QPointF((s.width() - shrunk.width()) / 2, (s.height() - shrunk.height()) / 2), shrunk);
    }
    if (OVGraphicsView* view = scene->view()) view->updateGraphics();
    // Order 0 is a valid stored value; a negative one falls through to the top order.
    if (scene->isLoadingFile() && scene->tempZOrder() >= 0) {
        setZValue(scene->tempZOrder());
        return false;
    }
    setZValue(scene->maxZOrderValue());
    return true;
}

void OVProxyWidget::setLegendItemPlacement(const QVector<double>& values) {
    if (OVProxyWidget* legend = legendProxyWidget()) legend->setLegendPlacement(values);
}

// Draws the group's anchored shapes and text with the given painter. All of them are repositioned
// first, so they match the graph's present geometry and axis ranges.
void OVProxyWidget::renderAnchoredItems(QPainter* painter) {
    const QList<OVProxyWidget*> anchored = findItemProxyWidgets(UsesDataPoints);
    for (OVProxyWidget* item : anchored) item->smartResize();
    for (OVProxyWidget* item : anchored) {
        if (auto* shape = qobject_cast<OVGraphShape*>(item->widget())) shape->renderShape(painter, true);
        else if (auto* text = qobject_cast<OVGraphTextItem*>(item->widget())) text->renderCustom(painter, item->sceneBoundingRect().topLeft());
    }
}

void OVProxyWidget::setDataPoints(GfxWindow2D* window, const std::pair<QPointF, QPointF>& points,
                                  const std::pair<int, int>& axes, const std::pair<int, int>& types) {
    dataStart_ = points.first;
    dataEnd_ = points.second;
    dataAxes_ = axes;
    dataTypes_ = types;
    setItemAttribute(UsesDataPoints, true);
    setItemAttribute(Detached, false);
    // With an end point both corners come from data, so the user may not resize the item.
    // calculateDataPointPosition reads this same flag to choose between one anchor and two.
    if (!isOrigin(dataEnd_)) setItemAttribute(Resizable, false);
    if (auto* shape = qobject_cast<OVGraphShape*>(widget())) shape->setUsesDataPoints(true);
    // Joining the graph's group is what lets graphProxyWidget find it later. With a null window
    // the pair id stays as it was.
    if (window)
        if (auto* graph = qobject_cast<OVProxyWidget*>(window->graphicsProxyWidget())) pairId_ = graph->pairId_;
}

// Returns the anchor data to its initial values. Pair id and fractions stay, so the item keeps its
// group and its place.
void OVProxyWidget::clear() {
    dataAxes_ = {0, 0};
    dataStart_ = dataEnd_ = QPointF(0, 0);
    dataTypes_ = {1, 1};
    setItemAttribute(UsesDataPoints, false);
}

// Replaces each non-finite coordinate by the axis limit, minimum for the start and maximum for the
// end. With x from 0 to 10, start (NaN, 2) and end (NaN, 2) give a line from (0, 2) to (10, 2).
// The window must not be null.
void OVProxyWidget::fillNonFinite(GfxWindow2D* window, QPointF& start, QPointF& end) const {
    Range x, y;
    bool haveX = false, haveY = false;
    // Each range is fetched on first use and then kept, so finite points cost no axis query and
    // two open coordinates on one axis cost one.
    auto xRange = [&] {
        if (!haveX) x = window->realAxisRange(GraphicsUtil::curveAlignmentX(dataAxes_.first));
        haveX = true;
        return x;
    };
    auto yRange = [&] {
        if (!haveY) y = window->realAxisRange(GraphicsUtil::curveAlignmentY(dataAxes_.second));
        haveY = true;
        return y;
    };
    if (!std::isfinite(start.x())) start.rx() = xRange().min.value;
    if (!std::isfinite(end.x())) end.rx() = xRange().max.value;
    if (!std::isfinite(start.y())) start.ry() = yRange().min.value;
    if (!std::isfinite(end.y())) end.ry() = yRange().max.value;
}

QPointF OVProxyWidget::anchorScenePoint(GfxWindow2D* window, QPointF data) const {
    return scene_ ? scene_->graphDataPointPos(window, data, dataAxes_, dataTypes_) : QPointF();
}

// Turns data points into fractions. Without a graph in the group, or with a graph widget that is
// not a GfxWindow2D, the old fractions stay.
void OVProxyWidget::calculateDataPointPosition() {
    OVProxyWidget* graph = graphProxyWidget();
    auto* window = graph ? qobject_cast<GfxWindow2D*>(graph->widget()) : nullptr;
    if (!window) return;
    // Works on copies: the members keep their non-finite values, so an open end follows the axis
    // when its range changes.
    QPointF start = dataStart_, end = dataEnd_;
    fillNonFinite(window, start, end);
    const QSizeF s = sceneSize();
    const QPointF p1 = anchorScenePoint(window, start);
    // Still resizable means no end point was set: the start fixes the position and the size stays
    // as it is.
    if (testItemAttribute(Resizable)) {
        relativePosition_ = SG::toRelative(p1, s);
    } else {
        // The end may lie left of or above the start. Points (300, 200) and (100, 250) normalize
        // to a 200 x 50 rectangle at (100, 200), whose size in an 800 x 500 scene is 0.25 x 0.1.
        QRectF r = QRectF(p1, anchorScenePoint(window, end)).normalized();
        // Padding is added on all four sides. A horizontal line would otherwise have height 0;
        // with padding 5, 200 x 0 becomes 210 x 10.
        if (auto* line = qobject_cast<OVGraphLine*>(widget())) {
            const double f = line->padding();
            r.adjust(-f, -f, f, f);
        }
        relativePosition_ = SG::toRelative(r.topLeft(), s);
        relativeSize_ = QSizeF(r.width() / s.width(), r.height() / s.height());
    }
    // Comes after both branches, because it shifts the position just computed by an amount that
    // depends on the final size.
    if (auto* text = qobject_cast<OVGraphTextItem*>(widget()))
        relativePosition_ = SG::textOriginPlacement(relativePosition_, relativeSize_, text->horizontalOriginPosition(),
                                                    text->verticalOriginPosition());
}

// Adds one "scene" object to the caller's record; readJson expects that inner object, not the
// outer one.
void OVProxyWidget::writeJson(QJsonObject& object) const {
    QJsonObject scene{{"zOrder", zValue()}, {"pairId", pairId_}};
    scene.insert("position", QJsonObject{{"x", relativePosition_.x()}, {"y", relativePosition_.y()},
                                         {"w", relativeSize_.width()}, {"h", relativeSize_.height()}});
    if (testItemAttribute(UsesDataPoints)) {
        QJsonObject start, data{{"x-axis", dataAxes_.first}, {"y-axis", dataAxes_.second},
                                {"x-type", dataTypes_.first}, {"y-type", dataTypes_.second}};
        // Coordinates may be non-finite and JSON has no number for that, so they go through
        // writeCoordinate instead of a plain insert.
        writeCoordinate(start, "x", dataStart_.x());
        writeCoordinate(start, "y", dataStart_.y());
        data.insert("start", start);
        // A missing "end" is read back as (0, 0), which again means no end.
        if (!isOrigin(dataEnd_)) {
            QJsonObject end;
            writeCoordinate(end, "x", dataEnd_.x());
            writeCoordinate(end, "y", dataEnd_.y());
            data.insert("end", end);
        }
        scene.insert("dataPoints", data);
    }
    // Only a graph writes its legend's placement; its anchored items find the same legend.
    if (const OVProxyWidget* legend = itemType_ == GraphItem ? legendProxyWidget() : nullptr) {
        const bool shown = legend->widget() && legend->widget()->isVisible();
        QJsonObject place{{"en", shown ? 1 : 0}, {"x", legend->relativePosition_.x()}, {"y", legend->relativePosition_.y()},
                          {"w", legend->relativeSize_.width()}, {"h", legend->relativeSize_.height()}};
        // a corner the window chose: a reader that knows the mark chooses it again, others keep the place
        if (legend->placedAutomatically_) place.insert("auto", 1);
        scene.insert("legend-position", place);
    }
    object.insert("scene", scene);
}

void OVProxyWidget::readDataPoints(const QJsonObject& data) {
    const QJsonObject start = readObject(data, "start");
    const QPointF s(readCoordinate(start, "x"), readCoordinate(start, "y"));
    QPointF e(0, 0);
    if (data.contains("end")) {
        const QJsonObject end = readObject(data, "end");
        e = QPointF(readCoordinate(end, "x"), readCoordinate(end, "y"));
    }
    const std::pair<int, int> axes(readInt(data, "x-axis", 0, 0, MAX_AXIS_CHOICE), readInt(data, "y-axis", 0, 0, MAX_AXIS_CHOICE));
    const std::pair<int, int> types(readInt(data, "x-type", 1, 0, MAX_COORDINATE_TYPE),
                                    readInt(data, "y-type", 1, 0, MAX_COORDINATE_TYPE));
    // The graph must already be in the scene under the same pair id; otherwise the points just
    // read are dropped and the item stays unanchored.
    if (OVProxyWidget* graph = graphProxyWidget()) setDataPoints(qobject_cast<GfxWindow2D*>(graph->widget()), {s, e}, axes, types);
    // smartResize leaves text boxes at their own size, so the stored size has to be applied here.
    if (itemType_ == TextItem) resize(SG::toScene(relativeSize_, sceneSize()));
}

// The order matters: the pair id is needed to find the graph, and the size fraction is used by
// readDataPoints, so both are read before "dataPoints". smartResize comes last and applies the
// result.
void OVProxyWidget::readJson(const QJsonObject& scene) {
    const double big = std::numeric_limits<double>::max();
    setZValue(readDouble(scene, "zOrder", 0, -big, big));
    pairId_ = readInt(scene, "pairId", 0, INT_MIN, INT_MAX);
    const QJsonObject p = readObject(scene, "position");
    relativePosition_ = QPointF(readDouble(p, "x", 0, -FRACTION_LIMIT, FRACTION_LIMIT), readDouble(p, "y", 0, -FRACTION_LIMIT, FRACTION_LIMIT));
    relativeSize_ = QSizeF(readDouble(p, "w", 0, 0, FRACTION_LIMIT), readDouble(p, "h", 0, 0, FRACTION_LIMIT));
    if (scene.contains("dataPoints")) readDataPoints(readObject(scene, "dataPoints"));
    smartResize();
}
