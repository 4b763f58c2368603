// The graph container with 2-D chart windows: graph types without a window, one scene for
// several graphs, canvas units, and the .plot file written and read through the container.
#include "container/graphicscontainer.h"
#include "graphfixture.h"
#include "io/graphjson.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphtextitem.h"
#include "scene/ovproxywidget.h"
#include "windows/gfxwindow2d.h"

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

struct ContainerFixture {
    GraphicsContainer container;
    ContainerFixture() { container.resize(800, 600); }
    GfxWindow* add(std::initializer_list<int> types, int subPlotType = 0) {
        GraphPtr g = fixtureGraph(types);
        g->layoutWidth = g->layoutHeight = 1;
        g->subPlotType = subPlotType;
        return container.addGraph(g.get());
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject readObject(const QString& path) { return QJsonDocument::fromJson(readAll(path)).object(); }

TEST(ContainerTest, TypesWithoutAWindowChangeNothing) {
    ContainerFixture f;
    QSignalSpy added(&f.container, &GraphicsContainer::graphAdded);
    for (int type : {4, 5, 9, 17, 18, 19, 0, -1, 31}) {
        EXPECT_EQ(f.add({type}), nullptr) << type;
        EXPECT_TRUE(f.container.isEmpty()) << type;
    }
    GraphPtr noCurves(GraphicsUtil::createGraph(0));
    EXPECT_EQ(f.container.addGraph(noCurves.get()), nullptr);
    EXPECT_EQ(f.container.addGraph(nullptr), nullptr);
    EXPECT_EQ(added.count(), 0);
    EXPECT_EQ(f.container.lastWindow(), nullptr);
    EXPECT_FALSE(f.container.canAdd(noCurves.get()));
}

TEST(ContainerTest, TwoGraphsShareTheSceneAndTheLastOneCounts) {
    ContainerFixture f;
    QSignalSpy added(&f.container, &GraphicsContainer::graphAdded);
    QSignalSpy scenes(&f.container, &GraphicsContainer::sceneChanged);
    QSignalSpy titles(&f.container, &GraphicsContainer::titleChanged);
    QSignalSpy focus(&f.container, &GraphicsContainer::receivingFocus);
    GfxWindow* first = f.add({1});
    ASSERT_NE(first, nullptr);
    OVGraphicsScene* scene = f.container.view()->scene();
    GfxWindow* second = f.add({2, 2}, 2); // custom layout: the first graph stays
    EXPECT_EQ(f.container.view()->scene(), scene);
    EXPECT_EQ(f.container.lastWindow(), second);
    EXPECT_EQ(f.container.last2DWindow(), second);
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(scenes.count(), 1);
    EXPECT_EQ(titles.count(), 2); // each window's title relayed
    EXPECT_TRUE(titles.at(1).at(0).toString().startsWith("Graph "));
    EXPECT_EQ(f.container.view()->proxyItems(OVProxyWidget::GraphItem).size(), 2);
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&f.container, &in);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).value<QWidget*>(), &f.container);
    GraphPtr more = fixtureGraph({2});
    EXPECT_TRUE(f.container.canAdd(more.get()));
    EXPECT_EQ(f.container.existingCurveCount(more.get()), 2);
    EXPECT_EQ(f.container.similarGraphCount(more.get()), 2);
    GraphPtr polar = fixtureGraph({6});
    EXPECT_FALSE(f.container.canAdd(polar.get()));
    EXPECT_EQ(f.container.existingCurveCount(polar.get()), 0);
    EXPECT_EQ(f.container.similarGraphCount(polar.get()), 0);
}

TEST(ContainerTest, AddedCurvesTakeTheColourAfterEveryCurveShown) {
    // a line after a band, after a curve broken by gaps, a reference line after bars: the count
    // of colours in use is the window's curves, not its series of the added kind
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int shown, added;
        bool gaps;
    } const cases[] = {{"xy after a band", 21, 8, false}, {"xy after gaps", 8, 8, true}, {"vertical line after bars", 1, 29, false}};
    for (const Case& k : cases) {
        GraphicsContainer c;
        c.resize(640, 480);
        GraphPtr g = fixtureGraph({k.shown}, 6);
        if (k.gaps) g->curves[0].y.values[1] = g->curves[0].y.values[3] = NaN;
        g->curves[0].showMissingGap = 1;
        c.addGraph(g.get());
        GraphPtr more = fixtureGraph({k.added});
        ASSERT_TRUE(c.canAdd(more.get())) << k.name;
        EXPECT_EQ(c.existingCurveCount(more.get()), 1) << k.name;
    }
}

