// The graph container's 3-D state under a virtual X display: a surface replaces the scene and a
// 2-D graph replaces the surface; a 3-D graph file rebuilds a 3-D container. Not the 2-D cases.
#include "container/graphicscontainer.h"
#include "graphfixture.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "windows/gfx3dwindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ShownContainer {
    GraphicsContainer container;
    ShownContainer() {
        container.resize(640, 480);
        container.show();
        QCoreApplication::processEvents();
    }
    GfxWindow* add(const GraphPtr& g) {
        GfxWindow* w = container.addGraph(g.get());
        QCoreApplication::processEvents();
        return w;
    }
};

TEST(Container3DTest, ASurfaceReplacesTheSceneAndA2DGraphTheSurface) {
    ShownContainer c;
    QSignalSpy scenes(&c.container, &GraphicsContainer::sceneChanged);
    GraphPtr flat = fixtureGraph({1});
    flat->layoutWidth = flat->layoutHeight = 1;
    ASSERT_NE(c.add(flat), nullptr);
    QPointer<OVGraphicsView> firstView = c.container.view();
    QPointer<OVGraphicsScene> firstScene = firstView->scene();
    GraphPtr surface = surfaceGraph({0, 1, 2}, {0, 1});
    GfxWindow* w = c.add(surface);
    EXPECT_TRUE(c.container.is3D());
    EXPECT_EQ(c.container.lastWindow(), w);
    EXPECT_EQ(c.container.last2DWindow(), nullptr);
    EXPECT_TRUE(firstView.isNull());
    EXPECT_TRUE(firstScene.isNull()); // the scene and its items went with the view
    QPointer<Gfx3DWindow> window3D = c.container.surface();
    ASSERT_NE(c.add(flat), nullptr);
    EXPECT_FALSE(c.container.is3D());
    EXPECT_TRUE(window3D.isNull());
    ASSERT_NE(c.container.view(), nullptr);
    EXPECT_EQ(scenes.count(), 2); // a fresh scene
    EXPECT_EQ(c.container.view()->proxyItems(OVProxyWidget::GraphItem).size(), 1);
}

TEST(Container3DTest, AThreeDFileHoldsOneGraphAndRebuildsASurface) {
    QTemporaryDir dir;
    ShownContainer c;
    GraphPtr surface = surfaceGraph({0, 1, 2}, {0, 1});
    c.add(surface);
    const QString path = dir.filePath("surface.plot");
    ASSERT_EQ(c.container.saveToPlot(path), QString());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(root.keys(), (QStringList{"graphs", "version"}));
    ASSERT_EQ(root["graphs"].toArray().size(), 1);
    EXPECT_FALSE(root["graphs"][0].toObject().contains("scene"));

    ShownContainer back;
    back.container.readJson(root);
    QCoreApplication::processEvents();
    ASSERT_TRUE(back.container.is3D());
    EXPECT_EQ(back.container.surface()->graph()->curves[0].zLength, 6);

    // A 3-D graph after a 2-D one ends as a 3-D container; the items are not read.
    QJsonObject mixed = root;
    QJsonArray graphs = QJsonDocument::fromJson(R"([{"curveCount": 1, "curves": [{"graphType": 1,
        "x": {"length": 2, "data": [1, 2]}, "y": {"length": 2, "data": [3, 4]}}]}])").array();
    graphs.append(root["graphs"][0]);
    mixed["graphs"] = graphs;
    mixed["scene"] = QJsonObject{{"fixedScene", false}};
    mixed["items"] = QJsonObject{{"labels", QJsonArray{QJsonObject{{"text", "lost"}}}}};
    ShownContainer last;
    last.container.readJson(mixed);
    QCoreApplication::processEvents();
    EXPECT_TRUE(last.container.is3D());
}

} // namespace
