// The window of a 3-D surface graph: the surface under a title strip of its own, ranges read
// back from the surface, rendering onto a painter. Not the surface's drawing (charts/ov3dsurface.h).
#pragma once

#include "charts/ov3dsurface.h"
#include "windows/gfxwindow.h"

class QLabel;
class QPainter;

class Gfx3DWindow : public GfxWindow {
    Q_OBJECT
public:
    explicit Gfx3DWindow(QWidget* parent = nullptr);
    ~Gfx3DWindow() override;

    OV3DSurface* plot() const { return surfaceGraph_; }
    QLabel* titleLabel() const { return titleLabel_; }
    void loadGraph() override;
    Range axisRange(Qt::Alignment alignment) const override;
    QSizeF sceneSize() const;
    void renderGraph(QPainter* painter, const QSize& size);

protected:
    void addCurvesExec(const qwtGraph* graph) override;

private slots:
    void updateTitle();

private:
    OV3DSurface* surfaceGraph_;
    QLabel* titleLabel_;
    QWidget* container_;
};
