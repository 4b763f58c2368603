// The scene item that wraps a graph window, legend, shape or text box: relative geometry, groups
// by pair id, data anchoring, the placement record, the graph window's item interface, and
// (ovproxyinteraction.cpp) the mouse.
// Not the scene's state machine (ovgraphicsscene.h).
#pragma once

#include "windows/gfxwindow.h"
#include "windows/graphwindowitem.h"

#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QVector>

#include <utility>

class GfxWindow2D;
class OVGraphicsScene;

// Geometry exists twice: as fractions of the scene size, which are saved, and as the item's real
// position and size. smartResize goes from fractions to scene, calculatePosition the other way.
// Setters of the fractions do not move the item by themselves. Items hold no pointers to each
// other; a graph, its legend and its anchored shapes and text belong together through equal pair
// ids, looked up in the scene on demand.
class OVProxyWidget : public QGraphicsProxyWidget, public GraphWindowItem {
    Q_OBJECT
public:
    // Values are single bits, so several types can be combined in one ItemTypes search.
    enum ItemType { GraphItem = 1, LegendItem = 2, ShapeItem = 4, TextItem = 8 };
    Q_DECLARE_FLAGS(ItemTypes, ItemType)
    enum ItemAttribute { Resizable = 1, Detached = 2, UsesDataPoints = 4 };
    Q_DECLARE_FLAGS(ItemAttributes, ItemAttribute)
    enum Mode { Idle = 0, Resizing = 1, Moving = 2 };
    enum ResizePoints {
        NoResizePoint = 0, TopLeftPoint, TopRightPoint, BottomRightPoint, BottomLeftPoint,
        TopPoint, BottomPoint, LeftPoint, RightPoint
    };
    enum RotatePoints { NoRotatePoint = 0, RotateLeftPoint, RotateRightPoint, RotateTopPoint, RotateBottomPoint };
    enum Quadrant { UpperLeftQuadrant = 0, UpperRightQuadrant, LowerRightQuadrant, LowerLeftQuadrant };

    explicit OVProxyWidget(OVGraphicsScene* scene);
    ~OVProxyWidget() override;

    ItemType itemType() const { return itemType_; }
    // Set the type before using the geometry or z order methods: smartResize, updateDataPointPairs
    // and setZValue branch on it, and a new item counts as a graph.
    void setItemType(ItemType type) { itemType_ = type; }
    Mode mode() const { return mode_; }
    void setMode(Mode mode) { mode_ = mode; }
    bool isBusy() const { return mode_ != Idle; }
    void setTempHighlight(bool on) { tempHighlight_ = on; }
    bool tempHighlight() const { return tempHighlight_; }
    void setItemAttribute(ItemAttribute attribute, bool on);
    bool testItemAttribute(ItemAttributes attribute) const;

    int pairId() const { return pairId_; }
    // Moves the item to another group at once. Fractions and data points are untouched, so an
    // anchored item takes its place in the new graph at the next smartResize.
    void setPairId(int id) { pairId_ = id; }
    QPointF relativePosition() const { return relativePosition_; }
    QSizeF relativeSize() const { return relativeSize_; }
    QPointF defaultPosition() const { return defaultPosition_; }
    QSizeF defaultSize() const { return defaultSize_; }
    QPointF dataStart() const { return dataStart_; }
    QPointF dataEnd() const { return dataEnd_; }
    std::pair<int, int> dataAxes() const { return dataAxes_; }
    std::pair<int, int> dataTypes() const { return dataTypes_; }
    const QMap<int, QRect>& handleRects() const { return handleRects_; }
    // The legend placement values (enabled, vertical, horizontal, mode, orientation, corner chosen)
    // that the graph window hands to its legend item.
    QVector<double> legendPlacement() const { return legendPlacement_; }
    // Just stores the values on this item; nothing is moved or repainted here.
    void setLegendPlacement(const QVector<double>& values) { legendPlacement_ = values; }
    // A legend inside its plot at the corner its window chose, not moved by the user since: a
    // graph file lets the corner be chosen again where it is opened.
    bool placedAutomatically() const { return placedAutomatically_; }
    void setPlacedAutomatically(bool on) { placedAutomatically_ = on; }

    // The other proxies of the group, topmost first; detached ones only with includeDetached.
    QList<OVProxyWidget*> pairProxyWidgets(bool includeDetached) const;
    OVProxyWidget* findItemProxyWidget(ItemType type) const;
    // Meant for the other members of a group. Called on the graph itself it skips that graph, so
    // the result is null unless another graph shares the id.
    OVProxyWidget* graphProxyWidget() const { return findItemProxyWidget(GraphItem); }
    OVProxyWidget* legendProxyWidget() const { return findItemProxyWidget(LegendItem); }
    // Matches an item whose type is in the set, whereas the overload below tests an attribute.
    // Both include detached items and leave out this one.
    QList<OVProxyWidget*> findItemProxyWidgets(ItemTypes types) const;
    QList<OVProxyWidget*> findItemProxyWidgets(ItemAttribute attribute) const;

