// The interactive scene on an offscreen view driven by synthesized mouse and key events:
// insertion, press signals, keys by mode, deletion and moves with undo, stacking, graph files'
// item lists; proxy items with graph windows: legends, data anchors, handles, group drags.
// Not the geometry rules themselves (scenegeometry_test.cpp).
#include "graphfixture.h"

#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "windows/gfxwindowcharts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace QtCharts;

namespace {

constexpr int XY_TYPE = 8;
// Marks an end of a data range that is left open. NaN does not compare equal to itself, so results
// are tested with std::isnan.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Counts the key presses and wheel turns that reach a widget.
class KeyCounter : public QObject {
public:
    int presses = 0, wheels = 0;
    // Returning false lets the event go on to the widget, so counting does not change what the
    // widget does.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++presses;
        if (e->type() == QEvent::Wheel) ++wheels;
        return false;
    }
};

// Scene units equal pixels here, on an area of 800 by 600. Items are placed by fractions of that
// area, so 0.1 means 80 pixels across and 60 down.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = new OVGraphicsScene;
        view = std::make_unique<OVGraphicsView>(scene);
        // A frame or scroll bars would take pixels from the viewport, and the scene would no
        // longer measure exactly 800 by 600.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(800, 600);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The pixel numbers in the tests rest on this size. A fatal failure here keeps the test
        // body from running.
        ASSERT_EQ(scene->sceneRect(), QRectF(0, 0, 800, 600));
    }

    QWidget* viewport() const { return view->viewport(); }
    QPoint at(QPointF p) const { return view->mapFromScene(p); }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(viewport(), b, {}, at(p)); }
    void release(QPointF p, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(viewport(), b, {}, at(p)); }
    void move(QPointF p) {
        // The event changes no button but reports the left one as held, which makes it a step of a
        // drag and not a hover.
        QMouseEvent e(QEvent::MouseMove, at(p), viewport()->mapToGlobal(at(p)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &e);
    }
    // The stop halfway gives the scene an intermediate state to handle, as a real drag does.
    void drag(QPointF from, QPointF to) {
        press(from);
        move((from + to) / 2);
        move(to);
        release(to);
    }
    // A press, two moves on the same spot and a release, so a click also shows that moves without
    // distance change nothing.
    void click(QPointF p) { drag(p, p); }
    // Jumps to the target in one move, for cases where an accepted halfway state would hide what
    // happens at the end.
    void dragDirect(QPointF from, QPointF to) {
        press(from);
        move(to);
        release(to);
    }
    // Paints the scene once, which gives selected items their handle squares.
    void paintScene() {
        QImage image(800, 600, QImage::Format_ARGB32);
        QPainter painter(&image);
        scene->render(&painter);
    }
    // A shape item at a scene rectangle.
    OVProxyWidget* shapeAt(int kind, QRectF r) {
        // Pixels become fractions: the rectangle 100, 100, 200, 100 gives a position of 0.125 and
        // 0.1667 and a size of 0.25 and 0.1667. The layout call after it turns them back into
        // pixels before a test clicks there.
        OVProxyWidget* item = scene->addGraphicItem(scene->createShape(kind), OVProxyWidget::ShapeItem,
                                                    QPointF(r.x() / 800, r.y() / 600), QSizeF(r.width() / 800, r.height() / 600));
        view->updateGraphics();
        return item;
    }
    // A chart window with a legend entry, loaded in the scene.
    AbstractGfxWindowCharts* chartWindow(int subPlotType = 0) {
        auto* w = new GfxWindowCharts<OVChart>;
        // The window joins the scene before it gets its graph, so the scene is there to take the
        // legend item that loading produces.
        graphItem = scene->addGraphicItem(w, OVProxyWidget::GraphItem);
        // The spy has to exist before processGraph, or the request sent while the graph loads
        // would be missed. It is a member so that a test can read it after this helper returns.
        collisionChecks = std::make_unique<QSignalSpy>(w, &GfxWindow::requestCollisionCheck);
        GraphPtr g = fixtureGraph({XY_TYPE}, 10);
        g->subPlotType = subPlotType;
        // Without a text on the curve there would be no legend entry, and several tests need the
        // legend item.
        fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "CPI");
        w->processGraph(g.get());
        QApplication::processEvents();
        return w;
    }
    // The inverse of the scaling in the layout: scene pixels to fractions.
    QPointF fraction(QPointF scenePoint) const { return {scenePoint.x() / 800, scenePoint.y() / 600}; }

    OVGraphicsScene* scene = nullptr; // the view's
    std::unique_ptr<OVGraphicsView> view;
    OVProxyWidget* graphItem = nullptr;
    std::unique_ptr<QSignalSpy> collisionChecks;
};

