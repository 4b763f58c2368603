// The 2-D chart windows offscreen: export formats, settings in place or by refresh, legend
// orientation and visibility, the publication-quality window's height, legend placement when
// rendering. Not the window base's record work (gfxwindow_test.cpp).
#include "graphfixture.h"

#include "windows/gfxwindowcharts.h"
#include "windows/gfxwindowpqg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtCharts/QLineSeries>

using namespace QtCharts;

namespace {

constexpr int XY_TYPE = 8;

// A chart that records the settings it is given.
class RecordingChart : public IOVChart {
public:
    QRectF graphArea() const override { return {}; }
    int graphCount(int) const override { return 0; }
    QLegend* graphLegend() const override { return nullptr; }
    void loadGraph(const qwtGraph*) override {}
    void addCurves(const qwtGraph*, const QList<const qwtCurve*>&) override {}
    void applySetting(int field, const QVariant&, int) override { fields << field; }
    QPointF dataPointPos(const QPointF&, const QPoint&, const QPoint&) const override { return {}; }
    bool canResetZoom() const override { return false; }
    void resetZoom() override {}
    void addChartAxis(int, Qt::Alignment, const plotAxis*) override {}
    QList<int> fields;
};

class RecordingWindow : public GfxWindow2D {
public:
    RecordingWindow() : GfxWindow2D(nullptr) { setChart(&chart, {}); }
    Range axisRange(Qt::Alignment) const override { return Range(); }
    void renderPlot(QPainter*, const QRectF&, double, double) override {}
    RecordingChart chart;
};

TEST(ChartWindowsTest, TheLegendAtItsDefaultPlaceMovesWhereNoDataIs) {
    struct Case {
        const char* name;
        std::vector<double> second; // y of the second curve over x = 1..4 (the first is y = x)
        double vertical, horizontal, mode; // the record's place before
        bool moved;
        double wantVertical, wantHorizontal, wantMode;
    } const cases[] = {
        {"rising lines: top left is free", {2, 3, 4, 5}, 0, 0, 0, true, 0, 2, 0},
        {"crossing lines: no corner is free", {4, 3, 2, 1}, 0, 0, 0, true, 0, 0, 1},
        {"a place the record sets", {4, 3, 2, 1}, 2, 2, 0, false, 2, 2, 0},
    };
    for (const Case& k : cases) {
        GfxWindowCharts<OVChart> w;
        w.resize(640, 480);
        GraphPtr g = fixtureGraph({XY_TYPE, XY_TYPE});
        std::memcpy(g->curves[1].y.values, k.second.data(), sizeof(double) * 4);
        fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "first");
        fixtureText(g->curves[1].legText, sizeof g->curves[1].legText, "second");
        g->legendVertical = k.vertical;
        g->legendHorizontal = k.horizontal;
        g->legendMode = k.mode;
        w.processGraph(g.get());
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.chooseLegendCorner(QSizeF(120, 60)), k.moved) << k.name;
        EXPECT_EQ(w.graph()->legendVertical, k.wantVertical) << k.name;
        EXPECT_EQ(w.graph()->legendHorizontal, k.wantHorizontal) << k.name;
        EXPECT_EQ(w.graph()->legendMode, k.wantMode) << k.name;
        if (k.wantMode == 1) { EXPECT_EQ(w.graph()->legendOrientation, 0) << k.name; } // stacked beside the plot
    }
}

TEST(ChartWindowsTest, TheLegendsViewHoldsEveryEntry) {
    // a row of six entries reaches further than the legend layout's size hint
    GfxWindowCharts<OVChart> w;
    w.resize(640, 480);
    GraphPtr g = fixtureGraph({XY_TYPE, XY_TYPE, XY_TYPE, XY_TYPE, XY_TYPE, XY_TYPE});
    for (int i = 0; i < 6; ++i) fixtureText(g->curves[i].legText, sizeof g->curves[i].legText, QByteArray("series ").append(char('a' + i)));
    w.processGraph(g.get());
    QCoreApplication::processEvents();
    ASSERT_NE(w.legendView(), nullptr);
    QLegend* legend = w.chartItem()->legend();
    const QRectF entries = legend->childrenBoundingRect();
    EXPECT_GE(w.legendView()->width(), entries.width());
    EXPECT_GE(w.legendView()->height(), entries.height());
    EXPECT_GT(entries.width(), 6 * 40); // all six laid out
}

