// The container's output offscreen: export sizes by unit and dpi, the suffix messages, files that
// a failed write leaves as they were, transparent backgrounds, stacking, the clipboard, a PNG
// compared structurally with its scene, the legend off the data in a picture and in a graph file
// opened at another size, and a confirmed print that prints once.
// Not the dialogs' controls (exportdialogs_test.cpp).
#include "container/graphicscontainer.h"
#include "graphfixture.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "windows/gfxwindowcharts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr double MM_PER_POINT = 25.4 / 72;
constexpr double POINT_MM = 0.36; // the page box is written in whole points

// A 640 x 480 container with one XY graph whose layout fills the scene: a red line, both axes
// shown, legend text "series".
std::unique_ptr<GraphicsContainer> graphContainer(double layoutWidth = 1) {
    auto c = std::make_unique<GraphicsContainer>();
    c->resize(640, 480);
    GraphPtr g = fixtureGraph({8});
    g->layoutWidth = layoutWidth;
    g->layoutHeight = 1;
    fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "series");
    fixtureText(g->bgColor, sizeof g->bgColor, "#ffffff");
    fixtureText(g->curves[0].lineColor, sizeof g->curves[0].lineColor, "#ff0000");
    g->curves[0].lineThickness = 3;
    g->curves[0].lineStyle = 1;
    g->xAxis[0].show = g->yAxis[0].show = 2; // "Always"
    c->addGraph(g.get());
    return c;
}

