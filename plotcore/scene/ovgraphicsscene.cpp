// The interactive scene: items and pairs, the hit test, the mouse by mode, insertion by rubber
// items, keys, stacking, deletion, grouping, undo and the item lists of graph files.
// Not the placement of graphs and legends nor the context menu.
#include "scene/ovgraphicsscene.h"

#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/sceneactions.h"
#include "scene/scenegeometry.h"
#include "scene/scenejson.h"
#include "windows/gfxwindowcharts.h"

#include <QAction>
#include <QGraphicsEllipseItem>
#include <QMenu>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QJsonArray>
#include <QKeyEvent>

namespace SG = SceneGeometry;

namespace {

// The smallest side of a shape or text box drawn with the mouse, in scene units.
constexpr double MIN_INSERTED_SIDE = 25;
const QColor SCENE_BACKGROUND("#ffffff");
constexpr double RUBBER_LINE_WIDTH = 2.0;
// The highest kind number accepted from a graph file. readJsonItems uses the result of createShape
// without a null check, so createShape needs a case for each number up to this one.
constexpr int LAST_SHAPE_KIND = 3;
const char* const MOVE_MACRO_TEXT = "Move widgets as a group";

// Each side grows on its own while the top left corner stays, so 10 by 40 becomes 25 by 40. The
// rectangle should be normalized first, because a negative width would also be replaced by the
// minimum.
QRectF atLeastMinimum(QRectF r) {
    r.setWidth(std::max(r.width(), MIN_INSERTED_SIDE));
    r.setHeight(std::max(r.height(), MIN_INSERTED_SIDE));
    return r;
}

// An outline's rectangle widened by half its pen on every side, also for a rubber item of no area.
QRectF withPen(const QRectF& r, const QPen& pen) {
    // With a pen of width 2, a vertical line from (10, 10) to (10, 50) gives x from 9 to 11 and y
    // from 9 to 51. Without the widening its rectangle would have no width, and insertShape would
    // take it for an empty drag.
    const double half = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
    return r.normalized().adjusted(-half, -half, half, half);
}

// Turns scene units into fractions of the scene, the form addGraphicItem expects: (200, 100) in a
// scene of 800 by 400 becomes (0.25, 0.25).
QPointF divided(QPointF p, QSizeF s) { return {p.x() / s.width(), p.y() / s.height()}; }
QSizeF divided(QSizeF a, QSizeF s) { return {a.width() / s.width(), a.height() / s.height()}; }

} // namespace

OVGraphicsScene::OVGraphicsScene(QObject* parent) : QGraphicsScene(0, 0, 1, 1, parent) {
    setBackgroundBrush(QBrush(SCENE_BACKGROUND, Qt::SolidPattern));
    connect(this, &OVGraphicsScene::itemDeleted, this, &OVGraphicsScene::requestSettingsClear);
    createContextMenu();
}

OVGraphicsScene::~OVGraphicsScene() {
    // The actions leave the menus before the menus go: a menu does not tell its actions.
    for (QAction* a : {undoAction, redoAction, editSceneAction, copyAction, editItemAction, resetZoomAction,
                       bringToFrontAction, sendToBackAction, deleteAction, ungroupAction, regroupAction})
        delete a;
    delete itemMenu_;
    delete sceneMenu_;
    // The undo commands were built with pointers to items, so they are destroyed while those items
    // still exist.
    undoStack_.clear();
    clear(); // items (and their widgets) go before the members they reach
}

// Only the first view counts. The result is null while the scene has no view or when that view is
// of another class, so callers test it.
OVGraphicsView* OVGraphicsScene::view() const {
    return views().isEmpty() ? nullptr : qobject_cast<OVGraphicsView*>(views().first());
}

QList<OVProxyWidget*> OVGraphicsScene::proxies() const {
    QList<OVProxyWidget*> result;
    for (QGraphicsItem* item : items(Qt::DescendingOrder))
        if (auto* p = dynamic_cast<OVProxyWidget*>(item)) result << p;
    return result;
}

QVector<double> OVGraphicsScene::zValues() const {
    QVector<double> z;
    for (QGraphicsItem* item : items()) z << item->zValue();
    return z;
}

