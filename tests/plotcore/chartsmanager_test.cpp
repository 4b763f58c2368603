// The chart layer: series and axis kinds by curve category, data point positions, ranges,
// curve arrays read within their lengths, zoom and pan. Not the windows (chartwindows_test.cpp).
#include "graphfixture.h"

#include "charts/curvedata.h"
#include "charts/ovchart.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QWheelEvent>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>

using namespace QtCharts;

namespace {

// Kinds come out in the order the chart holds its series, so a test can compare the whole list or
// take the first as the curve's own series.
QList<QAbstractSeries::SeriesType> seriesTypes(QChart& chart) {
    QList<QAbstractSeries::SeriesType> types;
    for (QAbstractSeries* s : chart.series()) types << s->type();
    return types;
}

// A contour curve: a 3 by 3 grid with a peak of 2 in the middle.
void makeContour(qwtGraph* g) {
    // Turns a fixture curve into a contour in place. The old x and y arrays are freed before their
    // pointers are overwritten, and every length is set along with its array. The peak is the
    // fifth of nine z values, so it sits at x 1, y 1 whether the grid runs by rows or by columns.
    qwtCurve& c = g->curves[0];
    c.graphType = 3;
    std::free(c.x.values);
    std::free(c.y.values);
    c.x.values = fixtureValues({0, 1, 2});
    c.y.values = fixtureValues({0, 1, 2});
    c.xLength = c.yLength = 3;
    c.z = fixtureValues({0, 0, 0, 0, 2, 0, 0, 0, 0});
    c.zLength = 9;
    g->zLevels = fixtureValues({1});
    g->zLevelCount = 1;
}

TEST(ChartsManagerTest, EachCategoryGivesItsSeriesAndAxisKinds) {
    using T = QAbstractSeries::SeriesType;
    // One row per category. The two bar rows share type 1 and differ only in the stacked flag,
    // which alone turns the expected series from side by side to stacked.
    struct Case {
        const char* name;
        int type;
        int stacked;
        T series;
        QAbstractAxis::AxisType xAxis;
    } const cases[] = {
        // automatic numeric axes carry round tick labels of their own: category axes on values
        {"xy", 8, 0, T::SeriesTypeLine, QAbstractAxis::AxisTypeCategory},
        {"scatter", 13, 0, T::SeriesTypeScatter, QAbstractAxis::AxisTypeCategory},
        {"bars side by side", 1, 0, T::SeriesTypeBar, QAbstractAxis::AxisTypeBarCategory},
        {"bars stacked", 1, 1, T::SeriesTypeStackedBar, QAbstractAxis::AxisTypeBarCategory},
        {"area", 21, 0, T::SeriesTypeArea, QAbstractAxis::AxisTypeCategory},
        {"box", 2, 0, T::SeriesTypeBoxPlot, QAbstractAxis::AxisTypeBarCategory},
        {"contour", 3, 0, T::SeriesTypeLine, QAbstractAxis::AxisTypeCategory},
    };
    for (const Case& c : cases) {
        OVChart chart;
        GraphPtr g = fixtureGraph({c.type});
        g->curves[0].barStacked = int16_t(c.stacked);
        if (c.type == 3) makeContour(g.get());
        chart.manager()->loadGraph(g.get());
        // Stops the test here if nothing was made, because first() on the next line must not be
        // called on an empty list.
        ASSERT_FALSE(chart.series().isEmpty()) << c.name;
        EXPECT_EQ(seriesTypes(chart).first(), c.series) << c.name;
        const AbstractChartsAxis* x = chart.manager()->axisManager().axis(Qt::AlignBottom);
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_EQ(x->axis()->type(), c.xAxis) << c.name;
        // The lookup must also work backwards, from the Qt axis to the side it stands on.
        EXPECT_EQ(chart.manager()->axisManager().axisAlignment(x->axis()), Qt::AlignBottom) << c.name;
        // With -1 the count covers graphs of every type, so for a chart with a single type both
        // counts must agree.
        EXPECT_EQ(chart.manager()->graphCount(-1), chart.manager()->graphCount(c.type)) << c.name;
    }
}

TEST(ChartsManagerTest, LabelsDatesSecondAxesAndPolarCurvesGetTheirAxes) {
    OVChart chart;
    GraphPtr g = fixtureGraph({8, 8});
    // The second curve moves to the second x and y axes, which appear at the top and on the right.
    // Only its x carries a time unit, so the top axis shows dates while the right one stays
    // numeric with category labels.
    g->curves[1].timeSeriesUnit = 1;
    g->curves[1].xAxis = 1;
    g->curves[1].yAxis = 1;
    g->xAxis[1].majorTicks = 4;
    chart.manager()->loadGraph(g.get());
    const ChartsAxisManager& axes = chart.manager()->axisManager();
    ASSERT_NE(axes.axis(Qt::AlignTop), nullptr);
    EXPECT_EQ(axes.axis(Qt::AlignTop)->axis()->type(), QAbstractAxis::AxisTypeDateTime);
    EXPECT_EQ(axes.axis(Qt::AlignTop)->tickCount(), 4);
    EXPECT_EQ(static_cast<const ChartsAxisX*>(axes.axis(Qt::AlignTop))->timeSeriesUnit(), 1);
    EXPECT_EQ(axes.axis(Qt::AlignRight)->axis()->type(), QAbstractAxis::AxisTypeCategory);

    OVPolarChart polar;
    GraphPtr p = fixtureGraph({6});
    polar.manager()->loadGraph(p.get());
    EXPECT_EQ(seriesTypes(polar), QList<QAbstractSeries::SeriesType>({QAbstractSeries::SeriesTypeLine}));
    EXPECT_EQ(polar.axes(QPolarChart::PolarOrientationAngular).size(), 1);
}

// Bars and boxes have no place in a polar chart: they make no series (Qt would refuse one and
// leave it unowned) and count as none of its graphs.
TEST(ChartsManagerTest, APolarChartLeavesOutBarsAndBoxes) {
    OVPolarChart polar;
    // Three curves go in and only the type 6 one, drawn as a line, comes out, so the total is 1
    // and not 3.
    GraphPtr g = fixtureGraph({6, 2, 1});
    polar.manager()->loadGraph(g.get());
    EXPECT_EQ(seriesTypes(polar), QList<QAbstractSeries::SeriesType>({QAbstractSeries::SeriesTypeLine}));
    EXPECT_EQ(polar.manager()->graphCount(-1), 1);
    EXPECT_EQ(polar.manager()->graphCount(2), 0);
}

TEST(ChartsManagerTest, StringLabelsBecomeCategoriesReadWithinTheData) {
    OVChart chart;
    GraphPtr g = fixtureGraph({8});
    qwtCurve& c = g->curves[0];
    std::free(c.x.values);
    c.stringLabelsX = 1;
    // The table starts zeroed, and its third entry stays null to stand for a missing name, which
    // is expected to show as an empty label.
    c.x.labels = static_cast<char**>(std::calloc(4, sizeof(char*)));
    const char* names[] = {"Jan", "Feb", nullptr, "Jan"};
    for (int i = 0; i < 4; ++i) c.x.labels[i] = names[i] ? GraphicsUtil::duplicateText(names[i], 8) : nullptr;
    chart.manager()->loadGraph(g.get());
    auto* axis = qobject_cast<QCategoryAxis*>(chart.manager()->axisManager().axis(Qt::AlignBottom)->axis());
    ASSERT_NE(axis, nullptr);
    // a name that comes again is kept, told apart by a comment its rich text does not draw; each
    // name stands at its point (the points' x are their indices)
    const QStringList labels = axis->categoriesLabels();
    // QCategoryAxis refuses a label it already has, so the second "Jan" would be lost and the size
    // would be 3 if the two were not made different.
    ASSERT_EQ(labels.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(QTextDocumentFragment::fromHtml(labels[i]).toPlainText(), QString::fromUtf8(names[i] ? names[i] : "")) << i;
        EXPECT_EQ(axis->endValue(labels[i]), i) << i;
    }
}

TEST(ChartsManagerTest, ArraysShorterThanTheirLengthsAreNotRead) {
    // A zLength of 0 means the row is not a contour; any other value both switches the curve to
    // one and gives the length its z is cut to.
    struct Case {
        const char* name;
        bool nullX, nullY;
        int64_t zLength;
    } const cases[] = {{"null x", true, false, 0}, {"null y", false, true, 0}, {"short contour z", false, false, 4}};
    for (const Case& k : cases) {
        GraphPtr g = fixtureGraph({8});
        qwtCurve& c = g->curves[0];
        // The field is null before the array is freed, so no dangling pointer is left in the curve
        // for the chart or the graph's release to meet.
        if (k.nullX) std::free(std::exchange(c.x.values, nullptr));
        if (k.nullY) std::free(std::exchange(c.y.values, nullptr));
        c.xLength = c.yLength = 1000; // lengths beyond the data that is there
        if (k.zLength) {
            makeContour(g.get());
            c.zLength = k.zLength;
            // The block really shrinks to 4 values, so a read of the full 3 by 3 grid would run
            // past the allocation, where a memory checker can catch it.
            c.z = static_cast<double*>(std::realloc(c.z, sizeof(double) * std::size_t(k.zLength)));
        }
        // The array that is null keeps a length of 1000 and the other gets its true one. Null x
        // still gives 4 points, as y sets the count; null y gives none. The contour has 3 points
        // along its axes, but no lines, since 4 z values can't fill 9 cells.
        c.yLength = k.nullY ? 1000 : (k.zLength ? 3 : 4);
        c.xLength = k.nullX ? 1000 : (k.zLength ? 3 : 4);
        OVChart chart;
        chart.manager()->loadGraph(g.get());
        const QVector<QPointF> points = curvePoints(c);
        EXPECT_EQ(points.size(), k.nullY ? 0 : (k.zLength ? 3 : 4)) << k.name;
        if (k.zLength) { EXPECT_TRUE(curveContourLines(c, 1).isEmpty()) << k.name; }
    }
}

TEST(ChartsManagerTest, ContourLinesCircleThePeak) {
    GraphPtr g = fixtureGraph({3});
    makeContour(g.get());
    const auto lines = curveContourLines(g->curves[0], 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), 5); // four crossings, closed
    // Level 1 lies halfway between the peak of 2 and its neighbours of 0, so the crossings on the
    // grid edges are at (0.5, 1), (1.5, 1), (1, 0.5) and (1, 1.5), each 0.5 from the peak. The
    // tolerance admits distances from 0.29 to 0.71.
    for (const QPointF& p : lines[0]) EXPECT_NEAR(std::hypot(p.x() - 1, p.y() - 1), 0.5, 0.21);
}