QByteArray slurp(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page of a one-page PDF in millimetres, from its "/MediaBox [0 0 w h]".
QSizeF pdfPageMillimetres(const QString& name) {
    const QByteArray pdf = slurp(name);
    const int at = pdf.indexOf("/MediaBox [");
    if (at < 0) return QSizeF();
    const QList<QByteArray> box = pdf.mid(at + 11, pdf.indexOf(']', at) - at - 11).simplified().split(' ');
    if (box.size() != 4) return QSizeF();
    return QSizeF(box[2].toDouble() * MM_PER_POINT, box[3].toDouble() * MM_PER_POINT);
}

// Pixels of image inside rect (logical coordinates) that are not fully transparent, or (with a
// valid colour) that have that colour.
int countPixels(const QImage& image, const QRectF& rect, const QColor& colour = QColor()) {
    const QRect r = QRectF(rect.topLeft() * image.devicePixelRatio(), rect.size() * image.devicePixelRatio())
                        .toAlignedRect()
                        .intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += colour.isValid() ? image.pixel(x, y) == colour.rgba() : qAlpha(image.pixel(x, y)) > 0;
    return n;
}

void setTransparentBackground(GraphicsContainer& c) {
    c.view()->applySetting(GfxWindow::SceneBGColor, QString("#00000000"));
}

// A 640 x 480 container with one scatter of 2 x 10^5 points on DENSE_PLACES places: red marks of 4 pixels.
constexpr int DENSE_COLUMNS = 40, DENSE_ROWS = 25, DENSE_PLACES = DENSE_COLUMNS * DENSE_ROWS;
std::unique_ptr<GraphicsContainer> denseScatterContainer() {
    constexpr int n = 200000;
    auto c = std::make_unique<GraphicsContainer>();
    c->resize(640, 480);
    GraphPtr g = fixtureGraph({13}, n);
    qwtCurve& curve = g->curves[0];
    for (int i = 0; i < n; ++i) curve.x.values[i] = i % DENSE_COLUMNS, curve.y.values[i] = (i / DENSE_COLUMNS) % DENSE_ROWS;
    g->layoutWidth = g->layoutHeight = 1;
    fixtureText(curve.lineColor, sizeof curve.lineColor, "#ff0000");
    curve.lineStyle = 1;
    curve.symbolSize = 4;
    c->addGraph(g.get());
    return c;
}

class GraphRenderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(GraphRenderTest, ImageSizesByUnitAndResolution) {
    auto c = graphContainer();
    struct Case {
        const char* name;
        double width, height;
        int unit, dpi;
        QSize pixels;
    } const cases[] = {{"10 x 5 cm at 100 dpi", 10, 5, 0, 100, {394, 197}},
                       {"800 x 600 pixels without a dpi", 800, 600, 3, 0, {800, 600}},
                       {"10 x 5 cm without a dpi: 96, whatever the screen", 10, 5, 0, 0, {378, 189}},
                       {"inches", 4, 3, 2, 50, {200, 150}},
                       {"an unknown unit is centimetres", 2.54, 2.54, 7, 100, {100, 100}},
                       {"width 0: the scene", 0, 10, 0, 100, {640, 480}}};
    for (const Case& k : cases) {
        const QString name = path("sized.png");
        ASSERT_EQ(c->saveToFile(name, k.width, k.height, k.unit, k.dpi), "") << k.name;
        EXPECT_EQ(QImage(name).size(), k.pixels) << k.name;
    }
}

TEST_F(GraphRenderTest, PdfPagesInMillimetres) {
    auto c = graphContainer();
    const double defaultDpi = 96; // without a dpi
    struct Case {
        double width, height;
        int unit, dpi;
        QSizeF millimetres;
    } const cases[] = {{10, 5, 0, 100, {100, 50}}, {800, 600, 3, 0, {800 * 25.4 / defaultDpi, 600 * 25.4 / defaultDpi}}};
    for (const Case& k : cases) {
        const QString name = path("page.pdf");
        ASSERT_EQ(c->saveToFile(name, k.width, k.height, k.unit, k.dpi), "");
        const QSizeF page = pdfPageMillimetres(name);
        EXPECT_NEAR(page.width(), k.millimetres.width(), POINT_MM) << k.width;
        EXPECT_NEAR(page.height(), k.millimetres.height(), POINT_MM) << k.height;
    }
    ASSERT_EQ(c->saveToFile(path("g.svg"), 8, 6, 2, 100), "");
    EXPECT_TRUE(slurp(path("g.svg")).contains("viewBox=\"0 0 800 600\""));
}

TEST_F(GraphRenderTest, SuffixesAndTheEmptyContainer) {
    auto c = graphContainer();
    struct Case {
        const char* file;
        const char* message; // null: the open failure's text
        bool written;
    } const cases[] = {{"graph.xyz", "Unable to save file with extension: xyz", false},
                       {"graph", "Unable to save file with extension: ", false},
                       {"GRAPH.PNG", "", true},
                       {"missing/graph.pdf", nullptr, false}};
    for (const Case& k : cases) {
        const QString name = path(k.file);
        const QString expected =
            k.message ? QString(k.message)
                      : QString("Can't open file '%1' for writing: the folder '%2' does not exist").arg(name, path("missing"));
        EXPECT_EQ(c->saveToFile(name, 4, 3, 2, 100), expected) << k.file;
        EXPECT_EQ(QFile::exists(name), k.written) << k.file;
    }
    EXPECT_EQ(QImageReader(path("GRAPH.PNG")).format(), "png");
    GraphicsContainer empty;
    EXPECT_EQ(empty.saveToFile(path("empty.png"), 4, 3, 2, 100), "");
    EXPECT_FALSE(QFile::exists(path("empty.png")));
    EXPECT_TRUE(empty.renderImage().isNull());
}

TEST_F(GraphRenderTest, AFullDiskKeepsTheOldFile) {
    auto c = graphContainer();
    for (const char* file : {"full.png", "full.pdf", "full.svg"}) {
        const QString name = path(file);
        {
            QFile old(name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved;
        lim.rlim_cur = 512; // the disk fills up early in the file
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
        const QString error = c->saveToFile(name, 8, 6, 2, 100);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, "Can't write file '" + name + "': File too large") << file;
        EXPECT_EQ(slurp(name), "old") << file;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{file}) << "no temporary file stays";
        QFile::remove(name);
    }
}

TEST_F(GraphRenderTest, APngOfGraphLegendAndTextBoxMatchesItsScene) {
    auto c = graphContainer(0.6);
    setTransparentBackground(*c);
    OVGraphicsScene* scene = c->view()->scene();
    auto* note = new OVGraphTextItem;
    note->setHtml("Note");
    note->setBGColor(QColor("#ffff00"));
    note->setOpacity(100);
    OVProxyWidget* text = scene->addGraphicItem(note, OVProxyWidget::TextItem, {0.75, 0.4}, {0.2, 0.1});
    QList<OVProxyWidget*> graphs = c->view()->proxyItems(OVProxyWidget::GraphItem);
    ASSERT_EQ(graphs.size(), 1);
    OVProxyWidget* legend = graphs[0]->legendProxyWidget();
    ASSERT_NE(legend, nullptr);
    c->renderNow();
    ASSERT_EQ(c->saveToFile(path("scene.png"), 0, 0, 0, 0), "");
    const QImage image(path("scene.png"));
    const QRectF sceneRect = scene->sceneRect();
    ASSERT_EQ(image.size(), sceneRect.size().toSize());
    const QRectF graph = graphs[0]->sceneBoundingRect();
    EXPECT_GT(graph.left(), 0) << "the graph keeps a margin";
    EXPECT_EQ(countPixels(image, QRectF(0, 0, graph.left() - 1, sceneRect.height())), 0) << "left margin";
    EXPECT_EQ(countPixels(image, QRectF(graph.right() + 1, 0, text->sceneBoundingRect().left() - graph.right() - 2,
                                         sceneRect.height())),
              0)
        << "between the graph and the text box";
    EXPECT_GT(countPixels(image, graph, QColor("#ff0000")), 0) << "the graph's line";
    for (OVProxyWidget* item : {graphs[0], legend, text}) {
        const QRectF r = item->sceneBoundingRect();
        EXPECT_GT(countPixels(image, r), r.width() * r.height() / 2) << int(item->itemType());
    }
    const QRectF box = text->sceneBoundingRect();
    EXPECT_GT(countPixels(image, box, QColor("#ffff00")), box.width() * box.height() / 4) << "the box's background";
}

TEST_F(GraphRenderTest, EqualStackingValuesPaintInScreenOrder) {
    auto c = graphContainer();
    OVGraphicsScene* scene = c->view()->scene();
    OVProxyWidget* shapes[2];
    const char* colours[2] = {"#ff0000", "#0000ff"};
    for (int i = 0; i < 2; ++i) {
        OVGraphShape* rect = scene->createShape(OVGraphShape::Rectangle);
        rect->setBGColor(QColor(colours[i]));
        rect->setOpacity(100);
        shapes[i] = scene->addGraphicItem(rect, OVProxyWidget::ShapeItem, {0.1 + 0.1 * i, 0.1}, {0.3, 0.3});
        shapes[i]->setZValue(5);
    }
    const QImage image = c->renderImage();
    const QRectF overlap = shapes[0]->sceneBoundingRect().intersected(shapes[1]->sceneBoundingRect());
    ASSERT_FALSE(overlap.isEmpty());
    EXPECT_EQ(QColor(image.pixel(overlap.center().toPoint())).name(), "#0000ff") << "the later item is on top";
    EXPECT_EQ(shapes[0]->widget()->geometry(), shapes[0]->sceneBoundingRect().toRect()) << "its geometry comes back";
}

TEST_F(GraphRenderTest, RenderingNeedsAnActivePainterAndASize) {
    auto c = graphContainer();
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    c->renderGraph(&painter, QSizeF(0, 100));
    painter.end();
    EXPECT_EQ(image.pixel(50, 50), QColor(Qt::green).rgba());
    c->renderGraph(&painter, QSizeF(100, 100)); // inactive: nothing happens
    EXPECT_EQ(image.pixel(50, 50), QColor(Qt::green).rgba());
    const QImage transparent = [&] {
        setTransparentBackground(*c);
        return c->renderImage();
    }();
    EXPECT_EQ(qAlpha(transparent.pixel(1, 1)), 0) << "the background replaces, alpha included";
}

TEST_F(GraphRenderTest, CopyPutsTheSceneSizedImageOnTheClipboard) {
    auto c = graphContainer();
    c->copyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image(QClipboard::Clipboard).size(), QSize(640, 480));
}