// The mode is stored before the items are told, so an item that looks at the scene from
// handleModeChange sees the new one.
void OVGraphicsScene::setMode(Mode m) {
    mode = m;
    for (OVProxyWidget* p : proxies()) p->handleModeChange(m);
}

double OVGraphicsScene::maxZOrderValue() const { return SG::maxZOrder(zValues()); }

double OVGraphicsScene::minZOrderValue() const { return SG::minZOrder(zValues()); }

// Compares addresses and never follows the given pointer, so it can also be asked about an item
// that may have been deleted.
bool OVGraphicsScene::widgetExists(const OVProxyWidget* item) const {
    const QList<OVProxyWidget*> all = proxies();
    return std::any_of(all.begin(), all.end(), [item](const OVProxyWidget* p) { return p == item; });
}

// At most one item stays highlighted, since the others are switched off in the same pass. A null
// item clears all highlights.
void OVGraphicsScene::setTempHighlight(OVProxyWidget* item, bool on) {
    for (OVProxyWidget* p : proxies()) {
        p->setTempHighlight(p == item ? on : false);
        p->update();
    }
}

OVProxyWidget* OVGraphicsScene::addGraphicItem(QWidget* widget, OVProxyWidget::ItemType type, QPointF position, QSizeF size) {
    auto* item = new OVProxyWidget(this);
    item->setItemType(type);
    item->setWidget(widget);
    connect(item, &OVProxyWidget::cursorChanged, this, &OVGraphicsScene::setViewportCursor);
    connect(item, &OVProxyWidget::requestGraphSettings, this, [this](OVProxyWidget* p) { showGraphSettings(p, false); });
    item->setManualPosition(position);
    item->setManualSize(size);
    // Each item starts with a pair number of its own. Items belong together when they share one,
    // which addLegendItem brings about by overwriting the number given here.
    item->setPairId(nextPairId_++);
    addItem(item);
    item->adjustSize();
    if (auto* window = qobject_cast<GfxWindow2D*>(widget)) {
        // deleteItem resets this pointer when it removes the window, so it must be kept in step
        // with the graphs in the scene.
        lastGraphWindow_ = window;
        connect(window, &GfxWindow::requestAddLegendItem, this, &OVGraphicsScene::addLegendItem);
        connect(window, &GfxWindow::requestUpdateLegendPosition, this, &OVGraphicsScene::updateLegendPosition);
        connect(window, &GfxWindow::requestCollisionCheck, this, &OVGraphicsScene::checkItemCollisions);
        connect(window, &GfxWindow2D::needRefresh, this, &OVGraphicsScene::refreshGraph);
    }
    return item;
}

void OVGraphicsScene::addLegendItem(QWidget* legend, OVProxyWidget* graph) {
    if (!legend || !graph) return;
    OVProxyWidget* item = addGraphicItem(legend, OVProxyWidget::LegendItem);
    item->setWindowFlags(item->windowFlags() | Qt::FramelessWindowHint);
    legend->setMinimumSize(20, 20);
    // Taking over the graph's number is what ties the legend to it. It has to follow
    // addGraphicItem, which has just assigned a fresh one.
    item->setPairId(graph->pairId());
}

OVGraphShape* OVGraphicsScene::createShape(int kind) {
    switch (kind) {
    case OVGraphShape::Rectangle: return new OVGraphRect;
    case OVGraphShape::Ellipse: return new OVGraphEllipse;
    case OVGraphShape::Line: return new OVGraphLine;
    // An arrow has no class of its own; it is a line with an end size set.
    case OVGraphShape::Arrow: {
        auto* arrow = new OVGraphLine;
        arrow->setArrowEndSize(15);
        return arrow;
    }
    default: return nullptr;
    }
}

QPointF OVGraphicsScene::graphDataPointPos(GfxWindow2D* window, QPointF point, std::pair<int, int> axes,
                                           std::pair<int, int> types) const {
    auto* charts = qobject_cast<AbstractGfxWindowCharts*>(window);
    QGraphicsProxyWidget* proxy = charts ? charts->graphicsProxyWidget() : nullptr;
    // An empty point is returned when the window has no charts, no proxy or no chart. Callers
    // cannot tell it from a real position at (0, 0).
    if (!proxy || !charts->chart()) return {};
    const QPointF at = charts->chart()->dataPointPos(point, QPoint(axes.first, axes.second), QPoint(types.first, types.second));
    return proxy->mapToScene(at);
}

