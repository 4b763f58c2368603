// Graph kinds drawn as their records say: log axes, stacked bands, error bars, horizontal bars,
// polar axes, gaps at missing values, bars keeping their category, histograms, contour colours,
// round ticks, long lines reduced per pixel column, reference lines and bands, the flat grid of
// the publication-quality widget. Checked on the chart objects and on the rendered picture. Not
// the series kinds by category (chartsmanager_test.cpp).
#include "graphfixture.h"

#include "charts/axisticks.h"
#include "charts/curvedata.h"
#include "charts/plotoverlays.h"
#include "charts/ovchart.h"
#include "charts/pqgwidget.h"
#include "properties/graphpreferences.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QCoreApplication>
#include <QDateTime>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCharts/QHorizontalBarSeries>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <functional>

using namespace QtCharts;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void setValues(double*& field, int64_t& length, const std::vector<double>& v) {
    std::free(field);
    field = fixtureValues(v);
    length = int64_t(v.size());
}

// A graph of one curve of type with x, y and, when given, z and v.
GraphPtr curveGraph(int type, const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& z = {},
                    const std::vector<double>& v = {}) {
    GraphPtr g = fixtureGraph({type});
    qwtCurve& c = g->curves[0];
    setValues(c.x.values, c.xLength, x);
    setValues(c.y.values, c.yLength, y);
    if (!z.empty()) setValues(c.z, c.zLength, z);
    if (!v.empty()) setValues(c.v, c.vLength, v);
    c.showMissingGap = 1;
    c.lineStyle = 1; // solid
    c.lineThickness = 2;
    g->xAxis[0].show = g->yAxis[0].show = 2;
    return g;
}

std::vector<double> range(double from, double to, double step = 1) {
    std::vector<double> v;
    for (double x = from; x <= to + 1e-9; x += step) v.push_back(x);
    return v;
}

QAbstractAxis* axisAt(OVChart& chart, Qt::Alignment a) {
    const AbstractChartsAxis* axis = chart.manager()->axisManager().axis(a);
    return axis ? axis->axis() : nullptr;
}

std::pair<double, double> valueRange(QAbstractAxis* axis) {
    if (auto* l = qobject_cast<QLogValueAxis*>(axis)) return {l->min(), l->max()};
    if (auto* v = qobject_cast<QValueAxis*>(axis)) return {v->min(), v->max()};
    return {NaN, NaN};
}

template <class S>
QList<S*> seriesOf(QChart& chart) {
    QList<S*> out;
    for (QAbstractSeries* s : chart.series())
        if (auto* t = qobject_cast<S*>(s)) out << t;
    return out;
}

// A chart in a 600 x 400 chart view, as a window shows it; the view owns the chart.
struct ShownChart {
    OVChart* chart = new OVChart;
    QChartView view{chart}; // made with the chart: a view made empty leaves its default chart behind
    ShownChart() {
        view.setRenderHint(QPainter::Antialiasing);
        view.resize(600, 400);
    }
    QImage image() {
        QImage image = view.grab().toImage();
        QCoreApplication::processEvents();
        return view.grab().toImage(); // drawn again once the chart has laid itself out
    }
};

// Pixels of colour (within a small distance, for anti-aliasing) in the column at x.
int columnPixels(const QImage& image, int x, const QColor& colour, int fromY = 0, int toY = -1) {
    int n = 0;
    if (toY < 0) toY = image.height() - 1;
    for (int y = fromY; y <= toY; ++y) {
        const QColor c = image.pixelColor(x, y);
        if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 60) ++n;
    }
    return n;
}

const QColor FIRST_COLOUR(GraphPreferencesData::DEFAULT_COLORS[0]);

TEST(ChartKindsTest, LogGraphTypesGetLogAxesFromPowersOfTenAndLeaveOutNonPositiveValues) {
    struct Case {
        const char* name;
        int type;
        bool logX, logY;
    } const cases[] = {{"loglog", 14, true, true}, {"logx", 15, true, false}, {"logy", 16, false, true}, {"tslog", 23, false, true}};
    std::vector<double> x = range(1, 1000), y;
    for (double v : x) y.push_back(v * v);
    for (const Case& k : cases) {
        OVChart chart;
        GraphPtr g = curveGraph(k.type, x, y);
        chart.manager()->loadGraph(g.get());
        QAbstractAxis* ax = axisAt(chart, Qt::AlignBottom);
        QAbstractAxis* ay = axisAt(chart, Qt::AlignLeft);
        EXPECT_EQ(ax->type() == QAbstractAxis::AxisTypeLogValue, k.logX) << k.name;
        EXPECT_EQ(ay->type() == QAbstractAxis::AxisTypeLogValue, k.logY) << k.name;
        if (k.logX) { EXPECT_EQ(valueRange(ax), std::make_pair(1.0, 1000.0)) << k.name; }
        if (k.logY) { EXPECT_EQ(valueRange(ay), std::make_pair(1.0, 1e6)) << k.name; }
    }
    // data a rounding error inside a decade end at that decade, with its tick (a tick every few
    // decades where the labels of all would be cut)
    struct Edge {
        const char* name;
        int type;
        double last, lo, hi;
    } const edges[] = {{"logx to 10 - 1.7e-13", 15, 10 - 1.7e-13, 1, 10}, {"loglog to 1e4", 14, std::pow(10.0, -4 + 0.1 * 80), 1e-4, 1e4}};
    for (const Edge& k : edges) {
        std::vector<double> v;
        for (int i = 0; i <= 80; ++i) v.push_back(k.lo + (k.last - k.lo) * i / 80);
        v.back() = k.last;
        if (k.type == 14)
            for (int i = 0; i <= 80; ++i) v[i] = std::pow(10.0, -4 + 0.1 * i);
        ShownChart shown;
        GraphPtr g = curveGraph(k.type, v, v);
        shown.chart->manager()->loadGraph(g.get());
        shown.image();
        auto* log = qobject_cast<QLogValueAxis*>(axisAt(*shown.chart, Qt::AlignBottom));
        ASSERT_NE(log, nullptr) << k.name;
        EXPECT_NEAR(log->min() / k.lo, 1, 1e-9) << k.name;
        EXPECT_NEAR(log->max() / k.hi, 1, 1e-9) << k.name;
        const double step = std::log10(log->base());
        EXPECT_EQ(step, std::round(step)) << k.name;
        EXPECT_EQ(log->tickCount(), int(std::floor(std::log10(k.hi) / step) - std::ceil(std::log10(k.lo) / step)) + 1) << k.name;
    }
    // zero and a negative value break the line on a log axis like missing values
    OVChart chart;
    GraphPtr g = curveGraph(16, range(1, 6), {1, 10, 0, 100, -5, 1000});
    chart.manager()->loadGraph(g.get());
    const auto lines = seriesOf<QLineSeries>(chart);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0]->count(), 2);
    EXPECT_EQ(valueRange(axisAt(chart, Qt::AlignLeft)), std::make_pair(1.0, 1000.0));
}