TEST(ContainerTest, AGraphFillingTheSceneIsShrunkAroundItsCentre) {
    ContainerFixture f;
    GfxWindow* w = f.add({1});
    auto* proxy = qobject_cast<OVProxyWidget*>(w->graphicsProxyWidget());
    ASSERT_NE(proxy, nullptr);
    EXPECT_NEAR(proxy->relativePosition().x(), 0.025, 1e-9);
    EXPECT_NEAR(proxy->relativePosition().y(), 0.025, 1e-9);
    EXPECT_NEAR(proxy->relativeSize().width(), 0.95, 1e-9);
    EXPECT_NEAR(proxy->relativeSize().height(), 0.95, 1e-9);
    EXPECT_EQ(f.container.view()->scene()->sceneRect(), QRectF(0, 0, 800, 600));
}

TEST(ContainerTest, ARefreshKeepsADraggedLegendAndTheGraphsPlace) {
    ContainerFixture f;
    auto* w = static_cast<GfxWindow2D*>(f.add({1}));
    auto* proxy = qobject_cast<OVProxyWidget*>(w->graphicsProxyWidget());
    ASSERT_NE(proxy->legendProxyWidget(), nullptr);
    proxy->legendProxyWidget()->setManualPosition(QPointF(0.6, 0.7)); // where the user dragged it
    proxy->setManualPosition(QPointF(0.1, 0.05));
    const QSizeF size = proxy->relativeSize();
    const double z = proxy->zValue();
    emit w->needRefresh(proxy);
    OVProxyWidget* legend = proxy->legendProxyWidget();
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->relativePosition(), QPointF(0.6, 0.7));
    EXPECT_EQ(proxy->relativePosition(), QPointF(0.1, 0.05));
    EXPECT_EQ(proxy->relativeSize(), size);
    EXPECT_EQ(proxy->zValue(), z);
    EXPECT_NEAR(legend->zValue(), z + 0.1, 1e-9);
    int legends = 0; // the old legend item is gone, shown or not
    for (QGraphicsItem* item : f.container.view()->scene()->items())
        if (auto* p = dynamic_cast<OVProxyWidget*>(item); p && p->itemType() == OVProxyWidget::LegendItem) ++legends;
    EXPECT_EQ(legends, 1);
    EXPECT_EQ(f.container.view()->scene()->activeItem(), proxy);
}

TEST(ContainerTest, ALoadedGraphKeepsItsPlaceWhenItsLegendIsPlacedAgain) {
    GraphicsContainer c;
    c.resize(800, 600);
    // a low first bar leaves the top left corner free for the legend: it stays inside
    c.readJson(QJsonDocument::fromJson(R"({"version": 2, "graphs": [{"curveCount": 1, "curves": [{"graphType": 1,
        "x": {"length": 2, "data": [1, 2]}, "y": {"length": 2, "data": [1, 4]}}],
        "scene": {"position": {"x": 0.1, "y": 0.2, "w": 0.5, "h": 0.4}, "zOrder": 3}}]})").object());
    ASSERT_NE(c.lastWindow(), nullptr);
    auto* proxy = qobject_cast<OVProxyWidget*>(c.lastWindow()->graphicsProxyWidget());
    ASSERT_NE(proxy->legendProxyWidget(), nullptr);
    EXPECT_EQ(proxy->zValue(), 3);
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(proxy->relativePosition(), QPointF(0.1, 0.2)) << pass;
        EXPECT_EQ(proxy->relativeSize(), QSizeF(0.5, 0.4)) << pass;
        c.view()->scene()->updateLegendPosition(proxy, QRectF(10, 10, 300, 200)); // an inside legend
    }
}

TEST(ContainerTest, CanvasUnitsAndDpi) {
    ContainerFixture f;
    GraphPtr g = fixtureGraph({1});
    g->canvasUnits = 3; // millimetres
    g->canvasWidth = 100;
    g->canvasHeight = 50;
    g->canvasDpi = 0;
    f.container.addGraph(g.get());
    OVGraphicsView* v = f.container.view();
    const double screenDpi = v->dpi();
    EXPECT_TRUE(v->fixedScene());
    EXPECT_EQ(v->unit(), OVUnitGraphicsView::Millimeters);
    EXPECT_EQ(v->dpi(), screenDpi); // dpi 0 leaves the view's dpi
    EXPECT_EQ(v->unitWidth(), 100);
    g->canvasUnits = 2;
    g->canvasDpi = 150;
    f.container.addGraph(g.get());
    EXPECT_EQ(v->unit(), OVUnitGraphicsView::Pixels);
    EXPECT_EQ(v->dpi(), 150);
    g->canvasUnits = 0; // inherit: the fixed scene stays
    f.container.addGraph(g.get());
    EXPECT_TRUE(v->fixedScene());
    g->canvasUnits = 1; // fill
    f.container.addGraph(g.get());
    EXPECT_FALSE(v->fixedScene());
}

