// Incremental convex hull in three dimensions: a first tetrahedron, then each point in shuffled
// order replaces the facets it sees by a cone over their horizon. Every facet is tested for each
// point (no conflict lists); the random order keeps the visible sets small.
#include "numeric/geometry/hull.h"

#include "base/stoppoll.h"

#include <cmath>
#include <new>
#include <random>
#include <utility>

namespace {

constexpr double FLAT_TOLERANCE = 1e-12; // relative volume below which a first tetrahedron is flat

struct Vec3 {
    double x, y, z;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec3 a) { return std::sqrt(dot(a, a)); }

// A triangle with its corners ordered so that (b - a) x (c - b) points outward; nb[i] is the facet
// across the edge from v[i] to v[(i + 1) % 3].
struct Facet {
    int64_t v[3];
    int64_t nb[3];
    Vec3 normal; // unit outward normal (zero for a degenerate facet)
    bool alive;
};

class Hull {
public:
    Hull(int64_t n, const double* x, const double* y, const double* z) : pts_(size_t(n)), mark_(size_t(n), -1) {
        for (int64_t i = 0; i < n; ++i) pts_[size_t(i)] = {x[i], y[i], z[i]};
    }

    // Builds the hull inserting the points in `order`: HULL_OK, HULL_FLAT (no first tetrahedron),
    // HULL_UNSTABLE (an inconsistent insertion) or HULL_STOPPED (a stop request, polled by the
    // facets tested).
    HullStatus build(const std::vector<int64_t>& order) {
        facets_.clear();
        int64_t t[4];
        if (!firstTetrahedron(order, t)) return HULL_FLAT;
        makeTetrahedron(t);
        StopPollSteps poll;
        for (int64_t p : order) {
            if (p == t[0] || p == t[1] || p == t[2] || p == t[3]) continue;
            if (poll(int64_t(facets_.size()))) return HULL_STOPPED;
            if (!addPoint(p)) return HULL_UNSTABLE;
        }
        return HULL_OK;
    }

    void lowerFacets(std::vector<HullTriangle>* out) const {
        for (const Facet& f : facets_)
            if (f.alive && f.normal.z < 0) out->push_back({{f.v[0], f.v[1], f.v[2]}});
    }

private:
    std::vector<Vec3> pts_;
    std::vector<Facet> facets_;
    std::vector<int64_t> mark_; // per vertex: the new facet whose horizon edge starts there
    std::vector<int64_t> visible_, cone_;

    Vec3 facetNormal(const int64_t v[3]) const {
        const Vec3 a = pts_[size_t(v[0])], b = pts_[size_t(v[1])], c = pts_[size_t(v[2])];
        Vec3 nrm = cross(b - a, c - b);
        const double len = norm(nrm);
        if (len > 0) nrm = {nrm.x / len, nrm.y / len, nrm.z / len};
        else nrm = {0, 0, 0};
        return nrm;
    }

    // The first a, b (distinct), c off the line ab and d off the plane abc in the insertion order.
    bool firstTetrahedron(const std::vector<int64_t>& order, int64_t t[4]) const {
        const size_t n = order.size();
        if (n < 4) return false;
        t[0] = order[0];
        t[1] = order[1];
        const Vec3 a = pts_[size_t(t[0])], ab = pts_[size_t(t[1])] - a;
        size_t i = 2;
        Vec3 nrm{0, 0, 0};
        for (; i < n; ++i) {
            const Vec3 ac = pts_[size_t(order[i])] - a;
            nrm = cross(ab, ac);
            if (norm(nrm) > FLAT_TOLERANCE * norm(ab) * norm(ac)) break;
        }
        if (i == n) return false;
        t[2] = order[i];
        for (size_t j = 2; j < n; ++j) {
            if (j == i) continue;
            const Vec3 ad = pts_[size_t(order[j])] - a;
            if (std::fabs(dot(nrm, ad)) > FLAT_TOLERANCE * norm(nrm) * norm(ad)) {
                t[3] = order[j];
                return true;
            }
        }
        return false;
    }

    void makeTetrahedron(int64_t t[4]) {
        const Vec3 a = pts_[size_t(t[0])];
        if (dot(cross(pts_[size_t(t[1])] - a, pts_[size_t(t[2])] - a), pts_[size_t(t[3])] - a) > 0)
            std::swap(t[1], t[2]); // d below abc: abc seen from outside runs counter-clockwise
        // Facets abc, adb, bdc, acd (each edge used once in each direction).
        const int64_t f[4][3] = {{t[0], t[1], t[2]}, {t[0], t[3], t[1]}, {t[1], t[3], t[2]}, {t[0], t[2], t[3]}};
        for (const auto& v : f) addFacet(v[0], v[1], v[2]);
        for (size_t i = 0; i < 4; ++i)
            for (int e = 0; e < 3; ++e) facets_[i].nb[e] = findAcross(i, facets_[i].v[e], facets_[i].v[(e + 1) % 3]);
    }

