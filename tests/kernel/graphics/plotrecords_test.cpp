// What the plot built-ins hand the host's graph functions: the graph records of each family,
// the control's texts and styles, the layout, and the statuses the host answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/orvexhost.h"
#include "plotcore/graphrecords.h"

namespace {

// Holds copies rather than pointers into the record: the tests look at it after run() has
// returned, when the program that made the record is already freed.
struct Seen {
    std::string call; // "graph" or "curves"
    int32_t usePreferences = 0;
    std::string title;
    // In this order: subplot type, x, y, width and height.
    double layout[5] = {};
    int32_t canvasUnits = 0;
    std::vector<double> zLevels;
    int32_t zLevelCount = 0;
    int32_t legendEnabled = 0;
    double canvas[2] = {};
    std::vector<int32_t> types;
    std::vector<int32_t> groups;
    // One entry for each curve, in the order of the record, so index k means the same curve here
    // and in types, groups, legends and lineColors.
    std::vector<std::vector<double>> x, y, z, v;
    std::vector<std::string> labels; // x labels of the first curve
    std::vector<std::string> legends;
    std::vector<std::string> lineColors;
};

// Global because the host's functions are plain function pointers without a user argument. SetUp
// resets these three before each test.
std::vector<Seen> seen;
int32_t answer = 0;        // what the fake host answers
int32_t curvesInWindow = 0;

// A null pointer gives an empty vector whatever n is, so a record may carry a count without
// values.
std::vector<double> copyOf(const double* p, int64_t n) { return p ? std::vector<double>(p, p + n) : std::vector<double>(); }

int32_t record(const char* call, qwtGraph* g) {
    Seen s;
    s.call = call;
    s.usePreferences = g->usePreferences;
    s.title = g->title.text;
    const double layout[5] = {double(g->subPlotType), g->layoutX, g->layoutY, g->layoutWidth, g->layoutHeight};
    std::copy(layout, layout + 5, s.layout);
    s.canvasUnits = g->canvasUnits;
    s.zLevels = copyOf(g->zLevels, g->zLevelCount);
    s.zLevelCount = g->zLevelCount;
    s.legendEnabled = g->legendEnabled;
    s.canvas[0] = g->canvasWidth;
    s.canvas[1] = g->canvasHeight;
    for (int32_t k = 0; k < g->curveCount; ++k) {
        const qwtCurve& c = g->curves[k];
        s.types.push_back(c.graphType);
        s.groups.push_back(c.groupId);
        // stringLabelsX says whether x holds numbers or label pointers, so it must be tested
        // before either is read. With labels an empty vector is still pushed, which keeps x in
        // step with the other lists.
        s.x.push_back(c.stringLabelsX ? std::vector<double>() : copyOf(c.x.values, c.xLength));
        if (k == 0 && c.stringLabelsX)
            for (int64_t i = 0; i < c.xLength; ++i) s.labels.emplace_back(c.x.labels[i]);
        s.y.push_back(copyOf(c.y.values, c.yLength));
        s.z.push_back(copyOf(c.z, c.zLength));
        s.v.push_back(copyOf(c.v, c.vLength));
        s.legends.emplace_back(c.legText);
        s.lineColors.emplace_back(c.lineColor);
    }
    seen.push_back(s);
    // The status goes back to the built-in only after the record is stored, so a test can examine
    // a graph that the host refused.
    return answer;
}

int32_t addGraph(qwtGraph* g) { return record("graph", g); }
int32_t addCurves(qwtGraph* g) { return record("curves", g); }
int32_t curveCount(qwtGraph*) { return curvesInWindow; }
int32_t noAnnotation(plotAnnotation*) { return 0; }
int32_t closeAll() { return answer; }
int32_t newWindow() { return answer; }

// Filled by position, so the order has to follow the members of GraphInterface. Closing all
// windows and opening a new one give the same answer as the graph calls.
const GraphInterface FAKE_HOST = {addGraph, addCurves, curveCount, noAnnotation, closeAll, newWindow};

std::string hookErrors;
void captureErrors(const char* text) { hookErrors += text ? text : ""; }

struct PlotRecords : ::testing::Test {
    WorkspaceHandle* wh = nullptr;
    void SetUp() override {
        // Removed before ORVEX_Initialize, so that a value left in the caller's environment cannot
        // change the results.
        unsetenv("ORVEX25_CFG");
        ASSERT_EQ(ORVEX_SetHome(ORVEX_TEST_HOME), 0);
        ASSERT_EQ(ORVEX_Initialize(), 0);
        wh = ORVEX_CreateWorkspace("plots");
        ASSERT_NE(wh, nullptr);
        ORVEX_SetGraphInterface(&FAKE_HOST);
        ORVEX_SetErrorOutputHook(captureErrors);
        // seen, hookErrors, answer and curvesInWindow outlive a test; without this reset one
        // test's records and statuses would carry over into the next.
        seen.clear();
        hookErrors.clear();
        answer = 0;
        curvesInWindow = 0;
    }
    void TearDown() override {
        ORVEX_SetGraphInterface(nullptr);
        ORVEX_FreeWorkspace(wh);
        ORVEX_Shutdown();
    }
    // 0 when the program ran; else the run's error.
    int32_t run(const char* text) {
        // A program that doesn't compile gives -1, so a mistake in a test's program text fails the
        // same check as an error at run time.
        ProgramHandle* ph = ORVEX_CompileString(wh, text, 0, 0);
        if (!ph) return -1;
        const int32_t r = ORVEX_Execute(ph);
        ORVEX_FreeProgram(ph);
        return r;
    }
};

using V = std::vector<double>;

TEST_F(PlotRecords, XyGivesOneCurvePerColumnAndAddJoinsTheLastGraph) {
    ASSERT_EQ(run("x = seqa(1,1,3); __plotxy(x, x~x^2); plotaddxy(x, 10*x);"), 0) << hookErrors;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].call, "graph");
    EXPECT_EQ(seen[0].types, (std::vector<int32_t>{8, 8}));
    // The single x column serves both y columns, so the second curve has the same x as the first.
    EXPECT_EQ(seen[0].x[1], (V{1, 2, 3}));
    EXPECT_EQ(seen[0].y[1], (V{1, 4, 9}));
    EXPECT_EQ(seen[0].usePreferences, 0); // the record's own look, no profile over it
    EXPECT_EQ(seen[1].call, "curves");
    EXPECT_EQ(seen[1].y[0], (V{10, 20, 30}));
}