TEST(ChartKindsTest, AreaBandsRunBetweenTheirLowerAndUpperBounds) {
    // plotarea(x, x~2*x): bands 0..x and x..3x; plotxyfill(x, x, x^1.5) is one band x..x^1.5
    const std::vector<double> x = range(1, 10);
    std::vector<double> zero(x.size(), 0.0), three, fill;
    for (double v : x) three.push_back(3 * v), fill.push_back(std::pow(v, 1.5));
    GraphPtr g = fixtureGraph({21, 21});
    for (int k = 0; k < 2; ++k) {
        qwtCurve& c = g->curves[k];
        setValues(c.x.values, c.xLength, x);
        setValues(c.y.values, c.yLength, k == 0 ? zero : x);
        setValues(c.z, c.zLength, k == 0 ? x : three);
    }
    ShownChart shown;
    OVChart& chart = *shown.chart;
    chart.manager()->loadGraph(g.get());
    const auto areas = seriesOf<QAreaSeries>(chart);
    ASSERT_EQ(areas.size(), 2);
    ASSERT_NE(areas[1]->lowerSeries(), nullptr);
    EXPECT_EQ(areas[1]->lowerSeries()->at(9), QPointF(10, 10));
    EXPECT_EQ(areas[1]->upperSeries()->at(9), QPointF(10, 30));
    EXPECT_EQ(valueRange(axisAt(chart, Qt::AlignLeft)).second, 30);
    // the first band shows below the second: its colour in the lower third of the plot at x = 8
    const QImage image = shown.image();
    const QRectF area = chart.plotArea();
    const int col = int(chart.mapToPosition(QPointF(8, 0), areas[0]).x());
    const int bandTop = int(chart.mapToPosition(QPointF(8, 8), areas[0]).y());
    EXPECT_GT(columnPixels(image, col, FIRST_COLOUR, bandTop + 2, int(area.bottom()) - 2), 0.8 * (area.bottom() - bandTop - 4));

    GraphPtr f = curveGraph(21, x, x, fill);
    OVChart single;
    single.manager()->loadGraph(f.get());
    const auto band = seriesOf<QAreaSeries>(single);
    ASSERT_EQ(band.size(), 1);
    EXPECT_EQ(band[0]->lowerSeries()->at(3), QPointF(4, 4));
    EXPECT_EQ(band[0]->upperSeries()->at(3), QPointF(4, 8));
}

TEST(ChartKindsTest, ErrorBarsSpanTheLowAndHighExtentsAtEachPoint) {
    const std::vector<double> x = range(1, 10);
    GraphPtr g = curveGraph(22, x, x, std::vector<double>(10, 1.0), std::vector<double>(10, 2.0));
    g->curves[0].y.values[4] = NaN; // no bar where the value is missing
    ShownChart shown;
        OVChart& chart = *shown.chart;
    chart.manager()->loadGraph(g.get());
    QList<ErrorBarItem*> items;
    for (QGraphicsItem* child : chart.childItems())
        if (auto* e = dynamic_cast<ErrorBarItem*>(child)) items << e;
    ASSERT_EQ(items.size(), 1);
    ASSERT_EQ(items[0]->bars().size(), 9);
    EXPECT_EQ(items[0]->bars()[0].low, 0);
    EXPECT_EQ(items[0]->bars()[0].high, 3);
    EXPECT_GE(valueRange(axisAt(chart, Qt::AlignLeft)).second, 12);
    const QImage image = shown.image();
    const QLineF bar = items[0]->barLine(2); // x = 3, from 2 to 5
    EXPECT_NEAR(bar.p1().y(), chart.mapToPosition(QPointF(3, 2), chart.series().first()).y(), 0.5);
    EXPECT_NEAR(bar.p2().y(), chart.mapToPosition(QPointF(3, 5), chart.series().first()).y(), 0.5);
    // drawn: the bar's whole height in the curve's colour
    EXPECT_GT(columnPixels(image, int(bar.p1().x()), FIRST_COLOUR, int(bar.p2().y()) + 1, int(bar.p1().y()) - 1),
              0.9 * (bar.p1().y() - bar.p2().y() - 2));
}

TEST(ChartKindsTest, HorizontalBarsLieAlongTheValueAxis) {
    // numeric or text labels up the side, the values across on a scale from 0
    struct Case {
        const char* name;
        bool text;
        std::vector<double> values;
        QStringList categories, ticks;
    } const cases[] = {{"numbers", false, {3, 5, 2}, {"1", "2", "3"}, {"0", "1", "2", "3", "4", "5"}},
                       {"texts", true, {1200, 3400, 2100}, {"north", "east", "south"}, {"0", "1000", "2000", "3000", "4000"}}};
    for (const Case& k : cases) {
        OVChart chart;
        GraphPtr g = curveGraph(26, {1, 2, 3}, k.values);
        if (k.text) {
            qwtCurve& c = g->curves[0];
            std::free(c.x.values);
            c.stringLabelsX = 1;
            c.x.labels = static_cast<char**>(std::calloc(3, sizeof(char*)));
            for (int i = 0; i < 3; ++i) c.x.labels[i] = GraphicsUtil::duplicateText(k.categories[i].toUtf8().constData(), 8);
        }
        chart.manager()->loadGraph(g.get());
        ASSERT_EQ(seriesOf<QHorizontalBarSeries>(chart).size(), 1) << k.name;
        auto* categories = qobject_cast<QBarCategoryAxis*>(axisAt(chart, Qt::AlignLeft));
        ASSERT_NE(categories, nullptr) << k.name;
        EXPECT_EQ(categories->categories(), k.categories) << k.name;
        auto* values = qobject_cast<QCategoryAxis*>(axisAt(chart, Qt::AlignBottom));
        ASSERT_NE(values, nullptr) << k.name;
        EXPECT_EQ(values->min(), 0) << k.name;
        EXPECT_EQ(values->categoriesLabels(), k.ticks) << k.name;
    }
}