// The preview dialog prints through doPrint when the user confirms; print adds no pass of its own.
TEST_F(GraphRenderTest, AConfirmedPrintPrintsOnce) {
    auto c = graphContainer();
    const QString name = path("printed.pdf");
    int passesBeforeClose = -1;
    std::function<void()> confirm = [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) { // the dialog paints its first preview before it runs: look again
            QTimer::singleShot(0, confirm);
            return;
        }
        EXPECT_EQ(preview->printer()->creator(), "ORVEX 25");
        EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(name);
        QObject::connect(preview, &QDialog::finished, [&] {
            passesBeforeClose = QFile::exists(name) ? 1 : 0;
            QFile::remove(name); // a second pass after the dialog would write it again
        });
        preview->findChild<QPrintPreviewWidget*>()->print(); // what confirming in the dialog does
        preview->accept();
    };
    QTimer::singleShot(0, confirm);
    c->print();
    EXPECT_EQ(passesBeforeClose, 1);
    EXPECT_FALSE(QFile::exists(name)) << "no second print job";
}

// Run with QT_SCALE_FACTOR=2 by its own CTest test; skipped on a screen of ratio 1.
TEST_F(GraphRenderTest, HiDpiImagesCarryTheDevicePixelRatio) {
    auto c = graphContainer();
    if (c->devicePixelRatioF() < 2) GTEST_SKIP() << "device pixel ratio 1 here; run with QT_SCALE_FACTOR=2";
    ASSERT_EQ(c->saveToFile(path("hidpi.png"), 400, 300, 3, 96), "");
    EXPECT_EQ(QImage(path("hidpi.png")).size(), QSize(800, 600));
}

} // namespace