TEST_F(SceneTest, AClickInInsertModeCancelsARectangleButInsertsTheOtherKinds) {
    scene->mode = OVGraphicsScene::InsertShapeMode;
    QSignalSpy inserted(scene, &OVGraphicsScene::itemInserted);
    scene->shapeKind = OVGraphShape::Rectangle;
    click({100, 100});
    ASSERT_EQ(inserted.count(), 1);
    // The cancelled insertion is still reported, with a null item, so a receiver of the signal
    // must check the pointer.
    EXPECT_EQ(inserted.last().at(0).value<OVProxyWidget*>(), nullptr);
    struct Case {
        OVGraphicsScene::Mode mode;
        int kind;
    } const cases[] = {{OVGraphicsScene::InsertShapeMode, OVGraphShape::Ellipse},
                       {OVGraphicsScene::InsertShapeMode, OVGraphShape::Line},
                       {OVGraphicsScene::InsertTextMode, 0}};
    for (const Case& c : cases) {
        // Mode and kind are set again for each case, so none of them depends on what the insertion
        // before it left behind.
        scene->mode = c.mode;
        scene->shapeKind = c.kind;
        click({300, 300});
        auto* item = inserted.last().at(0).value<OVProxyWidget*>();
        ASSERT_NE(item, nullptr) << c.kind;
        // A click has no extent to take a size from, so the item gets 25 by 25 pixels.
        EXPECT_EQ(item->size(), QSizeF(25, 25)) << c.kind;
        EXPECT_EQ(item->itemType(), c.mode == OVGraphicsScene::InsertTextMode ? OVProxyWidget::TextItem : OVProxyWidget::ShapeItem);
        EXPECT_TRUE(item->isSelected());
        EXPECT_EQ(scene->activeItem(), item);
    }
}

TEST_F(SceneTest, DrawnLinesTakeTheirMirrorFlagsFromTheDrag) {
    scene->mode = OVGraphicsScene::InsertShapeMode;
    scene->shapeKind = OVGraphShape::Arrow;
    QSignalSpy inserted(scene, &OVGraphicsScene::itemInserted);
    // The drags span the same square from 200 to 300, so just their direction can make the flags
    // differ. The one going down the scene, where y grows, sets the vertical flag; the one along
    // the other diagonal sets the horizontal flag.
    struct Case {
        const char* name;
        QPointF from, to;
        bool h, v;
    } const cases[] = {{"lower right to upper left", {300, 300}, {200, 200}, false, false},
                       {"upper left to lower right", {200, 200}, {300, 300}, false, true},
                       {"lower left to upper right", {200, 300}, {300, 200}, true, false}};
    for (const Case& c : cases) {
        // The mode is not set again between the drags, so the scene has to stay in insert mode
        // after an insertion. If it did not, the last signal would still hold the previous line,
        // whose flags differ.
        drag(c.from, c.to);
        auto* line = qobject_cast<OVGraphLine*>(inserted.last().at(0).value<OVProxyWidget*>()->widget());
        ASSERT_NE(line, nullptr) << c.name;
        EXPECT_EQ(line->isMirroredHorizontal(), c.h) << c.name;
        EXPECT_EQ(line->isMirroredVertical(), c.v) << c.name;
        EXPECT_EQ(line->arrowEndSize(), 15) << c.name;
    }
}

