// The three-dimensional convex hull built incrementally in a shuffled order, and its lower facets
// (outward normal pointing down), which are the Delaunay triangles of lifted points. Not the
// lifting or the built-in (matrix/delaunay*).
#pragma once

#include <cstdint>
#include <vector>

struct HullTriangle {
    int64_t corner[3]; // point positions; clockwise in (x, y) for a lower facet
};

enum HullStatus : int32_t {
    HULL_OK = 0,
    HULL_FLAT,     // fewer than four points, or all of them in one plane
    HULL_UNSTABLE, // every shuffle allowed ended in an inconsistent insertion
    HULL_NOMEM,
    HULL_STOPPED, // a stop request (baseStopPoll)
};

// The lower facets of the hull of the n points (x[i], y[i], z[i]), which must be distinct and
// finite. The insertion order is shuffled by a Fisher-Yates pass over a generator seeded with
// `seed`, so a call is repeatable; an insertion that turns out inconsistent (rounding) restarts
// with a new shuffle, at most HULL_MAX_RESTARTS times. A stop request ends it with HULL_STOPPED.
constexpr int32_t HULL_MAX_RESTARTS = 32;
HullStatus hullLowerFacets(int64_t n, const double* x, const double* y, const double* z, uint64_t seed,
                           std::vector<HullTriangle>* out);