// The texts of an SVG's text elements, entities read back, in document order.
QStringList svgTexts(const QByteArray& svg) {
    QStringList out;
    const QRegularExpression element(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto it = element.globalMatch(QString::fromUtf8(svg)); it.hasNext();) {
        QString t = it.next().captured(1);
        t.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
        out << t;
    }
    return out;
}

// The texts of the SVG of one XY graph with both axes shown in a 640 x 480 container, after
// fill has set up the record.
QStringList graphSvgTexts(const QString& name, const std::function<void(qwtGraph&)>& fill) {
    GraphicsContainer c;
    c.resize(640, 480);
    GraphPtr g = fixtureGraph({8});
    g->layoutWidth = g->layoutHeight = 1;
    g->xAxis[0].show = g->yAxis[0].show = 2;
    fill(*g);
    c.addGraph(g.get());
    if (c.saveToFile(name, 640, 480, 3, 0) != "") return {};
    return svgTexts(slurp(name));
}

TEST_F(GraphRenderTest, TitlesLabelsAndLegendEntriesAreDrawnAsTyped) {
    const char* typed[] = {"Effect sizes (p < 0.05, n > 30)", "dose <mg>", "<b>AT&T</b> \"q\"", "x < 1"};
    const QStringList texts = graphSvgTexts(path("typed.svg"), [&](qwtGraph& g) {
        fixtureText(g.title.text, sizeof g.title.text, typed[0]);
        fixtureText(g.xAxis[0].label.text, sizeof g.xAxis[0].label.text, typed[1]);
        fixtureText(g.yAxis[0].label.text, sizeof g.yAxis[0].label.text, typed[2]);
        fixtureText(g.curves[0].legText, sizeof g.curves[0].legText, typed[3]);
    });
    for (const char* t : typed) EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << " in " << texts.join(" | ").toStdString();
}

TEST_F(GraphRenderTest, LargeAndSmallMagnitudesGetScientificTickLabels) {
    // national accounts in the tens of trillions against an x of billionths
    const QStringList texts = graphSvgTexts(path("big.svg"), [](qwtGraph& g) {
        const double x[] = {1e-9, 3e-9, 6e-9, 1e-8}, y[] = {4e12, 1e13, 1.6e13, 2e13};
        std::copy(std::begin(x), std::end(x), g.curves[0].x.values);
        std::copy(std::begin(y), std::end(y), g.curves[0].y.values);
    });
    for (const char* label : {"1e13", "2e13", "4e-9", "1e-8"}) EXPECT_TRUE(texts.contains(label)) << label << " in " << texts.join(" | ").toStdString();
    for (const QString& t : texts) EXPECT_LE(t.size(), 7) << t.toStdString();
}

