// The placement of one graph proxy in the 2-D scene as a graph file gives it. Not the container.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <cstdint>

struct SceneSettings {
    QPointF position{0, 0};      // fractions of the scene width and height
    QSizeF size{1, 1};
    QPointF legendPosition{0, 0};
    QSizeF legendSize{-1, -1};   // invalid: the legend keeps its own size
    int32_t pairId = 0;
    double zOrder = -1;
};