// Walks from the topmost item down and sets the two results only on a hit, so callers must
// initialise both to null. A proxy sets both; any other item sets graphicsItem alone, which lets
// the callers tell the two apart.
void OVGraphicsScene::getItemAt(const QPointF& position, OVProxyWidget*& item, QGraphicsItem*& graphicsItem) const {
    for (QGraphicsItem* candidate : items(Qt::DescendingOrder)) {
        if (!candidate->sceneBoundingRect().contains(position)) continue;
        auto* p = dynamic_cast<OVProxyWidget*>(candidate);
        if (!p) {
            graphicsItem = candidate;
            return;
        }
        if (!p->isVisible()) continue;
        if (p->itemType() == OVProxyWidget::ShapeItem) {
            auto* shape = qobject_cast<OVGraphShape*>(p->widget());
            const QPointF local = p->mapFromScene(position);
            // The bounding rectangle is not enough for a shape: a point inside it but off the
            // selection area falls through to the item below. The resize handles count only while
            // the shape is selected.
            const bool hit = (shape && shape->inSelectionArea(local)) ||
                             (p->isSelected() && p->isInResizeArea(local) != OVProxyWidget::NoResizePoint);
            if (!hit) continue;
        }
        item = p;
        graphicsItem = p;
        return;
    }
}

OVProxyWidget* OVGraphicsScene::eventTarget(OVProxyWidget* under) const {
    // Keeps a drag with the item it began on, even when the cursor runs ahead of it or crosses
    // another item. In ZoomPanMode the active item gets the events wherever the cursor is. The
    // result is null if there is neither an active nor an underlying item.
    if (activeItem_ && (activeItem_->isBusy() || mode == ZoomPanMode)) return activeItem_;
    return under;
}