TEST_F(GraphRenderTest, AResolutionDrawsFinerNotLargerAndTheImageDeclaresIt) {
    // 4 x 3 inches at 100 and at 300 dpi: the same picture, its red line three times as wide and
    // long, so nine times the red pixels (a larger canvas at 100-dpi sizes gives three times)
    auto c = graphContainer();
    int red[2] = {};
    const int dpis[2] = {100, 300};
    for (int k = 0; k < 2; ++k) {
        const QString name = path(QStringLiteral("print%1.png").arg(dpis[k]));
        ASSERT_EQ(c->saveToFile(name, 4, 3, 2, dpis[k]), "");
        const QImage image(name);
        ASSERT_EQ(image.size(), QSize(400, 300) * (dpis[k] / 100));
        EXPECT_NEAR(image.dotsPerMeterX() / 39.37, dpis[k], 1);
        EXPECT_NEAR(image.dotsPerMeterY() / 39.37, dpis[k], 1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y); // red, or nearly where the line is smoothed
                red[k] += p.red() > 200 && p.green() < 100 && p.blue() < 100;
            }
    }
    ASSERT_GT(red[0], 100);
    EXPECT_NEAR(double(red[1]) / red[0], 9, 2);
}

TEST_F(GraphRenderTest, ADenseScatterIsSavedAsItsMergedMarksInEveryFormat) {
    // one mark per place in the SVG and the PDF, each place marked in the PNG
    auto c = denseScatterContainer();
    for (const char* suffix : {"png", "svg", "pdf"})
        ASSERT_EQ(c->saveToFile(path(QStringLiteral("dense.%1").arg(suffix)), 640, 480, 3, 0), "") << suffix;
    const QByteArray svg = slurp(path("dense.svg"));
    EXPECT_EQ(svg.count("<circle") + svg.count("<ellipse"), DENSE_PLACES);
    EXPECT_TRUE(svg.trimmed().endsWith("</svg>"));
    const QByteArray pdf = slurp(path("dense.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_LT(pdf.size(), 200 * DENSE_PLACES); // a few hundred bytes a mark, not one per point
    const QImage png(path("dense.png"));
    ASSERT_EQ(png.size(), QSize(640, 480) * c->devicePixelRatioF());
    EXPECT_GT(countPixels(png, png.rect(), Qt::red), DENSE_PLACES * 4);
}

TEST_F(GraphRenderTest, ADenseScatterAtPixelRatioTwoIsMarkedWhereItIsAtOne) {
    // each red pixel of one picture has red within a pixel (of the picture at ratio 1) in the other:
    // the marks keep their places and are twice the size
    auto c = denseScatterContainer();
    QImage images[2];
    for (int ratio = 1; ratio <= 2; ++ratio) {
        QImage& image = images[ratio - 1];
        image = QImage(QSize(640, 480) * ratio, QImage::Format_ARGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        c->renderGraph(&painter, QSizeF(640, 480));
    }
    const auto red = [&](int ratio, int x, int y) {
        const QImage& image = images[ratio - 1];
        return image.valid(x, y) && image.pixel(x, y) == QColor(Qt::red).rgba();
    };
    int marked[2] = {}, unmatched[2] = {};
    for (int ratio = 1; ratio <= 2; ++ratio)
        for (int y = 0; y < 480 * ratio; ++y)
            for (int x = 0; x < 640 * ratio; ++x) {
                if (!red(ratio, x, y)) continue;
                ++marked[ratio - 1];
                const int other = 3 - ratio, lx = x / ratio, ly = y / ratio; // the logical pixel
                bool near = false;
                for (int dy = -other; dy <= other && !near; ++dy)
                    for (int dx = -other; dx <= other && !near; ++dx) near = red(other, lx * other + dx, ly * other + dy);
                unmatched[ratio - 1] += !near;
            }
    EXPECT_GT(marked[0], DENSE_PLACES * 4);
    EXPECT_GT(marked[1], marked[0] * 3); // marks of twice the size
    // the marks cut at the plot area's edge may differ by a row where that edge falls mid-pixel
    EXPECT_LT(unmatched[0], marked[0] / 20);
    EXPECT_LT(unmatched[1], marked[1] / 20);
}

TEST_F(GraphRenderTest, DateTickLabelsAreShortAndNeverCut) {
    // two weeks of hours and sixty days, in the interpreter's days since year one
    constexpr double MARCH_2024 = 738945; // 2024-03-01
    struct Case {
        const char* name;
        int points;
        double perDay;
    } const cases[] = {{"hours", 24 * 14, 24}, {"days", 60, 1}};
    for (const Case& k : cases) {
        const QStringList texts = graphSvgTexts(path("dates.svg"), [&](qwtGraph& g) {
            qwtCurve& c = g.curves[0];
            c.graphType = 24;
            c.timeSeriesUnit = 1;
            std::vector<double> x, y;
            for (int i = 0; i < k.points; ++i) x.push_back(MARCH_2024 + i / k.perDay), y.push_back(std::sin(i / 10.0));
            std::free(c.x.values);
            std::free(c.y.values);
            c.x.values = fixtureValues(x);
            c.y.values = fixtureValues(y);
            c.xLength = c.yLength = k.points;
        });
        int dates = 0;
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains("...")) << k.name << ": " << t.toStdString();
            dates += t.startsWith("Mar") || t.startsWith("Apr");
        }
        EXPECT_GE(dates, 2) << k.name << ": " << texts.join(" | ").toStdString();
    }
}

TEST_F(GraphRenderTest, SmallLayoutCellsKeepTheirPlotAreasAndWholeTickLabels) {
    // grids at 640 x 480, each graph with an axis to 1000 and a legend without entries
    struct Case {
        int rows, cols;
    } const cases[] = {{10, 10}, {8, 8}, {1, 12}};
    for (const Case& k : cases) {
        const QString name = QStringLiteral("%1 x %2").arg(k.rows).arg(k.cols);
        GraphicsContainer c;
        c.resize(640, 480);
        for (int i = 0; i < k.rows * k.cols; ++i) {
            GraphPtr g = fixtureGraph({8});
            for (int j = 0; j < g->curves[0].yLength; ++j) g->curves[0].y.values[j] *= 250;
            g->curves[0].lineStyle = 1;
            g->curves[0].lineThickness = 2;
            g->subPlotType = 1;
            g->layoutX = double(i % k.cols) / k.cols;
            g->layoutY = double(i / k.cols) / k.rows;
            g->layoutWidth = 1.0 / k.cols;
            g->layoutHeight = 1.0 / k.rows;
            g->xAxis[0].show = g->yAxis[0].show = 2;
            c.addGraph(g.get());
        }
        const QList<OVProxyWidget*> graphs = c.view()->proxyItems(OVProxyWidget::GraphItem);
        ASSERT_EQ(graphs.size(), k.rows * k.cols) << name.toStdString();
        ASSERT_EQ(c.saveToFile(path("grid.svg"), 640, 480, 3, 0), "");
        const QStringList texts = svgTexts(slurp(path("grid.svg")));
        const QSizeF cell(640.0 / k.cols, 480.0 / k.rows);
        for (OVProxyWidget* p : graphs) {
            auto* window = qobject_cast<GfxWindow2D*>(p->widget());
            ASSERT_NE(window, nullptr);
            const std::string at = QStringLiteral("%1: cell %2").arg(name).arg(graphs.indexOf(p)).toStdString();
            EXPECT_LE(p->sceneBoundingRect().width(), cell.width() + 1) << at << " stays inside its cell";
            EXPECT_LE(p->sceneBoundingRect().height(), cell.height() + 1) << at;
            const QRectF area = window->chart()->graphArea();
            EXPECT_GE(area.width(), cell.width() / 2) << at;
            EXPECT_GE(area.height(), cell.height() / 2) << at;
        }
        int labels = 0;
        for (const QString& t : texts) {
            EXPECT_FALSE(t.contains("...") || t.contains(QChar(0x2026))) << name.toStdString() << ": " << t.toStdString();
            labels += t == "1000";
        }
        EXPECT_GE(labels, k.rows * k.cols) << name.toStdString() << ": every graph labels its top tick";
    }
}

// The rectangle of the legend's green border in image (smoothed where the picture is scaled),
// empty when there is none.
QRect greenBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.green() > 200 && p.green() - p.red() > 80 && p.green() - p.blue() > 80) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// A white graph whose legend is white with a pure green border, opaque or clear (greenBox finds it).
void greenBorderedLegend(qwtGraph& g, bool clear) {
    fixtureText(g.bgColor, sizeof g.bgColor, "#ffffff");
    fixtureText(g.legendBgColor, sizeof g.legendBgColor, "#ffffff");
    fixtureText(g.legendBorder.color, sizeof g.legendBorder.color, "#00ff00");
    g.legendBorder.width = 1;
    g.legendBorder.style = 1;
    g.legendOpacity = clear ? 0 : 100;
}