TEST(ContainerTest, AnEmptyContainerWritesTheEmptyObject) {
    QTemporaryDir dir;
    GraphicsContainer c;
    const QString path = dir.filePath("empty.plot");
    EXPECT_EQ(c.saveToPlot(path), QString());
    EXPECT_EQ(readAll(path), "{}");
    GraphicsContainer back;
    back.readJson(readObject(path));
    EXPECT_TRUE(back.isEmpty());
}

TEST(ContainerTest, SceneWithoutGraphsHasNoWindowToAddTo) {
    GraphicsContainer c;
    c.readJson(QJsonDocument::fromJson(R"({"scene": {"fixedScene": false},
        "items": {"labels": [{"text": "hello", "scene": {"position": {"x": 0.1, "y": 0.1, "w": 0.2, "h": 0.1}}}]}})").object());
    ASSERT_NE(c.view(), nullptr);
    EXPECT_EQ(c.lastWindow(), nullptr);
    EXPECT_EQ(c.view()->proxyItems(OVProxyWidget::TextItem).size(), 1);
    GraphPtr g = fixtureGraph({1});
    EXPECT_FALSE(c.canAdd(g.get()));
    EXPECT_EQ(c.similarGraphCount(g.get()), 0);
    EXPECT_EQ(c.existingCurveCount(g.get()), 0);
}

TEST(ContainerTest, TheFileIsOneLineOfSortedKeysThatReadsBackTheSame) {
    QTemporaryDir dir;
    ContainerFixture f;
    GraphPtr g = fixtureGraph({1}, 3);
    g->layoutWidth = g->layoutHeight = 1;
    g->curves[0].y.values[1] = std::nan(""); // a missing value
    fixtureText(g->title.text, sizeof g->title.text, "Übersicht – Ökonomie");
    fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "Zinssätze €");
    f.container.addGraph(g.get());
    const QString path = dir.filePath("g.PLOT");
    ASSERT_EQ(f.container.saveToFile(path, 0, 0, 0, 0), QString());
    const QByteArray text = readAll(path);
    EXPECT_FALSE(text.contains('\n'));
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(root.keys(), (QStringList{"graphs", "scene", "version"}));
    EXPECT_EQ(root["version"].toInt(), 2);
    EXPECT_TRUE(text.startsWith("{\"graphs\":[{\"axes\":[")); // keys ascending
    const QJsonObject graph = root["graphs"].toArray()[0].toObject();
    const QJsonArray axes = graph["axes"].toArray();
    ASSERT_EQ(axes.size(), 5);
    const char* types[] = {"x-axis", "y-axis", "x-axis", "y-axis", "z-axis"};
    const int indexes[] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(axes[i]["type"].toString(), types[i]) << i;
        EXPECT_EQ(axes[i]["index"].toInt(), indexes[i]) << i;
    }
    EXPECT_EQ(QJsonDocument(graph["curves"][0]["y"]["data"].toArray()).toJson(QJsonDocument::Compact), "[1,null,3]");
    EXPECT_TRUE(graph["scene"].isObject());

    GraphicsContainer back;
    back.resize(800, 600);
    back.readJson(root);
    ASSERT_NE(back.lastWindow(), nullptr);
    const qwtGraph* r = back.lastWindow()->graph();
    EXPECT_STREQ(r->title.text, "Übersicht – Ökonomie");
    EXPECT_STREQ(r->curves[0].legText, "Zinssätze €");
    EXPECT_TRUE(std::isnan(r->curves[0].y.values[1]));
    EXPECT_EQ(r->curves[0].y.values[2], 3);
    const QString again = dir.filePath("again.plot");
    ASSERT_EQ(back.saveToPlot(again), QString());
    const QJsonObject second = readObject(again)["graphs"].toArray()[0].toObject();
    EXPECT_EQ(second["curves"], graph["curves"]);
    EXPECT_EQ(second["title"], graph["title"]);
    EXPECT_EQ(second["scene"]["position"], graph["scene"]["position"]);
}