TEST_F(SceneTest, PressesSignalModeAndSettingsOnlyWhenTheItemChanges) {
    OVProxyWidget* item = shapeAt(OVGraphShape::Rectangle, {100, 100, 200, 100});
    QSignalSpy mode(scene, &OVGraphicsScene::requestMode), show(scene, &OVGraphicsScene::requestSettingsShow),
        clear(scene, &OVGraphicsScene::requestSettingsClear), selected(scene, &OVGraphicsScene::itemSelected);
    click({150, 150});
    EXPECT_EQ(mode.count(), 1);
    ASSERT_EQ(show.count(), 1);
    EXPECT_EQ(show.last().at(0).value<OVProxyWidget*>(), item);
    // The active item does not change, so neither the mode nor the settings are requested again.
    // That keeps a second press from reloading the settings of the item being edited.
    click({160, 150}); // the same item again
    EXPECT_EQ(mode.count(), 1);
    EXPECT_EQ(show.count(), 1);
    click({600, 500}); // empty scene
    EXPECT_EQ(mode.count(), 2);
    EXPECT_EQ(mode.last().at(0).value<OVGraphicsScene::Mode>(), OVGraphicsScene::ReviseLayoutMode);
    EXPECT_EQ(show.count(), 1);
    EXPECT_EQ(clear.count(), 1);
    // Unlike the other signals, this one comes with each press: the item, the same item again, and
    // null for the empty scene.
    EXPECT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.last().at(0).value<OVProxyWidget*>(), nullptr);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(SceneTest, TypingReachesATextBoxOnlyInZoomPanMode) {
    scene->mode = OVGraphicsScene::InsertTextMode;
    QSignalSpy inserted(scene, &OVGraphicsScene::itemInserted);
    drag({100, 100}, {300, 200});
    auto* item = inserted.last().at(0).value<OVProxyWidget*>();
    auto* box = qobject_cast<OVGraphTextItem*>(item->widget());
    ASSERT_NE(box, nullptr);
    KeyCounter keys;
    // The filter sits on the text box inside the proxy item, so it counts the keys that get
    // through the scene and not those sent to the view.
    box->installEventFilter(&keys);
    scene->setMode(OVGraphicsScene::ReviseLayoutMode);
    // The item has the focus in both halves of the test, which leaves the mode as the one thing
    // that decides where the key goes.
    item->setFocus();
    QTest::keyClick(viewport(), Qt::Key_A);
    EXPECT_EQ(keys.presses, 0);
    scene->setMode(OVGraphicsScene::ZoomPanMode);
    // The text cursor becomes visible together with the ability to type.
    EXPECT_EQ(box->cursorWidth(), 1);
    QTest::keyClick(viewport(), Qt::Key_A);
    EXPECT_EQ(keys.presses, 1);
}

TEST_F(SceneTest, DeletingAGraphWithItsLegendIsOneCommand) {
    AbstractGfxWindowCharts* window = chartWindow();
    OVProxyWidget* legend = graphItem->legendProxyWidget();
    ASSERT_NE(legend, nullptr);
    OVProxyWidget* anchored = shapeAt(OVGraphShape::Rectangle, {10, 10, 50, 50});
    // Setting data points ties the shape to the graph window, so it needs no pair id of its own
    // here.
    anchored->setDataPoints(window, {{2, 4}, {0, 0}}, {0, 0}, {1, 1});
    OVProxyWidget* detached = shapeAt(OVGraphShape::Ellipse, {10, 10, 50, 50});
    // A shared pair id is not enough to be deleted with the graph: this item is not selected, and
    // its Detached attribute was not cleared.
    detached->setPairId(graphItem->pairId());
    graphItem->setSelected(true);
    legend->setSelected(true);
    anchored->setSelected(true);
    scene->deleteItem();
    // Three selected items make one command, so the single undo below has to bring all of them
    // back.
    EXPECT_EQ(scene->undoStack().count(), 1);
    // Deleting hides the items and keeps the objects alive, which is why these pointers may still
    // be used and undo can show them again.
    EXPECT_FALSE(graphItem->isVisible());
    EXPECT_FALSE(legend->isVisible());
    EXPECT_FALSE(anchored->isVisible());
    EXPECT_TRUE(detached->isVisible());
    // The hidden graph item still exists but no longer counts as a graph of the scene.
    EXPECT_EQ(scene->lastGraphWindow(), nullptr);
    scene->undo();
    EXPECT_TRUE(graphItem->isVisible());
    EXPECT_TRUE(legend->isVisible());
    EXPECT_TRUE(anchored->isVisible());
}

TEST_F(SceneTest, UndoAfterTheItemsHaveGoneTouchesNothing) {
    OVProxyWidget* a = shapeAt(OVGraphShape::Rectangle, {100, 100, 100, 100});
    click({150, 150});
    drag({150, 150}, {250, 200}); // one move command
    a->setSelected(true);
    scene->deleteItem();          // one delete command
    // Both commands must be on the stack; with an empty one the undo calls below would prove
    // nothing.
    ASSERT_EQ(scene->undoStack().count(), 2);
    // The commands outlive the item they refer to. They have to notice that it has gone and must
    // not use the old pointer when undone or redone.
    delete a;
    scene->undo();
    scene->undo();
    scene->redo();
    EXPECT_TRUE(scene->items().isEmpty());
}