TEST(ChartKindsTest, PolarAxesSpanAFullTurnAndRadiiFromTheCentre) {
    struct Case {
        const char* name;
        double turn;
    } const cases[] = {{"radians", 2 * M_PI}, {"degrees", 360}};
    for (const Case& k : cases) {
        std::vector<double> t, r;
        for (int i = 0; i <= 100; ++i) t.push_back(k.turn * i / 100), r.push_back(1);
        OVPolarChart chart;
        GraphPtr g = curveGraph(6, t, r);
        chart.manager()->loadGraph(g.get());
        auto angular = chart.axes(QPolarChart::PolarOrientationAngular);
        auto radial = chart.axes(QPolarChart::PolarOrientationRadial);
        ASSERT_EQ(angular.size(), 1);
        ASSERT_EQ(radial.size(), 1);
        EXPECT_EQ(valueRange(angular[0]), std::make_pair(0.0, k.turn)) << k.name;
        EXPECT_EQ(valueRange(radial[0]).first, 0) << k.name;
        EXPECT_GE(valueRange(radial[0]).second, 1) << k.name;
        EXPECT_LT(valueRange(radial[0]).second, 1.5) << k.name;
    }
}

TEST(ChartKindsTest, LinesBreakAtMissingValuesWhereTheCurveShowsGaps) {
    struct Case {
        const char* name;
        int gap;
        QList<int> counts;
    } const cases[] = {{"gaps", 1, {2, 3}}, {"bridged", 0, {5}}};
    for (const Case& k : cases) {
        ShownChart shown;
        OVChart& chart = *shown.chart;
        GraphPtr g = curveGraph(8, range(1, 6), {1, 2, NaN, 4, 5, 6});
        g->curves[0].showMissingGap = int16_t(k.gap);
        chart.manager()->loadGraph(g.get());
        QList<int> counts;
        for (QLineSeries* s : seriesOf<QLineSeries>(chart)) counts << s->count();
        EXPECT_EQ(counts, k.counts) << k.name;
        if (!k.gap) continue;
        // nothing drawn between x = 2 and x = 4, the line on both sides
        const QImage image = shown.image();
        const QRectF area = chart.plotArea();
        const auto at = [&](double x) { return int(chart.mapToPosition(QPointF(x, 0), chart.series().first()).x()); };
        EXPECT_EQ(columnPixels(image, at(3), FIRST_COLOUR, int(area.top()), int(area.bottom())), 0);
        EXPECT_GT(columnPixels(image, at(1.5), FIRST_COLOUR, int(area.top()), int(area.bottom())), 0);
        EXPECT_GT(columnPixels(image, at(4.5), FIRST_COLOUR, int(area.top()), int(area.bottom())), 0);
    }
}

TEST(ChartKindsTest, ScatterMarksLeaveOutOnlyTheMissingPoints) {
    OVChart chart;
    GraphPtr g = curveGraph(13, range(1, 6), {1, 2, NaN, 4, NaN, 6});
    chart.manager()->loadGraph(g.get());
    const auto marks = seriesOf<QScatterSeries>(chart);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0]->pointsVector(), QVector<QPointF>({{1, 1}, {2, 2}, {4, 4}, {6, 6}}));
}

// The items that draw dense scatter series over the chart.
QList<DenseScatterItem*> denseMarks(QChart& chart) {
    QList<DenseScatterItem*> out;
    for (QGraphicsItem* item : chart.childItems())
        if (auto* d = dynamic_cast<DenseScatterItem*>(item)) out << d;
    return out;
}

// n points of a fixed pseudo-random sequence: x uniform over 0 to 1, y uniform below 1 - x.
std::pair<std::vector<double>, std::vector<double>> trianglePoints(int n) {
    std::vector<double> x(n), y(n);
    uint32_t state = 12345;
    const auto uniform = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1 << 24);
    };
    for (int i = 0; i < n; ++i) x[i] = uniform(), y[i] = uniform() * (1 - x[i]);
    return {x, y};
}

// A scatter of x and y with marks of size, outlined 1 pixel wide in line, filled with fill or the line's colour.
GraphPtr markedScatter(const std::vector<double>& x, const std::vector<double>& y, int16_t size, const char* line,
                       const char* fill = "") {
    GraphPtr g = curveGraph(13, x, y);
    qwtCurve& c = g->curves[0];
    c.symbolSize = size;
    c.lineThickness = 1;
    fixtureText(c.lineColor, sizeof c.lineColor, line);
    fixtureText(c.fillColor, sizeof c.fillColor, fill);
    return g;
}

bool isRed(const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }

TEST(ChartKindsTest, DenseScattersMarkEveryPointsPixelWithoutAnItemPerPoint) {
    const int n = 200000;
    const auto [x, y] = trianglePoints(n);
    ShownChart shown;
    OVChart& chart = *shown.chart;
    GraphPtr g = markedScatter(x, y, 3, "#ff0000");
    chart.manager()->loadGraph(g.get());
    QImage image = shown.image();
    EXPECT_LT(chart.scene()->items().size(), 1000);
    const QList<DenseScatterItem*> dense = denseMarks(chart);
    ASSERT_EQ(dense.size(), 1);
    EXPECT_EQ(dense[0]->pointCount(), n);
    QAbstractSeries* series = chart.series().first();
    const auto pixelOf = [&](double px, double py) {
        const QPointF p = chart.mapToPosition(QPointF(px, py), series);
        return QPoint(int(std::floor(p.x())), int(std::floor(p.y())));
    };
    // every point's pixel marked, and nothing marked beyond a mark's reach of a point's pixel
    QSet<QPair<int, int>> pixels;
    int unmarked = 0;
    for (int i = 0; i < n; ++i) {
        const QPoint p = pixelOf(x[i], y[i]);
        pixels.insert({p.x(), p.y()});
        unmarked += !isRed(image.pixelColor(p));
    }
    EXPECT_EQ(unmarked, 0);
    EXPECT_LT(dense[0]->markCentres().size(), pixels.size() + 1);
    int stray = 0;
    constexpr int REACH = 2; // the mark's radius and its pen, in whole pixels
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px) {
            if (!isRed(image.pixelColor(px, py))) continue;
            bool near = false;
            for (int dy = -REACH; dy <= REACH && !near; ++dy)
                for (int dx = -REACH; dx <= REACH && !near; ++dx) near = pixels.contains({px + dx, py + dy});
            stray += !near;
        }
    EXPECT_EQ(stray, 0);
    // the corner test of the legend sees the marks: data at the lower left, none at the upper right
    const QRectF area = chart.plotArea();
    EXPECT_GT(chart.manager()->pointsWithin(QRectF(area.left() + 5, area.bottom() - 35, 30, 30)), 0);
    EXPECT_EQ(chart.manager()->pointsWithin(QRectF(area.right() - 35, area.top() + 5, 30, 30)), 0);
    // zoomed in, every point in view is marked again, from the full data
    axisAt(chart, Qt::AlignBottom)->setRange(0.3, 0.31);
    axisAt(chart, Qt::AlignLeft)->setRange(0.3, 0.31);
    image = shown.image();
    int inside = 0;
    unmarked = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] <= 0.3 || x[i] >= 0.31 || y[i] <= 0.3 || y[i] >= 0.31) continue;
        ++inside;
        unmarked += !isRed(image.pixelColor(pixelOf(x[i], y[i])));
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(unmarked, 0);
}

TEST(ChartKindsTest, DenseScatterMarksLookLikeTheSeriesOwnMarks) {
    // red marks with a black outline, drawn merged and then by the series with every point: fill
    // and outline where they were, to the pixel (the series puts its marks half a pixel up left)
    const auto [x, y] = trianglePoints(6000);
    ShownChart shown;
    OVChart& chart = *shown.chart;
    GraphPtr g = markedScatter(x, y, 7, "#000000", "#ff0000");
    chart.manager()->loadGraph(g.get());
    const QImage merged = shown.image();
    const QList<DenseScatterItem*> dense = denseMarks(chart);
    ASSERT_EQ(dense.size(), 1);
    dense[0]->setVisible(false);
    QVector<QPointF> all;
    for (std::size_t i = 0; i < x.size(); ++i) all << QPointF(x[i], y[i]);
    seriesOf<QScatterSeries>(chart).first()->replace(all);
    const QImage whole = shown.image();
    const auto kind = [](const QImage& image, int px, int py) {
        const QColor c = image.pixelColor(px, py);
        return isRed(c) ? 1 : qGray(c.rgb()) < 80 ? 2 : 0;
    };
    const QRect area = whole.rect().adjusted(1, 1, -1, -1);
    int marked = 0, unmatched = 0;
    for (int py = area.top(); py <= area.bottom(); ++py)
        for (int px = area.left(); px <= area.right(); ++px)
            for (const auto& [one, other] : {std::pair(&whole, &merged), std::pair(&merged, &whole)}) {
                const int k = kind(*one, px, py);
                if (k == 0) continue;
                ++marked;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = kind(*other, px + dx, py + dy) == k;
                unmatched += !near;
            }
    EXPECT_GT(marked, 40000);
    EXPECT_LT(unmatched, marked / 100) << unmatched << " of " << marked;
}

TEST(ChartKindsTest, BarsKeepTheirCategoryWhereAValueIsMissing) {
    GraphPtr g = curveGraph(1, {}, {3, NaN, 2, 4});
    qwtCurve& c = g->curves[0];
    std::free(c.x.values);
    c.stringLabelsX = 1;
    c.x.labels = static_cast<char**>(std::calloc(4, sizeof(char*)));
    for (int i = 0; i < 4; ++i) c.x.labels[i] = GraphicsUtil::duplicateText(QByteArray(1, char('a' + i)).constData(), 2);
    c.xLength = 4;
    OVChart chart;
    chart.manager()->loadGraph(g.get());
    const auto bars = seriesOf<QAbstractBarSeries>(chart);
    ASSERT_EQ(bars.size(), 1);
    const QBarSet* set = bars[0]->barSets().first();
    ASSERT_EQ(set->count(), 4);
    EXPECT_EQ(set->at(0), 3);
    EXPECT_EQ(set->at(1), 0); // no bar at b
    EXPECT_EQ(set->at(2), 2);
    EXPECT_EQ(set->at(3), 4);
}

TEST(ChartKindsTest, BarsCentreOnTheirXUnderALineInEitherOrder) {
    // __plotxy(x, x); plotaddbar(x, x) and __plotbar(x, x); plotaddxy(x, x): each bar under the
    // line's point at its x, inside the plot area
    struct Case {
        const char* name;
        int first, second;
        double from;
    } const cases[] = {{"line then bars", 8, 1, 1}, {"line then bars at 10..60", 8, 1, 10},
                       {"bars then line", 1, 8, 1}, {"bars then line at 10..60", 1, 8, 10}};
    for (const Case& k : cases) {
        GraphPtr g = fixtureGraph({k.first, k.second}, 6);
        const std::vector<double> x = range(k.from, k.from * 6, k.from);
        for (int c = 0; c < 2; ++c) {
            setValues(g->curves[c].x.values, g->curves[c].xLength, x);
            setValues(g->curves[c].y.values, g->curves[c].yLength, x);
            g->curves[c].lineStyle = 1;
            g->curves[c].lineThickness = 1;
        }
        fixtureText(g->curves[0].lineColor, sizeof g->curves[0].lineColor, "#000000");
        fixtureText(g->curves[k.first == 1 ? 0 : 1].fillColor, sizeof g->curves[0].fillColor, "#ff0000");
        fixtureText(g->curves[k.first == 1 ? 0 : 1].lineColor, sizeof g->curves[0].lineColor, "#ff0000");
        g->xAxis[0].show = g->yAxis[0].show = 2;
        ShownChart shown;
        OVChart& chart = *shown.chart;
        chart.manager()->loadGraph(g.get());
        const QImage image = shown.image();
        const QRectF area = chart.plotArea();
        const QLineSeries* line = nullptr;
        for (QAbstractSeries* s : chart.series())
            if (auto* l = qobject_cast<QLineSeries*>(s); l && l->count() == 6) line = l;
        ASSERT_NE(line, nullptr) << k.name;
        for (int i = 0; i < 6; ++i) {
            const QPointF at = chart.mapToPosition(line->at(i), const_cast<QLineSeries*>(line));
            EXPECT_TRUE(area.adjusted(-1, -1, 1, 1).contains(at)) << k.name << " point " << i;
            // the bar fills the column below the line's point down to the axis
            const int below = columnPixels(image, int(at.x()), Qt::red, int(at.y()) + 3, int(area.bottom()) - 2);
            EXPECT_GT(below, 0.8 * (area.bottom() - at.y() - 5)) << k.name << " bar " << i;
        }
    }
}

