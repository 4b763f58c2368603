// The scene's placement of legends and replaced graphs, its context menus and its annotation
// items, on a 1000 by 500 scene of plain widgets.
#include "graphfixture.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Positions here are fractions of the scene. One pixel of its 1000 pixel width is 0.001, so this
// slack hides no visible shift.
constexpr double EPS = 1e-9;

// Compares fractions of the scene, not pixels; what names the table row or step in a failure.
void expectRect(const OVProxyWidget* p, QRectF expected, const char* what) {
    EXPECT_NEAR(p->relativePosition().x(), expected.x(), EPS) << what;
    EXPECT_NEAR(p->relativePosition().y(), expected.y(), EPS) << what;
    EXPECT_NEAR(p->relativeSize().width(), expected.width(), EPS) << what;
    EXPECT_NEAR(p->relativeSize().height(), expected.height(), EPS) << what;
}

// Minimum and maximum size are the same, so a layout cannot stretch the widget. It has no parent
// until it is handed to the scene.
QWidget* fixedWidget(int w, int h) {
    auto* widget = new QWidget;
    widget->setFixedSize(w, h);
    return widget;
}

// On this scene 0.001 is one pixel across and 0.002 one pixel down, which makes the fractions
// below easy to turn into pixels.
struct SceneFixture {
    OVGraphicsScene scene;
    SceneFixture() { scene.setSceneRect(0, 0, 1000, 500); }

    // A graph filling the scene with a 100 by 50 legend (0.1 by 0.1 of the scene).
    std::pair<OVProxyWidget*, OVProxyWidget*> graphWithLegend() {
        OVProxyWidget* graph = scene.addGraphicItem(fixedWidget(1000, 500), OVProxyWidget::GraphItem);
        graph->setManualRect(0, 0, 1, 1);
        scene.addLegendItem(fixedWidget(100, 50), graph);
        // addLegendItem ties the legend to the graph, and the test gets the legend's proxy back
        // through the graph.
        return {graph, graph->legendProxyWidget()};
    }
    // Takes r in fractions and gives the widget the matching pixel size: 0.1 by 0.1 becomes 100 by
    // 50.
    OVProxyWidget* item(OVProxyWidget::ItemType type, QRectF r) {
        OVProxyWidget* p = scene.addGraphicItem(fixedWidget(int(r.width() * 1000), int(r.height() * 500)), type, r.topLeft(), r.size());
        p->smartResize();
        return p;
    }
};

// The plot area inside the graph widget: 50 pixels in from the left and right, 25 from top and bottom.
const QRectF PLOT_AREA(50, 25, 900, 450);

TEST(ScenePlacementTest, LegendCasesMoveAndShrinkTheGraph) {
    // In these rows v is 0 top, 1 middle, 2 bottom; h is 0 right, 1 centre; mode is 1 outside, 0
    // inside. Mode 2, data coordinates, has its own test below.
    struct Case { const char* what; double v, h, mode; QRectF graph, legend; };
    const Case cases[] = {
        {"top centre outside", 0, 1, 1, {0, 0.1, 1, 0.9}, {0.45, 0, 0.1, 0.1}},
        {"bottom centre outside", 2, 1, 1, {0, 0, 1, 0.89}, {0.45, 0.9, 0.1, 0.1}},
        {"middle right outside", 1, 0, 1, {0, 0, 0.9, 1}, {0.9, 0.45, 0.1, 0.1}},
        {"top right inside", 0, 0, 0, {0, 0, 1, 1}, {0.83, 0.07, 0.1, 0.1}},
    };
    for (const Case& c : cases) {
        SceneFixture f;
        auto [graph, legend] = f.graphWithLegend();
        ASSERT_NE(legend, nullptr);
        legend->setLegendPlacement({1, c.v, c.h, c.mode, 0});
        for (int pass = 0; pass < 2; ++pass) { // the second pass starts from the graph's default again
            // Working from the already reduced graph would shrink it at each update: the first row
            // would end at a height of 0.8 instead of 0.9.
            f.scene.updateLegendPosition(graph, PLOT_AREA);
            expectRect(graph, c.graph, c.what);
            expectRect(legend, c.legend, c.what);
        }
        // The legend stays 0.1 above its graph, so the graph cannot cover it.
        EXPECT_NEAR(legend->zValue(), graph->zValue() + 0.1, EPS) << c.what;
    }
}