TEST_F(SceneTest, ADragOfAnItemWithTwoAttachedPartnersIsOneMacro) {
    // In pixels the graph covers 80 to 320 across and 60 to 240 down, so a press at 200, 200 hits
    // it and misses the partners at x = 500.
    OVProxyWidget* graph = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem, {0.1, 0.1}, {0.3, 0.3});
    OVProxyWidget* p1 = shapeAt(OVGraphShape::Rectangle, {500, 100, 50, 50});
    OVProxyWidget* p2 = shapeAt(OVGraphShape::Rectangle, {500, 300, 50, 50});
    for (OVProxyWidget* p : {p1, p2}) {
        p->setPairId(graph->pairId());
        // The pair id names the partner, but it is the cleared Detached attribute that makes it
        // move with the graph.
        p->setItemAttribute(OVProxyWidget::Detached, false);
    }
    view->updateGraphics();
    const QPointF g0 = graph->pos(), a0 = p1->pos(), b0 = p2->pos();
    click({200, 200}); // press and release without change
    EXPECT_EQ(scene->undoStack().count(), 0);
    drag({200, 200}, {260, 240});
    ASSERT_EQ(scene->undoStack().count(), 1);
    // One child for the graph and one for each partner, so a single undo moves the group back as a
    // whole.
    EXPECT_EQ(scene->undoStack().command(0)->childCount(), 3);
    EXPECT_EQ(scene->undoStack().command(0)->text(), "Move widgets as a group");
    // Partners follow through their fractions of the graph: equal within a thousandth of a pixel.
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-3 && std::abs(a.y() - b.y()) < 1e-3; };
    EXPECT_EQ(graph->pos(), g0 + QPointF(60, 40));
    EXPECT_TRUE(near(p1->pos(), a0 + QPointF(60, 40)));
    EXPECT_TRUE(near(p2->pos(), b0 + QPointF(60, 40)));
    scene->undo();
    // Undo is held to exact equality, without the tolerance granted to the partners above, so it
    // must restore stored positions and not move by the reverse distance through fractions.
    EXPECT_EQ(graph->pos(), g0);
    EXPECT_EQ(p1->pos(), a0);
    EXPECT_EQ(p2->pos(), b0);
}

TEST_F(SceneTest, BringingToFrontRestacksTheGroup) {
    struct Case {
        const char* name;
        double z1, z2;
    } const cases[] = {{"distinct partners", 1.0, 1.05}, {"equal partners", 1.0, 1.0}};
    for (const Case& c : cases) {
        scene->clear();
        OVProxyWidget* graph = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem);
        OVProxyWidget* p1 = scene->addGraphicItem(new QWidget, OVProxyWidget::ShapeItem);
        OVProxyWidget* p2 = scene->addGraphicItem(new QWidget, OVProxyWidget::ShapeItem);
        OVProxyWidget* other = scene->addGraphicItem(new QWidget, OVProxyWidget::ShapeItem);
        // The pair id alone puts an item in the group for stacking. Detached is not cleared here,
        // as it is for the group drag.
        p1->setPairId(graph->pairId());
        p2->setPairId(graph->pairId());
        graph->setZValue(0.5);
        p1->setZValue(c.z1);
        p2->setZValue(c.z2);
        other->setZValue(3);
        graph->setSelected(true);
        scene->bringToFront();
        // The highest value in the scene is 3, so the graph goes to 3 + 0.01. The partners follow
        // in steps of 0.1, at 3.11 and 3.21.
        EXPECT_NEAR(graph->zValue(), 3.01, 1e-9) << c.name;
        // Partners that start with equal values still end up on separate levels, and which one
        // comes first is left open. Hence the minimum and maximum instead of p1 and p2.
        EXPECT_NEAR(std::min(p1->zValue(), p2->zValue()), 3.11, 1e-9) << c.name;
        EXPECT_NEAR(std::max(p1->zValue(), p2->zValue()), 3.21, 1e-9) << c.name;
        EXPECT_EQ(other->zValue(), 3) << c.name;
    }
    scene->clear();
    EXPECT_EQ(scene->maxZOrderValue(), 0);
    scene->addGraphicItem(new QWidget, OVProxyWidget::ShapeItem)->setZValue(-2);
    // The result is the highest value plus 0.01, here -2 + 0.01. A search starting from 0 would
    // miss a scene whose items all lie below zero; 0 is the answer for an empty scene.
    EXPECT_NEAR(scene->maxZOrderValue(), -1.99, 1e-12);
}

