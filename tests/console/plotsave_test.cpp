// Graphs of programs run by torvex without a screen (QT_QPA_PLATFORM=offscreen), saved with
// plotsave: one program per graph kind, the files' sizes and structure (the curves' colours in
// the SVG, drawn pixels in the PNG's plot area), reference lines and bands across the plot, the
// flat grid in colours, adding to and placing graphs, the control's title, failures that leave no
// file, and a start that loads nothing of Qt.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
        const char* base = std::getenv("TMPDIR");
        const std::string t = std::string(base && *base ? base : "/tmp") + "/orvex_plotsave_XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir = buf.data();
        ASSERT_EQ(mkdir((dir + "/.tmp").c_str(), 0700), 0);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    // Runs the program text in the test folder; env goes before the command. The program's
    // temporary folder (its batch log) is the hidden .tmp unless env names another.
    Outcome run(const std::string& program, const std::string& env = "QT_QPA_PLATFORM=offscreen") {
        std::ofstream(dir + "/p.ovs") << program << "\n";
        const std::string temp = dir + "/.tmp";
        const std::string cmd = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY ORVEXHOME25=" ORVEX_TEST_HOME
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

TEST_F(PlotRun, AxesCarryTheTicksOfTheirKind) {
    struct Kind {
        const char* name;
        std::string program;
        std::vector<std::string> texts; // tick labels the file holds
    } const kinds[] = {
        {"loglog", "x = seqa(1,1,1000); plotloglog(x, x^2);", {">1000000<", ">1000<", ">10<"}},
        {"area", "x = seqa(1,1,10); plotarea(x, x~2*x);", {">30<", ">0<"}},
        {"polar", "t = seqa(0, 2*pi/100, 101); plotpolar(t, ones(101,1));", {"\xCF\x80/2<", ">0<"}},
        {"annual", "plotts(1990, 1, seqa(1,1,30));", {">1990<", ">2000<", ">2020<"}},
        {"signs", "x = seqa(-0.3,0.1,7); __plotxy(x, x);", {">-0.2<", ">0.0<", ">0.2<"}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const Outcome r = run(k.program + " " + saves(k.name));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = readAll(dir + "/" + k.name + ".svg");
        for (const std::string& t : k.texts) EXPECT_NE(svg.find(t), std::string::npos) << t;
        EXPECT_EQ(svg.find(">-0.0<"), std::string::npos);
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
