// Proxy items under the mouse: move with the group, resize by eight handles with line
// mirroring, pass-through to the embedded widget outside the layout mode, cursors, the frame.
// Not the placement arithmetic (ovproxywidget.cpp, scenegeometry.cpp).
#include "scene/ovproxywidget.h"

#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/scenegeometry.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace SG = SceneGeometry;

namespace {

// The colours of the selection frame and of the hover frame.
const QColor SELECTION_COLOUR(255, 25, 25, 255);
const QColor HIGHLIGHT_COLOUR(25, 25, 255, 127);
constexpr int FRAME_WIDTH = 2;

QPen framePen(const QColor& c) { return QPen(QBrush(c), FRAME_WIDTH, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin); }

// Relies on the four corner values following each other without a gap.
bool isCorner(int point) { return point >= OVProxyWidget::TopLeftPoint && point <= OVProxyWidget::BottomLeftPoint; }

// For a corner, the one diagonally across, which stays fixed during the drag: the top left handle
// of a 100 by 50 rectangle at (10, 10) gives (110, 60). For an edge, the middle of that same edge;
// the default covers the right one.
QPointF oppositeAnchor(int point, const QRectF& r) {
    switch (point) {
    case OVProxyWidget::TopLeftPoint: return r.bottomRight();
    case OVProxyWidget::TopRightPoint: return r.bottomLeft();
    case OVProxyWidget::BottomRightPoint: return r.topLeft();
    case OVProxyWidget::BottomLeftPoint: return r.topRight();
    case OVProxyWidget::TopPoint: return {r.center().x(), r.top()};
    case OVProxyWidget::BottomPoint: return {r.center().x(), r.bottom()};
    case OVProxyWidget::LeftPoint: return {r.left(), r.center().y()};
    default: return {r.right(), r.center().y()};
    }
}

Qt::CursorShape layoutCursor(bool busy, int point) {
    // While the item is being dragged, the closed hand wins over any handle under the pointer.
    if (busy) return Qt::ClosedHandCursor;
    switch (point) {
    case OVProxyWidget::TopLeftPoint: case OVProxyWidget::BottomRightPoint: return Qt::SizeFDiagCursor;
    case OVProxyWidget::TopRightPoint: case OVProxyWidget::BottomLeftPoint: return Qt::SizeBDiagCursor;
    case OVProxyWidget::TopPoint: case OVProxyWidget::BottomPoint: return Qt::SizeVerCursor;
    case OVProxyWidget::LeftPoint: case OVProxyWidget::RightPoint: return Qt::SizeHorCursor;
    default: return Qt::OpenHandCursor;
    }
}

} // namespace

// An item without a scene counts as being in layout mode, so layout code has to check scene_
// before using it.
bool OVProxyWidget::layoutMode() const { return !scene_ || scene_->mode == OVGraphicsScene::ReviseLayoutMode; }

// Tests the squares that paint() stores when it draws a selected, resizable item.
int OVProxyWidget::isInResizeArea(const QPointF& p) const { return SG::handleAt(handleRects_, p); }

int OVProxyWidget::isInRotateArea(const QPointF& p) const {
    const QRectF b = boundingRect();
    const double s = handleSize_, h = s / 2;
    const QRectF squares[] = {{b.x() - 0, b.y() + b.height() / 2 - h, s, s}, {b.x() + b.width() - h, b.y() + b.height() / 2 - h, s, s},
                              {b.x() + b.width() / 2 - h, b.y() - h, s, s}, {b.x() + b.width() / 2 - h, b.y() + b.height() - h, s, s}};
    // The squares are listed left, right, top, bottom. The index is added to RotateLeftPoint, so
    // the enum must keep this order.
    for (int i = 0; i < 4; ++i)
        if (squares[i].contains(p)) return RotateLeftPoint + i;
    return NoRotatePoint;
}

// Only text boxes react. The caret is hidden in layout mode and one pixel wide otherwise, and it
// goes back to the start of the text at each change.
void OVProxyWidget::handleModeChange(int sceneMode) {
    auto* text = qobject_cast<OVGraphTextItem*>(widget());
    if (!text) return;
    text->setCursorWidth(sceneMode == OVGraphicsScene::ReviseLayoutMode ? 0 : 1);
    text->moveCursor(QTextCursor::Start);
}

bool OVProxyWidget::sceneEvent(QEvent* event) { return QGraphicsWidget::sceneEvent(event); }