TEST(ContainerTest, ASceneWithAnnotationsSurvivesSaveLoadSave) {
    QTemporaryDir dir;
    ContainerFixture f;
    GraphPtr g = fixtureGraph({1});
    g->layoutWidth = g->layoutHeight = 1;
    fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "GDP"); // a legend with an entry
    f.container.addGraph(g.get());
    OVGraphicsScene* scene = f.container.view()->scene();
    plotAnnotation text{};
    double textAt[] = {0.1, 0.2};
    QByteArray note("A note");
    char* texts[] = {note.data()};
    text.kind = 3;
    text.coordMode = 1;
    text.count = 1;
    text.starts = textAt;
    text.texts = texts;
    text.lineWidth = 1;
    std::strcpy(text.bgColor, "#ffff00");
    plotAnnotation arrow{};
    double from[] = {1, 2}, to[] = {3, 4};
    arrow.kind = 2;
    arrow.count = 1;
    arrow.starts = from;
    arrow.ends = to;
    arrow.arrowEndSize = 15;
    arrow.lineWidth = 2;
    arrow.lineStyle = 1;
    ASSERT_EQ(scene->addGraphAnnotation(&text).size(), 1);
    ASSERT_EQ(scene->addGraphAnnotation(&arrow).size(), 1);
    f.container.renderNow();
    const QString first = dir.filePath("first.plot"), second = dir.filePath("second.plot");
    ASSERT_EQ(f.container.saveToPlot(first), QString());
    const QJsonObject saved = readObject(first);
    ASSERT_EQ(saved["items"]["labels"].toArray().size(), 1);
    ASSERT_EQ(saved["items"]["shapes"].toArray().size(), 1);
    EXPECT_TRUE(saved["items"]["shapes"][0]["scene"]["dataPoints"].isObject());
    EXPECT_EQ(saved["graphs"][0]["scene"]["legend-position"]["en"].toInt(), 1);
    EXPECT_FALSE(saved["items"]["shapes"][0]["scene"].toObject().contains("legend-position")); // the graph's alone

    GraphicsContainer back;
    back.resize(800, 600);
    back.readJson(saved);
    ASSERT_EQ(back.saveToPlot(second), QString());
    const QJsonObject again = readObject(second);
    EXPECT_EQ(again["items"], saved["items"]);
    EXPECT_EQ(again["scene"], saved["scene"]);
    EXPECT_EQ(again["graphs"][0]["scene"], saved["graphs"][0]["scene"]);
}

// Shapes, arrows and text boxes at a graph's data lie over the graph, when added and when read
// back from the file into a page of another size, also from files that stored them under it;
// a text box read back holds its whole text.
TEST(ContainerTest, ItemsAtAGraphsDataAreReadBackOverTheGraphWithTheirWholeText) {
    QTemporaryDir dir;
    ContainerFixture f;
    f.add({1});
    OVGraphicsScene* scene = f.container.view()->scene();
    double textAt[] = {2, 3}, from[] = {1, 2}, to[] = {3, 4};
    QByteArray note("A note of some length");
    char* texts[] = {note.data()};
    plotAnnotation text{}, arrow{}, ellipse{};
    text.kind = 3, text.count = 1, text.starts = textAt, text.texts = texts, text.lineWidth = -1, text.textOrigin[0] = 2;
    arrow.kind = 2, arrow.count = 1, arrow.starts = from, arrow.ends = to, arrow.arrowEndSize = 10, arrow.lineWidth = -1;
    ellipse.kind = 1, ellipse.count = 1, ellipse.starts = from, ellipse.ends = to, ellipse.lineWidth = -1;
    for (plotAnnotation* a : {&text, &arrow, &ellipse}) ASSERT_EQ(scene->addGraphAnnotation(a).size(), 1);
    f.container.renderNow();
    const auto itemsOverTheGraph = [](GraphicsContainer& c, const char* when) {
        const QList<OVProxyWidget*> graphs = c.view()->proxyItems(OVProxyWidget::GraphItem);
        ASSERT_EQ(graphs.size(), 1) << when;
        const QList<OVProxyWidget*> items = c.view()->proxyItems(OVProxyWidget::ShapeItem | OVProxyWidget::TextItem);
        ASSERT_EQ(items.size(), 3) << when;
        for (OVProxyWidget* p : items) {
            EXPECT_GT(p->zValue(), graphs[0]->zValue()) << when << ": an item under its graph";
            if (auto* t = qobject_cast<OVGraphTextItem*>(p->widget())) {
                EXPECT_EQ(t->toHtml(), "A note of some length") << when;
                EXPECT_GE(p->size().width(), t->sizeHint().width()) << when << ": the text box cuts its text";
                EXPECT_GE(p->size().height(), t->sizeHint().height()) << when << ": the text box cuts its text";
            }
        }
    };
    itemsOverTheGraph(f.container, "added");
    const QString path = dir.filePath("notes.plot");
    ASSERT_EQ(f.container.saveToPlot(path), QString());
    QJsonObject saved = readObject(path);
    for (const QSize size : {QSize(800, 600), QSize(420, 300)}) {
        GraphicsContainer back;
        back.resize(size);
        back.readJson(saved);
        itemsOverTheGraph(back, "read back");
    }
    // as the console programs wrote them before: every item at z 0, under its graph
    QJsonObject items = saved["items"].toObject();
    for (const char* kind : {"labels", "shapes"}) {
        QJsonArray list = items[kind].toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject item = list[i].toObject(), place = item["scene"].toObject();
            place["zOrder"] = 0;
            item["scene"] = place;
            list[i] = item;
        }
        items[kind] = list;
    }
    saved["items"] = items;
    GraphicsContainer old;
    old.resize(640, 480);
    old.readJson(saved);
    itemsOverTheGraph(old, "stored under the graph");
}