TEST_F(SceneTest, GraphFileItemsSkipUnknownShapeKinds) {
    const QJsonObject file = QJsonDocument::fromJson(R"({
        "shapes": [{"type": 7}, {"type": "1"}, {"type": 1, "scene": {"pairId": 40, "position": {"x": 0.5, "y": 0.25, "w": 0.1, "h": "x"}}}, {}],
        "labels": [{"text": "Recession", "scene": {"zOrder": 2}}]})").object();
    // Of the four shape entries two become items. An entry that cannot be used is dropped on its
    // own and does not end the reading, so later shapes and the labels still arrive.
    scene->readJsonItems(file, 2);
    QList<int> kinds;
    for (OVProxyWidget* p : view->proxyItems(OVProxyWidget::ShapeItem))
        kinds << qobject_cast<OVGraphShape*>(p->widget())->type();
    // Sorted first, so the check does not depend on the order in which the view lists its items.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, QList<int>({OVGraphShape::Rectangle, OVGraphShape::Ellipse}));
    const QList<OVProxyWidget*> labels = view->proxyItems(OVProxyWidget::TextItem);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->zValue(), 2);
    EXPECT_EQ(qobject_cast<OVGraphTextItem*>(labels[0]->widget())->toHtml(), "Recession");
    for (OVProxyWidget* p : view->proxyItems(OVProxyWidget::ShapeItem))
        if (p->pairId() == 40) {
            EXPECT_EQ(p->relativePosition(), QPointF(0.5, 0.25));
            // The height in the file is text and not a number; it is read as 0, while the valid
            // fields beside it keep their values.
            EXPECT_EQ(p->relativeSize().height(), 0);
        }
}

TEST_F(SceneTest, AGraphsLegendIsItsPartnerAndFollowsItsZValue) {
    chartWindow(1);
    // Loading one graph asks for the check once, and the request carries the graph item and the
    // subplot type given above.
    ASSERT_EQ(collisionChecks->count(), 1);
    EXPECT_EQ(collisionChecks->first().at(0).value<OVProxyWidget*>(), graphItem);
    EXPECT_EQ(collisionChecks->first().at(1).toInt(), 1);
    OVProxyWidget* legend = graphItem->legendProxyWidget();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->pairId(), graphItem->pairId());
    EXPECT_EQ(legend->itemType(), OVProxyWidget::LegendItem);
    // The link goes one way: the legend knows its graph item, but the graph item gets null when
    // asked for its own.
    EXPECT_EQ(graphItem->graphProxyWidget(), nullptr);
    EXPECT_EQ(legend->graphProxyWidget(), graphItem);
    // The item was added without a geometry. These defaults centre it: a margin of 0.025 on both
    // sides plus 0.95 makes 1.
    EXPECT_EQ(graphItem->relativePosition(), QPointF(0.025, 0.025));
    EXPECT_EQ(graphItem->relativeSize(), QSizeF(0.95, 0.95));
    graphItem->setZValue(3);
    // The legend stays 0.01 above its graph, so raising the graph does not cover it.
    EXPECT_NEAR(legend->zValue(), 3.01, 1e-12);
    EXPECT_EQ(legend->legendPlacement().size(), 6); // with the mark of a corner the window chose
}

TEST_F(SceneTest, TextBoxOriginsOnADataPoint) {
    AbstractGfxWindowCharts* window = chartWindow();
    const QPointF anchor = fraction(scene->graphDataPointPos(window, {4, 12}, {0, 0}, {1, 1}));
    ASSERT_GT(anchor.x(), 0);
    struct Case {
        int h, v;
        // How far the top left corner lies from the data point. With 0, 0 the box ends at the
        // point and lies left of and above it; with 2, 2 it begins there; with 1, 0 it is centred
        // above.
        QPointF topLeftFromAnchor; // in box sizes
    } const cases[] = {{0, 0, {-1, -1}}, {2, 2, {0, 0}}, {1, 0, {-0.5, -1}}};
    for (const Case& c : cases) {
        auto* box = new OVGraphTextItem;
        box->setOriginHorizontalPosition(c.h);
        box->setOriginVerticalPosition(c.v);
        OVProxyWidget* item = scene->addGraphicItem(box, OVProxyWidget::TextItem, {0, 0}, {0.1, 0.05});
        item->setDataPoints(window, {{4, 12}, {0, 0}}, {0, 0}, {1, 1});
        item->smartResize();
        // For the case 1, 0 the box of 0.1 by 0.05 starts 0.05 left of the anchor and 0.05 above
        // it.
        const QPointF expected(anchor.x() + c.topLeftFromAnchor.x() * 0.1, anchor.y() + c.topLeftFromAnchor.y() * 0.05);
        EXPECT_NEAR(item->relativePosition().x(), expected.x(), 1e-9) << c.h << c.v;
        EXPECT_NEAR(item->relativePosition().y(), expected.y(), 1e-9) << c.h << c.v;
        // setDataPoints has attached the item and given it the pair id of the graph; the test sets
        // neither.
        EXPECT_FALSE(item->testItemAttribute(OVProxyWidget::Detached));
        EXPECT_EQ(item->pairId(), graphItem->pairId());
    }
}