TEST_F(PlotRecords, EachFamilyFillsItsGraphTypeAndData) {
    // The time axes are checked as day numbers. Quarterly data from 1990 steps by 90 days and then
    // 91, the lengths of its first two quarters; monthly data from 199007 steps by the 31 days of
    // July; and 86400 seconds move the high-frequency axis by one day.
    struct Case {
        const char* program;
        int32_t type;
        // These describe the first curve. A histogram gives the bin centres as x and the counts as
        // y: 1, 2, 2, 3, 4 in three bins has edges 1, 2, 3, 4. A value on an inner edge goes to
        // the bin above it, and the last bin includes its upper edge, so the counts are 1, 2 and
        // 2. The percentages of 1, 2, 3, 4 are 25, 25 and 50 by the same rule. A surface's z comes
        // row after row, one row for each y.
        V x, y, z;
    } cases[] = {
        {"__plotscatter(1|2, 3|4);", 13, {1, 2}, {3, 4}, {}},
        {"plotlogy(1|2, 3|4);", 16, {1, 2}, {3, 4}, {}},
        {"plotbarh(1|2, 3|4);", 26, {1, 2}, {3, 4}, {}},
        {"plotpolar(0|1, 2|2);", 6, {0, 1}, {2, 2}, {}},
        {"plotxyfill(1|2, 0|0, 3|4);", 21, {1, 2}, {0, 0}, {3, 4}},
        {"ploterrorbar(1|2, 5|6, 1|2);", 22, {1, 2}, {5, 6}, {1, 2}},
        {"plotsurface(1~2~3, 1|2, (1~2~3)|(4~5~6));", 7, {1, 2, 3}, {1, 2}, {1, 2, 3, 4, 5, 6}},
        {"plotcontour(1~2, 1|2, (1~2)|(3~4));", 3, {1, 2}, {1, 2}, {1, 2, 3, 4}},
        {"_plotsurface2d(1~2, 1|2, (1~2)|(3~4)); y = 1;", 25, {1, 2}, {1, 2}, {1, 2, 3, 4}},
        {"plotts(1990, 4, 1|2|3);", 20, {726469, 726559, 726650}, {1, 2, 3}, {}}, // days since year one
        {"plotts(199007, 12, 1|2);", 20, {726650, 726681}, {1, 2}, {}},
        {"plottshf(0|86400, 1, 1|2);", 24, {719164, 719165}, {1, 2}, {}},
        {"plothist(1|2|2|3|4, 3);", 11, {1.5, 2.5, 3.5}, {1, 2, 2}, {}},
        {"plothistp(1|2|3|4, 1|2|3|4);", 10, {1.5, 2.5, 3.5}, {25, 25, 50}, {}},
        {"plothist(1|3|(1/0)|(-1/0)|(0/0), 2);", 11, {1.5, 2.5}, {1, 1}, {}}, // infinities left out as missing values
        {"__plotaddvline(3|4);", 29, {3, 4}, {}, {}},
        {"__plotaddhline(5);", 30, {}, {5}, {}},
        {"m = { 1 2, 3 4 }; __plotaddvbar(m);", 27, {1, 2, 3, 4}, {}, {}},
    };
    for (const Case& c : cases) {
        // Cleared for each program, so that the size check counts the graphs of this one alone.
        seen.clear();
        ASSERT_EQ(run(c.program), 0) << c.program << hookErrors;
        ASSERT_EQ(seen.size(), 1u) << c.program;
        EXPECT_EQ(seen[0].types[0], c.type) << c.program;
        EXPECT_EQ(seen[0].x[0], c.x) << c.program;
        EXPECT_EQ(seen[0].y[0], c.y) << c.program;
        EXPECT_EQ(seen[0].z[0], c.z) << c.program;
    }
}