// In mode 2 the second and third numbers are no longer position codes but the data point itself, x
// = 2.5 and y = 7.25.
TEST(ScenePlacementTest, ALegendAtDataCoordinatesIsAnchoredAndLeavesTheGraph) {
    SceneFixture f;
    auto [graph, legend] = f.graphWithLegend();
    legend->setLegendPlacement({1, 2.5, 7.25, 2, 0});
    f.scene.updateLegendPosition(graph, PLOT_AREA);
    EXPECT_TRUE(legend->testItemAttribute(OVProxyWidget::UsesDataPoints));
    EXPECT_EQ(legend->dataStart(), QPointF(2.5, 7.25));
    // A legend hangs on a single point, so the end point stays at (0, 0).
    EXPECT_EQ(legend->dataEnd(), QPointF(0, 0));
    expectRect(graph, {0, 0, 1, 1}, "graph untouched");
    legend->setLegendPlacement({1, 0, 0, 0, 0}); // placed inside again: the anchoring is cleared
    f.scene.updateLegendPosition(graph, PLOT_AREA);
    EXPECT_FALSE(legend->testItemAttribute(OVProxyWidget::UsesDataPoints));
}

TEST(ScenePlacementTest, AFilesLegendPlacementIsAppliedOnce) {
    SceneFixture f;
    auto [graph, legend] = f.graphWithLegend();
    legend->setLegendPlacement({1, 1, 0, 1, 0});
    SceneSettings s;
    s.legendPosition = QPointF(0.3, 0.4);
    s.legendSize = QSizeF(0.2, 0.25);
    // The settings are passed by address; s lives through both updates.
    f.scene.setTempFileOptions(&s);
    EXPECT_TRUE(f.scene.isLoadingFile());
    // The position from the file wins over the placement {1, 1, 0, 1, 0}, which asks for the
    // middle right outside, and the graph gives up no room for it.
    f.scene.updateLegendPosition(graph, PLOT_AREA);
    expectRect(legend, {0.3, 0.4, 0.2, 0.25}, "from the file");
    expectRect(graph, {0, 0, 1, 1}, "graph untouched");
    // The file's values are used up by the first update. This one follows the placement again, and
    // the legend returns from 0.2 by 0.25 to its own 0.1 by 0.1.
    f.scene.updateLegendPosition(graph, PLOT_AREA);
    expectRect(legend, {0.9, 0.45, 0.1, 0.1}, "computed again");
}