TEST(ChartsManagerTest, ADataPointLandsWhereTheAxesPutIt) {
    OVChart chart;
    chart.resize(400, 300);
    GraphPtr g = fixtureGraph({8});
    // Both axes get set ends of 0 and 10, so the expected position follows from the plot area
    // alone and not from the curve's data.
    for (plotAxis* a : {&g->xAxis[0], &g->yAxis[0]}) {
        a->rangeMin = 0;
        a->rangeMax = 10;
    }
    chart.manager()->loadGraph(g.get());
    // Pending layout work has to run before the plot area is read, or its size may not be final.
    QCoreApplication::processEvents();
    const QRectF area = chart.plotArea();
    ASSERT_GT(area.width(), 0);
    const QPointF at = chart.manager()->dataPointPos({5, 2.5}, {0, 0}, {0, 0});
    EXPECT_NEAR(at.x(), area.center().x(), 1e-6);
    // Screen y grows downwards, so 2.5 out of 10 is a quarter of the height up from the bottom: 50
    // pixels above it in an area 200 high.
    EXPECT_NEAR(at.y(), area.bottom() - area.height() / 4, 1e-6);
    EXPECT_TRUE(area.contains(at));
}

TEST(ChartsManagerTest, RangesAreKeptByAlignmentAndUnsetWithoutData) {
    OVChart chart;
    GraphPtr g = fixtureGraph({8, 8});
    chart.manager()->loadGraph(g.get());
    const Range x = chart.manager()->range(Qt::AlignBottom);
    // The range holds the bare data ends, 1 and 4; the margin is a separate member and is not
    // mixed into the value.
    EXPECT_EQ(x.min.value, 1);
    EXPECT_EQ(x.max.value, 4);
    EXPECT_EQ(chart.manager()->range(Qt::AlignLeft).max.value, 8);
    // Both curves use the first axes, so nothing feeds the right side and its range stays unset,
    // like a default one.
    EXPECT_TRUE(chart.manager()->range(Qt::AlignRight).isUnset());
    EXPECT_TRUE(Range().isUnset());
    EXPECT_EQ(Range().min.n, -1);
    EXPECT_EQ(Range().max.margin, 0.025);
}

