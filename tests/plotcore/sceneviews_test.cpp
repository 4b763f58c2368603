// Scene views offscreen: fixed sizes in units with the aspect lock, the 100-pixel floor, unit and
// dpi changes, the scene object of graph files, and the view's ownership of its scene.
// Not the items' layout (scene_test.cpp).
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

// A fixed view over a scene of w x h pixels; the view owns the scene.
std::unique_ptr<OVUnitGraphicsView> fixedView(double w, double h) {
    auto* scene = new QGraphicsScene(0, 0, w, h);
    return std::make_unique<OVUnitGraphicsView>(scene, true);
}

TEST(SceneViewsTest, WidthInMillimetresKeepsTheLockedRatio) {
    auto view = fixedView(200, 100);
    view->setUnit(OVUnitGraphicsView::Millimeters);
    view->setDpi(96);
    view->setSceneWidth(100);
    EXPECT_DOUBLE_EQ(view->unitHeight(), 50);
    EXPECT_NEAR(view->pixelWidth(), 377.95, 0.01);
    EXPECT_NEAR(view->pixelHeight(), 188.98, 0.01);
    EXPECT_NEAR(view->scene()->sceneRect().width(), 377.95, 0.01);
}

// The signal comes once even when nothing changes, so a listener cannot take it as proof of a new
// size. The ratio is 2:1, so the width of 150 fails through its derived height of 75, and the
// height of 40 through a width of 80.
TEST(SceneViewsTest, RefusedSizesLeaveTheViewAndStillSignal) {
    struct Case {
        const char* name;
        GfxWindow::GraphSettingsField field;
        QVariant value;
    } const cases[] = {{"width under 100 pixels", GfxWindow::SceneWidth, 150.0},
                       {"height making the width too small", GfxWindow::SceneHeight, 40.0},
                       {"zero width", GfxWindow::SceneWidth, 0.0},
                       {"width not a number", GfxWindow::SceneWidth, QString("wide")},
                       {"negative dpi", GfxWindow::SceneDPI, -96.0}};
    for (const Case& c : cases) {
        auto view = fixedView(400, 200);
        // The spy counts only what is emitted after this line, so signals from building the view
        // do not matter.
        QSignalSpy updated(view.get(), &OVUnitGraphicsView::sceneSizeUpdated);
        view->applySetting(c.field, c.value);
        EXPECT_EQ(updated.count(), 1) << c.name;
        EXPECT_EQ(view->scene()->sceneRect(), QRectF(0, 0, 400, 200)) << c.name;
    }
    auto view = fixedView(400, 200);
    view->applySetting(GfxWindow::SceneWidth, 200.0); // 200 x 100: the smallest accepted
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(0, 0, 200, 100));
}

// Dpi and unit alter only the conversion: 800 x 600 pixels at 100 dpi read as 8 x 6 inches.
TEST(SceneViewsTest, UnitAndDpiChangesKeepThePixels) {
    auto view = fixedView(800, 600);
    view->applySetting(GfxWindow::SceneDPI, 100.0);
    view->applySetting(GfxWindow::SceneUnits, int(OVUnitGraphicsView::Inches));
    EXPECT_DOUBLE_EQ(view->unitWidth(), 8);
    EXPECT_DOUBLE_EQ(view->unitHeight(), 6);
    EXPECT_EQ(view->scene()->sceneRect(), QRectF(0, 0, 800, 600));
    // The argument is the unit to convert to, whatever the current one is; a number that is no
    // unit gives an invalid size.
    EXPECT_EQ(view->convertFromPixels(OVUnitGraphicsView::Pixels), QSizeF(800, 600));
    EXPECT_FALSE(view->convertFromPixels(5).isValid());
    EXPECT_EQ(OVUnitGraphicsView::units(), QStringList({"pixels", "millimeters", "inches"}));
}

// The ratio is width over height, and the result is the largest such rectangle within 1000 x 800.
// For 0.5 the full width would need a height of 2000, so the height stays and the width drops to
// 400; for 2.0 the width stays.
TEST(SceneViewsTest, AspectRatioOfAGraphFile) {
    struct Case {
        double ratio;
        QSizeF size;
    } const cases[] = {{0.5, {400, 800}}, {2.0, {1000, 500}}};
    for (const Case& c : cases) {
        auto view = fixedView(1000, 800);
        view->readJson(QJsonObject{{"aspectRatio", c.ratio}}, 2);
        EXPECT_TRUE(view->fixedScene()) << c.ratio;
        EXPECT_EQ(view->scene()->sceneRect().size(), c.size) << c.ratio;
    }
}

TEST(SceneViewsTest, AFreeSceneIsWrittenWithoutSizeAndReadBackFree) {
    OVGraphicsView view(new OVGraphicsScene);
    view.scene()->setBackgroundBrush(QColor(10, 20, 30));
    QJsonObject written;
    view.writeJson(written);
    // The whole object is compared, so a stray width or height key would fail here. The colour is
    // written with alpha first: ff, then 10, 20, 30 in hex.
    EXPECT_EQ(written, QJsonObject({{"aspectRatio", 0.0}, {"fixedScene", false}, {"bkgColor", "#ff0a141e"}}));
    OVGraphicsView other(new OVGraphicsScene);
    other.readJson(written, 2);
    EXPECT_FALSE(other.fixedScene());
    EXPECT_FALSE(other.fixedAspectRatio());
    EXPECT_EQ(other.scene()->backgroundBrush().color(), QColor(10, 20, 30));
    const QJsonObject fixed{{"fixedScene", true}, {"width", 640.0}, {"height", 480.0}, {"aspectRatio", 0.0}};
    // The same free view turns fixed; a ratio of 0 means no lock, so width and height are taken as
    // given.
    other.readJson(fixed, 2);
    EXPECT_EQ(other.scene()->sceneRect(), QRectF(0, 0, 640, 480));
}

TEST(SceneViewsTest, DestroyingAViewDeletesItsSceneAndItems) {
    auto* scene = new OVGraphicsScene;
    // A QPointer turns null when its object is destroyed, so the checks after the block never
    // touch freed memory.
    QPointer<OVGraphicsScene> sceneAlive(scene);
    QPointer<QWidget> widget(new QWidget);
    QPointer<OVProxyWidget> item(scene->addGraphicItem(widget, OVProxyWidget::ShapeItem));
    {
        OVGraphicsView view(scene);
        EXPECT_EQ(view.scene(), scene);
    }
    EXPECT_TRUE(sceneAlive.isNull());
    EXPECT_TRUE(item.isNull());
    EXPECT_TRUE(widget.isNull());
}

} // namespace