void OVProxyWidget::pressInLayout(QGraphicsSceneMouseEvent* event) {
    const int handle = isInResizeArea(event->pos());
    if (event->button() != Qt::LeftButton || handle == NoResizePoint) {
        if (event->button() == Qt::LeftButton) mode_ = Moving;
        // Calls QGraphicsItem directly: the handler of QGraphicsProxyWidget would pass the click
        // to the embedded widget instead of selecting or dragging the item.
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    // Leaves the mode as it was, so the press starts neither a resize nor a move.
    if (!testItemAttribute(Resizable)) return;
    mode_ = Resizing;
    resizePoint_ = handle;
    if (auto* shape = qobject_cast<OVGraphShape*>(widget())) {
        // The mirror flags as they were at the press. The drag works from these and not from the
        // current flags, so repeated move events do not flip the shape back and forth.
        pressMirrorHorizontal_ = shape->isMirroredHorizontal();
        pressMirrorVertical_ = shape->isMirroredVertical();
    }
    anchorPoint_ = oppositeAnchor(handle, sceneBoundingRect());
    // The side of the anchor on which the drag began; handleResize compares the pointer's later
    // side with it.
    pressQuadrant_ = SG::quadrant(event->scenePos(), anchorPoint_);
}

void OVProxyWidget::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (layoutMode()) {
        pressInLayout(event);
    } else {
        sendWidgetMouseEvent(event);
        QGraphicsProxyWidget::mousePressEvent(event);
    }
    updateCursor(event->scenePos());
}

// Moves the item's partners by d, a fraction of the scene size. An item tied to data points has no
// free place of its own, so its graph is shifted instead. scene_ must be set; moveInLayout is
// reached only with a scene.
void OVProxyWidget::shiftGroup(QPointF d) {
    if (testItemAttribute(UsesDataPoints)) {
        OVProxyWidget* graph = graphProxyWidget();
        if (!graph) return;
        graph->relativePosition_ += d;
    } else {
        for (OVProxyWidget* p : pairProxyWidgets(false)) p->relativePosition_ += d;
    }
    if (OVGraphicsView* view = scene_->view()) view->updateGraphics();
}

void OVProxyWidget::moveInLayout(QGraphicsSceneMouseEvent* event) {
    const QPointF delta(float(event->pos().x() - event->lastPos().x()), float(event->pos().y() - event->lastPos().y()));
    if (mode_ == Resizing) {
        handleResize(event->pos());
    } else if (mode_ == Moving) {
        if (!testItemAttribute(Resizable)) {
            // QGraphicsItem::mouseMoveEvent drags every selected movable item, so the selection is
            // first cut down to this one. The qualified name calls Qt's own version directly.
            scene_->QGraphicsScene::clearSelection();
            setSelected(true);
        }
        QGraphicsItem::mouseMoveEvent(event);
        const QSizeF s = sceneSize();
        // Qt has just moved the item in pixels; the stored relative position has to follow.
        relativePosition_ = SG::toRelative(pos(), s);
        // A legend moves alone, without shifting its group.
        if (itemType_ == LegendItem) return;
        // Pixels become a fraction of the scene: 8 right and 5 down in a scene of 400 by 250 is
        // (0.02, 0.02).
        const QPointF d(float(delta.x() / s.width()), float(delta.y() / s.height()));
        if (testItemAttribute(UsesDataPoints) && !graphProxyWidget()) return;
        shiftGroup(d);
    }
    updateCursor(event->scenePos());
}

void OVProxyWidget::mouseMoveEvent(QGraphicsSceneMouseEvent* event) {
    if (layoutMode()) {
        // Without a scene the move is dropped, as the layout code needs its size and mode.
        if (scene_) moveInLayout(event);
        return;
    }
    event->setPos(mapFromScene(event->scenePos()));
    sendWidgetMouseEvent(event);
    QGraphicsProxyWidget::mouseMoveEvent(event);
    updateCursor(event->scenePos());
}

void OVProxyWidget::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    if (layoutMode()) {
        // Ends a move or a resize, whichever was running.
        mode_ = Idle;
        QGraphicsItem::mouseReleaseEvent(event);
        // Runs after Qt's release handler, first for this item and then for the partners in its
        // group.
        calculatePosition();
        for (OVProxyWidget* p : pairProxyWidgets(false)) p->calculatePosition();
    } else {
        event->setPos(mapFromScene(event->scenePos()));
        sendWidgetMouseEvent(event);
        QGraphicsProxyWidget::mouseReleaseEvent(event);
    }
    updateCursor(event->scenePos());
}

void OVProxyWidget::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) {
    if (!layoutMode()) {
        QGraphicsProxyWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Only asks for the other mode; whoever receives the signal makes the change.
    if (scene_) emit scene_->requestMode(OVGraphicsScene::ZoomPanMode);
    QGraphicsItem::mouseDoubleClickEvent(event);
    setSelected(true);
}

void OVProxyWidget::wheelEvent(QGraphicsSceneWheelEvent* event) {
    event->setPos(mapFromScene(event->scenePos()));
    if (layoutMode() || !widget()) {
        // Qt's default handler ignores the wheel, so the event can pass on to what lies beneath.
        QGraphicsItem::wheelEvent(event);
        return;
    }
    const QPointF at = event->pos();
    // The scene event has a single number for the turn, which is handed on as the vertical angle;
    // the pixel distance stays empty.
    QWheelEvent wheel(at, widget()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, event->delta()), event->buttons(),
                      event->modifiers(), Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget(), &wheel);
}