TEST(ChartsManagerTest, LegendEntriesComeFromLegendTextsAndContours) {
    struct Case {
        const char* name;
        int type;
        const char* text;
        bool entries;
    } const cases[] = {{"no text", 8, "", false}, {"text", 8, "GDP", true}, {"contour", 3, "", true}};
    // An empty legend text gives no entry for a plain curve, yet a contour has entries without any
    // text.
    for (const Case& c : cases) {
        OVChart chart;
        GraphPtr g = fixtureGraph({c.type});
        if (c.type == 3) makeContour(g.get());
        fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, c.text);
        chart.manager()->loadGraph(g.get());
        EXPECT_EQ(chart.manager()->hasLegendEntries(), c.entries) << c.name;
    }
}

TEST(ChartsManagerTest, WheelZoomsAndResetPutsTheRangesBack) {
    OVChart chart;
    chart.resize(400, 300);
    GraphPtr g = fixtureGraph({8});
    chart.manager()->loadGraph(g.get());
    QCoreApplication::processEvents();
    // The cast also succeeds for a category axis, because QCategoryAxis derives from QValueAxis.
    auto* x = qobject_cast<QValueAxis*>(chart.manager()->axisManager().axis(Qt::AlignBottom)->axis());
    const double before = x->max() - x->min();
    QSignalSpy zooming(&chart, &OVChart::zooming);
    // One wheel notch forward, 120 units, at the middle of the 400 by 300 chart. It is handed
    // straight to the filter, so no window or event loop is needed.
    QWheelEvent wheel(QPointF(200, 150), QPointF(200, 150), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(chart.eventFilter(&chart, &wheel));
    EXPECT_EQ(zooming.count(), 1);
    EXPECT_TRUE(chart.canResetZoom());
    EXPECT_LT(x->max() - x->min(), before);
    chart.resetZoom();
    EXPECT_FALSE(chart.canResetZoom());
    // Compares the visible width, with a small tolerance for rounding when the range is set again.
    EXPECT_NEAR(x->max() - x->min(), before, 1e-9);
}

} // namespace