TEST_F(PlotRecords, ContoursLeaveTheirLevelsAutomaticAndShowTheirKey) {
    // the chart chooses round levels over the finite z; a control keeps the key unless turned off
    struct Case {
        const char* program;
        int32_t legend;
    } const cases[] = {
        {"plotcontour(1~2~3, 1|2|3, (0~0~0)|(0~11~0)|(0~0~0));", 1},
        {"struct plotControl p; p = plotGetDefaults(\"contour\"); plotcontour(p, 1~2~3, 1|2|3, (0~0~0)|(0~11~0)|(0~0~0));", 1},
        {"struct plotControl p; p = plotGetDefaults(\"contour\"); plotSetLegend(&p, \"off\"); plotcontour(p, 1~2, 1|2, (0~1)|(2~3));", 0},
    };
    for (const Case& c : cases) {
        seen.clear();
        ASSERT_EQ(run(c.program), 0) << c.program << hookErrors;
        ASSERT_EQ(seen.size(), 1u) << c.program;
        // The record passes a level count of 10 but no level values, which leaves the choice of
        // levels to the chart.
        EXPECT_TRUE(seen[0].zLevels.empty()) << c.program;
        EXPECT_EQ(seen[0].zLevelCount, 10) << c.program;
        EXPECT_EQ(seen[0].legendEnabled, c.legend) << c.program;
    }
}

TEST_F(PlotRecords, AreaStacksTheColumnsOverTheBase) {
    ASSERT_EQ(run("plotarea(1|2, (1~2~3)|(4~5~6), 1);"), 0) << hookErrors;
    ASSERT_EQ(seen.size(), 1u);
    const Seen& s = seen[0];
    ASSERT_EQ(s.types, (std::vector<int32_t>{21, 21, 21}));
    EXPECT_EQ(s.groups, (std::vector<int32_t>{0, 1, 2}));
    // Each curve is a band from y up to z, and each band starts where the one below it ends. With
    // base 1 the first row 1, 2, 3 has the edges 1, 2, 4, 7 and the second row 4, 5, 6 has 1, 5,
    // 10, 16. The third band therefore runs from {4, 10} to {7, 16}.
    EXPECT_EQ(s.y[0], (V{1, 1}));
    EXPECT_EQ(s.z[0], (V{2, 5}));
    EXPECT_EQ(s.y[2], (V{4, 10}));
    EXPECT_EQ(s.z[2], (V{7, 16}));
}