// The pixels inside box where the pictures with the legend opaque and clear differ: data under it.
int pixelsUnder(const QImage& opaque, const QImage& clear, const QRect& box) {
    int under = 0;
    for (int y = box.top() + 2; y < box.bottom() - 1; ++y)
        for (int x = box.left() + 2; x < box.right() - 1; ++x) under += opaque.pixel(x, y) != clear.pixel(x, y);
    return under;
}

TEST_F(GraphRenderTest, TheLegendLiesWholeInThePictureAndOffTheData) {
    // three waves over x = 1..20 that leave no corner of the plot free, in a scene of the size a
    // console program's offscreen graphs have or a small canvas, saved at another size; the
    // legend's border is pure green, and the data under it shows where its background is clear
    struct Case {
        const char* name;
        QSize scene, picture;
        double vertical, horizontal, mode; // the record's place
        const char* entries[3];
        bool offData; // false: no place is free in the picture, the legend takes the corner with the fewest points
    } const cases[] = {
        {"bottom left outside", {800, 600}, {640, 480}, 2, 2, 1, {"first series", "second series", "third series"}, true},
        {"long and CJK entries", {800, 600}, {640, 480}, 0, 0, 0, {"国内生产总值 (按支出法计算, 十亿元)", "a rather long legend entry that goes on and on", "x"}, true},
        {"a small picture with a title", {800, 600}, {400, 300}, 0, 0, 0, {"first series", "second series", "third series"}, false},
        {"a small canvas with a title", {400, 300}, {400, 300}, 0, 0, 0, {"first series", "second series", "third series"}, true},
        {"bottom right inside, saved smaller", {800, 600}, {400, 300}, 2, 0, 0, {"up", "down", "flat"}, true},
    };
    for (const Case& k : cases) {
        QImage images[2]; // the legend opaque, then clear
        for (int clear = 0; clear < 2; ++clear) {
            GraphicsContainer c;
            c.resize(k.scene);
            GraphPtr g = fixtureGraph({8, 8, 8}, 20);
            for (int i = 0; i < 3; ++i) {
                qwtCurve& curve = g->curves[i];
                for (int j = 0; j < 20; ++j) curve.y.values[j] = k.entries[2] == std::string("flat") && i == 2 ? 0 : std::sin((j + 1) / (3.0 + i) + i);
                curve.lineStyle = 1;
                curve.lineThickness = 2;
                fixtureText(curve.legText, sizeof curve.legText, k.entries[i]);
            }
            fixtureText(g->title.text, sizeof g->title.text, "Waves");
            greenBorderedLegend(*g, clear);
            g->xAxis[0].show = g->yAxis[0].show = 2;
            g->layoutWidth = g->layoutHeight = 1;
            g->legendVertical = k.vertical;
            g->legendHorizontal = k.horizontal;
            g->legendMode = k.mode;
            c.addGraph(g.get());
            const QString name = path("legend.png");
            ASSERT_EQ(c.saveToFile(name, k.picture.width(), k.picture.height(), 3, 0), "") << k.name;
            images[clear] = QImage(name).convertToFormat(QImage::Format_RGB32);
        }
        const QRect box = greenBox(images[0]);
        ASSERT_FALSE(box.isEmpty()) << k.name;
        EXPECT_TRUE(images[0].rect().adjusted(1, 1, -1, -1).contains(box))
            << k.name << ": the legend at " << box.x() << ", " << box.y() << " size " << box.width() << " x " << box.height();
        if (k.offData) { EXPECT_EQ(pixelsUnder(images[0], images[1], box), 0) << k.name << ": pixels of data under the legend"; }
    }
}