TEST_F(SceneTest, AnArrowKeepsItsEndsOnItsDataPointsWhileZoomed) {
    AbstractGfxWindowCharts* window = chartWindow();
    OVProxyWidget* item = shapeAt(OVGraphShape::Arrow, {0, 0, 50, 50});
    auto* arrow = qobject_cast<OVGraphLine*>(item->widget());
    arrow->setMirroredHorizontal(true); // start lower left, end upper right
    arrow->setMirroredVertical(true);
    const QPointF start(2, 4), end(7, 14);
    item->setDataPoints(window, {start, end}, {0, 0}, {1, 1});
    // The data points now determine the size, so it may not be changed by hand.
    EXPECT_FALSE(item->testItemAttribute(OVProxyWidget::Resizable));
    for (double zoom : {1.0, 1.5}) {
        window->chartItem()->zoom(zoom);
        QApplication::processEvents();
        // Laying out the graph item also places the items anchored to it, which is how the arrow
        // learns of the new zoom.
        graphItem->smartResize();
        QImage image(item->widget()->size(), QImage::Format_ARGB32);
        QPainter painter(&image);
        // Drawing is what records the line that lastLine returns, so it has to come after each
        // layout and before the ends are read. The image itself is not used.
        arrow->renderShape(&painter, false);
        const QPointF p1 = item->mapToScene(arrow->lastLine().p1()), p2 = item->mapToScene(arrow->lastLine().p2());
        const QPointF s = scene->graphDataPointPos(window, start, {0, 0}, {1, 1});
        const QPointF e = scene->graphDataPointPos(window, end, {0, 0}, {1, 1});
        // Widgets have whole pixel sizes, so the drawn ends can miss the exact data position by a
        // fraction; one pixel is allowed.
        EXPECT_NEAR(p1.x(), s.x(), 1) << zoom;
        EXPECT_NEAR(p1.y(), s.y(), 1) << zoom;
        EXPECT_NEAR(p2.x(), e.x(), 1) << zoom;
        EXPECT_NEAR(p2.y(), e.y(), 1) << zoom;
    }
}

TEST_F(SceneTest, NaNEndsSpanTheAxisRangeAndRoundTrip) {
    AbstractGfxWindowCharts* window = chartWindow();
    const Range x = window->realAxisRange(Qt::AlignBottom);
    // Without a range there would be no explicit ends to compare the open ones with.
    ASSERT_FALSE(x.isUnset());
    OVProxyWidget* edges = shapeAt(OVGraphShape::Rectangle, {0, 0, 50, 50});
    OVProxyWidget* explicitEnds = shapeAt(OVGraphShape::Rectangle, {0, 0, 50, 50});
    // The open x ends have to stretch from the minimum to the maximum of the bottom axis. The
    // second shape names these two values outright, so both must land on the same place.
    edges->setDataPoints(window, {{NaN, 2}, {NaN, 5}}, {0, 0}, {1, 1});
    explicitEnds->setDataPoints(window, {{x.min.value, 2}, {x.max.value, 5}}, {0, 0}, {1, 1});
    graphItem->smartResize();
    EXPECT_EQ(edges->relativePosition(), explicitEnds->relativePosition());
    EXPECT_EQ(edges->relativeSize(), explicitEnds->relativeSize());
    QJsonObject record;
    edges->writeJson(record);
    // The record goes through real text because JSON has no NaN, so the open ends must survive in
    // some other form.
    const QJsonObject text = QJsonDocument::fromJson(QJsonDocument(record).toJson()).object();
    OVProxyWidget* back = shapeAt(OVGraphShape::Rectangle, {0, 0, 50, 50});
    back->readJson(text.value("scene").toObject());
    EXPECT_TRUE(std::isnan(back->dataStart().x()));
    EXPECT_TRUE(std::isnan(back->dataEnd().x()));
    EXPECT_EQ(back->dataEnd().y(), 5);
    // No layout is asked for after reading: the record has to bring back the tie to the graph as
    // well as the points, and readJson places the item.
    EXPECT_EQ(back->relativePosition(), explicitEnds->relativePosition());
}