TEST_F(PlotRecords, BarLabelsAndBoxesKeepTheirTexts) {
    ASSERT_EQ(run("__plotbar(\"a\"$|\"b\", 3|4); __plotbox(\"u\"$~\"w\", (1~2)|(3~4)|(5~6));"), 0) << hookErrors;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].labels, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(seen[0].y[0], (V{3, 4}));
    EXPECT_EQ(seen[1].types, (std::vector<int32_t>{2, 2}));
    // Each box is a curve with its own label, and record() keeps labels for the first curve only,
    // so "w" does not appear here.
    EXPECT_EQ(seen[1].labels, (std::vector<std::string>{"u"}));
    EXPECT_EQ(seen[1].y[1], (V{2, 4, 6}));
}

TEST_F(PlotRecords, TheControlGivesTitleLegendAndColours) {
    ASSERT_EQ(run("struct plotControl p; p = plotGetDefaults(\"xy\"); p.title.text = \"Prices\";"
                  "p.lineColor = \"#010203\" $| \"#040506\"; plotsetlegend(&p, \"first\" $| \"second\");"
                  "__plotxy(p, 1|2, (1~2)|(3~4));"),
              0)
        << hookErrors;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "Prices");
    EXPECT_EQ(seen[0].legends, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seen[0].lineColors, (std::vector<std::string>{"#010203", "#040506"}));
    EXPECT_EQ(seen[0].usePreferences, 0);
}

TEST_F(PlotRecords, AddedCurvesContinueTheControlsStylesAfterTheWindowsCurves) {
    // The window already holds one curve, which accounts for the control's first colour; the added
    // curve must take the second.
    curvesInWindow = 1;
    ASSERT_EQ(run("struct plotControl p; p = plotGetDefaults(\"xy\"); p.lineColor = \"#000001\" $| \"#000002\"; plotaddxy(p, 1|2, 3|4);"), 0)
        << hookErrors;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].lineColors, (std::vector<std::string>{"#000002"}));
}

TEST_F(PlotRecords, LayoutAndCanvasSizeReachTheNextGraphs) {
    ASSERT_EQ(run("plotlayout(2, 2, 4); plotcanvassize(\"px\", 640|480); __plotxy(1|2, 1|2); plotclearlayout();"
                  "__plotxy(1|2, 1|2);"),
              0)
        << hookErrors;
    ASSERT_EQ(seen.size(), 2u);
    // Cell 4 of a 2 by 2 layout is the bottom right one: it starts halfway across and halfway down
    // and takes half of each side.
    EXPECT_EQ(std::vector<double>(seen[0].layout, seen[0].layout + 5), (V{1, 0.5, 0.5, 0.5, 0.5}));
    EXPECT_EQ(seen[0].canvasUnits, 2);
    EXPECT_EQ(seen[0].canvas[0], 640);
    // After plotclearlayout the graph has the full width again, so the layout does not stick to
    // later graphs.
    EXPECT_EQ(seen[1].layout[3], 1.0);
}

TEST_F(PlotRecords, MissingValuesReachTheRecordAsGaps) {
    ASSERT_EQ(run("y = 1|miss(2,2)|3; __plotxy(1|2|3, y);"), 0) << hookErrors;
    ASSERT_EQ(seen.size(), 1u);
    // The missing point stays in its place as a NaN instead of being dropped, which keeps y in
    // step with x.
    EXPECT_TRUE(std::isnan(seen[0].y[0][1]));
}

TEST_F(PlotRecords, HostStatusesBecomeErrorsOrWarnings) {
    answer = -723; // no graph: an error
    EXPECT_NE(run("__plotxy(1|2, 1|2);"), 0);
    answer = -721; // no screen: a warning, the run goes on
    // The first run may have left its error text here, and the search below must see only what the
    // second run writes.
    hookErrors.clear();
    // Both built-ins get -721 from the host, the first through addGraph and the second through
    // newWindow, and neither may stop the program.
    EXPECT_EQ(run("__plotxy(1|2, 1|2); plotopenwindow();"), 0);
    EXPECT_NE(hookErrors.find("No screen"), std::string::npos);
}

} // namespace
