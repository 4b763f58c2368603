// The window of graph type 25: the publication-quality widget under the 2-D window layer.
// Not the widget's drawing (charts/pqgwidget.h).
#pragma once

#include "charts/pqgwidget.h"
#include "windows/gfxwindow2d.h"

class GfxWindowPqg : public GfxWindow2D {
    Q_OBJECT
public:
    explicit GfxWindowPqg(QWidget* parent = nullptr);

    PqgWidget* pqgWidget() const { return pqgWidget_; }
    Range axisRange(Qt::Alignment) const override { return Range(); }
    void renderPlot(QPainter* painter, const QRectF& target, double, double) override { pqgWidget_->render(painter, target); }
    void resetZoom() override;

    static void fillPalette();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void refresh();

private:
    PqgWidget* pqgWidget_;
};