TEST(ContainerTest, GraphObjectsReadWithTheirLimitsAndDefaults) {
    const QByteArray longText(600, 'a');
    GraphicsContainer c;
    c.resize(800, 600);
    c.readJson(QJsonDocument::fromJson(R"({"version": 2, "graphs": [{"curveCount": 2, "title": {"text": ")" + longText +
                                       R"("}, "curves": [{"graphType": 1, "lineThick": 1.5, "x": {"length": 3}, "y": {"length": 2, "data": [1, 2]}},
        {"graphType": 1}, {"graphType": 1}]}]})").object());
    ASSERT_NE(c.lastWindow(), nullptr);
    const qwtGraph* g = c.lastWindow()->graph();
    EXPECT_EQ(g->curveCount, 2);
    EXPECT_EQ(std::strlen(g->title.text), 511u);
    EXPECT_EQ(g->curves[0].lineThickness, 0);
    EXPECT_EQ(g->curves[0].xLength, 0); // a length without data is no data
    EXPECT_EQ(g->curves[0].yLength, 2);
    EXPECT_EQ(g->contourLabelsShown, 1);
    EXPECT_EQ(g->contourLabelFormat, 'g');
    EXPECT_EQ(g->contourLabelPrecision, 3);
    EXPECT_EQ(g->surfaceWireframe, 1);
    EXPECT_EQ(g->surfaceLighting, 5);
    EXPECT_EQ(g->surfaceCamera, 12);
    EXPECT_EQ(g->surfaceZoom, 70);
}

TEST(ContainerTest, OnlyTheLastSuffixChoosesTheGraphFile) {
    QTemporaryDir dir;
    ContainerFixture f;
    f.add({1});
    const QString image = dir.filePath("g.plot.png");
    f.container.saveToFile(image, 0, 0, 0, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(readAll(image)).isNull()); // an export, never the graph file
    ASSERT_EQ(f.container.saveToFile(dir.filePath("g.Plot"), 0, 0, 0, 0), QString());
    EXPECT_TRUE(readObject(dir.filePath("g.Plot")).contains("graphs"));
}

// A file size limit makes the write fail as a full disk would.
struct FileSizeLimit {
    rlimit saved{};
    void (*handler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = saved;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
    }
};

TEST(ContainerTest, AFailedSaveReportsAndKeepsTheOldFile) {
    QTemporaryDir dir;
    ContainerFixture f;
    f.add({1});
    const QString path = dir.filePath("g.plot");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old content");
    }
    {
        FileSizeLimit limit(64);
        const QString error = f.container.saveToPlot(path);
        EXPECT_EQ(error, "Can't write file '" + path + "': File too large");
    }
    EXPECT_EQ(readAll(path), "old content");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"g.plot"});
    EXPECT_EQ(f.container.saveToPlot(dir.filePath("missing/g.plot")), "Can't open file '" + dir.filePath("missing/g.plot") +
                                                                        "' for writing: the folder '" + dir.filePath("missing") +
                                                                        "' does not exist");
}

} // namespace