// Follows one graph's whole group, an unrelated text item and an item waiting on the undo stack
// while a new graph arrives. The last argument of checkItemCollisions is the layout: 0 none, 1
// grid, 2 custom.
TEST(ScenePlacementTest, NoLayoutReplacesOtherGroupsAndRaisesTheUsersItems) {
    SceneFixture f;
    auto [old, oldLegend] = f.graphWithLegend();
    OVProxyWidget* anchored = f.item(OVProxyWidget::TextItem, {0.1, 0.1, 0.1, 0.1});
    // The pair id is what makes the text item part of the old graph's group.
    anchored->setPairId(old->pairId());
    anchored->setItemAttribute(OVProxyWidget::Detached, true); // detached partners go too
    OVProxyWidget* shape = f.item(OVProxyWidget::TextItem, {0.5, 0.5, 0.1, 0.1});
    OVProxyWidget* deleted = f.item(OVProxyWidget::TextItem, {0.7, 0.7, 0.1, 0.1});
    deleted->setSelected(true);
    f.scene.deleteItem(); // hidden, on the undo stack
    ASSERT_TRUE(f.scene.undoStack().canUndo());
    // A QPointer turns null when its object is destroyed. No events are processed before the
    // checks, so the items have to be gone by the time checkItemCollisions returns.
    QPointer<OVProxyWidget> gone[] = {old, oldLegend, anchored, deleted};

    OVProxyWidget* fresh = f.item(OVProxyWidget::GraphItem, {0, 0, 1, 1});
    fresh->setZValue(5);
    // Created after deleteItem, so the count covers nothing but the collision checks.
    QSignalSpy deletedSpy(&f.scene, &OVGraphicsScene::itemDeleted);
    f.scene.checkItemCollisions(fresh, 2); // custom layout: nothing changes
    for (auto& p : gone) EXPECT_FALSE(p.isNull());
    EXPECT_EQ(deletedSpy.count(), 0);

    f.scene.checkItemCollisions(fresh, 0);
    for (auto& p : gone) EXPECT_TRUE(p.isNull());
    // The unrelated item is kept and lifted to 0.01 above the new graph, 5 + 0.01; otherwise the
    // graph would cover it.
    EXPECT_NEAR(shape->zValue(), 5.01, EPS);
    // The history has to go along with the deleted item, or undo would try to bring back an object
    // that no longer exists.
    EXPECT_FALSE(f.scene.undoStack().canUndo());
    // One signal for the replacement, although four items are destroyed.
    EXPECT_EQ(deletedSpy.count(), 1);
}

TEST(ScenePlacementTest, AGridGraphReplacesOnlyTheGraphOfItsOwnCell) {
    // 8 x 8 cells of 125 x 62.5 pixels whose graphs are drawn larger, at their minimum size
    SceneFixture f;
    // Places a graph the way a grid does and runs the collision check at once, so each new graph
    // meets those before it. At 300 by 200 pixels it reaches over more than two columns and three
    // rows; a check by drawn area would delete its neighbours, so the cell has to decide.
    auto graphAt = [&f](int row, int col) {
        OVProxyWidget* p = f.scene.addGraphicItem(fixedWidget(300, 200), OVProxyWidget::GraphItem);
        p->setManualRect(QPointF(col / 8.0, row / 8.0), QSizeF(1 / 8.0, 1 / 8.0)); // as the container places it
        p->smartResize();
        f.scene.checkItemCollisions(p, 1);
        return QPointer<OVProxyWidget>(p);
    };
    QList<QPointer<OVProxyWidget>> cells;
    for (int k = 0; k < 64; ++k) cells << graphAt(k / 8, k % 8);
    for (int k = 0; k < 64; ++k) EXPECT_FALSE(cells[k].isNull()) << "cell " << k;
    // Row 2, column 3 is cell 2 * 8 + 3 = 19. Cells 18 and 20 are its neighbours in the row and
    // must survive.
    QPointer<OVProxyWidget> again = graphAt(2, 3); // the same cell again: the old graph goes
    EXPECT_TRUE(cells[19].isNull());
    EXPECT_FALSE(again.isNull());
    EXPECT_FALSE(cells[18].isNull());
    EXPECT_FALSE(cells[20].isNull());
}

// The menu that a right click at p shows, as entry texts with "-" for separators; "none" without one.
QString menuAt(OVGraphicsScene& scene, QPointF p) {
    QStringList shown{"none"};
    // Queued before the event is sent, because a menu run with exec holds sendEvent in an event
    // loop of its own. The timer fires inside that loop, reads the entries and closes the menu,
    // which lets sendEvent return.
    QTimer::singleShot(0, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a menu the word "none" is left standing.
        if (!menu) return;
        shown.clear();
        for (QAction* a : menu->actions()) shown << (a->isSeparator() ? QString("-") : a->text());
        menu->close();
    });
    QGraphicsSceneContextMenuEvent event(QEvent::GraphicsSceneContextMenu);
    event.setScenePos(p);
    QApplication::sendEvent(&scene, &event);
    // When no menu opened, the timer is still pending. It has to run here, while shown, which it
    // holds by reference, still exists.
    QApplication::processEvents();
    return shown.join('|');
}