TEST(ChartKindsTest, DataUnderARectangleCountsWholeBarsAndMarks) {
    // what the legend's corner test sees: the upper segment of a stack (value 5 from 5 to 10) and
    // a mark whose centre is just outside
    struct Case {
        const char* name;
        int type;
        bool stacked;
        std::vector<double> y;
    } const cases[] = {{"stacked bars", 1, true, {5, 5, 5, 5}}, {"scatter marks", 13, false, {1, 2, 3, 10}}};
    for (const Case& k : cases) {
        GraphPtr g = fixtureGraph({k.type, k.type});
        for (int c = 0; c < 2; ++c) {
            setValues(g->curves[c].y.values, g->curves[c].yLength, k.y);
            g->curves[c].barStacked = k.stacked;
            g->curves[c].symbolSize = 12;
        }
        ShownChart shown;
        OVChart& chart = *shown.chart;
        chart.manager()->loadGraph(g.get());
        shown.image();
        const QAbstractSeries* series = chart.series().first();
        // a rectangle over the top of the last category, ending 3 pixels short of its top value
        const QPointF peak = chart.mapToPosition(QPointF(k.stacked ? 3 : 4, 10), const_cast<QAbstractSeries*>(series));
        const QRectF over(peak.x() - 10, peak.y() + 3, 20, 15);
        EXPECT_GT(chart.manager()->pointsWithin(over), 0) << k.name;
        EXPECT_EQ(chart.manager()->pointsWithin(QRectF(chart.plotArea().left() + 1, chart.plotArea().top() + 1, 5, 5)), 0) << k.name;
    }
}

TEST(ChartKindsTest, ABoxIsNamedByItsLabelWhateverItsLegendText) {
    // a control's empty legend text leaves the box its label
    GraphPtr g = fixtureGraph({2, 2});
    const char* names[] = {"n01", "n02"};
    for (int k = 0; k < 2; ++k) {
        qwtCurve& c = g->curves[k];
        std::free(c.x.values);
        c.stringLabelsX = 1;
        c.x.labels = static_cast<char**>(std::calloc(1, sizeof(char*)));
        c.x.labels[0] = GraphicsUtil::duplicateText(names[k], 4);
        c.xLength = 1;
    }
    fixtureText(g->curves[1].legText, sizeof g->curves[1].legText, "n02");
    OVChart chart;
    chart.manager()->loadGraph(g.get());
    auto* x = qobject_cast<QBarCategoryAxis*>(axisAt(chart, Qt::AlignBottom));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->categories(), QStringList({"n01", "n02"}));
}

TEST(ChartKindsTest, HistogramBinsTouchOverRoundNumbersFromZero) {
    // 50 bins over -4.5 to 4.5: one stepped band over the bin edges, counts from 0
    std::vector<double> edges = range(-4.5, 4.5, 9.0 / 50), centres, counts;
    for (size_t i = 0; i + 1 < edges.size(); ++i) centres.push_back((edges[i] + edges[i + 1]) / 2), counts.push_back(double(i % 7) * 100);
    OVChart chart;
    GraphPtr g = curveGraph(11, centres, counts, {}, edges);
    chart.manager()->loadGraph(g.get());
    const auto areas = seriesOf<QAreaSeries>(chart);
    ASSERT_EQ(areas.size(), 1);
    EXPECT_EQ(areas[0]->upperSeries()->count(), 100);
    EXPECT_EQ(areas[0]->upperSeries()->at(1).x(), areas[0]->upperSeries()->at(2).x()); // no gap between bins
    EXPECT_EQ(valueRange(axisAt(chart, Qt::AlignLeft)).first, 0);
    auto* x = qobject_cast<QCategoryAxis*>(axisAt(chart, Qt::AlignBottom));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->categoriesLabels(), QStringList({"-6", "-4", "-2", "0", "2", "4", "6"}));
}

// A contour graph over a 5 x 5 grid of a cone from -1.3 at the corners to 10 at the centre,
// with the grid's z values changed by edit.
GraphPtr coneGraph(const std::function<void(std::vector<double>&)>& edit = {}) {
    GraphPtr g = fixtureGraph({3});
    qwtCurve& c = g->curves[0];
    setValues(c.x.values, c.xLength, {0, 1, 2, 3, 4});
    setValues(c.y.values, c.yLength, {0, 1, 2, 3, 4});
    std::vector<double> z;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) z.push_back(10 - std::hypot(i - 2, j - 2) * 4);
    if (edit) edit(z);
    setValues(c.z, c.zLength, z);
    return g;
}

TEST(ChartKindsTest, AnAddedHistogramLetsTheFirstShowThrough) {
    // plothist then plotaddhist: the second band is translucent, the first keeps its opacity
    GraphPtr g = fixtureGraph({11, 11});
    for (int k = 0; k < 2; ++k) {
        qwtCurve& c = g->curves[k];
        setValues(c.x.values, c.xLength, {0.5 + k, 1.5 + k});
        setValues(c.y.values, c.yLength, {3, 4});
        setValues(c.v, c.vLength, {0.0 + k, 1.0 + k, 2.0 + k});
        c.fillOpacity = 100;
    }
    OVChart chart;
    chart.manager()->loadGraph(g.get());
    const auto areas = seriesOf<QAreaSeries>(chart);
    ASSERT_EQ(areas.size(), 2);
    EXPECT_EQ(areas[0]->brush().color().alpha(), 255);
    EXPECT_LT(areas[1]->brush().color().alpha(), 200);
}

