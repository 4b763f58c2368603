// The interactive 2-D scene of a graph container: four modes, the press/move/release state
// machine, hit test, insertion of shapes and text boxes, stacking, deletion, grouping, undo.
// Not the views (ovgraphicsview.h) nor the items' own behaviour (ovproxywidget.h).
#pragma once

#include "io/scenesettings.h"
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
class OVGraphTextItem;
class QAction;
class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsTextItem;
class QLabel;
class QMenu;
struct plotAnnotation;

class OVGraphicsScene : public QGraphicsScene {
    Q_OBJECT
public:
    enum Mode { ReviseLayoutMode = 0, ZoomPanMode = 1, InsertShapeMode = 2, InsertTextMode = 3 };
    Q_ENUM(Mode)

    explicit OVGraphicsScene(QObject* parent = nullptr);
    ~OVGraphicsScene() override;

    Mode mode = ReviseLayoutMode;
    int shapeKind = 0;
    // The context menus' actions (scenemenu.cpp), children of the scene.
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* editSceneAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* editItemAction = nullptr;
    QAction* resetZoomAction = nullptr;
    QAction* bringToFrontAction = nullptr;
    QAction* sendToBackAction = nullptr;
    QAction* deleteAction = nullptr;
    QAction* ungroupAction = nullptr;
    QAction* regroupAction = nullptr;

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
    // The same position as fractions of the scene rectangle.
    QPointF annotationDataPosition(GfxWindow2D* window, QPointF point, std::pair<int, int> axes,
                                   std::pair<int, int> types) const;
    QPointF mapDataPointToScene(QPointF p) const;
    QRectF mapDataPointsToScene(QPointF p1, QPointF p2) const;
    // Keeps the placement a graph file gives the graph being added; marks the scene as loading.
    void setTempFileOptions(const SceneSettings* settings);
    QMenu* itemMenu() const { return itemMenu_; }
    QMenu* sceneMenu() const { return sceneMenu_; }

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
    void updateLegendPosition(OVProxyWidget* graph, const QRectF& plotArea);
    void checkItemCollisions(OVProxyWidget* graph, int subPlotType);
    void showActiveGraphSettings();
    void copyItemToClipboard();
    // Annotation records (the caller's, read during the call) as items, in record order.
    QList<OVProxyWidget*> addGraphAnnotation(plotAnnotation* annotation);
    QList<OVProxyWidget*> addGraphShape(plotAnnotation* annotation);
    QList<OVProxyWidget*> addGraphTextBox(plotAnnotation* annotation);
    // The size a text box takes for its whole text: its size hint, padding and twice the border.
    static QSizeF textBoxSize(const OVGraphTextItem* text, double border);
    // The first curve's z values as a grey picture of x length by y length; a new label.
    QLabel* addGraphImage(const qwtGraph* graph);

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
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private slots:
    void setViewportCursor(const QCursor& cursor);
    void showGraphSettings(OVProxyWidget* item, bool force = false);
    void refreshGraph(OVProxyWidget* graph);
    void resetGraphZoom();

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
    void createContextMenu();
    void fillItemMenu(OVProxyWidget* item);
    void placeLegendBeside(OVProxyWidget* graph, OVProxyWidget* legend, const QRectF& plotArea);
    void removeReplacedGroup(OVProxyWidget* graph);
    void removeHiddenItems();

    QPointer<OVProxyWidget> activeItem_;
    QGraphicsLineItem* rubberLine_ = nullptr;
    QGraphicsRectItem* rubberRect_ = nullptr;
    QGraphicsEllipseItem* rubberEllipse_ = nullptr;
    bool loadingFile_ = false;
    double tempZOrder_ = -1; // no file z value
    QPointF tempLegendPosition_{0, 0};
    QSizeF tempLegendSize_{-1, -1};
    bool refreshing_ = false;
    QPointer<GfxWindow2D> lastGraphWindow_;
    int nextPairId_ = 0;
    int pressedButton_ = 0;
    QUndoStack undoStack_;
    QHash<QGraphicsWidget*, std::pair<QPointF, QSizeF>> pressGeometry_;

    // Context menus (scenemenu.cpp); the menus have no parent and go with the scene.
    QMenu* itemMenu_ = nullptr;
    QMenu* sceneMenu_ = nullptr;
};

Q_DECLARE_METATYPE(OVGraphicsScene::Mode)