namespace {

// Bars 10, 2, 3, 8.5 (curve type 1) with the legend "Sales" at the record's default place, its
// border pure green, opaque or clear: the last bar leaves the top right corner free in an 800 x 600
// scene, as a console program's graphs have, but not in a wide low page.
GraphPtr barsUnderTheCorner(bool clear) {
    GraphPtr g = fixtureGraph({1}, 4);
    const double heights[] = {10, 2, 3, 8.5};
    std::copy(std::begin(heights), std::end(heights), g->curves[0].y.values);
    fixtureText(g->curves[0].legText, sizeof g->curves[0].legText, "Sales");
    greenBorderedLegend(*g, clear);
    g->layoutWidth = g->layoutHeight = 1;
    return g;
}

QJsonObject readJsonFile(const QString& name) { return QJsonDocument::fromJson(slurp(name)).object(); }

QJsonObject legendPlace(const QJsonObject& file) {
    return file["graphs"].toArray().at(0).toObject()["scene"].toObject()["legend-position"].toObject();
}

OVProxyWidget* legendOf(GraphicsContainer& c) {
    auto* graph = c.lastWindow() ? qobject_cast<OVProxyWidget*>(c.lastWindow()->graphicsProxyWidget()) : nullptr;
    return graph ? graph->legendProxyWidget() : nullptr;
}

} // namespace