// The items are laid out apart so that each click hits one: graph at (0, 0) to (400, 200), legend
// from (500, 0), anchored text from (0, 300), lone text from (500, 300). (900, 450) is bare scene.
TEST(SceneMenuTest, TheItemMenuSuitsTheItem) {
    SceneFixture f;
    OVProxyWidget* graph = f.item(OVProxyWidget::GraphItem, {0, 0, 0.4, 0.4});
    f.scene.addLegendItem(fixedWidget(100, 50), graph);
    OVProxyWidget* legend = graph->legendProxyWidget();
    legend->setManualPosition(QPointF(0.5, 0));
    legend->smartResize();
    legend->setItemAttribute(OVProxyWidget::Detached, false); // regrouped: items start detached
    OVProxyWidget* anchored = f.item(OVProxyWidget::TextItem, {0, 0.6, 0.1, 0.1});
    // Data points make the item an anchored one. Its menu below is the head alone, with no
    // deleting, stacking or grouping.
    anchored->setDataPoints(nullptr, {QPointF(1, 1), QPointF(0, 0)}, {0, 0}, {1, 1});
    anchored->setManualPosition(QPointF(0, 0.6));
    // Puts the item at pixel row 0.6 * 500 = 300 again after the data points were set, so that the
    // click at (20, 320) finds it.
    anchored->setPos(0, 300);
    f.item(OVProxyWidget::TextItem, {0.5, 0.6, 0.1, 0.1});
    // The ampersands mark the shortcut letters and are part of the text that QAction returns.
    const QStringList stacking{"Bring to &Front", "Send to &Back"};
    const QStringList head{"&Properties", "&Copy to Clipboard"};

    const QStringList none{"none"};
    // Ungroup is offered because the legend is still attached to the graph at this point.
    const QStringList graphMenu = head + QStringList{"-", "&Delete", "-"} + stacking + QStringList{"-", "&Ungroup"};
    EXPECT_EQ(menuAt(f.scene, QPointF(100, 100)), graphMenu.join('|'));
    legend->setItemAttribute(OVProxyWidget::Detached, true);
    // A detached legend can be regrouped but not deleted from its menu.
    const QStringList legendMenu = head + QStringList{"-"} + stacking + QStringList{"-", "&Regroup"};
    EXPECT_EQ(menuAt(f.scene, QPointF(520, 20)), legendMenu.join('|'));
    EXPECT_EQ(menuAt(f.scene, QPointF(20, 320)), head.join('|'));
    const QStringList loneMenu = head + QStringList{"-", "&Delete", "-"} + stacking;
    EXPECT_EQ(menuAt(f.scene, QPointF(520, 320)), loneMenu.join('|'));
    // In the other modes a right click shows nothing, neither over an item nor over the bare
    // scene.
    for (auto mode : {OVGraphicsScene::ZoomPanMode, OVGraphicsScene::InsertShapeMode, OVGraphicsScene::InsertTextMode}) {
        f.scene.mode = mode;
        EXPECT_EQ(menuAt(f.scene, QPointF(100, 100)), none.join('|'));
        EXPECT_EQ(menuAt(f.scene, QPointF(900, 450)), none.join('|'));
    }
}

