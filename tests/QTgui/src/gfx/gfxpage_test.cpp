// The graphics page offscreen over the pages' test host: the intake's results and tab rules,
// curves that need a new tab, annotations and their stacking, the scene-mode actions, the
// settings placeholder and the undocking while a program is debugged. Not 3-D graphs (Xvfb).
#include "gfxpagefixture.h"

#include "execution/hostinterfaces.h"
#include "framework/objectregistry.h"
#include "gfx/graphsettingswidget.h"
#include "graphfixture.h"
#include "pages/ovdockwidget.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using P = PreferencesData;

// Three rectangles at fractions of the scene.
struct Rectangles {
    plotAnnotation a{};
    double starts[6] = {0.1, 0.1, 0.3, 0.3, 0.5, 0.5};
    double ends[6] = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1};
    Rectangles() {
        a.kind = 0;
        a.coordMode = 1;
        a.count = 3;
        a.lineStyle = -1;
        a.lineWidth = -1;
        a.alignment = -1;
        a.starts = starts;
        a.ends = ends;
    }
};

} // namespace

TEST(GfxPageIntake, RecordWithoutCurvesGivesOne) {
    GfxPageFixture f;
    GraphPtr empty = fixtureGraph({});
    EXPECT_EQ(f.page->processGraph(empty.get()), 1);
    EXPECT_EQ(f.page->processAddCurves(empty.get()), 1);
    EXPECT_EQ(f.page->processGraph(nullptr), 1);
    GraphPtr unknown = fixtureGraph({4});
    EXPECT_EQ(f.page->processGraph(unknown.get()), -1);
    EXPECT_EQ(f.tabs(), 0);
}

TEST(GfxPageIntake, NewTabRules) {
    struct Case {
        int usePreferences, newTab, behaviour;
        bool containerActive;
        int tabsAfterSecond;
    } cases[] = {
        {1, 0, P::GraphTabOpenNewTab, true, 2}, // the preference decides
        {1, 1, P::GraphTabReuseTab, true, 1},
        {0, 0, P::GraphTabOpenNewTab, true, 1}, // the record decides
        {0, 1, P::GraphTabReuseTab, true, 2},
        {0, 0, P::GraphTabReuseTab, false, 2},  // no container current: a new tab
    };
    for (const Case& c : cases) {
        GfxPageFixture f;
        P::instance().setValue(P::GfxNewGraphTabBehavior, c.behaviour);
        GraphPtr g = fixtureGraph({8});
        g->usePreferences = c.usePreferences;
        g->newTab = c.newTab;
        EXPECT_EQ(f.page->processGraph(g.get()), 0);
        EXPECT_EQ(f.tabs(), 1);
        QLabel other;
        if (!c.containerActive) f.page->setActiveWidget(&other);
        g->newTab = c.newTab;
        EXPECT_EQ(f.page->processGraph(g.get()), 0);
        EXPECT_EQ(f.tabs(), c.tabsAfterSecond) << c.usePreferences << c.newTab << c.behaviour;
    }
}

TEST(GfxPageIntake, CurvesThatDoNotFitOpenANewTab) {
    GfxPageFixture f;
    GraphPtr xy = fixtureGraph({8});
    f.page->processGraph(xy.get());
    GraphPtr more = fixtureGraph({8});
    EXPECT_EQ(f.page->processAddCurves(more.get()), 0);
    EXPECT_EQ(f.tabs(), 1);
    EXPECT_EQ(f.active()->lastWindow()->graph()->curveCount, 2);
    GraphPtr polar = fixtureGraph({6});
    EXPECT_EQ(f.page->processAddCurves(polar.get()), 0);
    EXPECT_EQ(f.tabs(), 2);
    EXPECT_EQ(f.active()->lastWindow()->graph()->curves[0].graphType, 6);
}

TEST(GfxPageIntake, AnnotationsStackAboveTheHighestItem) {
    GfxPageFixture f;
    Rectangles r;
    EXPECT_EQ(f.page->addGraphAnnotation(&r.a), 1); // no tab
    f.page->newGraphicsContainer();
    EXPECT_EQ(f.page->addGraphAnnotation(&r.a), 1); // an empty container
    GraphPtr g = fixtureGraph({8});
    f.page->processGraph(g.get());
    OVGraphicsView* view = f.active()->view();
    for (QGraphicsItem* item : view->scene()->items()) item->setZValue(5);
    EXPECT_EQ(f.page->addGraphAnnotation(&r.a), 0);
    QList<double> z;
    for (OVProxyWidget* p : view->proxyItems(OVProxyWidget::ShapeItem)) z << p->zValue();
    std::sort(z.begin(), z.end());
    ASSERT_EQ(z.size(), 3);
    EXPECT_DOUBLE_EQ(z[0], 5.01);
    EXPECT_DOUBLE_EQ(z[1], 5.02);
    EXPECT_DOUBLE_EQ(z[2], 5.03);
}

