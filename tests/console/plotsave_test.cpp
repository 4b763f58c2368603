// Graphs of programs run by torvex without a screen (QT_QPA_PLATFORM=offscreen), saved with
// plotsave: one program per graph kind, the files' sizes and structure (the curves' colours in
// the SVG, drawn pixels in the PNG's plot area), reference lines and bands across the plot, the
// flat grid in colours, adding to and placing graphs, the control's title, failures that leave no
// file, and a start that loads nothing of Qt.
#include <gtest/gtest.h>

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int WIDTH = 400;
constexpr int HEIGHT = 300;
const char* const FIRST_CURVE_COLOUR = "#fc8d62";  // the default palette's first colour
const char* const SECOND_CURVE_COLOUR = "#8da0cb"; // and its second
const char* const CONTOUR_COLOUR = "#440154";     // viridis, the contour levels' first colour

struct Outcome {
    int status = -1;
    std::string err;
};

std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct PlotRun : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // the fonts of the build's test folder, for torvex and for measuring its texts here
        setenv("FONTCONFIG_FILE", PLOT_FONTS_CONF, 1);
        const char* base = std::getenv("TMPDIR");
        const std::string t = std::string(base && *base ? base : "/tmp") + "/orvex_plotsave_XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        ASSERT_EQ(mkdir((dir + "/.tmp").c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the program text in the test folder; env goes before the command, limits (shell
    // commands such as "ulimit -v 1000000 && timeout 60") before that. The program's temporary
    // folder (its batch log) is the hidden .tmp unless env names another.
    Outcome run(const std::string& program, const std::string& env = "QT_QPA_PLATFORM=offscreen", const std::string& limits = "") {
        std::ofstream(dir + "/p.ovs") << program << "\n";
        const std::string temp = dir + "/.tmp";
        const std::string cmd = "cd '" + dir + "' && " + (limits.empty() ? "" : limits + " ") + "env -u DISPLAY -u WAYLAND_DISPLAY ORVEXHOME25=" ORVEX_TEST_HOME
                                " TEMP='" + temp + "' TMPDIR='" + temp + "' " + env + " " TORVEX_PATH
                                " -nb -nj -x -b p.ovs >out.txt 2>err.txt </dev/null";
        Outcome r;
        r.status = std::system(cmd.c_str());
        r.err = readAll(dir + "/err.txt");
        return r;
    }
    std::string saves(const std::string& name) {
        return "plotsave(\"" + name + ".png\", " + std::to_string(WIDTH) + "|" + std::to_string(HEIGHT) +
               ", 3); plotsave(\"" + name + ".svg\", " + std::to_string(WIDTH) + "|" + std::to_string(HEIGHT) + ", 3);";
    }
    // Pixels of the part of the image that is not background, in the given column range.
    int drawnPixels(const QImage& image, int fromX, int toX) {
        const QRgb background = image.pixel(1, 1);
        int n = 0;
        for (int y = HEIGHT / 5; y < HEIGHT * 4 / 5; ++y)
            for (int x = fromX; x < toX; ++x)
                if (image.pixel(x, y) != background) ++n;
        return n;
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.emplace_back(e->d_name);
            closedir(d);
        }
        return out;
    }
};

const char* const SURFACE_DATA =
    "x = seqa(-2,0.2,21); z = exp(-(x.^2)*ones(1,21) - ones(21,1)*(x.^2)');";

TEST_F(PlotRun, EveryGraphKindIsSavedAsPngAndSvgWithItsCurves) {
    struct Kind {
        const char* name;
        std::string program;
        const char* colour;
    } kinds[] = {
        {"xy", "x = seqa(1,1,20); __plotxy(x, x~sqrt(x));", FIRST_CURVE_COLOUR},
        {"scatter", "x = seqa(1,1,20); __plotscatter(x, x^2);", FIRST_CURVE_COLOUR},
        {"bar", "__plotbar(\"a\"$|\"b\"$|\"c\", 3|5|2);", FIRST_CURVE_COLOUR},
        {"barh", "plotbarh(1|2|3, 3|5|2);", FIRST_CURVE_COLOUR},
        {"box", "__plotbox(\"u\"$~\"w\", rndn(50,2));", FIRST_CURVE_COLOUR},
        {"hist", "plothist(rndn(200,1), 12);", FIRST_CURVE_COLOUR},
        {"histp", "plothistp(rndn(200,1), 12);", FIRST_CURVE_COLOUR},
        {"histf", "plothistf(\"a\"$|\"b\"$|\"c\", 10|20|5);", FIRST_CURVE_COLOUR},
        {"loglog", "x = seqa(1,1,20); plotloglog(x, x^3);", FIRST_CURVE_COLOUR},
        {"logx", "x = seqa(1,1,20); plotlogx(x, ln(x));", FIRST_CURVE_COLOUR},
        {"logy", "x = seqa(1,1,20); plotlogy(x, exp(x));", FIRST_CURVE_COLOUR},
        {"ts", "plotts(1990, 4, seqa(1,1,40));", FIRST_CURVE_COLOUR},
        {"tslog", "plottslog(199001, 12, exp(seqa(0,0.1,24)));", FIRST_CURVE_COLOUR},
        {"tshf", "plottshf(seqa(1e9,60,30), 1, rndn(30,1));", FIRST_CURVE_COLOUR},
        {"errorbar", "x = seqa(1,1,10); ploterrorbar(x, x, 0.5*ones(10,1));", FIRST_CURVE_COLOUR},
        {"area", "plotarea(seqa(1,1,10), rndu(10,3), 0);", FIRST_CURVE_COLOUR},
        {"xyfill", "x = seqa(1,1,10); plotxyfill(x, x-1, x+1);", FIRST_CURVE_COLOUR},
        {"polar", "t = seqa(0, 0.1, 63); plotpolar(t, 1+t);", FIRST_CURVE_COLOUR},
        {"contour", std::string(SURFACE_DATA) + " plotcontour(x', x, z);", CONTOUR_COLOUR},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const Outcome r = run(k.program + " " + saves(k.name));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        QImage png(QString::fromStdString(dir + "/" + k.name + ".png"));
        ASSERT_FALSE(png.isNull());
        EXPECT_EQ(png.width(), WIDTH);
        EXPECT_EQ(png.height(), HEIGHT);
        EXPECT_GT(drawnPixels(png, WIDTH / 5, WIDTH * 4 / 5), 200);
        const std::string svg = readAll(dir + "/" + k.name + ".svg");
        EXPECT_NE(svg.find("<svg"), std::string::npos);
        EXPECT_GT(countOf(svg, k.colour), 0) << "no element drawn in the curve's colour";
    }
}

TEST_F(PlotRun, ReferenceLinesAndBandsCrossTheWholePlot) {
    // the data line runs across a few pixels of each column and row; a mark across the whole plot
    // fills most of its own, in the colour after the curve's
    struct Kind {
        const char* name;
        const char* mark;
        bool vertical;
        int thickness; // pixel columns (or rows) the mark fills at least
    } const kinds[] = {
        {"vline", "__plotaddvline(6);", true, 1},
        {"hline", "__plotaddhline(3|9);", false, 2},
        {"vbar", "__plotaddvbar(4);", true, 5},
        {"hbar", "__plotaddhbar(5);", false, 5},
    };
    const QColor colour(SECOND_CURVE_COLOUR);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const Outcome r = run(std::string("x = seqa(1,1,12); __plotxy(x, x); ") + k.mark + " " + saves(k.name));
        ASSERT_EQ(r.status, 0) << r.err;
        QImage png(QString::fromStdString(dir + "/" + k.name + ".png"));
        ASSERT_FALSE(png.isNull());
        const int along = k.vertical ? HEIGHT : WIDTH, across = k.vertical ? WIDTH : HEIGHT;
        int full = 0;
        for (int a = 0; a < across; ++a) {
            int n = 0;
            for (int b = 0; b < along; ++b) {
                const QColor c = k.vertical ? png.pixelColor(a, b) : png.pixelColor(b, a);
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) + std::abs(c.blue() - colour.blue()) < 40;
            }
            full += n > along * 6 / 10;
        }
        EXPECT_GE(full, k.thickness);
        EXPECT_LE(full, 4 * k.thickness);
    }
}

TEST_F(PlotRun, AFlatGridIsSavedAsColouredCells) {
    const Outcome r = run(std::string(SURFACE_DATA) + " _plotsurface2d(x', x, z); " + saves("g"));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(QString::fromStdString(dir + "/g.png"));
    ASSERT_FALSE(png.isNull());
    // the low edge of the grid in the palette's first colour, its peak in the last
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 30;
    };
    int low = 0, peak = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            low += near(png.pixelColor(x, y), QColor(CONTOUR_COLOUR));
            peak += near(png.pixelColor(x, y), QColor("#fde724"));
        }
    EXPECT_GT(low, WIDTH * HEIGHT / 20);
    EXPECT_GT(peak, 0);
    EXPECT_GT(countOf(readAll(dir + "/g.svg"), CONTOUR_COLOUR), 20);
}

