// The viewer's rectangle: four edges with width and height kept in step.
// Not a geometry library: only the three ways the viewer builds one.
#pragma once

#include <algorithm>
#include <cstdint>

struct SizedRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;

    static SizedRect fromEdges(int32_t l, int32_t t, int32_t r, int32_t b) { return {l, t, r, b, r - l, b - t}; }
    static SizedRect fromCorner(int32_t l, int32_t t, int32_t w, int32_t h) { return {l, t, l + w, t + h, w, h}; }
    static SizedRect normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        return fromEdges(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    }
};