// Texts stay the same whatever the history holds; what changes is whether Undo and Redo are
// enabled. Each check follows a fresh opening of the menu.
TEST(SceneMenuTest, UndoAndRedoFollowTheHistory) {
    SceneFixture f;
    OVProxyWidget* item = f.item(OVProxyWidget::TextItem, {0.5, 0.6, 0.1, 0.1});
    const QStringList sceneMenu{"&Properties", "&Copy to Clipboard", "-", "&Undo", "&Redo"};
    EXPECT_EQ(menuAt(f.scene, QPointF(900, 450)), sceneMenu.join('|'));
    EXPECT_FALSE(f.scene.undoAction->isEnabled());
    EXPECT_FALSE(f.scene.redoAction->isEnabled());
    item->setSelected(true);
    f.scene.deleteItem();
    // The returned texts are not needed; the menu is opened so that the two actions are looked at
    // as a user would find them.
    menuAt(f.scene, {900, 450});
    EXPECT_TRUE(f.scene.undoAction->isEnabled());
    EXPECT_FALSE(f.scene.redoAction->isEnabled());
    // The single deletion moves from the undo side to the redo side.
    f.scene.undo();
    menuAt(f.scene, {900, 450});
    EXPECT_FALSE(f.scene.undoAction->isEnabled());
    EXPECT_TRUE(f.scene.redoAction->isEnabled());
}

// An annotation record of count items with points the record owns.
struct Annotation {
    // Zeroed, so colours are empty strings and unset numbers are 0. Its pointers lead into the
    // vectors below: the record is good as long as this struct lives, and a copy of the struct
    // would still point into the original.
    plotAnnotation a{};
    std::vector<double> starts, ends;
    std::vector<QByteArray> texts;
    std::vector<char*> textPointers;
    // Points come as x, y pairs, so {0.1, 0.2} is one item. In the tests kind 0 is a rectangle, 1
    // an ellipse, 2 an arrow and 3 a text; coordMode 0 means data coordinates and 1 fractions of
    // the scene.
    Annotation(int kind, int coordMode, std::vector<double> s, std::vector<double> e = {}) : starts(std::move(s)), ends(std::move(e)) {
        a.kind = kind;
        a.coordMode = coordMode;
        // -1 stands for a value not given, so that the item keeps its own default.
        a.lineWidth = -1;
        a.lineStyle = -1;
        a.alignment = -1;
        // Counted from the member, because the parameter s has been moved from by now.
        a.count = int(starts.size() / 2);
        a.starts = starts.data();
        // Null for items that have a single point, such as texts.
        a.ends = ends.empty() ? nullptr : ends.data();
        // 3 lies outside the origins 0 to 2 and means that the item's own origin stays.
        a.textOrigin[0] = a.textOrigin[1] = 3;
        for (int i = 0; i < a.count; ++i) texts.push_back("Note " + QByteArray::number(i));
        // texts owns the bytes; this array holds the char pointers that the record needs, one for
        // each item.
        for (QByteArray& t : texts) textPointers.push_back(t.data());
        a.texts = textPointers.data();
    }
};

TEST(SceneAnnotationTest, AShapeIsAnOutlineUnlessTheRecordGivesAFill) {
    // plotaddshape("ellipse", ...) gives opacity 100 and no colour: the curve under it shows
    struct Case {
        const char* name;
        int kind;
        const char* fill;
        int alpha;
    } const cases[] = {{"ellipse", 1, "", 0}, {"rectangle", 0, "", 0}, {"filled ellipse", 1, "#00ff00", 255}};
    for (const Case& k : cases) {
        SceneFixture f;
        Annotation shape(k.kind, 1, {0.1, 0.1}, {0.3, 0.3});
        // Full opacity applies to a fill that was given. With an empty colour the alpha must still
        // be 0, and with #00ff00 it is 255.
        shape.a.opacity = 100;
        std::strcpy(shape.a.bgColor, k.fill);
        auto* drawn = qobject_cast<OVGraphShape*>(f.scene.addGraphAnnotation(&shape.a)[0]->widget());
        ASSERT_NE(drawn, nullptr) << k.name;
        EXPECT_EQ(drawn->fillColor().alpha(), k.alpha) << k.name;
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawn->resize(200, 200);
        drawn->renderShape(&painter, false);
        painter.end();
        // Checks the painted result as well as fillColor: the middle lies far from the outline, so
        // its alpha is that of the fill.
        EXPECT_EQ(qAlpha(image.pixel(100, 100)), k.alpha) << k.name << ": the middle";
    }
}

