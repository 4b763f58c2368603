// The interactive 2-D scene of a graph container: four modes, the press/move/release state
// machine, hit test, insertion of shapes and text boxes, stacking, deletion, grouping, undo.
// Not the views (ovgraphicsview.h) nor the items' own behaviour (ovproxywidget.h).
#pragma once

#include "scene/ovproxywidget.h"
#include "windows/gfxwindow2d.h"

#include <QGraphicsScene>
#include <QHash>
#include <QJsonObject>
#include <QPointer>
#include <QUndoStack>

#include <utility>

class OVGraphicsView;
class OVGraphShape;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QMenu;

class OVGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum Mode { ReviseLayoutMode = 0, ZoomPanMode = 1, InsertShapeMode = 2, InsertTextMode = 3 };
    Q_ENUM(Mode)

    explicit OVGraphicsScene(QObject* parent = nullptr);
    ~OVGraphicsScene() override;

    Mode mode = ReviseLayoutMode;
    int shapeKind = 0;

    void setMode(Mode mode);
    double maxZOrderValue() const;
    double minZOrderValue() const;
    bool widgetExists(const OVProxyWidget* item) const;
    bool isLoadingFile() const { return loadingFile_; }
    void setLoadingFile(bool on) { loadingFile_ = on; }
    double tempZOrder() const { return tempZOrder_; }
    void setTempHighlight(OVProxyWidget* item, bool on);
    void readJsonItems(const QJsonObject& object, int version);
    OVProxyWidget* activeItem() const { return activeItem_; }
    GfxWindow2D* lastGraphWindow() const { return lastGraphWindow_; }
    QUndoStack& undoStack() { return undoStack_; }
    // The first view, when it is an OVGraphicsView.
    OVGraphicsView* view() const;
    // The scene position at which the window's chart shows a data point; (0, 0) for other windows.
    QPointF graphDataPointPos(GfxWindow2D* window, QPointF point, std::pair<int, int> axes, std::pair<int, int> types) const;

public slots:
    OVProxyWidget* addGraphicItem(QWidget* widget, OVProxyWidget::ItemType type, QPointF position = QPointF(0, 0),
                                  QSizeF size = QSizeF(1, 1));
    OVGraphShape* createShape(int kind);
    virtual void clearSelection();
    void bringToFront();
    void sendToBack();
    void deleteItem();
    void detachItem();
    void regroupItem();
    void undo();
    void redo();
    void addLegendItem(QWidget* legend, OVProxyWidget* graph);

signals:
    void itemInserted(OVProxyWidget* item);
    void textInserted(QGraphicsTextItem* item);
    void itemSelected(OVProxyWidget* item);
    void itemDeleted();
    void requestMode(OVGraphicsScene::Mode mode);
    void requestSettingsClear();
    void requestSceneSettingsShow(bool force = true);
    void requestSettingsShow(OVProxyWidget* item, bool force = false);
    void requestSettingsHide();
    void requestCopyToClipboard();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void getItemAt(const QPointF& position, OVProxyWidget*& item, QGraphicsItem*& graphicsItem) const;

private slots:
    void setViewportCursor(const QCursor& cursor);
    void showGraphSettings(OVProxyWidget* item, bool force = false);

private:
    QList<OVProxyWidget*> proxies() const;
    QVector<double> zValues() const;
    void changeZValue(bool toFront);
    void setNetworkedAttribute(OVProxyWidget::ItemAttribute attribute, bool on);
    void startRubberItem(QPointF at);
    void recordPressGeometry(OVProxyWidget* item);
    void pushMovesOfPress();
    void insertTextBox(QSizeF sceneSize);
    void insertShape(QSizeF sceneSize);
    QRectF takeRubberRect(QLineF* line);
    void finishInsertion(OVProxyWidget* item);
    bool handleKey(QKeyEvent* key);
    OVProxyWidget* eventTarget(OVProxyWidget* under) const;

    QPointer<OVProxyWidget> activeItem_;
    QGraphicsLineItem* rubberLine_ = nullptr;
    QGraphicsRectItem* rubberRect_ = nullptr;
    QGraphicsEllipseItem* rubberEllipse_ = nullptr;
    bool loadingFile_ = false;
    double tempZOrder_ = -1; // no file z value
    QPointer<GfxWindow2D> lastGraphWindow_;
    int nextPairId_ = 0;
    int pressedButton_ = 0;
    QUndoStack undoStack_;
    QHash<QGraphicsWidget*, std::pair<QPointF, QSizeF>> pressGeometry_;
};

Q_DECLARE_METATYPE(OVGraphicsScene::Mode)