TEST_F(SceneTest, RelativeGeometryOfEmptyWidgetsAndManualRectangles) {
    OVProxyWidget* item = scene->addGraphicItem(new QWidget, OVProxyWidget::ShapeItem);
    // The minimum sizes of widget and item are cleared first, or they would keep the height from
    // becoming 0.
    item->widget()->setMinimumSize(0, 0);
    item->setMinimumSize(0, 0);
    item->resize(80, 0);
    item->calculatePosition();
    // The width is 80 / 800 = 0.1. The height of 0 does not become a fraction of 0 but also 0.1,
    // so an empty widget keeps an extent that can be scaled.
    EXPECT_EQ(item->relativeSize(), QSizeF(0.1, 0.1));
    item->setManualRect(0.2, 0.3, 0.4, 0.5);
    item->setManualPosition({0.9, 0.9});
    item->setManualSize({0.05, 0.05});
    // The manual rectangle wins over the single position and size, although those were set after
    // it.
    item->resetSize();
    EXPECT_EQ(item->relativePosition(), QPointF(0.2, 0.3));
    EXPECT_EQ(item->relativeSize(), QSizeF(0.4, 0.5));
}

TEST_F(SceneTest, HandleSquaresOfASelectedItem) {
    OVProxyWidget* item = shapeAt(OVGraphShape::Rectangle, {100, 100, 200, 100});
    ASSERT_EQ(item->boundingRect(), QRectF(0, 0, 200, 100));
    item->setSelected(true);
    paintScene();
    // The squares are 6 pixels wide and keep 1 pixel from the edge: 200 - 6 - 1 = 193 and 100 - 6
    // - 1 = 93. In the middle of an edge they start at (200 - 6) / 2 = 97 and (100 - 6) / 2 = 47.
    const QMap<int, QRect>& h = item->handleRects();
    EXPECT_EQ(h.value(OVProxyWidget::TopLeftPoint).topLeft(), QPoint(1, 1));
    EXPECT_EQ(h.value(OVProxyWidget::TopRightPoint).topLeft(), QPoint(193, 1));
    EXPECT_EQ(h.value(OVProxyWidget::BottomLeftPoint).topLeft(), QPoint(1, 93));
    EXPECT_EQ(h.value(OVProxyWidget::BottomRightPoint).topLeft(), QPoint(193, 93));
    EXPECT_EQ(h.value(OVProxyWidget::TopPoint).topLeft(), QPoint(97, 1));
    EXPECT_EQ(h.value(OVProxyWidget::RightPoint).topLeft(), QPoint(193, 47));
    // The point lies inside the right square, which begins at 193, 47. These areas come from
    // painting, so they are known just after the item was painted while selected.
    EXPECT_EQ(item->isInResizeArea({196, 50}), OVProxyWidget::RightPoint);
}

TEST_F(SceneTest, DraggingAnArrowsCornerAcrossItsAnchorTogglesOnlyTheVerticalFlag) {
    OVProxyWidget* item = shapeAt(OVGraphShape::Arrow, {200, 200, 200, 100});
    auto* arrow = qobject_cast<OVGraphLine*>(item->widget());
    arrow->setMirroredHorizontal(true); // start bottom left, end top right
    arrow->setMirroredVertical(true);
    item->setSelected(true);
    paintScene();
    // The press lands in the square that starts at 393, 201 in the scene. The halfway stop at 273,
    // 277 is still right of and above the anchor at 200, 300; the last move crosses it in both
    // directions at once.
    drag({396, 204}, {150, 350}); // the top-right handle into the lower left of the bottom-left anchor
    EXPECT_TRUE(arrow->isMirroredHorizontal());
    EXPECT_FALSE(arrow->isMirroredVertical());
    // The anchor stays put and becomes the opposite corner: the rectangle now runs from 150, 300
    // to 200, 350. The arrow lies on the same diagonal as before but points the other way, so one
    // flag changes.
    EXPECT_EQ(item->sceneBoundingRect(), QRectF(150, 300, 50, 50));
}

TEST_F(SceneTest, EdgeDragsRespectAnchorsAndTheMinimumHeight) {
    struct Case {
        const char* name;
        bool anchored;
        QPointF handle, to;
        QRectF result;
    } const cases[] = {
        {"bottom edge under 20 pixels refused", false, {300, 296}, {300, 215}, {200, 200, 200, 100}},
        {"bottom edge down", false, {300, 296}, {300, 350}, {200, 200, 200, 150}},
        {"top edge of an anchored item", true, {300, 204}, {300, 150}, {200, 200, 200, 100}},
        {"bottom edge of an anchored item", true, {300, 296}, {300, 350}, {200, 200, 200, 150}},
    };
    for (const Case& c : cases) {
        scene->clear();
        OVProxyWidget* item = shapeAt(OVGraphShape::Rectangle, {200, 200, 200, 100});
        item->setItemAttribute(OVProxyWidget::UsesDataPoints, c.anchored);
        click({250, 250});
        // Selecting alone is not enough; the handle squares exist after a paint, and a press
        // before it would move the item instead of resizing it.
        paintScene();
        // With a halfway stop the first case would pass y = 255.5, an allowed height of about 55,
        // and would end there instead of at 100.
        dragDirect(c.handle, c.to);
        EXPECT_EQ(item->sceneBoundingRect(), c.result) << c.name;
    }
}