TEST_F(GraphRenderTest, AGraphFileChoosesTheLegendCornerAgainWhereItOpensUnlessTheUserPlacedIt) {
    // saved from an 800 x 600 scene, opened as the desktop opens a file in a page of 1100 x 420;
    // the page's own placement of the same graph beside it
    const QSize saved(800, 600), opened(1100, 420);
    QImage pictures[2][2]; // [clear][opened from the file, added to the page]
    for (int clear = 0; clear < 2; ++clear) {
        GraphPtr g = barsUnderTheCorner(clear);
        GraphicsContainer c;
        c.resize(saved);
        c.addGraph(g.get());
        const QString file = path(QString("bars%1.plot").arg(clear));
        ASSERT_EQ(c.saveToPlot(file), "");
        EXPECT_EQ(legendPlace(readJsonFile(file))["auto"].toInt(), 1);
        GraphicsContainer fromFile, page;
        fromFile.resize(opened);
        fromFile.readJson(readJsonFile(file));
        page.resize(opened);
        page.addGraph(g.get());
        ASSERT_EQ(fromFile.saveToFile(path("opened.png"), opened.width(), opened.height(), 3, 0), "");
        ASSERT_EQ(page.saveToFile(path("page.png"), opened.width(), opened.height(), 3, 0), "");
        pictures[clear][0] = QImage(path("opened.png")).convertToFormat(QImage::Format_RGB32);
        pictures[clear][1] = QImage(path("page.png")).convertToFormat(QImage::Format_RGB32);
    }
    for (int k = 0; k < 2; ++k) {
        const char* what = k ? "the page" : "the opened file";
        const QRect box = greenBox(pictures[0][k]);
        ASSERT_FALSE(box.isEmpty()) << what;
        EXPECT_EQ(pixelsUnder(pictures[0][k], pictures[1][k], box), 0) << what << ": the legend at " << box.x() << ", " << box.y() << " covers a bar";
        if (k == 0) { EXPECT_EQ(box, greenBox(pictures[0][1])) << "where the page puts the legend"; }
    }
    {
        GraphicsContainer same; // opened where it was saved: the corner still chosen, and saved so again
        same.resize(saved);
        same.readJson(readJsonFile(path("bars0.plot")));
        ASSERT_EQ(same.saveToPlot(path("again.plot")), "");
        EXPECT_EQ(legendPlace(readJsonFile(path("again.plot")))["auto"].toInt(), 1);
    }

    // a legend the user dragged keeps its place in the scene, as do files without the mark
    GraphPtr g = barsUnderTheCorner(false);
    GraphicsContainer c;
    c.resize(saved);
    c.addGraph(g.get());
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    OVProxyWidget* legend = legendOf(c);
    ASSERT_NE(legend, nullptr);
    QWidget* viewport = c.view()->viewport();
    const QPoint from = c.view()->mapFromScene(legend->sceneBoundingRect().center());
    const QPoint to = from + QPoint(-250, 300);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (const QPoint at : {(from + to) / 2, to}) {
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    const QPointF dragged = legend->relativePosition();
    ASSERT_GT(std::abs(dragged.y() - 0.1), 0.2) << "the legend was dragged";
    ASSERT_EQ(c.saveToPlot(path("dragged.plot")), "");
    EXPECT_FALSE(legendPlace(readJsonFile(path("dragged.plot"))).contains("auto"));
    GraphicsContainer fromFile;
    fromFile.resize(opened);
    fromFile.readJson(readJsonFile(path("dragged.plot")));
    ASSERT_NE(legendOf(fromFile), nullptr);
    EXPECT_NEAR(legendOf(fromFile)->relativePosition().x(), dragged.x(), 1e-9);
    EXPECT_NEAR(legendOf(fromFile)->relativePosition().y(), dragged.y(), 1e-9);
}