    void calculatePosition();
    // Restores the default fractions; the item itself moves at the next smartResize.
    void resetSize();
    void setManualPosition(const QPointF& p);
    void setManualSize(const QSizeF& s);
    void setManualRect(const QPointF& p, const QSizeF& s);
    void setManualRect(const QRectF& r) { setManualRect(r.topLeft(), r.size()); }
    void setManualRect(double x, double y, double w, double h) { setManualRect(QPointF(x, y), QSizeF(w, h)); }
    // A graph's legend follows at z + 0.01.
    virtual void setZValue(double z);

    // What the graph window asks of its item (windows/graphwindowitem.h).
    OVProxyWidget* proxyWidget() override { return this; }
    bool placeLoadedGraph() override;
    bool hasLegendItem() const override { return legendProxyWidget() != nullptr; }
    // Does nothing when the group has no legend. The values land on the legend item, not on this
    // graph.
    void setLegendItemPlacement(const QVector<double>& values) override;
    void renderAnchoredItems(QPainter* painter) override;

    // The points are start and end in data coordinates, where an end of (0, 0) means a single
    // anchor. This stores the anchor but does not move the item; smartResize does.
    void setDataPoints(GfxWindow2D* window, const std::pair<QPointF, QPointF>& points, const std::pair<int, int>& axes,
                       const std::pair<int, int>& types);
    void clear();

    void readJson(const QJsonObject& scene);
    void writeJson(QJsonObject& object) const;

    // Interaction (ovproxyinteraction.cpp).
    int isInResizeArea(const QPointF& p) const;
    int isInRotateArea(const QPointF& p) const;
    void handleModeChange(int sceneMode);
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void cursorChanged(const QCursor& cursor);
    void requestGraphSettings(OVProxyWidget* item);

public slots:
    // An override, so a graph window can also ask for it through its item interface.
    void smartResize() override;
    void updateDataPointPairs();

protected:
    bool sceneEvent(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;

private:
    friend class OVGraphicsScene; // delivers moves, releases and wheel turns to the active item
    QSizeF sceneSize() const;
    void calculateDataPointPosition();
    QPointF anchorScenePoint(GfxWindow2D* window, QPointF data) const;
    void fillNonFinite(GfxWindow2D* window, QPointF& start, QPointF& end) const;
    void readDataPoints(const QJsonObject& data);
    bool layoutMode() const;
    void pressInLayout(QGraphicsSceneMouseEvent* event);
    void moveInLayout(QGraphicsSceneMouseEvent* event);
    void shiftGroup(QPointF relativeDelta);
    void handleResize(const QPointF& p);
    void updateCursor(const QPointF& scenePoint);
    bool sendWidgetMouseEvent(QGraphicsSceneMouseEvent* event);
    QPointF mapToReceiver(const QPointF& p, const QWidget* receiver) const;

    // Fractions of the scene size: (0, 0) with 1 x 1 fills the scene. For an anchored item they
    // are derived from the data points and overwritten by each successful smartResize.
    QPointF relativePosition_{0, 0};
    QSizeF relativeSize_{1, 1};
    // Set together with the current fractions by setManualRect and copied back by resetSize.
    // setManualPosition and setManualSize leave them alone.
    QPointF defaultPosition_{0, 0};
    QSizeF defaultSize_{1, 1};
    // 0 is no special value: items left at 0 form a group like any other.
    int pairId_ = 0;
    // Either coordinate may be non-finite, which stands for the lower limit of its axis.
    QPointF dataStart_{0, 0};
    // Non-finite coordinates stand for the upper axis limit; exactly (0, 0) means there is no end
    // point.
    QPointF dataEnd_{0, 0};
    // The x choice comes first, then y. They select the axis whose range fills open coordinates
    // and are passed on when a data point is mapped to the scene.
    std::pair<int, int> dataAxes_{0, 0};
    std::pair<int, int> dataTypes_{1, 1};
    ItemType itemType_ = GraphItem;
    QPointF anchorPoint_{0, 0};
    Mode mode_ = Idle;
    // A plain pointer that may be null, so the lookups and sceneSize check it. It is separate from
    // QGraphicsItem::scene(), which placeLoadedGraph uses.
    OVGraphicsScene* scene_;
    int resizePoint_ = NoResizePoint;
    int pressQuadrant_ = UpperLeftQuadrant;
    bool pressMirrorHorizontal_ = false;
    bool pressMirrorVertical_ = false;
    float handleSize_ = 6;
    // A new item is detached, so pairProxyWidgets(false) leaves it out until the flag is cleared,
    // as setDataPoints does.
    ItemAttributes attributes_ = ItemAttributes(Resizable | Detached);
    bool tempHighlight_ = false;
    QMap<int, QRect> handleRects_;
    QVector<double> legendPlacement_;
    // Saved with the graph's record as "auto", which is left out when false.
    bool placedAutomatically_ = false;
};

// Lets an expression such as LegendItem | TextItem form an ItemTypes value.
Q_DECLARE_OPERATORS_FOR_FLAGS(OVProxyWidget::ItemTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(OVProxyWidget::ItemAttributes)