TEST_F(SceneTest, ALegendDraggedAloneStaysAndFollowsItsGraphAfterRegroup) {
    chartWindow();
    OVProxyWidget* legend = graphItem->legendProxyWidget();
    ASSERT_NE(legend, nullptr);
    ASSERT_TRUE(legend->isVisible());
    graphItem->setZValue(1); // the legend above its graph, as its placement leaves it
    legend->setPos(600, 400);
    // Stores the new place as fractions, so the next layout does not take the legend back to where
    // its placement had put it.
    legend->calculatePosition();
    const QPointF graph0 = graphItem->pos();
    const QPointF legendCentre = legend->sceneBoundingRect().center();
    drag(legendCentre, legendCentre + QPointF(-30, -20));
    EXPECT_EQ(graphItem->pos(), graph0);
    const QPointF legend1 = legend->pos();
    EXPECT_EQ(legend1, QPointF(570, 380));
    // A new layout works from the stored fractions, so the drag has to have updated them along
    // with the position.
    view->updateGraphics();
    EXPECT_EQ(legend->pos(), legend1);
    drag({100, 100}, {120, 110}); // the graph alone: both are detached
    EXPECT_EQ(graphItem->pos(), graph0 + QPointF(20, 10));
    EXPECT_EQ(legend->pos(), legend1);
    // The click makes the graph the selected item, which regroupItem then works on.
    click({100, 100});
    scene->regroupItem();
    drag({100, 100}, {130, 110});
    // The legend follows through its fractions of the graph, so half a pixel of rounding is
    // allowed.
    EXPECT_NEAR(legend->pos().x(), legend1.x() + 30, 0.5);
    EXPECT_NEAR(legend->pos().y(), legend1.y() + 10, 0.5);
}

TEST_F(SceneTest, TheWheelReachesTheItemOnlyInZoomPanMode) {
    OVProxyWidget* item = scene->addGraphicItem(new QWidget, OVProxyWidget::GraphItem, {0.1, 0.1}, {0.5, 0.5});
    view->updateGraphics();
    KeyCounter events;
    item->widget()->installEventFilter(&events);
    for (auto mode : {OVGraphicsScene::ReviseLayoutMode, OVGraphicsScene::ZoomPanMode}) {
        scene->setMode(mode);
        // The angle of 120 is one notch of a common wheel. The position lies inside the item,
        // which covers 80 to 480 across and 60 to 360 down.
        QWheelEvent wheel(at({200, 200}), viewport()->mapToGlobal(at({200, 200})), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &wheel);
    }
    EXPECT_EQ(events.wheels, 1);
}

TEST_F(SceneTest, RenderingAGraphDrawsItsAnchoredItems) {
    AbstractGfxWindowCharts* window = chartWindow();
    OVProxyWidget* item = shapeAt(OVGraphShape::Rectangle, {0, 0, 50, 50});
    auto* rect = qobject_cast<OVGraphShape*>(item->widget());
    rect->setBGColor(Qt::red);
    // Fully opaque, so the pixel read below is pure red and not a blend with the chart under it.
    rect->setOpacity(100);
    item->setDataPoints(window, {{3, 5}, {6, 9}}, {0, 0}, {1, 1});
    graphItem->smartResize();
    const QRectF placed = item->sceneBoundingRect();
    QImage image(800, 600, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The target is the rectangle that the graph has in the scene, so scene positions can be used
    // as pixel positions in the image.
    window->renderPlot(&painter, graphItem->sceneBoundingRect(), 1, 1);
    painter.end();
    EXPECT_EQ(image.pixelColor(placed.center().toPoint()), QColor(Qt::red));
    EXPECT_EQ(item->sceneBoundingRect(), placed); // placed again for the window's own layout
    // The graph is still at its default place, 0.025 * 800 = 20 and 0.025 * 600 = 15.
    EXPECT_EQ(graphItem->pos(), QPointF(20, 15));
}

} // namespace