void OVProxyWidget::handleResize(const QPointF& p) {
    QRectF r = sceneBoundingRect();
    const bool anchored = testItemAttribute(UsesDataPoints);
    const bool corner = isCorner(resizePoint_);
    // Spans from the fixed corner to the pointer, so its sides turn negative once the pointer lies
    // left of or above the anchor.
    if (corner) r = QRectF(anchorPoint_, p);
    else if (!SG::edgeResize(r, resizePoint_, p, minimumSize(), anchored)) return;
    // A text box tied to data points cannot be turned over: a drag past its other side is ignored
    // and the last size stays.
    if (anchored && itemType_ == TextItem && r != r.normalized()) return;
    // Makes the sides positive again: anchor (110, 60) and pointer (50, 20) give -60 by -40, which
    // becomes 60 by 40 at (50, 20).
    r = r.normalized();
    if (!widget()) return;
    auto* shape = qobject_cast<OVGraphShape*>(widget());
    // Dragging a corner across the anchor mirrors the shape. Edge drags and shapes tied to data
    // points keep their flags.
    if (shape && !anchored && corner) {
        const auto [h, v] = SG::cornerDragMirror(SG::quadrant(p, anchorPoint_), pressQuadrant_, pressMirrorHorizontal_,
                                                 pressMirrorVertical_);
        shape->setMirroredHorizontal(h);
        shape->setMirroredVertical(v);
    }
    // Has to come before the change of position and size, so the scene can update its index and
    // repaint the old area.
    prepareGeometryChange();
    const QRect whole = r.toRect();
    setPos(whole.topLeft());
    // Never smaller than the widget's minimum: a shape with a minimum side of 20 dragged to 8 by
    // 40 becomes 20 by 40.
    resize(QSizeF(whole.size()).expandedTo(widget()->minimumSize()));
    calculatePosition();
    // Follows calculatePosition, so the new place is already recorded when the data point pairs
    // are updated.
    updateDataPointPairs();
}

void OVProxyWidget::updateCursor(const QPointF& scenePoint) {
    // The cross remains for any mode other than the two tested below.
    Qt::CursorShape shape = Qt::CrossCursor;
    if (!scene_) return;
    if (scene_->mode == OVGraphicsScene::ZoomPanMode) shape = itemType_ == TextItem ? Qt::IBeamCursor : Qt::CrossCursor;
    else if (scene_->mode == OVGraphicsScene::ReviseLayoutMode) shape = layoutCursor(isBusy(), isInResizeArea(mapFromScene(scenePoint)));
    // Only announces the cursor; setting it is left to the receiver.
    emit cursorChanged(QCursor(shape));
}

// Takes off the offset of each widget from the receiver up to the embedded one: a child at (10, 5)
// in a panel at (3, 4) turns (50, 50) into (37, 41). For the embedded widget itself the point is
// unchanged.
QPointF OVProxyWidget::mapToReceiver(const QPointF& p, const QWidget* receiver) const {
    QPointF q = p;
    for (const QWidget* w = receiver; w && w != widget(); w = w->parentWidget()) q -= w->pos();
    return q;
}

// Rebuilds the scene event as an ordinary mouse event for the embedded widget. True means that it
// was sent, not that the widget accepted it.
bool OVProxyWidget::sendWidgetMouseEvent(QGraphicsSceneMouseEvent* event) {
    QEvent::Type type;
    switch (event->type()) {
    case QEvent::GraphicsSceneMouseMove: type = QEvent::MouseMove; break;
    case QEvent::GraphicsSceneMousePress: type = QEvent::MouseButtonPress; break;
    case QEvent::GraphicsSceneMouseRelease: type = QEvent::MouseButtonRelease; break;
    case QEvent::GraphicsSceneMouseDoubleClick: type = QEvent::MouseButtonDblClick; break;
    default: return false;
    }
    QWidget* receiver = widget();
    if (!receiver) return false;
    const QPointF local = mapToReceiver(event->pos(), receiver);
    // The local position keeps its fraction, while the window and global positions are computed
    // from the rounded point.
    QMouseEvent e(type, local, receiver->mapTo(receiver->window(), local.toPoint()), receiver->mapToGlobal(local.toPoint()),
                  event->button(), event->buttons(), event->modifiers());
    QApplication::sendEvent(receiver, &e);
    return true;
}

void OVProxyWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* w) {
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    QGraphicsProxyWidget::paint(painter, option, w);
    // Drawn in by one pixel, half the frame pen's width, so the frame stays inside the bounding
    // rectangle and leaves no traces when the item moves.
    const QRectF f = boundingRect().adjusted(1, 1, -1, -1);
    if (isSelected()) {
        painter->setPen(framePen(SELECTION_COLOUR));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(f);
        if (testItemAttribute(Resizable)) {
            painter->setPen(QPen(SELECTION_COLOUR));
            painter->setBrush(QBrush(SELECTION_COLOUR, Qt::SolidPattern));
            // Stored and not just drawn, so the next press or cursor update tests the squares the
            // user sees.
            handleRects_ = SG::handleSquares(boundingRect(), int(handleSize_));
            for (const QRect& r : handleRects_) painter->drawRect(r);
        }
    } else if (tempHighlight_) {
        // The hover frame appears only on an item that is not selected, and it has no handles.
        painter->setPen(framePen(HIGHLIGHT_COLOUR));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(f);
    }
    painter->restore();
}
