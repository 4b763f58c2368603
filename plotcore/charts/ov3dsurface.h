// The 3-D surface of graph type 7 over Qt Data Visualization: surface curves as surface series,
// the ranges of their data, the graph's 3-D settings. Not the window around it (windows/gfx3dwindow.h).
#pragma once

#include "charts/range.h"
#include "graphrecords.h"

#include <QtDataVisualization/Q3DSurface>

class OV3DSurface : public QtDataVisualization::Q3DSurface {
    Q_OBJECT
public:
    OV3DSurface();

    // Replaces the whole content by graph's surface curves and settings.
    void loadGraph(const qwtGraph* graph);
    // Adds graph's surface curves and widens the ranges to take them.
    void loadCurve(const qwtGraph* graph);

    // Ranges of the x data, the y data (the depth axis) and the z data (the vertical axis).
    Range xRange() const { return x_; }
    Range yRange() const { return y_; }
    Range zRange() const { return z_; }

signals:
    void renderTitle();

private:
    void addSurfaceCurve(const qwtCurve& curve, int entry);
    void applyRanges(const qwtGraph* graph);
    void applySettings(const qwtGraph* graph);

    Range x_;
    Range y_;
    Range z_;
};