void OVGraphicsScene::startRubberItem(QPointF at) {
    // Read before the rubber item joins the scene, because zValues looks at all items and would
    // otherwise count the new one.
    const double z = maxZOrderValue();
    QGraphicsItem* rubber = nullptr;
    // Text boxes are drawn with the rectangle whatever shapeKind says. The rubber item starts with
    // no size at the press point, which stays its fixed corner during the drag.
    if (mode == InsertTextMode || shapeKind == OVGraphShape::Rectangle) rubber = rubberRect_ = new QGraphicsRectItem(QRectF(at, at));
    else if (shapeKind == OVGraphShape::Ellipse) rubber = rubberEllipse_ = new QGraphicsEllipseItem(QRectF(at, at));
    else if (OVGraphShape::isLine(shapeKind)) {
        rubberLine_ = new QGraphicsLineItem(QLineF(at, at));
        rubberLine_->setPen(QPen(QBrush(Qt::red), RUBBER_LINE_WIDTH, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        rubber = rubberLine_;
    }
    if (!rubber) return;
    rubber->setZValue(z);
    addItem(rubber);
}

void OVGraphicsScene::recordPressGeometry(OVProxyWidget* item) {
    // The partners are recorded too because moving one item can carry them along; pushMovesOfPress
    // later compares all of them with these values.
    for (OVProxyWidget* p : item->pairProxyWidgets(false)) pressGeometry_.insert(p, {p->pos(), p->size()});
    pressGeometry_.insert(item, {item->pos(), item->size()});
}

void OVGraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    pressedButton_ = int(event->button());
    const bool left = event->button() == Qt::LeftButton;
    if (left && mode == InsertShapeMode) {
        startRubberItem(event->scenePos());
        return;
    }
    if (left && mode == InsertTextMode) {
        startRubberItem(event->scenePos());
        QGraphicsScene::mousePressEvent(event);
        clearSelection();
        return;
    }
    OVProxyWidget* p = nullptr;
    QGraphicsItem* hit = nullptr;
    getItemAt(event->scenePos(), p, hit);
    // Pressing another item, or empty space while one was active, asks to leave the current mode.
    // This comes before mode is tested below, so a listener that calls setMode directly already
    // affects that test.
    if (p != activeItem_) {
        emit requestMode(ReviseLayoutMode);
        if (p) emit requestSettingsShow(p, false);
    }
    activeItem_ = p;
    // Positions of an earlier press must not survive, or the next release would record a move
    // measured from the wrong start.
    pressGeometry_.clear();
    if (p) {
        if (mode == ReviseLayoutMode || mode == ZoomPanMode) recordPressGeometry(p);
        // The former grabber lets go first, so that the moves and the release of this press go to
        // the pressed item.
        if (QGraphicsItem* grabber = mouseGrabberItem()) grabber->ungrabMouse();
        p->grabMouse();
    } else {
        emit requestSettingsClear();
    }
    QGraphicsScene::mousePressEvent(event);
    // Runs after the base class has handled the press, and also resets activeItem_. An item that
    // is no proxy counts as a hit and keeps the selection.
    if (!hit) clearSelection();
}

void OVGraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    const QPointF at = event->scenePos();
    if (mode == InsertTextMode && rubberRect_) {
        setViewportCursor(Qt::CrossCursor);
        // topLeft() stays the press point even when the cursor goes up or left, because the
        // rectangle then has a negative size rather than a new corner. It must therefore not be
        // normalized before the release.
        rubberRect_->setRect(QRectF(rubberRect_->rect().topLeft(), at));
        return;
    }
    if (mode == InsertShapeMode) {
        setViewportCursor(Qt::CrossCursor);
        if (shapeKind == OVGraphShape::Rectangle && rubberRect_) rubberRect_->setRect(QRectF(rubberRect_->rect().topLeft(), at));
        else if (shapeKind == OVGraphShape::Ellipse && rubberEllipse_)
            rubberEllipse_->setRect(QRectF(rubberEllipse_->rect().topLeft(), at));
        else if (OVGraphShape::isLine(shapeKind) && rubberLine_) rubberLine_->setLine(QLineF(rubberLine_->line().p1(), at));
        return;
    }
    OVProxyWidget* p = nullptr;
    QGraphicsItem* hit = nullptr;
    getItemAt(at, p, hit);
    OVProxyWidget* target = eventTarget(p);
    // When nothing lies under the cursor and no active item holds the events, target is null, and
    // the return below keeps it from being used. A busy active item differs from p here, so its
    // drag goes on over empty space.
    if (target == p && (!hit || !p)) {
        // Depends on the order of the Mode values: those up to ZoomPanMode show the arrow and the
        // later ones the cross.
        setViewportCursor(mode <= ZoomPanMode ? Qt::ArrowCursor : Qt::CrossCursor);
        if (!p) {
            setTempHighlight(nullptr, false);
            return;
        }
    }
    // The handler is called directly, without the scene's usual delivery, so the item receives
    // scene coordinates in pos and lastPos instead of its own local ones.
    event->setPos(at);
    event->setLastPos(event->lastScenePos());
    target->mouseMoveEvent(event);
    setTempHighlight(target, true);
}

// The rubber item of the current kind, removed and deleted; line gets its first and second point.
QRectF OVGraphicsScene::takeRubberRect(QLineF* line) {
    QGraphicsItem* rubber = nullptr;
    QRectF r;
    if (shapeKind == OVGraphShape::Rectangle && rubberRect_) {
        // The rectangle is taken without its pen, unlike the other two kinds. A click without
        // movement thus gives an empty result, which insertShape treats as no insertion.
        r = rubberRect_->rect();
        rubber = rubberRect_;
    } else if (shapeKind == OVGraphShape::Ellipse && rubberEllipse_) {
        r = withPen(rubberEllipse_->rect(), rubberEllipse_->pen());
        rubber = rubberEllipse_;
    } else if (OVGraphShape::isLine(shapeKind) && rubberLine_) {
        r = withPen(QRectF(rubberLine_->line().p1(), rubberLine_->line().p2()), rubberLine_->pen());
        *line = rubberLine_->line();
        rubber = rubberLine_;
    }
    if (!rubber) return {};
    // The item leaves the scene before it is deleted. The member pointer still holds the old
    // address afterwards and is reset by insertShape or at the end of mouseReleaseEvent.
    removeItem(rubber);
    delete rubber;
    return r.normalized();
}

void OVGraphicsScene::finishInsertion(OVProxyWidget* item) {
    // This also sets activeItem_ to null, so it has to come before the new item is made active.
    clearSelection();
    item->setSelected(true);
    item->setZValue(maxZOrderValue());
    activeItem_ = item;
    emit requestSettingsShow(item, true);
    if (OVGraphicsView* v = view()) v->updateGraphics();
    emit itemInserted(item);
}