    int64_t findAcross(size_t self, int64_t a, int64_t b) const {
        for (size_t j = 0; j < facets_.size(); ++j) {
            if (j == self) continue;
            const Facet& g = facets_[j];
            for (int e = 0; e < 3; ++e)
                if (g.v[e] == b && g.v[(e + 1) % 3] == a) return int64_t(j);
        }
        return -1;
    }

    int64_t addFacet(int64_t a, int64_t b, int64_t c) {
        Facet f{{a, b, c}, {-1, -1, -1}, {0, 0, 0}, true};
        f.normal = facetNormal(f.v);
        facets_.push_back(f);
        return int64_t(facets_.size() - 1);
    }

    bool isVisible(const Facet& f, Vec3 p) const { return dot(p - pts_[size_t(f.v[1])], f.normal) > 0; }

    bool addPoint(int64_t p) {
        const Vec3 P = pts_[size_t(p)];
        visible_.clear();
        for (size_t i = 0; i < facets_.size(); ++i)
            if (facets_[i].alive && isVisible(facets_[i], P)) visible_.push_back(int64_t(i));
        if (visible_.empty()) return true; // inside the hull
        for (int64_t i : visible_) facets_[size_t(i)].alive = false; // marks the visible set
        // The cone: one new facet per horizon edge a -> b (a visible facet's edge whose outside
        // neighbour stays), oriented as the visible facet was.
        cone_.clear();
        bool ok = true;
        for (int64_t i : visible_) {
            for (int e = 0; e < 3; ++e) {
                const int64_t out = facets_[size_t(i)].nb[e];
                if (out < 0 || !facets_[size_t(out)].alive) continue;
                const int64_t a = facets_[size_t(i)].v[e], b = facets_[size_t(i)].v[(e + 1) % 3];
                const int64_t g = addFacet(a, b, p);
                facets_[size_t(g)].nb[0] = out;
                Facet& o = facets_[size_t(out)];
                for (int k = 0; k < 3; ++k)
                    if (o.v[k] == b && o.v[(k + 1) % 3] == a) o.nb[k] = g;
                if (mark_[size_t(a)] >= 0) ok = false; // the horizon passes a twice
                mark_[size_t(a)] = g;
                cone_.push_back(g);
            }
        }
        // Stitch the sides: the facet on a -> b meets the one starting at b across b -> p.
        if (ok) {
            for (int64_t g : cone_) {
                Facet& f = facets_[size_t(g)];
                const int64_t next = mark_[size_t(f.v[1])];
                if (next < 0) {
                    ok = false;
                    break;
                }
                f.nb[1] = next;
                facets_[size_t(next)].nb[2] = g;
            }
        }
        // One horizon cycle: walking from the first facet returns after visiting all of them.
        if (ok && !cone_.empty()) {
            size_t steps = 0;
            int64_t g = cone_[0];
            do {
                g = facets_[size_t(g)].nb[1];
                ++steps;
            } while (g != cone_[0] && steps <= cone_.size());
            ok = steps == cone_.size();
        }
        for (int64_t g : cone_) mark_[size_t(facets_[size_t(g)].v[0])] = -1;
        return ok && !cone_.empty();
    }
};

} // namespace

HullStatus hullLowerFacets(int64_t n, const double* x, const double* y, const double* z, uint64_t seed,
                           std::vector<HullTriangle>* out) {
    out->clear();
    if (n < 4) return HULL_FLAT;
    try {
        Hull hull(n, x, y, z);
        std::vector<int64_t> order(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) order[size_t(i)] = i;
        std::mt19937_64 gen(seed);
        for (int32_t attempt = 0; attempt <= HULL_MAX_RESTARTS; ++attempt) {
            for (int64_t i = n - 1; i > 0; --i) { // Fisher-Yates
                std::uniform_int_distribution<int64_t> pick(0, i);
                std::swap(order[size_t(i)], order[size_t(pick(gen))]);
            }
            const HullStatus st = hull.build(order);
            if (st == HULL_OK) hull.lowerFacets(out);
            if (st != HULL_UNSTABLE) return st;
        }
        return HULL_UNSTABLE;
    } catch (const std::bad_alloc&) {
        out->clear();
        return HULL_NOMEM;
    }
}