TEST(ChartWindowsTest, ExportFormatsEndWithPdfAndSvg) {
    const QStringList formats = GfxWindow2D::getExportFormatList();
    ASSERT_GE(formats.size(), 2);
    EXPECT_EQ(formats.mid(formats.size() - 2), QStringList({"pdf", "svg"}));
}

TEST(ChartWindowsTest, CurveSettingsAskForARefreshAndTitleSettingsGoToTheChart) {
    RecordingWindow w;
    GraphPtr g = fixtureGraph({XY_TYPE});
    w.processGraph(g.get());
    w.chart.fields.clear();
    QSignalSpy refresh(&w, &GfxWindow2D::needRefresh);
    w.applySetting(GfxWindow::CurveColor, QString("#ff0000"), 0);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_TRUE(w.chart.fields.isEmpty());
    EXPECT_STREQ(w.graph()->curves[0].lineColor, "#ff0000");
    w.applySetting(GfxWindow::TitleCaption, QString("Output"), 0);
    EXPECT_EQ(refresh.count(), 1);
    EXPECT_EQ(w.chart.fields, QList<int>({GfxWindow::TitleCaption}));
}

TEST(ChartWindowsTest, TitleCaptionChangesTheChartInPlace) {
    GfxWindowCharts<OVChart> w;
    GraphPtr g = fixtureGraph({XY_TYPE});
    w.processGraph(g.get());
    w.applySetting(GfxWindow::TitleCaption, QString("Output gap"), 0);
    EXPECT_EQ(w.chartItem()->title(), "Output gap");
}

TEST(ChartWindowsTest, AutomaticLegendOrientationFollowsThePlacement) {
    struct Case {
        const char* name;
        double vertical, horizontal, mode;
        Qt::Alignment alignment;
        double stored;
    } const cases[] = {
        {"top middle", 0, 1, 0, Qt::AlignLeft, 0},
        {"top right", 0, 0, 0, Qt::AlignTop, 1},
        {"top left", 0, 2, 0, Qt::AlignTop, 1},
        {"middle right inside", 1, 0, 0, Qt::AlignLeft, 0},
        {"middle centre inside", 1, 1, 0, Qt::AlignTop, 1},
        {"middle right outside", 1, 0, 1, Qt::AlignTop, 1},
    };
    for (const Case& c : cases) {
        GfxWindowCharts<OVChart> w;
        GraphPtr g = fixtureGraph({XY_TYPE});
        fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "GDP");
        g->legendVertical = c.vertical;
        g->legendHorizontal = c.horizontal;
        g->legendMode = c.mode;
        w.processGraph(g.get());
        EXPECT_EQ(w.chartItem()->legend()->alignment(), c.alignment) << c.name;
        EXPECT_EQ(w.graph()->legendOrientation, c.stored) << c.name;
    }
}

TEST(ChartWindowsTest, ALegendShowsOnlyWithEntriesAndWhenEnabled) {
    struct Case {
        const char* name;
        const char* legendText;
        double enabled;
        bool visible;
    } cases[] = {{"no entries", "", 1, false}, {"entries", "CPI", 1, true}, {"entries, disabled", "CPI", 0, false}};
    for (const Case& c : cases) {
        GfxWindowCharts<OVChart> w;
        GraphPtr g = fixtureGraph({XY_TYPE, XY_TYPE});
        fixtureText(g->curves[1].legText, sizeof g->curves[1].legText, c.legendText);
        g->legendEnabled = c.enabled;
        w.processGraph(g.get());
        ASSERT_NE(w.legendView(), nullptr) << c.name;
        EXPECT_EQ(w.chartItem()->legend()->isVisible(), c.visible) << c.name;
    }
}