void OVGraphicsScene::insertTextBox(QSizeF s) {
    removeItem(rubberRect_);
    // The rubber rectangle is read before it is deleted. A drag from (400, 250) to (200, 150) in a
    // scene of 1000 by 500 gives the corner (200, 150) and the size 200 by 100, hence the
    // fractions (0.2, 0.3) and 0.2 by 0.2.
    const QRectF r = atLeastMinimum(rubberRect_->rect().normalized());
    delete rubberRect_;
    rubberRect_ = nullptr;
    auto* text = new OVGraphTextItem;
    OVProxyWidget* item = addGraphicItem(text, OVProxyWidget::TextItem, divided(r.topLeft(), s), divided(r.size(), s));
    item->resize(r.size());
    text->setFocus();
    finishInsertion(item);
}

void OVGraphicsScene::insertShape(QSizeF s) {
    QLineF line;
    QRectF r = takeRubberRect(&line);
    // Nothing was drawn: the null item tells listeners that the insertion ended without a result.
    if (r.isEmpty()) {
        rubberRect_ = nullptr;
        rubberEllipse_ = nullptr;
        rubberLine_ = nullptr;
        pressedButton_ = 0;
        emit itemInserted(nullptr);
        return;
    }
    r = atLeastMinimum(r);
    OVGraphShape* shape = createShape(shapeKind);
    if (!shape) return;
    OVProxyWidget* item = addGraphicItem(shape, OVProxyWidget::ShapeItem, divided(r.topLeft(), s), divided(r.size(), s));
    if (shape->isLine()) {
        // The normalized rectangle no longer shows which way the line was drawn, so its direction
        // is kept in the two mirror flags.
        const auto [h, v] = SG::drawnLineMirror(line.p1(), line.p2());
        shape->setMirroredHorizontal(h);
        shape->setMirroredVertical(v);
    }
    finishInsertion(item);
}

void OVGraphicsScene::pushMovesOfPress() {
    QList<OVProxyWidget*> recorded; // only items still in the scene are looked at
    for (OVProxyWidget* p : proxies())
        if (pressGeometry_.contains(p)) recorded << p;
    const auto moved = [this](OVProxyWidget* p) { return p->pos() != pressGeometry_[p].first || p->size() != pressGeometry_[p].second; };
    // A plain click moves nothing and must not leave an empty step on the undo stack.
    if (std::none_of(recorded.begin(), recorded.end(), moved)) return;
    // a legend the user moved, or whose graph the user moved or resized, is where the user left it
    for (OVProxyWidget* p : recorded) {
        if (!moved(p)) continue;
        if (p->itemType() == OVProxyWidget::LegendItem) p->setPlacedAutomatically(false);
        else if (OVProxyWidget* legend = p->itemType() == OVProxyWidget::GraphItem ? p->legendProxyWidget() : nullptr)
            legend->setPlacedAutomatically(false);
    }
    // The macro makes one undo step of the whole press, so a graph and its legend go back
    // together. Recorded items that stayed in place are pushed as well once one of them has moved.
    undoStack_.beginMacro(QString::fromLatin1(MOVE_MACRO_TEXT));
    for (OVProxyWidget* p : recorded) undoStack_.push(new SceneMoveSizeAction(p, pressGeometry_[p]));
    undoStack_.endMacro();
}

void OVGraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    const QSizeF s = sceneRect().size();
    if (mode == InsertTextMode && rubberRect_) {
        insertTextBox(s);
    } else if (mode == InsertShapeMode) {
        insertShape(s);
    } else if (mode == ReviseLayoutMode || mode == ZoomPanMode) {
        if (activeItem_) {
            activeItem_->mouseReleaseEvent(event);
            activeItem_->ungrabMouse();
        } else {
            setViewportCursor(Qt::ArrowCursor);
        }
    }
    // Sent on each release, with null when no item is active. It follows the insertion, so a newly
    // drawn item is already the active one.
    emit itemSelected(activeItem_);
    if (activeItem_) {
        QGraphicsScene::mouseReleaseEvent(event);
        // Has to wait until the item has handled the release, since the geometry found now is
        // compared with that of the press.
        pushMovesOfPress();
    }
    for (OVProxyWidget* p : proxies()) p->setMode(OVProxyWidget::Idle);
    // The insert functions have deleted the rubber items by now, and mouseMoveEvent tests these
    // pointers before using them.
    rubberRect_ = nullptr;
    rubberEllipse_ = nullptr;
    rubberLine_ = nullptr;
    pressedButton_ = 0;
}