TEST(ChartKindsTest, ContourLevelsSpreadOverThePalette) {
    GraphPtr g = coneGraph();
    std::vector<double> levels = range(1, 9);
    g->zLevels = fixtureValues(levels);
    g->zLevelCount = int(levels.size());
    OVChart chart;
    chart.manager()->loadGraph(g.get());
    QList<QColor> colours;
    for (QLineSeries* s : seriesOf<QLineSeries>(chart))
        if (colours.isEmpty() || colours.last() != s->pen().color()) colours << s->pen().color();
    const QStringList& viridis = GraphPreferencesData::VIRIDIS_COLOR_MAP;
    ASSERT_GE(colours.size(), 2);
    EXPECT_EQ(colours.first(), QColor(viridis.first()));
    EXPECT_EQ(colours.last(), QColor(viridis.last())); // the innermost ring the palette's far end
    EXPECT_EQ(QSet<QRgb>({colours[0].rgb(), colours[1].rgb(), colours.last().rgb()}).size(), 3);
}

TEST(ChartKindsTest, AutomaticContourLevelsAreRoundOverTheFiniteValues) {
    // a record with a level count and no values: round levels inside the finite z, an Inf and a
    // NaN left out as in lines, each level in the key
    GraphPtr g = coneGraph([](std::vector<double>& z) {
        z[0] = INFINITY;
        z[4] = NaN;
    });
    g->zLevelCount = 10;
    OVChart chart;
    chart.manager()->loadGraph(g.get());
    QStringList names;
    for (QLineSeries* s : seriesOf<QLineSeries>(chart))
        if (!names.contains(s->name())) names << s->name();
    EXPECT_EQ(names, QStringList({"0", "2", "4", "6", "8"}));
}

TEST(ChartKindsTest, AutomaticTicksAreRoundAndTheRecordsRangeIsKept) {
    struct Case {
        double lo, hi;
        QStringList labels;
        QString offset = QString();
    } const cases[] = {
        {-2.3, 102.1, {"-20", "0", "20", "40", "60", "80", "100", "120"}},
        {0, 10, {"0", "2", "4", "6", "8", "10"}},
        {-0.3, 0.3, {"-0.3", "-0.2", "-0.1", "0.0", "0.1", "0.2", "0.3"}},
        {0.0012, 0.0049, {"0.001", "0.002", "0.003", "0.004", "0.005"}},
        {0, 500000, {"0", "100000", "200000", "300000", "400000", "500000"}},
        // beyond about six digits: scientific labels on the same round steps
        {0, 2e13, {"0", "5e12", "1e13", "1.5e13", "2e13"}},
        {0, 1e10, {"0", "2e9", "4e9", "6e9", "8e9", "1e10"}},
        {-2.5e7, 2.5e7, {"-3e7", "-2e7", "-1e7", "0", "1e7", "2e7", "3e7"}},
        {0, 1e-8, {"0", "2e-9", "4e-9", "6e-9", "8e-9", "1e-8"}},
        {1e301, 3e301, {"1e301", "1.5e301", "2e301", "2.5e301", "3e301"}},
        // ticks that differ only after six digits: from an offset
        {1.000001e6, 1.000005e6, {"1", "2", "3", "4", "5"}, "+1e6"},
        {1.23455e8, 1.2345501e8, {"0", "2", "4", "6", "8", "10"}, "+1.23455e8"},
        {-1.0000000001, -1.00000000002, {"-1e-10", "-8e-11", "-6e-11", "-4e-11", "-2e-11"}, "-1"},
        // the roundest offset near the values, not one of their digits above them all
        {-5 + 1e-11, -5 + 2e-10, {"0", "5e-11", "1e-10", "1.5e-10", "2e-10"}, "-5"},
    };
    for (const Case& k : cases) {
        const AxisTicks t = axisValueTicks(k.lo, k.hi, true);
        EXPECT_EQ(t.labels, k.labels) << k.lo << " " << k.hi;
        EXPECT_EQ(t.offsetText, k.offset) << k.lo << " " << k.hi;
        EXPECT_EQ(t.min, t.values.first());
        EXPECT_EQ(t.max, t.values.last());
    }
    EXPECT_EQ(axisTickText(-1e-17, 2), "0.00");
    // a range the record sets is shown as it is
    OVChart chart;
    GraphPtr g = curveGraph(8, range(1, 10), range(1, 10));
    g->yAxis[0].rangeMin = -0.7;
    g->yAxis[0].rangeMax = 13.3;
    chart.manager()->loadGraph(g.get());
    EXPECT_EQ(valueRange(axisAt(chart, Qt::AlignLeft)), std::make_pair(-0.7, 13.3));
    EXPECT_EQ(valueRange(axisAt(chart, Qt::AlignBottom)), std::make_pair(0.0, 10.0));
}

