// The scene's undo commands: deleting (hiding) an item with its legend and anchored items, and
// moving or resizing an item. Not the stack or the macro (ovgraphicsscene.cpp).
#pragma once

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QUndoCommand>

#include <utility>

class OVGraphicsScene;
class OVProxyWidget;

// The scene and item are held by guarded pointers: a command whose item has gone does nothing.
class SceneAbstractAction : public QUndoCommand {
public:
    explicit SceneAbstractAction(OVGraphicsScene* scene);
    SceneAbstractAction(OVGraphicsScene* scene, OVProxyWidget* item);
    explicit SceneAbstractAction(OVProxyWidget* item);
    ~SceneAbstractAction() override;

    OVProxyWidget* proxyWidget() const;
    void setProxyWidget(OVProxyWidget* item);

protected:
    OVGraphicsScene* scene() const;
    void setScene(OVGraphicsScene* scene);

private:
    QPointer<OVGraphicsScene> scene_;
    QPointer<OVProxyWidget> item_;
};

class SceneDeleteAction : public SceneAbstractAction {
public:
    SceneDeleteAction(OVGraphicsScene* scene, OVProxyWidget* item);
    ~SceneDeleteAction() override;
    void undo() override;
    void redo() override;

private:
    void setShown(bool shown);
};

class SceneMoveSizeAction : public SceneAbstractAction {
public:
    SceneMoveSizeAction(OVProxyWidget* item, const std::pair<QPointF, QSizeF>& old);
    ~SceneMoveSizeAction() override;
    void undo() override;
    void redo() override;

private:
    void apply(QPointF position, QSizeF size);

    QPointF newPosition_;
    QSizeF newSize_;
    QPointF oldPosition_;
    QSizeF oldSize_;
};