void OVGraphicsScene::wheelEvent(QGraphicsSceneWheelEvent* event) {
    // As in mouseMoveEvent, the item is called directly and gets its position in scene
    // coordinates.
    event->setPos(event->scenePos());
    OVProxyWidget* p = nullptr;
    QGraphicsItem* hit = nullptr;
    getItemAt(event->scenePos(), p, hit);
    OVProxyWidget* target = eventTarget(p);
    if (!target) {
        QGraphicsScene::wheelEvent(event);
        return;
    }
    target->wheelEvent(event);
    target->update();
}

// True ends the handling of the key in event(); false passes it on to the base class, also after
// an action was taken here. In ReviseLayoutMode, keys other than Escape, Backspace and Delete end
// here.
bool OVGraphicsScene::handleKey(QKeyEvent* key) {
    if (mode == ZoomPanMode && key->key() == Qt::Key_Escape) {
        emit requestMode(ReviseLayoutMode);
        setViewportCursor(Qt::ArrowCursor);
        clearSelection();
        clearFocus();
        return false;
    }
    if (mode != ReviseLayoutMode) return false;
    if (key->key() == Qt::Key_Escape) {
        // Escape works in two steps: the first press drops the selection and asks for the scene's
        // settings, and the next one, with nothing selected, hides the settings.
        if (selectedItems().isEmpty()) {
            emit requestSettingsHide();
        } else {
            clearSelection();
            emit requestSceneSettingsShow(false);
        }
        return false;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
        deleteItem();
        return false;
    }
    return true;
}

bool OVGraphicsScene::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QGraphicsScene::event(event);
}

// The active item goes with the selection; otherwise eventTarget could keep sending moves and
// wheel turns to an item the user has left.
void OVGraphicsScene::clearSelection() {
    activeItem_ = nullptr;
    QGraphicsScene::clearSelection();
}

void OVGraphicsScene::setViewportCursor(const QCursor& cursor) {
    OVGraphicsView* v = view();
    // Called on each mouse move, so the cursor is set only when its shape changes.
    if (v && v->viewport()->cursor().shape() != cursor.shape()) v->viewport()->setCursor(cursor);
}

void OVGraphicsScene::showGraphSettings(OVProxyWidget* item, bool force) { emit requestSettingsShow(item, force); }

// Acts on the first selected item and its pair partners; further selected items keep their place.
// An item that is no proxy has no partners and is simply given the highest or lowest value.
void OVGraphicsScene::changeZValue(bool toFront) {
    const QList<QGraphicsItem*> selected = selectedItems();
    if (selected.isEmpty()) return;
    QGraphicsItem* first = selected.first();
    const double base = toFront ? maxZOrderValue() : minZOrderValue();
    auto* f = dynamic_cast<OVProxyWidget*>(first);
    if (!f) {
        first->setZValue(base);
        return;
    }
    const QList<OVProxyWidget*> partners = f->pairProxyWidgets(true);
    QVector<double> z;
    for (OVProxyWidget* p : partners) z << p->zValue();
    const QVector<double> result =
        SG::restackGroup(z, f->zValue(), f->itemType() == OVProxyWidget::GraphItem, base, toFront);
    // restackGroup returns the partners' values in the order they were passed and the item's own
    // value last, so the order of z has to match partners.
    for (int i = 0; i < partners.size(); ++i) partners[i]->setZValue(result[i]);
    f->setZValue(result.last());
}

void OVGraphicsScene::bringToFront() { changeZValue(true); }

void OVGraphicsScene::sendToBack() { changeZValue(false); }

