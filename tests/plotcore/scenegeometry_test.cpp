// The scene's geometry rules as tables: units, fractions, restacking, line ends, heads and hits,
// handle squares, quadrants and mirror flags, edge resizes, text origins, checked JSON values.
// Not the widgets that forward to them (scene_test.cpp).
#include "scene/scenegeometry.h"
#include "scene/scenejson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>

namespace SG = SceneGeometry;

namespace {

// Slack for doubles that come out of sums and divisions. Qt's own == on QPointF, QSizeF and QRectF
// is already fuzzy, so those types go through plain EXPECT_EQ below.
constexpr double EPS = 1e-9;

// Unit 0 is pixels, 1 millimetres, 2 inches. 100 mm at 96 dpi is 100 / 25.4 * 96 = 377.95 pixels.
TEST(SceneGeometryTest, UnitConversions) {
    struct Case {
        const char* name;
        double value;
        int unit;
        double dpi, pixels;
    } const cases[] = {{"pixels unchanged", 640, 0, 96, 640},
                       {"100 mm at 96 dpi", 100, 1, 96, 377.9527559055},
                       {"8 inches at 100 dpi", 8, 2, 100, 800},
                       {"unknown unit unchanged", 5, 7, 96, 5}};
    for (const Case& c : cases) {
        bool ok = false;
        EXPECT_NEAR(SG::unitToPixels(c.value, c.unit, c.dpi, &ok), c.pixels, 1e-6) << c.name;
        // Unit 7 hands the value back and leaves ok false. Starting ok at false also makes the
        // known units prove that it gets set.
        EXPECT_EQ(ok, c.unit <= 2) << c.name;
        if (ok) { EXPECT_NEAR(SG::pixelsToUnit(c.pixels, c.unit, c.dpi), c.value, 1e-9) << c.name; }
    }
}

TEST(SceneGeometryTest, FractionsAndTheEmptySize) {
    const QSizeF scene(1000, 500);
    EXPECT_EQ(SG::toScene(QPointF(0.1, 0.2), scene), QPointF(100, 100));
    EXPECT_EQ(SG::toRelative(QPointF(300, 200), scene), QPointF(0.3, 0.4));
    EXPECT_EQ(SG::toRelative(QSizeF(200, 100), scene), QSizeF(0.2, 0.2));
    // A size with one zero side is replaced as a whole: the width alone would give 200 / 1000 =
    // 0.2, yet both fractions read 0.1.
    EXPECT_EQ(SG::toRelative(QSizeF(200, 0), scene), QSizeF(0.1, 0.1));
}

// The bounds lie 0.01 beyond the extreme value. The single -2 gives -1.99, so the search for the
// largest must not start from 0; an empty list gives 0.
TEST(SceneGeometryTest, ZOrderBounds) {
    EXPECT_EQ(SG::maxZOrder({}), 0);
    EXPECT_EQ(SG::minZOrder({}), 0);
    EXPECT_NEAR(SG::maxZOrder({-2}), -1.99, EPS);
    EXPECT_NEAR(SG::minZOrder({1, -2, 3}), -2.01, EPS);
}

// Members are spaced 0.1 apart, starting from base. To front, the lowest member takes base and the
// rest go up; to back, the highest takes base and the rest go down. A graph stays below its
// partners, a shape above them. Sent back from -1.01, partner 1.05 gets -1.01, partner 1.0 gets
// -1.11 and the graph -1.21.
TEST(SceneGeometryTest, RestackingKeepsTheGroupsOrder) {
    struct Case {
        const char* name;
        QVector<double> partners;
        double own;
        bool graph, front;
        double base;
        QVector<double> expected; // partners, then own
    } const cases[] = {
        {"graph to front below its items", {1.0, 1.05}, 0.5, true, true, 3.01, {3.11, 3.21, 3.01}},
        {"shape to front above its partners", {1.0, 1.05}, 0.5, false, true, 3.01, {3.01, 3.11, 3.21}},
        {"graph to back", {1.0, 1.05}, 0.5, true, false, -1.01, {-1.11, -1.01, -1.21}},
        {"equal partners both restacked", {1.0, 1.0}, 0.5, true, true, 3.01, {3.11, 3.21, 3.01}},
        {"alone", {}, 2.0, false, true, 5.0, {5.0}},
    };
    for (const Case& c : cases) {
        const QVector<double> got = SG::restackGroup(c.partners, c.own, c.graph, c.base, c.front);
        // A fatal check, because the loop indexes expected by the size of got and would otherwise
        // read past its end.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (int i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], EPS) << c.name << " #" << i;
    }
}

// With padding 10 the 100 by 60 rectangle leaves corners (10, 10) and (90, 50). The plain line
// starts at the lower right one and ends at the upper left.
TEST(SceneGeometryTest, LineEndsByPaddingAndMirrorFlags) {
    struct Case {
        const char* name;
        double start, end;
        bool h, v;
        QPointF p1, p2;
    } const cases[] = {
        {"plain", 0, 0, false, false, {90, 50}, {10, 10}},
        {"start head 30 pads 15", 30, 0, false, false, {85, 45}, {15, 15}},
        {"vertical exchanges the ends", 0, 0, false, true, {10, 10}, {90, 50}},
        {"horizontal reflects", 0, 0, true, false, {90, 10}, {10, 50}},
        {"both", 0, 0, true, true, {10, 50}, {90, 10}},
    };
    for (const Case& c : cases) {
        const double pad = SG::linePadding(c.start, c.end);
        const SG::LineEnds e = SG::lineEnds(QRectF(0, 0, 100, 60), pad, c.h, c.v, c.start, c.end);
        EXPECT_EQ(e.p1, c.p1) << c.name;
        EXPECT_EQ(e.p2, c.p2) << c.name;
    }
    // Without heads the padding is 10; a head of 30 asks for half its size, 15.
    EXPECT_EQ(SG::linePadding(0, 0), 10);
    EXPECT_EQ(SG::linePadding(30, 0), 15);
    // Horizontal mirroring also swaps the head sizes. p1 is the upper right end here and carries
    // the end head, so the arrow still runs from lower left to upper right, the direction that
    // drawnLineMirror reports as (true, false).
    const SG::LineEnds mirrored = SG::lineEnds(QRectF(0, 0, 100, 60), 10, true, false, 5, 7);
    EXPECT_EQ(mirrored.head1, 7);
    EXPECT_EQ(mirrored.head2, 5);
}

TEST(SceneGeometryTest, LineHitsAcrossTheDiagonal) {
    const QLineF line(90, 90, 10, 10);
    EXPECT_TRUE(SG::lineHit({50, 50}, line, false));
    // (57, 43) lies 14 / sqrt(2), about 9.9, from the line y = x, which is already too far for a
    // hit.
    EXPECT_FALSE(SG::lineHit({57, 43}, line, false));
    // A default QLineF has both ends at (0, 0) and so no direction to measure a distance from; it
    // must give a plain miss.
    EXPECT_FALSE(SG::lineHit({50, 50}, QLineF(), false));
    const QLineF reflected(90, 10, 10, 90);
    // The flag goes with a line along the other diagonal, x + y = 100 here. The centre lies on
    // both diagonals.
    EXPECT_TRUE(SG::lineHit({50, 50}, reflected, true));
}

TEST(SceneGeometryTest, ArrowHeadPointsAwayFromTheOtherEnd) {
    const QPolygonF head = SG::arrowHead({10, 10}, {90, 10}, 15);
    ASSERT_EQ(head.size(), 3);
    EXPECT_EQ(head[0], QPointF(10, 10));
    for (int i = 1; i < 3; ++i) {
        // The size is the length of a barb from the tip, not the height of the triangle.
        EXPECT_NEAR(std::hypot(head[i].x() - 10, head[i].y() - 10), 15, 1e-9);
        EXPECT_GT(head[i].x(), 10); // the barbs lie towards b: the tip is a
    }
    EXPECT_NEAR(head[1].y() - 10, -(head[2].y() - 10), 1e-3); // the angles are single-precision constants
}

// Squares sit 1 pixel inside the edges: the right column starts at 200 - 6 - 1 = 193, the bottom
// row at 100 - 6 - 1 = 93. Edge handles are centred, (200 - 6) / 2 = 97 and (100 - 6) / 2 = 47.
// Corners are 1 to 4 clockwise from the top left, then top, bottom, left and right are 5 to 8.
TEST(SceneGeometryTest, HandleSquaresOfA200By100Item) {
    const QMap<int, QRect> h = SG::handleSquares(QRectF(0, 0, 200, 100), 6);
    const std::pair<int, QPoint> expected[] = {{1, {1, 1}},  {2, {193, 1}}, {4, {1, 93}}, {3, {193, 93}},
                                               {5, {97, 1}}, {6, {97, 93}}, {7, {1, 47}}, {8, {193, 47}}};
    for (const auto& [point, topLeft] : expected) {
        EXPECT_EQ(h.value(point).topLeft(), topLeft) << point;
        EXPECT_EQ(h.value(point).size(), QSize(6, 6)) << point;
    }
    EXPECT_EQ(SG::handleAt(h, {195, 95}), 3);
    // 0 means no handle, which is why the numbering starts at 1.
    EXPECT_EQ(SG::handleAt(h, {100, 50}), 0);
}

// Quadrants run clockwise from the upper left, with y growing downward. A point level with the
// anchor falls to the left or upper side, so the anchor itself is in quadrant 0.
TEST(SceneGeometryTest, QuadrantsCountLevelAsLeftAndAbove) {
    const QPointF a(50, 50);
    EXPECT_EQ(SG::quadrant({50, 50}, a), 0);
    EXPECT_EQ(SG::quadrant({60, 40}, a), 1);
    EXPECT_EQ(SG::quadrant({60, 60}, a), 2);
    EXPECT_EQ(SG::quadrant({40, 60}, a), 3);
}

TEST(SceneGeometryTest, MirrorFlags) {
    // Drawn lines, scene y growing downward: (horizontal, vertical).
    using P = std::pair<bool, bool>;
    EXPECT_EQ(SG::drawnLineMirror({0, 100}, {100, 0}), P(true, false));  // lower left to upper right
    EXPECT_EQ(SG::drawnLineMirror({0, 0}, {100, 100}), P(false, true));  // upper left to lower right
    EXPECT_EQ(SG::drawnLineMirror({100, 0}, {0, 100}), P(true, true));   // upper right to lower left
    EXPECT_EQ(SG::drawnLineMirror({100, 100}, {0, 0}), P(false, false)); // lower right to upper left
    // A level line has no diagonal to tell apart and takes the unmirrored flags.
    EXPECT_EQ(SG::drawnLineMirror({0, 50}, {100, 50}), P(false, false)); // horizontal
    // A top-right handle (pressed in the upper right of its anchor) dragged into the lower left.
    EXPECT_EQ(SG::cornerDragMirror(3, 1, true, false), P(true, true));
    // Back in the quadrant where the press began, the flags the item had are kept.
    EXPECT_EQ(SG::cornerDragMirror(1, 1, true, false), P(true, false));
    // The flags name one of four directions, not one flip per axis. Dragging from upper right to
    // lower right turns the line upside down: lower right to upper left, (false, false), becomes
    // upper right to lower left, (true, true), so both flags change.
    EXPECT_EQ(SG::cornerDragMirror(2, 1, false, false), P(true, true));
}

// Points 5 to 8 are the edge handles of handleSquares. Just the coordinate across the edge counts:
// x = 0 leaves the width alone when the bottom moves. The minimum of 20 is itself allowed, and an
// anchored item refuses the edges that would move its top left corner.
TEST(SceneGeometryTest, EdgeResizes) {
    const QSizeF min(20, 20);
    struct Case {
        const char* name;
        int point;
        QPointF p;
        bool anchored, accepted;
        QRectF result;
    } const cases[] = {
        {"bottom down", 6, {0, 150}, false, true, {0, 0, 100, 150}},
        {"bottom under 20 refused", 6, {0, 19}, false, false, {0, 0, 100, 100}},
        {"bottom at 20 accepted", 6, {0, 20}, false, true, {0, 0, 100, 20}},
        {"top of an anchored item refused", 5, {0, 10}, true, false, {0, 0, 100, 100}},
        {"right of an anchored item", 8, {150, 0}, true, true, {0, 0, 150, 100}},
        {"left of an anchored item refused", 7, {-10, 0}, true, false, {0, 0, 100, 100}},
        {"top", 5, {0, 10}, false, true, {0, 10, 100, 90}},
    };
    for (const Case& c : cases) {
        QRectF r(0, 0, 100, 100);
        EXPECT_EQ(SG::edgeResize(r, c.point, c.p, min, c.anchored), c.accepted) << c.name;
        // Compared after a refusal too: edgeResize works on r in place and must leave it untouched
        // when it returns false.
        EXPECT_EQ(r, c.result) << c.name;
    }
}

// Each origin step shifts the box by half its size: 0 subtracts the whole size (0.5 - 0.2 = 0.3),
// 1 half of it (0.4), 2 nothing.
TEST(SceneGeometryTest, TextOriginsPlaceTheBoxAroundItsAnchor) {
    const QPointF a(0.5, 0.5);
    const QSizeF s(0.2, 0.1);
    EXPECT_EQ(SG::textOriginPlacement(a, s, 0, 0), QPointF(0.3, 0.4));  // bottom-right corner on the anchor
    EXPECT_EQ(SG::textOriginPlacement(a, s, 2, 2), QPointF(0.5, 0.5));  // top-left corner on it
    EXPECT_EQ(SG::textOriginPlacement(a, s, 1, 1), QPointF(0.4, 0.45)); // centred
}

TEST(SceneJsonTest, ValuesOfTheWrongTypeOrRangeReadAsTheFallback) {
    const QJsonObject o = QJsonDocument::fromJson(R"({"i": 3, "f": 2.5, "s": "x", "n": null, "big": 1e300, "b": true})").object();
    EXPECT_EQ(SceneJson::readInt(o, "i", -1, 0, 10), 3);
    // A fraction is refused, not cut to 2.
    EXPECT_EQ(SceneJson::readInt(o, "f", -1, 0, 10), -1);
    EXPECT_EQ(SceneJson::readInt(o, "s", -1, 0, 10), -1);
    // 1e300 has no int value, so the range has to be checked on the double before any conversion.
    EXPECT_EQ(SceneJson::readInt(o, "big", -1, 0, 10), -1);
    EXPECT_EQ(SceneJson::readInt(o, "missing", 7, 0, 10), 7);
    // The number 3 does not count as true.
    EXPECT_EQ(SceneJson::readBool(o, "i", false), false);
    EXPECT_EQ(SceneJson::readBool(o, "b", false), true);
    EXPECT_FALSE(SceneJson::readColor(o, "i").isValid());
}

TEST(SceneJsonTest, AxisEdgeCoordinatesRoundTripAsNaNAndNullReadsZero) {
    QJsonObject o;
    SceneJson::writeCoordinate(o, "x", std::nan(""));
    SceneJson::writeCoordinate(o, "y", 2.5);
    // The trip through text matters: JSON has no NaN, so the edge mark must be stored in a form
    // that survives writing and parsing.
    const QJsonObject back = QJsonDocument::fromJson(QJsonDocument(o).toJson()).object();
    EXPECT_TRUE(std::isnan(SceneJson::readCoordinate(back, "x")));
    EXPECT_EQ(SceneJson::readCoordinate(back, "y"), 2.5);
    const QJsonObject nulls = QJsonDocument::fromJson(R"({"x": null})").object();
    // A bare null reads as 0 and must not be mistaken for the NaN that marks an axis edge.
    EXPECT_EQ(SceneJson::readCoordinate(nulls, "x"), 0);
}

} // namespace
