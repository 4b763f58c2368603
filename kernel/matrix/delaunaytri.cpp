// The triangulation core: sort and de-duplicate the points, lift them onto z = x^2 + y^2 (scaled)
// and take the lower facets of the lifted points' hull. Writes no files and prints nothing.
#include <algorithm>
#include <cmath>
#include <new>

#include "base/errortable.h"
#include "base/stopsort.h"
#include "matrix/delaunay.h"
#include "numeric/geometry/hull.h"

namespace {

constexpr uint64_t SHUFFLE_SEED = 0x9e3779b97f4a7c15ull; // fixed: a triangulation is repeatable

struct Point2 {
    double x, y;
};

bool delaunayComparePoints(const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

} // namespace

int32_t delaunayTriangulate(int64_t n, const double* x, const double* y, std::vector<double>* rows,
                            int64_t* distinct) {
    rows->clear();
    *distinct = 0;
    try {
        std::vector<Point2> pts(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return ERR_INVALID_DATA;
            pts[size_t(i)] = {x[i], y[i]};
        }
        if (sortStoppable(pts.begin(), pts.end(), delaunayComparePoints) == STOPSORT_STOPPED) return ERR_USER_INTERRUPT;
        pts.erase(std::unique(pts.begin(), pts.end(),
                              [](const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }),
                  pts.end());
        const int64_t m = int64_t(pts.size());
        *distinct = m;
        if (m < 3) return ERR_NOT_ENOUGH_DATA_ITEMS;
        if (m == 3) {
            *rows = {0, 1, 2};
            return 0;
        }
        // Points far from the origin against their spread (coordinates of a map) move to the centre
        // of their box first, axis by axis: the lifted heights and the orientation tests would lose
        // the spread's digits. x - c is exact there (Sterbenz: each x lies within a factor 2 of c).
        double lox = pts[0].x, hix = pts[0].x, loy = pts[0].y, hiy = pts[0].y;
        for (const Point2& p : pts) {
            lox = std::min(lox, p.x), hix = std::max(hix, p.x);
            loy = std::min(loy, p.y), hiy = std::max(hiy, p.y);
        }
        const double mx = lox / 2 + hix / 2, my = loy / 2 + hiy / 2;
        const double cx = std::fabs(mx) > hix - lox ? mx : 0.0, cy = std::fabs(my) > hiy - loy ? my : 0.0;
        if (cx != 0.0 || cy != 0.0)
            for (Point2& p : pts) p = {p.x - cx, p.y - cy};
        double scale = 0;
        for (const Point2& p : pts) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
        scale = 1 / scale;
        const size_t count = static_cast<size_t>(m);
        std::vector<double> px(count), py(count), pz(count);
        for (int64_t i = 0; i < m; ++i) {
            const Point2& p = pts[size_t(i)];
            px[size_t(i)] = p.x;
            py[size_t(i)] = p.y;
            pz[size_t(i)] = (scale * p.x) * (scale * p.x) + (scale * p.y) * (scale * p.y);
        }
        std::vector<HullTriangle> tris;
        switch (hullLowerFacets(m, px.data(), py.data(), pz.data(), SHUFFLE_SEED, &tris)) {
        case HULL_OK: break;
        case HULL_FLAT: return ERR_INVALID_DATA;
        case HULL_UNSTABLE: return ERR_FAILURE_CONVERGE;
        case HULL_NOMEM: return ERR_NOMEM;
        case HULL_STOPPED: return ERR_USER_INTERRUPT;
        }
        rows->reserve(tris.size() * 3);
        for (const HullTriangle& t : tris)
            for (int64_t c : t.corner) rows->push_back(double(c));
        return 0;
    } catch (const std::bad_alloc&) {
        rows->clear();
        return ERR_NOMEM;
    }
}