TEST(GfxPageModes, AddArrowPutsEveryScene2DIntoShapeMode) {
    GfxPageFixture f;
    GraphPtr g = fixtureGraph({8});
    g->newTab = 1;
    f.page->processGraph(g.get());
    f.page->processGraph(g.get());
    ASSERT_EQ(f.tabs(), 2);
    QAction* arrow = f.page->action(76);
    arrow->trigger();
    EXPECT_EQ(f.page->sceneMode(), OVGraphicsScene::InsertShapeMode);
    EXPECT_EQ(f.page->insertShapeType(), 3);
    EXPECT_EQ(f.page->action(77)->toolTip(), arrow->toolTip());
    EXPECT_TRUE(f.page->action(77)->isChecked());
    for (QWidget* w : f.page->allDocuments()) {
        OVGraphicsScene* scene = qobject_cast<GraphicsContainer*>(w)->view()->scene();
        EXPECT_EQ(scene->mode, OVGraphicsScene::InsertShapeMode);
        EXPECT_EQ(scene->shapeKind, 3);
    }
    f.page->action(74)->trigger();
    EXPECT_EQ(f.page->sceneMode(), OVGraphicsScene::ReviseLayoutMode);
    EXPECT_EQ(f.page->toolbarActions(), QVector<int>({73, 74, 77, 78, 79, 80}));
    EXPECT_TRUE(f.page->action(74)->isEnabled()); // a 2-D container is active
    EXPECT_TRUE(f.page->action(80)->isEnabled());
}

TEST(GfxPageSettings, PlaceholderUntilSomethingIsShown) {
    GfxPageFixture f;
    EXPECT_EQ(f.page->settingsDock()->widget(), f.page->settingsPlaceholder());
    EXPECT_EQ(f.page->settingsPlaceholder()->text(), "<i>Select an item to edit</i>");
    EXPECT_FALSE(f.page->settingsDock()->isVisible());
    GraphPtr g = fixtureGraph({8});
    f.page->processGraph(g.get());
    EXPECT_EQ(f.page->settingsDock()->widget(), f.page->settingsTree());
    EXPECT_NE(f.page->settingsTree()->findSettingItem(GfxWindow::SceneFixedSize, 0), nullptr);
    f.page->buildSettingsTree(static_cast<const GfxWindow*>(nullptr));
    EXPECT_EQ(f.page->settingsDock()->widget(), f.page->settingsPlaceholder());
    GraphPtr none = fixtureGraph({});
    f.page->buildSettingsTree(static_cast<const GfxWindow*>(f.active()->lastWindow()));
    EXPECT_EQ(f.page->settingsDock()->widget(), f.page->settingsTree());
    EXPECT_NE(f.page->settingsTree()->findSettingItem(GfxWindow::TitleCaption, 0), nullptr);
}

// The empty page suggests no program that is not shipped.
TEST(GfxPageSettings, EmptyPageNamesNoProgramToRun) {
    GfxPageFixture f;
    const QList<QLabel*> labels = f.page->findChildren<QLabel*>();
    const auto empty = std::find_if(labels.begin(), labels.end(),
                                    [](const QLabel* l) { return l->text().contains("Open a graph"); });
    ASSERT_NE(empty, labels.end());
    EXPECT_FALSE((*empty)->text().contains("run ")) << (*empty)->text().toStdString();
}

namespace {

class FakeDebugPage : public QObject, public DebugPageInterface {
    Q_OBJECT
    Q_INTERFACES(DebugPageInterface)
public:
    bool isDebugging() const override { return debugging; }
    bool debugging = true;
    void activateMode() override {}
};

class EditorWindow : public TestPage, public EditorPageInterface {
    Q_OBJECT
    Q_INTERFACES(EditorPageInterface)
public:
    explicit EditorWindow(MainWindow* host) : TestPage(host, "Edit") {}
    void newFile(const QString&) override {}
    bool saveOnRun() override { return true; }
    void populateSourceTree(bool) override {}
    bool documentText(const QString&, QByteArray&) override { return false; }
};

} // namespace

// The registry keeps what it is given to the end of the process: the fakes stay, debugging ends.
TEST(GfxPageIntake, FirstGraphWhileDebuggingUndocksThePage) {
    GfxPageFixture f;
    static MainWindow* editorHost = new MainWindow;
    static auto* debug = new FakeDebugPage;
    static auto* editor = new EditorWindow(editorHost);
    registerObject(debug);
    registerObject(editor);
    debug->debugging = true;
    P::instance().setValue(P::GfxNewGraphUndockPage, true);
    ASSERT_TRUE(f.page->isDocked());
    GraphPtr g = fixtureGraph({8});
    f.page->processGraph(g.get());
    EXPECT_FALSE(f.page->isDocked());
    EXPECT_FALSE(f.page->settingsDock()->isVisible());
    debug->debugging = false;
}

#include "gfxpage_test.moc"

TEST(GfxPageIntake, ATitleWithAnAmpersandNamesItsTabAsTyped) {
    GfxPageFixture f;
    GraphPtr g = fixtureGraph({8});
    fixtureText(g->title.text, sizeof g->title.text, "Effect (p < 0.05) & R&D");
    ASSERT_EQ(f.page->processGraph(g.get()), 0);
    QStringList shown;
    for (const QTabWidget* tabs : f.page->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i) shown << tabs->tabText(i);
    for (const QTabBar* bar : f.page->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i) shown << bar->tabText(i);
    // an ampersand doubled is drawn as one; a single one would mark a shortcut and vanish
    EXPECT_TRUE(shown.contains("Effect (p < 0.05) && R&&D")) << shown.join(", ").toStdString();
}