TEST(ChartWindowsTest, PublicationQualityResetZoomKeepsTheDrawingsAspect) {
    GfxWindowPqg w;
    w.resize(1000, 400);
    ASSERT_EQ(w.logicalDpiX(), w.logicalDpiY());
    w.resetZoom();
    EXPECT_EQ(w.width(), 1000);
    EXPECT_EQ(w.height(), 761);
    EXPECT_TRUE(w.canResetZoom());
    EXPECT_EQ(w.graphCount(-1), 0);
    EXPECT_TRUE(w.axisRange(Qt::AlignBottom).isUnset());
}

TEST(ChartWindowsTest, RenderingNarrowerMovesAnOverflowingLegendInward) {
    const QSizeF scene(1000, 800), legend(200, 100);
    // Overflow at half scale: 450 + 200 - 500 = 150 beyond the right edge.
    const QPointF moved = AbstractGfxWindowCharts::legendRenderPosition({900, 10}, legend, scene, 0.5, 0.5);
    EXPECT_LE(moved.x(), 450 - (150 + 20));
    EXPECT_EQ(moved.y(), 5);
    const QPointF inside = AbstractGfxWindowCharts::legendRenderPosition({100, 100}, legend, scene, 0.5, 0.5);
    EXPECT_EQ(inside, QPointF(50, 50));
}

TEST(ChartWindowsTest, RenderPlotDrawsTheChartIntoTheTarget) {
    GfxWindowCharts<OVChart> w;
    w.resize(600, 400);
    GraphPtr g = fixtureGraph({XY_TYPE});
    fixtureText(g->bgColor, sizeof g->bgColor, "#ff0000");
    w.processGraph(g.get());
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    w.renderPlot(&painter, QRectF(0, 0, 300, 200), 0.5, 0.5);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor("#ff0000"));
    EXPECT_EQ(w.size(), QSize(600, 400));
}

TEST(ChartWindowsTest, AddedCurvesBecomeSeriesPolarOnesOnlyInAPolarChart) {
    GfxWindowCharts<OVChart> w;
    GraphPtr g = fixtureGraph({XY_TYPE});
    w.processGraph(g.get());
    GraphPtr more = fixtureGraph({XY_TYPE, XY_TYPE});
    w.addCurves(more.get());
    EXPECT_EQ(w.graphCount(-1), 3);
    EXPECT_EQ(more->curves[1].groupId, 2); // moved past the chart's one series
    GraphPtr polar = fixtureGraph({6});
    w.addCurves(polar.get());
    EXPECT_EQ(w.graphCount(-1), 3);
    EXPECT_EQ(w.graph()->curveCount, 4); // the record still takes the curve

    GfxWindowCharts<OVPolarChart> p;
    GraphPtr rose = fixtureGraph({6, 6});
    p.processGraph(rose.get());
    EXPECT_EQ(p.graphCount(6), 2);
    EXPECT_FALSE(p.axisRange(Qt::AlignBottom).isUnset());
    EXPECT_FALSE(p.realAxisRange(Qt::AlignLeft).isUnset());
    // plotaddpolar: the added curve is drawn as the graph's own are, radii of 4 x 3 to 4
    GraphPtr petal = fixtureGraph({6}, 4);
    for (int k = 0; k < 4; ++k) petal->curves[0].y.values[k] = 12 + k;
    p.addCurves(petal.get());
    EXPECT_EQ(p.graphCount(6), 3);
    const QList<QAbstractSeries*> drawn = p.chartItem()->series();
    ASSERT_EQ(drawn.size(), 3);
    auto* added = qobject_cast<QLineSeries*>(drawn.last());
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->count(), 4);
    EXPECT_GE(p.axisRange(Qt::AlignLeft).max.value, 15);
}

} // namespace
