// The scene's context menus: the eleven actions, the fixed "Scene" menu and the "Item" menu
// filled per item, and the slots they reach. Not the operations themselves (ovgraphicsscene.cpp).
#include "scene/ovgraphicsscene.h"

#include "icons/iconfactory.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QKeySequence>
#include <QMenu>

namespace {

QAction* sceneAction(QObject* scene, IconFactory::IconId icon, const char* text, const char* tip) {
    auto* action = new QAction(IconFactory::icon(icon), QCoreApplication::translate("OVGraphicsScene", text), scene);
    action->setStatusTip(QCoreApplication::translate("OVGraphicsScene", tip));
    return action;
}

} // namespace

void OVGraphicsScene::createContextMenu() {
    undoAction = sceneAction(this, IconFactory::Undo, "&Undo", "Undo last action");
    undoAction->setShortcuts(QKeySequence::Undo);
    connect(undoAction, &QAction::triggered, this, &OVGraphicsScene::undo);
    redoAction = sceneAction(this, IconFactory::Redo, "&Redo", "Redo last action");
    redoAction->setShortcuts(QKeySequence::Redo);
    connect(redoAction, &QAction::triggered, this, &OVGraphicsScene::redo);
    editSceneAction = sceneAction(this, IconFactory::Settings, "&Properties", "Edit scene");
    connect(editSceneAction, &QAction::triggered, this, [this] { emit requestSceneSettingsShow(); });
    copyAction = sceneAction(this, IconFactory::Copy49, "&Copy to Clipboard", "Copy to clipboard");
    connect(copyAction, &QAction::triggered, this, &OVGraphicsScene::requestCopyToClipboard);
    editItemAction = sceneAction(this, IconFactory::Settings, "&Properties", "Edit item");
    connect(editItemAction, &QAction::triggered, this, &OVGraphicsScene::showActiveGraphSettings);
    resetZoomAction = sceneAction(this, IconFactory::Zoompanplot51, "Reset &Zoom/Pan", "Reset zoom to original view");
    connect(resetZoomAction, &QAction::triggered, this, &OVGraphicsScene::resetGraphZoom);
    bringToFrontAction = sceneAction(this, IconFactory::Bringtofront, "Bring to &Front", "Bring item to front");
    connect(bringToFrontAction, &QAction::triggered, this, &OVGraphicsScene::bringToFront);
    sendToBackAction = sceneAction(this, IconFactory::Sendtoback, "Send to &Back", "Send item to back");
    connect(sendToBackAction, &QAction::triggered, this, &OVGraphicsScene::sendToBack);
    deleteAction = sceneAction(this, IconFactory::Delete, "&Delete", "Delete item");
    connect(deleteAction, &QAction::triggered, this, &OVGraphicsScene::deleteItem);
    ungroupAction = sceneAction(this, IconFactory::Ungroup, "&Ungroup", "Detach item from group");
    connect(ungroupAction, &QAction::triggered, this, &OVGraphicsScene::detachItem);
    regroupAction = sceneAction(this, IconFactory::Group, "&Regroup", "Reattach item to group");
    connect(regroupAction, &QAction::triggered, this, &OVGraphicsScene::regroupItem);

    sceneMenu_ = new QMenu(QStringLiteral("Scene"));
    sceneMenu_->addAction(editSceneAction);
    sceneMenu_->addAction(copyAction);
    sceneMenu_->addSeparator();
    sceneMenu_->addAction(undoAction);
    sceneMenu_->addAction(redoAction);
    itemMenu_ = new QMenu(QStringLiteral("Item"));
}

void OVGraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    if (mode != ReviseLayoutMode) return;
    OVProxyWidget* item = nullptr;
    QGraphicsItem* graphicsItem = nullptr;
    getItemAt(event->scenePos(), item, graphicsItem);
    if (!graphicsItem) {
        undoAction->setEnabled(undoStack_.canUndo());
        redoAction->setEnabled(undoStack_.canRedo());
        sceneMenu_->exec(event->screenPos());
        return;
    }
    graphicsItem->setSelected(true);
    fillItemMenu(item);
    if (item) itemMenu_->exec(event->screenPos());
}

// The entries that suit the item: no deletion of a legend, nothing but properties and copying
// for an item anchored to data points.
void OVGraphicsScene::fillItemMenu(OVProxyWidget* item) {
    itemMenu_->clear();
    itemMenu_->addAction(editItemAction);
    itemMenu_->addAction(copyAction);
    if (!item) return;
    const bool anchored = item->testItemAttribute(OVProxyWidget::UsesDataPoints);
    if (!anchored && item->itemType() != OVProxyWidget::LegendItem) {
        itemMenu_->addSeparator();
        itemMenu_->addAction(deleteAction);
    }
    auto* window = qobject_cast<GfxWindow2D*>(item->widget());
    if (item->itemType() == OVProxyWidget::GraphItem && window && window->canResetZoom()) {
        itemMenu_->addSeparator();
        itemMenu_->addAction(resetZoomAction);
    }
    if (anchored) return;
    itemMenu_->addSeparator();
    itemMenu_->addAction(bringToFrontAction);
    itemMenu_->addAction(sendToBackAction);
    const QList<OVProxyWidget*> partners = item->pairProxyWidgets(true);
    if (partners.isEmpty()) return;
    itemMenu_->addSeparator();
    itemMenu_->addAction(partners.size() == item->pairProxyWidgets(false).size() ? ungroupAction : regroupAction);
}

void OVGraphicsScene::showActiveGraphSettings() { emit requestSettingsShow(activeItem_, true); }

void OVGraphicsScene::resetGraphZoom() {
    if (!activeItem_ || activeItem_->itemType() != OVProxyWidget::GraphItem) return;
    auto* window = qobject_cast<GfxWindow2D*>(activeItem_->widget());
    if (!window) return;
    window->resetZoom();
    activeItem_->updateDataPointPairs();
}

void OVGraphicsScene::copyItemToClipboard() {
    if (!activeItem_ || !activeItem_->widget()) return;
    const double ratio = qApp->devicePixelRatio();
    QImage image((activeItem_->size() * ratio).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(ratio);
    if (image.isNull()) return;
    image.fill(Qt::transparent);
    activeItem_->widget()->render(&image, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    QApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}