TEST(ChartKindsTest, DateTicksFallOnCalendarSteps) {
    const auto ms = [](int y, int m, int d) { return double(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch()); };
    struct Case {
        const char* name;
        double lo, hi;
        QString first, second;
    } const cases[] = {
        {"years", ms(1999, 1, 1), ms(2010, 1, 1), "1998", "2000"},
        {"quarters", ms(1999, 1, 1), ms(2000, 6, 1), "1999 Q1", "1999 Q2"},
        {"months", ms(1999, 2, 1), ms(1999, 7, 15), "Feb 1999", "Mar"},
        {"days", ms(1999, 2, 1), ms(1999, 2, 6), "Feb 01<br>1999", "Feb 02"},
        {"hours", ms(1999, 2, 1) + 3.6e6 * 3, ms(1999, 2, 1) + 3.6e6 * 20, "03:00<br>Feb 01<br>1999", "06:00"},
        {"hours over midnight", ms(1999, 2, 1) + 3.6e6 * 17, ms(1999, 2, 2) + 3.6e6 * 6, "16:00<br>Feb 01<br>1999", "18:00"},
        {"minutes", ms(1999, 2, 1) + 6e4 * 3, ms(1999, 2, 1) + 6e4 * 9, "00:03<br>Feb 01<br>1999", "00:04"},
        {"seconds", ms(1999, 2, 1) + 1e3 * 10, ms(1999, 2, 1) + 1e3 * 40, "00:00:10<br>Feb 01<br>1999", "00:00:15"},
    };
    for (const Case& k : cases) {
        const AxisTicks t = axisCalendarTicks(k.lo, k.hi, true);
        ASSERT_GE(t.labels.size(), 3) << k.name;
        EXPECT_EQ(t.labels[0], k.first) << k.name;
        EXPECT_EQ(t.labels[1], k.second) << k.name;
        EXPECT_LE(t.min, k.lo) << k.name;
        EXPECT_GE(t.max, k.hi) << k.name;
        if (std::string(k.name) == "minutes" || std::string(k.name) == "seconds") {
            // on whole steps of the unit: a minute, five seconds
            const qint64 unit = k.name[0] == 'm' ? 60000 : 5000;
            for (double v : t.values) EXPECT_EQ(qint64(v) % unit, 0) << k.name;
            continue;
        }
        if (std::string(k.name).rfind("hours", 0) == 0) {
            // the date again where the day changes, at midnight without a time
            EXPECT_EQ(t.labels.contains("Feb 02"), k.hi > ms(1999, 2, 2)) << k.name;
            continue;
        }
        for (double v : t.values) {
            const QDateTime d = QDateTime::fromMSecsSinceEpoch(qint64(v), Qt::UTC);
            EXPECT_EQ(d.time(), QTime(0, 0)) << k.name; // midnight, on the step's own day
            if (std::string(k.name) != "days") { EXPECT_EQ(d.date().day(), 1) << k.name; }
        }
    }
}

TEST(ChartKindsTest, LongLinesAreReducedPerColumnKeepingEveryExtreme) {
    const int n = 200000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) x[i] = i, y[i] = std::sin(i * 0.01) + (i == 123457 ? 5 : 0);
    ShownChart shown;
        OVChart& chart = *shown.chart;
    GraphPtr g = curveGraph(8, x, y);
    chart.manager()->loadGraph(g.get());
    const auto lines = seriesOf<QLineSeries>(chart);
    ASSERT_EQ(lines.size(), 1);
    const QVector<QPointF> drawn = lines[0]->pointsVector();
    EXPECT_LT(drawn.size(), n / 4);
    EXPECT_EQ(drawn.first(), QPointF(0, 0));
    EXPECT_EQ(drawn.last().x(), n - 1);
    EXPECT_TRUE(drawn.contains(QPointF(123457, y[123457]))); // the spike survives
    EXPECT_EQ(chart.manager()->range(Qt::AlignBottom).max.value, n - 1);
    // zoomed in, the line is drawn from the record's data again: every point in view and one beyond
    axisAt(chart, Qt::AlignBottom)->setRange(1000, 1100);
    const QVector<QPointF> zoomed = lines[0]->pointsVector();
    ASSERT_EQ(zoomed.size(), 103);
    EXPECT_EQ(zoomed.first(), QPointF(999, y[999]));
    EXPECT_EQ(zoomed.last(), QPointF(1101, y[1101]));
    axisAt(chart, Qt::AlignBottom)->setRange(0, n - 1);
    EXPECT_EQ(lines[0]->pointsVector(), drawn);
    // the picture is the same as of the whole line
    QVector<QPointF> all;
    for (int i = 0; i < n; ++i) all << QPointF(x[i], y[i]);
    const QImage reduced = shown.image();
    lines[0]->replace(all);
    const QImage whole = shown.image();
    // a record without a face is drawn in the application's face, not whatever an empty face matches
    EXPECT_EQ(QFontInfo(axisAt(chart, Qt::AlignBottom)->labelsFont()).family(), QFontInfo(QFont()).family());
    // the same pixels covered; anti-aliased edges may differ in shade where many segments overlap
    const auto covered = [](QRgb p) { return qGray(p) < 200; };
    int differ = 0, drawnPixels = 0;
    for (int yy = 0; yy < reduced.height(); ++yy)
        for (int xx = 0; xx < reduced.width(); ++xx) {
            differ += covered(reduced.pixel(xx, yy)) != covered(whole.pixel(xx, yy));
            drawnPixels += covered(whole.pixel(xx, yy));
        }
    EXPECT_GT(drawnPixels, 2000);
    EXPECT_LT(differ, drawnPixels / 100);
}

// An xy line x = y over 1..12 and, after it, a reference curve of type at values in red.
GraphPtr referenceGraph(int type, const std::vector<double>& values, int lineType = 8) {
    GraphPtr r = fixtureGraph({lineType, type}, 12);
    r->curves[0].lineStyle = 1;
    r->curves[0].lineThickness = 2;
    qwtCurve& c = r->curves[1];
    const bool atX = type == 27 || type == 29;
    std::free(c.x.values);
    std::free(c.y.values);
    c.x.values = c.y.values = nullptr;
    c.xLength = c.yLength = 0;
    setValues(atX ? c.x.values : c.y.values, atX ? c.xLength : c.yLength, values);
    fixtureText(c.lineColor, sizeof c.lineColor, "#ff0000");
    fixtureText(c.fillColor, sizeof c.fillColor, "#ff0000");
    c.lineThickness = 2;
    c.lineStyle = 1;
    c.barWidth = 0.5;
    r->xAxis[0].show = r->yAxis[0].show = 2;
    return r;
}

QList<ReferenceItem*> referencesOf(QChart& chart) {
    QList<ReferenceItem*> items;
    for (QGraphicsItem* child : chart.childItems())
        if (auto* e = dynamic_cast<ReferenceItem*>(child)) items << e;
    return items;
}