TEST_F(PlotRun, PdfIsWrittenWhole) {
    const Outcome r = run("__plotxy(1|2|3, 3|1|2); plotsave(\"g.pdf\", 16|12);");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string pdf = readAll(dir + "/g.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
}

TEST_F(PlotRun, AddedCurvesJoinTheGraphInTheNextColour) {
    const Outcome r = run("x = seqa(1,1,10); __plotxy(x, x); plotaddxy(x, 2*x); " + saves("g"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readAll(dir + "/g.svg");
    EXPECT_GT(countOf(svg, FIRST_CURVE_COLOUR), 0);
    EXPECT_GT(countOf(svg, SECOND_CURVE_COLOUR), 0);
}

TEST_F(PlotRun, LayoutPlacesTwoGraphsSideBySide) {
    const Outcome r = run("x = seqa(1,1,10); plotlayout(1, 2, 1); __plotxy(x, x); plotlayout(1, 2, 2); "
                      "__plotbar(x, x); " + saves("g"));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(QString::fromStdString(dir + "/g.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(drawnPixels(png, WIDTH / 10, WIDTH * 4 / 10), 200);
    EXPECT_GT(drawnPixels(png, WIDTH * 6 / 10, WIDTH * 9 / 10), 200);
}

TEST_F(PlotRun, TheControlsTitleAndLegendReachTheFile) {
    const Outcome r = run("struct plotControl p; p = plotGetDefaults(\"xy\"); p.title.text = \"Quarterly sales\";"
                      "plotsetlegend(&p, \"north\" $| \"south\"); x = seqa(1,1,8); __plotxy(p, x, x~2*x); " + saves("g"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readAll(dir + "/g.svg");
    EXPECT_NE(svg.find("Quarterly sales"), std::string::npos);
    EXPECT_NE(svg.find("north"), std::string::npos);
    EXPECT_NE(svg.find("south"), std::string::npos);
}

TEST_F(PlotRun, MissingValuesAreGapsNotFailures) {
    const Outcome r = run("y = 1|2|miss(0,0)|4|5; y[2] = 0/0; __plotxy(seqa(1,1,5), y); " + saves("g"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(QImage(QString::fromStdString(dir + "/g.png")).isNull());
}

// The texts of an SVG's text elements, in the file's order.
std::vector<std::string> svgLabels(const std::string& svg) {
    std::vector<std::string> out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        const size_t from = svg.find('>', at), to = svg.find("</text>", at);
        if (from == std::string::npos || to == std::string::npos || to < from) break;
        out.push_back(svg.substr(from + 1, to - from - 1));
    }
    return out;
}

bool isInteger(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// How many labels an axis has room for depends on its font's sizes, which differ from machine to
// machine: the checks are of the labels' kind and form, not of the steps the room gave.
TEST_F(PlotRun, AxesCarryTheTicksOfTheirKind) {
    using Labels = std::vector<std::string>;
    struct Kind {
        const char* name;
        std::string program;
        std::vector<std::string> texts; // tick labels the file holds
        std::vector<std::string> absent = {}; // and labels it must not
        std::function<void(const Labels&)> labelled = nullptr; // what every label is
    } const kinds[] = {
        {"loglog", "x = seqa(1,1,1000); plotloglog(x, x^2);", {">1000000<", ">1000<", ">10<"}},
        {"area", "x = seqa(1,1,10); plotarea(x, x~2*x);", {">30<", ">0<"}},
        {"polar", "t = seqa(0, 2*pi/100, 101); plotpolar(t, ones(101,1));", {"\xCF\x80/2<", ">0<"}},
        // years at one round step within the series' thirty, the values up the side whole numbers
        {"annual", "plotts(1990, 1, seqa(1,1,30));", {}, {}, [](const Labels& labels) {
             std::vector<int> years;
             for (const std::string& l : labels) {
                 EXPECT_TRUE(isInteger(l)) << l;
                 if (isInteger(l) && l.size() == 4) years.push_back(std::stoi(l));
             }
             ASSERT_GE(years.size(), 3u);
             std::sort(years.begin(), years.end());
             EXPECT_GE(years.front(), 1990);
             EXPECT_LE(years.back(), 2020);
             const int step = years[1] - years[0];
             EXPECT_TRUE(step == 1 || step == 2 || step == 5 || step == 10) << step;
             for (size_t i = 2; i < years.size(); ++i) EXPECT_EQ(years[i] - years[i - 1], step) << years[i];
         }},
        {"signs", "x = seqa(-0.3,0.1,7); __plotxy(x, x);", {">-0.2<", ">0.0<", ">0.2<"}},
        // values that differ only in their last digits: labels from an offset the axis names
        {"offset", "x = seqa(1,1,10); __plotxy(x, 1.23455e8 + x);", {">+1.23455e8<", ">0<", ">10<"}, {">1.23455"}},
        {"near_one", "x = seqa(1,1,10); __plotxy(x, 1 + x*1e-11);", {">+1<", ">5e-11<", ">1e-10<"}, {"e0<", ">1.0000"}},
        // small steps in scientific form, zero as "0": up the side "0" and whole multiples of 1e-5
        {"small", "x = seqa(1,1,10); __plotxy(x, (x-5)*1e-5);", {">0<"}, {">0.0000"}, [](const Labels& labels) {
             int scientific = 0;
             for (const std::string& l : labels) {
                 const std::string digits = l.substr(l.rfind('-', 0) == 0 ? 1 : 0);
                 const bool e5 = digits.size() > 3 && digits.compare(digits.size() - 3, 3, "e-5") == 0 &&
                                 isInteger(digits.substr(0, digits.size() - 3)) && digits[0] != '0';
                 scientific += e5 ? 1 : 0;
                 EXPECT_TRUE(e5 || isInteger(l)) << l;
             }
             EXPECT_GE(scientific, 1);
         }},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const Outcome r = run(k.program + " " + saves(k.name));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/" + k.name + ".svg");
        for (const std::string& t : k.texts) EXPECT_NE(svg.find(t), std::string::npos) << t;
        for (const std::string& t : k.absent) EXPECT_EQ(svg.find(t), std::string::npos) << t;
        EXPECT_EQ(svg.find(">-0.0<"), std::string::npos);
        if (k.labelled) k.labelled(svgLabels(svg));
    }
}

TEST_F(PlotRun, AContourShowsEveryLevelInItsKey) {
    const Outcome r = run(std::string(SURFACE_DATA) + " plotcontour(x', x, z); plotsave(\"c.svg\", 640|480, 3);"
                      " plotsave(\"c.png\", 640|480, 3);");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readAll(dir + "/c.svg");
    // levels left automatic are round, inside the range of z (0 to 1)
    for (const char* level : {">0.1<", ">0.5<", ">0.9<"}) EXPECT_NE(svg.find(level), std::string::npos) << level;
    // the key stands beside the rings, every entry inside the picture: drawn pixels in the right
    // sixth from its top to its bottom entry, none at the picture's top edge
    QImage png(QString::fromStdString(dir + "/c.png"));
    ASSERT_EQ(png.size(), QSize(640, 480));
    const QRgb background = png.pixel(1, 1);
    int top = 480, bottom = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 640 * 5 / 6; x < 640; ++x)
            if (png.pixel(x, y) != background) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom - top, 250); // nine entries stacked
}

TEST_F(PlotRun, AnSvgDeclaresTheSizeAskedFor) {
    const Outcome r = run("__plotxy(1|2, 1|2); plotsave(\"g.svg\", 10|8);");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readAll(dir + "/g.svg");
    const auto millimetres = [&](const std::string& attribute) {
        const size_t at = svg.find(attribute + "=\"");
        return at == std::string::npos ? -1.0 : std::atof(svg.c_str() + at + attribute.size() + 2);
    };
    EXPECT_NEAR(millimetres("width"), 100, 0.5);
    EXPECT_NEAR(millimetres("height"), 80, 0.5);
}

TEST_F(PlotRun, ASaveThatCannotBeWrittenFailsAndLeavesNoFile) {
    const Outcome r = run("__plotxy(1|2, 1|2); plotsave(\"p.ovs/g.png\", 400|300, 3);");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("p.ovs/g.png"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("V0463"), std::string::npos) << r.err;
    for (const std::string& f : files()) EXPECT_TRUE(f == "p.ovs" || f == "out.txt" || f == "err.txt") << f;
}

TEST_F(PlotRun, CloseAllEndsTheGraphs) {
    const Outcome r = run("__plotxy(1|2, 1|2); plotcloseall(); plotsave(\"g.png\", 400|300, 3);");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("V0723"), std::string::npos) << r.err;
}

// The surface fills the picture: drawn pixels reach across most of it both ways.
void expectSurfaceFills(const QImage& png) {
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), WIDTH);
    const QRgb background = png.pixel(1, 1);
    int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (png.pixel(x, y) != background)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(right - left, WIDTH * 6 / 10);
    EXPECT_GT(bottom - top, HEIGHT / 2);
}

bool haveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

TEST_F(PlotRun, ASurfaceWithoutAScreenIsSavedOnAPrivateDisplayThatEndsWithTheProgram) {
    if (!haveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const Outcome r = run(std::string(SURFACE_DATA) + " plotsurface(x', x, z); " + saves("s"),
                          "TEMP='" + dir + "' TMPDIR='" + dir + "' QT_QPA_PLATFORM=offscreen");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expectSurfaceFills(QImage(QString::fromStdString(dir + "/s.png")));
    // the display's private folder and its cookie are gone with the program
    for (const std::string& f : files()) EXPECT_EQ(f.find("orvex_display_"), std::string::npos) << f;
}

TEST_F(PlotRun, ASurfaceWithoutAScreenOrXvfbWarnsAndTheProgramRunsOn) {
    const Outcome r = run(std::string(SURFACE_DATA) + " plotsurface(x', x, z); print \"on\";",
                          "PATH=/nonexistent QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("No screen or virtual framebuffer"), std::string::npos) << r.err;
    EXPECT_NE(readAll(dir + "/out.txt").find("on"), std::string::npos);
}

TEST_F(PlotRun, ASurfaceOnAVirtualFramebufferIsSaved) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    const Outcome r = run(std::string(SURFACE_DATA) + " plotsurface(x', x, z); " + saves("s"),
                      "xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(QString::fromStdString(dir + "/s.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(drawnPixels(png, WIDTH / 5, WIDTH * 4 / 5), 200);
    expectSurfaceFills(png);
}

TEST_F(PlotRun, AStartWithoutGraphsLoadsNothingOfQt) {
    const Outcome r = run("print 1;", "LD_DEBUG=files QT_QPA_PLATFORM=offscreen");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err.find("libQt5"), std::string::npos);
    EXPECT_EQ(r.err.find("libplotcore"), std::string::npos);
}

} // namespace

// The pictures as a reader sees them: the texts of a saved SVG with where they are drawn, read
// back for what they say (no label cut to "...", a year on every date axis, dates at one step
// and evenly placed), and the PNG for whether anything is drawn at all.
namespace {

struct SvgText {
    std::string text;
    double x = 0, y = 0; // where the text starts, on the picture
    double width = 0;    // across the picture, for text that is not turned
    double height = 0;   // the font's size on the picture
    bool turned = false;
};

std::string unescaped(std::string s) {
    const std::pair<const char*, const char*> entities[] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    for (const auto& [from, to] : entities)
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, std::strlen(from), to);
    return s;
}

std::string attribute(const std::string& tag, const std::string& name) {
    const size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::string();
    const size_t from = at + name.size() + 3;
    return tag.substr(from, tag.find('"', from) - from);
}

// Walks the tags of an SVG that QSvgGenerator wrote: each element lies inside a group whose
// transform places it; seen gets the tag (to its closing '>', at end) and the group's matrix.
void eachSvgTag(const std::string& svg, const std::function<void(const std::string& tag, size_t end, const double* m)>& seen) {
    double m[6] = {1, 0, 0, 1, 0, 0};
    for (size_t at = 0; (at = svg.find('<', at)) != std::string::npos; ++at) {
        const size_t end = svg.find('>', at);
        if (end == std::string::npos) break;
        const std::string tag = svg.substr(at, end - at);
        if (tag.rfind("<g", 0) == 0) {
            const std::string t = attribute(tag, "transform");
            if (t.rfind("matrix(", 0) == 0) std::sscanf(t.c_str(), "matrix(%lf,%lf,%lf,%lf,%lf,%lf)", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]);
            else m[0] = 1, m[1] = 0, m[2] = 0, m[3] = 1, m[4] = 0, m[5] = 0;
        }
        seen(tag, end, m);
    }
}

// The text elements of an SVG that QSvgGenerator wrote, placed on the picture.
std::vector<SvgText> svgTexts(const std::string& svg) {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    std::vector<SvgText> out;
    eachSvgTag(svg, [&](const std::string& tag, size_t end, const double* m) {
        if (tag.rfind("<text", 0) == 0) {
            const size_t close = svg.find("</text>", end);
            SvgText t;
            t.text = unescaped(svg.substr(end + 1, close - end - 1));
            const double x = std::atof(attribute(tag, "x").c_str()), y = std::atof(attribute(tag, "y").c_str());
            t.x = m[0] * x + m[2] * y + m[4];
            t.y = m[1] * x + m[3] * y + m[5];
            t.turned = std::fabs(m[1]) > 1e-6;
            QFont font(QString::fromStdString(attribute(tag, "font-family")));
            font.setPixelSize(std::max(1, int(std::lround(std::atof(attribute(tag, "font-size").c_str())))));
            t.width = QFontMetricsF(font).horizontalAdvance(QString::fromStdString(t.text)) * m[0];
            t.height = std::atof(attribute(tag, "font-size").c_str()) * std::fabs(m[3]);
            out.push_back(t);
        }
    });
    return out;
}

bool cut(const std::string& text) {
    return text.size() >= 3 && (text.compare(text.size() - 3, 3, "...") == 0 || text.find("\xE2\x80\xA6") != std::string::npos);
}

const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A date tick label read as a date and time, carrying what it leaves out from before: "1990",
// "1990 Q3", "Mar 1990", "Mar", "Mar 05", "Mar 05 2024", "06:00", "06:00:30". False for a
// text that is none of them.
bool readDate(const std::string& text, QDateTime& when) {
    int a = 0, b = 0, c = 0;
    char mon[4] = {};
    const QDate d = when.date();
    const auto month = [&](const char* m) {
        for (int i = 0; i < 12; ++i)
            if (std::strcmp(m, MONTHS[i]) == 0) return i + 1;
        return 0;
    };
    char rest = 0;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &a, &b, &c, &rest) == 3) return when.setTime(QTime(a, b, c)), true;
    if (std::sscanf(text.c_str(), "%2d:%2d%c", &a, &b, &rest) == 2) return when.setTime(QTime(a, b)), true;
    if (std::sscanf(text.c_str(), "%4d Q%1d%c", &a, &b, &rest) == 2) return when = QDateTime(QDate(a, 3 * b - 2, 1), QTime(0, 0), Qt::UTC), true;
    if (std::sscanf(text.c_str(), "%3s %2d %4d%c", mon, &a, &b, &rest) == 3 && month(mon) && b > 999)
        return when = QDateTime(QDate(b, month(mon), a), QTime(0, 0), Qt::UTC), true;
    if (std::sscanf(text.c_str(), "%3s %4d%c", mon, &a, &rest) == 2 && month(mon) && a > 999)
        return when = QDateTime(QDate(a, month(mon), 1), QTime(0, 0), Qt::UTC), true;
    if (std::sscanf(text.c_str(), "%3s %2d%c", mon, &a, &rest) == 2 && month(mon))
        return when = QDateTime(QDate(d.year(), month(mon), a), QTime(0, 0), Qt::UTC), true;
    if (text.size() == 3 && month(text.c_str())) return when = QDateTime(QDate(d.year(), month(text.c_str()), 1), QTime(0, 0), Qt::UTC), true;
    if (text.size() == 4 && std::sscanf(text.c_str(), "%4d%c", &a, &rest) == 1) return when = QDateTime(QDate(a, 1, 1), QTime(0, 0), Qt::UTC), true;
    return false;
}

bool namesYear(const std::string& text) {
    for (size_t i = 0; i + 4 <= text.size(); ++i)
        if ((text.compare(i, 2, "19") == 0 || text.compare(i, 2, "20") == 0) && std::isdigit((unsigned char)text[i + 2]) &&
            std::isdigit((unsigned char)text[i + 3]) && (i + 4 == text.size() || !std::isdigit((unsigned char)text[i + 4])) &&
            (i == 0 || !std::isdigit((unsigned char)text[i - 1])))
            return true;
    return false;
}

// The date axis along the bottom: its tick labels left to right (the row with most date labels),
// each with the lines below it. Checks that the first names its year, that all lie one calendar
// step apart and that they stand where their dates put them, evenly (with three or more).
void expectEvenDateAxis(const std::vector<SvgText>& texts) {
    std::map<long, std::vector<const SvgText*>> rows;
    QDateTime probe(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    for (const SvgText& t : texts)
        if (!t.turned && readDate(t.text, probe)) rows[std::lround(t.y)].push_back(&t);
    const std::vector<const SvgText*>* row = nullptr;
    long rowY = 0;
    for (const auto& [y, r] : rows)
        if (!row || r.size() > row->size() || (r.size() == row->size() && y < rowY)) row = &r, rowY = y;
    ASSERT_TRUE(row && row->size() >= 2) << "no date axis of two labels or more";
    std::vector<const SvgText*> ticks = *row;
    std::sort(ticks.begin(), ticks.end(), [](const SvgText* a, const SvgText* b) { return a->x < b->x; });
    // the further lines of a label: texts just below, about its centre, top down
    const auto under = [&](const SvgText* tick) {
        std::vector<const SvgText*> lines;
        for (const SvgText& t : texts) {
            const double dx = (t.x + t.width / 2) - (tick->x + tick->width / 2);
            if (&t != tick && !t.turned && t.y > tick->y + 1 && t.y < tick->y + 60 && std::fabs(dx) < std::max(t.width, tick->width) / 2)
                lines.push_back(&t);
        }
        std::sort(lines.begin(), lines.end(), [](const SvgText* a, const SvgText* b) { return a->y < b->y; });
        return lines;
    };
    bool year = namesYear(ticks.front()->text);
    for (const SvgText* b : under(ticks.front())) year = year || namesYear(b->text);
    EXPECT_TRUE(year) << "the first date label " << ticks.front()->text << " names no year";
    QDateTime when(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    std::vector<double> at, centre;
    std::vector<long long> months, seconds;
    for (const SvgText* t : ticks) {
        // the lines below first, the year before the day: the day the time on the first line falls in
        const std::vector<const SvgText*> below = under(t);
        for (auto b = below.rbegin(); b != below.rend(); ++b) readDate((*b)->text, when);
        readDate(t->text, when);
        at.push_back(double(when.toSecsSinceEpoch()));
        centre.push_back(t->x + t->width / 2);
        months.push_back(when.date().year() * 12LL + when.date().month());
        seconds.push_back(when.toSecsSinceEpoch());
    }
    std::string shown;
    for (const SvgText* t : ticks) shown += t->text + ", ";
    SCOPED_TRACE("date labels: " + shown);
    // one calendar step: the same number of months, or of seconds within a month
    const bool byMonth = months.back() - months.front() >= 2 * (long long)(ticks.size() - 1) &&
                         std::all_of(ticks.begin(), ticks.end(), [&](const SvgText* t) { return t->text.find(':') == std::string::npos; }) &&
                         QDateTime::fromSecsSinceEpoch(seconds[1], Qt::UTC).date().day() == 1;
    for (size_t i = 2; i < ticks.size(); ++i) {
        if (byMonth) EXPECT_EQ(months[i] - months[i - 1], months[1] - months[0]) << "uneven steps at " << ticks[i]->text;
        else EXPECT_EQ(seconds[i] - seconds[i - 1], seconds[1] - seconds[0]) << "uneven steps at " << ticks[i]->text;
    }
    // and placed by their dates: pixels per second the same between every two (months differ
    // in length by a tenth at most)
    for (size_t i = 1; i < ticks.size(); ++i) {
        ASSERT_GT(at[i], at[i - 1]) << "dates out of order at " << ticks[i]->text;
        const double scale = (centre[i] - centre[i - 1]) / (at[i] - at[i - 1]);
        const double first = (centre[1] - centre[0]) / (at[1] - at[0]);
        EXPECT_NEAR(scale / first, 1, byMonth ? 0.12 : 0.03) << "label " << ticks[i]->text << " out of place";
    }
}

// A layout of n x n cells on a picture of width x height: every label lies whole inside one cell
// (its height taken as its font's), and each cell shows two labels or more on each of its axes.
void expectLabelsInCells(const std::vector<SvgText>& texts, double width, double height, int n) {
    const double across = width / n, down = height / n;
    std::vector<std::vector<double>> baselines(std::size_t(n * n));
    for (const SvgText& t : texts) {
        if (t.turned) continue;
        const int column = int((t.x + 0.5) / across), row = int((t.y - 0.5) / down);
        const double ascent = t.height * 0.75;
        EXPECT_EQ(int((t.x + t.width - 0.5) / across), column) << "label across two cells: " << t.text << " at " << t.x;
        EXPECT_EQ(int((t.y - ascent + 0.5) / down), row) << "label across two cells: " << t.text << " at " << t.y;
        EXPECT_GE(t.y - ascent, -0.5) << "label past the top: " << t.text;
        if (column >= 0 && column < n && row >= 0 && row < n) baselines[std::size_t(row * n + column)].push_back(t.y);
    }
    // the x axis's labels are the cell's lowest row of texts, the others the y axis's
    std::vector<int> xLabels(std::size_t(n * n)), yLabels(std::size_t(n * n));
    for (int k = 0; k < n * n; ++k) {
        const std::vector<double>& b = baselines[std::size_t(k)];
        const double lowest = b.empty() ? 0 : *std::max_element(b.begin(), b.end());
        for (double y : b) (y > lowest - 1 ? xLabels : yLabels)[std::size_t(k)] += 1;
    }
    for (int k = 0; k < n * n; ++k) {
        EXPECT_GE(xLabels[std::size_t(k)], 2) << "cell " << k + 1 << " x labels";
        EXPECT_GE(yLabels[std::size_t(k)], 2) << "cell " << k + 1 << " y labels";
    }
}

// Whether the points of a polyline are a legend's key of a line: one short level piece from the
// origin of the key's own item (an axis tick is shorter, a piece of a curve lies in the plot's place).
bool keyLine(const std::vector<double>& p) {
    return p.size() == 4 && p[0] == 0 && p[1] == p[3] && p[2] > 8 && p[2] < 40;
}

// The numbers of an attribute's text, in order.
std::vector<double> numbersOf(const std::string& text) {
    std::vector<double> out;
    for (const char* p = text.c_str(); *p;) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p) ++p;
        else out.push_back(v), p = end;
    }
    return out;
}

// The colours of a legend's keys: its swatches' fills and its lines' strokes.
std::vector<std::string> keyColours(const std::string& svg) {
    std::vector<std::string> colours;
    std::string stroke, fill;
    eachSvgTag(svg, [&](const std::string& tag, size_t, const double*) {
        if (tag.rfind("<g", 0) == 0) {
            stroke = attribute(tag, "stroke");
            fill = attribute(tag, "fill");
        } else if (tag.rfind("<rect", 0) == 0 && fill != "none" && fill != "#ffffff") {
            colours.push_back(fill);
        } else if (tag.rfind("<polyline", 0) == 0 && keyLine(numbersOf(attribute(tag, "points")))) {
            colours.push_back(stroke);
        }
    });
    return colours;
}

} // namespace