// The padding in both rows fits 2 * lineWidth + 5: 2 * -1 + 5 = 3 and 2 * 2 + 5 = 9. The -1 thus
// enters the size as it is, while the border keeps its default width.
TEST(SceneAnnotationTest, TextBoxSizeFollowsTheLineWidth) {
    struct Case { double lineWidth; int pad; int border; };
    const int defaultBorder = OVGraphTextItem().borderWidth();
    const Case cases[] = {{-1, 3, defaultBorder}, {2, 9, 2}};
    for (const Case& c : cases) {
        SceneFixture f;
        Annotation n(3, 1, {0.1, 0.2});
        n.a.lineWidth = c.lineWidth;
        const QList<OVProxyWidget*> items = f.scene.addGraphAnnotation(&n.a);
        ASSERT_EQ(items.size(), 1);
        auto* text = qobject_cast<OVGraphTextItem*>(items[0]->widget());
        ASSERT_NE(text, nullptr);
        // Measured on the finished item, since its text and border have a part in the hint.
        const QSize hint = text->sizeHint();
        EXPECT_NEAR(items[0]->relativeSize().width(), (hint.width() + c.pad) / 1000.0, EPS) << c.lineWidth;
        EXPECT_NEAR(items[0]->relativeSize().height(), (hint.height() + c.pad) / 500.0, EPS) << c.lineWidth;
        // The pixel size must agree with the fractions checked above.
        EXPECT_EQ(items[0]->size().toSize(), QSize(hint.width() + c.pad, hint.height() + c.pad)) << c.lineWidth;
        EXPECT_EQ(text->borderWidth(), c.border) << c.lineWidth;
        EXPECT_EQ(items[0]->relativePosition(), QPointF(0.1, 0.2));
        EXPECT_DOUBLE_EQ(items[0]->zValue(), 0.01); // just above the empty scene's items
    }
}

// The expected values come from a fresh box and a fresh shape, so the test still holds when the
// defaults change.
TEST(SceneAnnotationTest, EmptyColoursAndOriginThreeChangeNothing) {
    SceneFixture f;
    const OVGraphTextItem fresh;
    Annotation texts(3, 1, {0.1, 0.2});
    auto* text = qobject_cast<OVGraphTextItem*>(f.scene.addGraphAnnotation(&texts.a)[0]->widget());
    EXPECT_EQ(text->color(), fresh.color());
    EXPECT_EQ(text->bgColor(), fresh.bgColor());
    EXPECT_EQ(text->borderColor(), fresh.borderColor());
    EXPECT_EQ(text->horizontalOriginPosition(), fresh.horizontalOriginPosition());
    EXPECT_EQ(text->verticalOriginPosition(), fresh.verticalOriginPosition());

    Annotation rects(0, 1, {0.1, 0.1}, {0.2, 0.2});
    std::unique_ptr<OVGraphShape> plain(f.scene.createShape(0));
    auto* shape = qobject_cast<OVGraphShape*>(f.scene.addGraphAnnotation(&rects.a)[0]->widget());
    EXPECT_EQ(shape->setupPen().color(), plain->setupPen().color());
    EXPECT_EQ(shape->fillColor(), plain->fillColor());
    // The same record is added a second time with one colour filled in, which makes a new item and
    // leaves the first alone.
    std::strcpy(rects.a.lineColor, "#ff0000");
    shape = qobject_cast<OVGraphShape*>(f.scene.addGraphAnnotation(&rects.a)[0]->widget());
    EXPECT_EQ(shape->setupPen().color(), QColor("#ff0000"));
}

