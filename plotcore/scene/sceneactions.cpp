// Scene undo commands: delete shows or hides the item and its dependants, move and size apply
// a remembered geometry. Not their creation (ovgraphicsscene.cpp).
#include "scene/sceneactions.h"

#include "scene/ovgraphicsscene.h"
#include "scene/ovproxywidget.h"

SceneAbstractAction::SceneAbstractAction(OVGraphicsScene* scene) : scene_(scene) {}

SceneAbstractAction::SceneAbstractAction(OVGraphicsScene* scene, OVProxyWidget* item) : scene_(scene), item_(item) {}

// Leaves the scene null, so a subclass using this constructor must call setScene itself.
SceneAbstractAction::SceneAbstractAction(OVProxyWidget* item) : item_(item) {}

SceneAbstractAction::~SceneAbstractAction() = default;

OVProxyWidget* SceneAbstractAction::proxyWidget() const { return item_; }

void SceneAbstractAction::setProxyWidget(OVProxyWidget* item) { item_ = item; }

OVGraphicsScene* SceneAbstractAction::scene() const { return scene_; }

void SceneAbstractAction::setScene(OVGraphicsScene* scene) { scene_ = scene; }

SceneDeleteAction::SceneDeleteAction(OVGraphicsScene* scene, OVProxyWidget* item) : SceneAbstractAction(scene, item) {}

SceneDeleteAction::~SceneDeleteAction() = default;

// Deleting just hides: the item stays in the scene, so undo can show it again. Detached members
// are searched too, because a legend may be detached.
void SceneDeleteAction::setShown(bool shown) {
    OVProxyWidget* item = proxyWidget();
    if (!item) return;
    item->setVisible(shown);
    for (OVProxyWidget* p : item->pairProxyWidgets(true))
        if (p->itemType() == OVProxyWidget::LegendItem || p->testItemAttribute(OVProxyWidget::UsesDataPoints)) p->setVisible(shown);
}

void SceneDeleteAction::redo() { setShown(false); }

void SceneDeleteAction::undo() { setShown(true); }

// The item's present geometry becomes the redo state, so create the command after the move or
// resize, passing the geometry from before it.
SceneMoveSizeAction::SceneMoveSizeAction(OVProxyWidget* item, const std::pair<QPointF, QSizeF>& old)
    : SceneAbstractAction(item), newPosition_(item->pos()), newSize_(item->size()), oldPosition_(old.first),
      oldSize_(old.second) {
    setScene(qobject_cast<OVGraphicsScene*>(item->scene()));
}

SceneMoveSizeAction::~SceneMoveSizeAction() = default;

void SceneMoveSizeAction::apply(QPointF position, QSizeF size) {
    OVProxyWidget* item = proxyWidget();
    // Needs a live item, a live scene and the scene still knowing the item; otherwise undo and
    // redo leave everything as it is.
    if (!item || !scene() || !scene()->widgetExists(item)) return;
    item->setPos(position);
    item->resize(size);
    // Brings the stored fractions in line with the new geometry; without this the next smartResize
    // would put the item back.
    item->calculatePosition();
}

void SceneMoveSizeAction::redo() { apply(newPosition_, newSize_); }

void SceneMoveSizeAction::undo() { apply(oldPosition_, oldSize_); }
