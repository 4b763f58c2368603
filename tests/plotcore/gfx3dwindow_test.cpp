// The 3-D window under a virtual X display with Mesa: title strip, scene size, ranges written
// back after added curves, axis ranges by alignment, rendering. Not the 2-D windows.
#include "graphfixture.h"

#include "windows/gfx3dwindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QtDataVisualization/QValue3DAxis>

namespace {

struct ShownWindow {
    Gfx3DWindow window;
    explicit ShownWindow(const qwtGraph* g) {
        window.resize(400, 300);
        window.show();
        window.processGraph(g);
        QCoreApplication::processEvents();
    }
};

// The window drawn into an image of size filled with background first.
QImage rendered(Gfx3DWindow& window, QSize size, const QColor& background) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    window.renderGraph(&painter, image.size());
    painter.end();
    return image;
}

TEST(Gfx3DWindowTest, AnEmptyTitleGivesNoStripAndTheSurfaceSize) {
    GraphPtr g = surfaceGraph({0, 1, 2}, {0, 1});
    ShownWindow w(g.get());
    EXPECT_TRUE(w.window.titleLabel()->isHidden());
    EXPECT_EQ(w.window.sceneSize(), QSizeF(w.window.plot()->size()));
}

TEST(Gfx3DWindowTest, ATitleWithoutColourIsDrawnInBlackOnTheBackground) {
    GraphPtr g = surfaceGraph({0, 1, 2}, {0, 1});
    fixtureText(g->title.text, sizeof g->title.text, "Yield surface");
    fixtureText(g->bgColor, sizeof g->bgColor, "#ffffff");
    ShownWindow w(g.get());
    QLabel* label = w.window.titleLabel();
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "Yield surface");
    EXPECT_EQ(label->styleSheet(), "QLabel { color: #000000; background-color: #ffffff }");
    EXPECT_EQ(w.window.sceneSize().height(), w.window.plot()->height() + label->height());
}

TEST(Gfx3DWindowTest, AWiderAddedSurfaceWidensTheGraphsXAxisRecord) {
    GraphPtr g = surfaceGraph({0, 1, 2}, {0, 1});
    ShownWindow w(g.get());
    GraphPtr wider = surfaceGraph({-5, 0, 10}, {0, 1});
    w.window.addCurves(wider.get());
    EXPECT_EQ(w.window.graph()->curveCount, 2);
    EXPECT_EQ(w.window.graph()->xAxis[0].rangeMin, -5);
    EXPECT_EQ(w.window.graph()->xAxis[0].rangeMax, 10);
    EXPECT_EQ(w.window.graph()->yAxis[0].rangeMax, 1);
}

TEST(Gfx3DWindowTest, BottomReadsTheXAxisAndLeftTheDepthAxis) {
    GraphPtr g = surfaceGraph({0, 1, 2, 3}, {10, 20});
    ShownWindow w(g.get());
    const Range bottom = w.window.axisRange(Qt::AlignBottom);
    const Range left = w.window.axisRange(Qt::AlignLeft);
    EXPECT_EQ(bottom.min.value, 0);
    EXPECT_EQ(bottom.max.value, 3);
    EXPECT_EQ(left.min.value, 10);
    EXPECT_EQ(left.max.value, 20);
    EXPECT_EQ(w.window.axisRange(Qt::AlignHCenter).max.value, 4); // the vertical value axis: z up to 3 + 1
}

TEST(Gfx3DWindowTest, AutomaticAxesHaveRoundTicks) {
    // x over -1.8 to 1.8: ticks at -2, -1, ... 2, labelled with the decimals the step needs
    GraphPtr g = surfaceGraph({-1.8, -0.6, 0.6, 1.8}, {0, 0.25, 0.5});
    ShownWindow w(g.get());
    const QtDataVisualization::QValue3DAxis* x = w.window.plot()->axisX();
    EXPECT_EQ(x->min(), -2);
    EXPECT_EQ(x->max(), 2);
    EXPECT_EQ(x->segmentCount(), 4);
    EXPECT_EQ(x->labelFormat(), "%.0f");
    const QtDataVisualization::QValue3DAxis* depth = w.window.plot()->axisZ();
    EXPECT_EQ(depth->min(), 0);
    EXPECT_EQ(depth->max(), 0.5f);
    EXPECT_EQ(depth->labelFormat(), "%.1f");
}

TEST(Gfx3DWindowTest, TheSurfaceFitsInsideThePicture) {
    // the drawn box neither reaches the picture's lower edge (the near corner cut) nor leaves a
    // wide empty band above it
    std::vector<double> x, y;
    for (int i = 0; i < 19; ++i) x.push_back(-1.8 + 0.2 * i), y.push_back(-1.8 + 0.2 * i);
    GraphPtr g = surfaceGraph(x, y);
    fixtureText(g->bgColor, sizeof g->bgColor, "#ffffff");
    ShownWindow w(g.get());
    const QImage image = rendered(w.window, QSize(640, 480), Qt::white);
    int first = -1, last = -1;
    for (int row = 0; row < image.height(); ++row)
        for (int col = 0; col < image.width(); ++col) {
            const QColor c = image.pixelColor(col, row);
            if (c.red() + c.green() + c.blue() > 3 * 235) continue; // the background and the faint grid
            if (first < 0) first = row;
            last = row;
            break;
        }
    ASSERT_GE(first, 0);
    EXPECT_LT(last, image.height() - 4);
    EXPECT_LT(first, image.height() / 6);
}

TEST(Gfx3DWindowTest, AxisTitlesAreDrawnLargeEnoughToRead) {
    // the pixels an axis title changes in the picture, against the same surface without titles:
    // a title as large as the tick labels, facing the viewer, changes a block of them
    std::vector<double> x, y;
    for (int i = 0; i < 13; ++i) x.push_back(-3 + 0.5 * i), y.push_back(-3 + 0.5 * i);
    const auto picture = [&](const char* title) {
        GraphPtr g = surfaceGraph(x, y);
        fixtureText(g->bgColor, sizeof g->bgColor, "#ffffff");
        fixtureText(g->xAxis[0].label.text, sizeof g->xAxis[0].label.text, title);
        ShownWindow w(g.get());
        return rendered(w.window, QSize(640, 480), Qt::white);
    };
    const QImage plain = picture(""), titled = picture("Exports, bn");
    int changed = 0, left = plain.width(), right = -1, top = plain.height(), bottom = -1; // of the changed pixels
    for (int row = 0; row < plain.height(); ++row)
        for (int col = 0; col < plain.width(); ++col) {
            const QColor a = plain.pixelColor(col, row), b = titled.pixelColor(col, row);
            if (std::abs(a.lightness() - b.lightness()) < 64) continue;
            ++changed;
            left = std::min(left, col), right = std::max(right, col), top = std::min(top, row), bottom = std::max(bottom, row);
        }
    EXPECT_GT(changed, 300); // an edge-on title changes a line of a few pixels
    EXPECT_GE(right - left, 60);
    EXPECT_GE(bottom - top, 12);
}

TEST(Gfx3DWindowTest, TheWindowRendersANonEmptyImage) {
    GraphPtr g = surfaceGraph({0, 1, 2}, {0, 1, 2});
    fixtureText(g->title.text, sizeof g->title.text, "Rendered");
    ShownWindow w(g.get());
    const QImage image = rendered(w.window, QSize(320, 240), Qt::transparent);
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) drawn += qAlpha(image.pixel(x, y)) != 0;
    EXPECT_GT(drawn, 100);
}

} // namespace