// By this table horizontal is set when x and y change in the same sense, and vertical when y rises
// from start to end. Data y grows upward, unlike scene y.
TEST(SceneAnnotationTest, ArrowMirrorFlagsComeFromTheDataPoints) {
    struct Case { double sx, sy, ex, ey; bool horizontal, vertical; };
    const Case cases[] = {
        {2, 1, 1, 2, false, true}, {2, 2, 1, 1, true, false}, {1, 1, 2, 2, true, true}, {1, 2, 2, 1, false, false}};
    for (const Case& c : cases) {
        SceneFixture f;
        Annotation n(2, 0, {c.sx, c.sy}, {c.ex, c.ey});
        n.a.arrowEndSize = 12;
        const QList<OVProxyWidget*> items = f.scene.addGraphAnnotation(&n.a);
        ASSERT_EQ(items.size(), 1);
        auto* line = qobject_cast<OVGraphLine*>(items[0]->widget());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isMirroredHorizontal(), c.horizontal) << c.sx << c.sy;
        EXPECT_EQ(line->isMirroredVertical(), c.vertical) << c.sx << c.sy;
        // The record's 12 replaces the head of 15 that the scene gives a new arrow.
        EXPECT_EQ(line->arrowEndSize(), 12);
        // Coordinate mode 0 ties the item to the data, so it keeps the points besides its place in
        // the scene.
        EXPECT_TRUE(items[0]->testItemAttribute(OVProxyWidget::UsesDataPoints));
        EXPECT_EQ(items[0]->dataStart(), QPointF(c.sx, c.sy));
    }
}

// The two corners may come in either order: (300, 200) and (100, 100) give the origin 100 / 1000 =
// 0.1 and 100 / 500 = 0.2, with a positive width and height of 0.2.
TEST(SceneAnnotationTest, MappingsAndEmptyRecords) {
    SceneFixture f;
    const QRectF r = f.scene.mapDataPointsToScene({300, 200}, {100, 100});
    EXPECT_NEAR(r.x(), 0.1, EPS);
    EXPECT_NEAR(r.y(), 0.2, EPS);
    EXPECT_NEAR(r.width(), 0.2, EPS);
    EXPECT_NEAR(r.height(), 0.2, EPS);
    EXPECT_EQ(f.scene.mapDataPointToScene(QPointF(500, 250)), QPointF(0.5, 0.5));
    EXPECT_TRUE(f.scene.addGraphAnnotation(nullptr).isEmpty());
    // No points make a count of 0, which gives an empty list just as a null record does.
    Annotation none(0, 1, {});
    EXPECT_TRUE(f.scene.addGraphAnnotation(&none.a).isEmpty());
}

// Six z values fill a picture of 3 by 2, one grey pixel each. 256 is one past the range of a byte
// and comes out as 0, not as 255.
TEST(SceneAnnotationTest, GreyImageFromZValues) {
    GraphPtr g = fixtureGraph({1}, 3);
    qwtCurve& c = g->curves[0];
    c.yLength = 2;
    c.zLength = 6;
    c.z = fixtureValues({0, 1, 2, 3, 4, 256});
    OVGraphicsScene scene;
    // The caller owns the label, hence the unique_ptr.
    std::unique_ptr<QLabel> label(scene.addGraphImage(g.get()));
    ASSERT_NE(label, nullptr);
    const QImage image = label->pixmap(Qt::ReturnByValue).toImage();
    ASSERT_EQ(image.size(), QSize(3, 2));
    const int expected[] = {0, 1, 2, 3, 4, 0};
    // Values run along the rows: index 4 is column 4 % 3 = 1, row 4 / 3 = 1.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.pixel(i % 3, i / 3), qRgb(expected[i], expected[i], expected[i])) << i;
    c.zLength = 5; // fewer than x length times y length: no picture, nothing read past the array
    EXPECT_EQ(scene.addGraphImage(g.get()), nullptr);
    EXPECT_EQ(scene.addGraphImage(nullptr), nullptr);
}

} // namespace