TEST(ChartKindsTest, ReferenceLinesAndBandsCrossTheWholePlotAreaAtTheirValues) {
    const QColor red("#ff0000");
    struct Case {
        const char* name;
        int type;
        std::vector<double> values;
        bool atX;
        double halfWidth;
    } const cases[] = {
        {"vertical line", 29, {6}, true, 0},
        {"horizontal lines", 30, {3, 9}, false, 0},
        {"vertical band", 27, {4}, true, 0.25},
        {"horizontal band", 28, {5}, false, 0.25},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ShownChart shown;
        OVChart& chart = *shown.chart;
        GraphPtr g = referenceGraph(k.type, k.values);
        chart.manager()->loadGraph(g.get());
        const QImage image = shown.image();
        const QList<ReferenceItem*> items = referencesOf(chart);
        ASSERT_EQ(items.size(), 1);
        ASSERT_EQ(items[0]->marks().size(), int(k.values.size()));
        const QRectF area = chart.plotArea();
        QAbstractSeries* line = chart.series().first();
        for (int i = 0; i < int(k.values.size()); ++i) {
            const double v = k.values[i];
            const QRectF r = items[0]->markRect(i);
            const QPointF lo = chart.mapToPosition(k.atX ? QPointF(v - k.halfWidth, 1) : QPointF(1, v - k.halfWidth), line);
            const QPointF hi = chart.mapToPosition(k.atX ? QPointF(v + k.halfWidth, 1) : QPointF(1, v + k.halfWidth), line);
            if (k.atX) {
                EXPECT_NEAR(r.left(), lo.x(), 0.5);
                EXPECT_NEAR(r.right(), hi.x(), 0.5);
                EXPECT_EQ(r.top(), area.top());
                EXPECT_EQ(r.bottom(), area.bottom());
                // drawn in its colour over the whole height (the data line crosses it once)
                EXPECT_GT(columnPixels(image, int((lo.x() + hi.x()) / 2) /* the pixel the line's centre is in */, red, int(area.top()) + 1, int(area.bottom()) - 1),
                          0.9 * area.height());
            } else {
                EXPECT_NEAR(r.bottom(), lo.y(), 0.5);
                EXPECT_NEAR(r.top(), hi.y(), 0.5);
                EXPECT_EQ(r.left(), area.left());
                EXPECT_EQ(r.right(), area.right());
                const int row = int((lo.y() + hi.y()) / 2);
                int n = 0;
                for (int x = int(area.left()) + 1; x < int(area.right()); ++x) {
                    const QColor c = image.pixelColor(x, row);
                    n += std::abs(c.red() - red.red()) + std::abs(c.green() - red.green()) + std::abs(c.blue() - red.blue()) < 60;
                }
                EXPECT_GT(n, 0.9 * area.width());
            }
        }
    }
}

TEST(ChartKindsTest, ReferenceMarksWidenOnlyTheirAxisAndFollowZoom) {
    ShownChart shown;
    OVChart& chart = *shown.chart;
    GraphPtr g = referenceGraph(29, {20, NaN});
    fixtureText(g->curves[1].legText, sizeof g->curves[1].legText, "limit");
    chart.manager()->loadGraph(g.get());
    shown.image();
    ASSERT_EQ(referencesOf(chart).size(), 1);
    ReferenceItem* item = referencesOf(chart).first();
    EXPECT_EQ(item->marks().size(), 1); // the missing value has no line
    EXPECT_GE(valueRange(axisAt(chart, Qt::AlignBottom)).second, 20);
    EXPECT_LE(valueRange(axisAt(chart, Qt::AlignLeft)).second, 14);
    axisAt(chart, Qt::AlignBottom)->setRange(0, 40);
    const QRectF area = chart.plotArea();
    EXPECT_NEAR(item->markRect(0).left(), area.left() + area.width() / 2, 0.5);
    // a mark has no legend marker: its text alone shows no legend
    EXPECT_FALSE(chart.manager()->hasLegendEntries());
}

TEST(ChartKindsTest, ReferenceMarksOnLogAndCategoryAxesSitAtTheirValue) {
    // a log axis places 100 at its logarithm and leaves out what is not positive; bars count
    // categories from 1
    struct Case {
        const char* name;
        int lineType;
        std::vector<double> values;
        double at; // in the axis' coordinates
    } const cases[] = {{"log", 14, {100, 0, -1}, 2}, {"bars", 1, {2}, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OVChart chart;
        GraphPtr g = referenceGraph(29, k.values, k.lineType);
        chart.manager()->loadGraph(g.get());
        ASSERT_EQ(referencesOf(chart).size(), 1);
        const auto& marks = referencesOf(chart).first()->marks();
        ASSERT_EQ(marks.size(), 1);
        EXPECT_DOUBLE_EQ(marks[0].from, k.at);
    }
}

TEST(ChartKindsTest, AFlatGridIsDrawnAsCellsColouredByTheirValueWithAKey) {
    // a 3 x 3 grid: the lowest cell in the palette's first colour, the highest in its last, a
    // missing cell left as background
    GraphPtr g = fixtureGraph({25});
    qwtCurve& c = g->curves[0];
    setValues(c.x.values, c.xLength, {1, 2, 3});
    setValues(c.y.values, c.yLength, {10, 20, 30});
    setValues(c.z, c.zLength, {0, 1, 2, 3, 4, 5, 6, NaN, 8});
    PqgWidget widget;
    widget.loadGraph(g.get());
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        widget.render(&painter, QRectF(0, 0, 400, 300));
    }
    EXPECT_EQ(widget.dataBounds(), QRectF(QPointF(0.5, 5), QPointF(3.5, 35)));
    const QRectF plot = widget.plotRect(QRectF(0, 0, 400, 300));
    const auto cellCentre = [&](int column, int row) {
        return QPoint(int(plot.left() + (column + 0.5) / 3 * plot.width()), int(plot.bottom() - (row + 0.5) / 3 * plot.height()));
    };
    const QStringList& viridis = GraphPreferencesData::VIRIDIS_COLOR_MAP;
    EXPECT_EQ(image.pixelColor(cellCentre(0, 0)), QColor(viridis.first()));
    EXPECT_EQ(image.pixelColor(cellCentre(2, 2)), QColor(viridis.last()));
    EXPECT_EQ(image.pixelColor(cellCentre(1, 2)), QColor(Qt::white));
    // the key right of the grid runs from the first colour at the bottom to the last at the top
    const int keyX = int(plot.right()) + 14;
    const QColor keyTop = image.pixelColor(keyX, int(plot.top()) + 2), keyBottom = image.pixelColor(keyX, int(plot.bottom()) - 2);
    EXPECT_GT(qGray(keyTop.rgb()), 150);   // yellow
    EXPECT_LT(qGray(keyBottom.rgb()), 60); // dark purple
}

} // namespace