void OVGraphicsScene::deleteItem() {
    activeItem_ = nullptr;
    for (QGraphicsItem* item : selectedItems()) {
        auto* p = dynamic_cast<OVProxyWidget*>(item);
        // Legends and items anchored to data points are not deleted by themselves, and an item
        // without a widget is skipped.
        if (!p || !p->widget() || p->itemType() == OVProxyWidget::LegendItem ||
            p->testItemAttribute(OVProxyWidget::UsesDataPoints))
            continue;
        if (p->widget() == lastGraphWindow_) lastGraphWindow_ = nullptr;
        // Pushing a command runs its redo at once, so the deletion happens here. The loop goes
        // over the list selectedItems() returned, which does not change as items leave the scene.
        undoStack_.push(new SceneDeleteAction(this, p));
    }
    emit itemDeleted();
}

void OVGraphicsScene::setNetworkedAttribute(OVProxyWidget::ItemAttribute attribute, bool on) {
    const QList<QGraphicsItem*> selected = selectedItems();
    auto* f = selected.isEmpty() ? nullptr : dynamic_cast<OVProxyWidget*>(selected.first());
    if (!f) return;
    f->setItemAttribute(attribute, on);
    // The selected item takes the attribute in any case, while partners anchored to data points
    // keep theirs.
    for (OVProxyWidget* p : f->pairProxyWidgets(true))
        if (!p->testItemAttribute(OVProxyWidget::UsesDataPoints)) p->setItemAttribute(attribute, on);
}

void OVGraphicsScene::detachItem() { setNetworkedAttribute(OVProxyWidget::Detached, true); }

void OVGraphicsScene::regroupItem() { setNetworkedAttribute(OVProxyWidget::Detached, false); }

void OVGraphicsScene::undo() {
    if (undoStack_.canUndo()) undoStack_.undo();
}

void OVGraphicsScene::redo() {
    if (undoStack_.canRedo()) undoStack_.redo();
}

// Items anchored to a graph's data lie over it, as saved pictures draw them: one stored under its
// graph (as files of the console programs held them) is lifted above the graph and its legend.
// A text box is never smaller than its text, whatever the scene's size when it was saved.
void OVGraphicsScene::readJsonItems(const QJsonObject& object, int) {
    // Shared by shapes and labels, so lifted items do not end up at one height: above the same
    // graph the first gets one gap over the legend level, the second two, in the order of the
    // file. Items already above that level stay where they are.
    int lifted = 0;
    const auto overItsGraph = [&lifted](OVProxyWidget* item) {
        const OVProxyWidget* graph = item->testItemAttribute(OVProxyWidget::UsesDataPoints) ? item->graphProxyWidget() : nullptr;
        if (!graph) return;
        const double top = graph->zValue() + SG::LEGEND_Z_OFFSET;
        if (item->zValue() <= top) item->setZValue(top + SG::Z_SCENE_GAP * ++lifted);
    };
    for (const QJsonValue& v : object.value("shapes").toArray()) {
        const QJsonObject entry = v.toObject();
        // An entry without a type is read as kind 0.
        const int type = entry.contains("type") ? SceneJson::readInt(entry, "type", -1, 0, LAST_SHAPE_KIND) : 0;
        if (type < 0) continue; // a kind that no shape has
        OVGraphShape* shape = createShape(type);
        shape->readJson(entry);
        OVProxyWidget* item = addGraphicItem(shape, OVProxyWidget::ShapeItem);
        if (entry.value("scene").isObject()) item->readJson(entry.value("scene").toObject());
        // Comes after the item's scene entry has been read, so that the test uses the anchoring
        // and z value from the file and not those of a new item.
        overItsGraph(item);
    }
    for (const QJsonValue& v : object.value("labels").toArray()) {
        const QJsonObject entry = v.toObject();
        auto* text = new OVGraphTextItem;
        text->readJson(entry);
        OVProxyWidget* item = addGraphicItem(text, OVProxyWidget::TextItem);
        if (entry.value("scene").isObject()) item->readJson(entry.value("scene").toObject());
        const QSizeF whole = textBoxSize(text, text->borderWidth());
        // Each side is compared on its own: a saved box of 80 by 30 around a text that needs 120
        // by 20 becomes 120 by 30.
        const QSizeF size(std::max(whole.width(), item->size().width()), std::max(whole.height(), item->size().height()));
        if (size != item->size()) {
            // The relative size is updated along with the actual one; otherwise a later layout
            // from the stored fraction would shrink the box again.
            item->setManualSize(SG::toRelative(size, sceneRect().size()));
            item->resize(size);
            item->smartResize();
        }
        overItsGraph(item);
    }
}
