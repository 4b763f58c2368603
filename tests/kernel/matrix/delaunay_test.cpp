// Delaunay triangulation: small fixtures, orientation, and the empty-circumcircle property on
// random points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "base/errortable.h"
#include "matrix/delaunay.h"

namespace {

// Triangulates small point sets with known answers and random ones, and checks the rows for
// orientation, empty circumcircles and use of all points. The result is a flat list of three
// corner numbers per triangle. These numbers index the distinct points sorted by x and then y, not
// the input order, so the tests rebuild that list before they look up a corner.
struct Pt {
    double x, y;
};

// Must give the numbering the triangulation uses, or the corners are looked up wrongly. Sorting
// comes first because std::unique drops equal neighbours only.
std::vector<Pt> sortedDistinct(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<Pt> p;
    for (size_t i = 0; i < x.size(); ++i) p.push_back({x[i], y[i]});
    std::sort(p.begin(), p.end(), [](Pt a, Pt b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end(), [](Pt a, Pt b) { return a.x == b.x && a.y == b.y; }), p.end());
    return p;
}

// Twice the signed area of the triangle: positive when a, b, c run counterclockwise, negative when
// clockwise, 0 when collinear.
double orient(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// > 0 when d lies strictly inside the circle through a, b, c (any orientation).
double inCircle(Pt a, Pt b, Pt c, Pt d) {
    // Moving d to the origin reduces the test to a 3 x 3 determinant.
    const double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
    const double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                       (cx * cx + cy * cy) * (ax * by - bx * ay);
    // The determinant changes sign with the orientation of a, b, c, so it is flipped for clockwise
    // triangles.
    return orient(a, b, c) > 0 ? det : -det;
}

std::vector<double> triangulate(const std::vector<double>& x, const std::vector<double>& y, int32_t* err) {
    std::vector<double> rows;
    int64_t distinct;
    *err = delaunayTriangulate(int64_t(x.size()), x.data(), y.data(), &rows, &distinct);
    return rows;
}

} // namespace

TEST(Delaunay, ThreePointsAndTheSquareWithItsCentre) {
    int32_t err;
    // Sorted, the points are (0,0), (0,1), (1,0); the row 0, 1, 2 runs through them clockwise.
    EXPECT_EQ(triangulate({0, 1, 0}, {0, 0, 1}, &err), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(err, 0);
    EXPECT_EQ(triangulate({0, 1, 2}, {0, 1, 2}, &err).size(), 3u); // collinear: one degenerate row
    const std::vector<double> x = {0, 1, 0, 1, 0.5}, y = {0, 0, 1, 1, 0.5};
    const std::vector<double> rows = triangulate(x, y, &err);
    ASSERT_EQ(err, 0);
    // Four triangles of three corners around the centre. The centre is the last input point but
    // has number 2, after (0,0) and (0,1).
    ASSERT_EQ(rows.size(), 12u);
    for (size_t t = 0; t < 4; ++t)
        EXPECT_TRUE(rows[3 * t] == 2 || rows[3 * t + 1] == 2 || rows[3 * t + 2] == 2) << t;
    triangulate({0, 1, 0, 1}, {0, 0, 1, 1}, &err); // four points on one circle
    EXPECT_EQ(err, ERR_INVALID_DATA);
}

TEST(Delaunay, RefusedInputs) {
    int32_t err;
    // Four inputs but two distinct points, too few for a triangle.
    triangulate({1, 1, 2, 2}, {3, 3, 4, 4}, &err);
    EXPECT_EQ(err, ERR_NOT_ENOUGH_DATA_ITEMS);
    triangulate({0, 1, NAN, 2}, {0, 1, 2, 0}, &err);
    EXPECT_EQ(err, ERR_INVALID_DATA);
    // Five collinear points are refused, while three gave a row above.
    triangulate({0, 1, 2, 3, 4}, {0, 2, 4, 6, 8}, &err); // collinear
    EXPECT_EQ(err, ERR_INVALID_DATA);
}

TEST(Delaunay, DuplicatesDoNotChangeTheResult) {
    int32_t err;
    const std::vector<double> a = triangulate({0, 3, 1, 4, 2}, {0, 1, 3, 4, 1.5}, &err);
    // The two extra points repeat (3,1) and (0,0). As corners number distinct points, the rows
    // stay identical.
    const std::vector<double> b = triangulate({0, 3, 1, 4, 2, 3, 0}, {0, 1, 3, 4, 1.5, 1, 0}, &err);
    EXPECT_EQ(a, b);
}

TEST(Delaunay, RandomPointsClockwiseAndEmptyCircumcircles) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int trial = 0; trial < 5; ++trial) {
        const int n = 40 + 60 * trial;
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) x[i] = u(gen), y[i] = u(gen);
        int32_t err;
        const std::vector<double> rows = triangulate(x, y, &err);
        ASSERT_EQ(err, 0);
        const std::vector<Pt> p = sortedDistinct(x, y);
        const size_t k = rows.size() / 3;
        std::set<size_t> used;
        double area = 0;
        for (size_t t = 0; t < k; ++t) {
            const Pt a = p[size_t(rows[3 * t])], b = p[size_t(rows[3 * t + 1])], c = p[size_t(rows[3 * t + 2])];
            EXPECT_LT(orient(a, b, c), 0) << "triangle " << t << " not clockwise";
            // Clockwise triangles have a negative orientation, so subtracting adds up positive
            // areas.
            area -= orient(a, b, c) / 2;
            for (int j = 0; j < 3; ++j) used.insert(size_t(rows[3 * t + j]));
            // d runs over the triangle's own corners too, for which the determinant is 0; the
            // small tolerance allows for rounding.
            for (const Pt& d : p) EXPECT_LE(inCircle(a, b, c, d), 1e-9) << "point inside circumcircle";
        }
        EXPECT_EQ(used.size(), p.size()); // every point is a corner
        // Euler: 2n - 2 - (hull vertices) triangles; at least n - 2
        EXPECT_GE(k, p.size() - 2);
        EXPECT_GT(area, 0);
    }
}
