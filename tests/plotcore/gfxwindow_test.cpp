// The graph window base on hand-built records: titles, attribute templates of added curves,
// legend copying, refused records and the settings-field table. Not the chart drawing.
#include "graphfixture.h"

#include "properties/graphicspropertymanager.h"
#include "windows/gfxwindow.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QSignalSpy>

namespace {

constexpr int XY_TYPE = 8;
constexpr int BOX_TYPE = 2;

// The base alone: no drawing, counts the curves handed to the subclass.
class BaseWindow : public GfxWindow {
public:
    BaseWindow() : GfxWindow(Gfx2DWin, nullptr) {}
    // Only satisfies the interface; no test here reads a range from this window.
    Range axisRange(Qt::Alignment) const override { return Range(); }
    int execCalls = 0;

protected:
    // The count tells whether addCurves got as far as the subclass: a refused record leaves it at
    // 0, an accepted one raises it by one.
    void addCurvesExec(const qwtGraph*) override { ++execCalls; }
};

QString titleOf(BaseWindow& w, const qwtGraph* g) {
    // The spy must exist before processGraph, which emits the title while it runs. If nothing is
    // emitted the result is a null string, which fails the callers' comparisons.
    QSignalSpy spy(&w, &GfxWindow::updateTitle);
    w.processGraph(g);
    return spy.isEmpty() ? QString() : spy.first().first().toString();
}

TEST(GfxWindowTest, UntitledGraphsCountOnAcrossWindowsAndTitledOnesDoNot) {
    BaseWindow a, b, c, d;
    GraphPtr g = fixtureGraph({XY_TYPE});
    const QString first = titleOf(a, g.get());
    ASSERT_TRUE(first.startsWith("Graph "));
    // The number is read from the first title rather than assumed, as windows of earlier tests may
    // have advanced the shared count. If a gets "Graph 3", b gets "Graph 4", c shows "Wages"
    // without using a number, and d gets "Graph 5".
    const int n = first.mid(6).toInt();
    EXPECT_EQ(titleOf(b, g.get()), QString("Graph %1").arg(n + 1));
    GraphPtr titled = fixtureGraph({XY_TYPE});
    fixtureText(titled->title.text, sizeof titled->title.text, "Wages");
    EXPECT_EQ(titleOf(c, titled.get()), "Wages");
    EXPECT_EQ(titleOf(d, g.get()), QString("Graph %1").arg(n + 2));
}

// A window of four XY curves whose base list holds five templates, so its attribute offset is 4.
struct TemplateWindow {
    BaseWindow window;
    FixtureTemplates templates{5, XY_TYPE};
    // Only a count of 2 gives two curves; any other value gives four.
    explicit TemplateWindow(int type = XY_TYPE, int curves = 4) {
        GraphPtr g = curves == 2 ? fixtureGraph({type, type}) : fixtureGraph({type, type, type, type});
        // The templates were built as XY entries, so they are retyped to match the window's curves
        // before being attached.
        for (qwtCurve& t : templates.curves) t.graphType = type;
        templates.attach(g.get());
        fixtureText(g->legendBgColor, sizeof g->legendBgColor, "#123456");
        g->legendVertical = 2;
        window.processGraph(g.get());
        // Detached before g is destroyed at the end of this constructor, since the templates live
        // on as a member and must not be released with the graph.
        g->attributeCurves = nullptr; // the templates are the fixture's
        g->attributeCurveCount = 0;
    }
};

TEST(GfxWindowTest, AddedCurvesContinueTheColoursAndLegendTextsOfTheBaseList) {
    TemplateWindow t;
    ASSERT_EQ(t.window.attributeOffset(), 4);
    GraphPtr added = fixtureGraph({XY_TYPE, XY_TYPE, XY_TYPE});
    // Switches the templates on for the added curves; the test without preferences leaves this
    // unset and gets the curves' own look.
    added->usePreferences = 1;
    t.window.addCurves(added.get());
    const qwtGraph* g = t.window.graph();
    ASSERT_EQ(g->curveCount, 7);
    // The curves take entries 4, 5 and 6 of a five-entry list. Colours wrap around, modulo 5, to
    // entries 4, 0 and 1, while legend texts do not: past the end of the list they stay empty.
    const char* colours[] = {"#000040", "#000000", "#000010"};
    const char* texts[] = {"t4", "", ""};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(g->curves[4 + i].lineColor, colours[i]) << i;
        EXPECT_STREQ(g->curves[4 + i].legText, texts[i]) << i;
    }
    EXPECT_STREQ(added->legendBgColor, "#123456"); // the window's legend block went to the added graph
    EXPECT_EQ(added->legendVertical, 2);
    EXPECT_EQ(t.window.attributeOffset(), 7);
    EXPECT_EQ(t.window.graph()->curves[4].groupId, 4); // group ids moved past the window's curves
}

TEST(GfxWindowTest, AddedBoxPlotCurvesShareOneTemplateEntry) {
    TemplateWindow t(BOX_TYPE, 2);
    // Read before addCurves, because adding curves moves the offset on.
    const int offset = t.window.attributeOffset();
    GraphPtr added = fixtureGraph({BOX_TYPE, BOX_TYPE, BOX_TYPE});
    added->usePreferences = 1;
    t.window.addCurves(added.get());
    const qwtGraph* g = t.window.graph();
    // Three XY curves would take three successive entries; box plot curves all take the one at the
    // offset, wrapped to the five templates.
    const QByteArray expected = t.templates.curves[std::size_t(offset % 5)].lineColor;
    for (int i = 2; i < 5; ++i) EXPECT_EQ(QByteArray(g->curves[i].lineColor), expected) << i;
}

