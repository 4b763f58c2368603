// Delaunay triangulation of points in the plane: the built-in `delaunay` and its core, which
// lifts the distinct points onto a paraboloid and keeps the lower facets of their convex hull.
// Not the hull itself (numeric/hull.h).
#pragma once

#include <cstdint>
#include <vector>

#include "matrix/matframe.h"

// Triangles of the n points (x[i], y[i]) as rows of three zero-based positions in the list of
// distinct points sorted by x, then y; corners clockwise for four or more distinct points.
// 0, ERR_NOT_ENOUGH_DATA_ITEMS (fewer than three distinct points), ERR_INVALID_DATA (a missing or
// non-finite coordinate; four or more points all on one line or one circle), ERR_FAILURE_CONVERGE
// (the hull kept failing), ERR_NOMEM or ERR_USER_INTERRUPT (a stop request). The inputs are not changed.
int32_t delaunayTriangulate(int64_t n, const double* x, const double* y, std::vector<double>* rows,
                            int64_t* distinct);

MAT_BUILTIN(intr_delaunay);