TEST_F(PlotRun, PicturesShowEveryLabelWholeDatesWithTheirYearAndEvenTicks) {
    const std::string countries =
        "c = \"Afghanistan\"$|\"Bangladesh\"$|\"Cameroon\"$|\"Denmark\"$|\"Ethiopia\"$|\"Finland\"$|\"Guatemala\"$|"
        "\"Honduras\"$|\"Indonesia\"$|\"Jamaica\"$|\"Kazakhstan\"$|\"Luxembourg\"$|\"Madagascar\"$|\"Netherlands\"$|"
        "\"Oman\"$|\"Portugal\"$|\"Qatar\"$|\"Romania\"$|\"Switzerland\"$|\"Tanzania\"$|\"Uruguay\"$|\"Venezuela\"$|"
        "\"Wales\"$|\"Yemen\"$|\"Zambia\"$|\"Austria\"$|\"Belgium\";";
    const std::string months = "m = \"January\"$|\"February\"$|\"March\"$|\"April\"$|\"May\"$|\"June\"$|\"July\"$|"
                               "\"August\"$|\"September\"$|\"October\"$|\"November\"$|\"December\";";
    const std::string sectors = "s = \"agriculture\"$|\"mining\"$|\"manufacturing\"$|\"utilities\"$|\"construction\"$|"
                                "\"trade\"$|\"transport\"$|\"hospitality\"$|\"information\"$|\"finance\"$|"
                                "\"real estate\"$|\"professional\"$|\"administration\"$|\"education\"$|\"health\";";
    const std::string grid = "x = seqa(1,1,20); k = 1; do while k <= 100; plotlayout(10, 10, k); __plotxy(x, x*k); k = k + 1; endo;"
                             " plotclearlayout();";
    struct Case {
        const char* name;
        std::string program; // draws the graph; saved at size in unit
        const char* size;
        int unit;
        bool dates; // an x axis of dates to check
        int names;  // category names that must show whole, at least
        int cells = 0; // a layout of cells x cells: each cell shows its labels whole, every axis at least two
    } cases[] = {
        {"years", "__plotbar(ftostrC(seqa(2001,1,20), \"%4.0lf\"), seqa(1,1,20)/20);", "640|480", 3, false, 10},
        {"years800", "__plotbar(ftostrC(seqa(2001,1,20), \"%4.0lf\"), seqa(1,1,20)/20);", "800|600", 3, false, 10},
        {"months", months + " __plotbar(m, seqa(1,1,12));", "10|8", 0, false, 6},
        {"countries", countries + " plotbarh(c, seqa(1,1,27));", "640|480", 3, false, 9},
        {"sectors", sectors + " plothistf(s, seqa(1,1,15));", "640|480", 3, false, 8},
        {"help_layout", "x = seqa(0, 0.1, 63); plotlayout(2, 2, 1); __plotxy(x, sin(x)); plotlayout(2, 2, 2);"
                        " __plotbar(seqa(1, 1, 5), 3|1|4|1|5); plotlayout(2, 2, 3); plothist(sin(x), 8);"
                        " plotlayout(2, 2, 4); __plotscatter(sin(x), cos(x)); plotclearlayout();", "20|15", 0, false, 0},
        {"hours_2w", "plottshf(seqa(1709251200, 3600, 24*14), 1, sin(seqa(1, 1, 24*14)/10));", "800|600", 3, true, 0},
        {"hours_2w_cm", "plottshf(seqa(1709251200, 3600, 24*14), 1, sin(seqa(1, 1, 24*14)/10));", "16|12", 0, true, 0},
        {"days_10", "plottshf(seqa(1707004800, 86400, 10), 1, seqa(1,1,10)/10);", "640|480", 3, true, 0},
        {"new_year", "plottshf(seqa(1703030400, 86400, 21), 1, seqa(1,1,21)/21);", "640|480", 3, true, 0},
        {"hours_3d", "plottshf(seqa(1704067200, 3600, 72), 1, seqa(1,1,72)/72);", "640|480", 3, true, 0},
        {"help_ts", "plotts(1990, 4, seqa(1,1,16)/16);", "640|480", 3, true, 0},
        {"monthly", "plotts(199001, 12, sin(seqa(1,1,30)));", "640|480", 3, true, 0},
        {"tslog", "plottslog(199001, 12, exp(seqa(0,0.1,24))/20);", "640|480", 3, true, 0},
        {"quarterly_layout", "plotlayout(2, 3, 1); plotts(1990, 4, seqa(1,1,40)/40);", "1130|420", 3, true, 0},
        {"minutes_2", "plottshf(seqa(1704067200, 1, 120), 1, sin(seqa(1,1,120)/10));", "640|480", 3, true, 0},
        {"minutes_30", "plottshf(seqa(1704067200, 1, 1800), 1, sin(seqa(1,1,1800)/100));", "640|480", 3, true, 0},
        {"row_of_12", "x = seqa(1,1,20); k = 1; do while k <= 12; plotlayout(1, 12, k); __plotxy(x, x*k); k = k + 1; endo;"
                      " plotclearlayout();", "1200|300", 3, false, 0},
        {"grid_wide", grid, "1200|600", 3, false, 0, 10},
        {"grid_page", grid, "1130|420", 3, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string save = std::string("plotsave(\"") + c.name + ".svg\", " + c.size + ", " + std::to_string(c.unit) + "); plotsave(\"" +
                                 c.name + ".png\", " + c.size + ", " + std::to_string(c.unit) + ");";
        const Outcome r = run(c.program + " " + save);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<SvgText> texts = svgTexts(readAll(dir + "/" + c.name + ".svg"));
        ASSERT_FALSE(texts.empty()) << "no text in the picture";
        const double width = std::atof(c.size);
        for (const SvgText& t : texts) {
            EXPECT_FALSE(cut(t.text)) << "label cut: " << t.text;
            // whole within the picture (where its size is given in pixels)
            if (c.unit == 3 && !t.turned) {
                EXPECT_GE(t.x, -1) << "label past the left edge: " << t.text;
                EXPECT_LE(t.x + t.width, width + 1) << "label past the right edge: " << t.text;
            }
        }
        int whole = 0;
        for (const SvgText& t : texts) whole += t.text.size() > 3 && t.text.find('.') == std::string::npos ? 1 : 0;
        if (c.names) {
            EXPECT_GE(whole, c.names) << "too few category names shown";
        }
        if (c.dates) {
            expectEvenDateAxis(texts);
        }
        if (c.cells) expectLabelsInCells(texts, width, std::atof(std::strchr(c.size, '|') + 1), c.cells);
        QImage png(QString::fromStdString(dir + "/" + c.name + ".png"));
        ASSERT_FALSE(png.isNull());
        int drawn = 0;
        const QRgb background = png.pixel(png.width() / 2, 1);
        for (int y = png.height() / 5; y < png.height() * 4 / 5; ++y)
            for (int x = png.width() / 5; x < png.width() * 4 / 5; ++x) drawn += png.pixel(x, y) != background ? 1 : 0;
        EXPECT_GT(drawn, 100) << "a blank picture";
    }
}

TEST_F(PlotRun, ALongLegendEntryIsBrokenIntoLinesWithinThePictureAndKeepsEveryKey) {
    const std::string entry = "Real gross domestic product per head, chained 2015 dollars";
    const std::string longer = entry + " with seasonal adjustment, three-month moving average, revised";
    std::string longest;
    for (int i = 0; i < 4; ++i) longest += longer + " ";
    struct Case {
        const char* name;
        std::string first, second, place;
    } cases[] = {
        {"two_below", entry, longer, "bottom hcenter outside"},
        {"very_long", longest, "short", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string save = std::string("plotsave(\"") + c.name + ".svg\", 640|480, 3); plotsave(\"" + c.name + ".png\", 640|480, 3);";
        const Outcome r = run("struct plotControl p; p = plotGetDefaults(\"xy\"); plotSetLegend(&p, \"" + c.first + "\" $| \"" +
                              c.second + "\", \"" + c.place + "\", 1); x = seqa(1,1,20); __plotxy(p, x, x~sqrt(x)); " + save);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/" + c.name + ".svg");
        std::string legend;
        for (const SvgText& t : svgTexts(svg)) {
            EXPECT_GE(t.x, 0) << "text left of the picture: " << t.text;
            EXPECT_LE(t.x + t.width, 640 + 1) << "text right of the picture: " << t.text;
            if (t.text.size() > 3) legend += t.text + " ";
        }
        EXPECT_NE(legend.find("Real gross"), std::string::npos) << "the entry's start is lost";
        // both keys, in the curves' colours
        const std::vector<std::string> keys = keyColours(svg);
        EXPECT_NE(std::find(keys.begin(), keys.end(), FIRST_CURVE_COLOUR), keys.end());
        EXPECT_NE(std::find(keys.begin(), keys.end(), SECOND_CURVE_COLOUR), keys.end());
        QImage png(QString::fromStdString(dir + "/" + c.name + ".png"));
        ASSERT_FALSE(png.isNull());
        EXPECT_GT(drawnPixels(png, 640 / 5, 640 * 4 / 5), 200) << "a blank picture";
    }
}

TEST_F(PlotRun, EverySymbolKindIsDrawnOnLinePolarAndScatterGraphs) {
    // the control's symbol 0 to 14 with no line: each picture shows its points, each kind its own shape
    const Outcome r = run("struct plotControl p; x = seqa(1,1,12); k = 0;"
                          "do while k < 15;"
                          "  p = plotGetDefaults(\"xy\"); p.symbol = k; p.lineStyle = 0; p.symbolSize = 12;"
                          "  __plotxy(p, x, sqrt(x)); plotsave(\"line\" $+ ftos(k,\"%*.*lf\",1,0) $+ \".png\", 320|240, 3);"
                          "  p = plotGetDefaults(\"scatter\"); p.symbol = k; p.symbolSize = 12;"
                          "  __plotscatter(p, x, sqrt(x)); plotsave(\"scatter\" $+ ftos(k,\"%*.*lf\",1,0) $+ \".png\", 320|240, 3);"
                          "  p = plotGetDefaults(\"polar\"); p.symbol = k; p.lineStyle = 0; p.symbolSize = 12;"
                          "  plotpolar(p, x/2, sqrt(x)); plotsave(\"polar\" $+ ftos(k,\"%*.*lf\",1,0) $+ \".png\", 320|240, 3);"
                          "  k = k + 1;"
                          "endo;");
    ASSERT_EQ(r.status, 0) << r.err;
    const QColor curve(FIRST_CURVE_COLOUR);
    for (const char* kind : {"line", "scatter", "polar"}) {
        SCOPED_TRACE(kind);
        std::vector<std::vector<bool>> shapes;
        for (int k = 0; k < 15; ++k) {
            QImage png(QString::fromStdString(dir + "/" + kind + std::to_string(k) + ".png"));
            ASSERT_FALSE(png.isNull()) << k;
            // the pixels near the curve's colour: the symbols (axes and texts are grey and black)
            std::vector<bool> marks;
            int n = 0;
            for (int y = 0; y < png.height(); ++y)
                for (int x = 0; x < png.width(); ++x) {
                    const QColor c = png.pixelColor(x, y);
                    const bool mark = std::abs(c.red() - curve.red()) + std::abs(c.green() - curve.green()) + std::abs(c.blue() - curve.blue()) < 60;
                    marks.push_back(mark);
                    n += mark ? 1 : 0;
                }
            EXPECT_GT(n, 40) << "symbol " << k << " not drawn";
            for (size_t j = 0; j < shapes.size(); ++j) EXPECT_NE(shapes[j], marks) << "symbols " << j << " and " << k << " look alike";
            shapes.push_back(std::move(marks));
        }
    }
}

TEST_F(PlotRun, TheDefaultLegendPlaceLeavesFilledBandsFree) {
    // a band over the whole plot: the legend goes beside it, right of the last x label
    struct Case {
        const char* name;
        std::string program, entry;
    } cases[] = {
        {"stacked", "p = plotGetDefaults(\"area\"); plotSetLegend(&p, \"north\"$|\"middle\"$|\"south\");"
                    " plotarea(p, seqa(1,1,10), 1+ones(10,3), 0);", "north"},
        {"band", "x = seqa(1,1,10); p = plotGetDefaults(\"xy\"); plotSetLegend(&p, \"band\");"
                 " plotxyfill(p, x, -100*ones(10,1), 100*ones(10,1));", "band"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run("struct plotControl p; " + c.program + " plotsave(\"" + c.name + ".svg\", 640|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        double lastTick = -1, entry = -1;
        for (const SvgText& t : svgTexts(readAll(dir + "/" + c.name + ".svg"))) {
            if (t.text == "10") lastTick = std::max(lastTick, t.x + t.width);
            if (t.text == c.entry) entry = t.x;
        }
        ASSERT_GE(lastTick, 0);
        ASSERT_GE(entry, 0) << "no legend entry";
        EXPECT_GT(entry, lastTick) << "the legend lies on the band";
    }
}

TEST_F(PlotRun, ErrorBarCapsAtTheEndOfTheAxisAreDrawnWhole) {
    // the last bar stands on the right end of the x axis: its caps reach past it on both sides
    const Outcome r = run("x = seqa(1,1,10); ploterrorbar(x, 2*x-1, ones(10,1)); plotsave(\"caps.png\", 640|480, 3);");
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(QString::fromStdString(dir + "/caps.png"));
    ASSERT_FALSE(png.isNull());
    const QColor curve(FIRST_CURVE_COLOUR);
    const auto near = [&](int x, int y) {
        const QColor c = png.pixelColor(x, y);
        return std::abs(c.red() - curve.red()) + std::abs(c.green() - curve.green()) + std::abs(c.blue() - curve.blue()) < 80;
    };
    // the last bar: the rightmost column of about the most curve pixels (all bars are as long);
    // the caps: the rightmost column with any
    std::vector<int> counts(std::size_t(png.width()));
    int most = 0, bar = -1, rightmost = -1;
    for (int x = 0; x < png.width(); ++x) {
        for (int y = 0; y < png.height(); ++y) counts[std::size_t(x)] += near(x, y) ? 1 : 0;
        most = std::max(most, counts[std::size_t(x)]);
        if (counts[std::size_t(x)] > 0) rightmost = x;
    }
    for (int x = 0; x < png.width(); ++x)
        if (counts[std::size_t(x)] >= most * 8 / 10) bar = x;
    ASSERT_GE(bar, 0);
    EXPECT_GE(rightmost - bar, 3) << "the caps of the last bar are cut at the plot's edge";
}

TEST_F(PlotRun, ASizeInCentimetresIsDrawnAtTheResolutionItIsCheckedAt) {
    // 96 dots per inch without a dpi: 510 cm are 19,276.8 pixels, within the limit of 20,000
    const Outcome r = run("__plotxy(1|2, 1|2); plotsave(\"w.png\", 510|10);");
    ASSERT_EQ(r.status, 0) << r.err;
    const QImage png(QString::fromStdString(dir + "/w.png"));
    ASSERT_FALSE(png.isNull());
    EXPECT_NEAR(png.width(), 510 / 2.54 * 96, 1);
    EXPECT_NEAR(png.height(), 10 / 2.54 * 96, 1);
}

TEST_F(PlotRun, ALegendPlacedInsideStaysInsideThePlotAreaOfAPictureOfAnotherSize) {
    // a centred legend inside, at 400 x 300: below the title, right of the y axis's labels
    struct Case {
        const char* name;
        const char* place;
        const char* y; // the second curve, whose labels are the widest
    } const cases[] = {
        {"top_centre", "top hcenter inside", "2*x"},
        {"middle_left", "vcenter left inside", "2000*x"},
        {"middle_right", "vcenter right inside", "2000*x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(std::string("struct plotControl p; p = plotGetDefaults(\"xy\"); p.title.text = \"Quarterly sales and more\";"
                                          " plotSetLegend(&p, \"north\" $| \"south\", \"") + c.place + "\", 1); x = seqa(1,1,8);"
                              " __plotxy(p, x, x~" + c.y + "); plotsave(\"" + c.name + ".svg\", 400|300, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<SvgText> texts = svgTexts(readAll(dir + "/" + c.name + ".svg"));
        const SvgText *title = nullptr, *north = nullptr, *south = nullptr;
        double labelsRight = 0, axisBottom = 0; // the y axis's labels: numbers at the left
        for (const SvgText& t : texts) {
            if (t.text == "Quarterly sales and more") title = &t;
            if (t.text == "north") north = &t;
            if (t.text == "south") south = &t;
            if (!t.text.empty() && std::isdigit((unsigned char)t.text[0]) && t.x < 120) labelsRight = std::max(labelsRight, t.x + t.width);
            if (t.text == "8") axisBottom = t.y - t.height;
        }
        ASSERT_TRUE(title && north && south);
        for (const SvgText* e : {north, south}) {
            EXPECT_GT(e->y - e->height, title->y) << "the legend covers the title";
            EXPECT_GT(e->x, labelsRight) << "the legend covers the y axis's labels";
            EXPECT_LT(e->y, axisBottom) << "the legend below the plot";
            EXPECT_LT(e->x + e->width, 400);
        }
    }
}

TEST_F(PlotRun, ATextBoxStartsAtItsPointAndLeavesTheCurveUnderItShowing) {
    // the help's example: the note at (7, 2.5) right of and above its point, the curve whole
    const Outcome r = run("x = seqa(1, 1, 12); __plotxy(x, sqrt(x)); plotaddtextbox(\"slows down\", 7, 2.5);"
                          " plotsave(\"note.svg\", 12|8); plotsave(\"note.png\", 12|8);");
    ASSERT_EQ(r.status, 0) << r.err;
    // the axes' places of values from their labels, whichever steps the labels' font left room for:
    // the labels across in the lowest row, their middles; those up the side, their baselines
    std::vector<std::pair<double, SvgText>> numbers;
    double note = -1, noteY = -1, lowest = -1;
    for (const SvgText& t : svgTexts(readAll(dir + "/note.svg"))) {
        char* end = nullptr;
        const double v = std::strtod(t.text.c_str(), &end);
        if (!t.text.empty() && !*end) numbers.emplace_back(v, t), lowest = std::max(lowest, t.y);
        if (t.text == "slows down") note = t.x, noteY = t.y;
    }
    std::vector<std::pair<double, double>> across, up; // value, place
    for (const auto& [v, t] : numbers) {
        if (std::fabs(t.y - lowest) < 1) across.emplace_back(v, t.x + t.width / 2);
        else up.emplace_back(v, t.y);
    }
    const auto at = [](std::vector<std::pair<double, double>> axis, double v) {
        std::sort(axis.begin(), axis.end());
        if (axis.size() < 2 || !(axis.back().first > axis.front().first)) return -1.0;
        const auto& [v0, p0] = axis.front();
        const auto& [v1, p1] = axis.back();
        return p0 + (v - v0) / (v1 - v0) * (p1 - p0);
    };
    const double six = at(across, 6), seven = at(across, 7), eight = at(across, 8);
    const double two = at(up, 2), twoAndAHalf = at(up, 2.5), three = at(up, 3);
    ASSERT_TRUE(six > 0 && eight > six && note > 0 && three > 0 && two > three) << across.size() << " " << up.size();
    EXPECT_GE(note, seven - 1) << "the text starts left of its point";
    EXPECT_LE(noteY, twoAndAHalf + 2) << "the text stands below its point";
    QImage png(QString::fromStdString(dir + "/note.png"));
    ASSERT_FALSE(png.isNull());
    // the curve in every column left of the point and, but where a letter is drawn over it, right of it
    const QColor curve(FIRST_CURVE_COLOUR);
    int erased = 0, columns = 0;
    for (int x = int(six) + 2; x < int(eight) - 2; ++x) {
        bool drawn = false;
        for (int y = 0; y < png.height() && !drawn; ++y) {
            const QColor c = png.pixelColor(x, y);
            drawn = std::abs(c.red() - curve.red()) + std::abs(c.green() - curve.green()) + std::abs(c.blue() - curve.blue()) < 60;
        }
        if (x < seven - 1) EXPECT_TRUE(drawn) << "the curve is erased at column " << x;
        else erased += drawn ? 0 : 1, ++columns;
    }
    EXPECT_LE(erased, columns / 4) << "the curve is erased under the text";
}

// Thread tasks that each draw and save a graph: every file is written and holds its own task's
// graph, offscreen and on a display, and nothing warns of a missing screen.
TEST_F(PlotRun, GraphsOfThreadTasksAreEachDrawnAndSaved) {
    const std::string program = "threadfor i (1, 10, 1); x = seqa(1, 1, 20); __plotxy(x, i*ones(20, 1));"
                                " n = ftos(i, \"%*.*lf\", 1, 0); plotaddtextbox(\"graph of task \" $+ n, 5, i);"
                                " plotsave(\"t\" $+ n $+ \".svg\", 400|300, 3); plotsave(\"t\" $+ n $+ \".png\", 400|300, 3);"
                                " threadendfor; print \"ran\";";
    const bool xvfb = std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
    for (const char* env : {"QT_QPA_PLATFORM=offscreen", "xvfb-run -a -s '-screen 0 1280x1024x24' env QT_QPA_PLATFORM=xcb"}) {
        SCOPED_TRACE(env);
        if (!xvfb && std::strncmp(env, "xvfb", 4) == 0) continue;
        for (int i = 1; i <= 10; ++i) std::remove((dir + "/t" + std::to_string(i) + ".svg").c_str());
        const Outcome r = run(program, env);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << r.err;
        EXPECT_NE(readAll(dir + "/out.txt").find("ran"), std::string::npos);
        for (int i = 1; i <= 10; ++i) {
            const std::string n = std::to_string(i);
            std::vector<std::string> notes;
            for (const SvgText& t : svgTexts(readAll(dir + "/t" + n + ".svg")))
                if (t.text.rfind("graph of task", 0) == 0) notes.push_back(t.text);
            EXPECT_EQ(notes, std::vector<std::string>{"graph of task " + n}) << "t" << n << ".svg";
            EXPECT_FALSE(QImage(QString::fromStdString(dir + "/t" + n + ".png")).isNull()) << "t" << n << ".png";
        }
    }
}

// Tasks that thread tasks start (a thread loop of a procedure that a thread loop calls, thread
// blocks of a task) take their turns as the tasks of a run do: every file holds its own task's
// graph alone, and a task's graph after its join is its own again.
TEST_F(PlotRun, GraphsOfTheTasksOfThreadTasksAreEachDrawnAndSaved) {
    const std::string program =
        "proc (0) = drawn(s, y); local x; x = seqa(1, 1, 20); __plotxy(x, y*ones(20, 1));"
        " plotaddtextbox(\"graph of \" $+ s, 5, y); plotsave(s $+ \".svg\", 400|300, 3); endp;"
        "proc (0) = inner(i); threadfor j (1, 4, 1); call drawn(ftos(10*i + j, \"%*.*lf\", 1, 0), 10*i + j); threadendfor;"
        " threadbegin; call drawn(ftos(100 + i, \"%*.*lf\", 1, 0), 100 + i); threadend;"
        " threadbegin; call drawn(ftos(200 + i, \"%*.*lf\", 1, 0), 200 + i); threadend; threadjoin;"
        " call drawn(ftos(300 + i, \"%*.*lf\", 1, 0), 300 + i); endp;"
        "threadfor i (1, 4, 1); call inner(i); threadendfor; print \"ran\";";
    std::vector<std::string> names;
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) names.push_back(std::to_string(10 * i + j));
        for (int k : {100, 200, 300}) names.push_back(std::to_string(k + i));
    }
    const Outcome r = run(program);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readAll(dir + "/out.txt").find("ran"), std::string::npos);
    for (const std::string& n : names) {
        std::vector<std::string> notes;
        for (const SvgText& t : svgTexts(readAll(dir + "/" + n + ".svg")))
            if (t.text.rfind("graph of", 0) == 0) notes.push_back(t.text);
        EXPECT_EQ(notes, std::vector<std::string>{"graph of " + n}) << n << ".svg";
    }
}

// A text box draws its text as typed, markup characters and all, in the SVG and the PDF: nothing
// read as a tag or an entity, nothing made bold.
TEST_F(PlotRun, ATextBoxDrawsItsTextAsTyped) {
    const char* const texts[] = {"Effect (p < 0.05, n > 30)", "50% of <10 & >5", "x<y here", "<b>bold</b>", "a &amp; b"};
    std::string program = "x = seqa(1, 1, 12); __plotxy(x, x);";
    for (int i = 0; i < 5; ++i) program += " plotaddtextbox(\"" + std::string(texts[i]) + "\", 2, " + std::to_string(10 - 2 * i) + ");";
    const Outcome r = run(program + " plotsave(\"t.svg\", 800|600, 3); plotsave(\"t.pdf\", 800|600, 3);");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readAll(dir + "/t.svg");
    std::vector<std::string> drawn;
    for (const SvgText& t : svgTexts(svg))
        if (t.x > 0 && t.text.find_first_not_of("0123456789.") != std::string::npos) drawn.push_back(t.text);
    std::vector<std::string> typed(std::begin(texts), std::end(texts));
    std::sort(drawn.begin(), drawn.end());
    std::sort(typed.begin(), typed.end());
    EXPECT_EQ(drawn, typed);
    EXPECT_EQ(svg.find("font-weight=\"700\""), std::string::npos) << "a text made bold";
    if (std::system("command -v gs >/dev/null 2>&1") == 0) {
        std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=txtwrite -sOutputFile='" + dir + "/t.txt' '" + dir + "/t.pdf'").c_str());
        std::string pdfText = readAll(dir + "/t.txt");
        std::replace(pdfText.begin(), pdfText.end(), '\t', ' ');
        for (const char* t : {"p < 0.05, n > 30)", "50% of <10 & >5", "x<y here", "<b>bold</b>", "a &amp; b"})
            EXPECT_NE(pdfText.find(t), std::string::npos) << t << " in\n" << pdfText;
    }
}

// plotarea of a scalar or of one row names the shape a band needs, as it does for x of more
// columns, instead of calling its input a wrong type; two rows draw their band.
TEST_F(PlotRun, AnAreaOfOneRowNamesTheShapeItNeeds) {
    for (const char* program : {"plotarea(1, 5);", "x = 1; y = 5~6; plotarea(x, y);", "plotarea(1, 5, 2);"}) {
        SCOPED_TRACE(program);
        const Outcome r = run(program);
        EXPECT_NE(r.status, 0);
        const std::string out = readAll(dir + "/out.txt") + r.err;
        EXPECT_NE(out.find("a band needs 'x' and 'y' of 2 or more rows"), std::string::npos) << out;
        EXPECT_EQ(out.find("wrong type"), std::string::npos) << out;
    }
    const Outcome r = run("plotarea(1|2, 5|6); plotsave(\"a.svg\", 400|300, 3);");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(countOf(readAll(dir + "/a.svg"), FIRST_CURVE_COLOUR), 0);
}

// Every kind of file that cannot be written names itself and why in the error: a folder that is
// not there, a full disk (a device that is always full, and a file-size limit on the temporary
// file beside the target), and leaves nothing behind.
TEST_F(PlotRun, AFailedSaveNamesTheFileAndTheReason) {
    const std::string full = dir + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    const bool haveFull = access("/dev/full", W_OK) == 0;
    struct Case {
        const char* name;
        std::string file;
        std::string env;
        std::string reason;
    };
    std::vector<Case> cases;
    for (const char* kind : {"png", "svg", "pdf", "plot"}) {
        cases.push_back({kind, std::string("nofolder/g.") + kind, "", "the folder 'nofolder' does not exist"});
        if (haveFull) {
            const std::string link = full + "/dev." + kind;
            ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
            cases.push_back({kind, link, "", "No space left on device"});
        }
        cases.push_back({kind, std::string("limited.") + kind, "sh -c 'trap \"\" XFSZ; ulimit -f 2; exec \"$0\" \"$@\"'",
                         "File too large"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const Outcome r = run("x = seqa(1, 1, 200); __plotxy(x, sin(x)); plotsave(\"" + c.file + "\", 800|600, 3);",
                              "QT_QPA_PLATFORM=offscreen " + c.env);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("V0463"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("'" + c.file + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    for (const std::string& f : files()) EXPECT_TRUE(f == "p.ovs" || f == "out.txt" || f == "err.txt" || f == "full") << f;
}

// The sizes saved SVG and PDF files declare are those asked for, to the hundredth of a point.
TEST_F(PlotRun, SavedPagesDeclareExactlyTheSizeAskedFor) {
    const Outcome r = run("__plotxy(1|2, 1|2); plotsave(\"s.svg\", 16|12); plotsave(\"s.pdf\", 16|12);"
                          " plotsave(\"a4.svg\", 21|29.7); plotsave(\"a4.pdf\", 21|29.7); plotsave(\"i.svg\", 4|3, 2);");
    ASSERT_EQ(r.status, 0) << r.err;
    struct Case {
        const char* file;
        double width, height; // millimetres in an SVG, points in a PDF
    } const cases[] = {{"s.svg", 160, 120},      {"a4.svg", 210, 297},          {"i.svg", 101.6, 76.2},
                       {"s.pdf", 453.54, 340.16}, {"a4.pdf", 595.28, 841.89}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = readAll(dir + "/" + c.file);
        double w = -1, h = -1;
        if (std::strstr(c.file, ".svg")) {
            const size_t svg = text.find("<svg");
            ASSERT_NE(svg, std::string::npos);
            const std::string tag = text.substr(svg, text.find('>', svg) - svg);
            w = std::atof(attribute(tag, "width").c_str());
            h = std::atof(attribute(tag, "height").c_str());
            EXPECT_NE(attribute(tag, "width").find("mm"), std::string::npos) << tag;
        } else {
            const size_t box = text.find("/MediaBox [0 0 ");
            ASSERT_NE(box, std::string::npos);
            ASSERT_EQ(std::sscanf(text.c_str() + box, "/MediaBox [0 0 %lf %lf]", &w, &h), 2);
        }
        EXPECT_NEAR(w, c.width, 0.005);
        EXPECT_NEAR(h, c.height, 0.005);
    }
}

TEST_F(PlotRun, ALogAxisOverLessThanADecadeIsLabelledInsideIt) {
    // data from 20 to 80: labels between 10 and 100, in order up the axis (across for x)
    struct Case {
        const char* name;
        const char* program;
        bool across;
    } const cases[] = {
        {"logy", "x = seqa(1,1,7); plotlogy(x, seqa(20,10,7));", false},
        {"logx", "plotlogx(seqa(20,10,7), seqa(1,1,7));", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(std::string(c.program) + " plotsave(\"" + c.name + ".svg\", 640|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::pair<double, double>> inside; // value, place along the axis
        for (const SvgText& t : svgTexts(readAll(dir + "/" + c.name + ".svg"))) {
            char* end = nullptr;
            const double v = std::strtod(t.text.c_str(), &end);
            if (t.text.empty() || *end || !(v > 10 && v < 100)) continue;
            if (c.across ? t.y < 400 : t.x > 100) continue; // the axis' labels, not the other's
            inside.emplace_back(v, c.across ? t.x + t.width / 2 : -t.y);
        }
        EXPECT_GE(inside.size(), 2u) << "no labels inside the decade";
        std::sort(inside.begin(), inside.end());
        for (size_t i = 1; i < inside.size(); ++i) EXPECT_GT(inside[i].second, inside[i - 1].second) << inside[i].first;
        // on the log scale: 20 to 40 as far as 40 to 80
        std::map<double, double> at(inside.begin(), inside.end());
        if (at.count(20) && at.count(40) && at.count(80)) {
            EXPECT_NEAR(at[40] - at[20], at[80] - at[40], 2);
        }
    }
}

namespace {

const char* const PALETTE[] = {"#fc8d62", "#8da0cb", "#66c2a5", "#e78ac3", "#a6d854"}; // the default colours

bool inPalette(const std::string& colour) { return std::find(std::begin(PALETTE), std::end(PALETTE), colour) != std::end(PALETTE); }

// The filled boxes of an SVG in the curves' colours: bars and the bodies of box plots, placed.
std::vector<QRectF> curveBoxes(const std::string& svg) {
    std::vector<QRectF> boxes;
    std::string fill;
    eachSvgTag(svg, [&](const std::string& tag, size_t, const double* m) {
        if (tag.rfind("<g", 0) == 0) fill = attribute(tag, "fill");
        else if (tag.rfind("<rect", 0) == 0 && inPalette(fill)) {
            const double x = std::atof(attribute(tag, "x").c_str()), y = std::atof(attribute(tag, "y").c_str());
            const double w = std::atof(attribute(tag, "width").c_str()), h = std::atof(attribute(tag, "height").c_str());
            boxes.push_back(QRectF(m[0] * x + m[4], m[3] * y + m[5], m[0] * w, m[3] * h).normalized());
        }
    });
    return boxes;
}

} // namespace

TEST_F(PlotRun, EveryValueOfARepeatedCategoryHasItsOwnBarUnderItsName) {
    // each bar (box) at its value, in order along the category axis, under the name nearest it
    struct Case {
        const char* name;
        std::string program;
        bool horizontal;
        std::vector<std::pair<std::string, double>> bars; // name, value, along the axis
    } const cases[] = {
        {"week", "d = \"Mon\"$|\"Tue\"$|\"Wed\"$|\"Thu\"$|\"Fri\"$|\"Sat\"$|\"Sun\"; __plotbar(d$|d, seqa(11,1,7)|seqa(21,1,6)|40);", false,
         {{"Mon", 11}, {"Tue", 12}, {"Wed", 13}, {"Thu", 14}, {"Fri", 15}, {"Sat", 16}, {"Sun", 17},
          {"Mon", 21}, {"Tue", 22}, {"Wed", 23}, {"Thu", 24}, {"Fri", 25}, {"Sat", 26}, {"Sun", 40}}},
        {"regions", "__plotbar(\"north\"$|\"south\"$|\"north\"$|\"east\", 4|7|2|9);", false,
         {{"north", 4}, {"south", 7}, {"north", 2}, {"east", 9}}},
        {"barh", "plotbarh(\"a\"$|\"a\"$|\"b\", 5|3|1);", true, {{"a", 5}, {"a", 3}, {"b", 1}}},
        {"histf", "plothistf(\"a\"$|\"a\"$|\"b\", 5|3|1);", false, {{"a", 5}, {"a", 3}, {"b", 1}}},
        {"numbers", "__plotbar(1|1|2, 5|7|3);", false, {{"1", 5}, {"1", 7}, {"2", 3}}},
        {"unnamed", "__plotbar(\"\"$|\"\"$|\"\", 5|7|3);", false, {{"", 5}, {"", 7}, {"", 3}}},
        // boxes of one value each: their bodies are the value's line, at its height; sizes from the box's middle
        {"boxes", "__plotbox(\"g\"$~\"g\"$~\"h\", (2~6~10)|(4~8~12));", false, {{"g", 3}, {"g", 7}, {"h", 11}}},
        // added bars under the graph's names, beside the first bars of those names
        {"added", "__plotbar(\"a\"$|\"b\"$|\"c\", 1|2|3); plotaddbar(\"c\"$|\"a\"$|\"b\", 30|10|20);", false,
         {{"a", 1}, {"a", 10}, {"b", 2}, {"b", 20}, {"c", 3}, {"c", 30}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.program + " plotsave(\"" + c.name + ".svg\", 800|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/" + c.name + ".svg");
        std::vector<QRectF> boxes = curveBoxes(svg);
        ASSERT_EQ(boxes.size(), c.bars.size());
        const std::vector<SvgText> texts = svgTexts(svg);
        // along the category axis: left to right, or up the side
        std::sort(boxes.begin(), boxes.end(), [&](const QRectF& a, const QRectF& b) {
            return c.horizontal ? a.center().y() > b.center().y() : a.center().x() < b.center().x();
        });
        // a bar's end, a box's middle: on one scale of the values, bars from one zero
        const bool box = std::string(c.name) == "boxes";
        const auto level = [&](const QRectF& b) { return box ? b.center().y() : c.horizontal ? b.right() : b.top(); };
        const double scale = (level(boxes[1]) - level(boxes[0])) / (c.bars[1].second - c.bars[0].second);
        for (size_t i = 0; i < boxes.size(); ++i) {
            const QRectF& b = boxes[i];
            SCOPED_TRACE(c.bars[i].first + " " + std::to_string(c.bars[i].second));
            EXPECT_TRUE(QRectF(0, 0, 800, 480).contains(b)) << "a bar beyond the picture";
            EXPECT_NEAR(level(b), level(boxes[0]) + (c.bars[i].second - c.bars[0].second) * scale, 1) << "a bar at another value";
            if (!box) {
                EXPECT_NEAR(c.horizontal ? b.left() : b.bottom(), c.horizontal ? boxes[0].left() : boxes[0].bottom(), 1) << "bars from different zeros";
            }
            // the name nearest the bar along the axis, among the texts beside the bars
            const SvgText* nearest = nullptr;
            double distance = 1e9;
            for (const SvgText& t : texts) {
                const bool beside = c.horizontal ? t.x + t.width < b.left() : t.y > b.bottom();
                if (!beside || t.text.empty()) continue;
                const double d = c.horizontal ? std::fabs(t.y - t.height * 0.35 - b.center().y()) : std::fabs(t.x + t.width / 2 - b.center().x());
                if (d < distance) distance = d, nearest = &t;
            }
            if (c.bars[i].first.empty()) continue;
            ASSERT_NE(nearest, nullptr);
            EXPECT_EQ(nearest->text, c.bars[i].first);
        }
    }
}

TEST_F(PlotRun, AHistogramOfEqualBinsCountsItsLargestValueInTheLastBin) {
    // the counts numpy.histogram(data, bins) gives: the last edge the maximum, the others
    // min + k * (max - min) / bins
    struct Case {
        const char* name;
        const char* data;
        int bins;
        std::vector<double> counts;
    } const cases[] = {
        {"three", "0.5|1.9|3.3", 6, {1, 0, 0, 1, 0, 1}},
        {"inner_edge", "11.1|6.4|12.5|18.6", 6, {1, 0, 2, 0, 0, 1}},
        {"nine_bins", "1.6|17.8|-4.1", 9, {1, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"three_bins", "7.6|17.7|3|17.1|14.6|6.7", 3, {3, 0, 3}},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"plothist", "plothistp"}) {
            SCOPED_TRACE(std::string(c.name) + " " + kind);
            const Outcome r = run(std::string(kind) + "(" + c.data + ", " + std::to_string(c.bins) + "); plotsave(\"h.svg\", 640|480, 3);");
            ASSERT_EQ(r.status, 0) << r.err;
            // the band's outline: at each bin's middle its highest level piece, from the lowest (zero)
            std::vector<QPointF> points;
            std::string fill;
            eachSvgTag(readAll(dir + "/h.svg"), [&](const std::string& tag, size_t, const double* m) {
                if (tag.rfind("<g", 0) == 0) fill = attribute(tag, "fill");
                else if (tag.rfind("<path", 0) == 0 && fill == FIRST_CURVE_COLOUR) {
                    const std::vector<double> d = numbersOf(attribute(tag, "d"));
                    for (size_t i = 0; i + 1 < d.size(); i += 2) points.emplace_back(m[0] * d[i] + m[4], m[3] * d[i + 1] + m[5]);
                }
            });
            ASSERT_GE(points.size(), 4u);
            double left = 1e9, right = -1e9, zero = -1e9;
            for (const QPointF& p : points) left = std::min(left, p.x()), right = std::max(right, p.x()), zero = std::max(zero, p.y());
            std::vector<double> heights;
            for (int k = 0; k < c.bins; ++k) {
                const double x = left + (k + 0.5) * (right - left) / c.bins;
                double top = zero;
                for (size_t i = 1; i < points.size(); ++i)
                    if (points[i].y() == points[i - 1].y() && std::min(points[i].x(), points[i - 1].x()) < x && std::max(points[i].x(), points[i - 1].x()) > x)
                        top = std::min(top, points[i].y());
                heights.push_back(zero - top);
            }
            const double most = *std::max_element(c.counts.begin(), c.counts.end());
            const double tallest = *std::max_element(heights.begin(), heights.end());
            for (int k = 0; k < c.bins; ++k) EXPECT_NEAR(heights[k] / tallest, c.counts[k] / most, 0.01) << "bin " << k + 1;
        }
    }
}

TEST_F(PlotRun, ALogAxisOverManyDecadesLabelsEveryFewDecadesReadably) {
    // at least five whole labels, each a power of ten at its place, the same number of decades apart
    struct Case {
        const char* name;
        const char* program;
        const char* size;
        bool across;
    } const cases[] = {
        {"errors", "k = seqa(0,1,30); plotlogy(k, 10^(-16*k/29));", "800|600", false},
        {"errors_small", "k = seqa(0,1,30); plotlogy(k, 10^(-16*k/29));", "640|480", false},
        {"logx", "plotlogx(10^seqa(-10,1,21), seqa(1,1,21));", "800|600", true},
        {"loglog_x", "x = 10^seqa(-10,1,21); plotloglog(x, x);", "800|600", true},
        {"loglog_y", "x = 10^seqa(-10,1,21); plotloglog(x, x);", "800|600", false},
        {"tall", "plotlogy(seqa(1,1,21), 10^seqa(-10,1,21));", "400|300", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(std::string(c.program) + " plotsave(\"log.svg\", " + c.size + ", 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<SvgText> texts = svgTexts(readAll(dir + "/log.svg"));
        // the axis' labels: along the bottom row across, at the left up the side
        double row = -1e9, column = 1e9;
        for (const SvgText& t : texts) row = std::max(row, t.y), column = std::min(column, t.x);
        std::vector<std::pair<double, double>> decades; // power, place along the axis
        for (const SvgText& t : texts) {
            if (c.across ? std::fabs(t.y - row) > 1 : t.x > column + 100 || t.y > row - 5) continue;
            EXPECT_FALSE(cut(t.text)) << "a cut label: " << t.text;
            char* end = nullptr;
            const double v = std::strtod(t.text.c_str(), &end);
            if (t.text.empty() || *end || !(v > 0)) continue;
            const double power = std::log10(v);
            if (std::fabs(power - std::round(power)) > 1e-9) continue;
            decades.emplace_back(std::round(power), c.across ? t.x + t.width / 2 : -(t.y - t.height * 0.35));
        }
        ASSERT_GE(decades.size(), 5u);
        std::sort(decades.begin(), decades.end());
        const double step = decades[1].first - decades[0].first;
        // (texts are placed on whole pixels: the scale from the ends)
        const double perDecade = (decades.back().second - decades[0].second) / (decades.back().first - decades[0].first);
        EXPECT_GT(perDecade, 0) << "labels out of order";
        for (size_t i = 1; i < decades.size(); ++i) {
            EXPECT_EQ(decades[i].first - decades[i - 1].first, step) << "uneven steps at 1e" << decades[i].first;
            EXPECT_NEAR(decades[i].second - decades[0].second, (decades[i].first - decades[0].first) * perDecade, 3)
                << "1e" << decades[i].first << " out of place";
        }
    }
}

TEST_F(PlotRun, CurvesBeyondThePaletteLookApartInThePlotAndTheLegend) {
    // twelve curves in five colours, with the control's styles and with none: each its own colour
    // and dashes in the plot, and the same in its key
    const std::string names = "n = \"s1\"$|\"s2\"$|\"s3\"$|\"s4\"$|\"s5\"$|\"s6\"$|\"s7\"$|\"s8\"$|\"s9\"$|\"s10\"$|\"s11\"$|\"s12\";";
    const std::string data = " x = seqa(1,1,10); y = x .* seqa(1,1,12)';";
    const std::string programs[] = {
        "struct plotControl p; p = plotGetDefaults(\"xy\");" + names + " plotSetLegend(&p, n);" + data + " __plotxy(p, x, y);",
        // six and six more added to the graph (the control's legend names each call's own curves)
        "struct plotControl p; p = plotGetDefaults(\"xy\");" + names + " plotSetLegend(&p, n);" + data +
            " __plotxy(p, x, y[.,1:6]); plotaddxy(p, x, y[.,7:12]);",
        // no control: the default looks, without a legend
        data + " __plotxy(x, y);",
    };
    for (const std::string& program : programs) {
        const bool legend = program.find("plotSetLegend") != std::string::npos;
        SCOPED_TRACE(program);
        const Outcome r = run(program + " plotsave(\"many.svg\", 800|600, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        std::set<std::string> lines, keys;
        std::string stroke, dashes, fill;
        eachSvgTag(readAll(dir + "/many.svg"), [&](const std::string& tag, size_t, const double*) {
            if (tag.rfind("<g", 0) == 0) {
                stroke = attribute(tag, "stroke");
                dashes = attribute(tag, "stroke-dasharray");
                fill = attribute(tag, "fill");
            } else if (tag.rfind("<polyline", 0) == 0 && inPalette(stroke)) {
                (keyLine(numbersOf(attribute(tag, "points"))) ? keys : lines).insert(stroke + " " + dashes);
            } else if (tag.rfind("<path", 0) == 0 && inPalette(stroke) && fill == "none") {
                lines.insert(stroke + " " + dashes); // a dashed line is drawn as a path
            }
        });
        EXPECT_EQ(lines.size(), 12u) << "curves that look alike";
        EXPECT_EQ(keys.size(), legend ? 12u : 0u) << "keys that look alike";
    }
    // marks without lines: each curve its colour and symbol (a circle where it has none), as the
    // graph file holds them
    for (const std::string& program : {data + " __plotscatter(x, y);",
                                       "struct plotControl p; p = plotGetDefaults(\"scatter\");" + data + " __plotscatter(p, x, y);"}) {
        SCOPED_TRACE(program);
        const Outcome r = run(program + " plotsave(\"marks.plot\", 800|600, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const QJsonArray curves = QJsonDocument::fromJson(QByteArray::fromStdString(readAll(dir + "/marks.plot")))
                                      .object()["graphs"].toArray().at(0).toObject()["curves"].toArray();
        ASSERT_EQ(curves.size(), 12);
        std::set<std::string> looks;
        for (const QJsonValue& c : curves)
            looks.insert(c.toObject()["lineColor"].toString().toStdString() + " " +
                         std::to_string(std::max(0, c.toObject()["lineSymbol"].toInt())));
        EXPECT_EQ(looks.size(), 12u) << "marks that look alike";
    }
}

namespace {

// The legend of a graph in an SVG: its box (the white path with the legend's grey border) and
// the lines of its curves (contour lines), the polylines and straight paths drawn in the colour
// of one of its swatches.
struct LegendKey {
    QRectF box;
    std::vector<QLineF> lines;
};

LegendKey legendKey(const std::string& svg) {
    LegendKey key;
    std::vector<std::pair<std::string, QLineF>> segments; // stroke, segment
    const std::vector<std::string> swatches = keyColours(svg);
    std::string stroke, fill;
    const auto numbers = numbersOf;
    eachSvgTag(svg, [&](const std::string& tag, size_t, const double* m) {
        const auto place = [&](double x, double y) { return QPointF(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]); };
        if (tag.rfind("<g", 0) == 0) {
            stroke = attribute(tag, "stroke");
            fill = attribute(tag, "fill");
        } else if (tag.rfind("<polyline", 0) == 0 && keyLine(numbers(attribute(tag, "points")))) {
            return; // the key's own line
        } else if (tag.rfind("<path", 0) == 0 && stroke == "#808080" && fill == "#ffffff") {
            const std::vector<double> d = numbers(attribute(tag, "d"));
            QRectF bounds;
            for (size_t i = 0; i + 1 < d.size(); i += 2) bounds |= QRectF(place(d[i], d[i + 1]), QSizeF(0.001, 0.001));
            key.box = bounds;
        } else if (tag.rfind("<polyline", 0) == 0) {
            const std::vector<double> p = numbers(attribute(tag, "points"));
            for (size_t i = 0; i + 3 < p.size(); i += 2) segments.emplace_back(stroke, QLineF(place(p[i], p[i + 1]), place(p[i + 2], p[i + 3])));
        } else if (tag.rfind("<path", 0) == 0 && fill == "none") {
            // a line drawn as a path (a polar chart's): straight pieces, each "M x,y" starting one
            const std::string d = attribute(tag, "d");
            if (d.find_first_not_of("ML0123456789.,-e ") != std::string::npos) return;
            size_t at = 0;
            while ((at = d.find('M', at)) != std::string::npos) {
                const size_t next = d.find('M', at + 1);
                const std::vector<double> p = numbers(d.substr(at, next == std::string::npos ? next : next - at));
                for (size_t i = 0; i + 3 < p.size(); i += 2)
                    segments.emplace_back(stroke, QLineF(place(p[i], p[i + 1]), place(p[i + 2], p[i + 3])));
                at = next;
            }
        }
    });
    for (const auto& [colour, line] : segments)
        if (std::find(swatches.begin(), swatches.end(), colour) != swatches.end()) key.lines.push_back(line);
    return key;
}

bool meets(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2())) return true;
    const QLineF edges[] = {{box.topLeft(), box.topRight()}, {box.topRight(), box.bottomRight()},
                            {box.bottomRight(), box.bottomLeft()}, {box.bottomLeft(), box.topLeft()}};
    for (const QLineF& e : edges)
        if (line.intersects(e, nullptr) == QLineF::BoundedIntersection) return true;
    return false;
}

// The legend of the graph that program draws, saved as name.svg at size in unit, and how many of
// its lines meet its box; drawn when the legend and at least lines pieces of line are there.
struct SavedKey {
    std::string svg;
    LegendKey key;
    int covered = 0;
    bool drawn = false;
};

SavedKey saveKey(PlotRun& test, const std::string& program, const char* name, const char* size, int unit, size_t lines) {
    SavedKey out;
    const Outcome r = test.run(program + " plotsave(\"" + name + ".svg\", " + size + ", " + std::to_string(unit) + ");");
    EXPECT_EQ(r.status, 0) << r.err;
    out.svg = readAll(test.dir + "/" + name + ".svg");
    out.key = legendKey(out.svg);
    for (const QLineF& line : out.key.lines) out.covered += meets(line, out.key.box) ? 1 : 0;
    EXPECT_FALSE(out.key.box.isEmpty()) << "no legend";
    EXPECT_GE(out.key.lines.size(), lines) << "the lines are not drawn";
    out.drawn = !out.key.box.isEmpty() && out.key.lines.size() >= lines;
    return out;
}

} // namespace

TEST_F(PlotRun, TheContourKeyCoversNoContourLineUnlessItsPlaceIsAsked) {
    // two bumps, one down and one up: the 0 level runs down the middle, the others ring the bumps
    const std::string bumps = "x = seqa(-3, 0.1, 61); y = seqa(-2, 0.1, 41); z = exp(-((x'-1)^2 + y^2)) - exp(-((x'+1)^2 + y^2));";
    struct Case {
        const char* name;
        std::string program;
        const char* size;
        int unit;
        bool asked; // a place the program asks for: kept, at the top in the middle
    } const cases[] = {
        {"help_bowl", "x = seqa(-2, 0.1, 41); y = x; z = x'^2 + y^2; plotcontour(x', y, z);", "12|10", 0, false},
        {"bumps", bumps + " plotcontour(x', y, z);", "640|480", 3, false},
        // the graphics page's wide shape: the key a row inside the plot area
        {"bumps_wide", bumps + " plotcanvassize(\"px\", 1700|450); plotcontour(x', y, z);", "1700|450", 3, false},
        // a coarse grid: the lines' points lie far apart, a line crosses the key between two of them
        {"bumps_coarse", "x = seqa(-3, 1, 7); y = seqa(-2, 1, 5); z = exp(-((x'-1)^2 + y^2)) - exp(-((x'+1)^2 + y^2));"
                         " plotcanvassize(\"px\", 1700|450); plotcontour(x', y, z);", "1700|450", 3, false},
        // too low for the key stacked beside the plot
        {"bumps_low", bumps + " plotcanvassize(\"px\", 1280|300); plotcontour(x', y, z);", "1280|300", 3, false},
        {"bumps_asked", bumps + " struct plotControl p; p = plotGetDefaults(\"contour\"); p.legendHorizontal = 1;"
                                " plotcanvassize(\"px\", 1700|450); plotcontour(p, x', y, z);", "1700|450", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedKey saved = saveKey(*this, c.program, c.name, c.size, c.unit, 41);
        if (!saved.drawn) continue;
        const LegendKey& key = saved.key;
        const int covered = saved.covered;
        const std::vector<double> size = {std::atof(c.size), std::atof(std::strchr(c.size, '|') + 1)};
        if (c.unit == 3) {
            EXPECT_GE(key.box.top(), 0) << "the key is cut at the picture's top";
            EXPECT_LE(key.box.bottom(), size[1]) << "the key is cut at the picture's bottom";
        }
        if (c.asked) {
            EXPECT_NEAR(key.box.center().x() / size[0], 0.5, 0.1) << "the key left the place asked for";
            EXPECT_LT(key.box.top(), size[1] / 4) << "the key left the top";
            EXPECT_GT(covered, 0) << "the key at the top in the middle covers the 0 level";
        } else {
            EXPECT_EQ(covered, 0) << "the key covers a contour line, box " << key.box.x() << "," << key.box.y() << " "
                                  << key.box.width() << "x" << key.box.height();
        }
    }
}

TEST_F(PlotRun, TheDefaultLegendPlaceLeavesLinesFreeWhereAPlaceIsFree) {
    // a monthly series across the plot: no point lies where the legend could go, but the line
    // crosses every corner except the bottom left one
    const std::string start = "struct plotControl p; x = seqa(1,1,12); y = 10|6|7|6|7|6|7|6|10|0|5|5;";
    const std::string legend = " plotSetLegend(&p, \"monthly sales in 2019\");";
    const std::string xy = start + " p = plotGetDefaults(\"xy\");" + legend;
    enum Place { Free, TopRight, TopLeft }; // free of the line, or kept at a corner it crosses
    struct Case {
        const char* name;
        std::string program;
        const char* size;
        int unit;
        Place place;
        size_t segments = 11; // of the line drawn
    } const cases[] = {
        {"xy", xy + " __plotxy(p, x, y);", "640|480", 3, Free},
        {"xy_cm", xy + " __plotxy(p, x, y);", "16|12", 0, Free},
        // thirteen months: the date axis ends at the last
        {"ts", start + " p = plotGetDefaults(\"ts\");" + legend + " plotts(p, 201901, 12, 10|6|7|6|7|6|7|6|7|10|0|5|5);", "640|480", 3,
         Free, 12},
        {"logy", xy + " plotlogy(p, x, 10^(0.4*y));", "640|480", 3, Free},
        // half a circle on the right: the left is free
        {"polar", "struct plotControl p; p = plotGetDefaults(\"polar\"); plotSetLegend(&p, \"orbit\");"
                  " plotpolar(p, seqa(0, pi/6, 7), ones(7,1));", "640|480", 3, Free, 6},
        // a line up and down the whole plot crosses every corner: the top right stays, no point is there
        {"every_corner", xy + " __plotxy(p, x, 10*(x%2));", "640|480", 3, TopRight},
        // symbols without a line take only their own places
        {"symbols_only", xy + " p.lineStyle = 0; p.symbol = 2; p.symbolSize = 10; __plotxy(p, x, y);", "640|480", 3, TopRight, 0},
        {"asked", start + " p = plotGetDefaults(\"xy\"); plotSetLegend(&p, \"monthly sales in 2019\", \"top left inside\", 1);"
                          " __plotxy(p, x, y);", "640|480", 3, TopLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SavedKey saved = saveKey(*this, c.program, c.name, c.size, c.unit, c.segments);
        if (!saved.drawn) continue;
        const LegendKey& key = saved.key;
        const int covered = saved.covered;
        const std::string where = std::to_string(key.box.x()) + "," + std::to_string(key.box.y());
        if (c.place == Free) {
            EXPECT_EQ(covered, 0) << "the legend covers the line, at " << where;
            continue;
        }
        if (c.segments > 0) {
            EXPECT_GT(covered, 0) << "the line misses the place kept";
        }
        // in the kept corner of the plot area, whose ends the labels "10" up the y axis and "12"
        // along the x axis show
        double plotRight = -1, plotTop = 1e9, plotLeft = 1e9;
        for (const SvgText& t : svgTexts(saved.svg)) {
            if (t.text == "12") plotRight = std::max(plotRight, t.x + t.width);
            if (t.text == "10") plotTop = std::min(plotTop, t.y), plotLeft = std::min(plotLeft, t.x);
        }
        EXPECT_LT(key.box.right(), plotRight) << "the legend left the plot area, at " << where;
        EXPECT_LT(key.box.top() - plotTop, 40) << "the legend left the top, at " << where;
        if (c.place == TopRight) {
            EXPECT_GT(key.box.left(), plotRight - key.box.width() - 60) << "the legend left the right, at " << where;
        } else {
            EXPECT_LT(key.box.left() - plotLeft, 60) << "the legend left the left, at " << where;
        }
    }
}

namespace {

// The straight lines of an SVG drawn in the curves' colours that run up the picture (reference
// lines at x): their places across.
std::vector<double> uprightLines(const std::string& svg) {
    std::vector<double> at;
    std::string stroke;
    eachSvgTag(svg, [&](const std::string& tag, size_t, const double* m) {
        if (tag.rfind("<g", 0) == 0) stroke = attribute(tag, "stroke");
        else if (tag.rfind("<polyline", 0) == 0 && inPalette(stroke)) {
            const std::vector<double> p = numbersOf(attribute(tag, "points"));
            if (p.size() == 4 && p[0] == p[2] && std::fabs(p[3] - p[1]) > 100) at.push_back(m[0] * p[0] + m[4]);
        }
    });
    return at;
}

} // namespace

TEST_F(PlotRun, AddedItemsStandAtTheirDateOnADateAxisAndAtTheirCategoryOnBars) {
    // a reference line and a text box "HERE" at one place: the line at the label of that date or
    // category, the box starting there; on barh the box stands on the category's middle
    struct Case {
        const char* name;
        std::string program;
        const char* label; // the tick label at the place
        bool horizontal = false;
    } const cases[] = {
        {"months", "plotts(202001, 12, seqa(1,1,12)); __plotaddvline(20200701); plotaddtextbox(\"HERE\", 20200701, 6);", "2020 Q3"},
        {"dt_scalar", "plotts(202001, 12, seqa(1,1,12)); __plotaddvline(20200701000000); plotaddtextbox(\"HERE\", 20200701000000, 6);",
         "2020 Q3"},
        {"years", "plotts(2010, 1, seqa(1,1,12)); __plotaddvline(2015); plotaddtextbox(\"HERE\", 2015, 6);", "2015"},
        {"seconds", "t = seqa(1577836800, 86400, 12); plottshf(t, 1, seqa(1,1,12)); __plotaddvline(1577836800 + 6*86400);"
                    " plotaddtextbox(\"HERE\", 1577836800 + 6*86400, 6);", "Jan 07"},
        {"names", "__plotbar(\"a\"$|\"b\"$|\"c\"$|\"d\", 1|2|3|4); __plotaddvline(2); plotaddtextbox(\"HERE\", 2, 3);", "b"},
        {"numbers", "__plotbar(seqa(1,1,4), 1|2|3|4); __plotaddvline(2); plotaddtextbox(\"HERE\", 2, 3);", "2"},
        {"boxes", "__plotbox(\"g\"$~\"h\"$~\"k\", (2~6~10)|(4~8~12)); __plotaddvline(2); plotaddtextbox(\"HERE\", 2, 7);", "h"},
        {"histf", "plothistf(\"a\"$|\"b\"$|\"c\", 5|3|1); __plotaddvline(3); plotaddtextbox(\"HERE\", 3, 2);", "c"},
        {"barh", "plotbarh(\"a\"$|\"b\"$|\"c\", 1|2|3); plotaddtextbox(\"HERE\", 1, 2);", "b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.program + " plotsave(\"at.svg\", 640|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/at.svg");
        const SvgText *label = nullptr, *here = nullptr;
        const std::vector<SvgText> texts = svgTexts(svg);
        for (const SvgText& t : texts) {
            // the category axis' label: the lowest of that text (left of the bars on barh)
            if (t.text == c.label && (!label || (c.horizontal ? t.x < label->x : t.y > label->y))) label = &t;
            if (t.text == "HERE") here = &t;
        }
        ASSERT_TRUE(label && here);
        if (c.horizontal) {
            const double middle = label->y - label->height * 0.35;
            EXPECT_NEAR(here->y, middle, 12) << "the text box at another category";
            continue;
        }
        const double centre = label->x + label->width / 2;
        const std::vector<double> lines = uprightLines(svg);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(lines[0], centre, 2) << "the line at another place";
        EXPECT_GT(here->x, centre - 1) << "the text box at another place";
        EXPECT_LT(here->x, centre + 12) << "the text box at another place";
    }
}

TEST_F(PlotRun, ACurveAddedToADateAxisTakesItsDatesAndANumberThatIsNoDateIsRefused) {
    // the same POSIX seconds on plottshf and plotaddxy: both curves start at one place
    const Outcome r = run("t = seqa(1577836800, 86400, 12); plottshf(t, 1, seqa(1,1,12)); plotaddxy(t, 2*seqa(1,1,12));"
                          " plotsave(\"hf.svg\", 640|480, 3);");
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, double> firstX; // per colour, the least x of its curve
    std::string stroke;
    eachSvgTag(readAll(dir + "/hf.svg"), [&](const std::string& tag, size_t, const double* m) {
        if (tag.rfind("<g", 0) == 0) stroke = attribute(tag, "stroke");
        else if (tag.rfind("<polyline", 0) == 0 && inPalette(stroke)) {
            const std::vector<double> p = numbersOf(attribute(tag, "points"));
            if (p.size() < 4 || p[0] == p[2]) return; // pieces of the curves, not the axes' ticks
            double least = 1e9;
            for (size_t i = 0; i < p.size(); i += 2) least = std::min(least, m[0] * p[i] + m[4]);
            firstX[stroke] = firstX.count(stroke) ? std::min(firstX[stroke], least) : least;
        }
    });
    ASSERT_EQ(firstX.size(), 2u);
    EXPECT_NEAR(firstX.begin()->second, std::next(firstX.begin())->second, 1);
    // a day ordinal, a 30 February, a time of 25 hours: refused with their value, each kind of item
    for (const char* added : {"__plotaddvline(737592);", "plotaddtextbox(\"x\", 20200230, 1);", "plotaddarrow(20200615250000, 1, 20200615, 2);",
                              "plotaddxy(737592|737593, 1|2);"}) {
        SCOPED_TRACE(added);
        const Outcome bad = run(std::string("plotts(202001, 12, seqa(1,1,12)); ") + added);
        EXPECT_NE(bad.status, 0);
        EXPECT_NE(bad.err.find("is no date of the graph's date axis"), std::string::npos) << bad.err;
    }
}

TEST_F(PlotRun, ALegendGivenWithAnAddCallNamesThatCallsSeries) {
    // each legend text beside the key of its series' colour (the default palette's in order of
    // the graph's series), and names of no series shown nowhere
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::pair<std::string, int>> entries; // text, palette place of its series
        std::vector<std::string> absent;
    } const cases[] = {
        {"curves", "x = seqa(1,1,10); p = plotGetDefaults(\"xy\"); plotSetLegend(&p, \"base A\"); __plotxy(p, x, x);"
                   " q = plotGetDefaults(\"xy\"); plotSetLegend(&q, \"added B\"$|\"added C\"); plotaddxy(q, x, (2*x)~(3*x));",
         {{"base A", 0}, {"added B", 1}, {"added C", 2}}, {}},
        {"bars", "p = plotGetDefaults(\"bar\"); plotSetLegend(&p, \"2023\"); __plotbar(p, seqa(1,1,3), 1|2|3);"
                 " q = plotGetDefaults(\"bar\"); plotSetLegend(&q, \"2024\"$|\"2025\"); plotaddbar(q, seqa(1,1,3), 2|3|4);",
         {{"2023", 0}, {"2024", 1}}, {"2025"}},
        {"one_added", "x = seqa(1,1,10); __plotxy(x, x); q = plotGetDefaults(\"xy\"); plotSetLegend(&q, \"only\"); plotaddxy(q, x, 2*x);",
         {{"only", 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run("struct plotControl p; struct plotControl q; " + c.program + " plotsave(\"legend.svg\", 640|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/legend.svg");
        // the keys: swatches and short lines, placed, in their colours
        std::vector<std::pair<QPointF, std::string>> keys;
        std::string stroke, fill;
        eachSvgTag(svg, [&](const std::string& tag, size_t, const double* m) {
            if (tag.rfind("<g", 0) == 0) {
                stroke = attribute(tag, "stroke");
                fill = attribute(tag, "fill");
            } else if (tag.rfind("<rect", 0) == 0 && inPalette(fill) && std::atof(attribute(tag, "width").c_str()) < 20) {
                keys.emplace_back(QPointF(m[4] + std::atof(attribute(tag, "x").c_str()), m[5] + std::atof(attribute(tag, "y").c_str())), fill);
            } else if (tag.rfind("<polyline", 0) == 0 && inPalette(stroke)) {
                const std::vector<double> p = numbersOf(attribute(tag, "points"));
                if (keyLine(p)) keys.emplace_back(QPointF(m[4] + p[0], m[5] + p[1]), stroke);
            }
        });
        const std::vector<SvgText> texts = svgTexts(svg);
        for (const auto& [text, place] : c.entries) {
            const auto t = std::find_if(texts.begin(), texts.end(), [&](const SvgText& s) { return s.text == text; });
            ASSERT_NE(t, texts.end()) << text << " not shown";
            // the nearest key on its left
            const std::pair<QPointF, std::string>* key = nullptr;
            for (const auto& k : keys)
                if (k.first.x() < t->x && std::fabs(k.first.y() - (t->y - t->height * 0.35)) < 10 && (!key || k.first.x() > key->first.x()))
                    key = &k;
            ASSERT_NE(key, nullptr) << text << " has no key";
            EXPECT_EQ(key->second, PALETTE[place]) << text << " names another series";
        }
        for (const std::string& text : c.absent)
            EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [&](const SvgText& s) { return s.text == text; })) << text;
        EXPECT_EQ(keys.size(), c.entries.size()) << "series without an entry, or entries without a series";
    }
}

TEST_F(PlotRun, AMissingValueLeavesAGapInABandAndAnArea) {
    // x = 1..6 with the fourth value missing: the band in two pieces, 1 to 3 and 5 to 6, nothing
    // filled between 3 and 5 (two of the five steps)
    for (const char* program : {"plotxyfill(seqa(1,1,6), zeros(6,1), 2|5|4|miss(0,0)|6|7);",
                                "plotarea(seqa(1,1,6), 2|5|4|miss(0,0)|6|7);"}) {
        SCOPED_TRACE(program);
        const Outcome r = run(std::string(program) + " plotsave(\"band.svg\", 640|480, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::pair<double, double>> pieces; // left and right of each filled path
        std::string fill;
        eachSvgTag(readAll(dir + "/band.svg"), [&](const std::string& tag, size_t, const double* m) {
            if (tag.rfind("<g", 0) == 0) fill = attribute(tag, "fill");
            else if (tag.rfind("<path", 0) == 0 && fill == FIRST_CURVE_COLOUR) {
                const std::vector<double> d = numbersOf(attribute(tag, "d"));
                if (d.size() < 6) return;
                double lo = 1e9, hi = -1e9;
                for (size_t i = 0; i + 1 < d.size(); i += 2) lo = std::min(lo, m[0] * d[i] + m[4]), hi = std::max(hi, m[0] * d[i] + m[4]);
                pieces.emplace_back(lo, hi);
            }
        });
        ASSERT_EQ(pieces.size(), 2u) << "the band bridges its gap";
        std::sort(pieces.begin(), pieces.end());
        const double whole = pieces[1].second - pieces[0].first;
        EXPECT_NEAR((pieces[0].second - pieces[0].first) / whole, 2.0 / 5, 0.01);
        EXPECT_NEAR((pieces[1].first - pieces[0].second) / whole, 2.0 / 5, 0.01);
    }
}

TEST_F(PlotRun, FilledSeriesBeyondThePaletteLookApartInThePlotAndTheLegend) {
    // eight series of bars, bars across, histogram bars and stacked areas in five colours: eight
    // fills in the plot, eight keys in the legend
    const std::string legend = " plotSetLegend(&p, \"s1\"$|\"s2\"$|\"s3\"$|\"s4\"$|\"s5\"$|\"s6\"$|\"s7\"$|\"s8\");";
    const std::string data = " y = seqa(1,1,4) .* ones(4,8) + seqa(0,1,8)';";
    struct Case {
        const char* kind;
        const char* draw;
    } const cases[] = {
        {"bar", "__plotbar(p, seqa(1,1,4), y);"},
        {"bar", "plotbarh(p, seqa(1,1,4), y);"},
        {"bar", "plothistf(p, \"a\"$|\"b\"$|\"c\"$|\"d\", y);"},
        {"area", "plotarea(p, seqa(1,1,4), y);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw);
        const Outcome r = run("struct plotControl p; p = plotGetDefaults(\"" + std::string(c.kind) + "\");" + legend + data + " " + c.draw +
                              " plotsave(\"fills.svg\", 800|600, 3);");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/fills.svg");
        std::set<std::string> fills;
        std::string fill;
        eachSvgTag(svg, [&](const std::string& tag, size_t, const double*) {
            if (tag.rfind("<g", 0) == 0) fill = attribute(tag, "fill");
            else if ((tag.rfind("<rect", 0) == 0 || tag.rfind("<path", 0) == 0) && fill.size() == 7 && fill != "#ffffff" && fill != "#000000" &&
                     fill != "#808080")
                fills.insert(fill);
        });
        EXPECT_EQ(fills.size(), 8u) << "series that look alike";
        const std::vector<std::string> keys = keyColours(svg);
        EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 8u) << "keys that look alike";
    }
}

// The sanitizer's shadow memory cannot be reserved under an address-space limit: there the time
// bound alone.
#ifdef __SANITIZE_ADDRESS__
#define ADDRESS_LIMIT ""
#else
#define ADDRESS_LIMIT "ulimit -v 1000000 && "
#endif

TEST_F(PlotRun, HugeTextBoxesAndSymbolsAreDrawnInBoundedTimeAndMemory) {
    // millions of characters, of words or one word, cut to the first a box draws with a word; line
    // symbols of 10000 and 20000 pixels drawn without an image of their size: each run ends well
    // within a gigabyte of address space and a minute
    const std::string words = "s = \"gdp rose \"; do while strlen(s) < 5200000; s = s $+ s; endo;";
    const std::string word = "s = \"x\"; do while strlen(s) < 1000000; s = s $+ s; endo;";
    struct Case {
        const char* name;
        std::string program;
        bool cut;
    } const cases[] = {
        {"words", "__plotxy(1|2, 1|2); " + words + " plotaddtextbox(s, 1, 1);", true},
        {"word", "__plotxy(1|2, 1|2); " + word + " plotaddtextbox(s, 1, 1);", true},
        {"symbols", "struct plotControl p; p = plotGetDefaults(\"xy\"); p.symbol = 1; p.symbolSize = 10000;"
                    " __plotxy(p, seqa(1,1,20), seqa(1,1,20)); p.symbolSize = 20000; __plotxy(p, seqa(1,1,20), seqa(1,1,20));", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.program + " plotsave(\"g.png\", 640|480, 3); plotsave(\"g.svg\", 640|480, 3);",
                              "QT_QPA_PLATFORM=offscreen", ADDRESS_LIMIT "timeout 60");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("is cut to its first 10000") != std::string::npos, c.cut) << r.err;
        EXPECT_FALSE(QImage(QString::fromStdString(dir + "/g.png")).isNull());
        const std::string svg = readAll(dir + "/g.svg");
        EXPECT_TRUE(svg.size() > 100 && svg.compare(svg.size() - 7, 7, "</svg>\n") == 0);
        if (!c.cut) continue;
        // the box's lines hold the first 10000 characters (less the spaces where they break)
        size_t shown = 0;
        for (const SvgText& t : svgTexts(svg))
            if (t.text.find("gdp") != std::string::npos || t.text.find("xxxx") != std::string::npos) shown += t.text.size();
        EXPECT_LE(shown, 10000u);
        EXPECT_GT(shown, 9000u);
    }
}

TEST_F(PlotRun, ANearFlatCurveIsDrawnAtItsValuesOnTheAxisLabels) {
    // y = level + slope * x, x = 1..20: the first and last points at their values on the scale the
    // y labels (and the offset the axis names) give
    struct Case {
        double level, slope;
    } const cases[] = {{1, 3e-13}, {1, 1e-13}, {1e6, 1e-7}, {1e6, 3e-7}, {1e9, 1e-4}, {-5, 1e-11}};
    for (const Case& c : cases) {
        char program[200];
        std::snprintf(program, sizeof program, "x = seqa(1,1,20); __plotxy(x, %.17g + %.17g*x); plotsave(\"flat.svg\", 640|480, 3);", c.level, c.slope);
        SCOPED_TRACE(program);
        const Outcome r = run(program);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("nothing is drawn"), std::string::npos) << r.err;
        const std::string svg = readAll(dir + "/flat.svg");
        // the curve's pieces, on the picture
        std::vector<QPointF> points;
        std::string stroke;
        eachSvgTag(svg, [&](const std::string& tag, size_t, const double* m) {
            if (tag.rfind("<g", 0) == 0) stroke = attribute(tag, "stroke");
            else if (tag.rfind("<polyline", 0) == 0 && stroke == FIRST_CURVE_COLOUR) {
                const std::vector<double> p = numbersOf(attribute(tag, "points"));
                for (size_t i = 0; i + 1 < p.size(); i += 2) points.emplace_back(m[0] * p[i] + m[4], m[3] * p[i + 1] + m[5]);
            }
        });
        ASSERT_GE(points.size(), 2u);
        const auto [leftmost, rightmost] = std::minmax_element(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        // the y labels left of the plot, and the offset they count from
        // (the x labels are the bottom row; the offset stands above the plot, over the y labels)
        const std::vector<SvgText> texts = svgTexts(svg);
        double bottom = 0, top = 1e9;
        for (const SvgText& t : texts) bottom = std::max(bottom, t.y), top = std::min(top, t.y);
        double offset = 0;
        std::vector<std::pair<double, double>> labels; // value, place up the picture
        for (const SvgText& t : texts) {
            char* end = nullptr;
            const double v = std::strtod(t.text.c_str(), &end);
            if (t.text.empty() || *end || t.y > bottom - 1) continue;
            if (t.y < top + 1) offset = v;
            else if (t.x + t.width < leftmost->x() - 2) labels.emplace_back(v, t.y - t.height * 0.35);
        }
        ASSERT_GE(labels.size(), 2u) << "no scale up the side";
        std::sort(labels.begin(), labels.end());
        const double perUnit = (labels.back().second - labels.front().second) / (labels.back().first - labels.front().first);
        const auto at = [&](double y) { return labels.front().second + (y - offset - labels.front().first) * perUnit; };
        // (the labels stand on whole pixels: a pixel and a half)
        EXPECT_NEAR(leftmost->y(), at(c.level + c.slope), 1.5) << "the first point off its value";
        EXPECT_NEAR(rightmost->y(), at(c.level + 20 * c.slope), 1.5) << "the last point off its value";
    }
}

TEST_F(PlotRun, AnIconLargerThanItsFormatHoldsIsRefusedWithTheSizes) {
    // an .ico holds pictures of up to 256 x 256 pixels: a larger one is not written scaled down
    const Outcome big = run("__plotxy(1|2, 1|2); plotsave(\"big.ico\", 320|240, 3);");
    EXPECT_NE(big.status, 0);
    EXPECT_NE(big.err.find("holds pictures of up to 256 x 256 pixels, not 320 x 240"), std::string::npos) << big.err;
    EXPECT_FALSE(std::ifstream(dir + "/big.ico").good());
    const Outcome fits = run("__plotxy(1|2, 1|2); plotsave(\"fits.ico\", 256|192, 3);");
    ASSERT_EQ(fits.status, 0) << fits.err;
    const std::string ico = readAll(dir + "/fits.ico");
    // the directory entry: width and height bytes of the first picture
    ASSERT_GT(ico.size(), 8u);
    EXPECT_EQ((unsigned char)ico[6], 0u); // 0 is 256
    EXPECT_EQ((unsigned char)ico[7], 192u);
}