TEST(GfxWindowTest, WithoutPreferencesAddedCurvesKeepTheirOwnLookAndLegend) {
    TemplateWindow t;
    GraphPtr added = fixtureGraph({XY_TYPE, XY_TYPE});
    fixtureText(added->curves[0].lineColor, sizeof added->curves[0].lineColor, "#abcdef");
    fixtureText(added->curves[1].legText, sizeof added->curves[1].legText, "own");
    fixtureText(added->legendBgColor, sizeof added->legendBgColor, "#fedcba");
    t.window.addCurves(added.get());
    const qwtGraph* g = t.window.graph();
    ASSERT_EQ(g->curveCount, 6);
    EXPECT_STREQ(g->curves[4].lineColor, "#abcdef");
    EXPECT_STREQ(g->curves[5].legText, "own");
    // Without preferences the legend block is copied in neither direction: the added graph keeps
    // its colour and the window keeps its own.
    EXPECT_STREQ(added->legendBgColor, "#fedcba");
    EXPECT_STREQ(g->legendBgColor, "#123456");
    EXPECT_EQ(t.window.execCalls, 1);
}

TEST(GfxWindowTest, RecordsWithoutCurvesAreRefusedAndLeaveTheWindowAlone) {
    BaseWindow w;
    GraphPtr empty(GraphicsUtil::createGraph(0));
    w.processGraph(empty.get());
    EXPECT_EQ(w.graph(), nullptr);
    GraphPtr good = fixtureGraph({XY_TYPE, XY_TYPE});
    w.processGraph(good.get());
    // Comparing this pointer at the end shows that the refused calls did not even replace the
    // graph with an equal copy.
    qwtGraph* kept = w.graph();
    GraphPtr nullCurves = fixtureGraph({XY_TYPE});
    qwtCurve* curves = nullCurves->curves;
    nullCurves->curves = nullptr; // count 1, no array
    w.processGraph(nullCurves.get());
    w.addCurves(nullCurves.get());
    w.processGraph(empty.get());
    // The array goes back before the record is destroyed, so that it is released along with it.
    nullCurves->curves = curves;
    EXPECT_EQ(w.graph(), kept);
    EXPECT_EQ(w.graph()->curveCount, 2);
    EXPECT_EQ(w.execCalls, 0);
}

TEST(GfxWindowTest, TheWindowKeepsItsOwnCopyAndTheCallersRecordStaysIntact) {
    GraphPtr g = fixtureGraph({XY_TYPE, XY_TYPE});
    GraphPtr added = fixtureGraph({XY_TYPE});
    {
        // The inner scope destroys the window before the last two checks, which read the callers'
        // records; a window that had taken over their arrays would have freed them by then.
        BaseWindow w;
        w.processGraph(g.get());
        w.processGraph(g.get()); // replaces the copy
        w.addCurves(added.get());
        w.addCurves(added.get());
        ASSERT_NE(w.graph(), g.get());
        EXPECT_NE(w.graph()->curves[0].y.values, g->curves[0].y.values);
        // Two curves from g, since the second processGraph replaces the first, plus one for each
        // addCurves call.
        EXPECT_EQ(w.graph()->curveCount, 4);
        EXPECT_EQ(w.graph()->curves[3].y.values[3], 4.0);
    }
    EXPECT_EQ(g->curves[1].y.values[3], 8.0); // still readable after the window is gone
    EXPECT_EQ(added->curves[0].y.values[0], 1.0);
}

TEST(GfxWindowTest, SettingsFieldsShareTheValuesOfSameNamedProperties) {
    const QMetaEnum fields = QMetaEnum::fromType<GfxWindow::GraphSettingsField>();
    const QMetaEnum properties = QMetaEnum::fromType<GraphicsPropertyManager::GraphicsProperty>();
    // A fixed count, so adding or removing a settings field means updating this number.
    EXPECT_EQ(fields.keyCount(), 116);
    int shared = 0;
    for (int i = 0; i < fields.keyCount(); ++i) {
        bool found = false;
        // keyToValue() returns -1 for an unknown name, which could also be a real value, so the
        // flag decides whether the property exists.
        const int value = properties.keyToValue(fields.key(i), &found);
        if (!found) continue;
        ++shared;
        EXPECT_EQ(value, fields.value(i)) << fields.key(i);
    }
    // Without this bound the loop would pass even if no name matched.
    EXPECT_GT(shared, 80); // the comparison reached the shared names
    EXPECT_EQ(GfxWindow::graphSettingString(GfxWindow::SceneDPI), "SceneDPI");
    EXPECT_EQ(GfxWindow::graphSettingString(GfxWindow::TitleCaption), "TitleCaption");
}

TEST(GfxWindowTest, SettingsGoIntoTheWindowsGraphAndBackOut) {
    BaseWindow w;
    GraphPtr g = fixtureGraph({XY_TYPE});
    w.processGraph(g.get());
    // The value goes into the window's copy, so the caller's record still has its empty title.
    w.applySetting(GfxWindow::TitleCaption, QString("Prices"), 0);
    EXPECT_STREQ(w.graph()->title.text, "Prices");
    EXPECT_STREQ(g->title.text, "");
    fixtureText(g->title.text, sizeof g->title.text, "From the record");
    // Here the value travels the other way: the field is read from the record passed in and
    // written to the window's graph.
    w.applySingleGraphSetting(GfxWindow::TitleCaption, 0, g.get());
    EXPECT_STREQ(w.graph()->title.text, "From the record");
    EXPECT_EQ(w.similarGraphCount(XY_TYPE), 1);
    EXPECT_EQ(w.graphCount(-1), 1);
}

} // namespace
