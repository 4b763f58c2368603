// The publication-quality window: its palette, its height from its width, closing and refresh.
// Not the widget's drawing (charts/pqgwidget.cpp).
#include "windows/gfxwindowpqg.h"

#include <QCloseEvent>

namespace {

// Height over width of the drawing at equal horizontal and vertical DPI.
constexpr double PQG_ASPECT = 195.0 / 256.0;

constexpr int PQG_COLOURS[PqgPalette::SIZE][3] = {
    {0, 0, 0},     {0, 0, 127},   {0, 127, 0},   {0, 127, 127}, {127, 0, 0},   {127, 0, 127},
    {127, 127, 0}, {127, 127, 127}, {63, 63, 63}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},   {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

} // namespace

GfxWindowPqg::GfxWindowPqg(QWidget* parent) : GfxWindow2D(parent) {
    fillPalette();
    pqgWidget_ = new PqgWidget;
    setChart(pqgWidget_, {}); // a child widget, deleted with the window
    setCentralWidget(pqgWidget_);
}

void GfxWindowPqg::fillPalette() {
    PqgPalette& palette = PqgWidget::palette();
    for (int i = 0; i < PqgPalette::SIZE; ++i) {
        const QColor colour(PQG_COLOURS[i][0], PQG_COLOURS[i][1], PQG_COLOURS[i][2]);
        palette.pens[i] = QPen(colour, 1, Qt::SolidLine);
        for (int k = 0; k < 3; ++k) palette.rgb[i][k] = PQG_COLOURS[i][k] / 255.0;
    }
    palette.dotted = QPen(Qt::black, 1, Qt::DotLine);
}

void GfxWindowPqg::closeEvent(QCloseEvent* event) { event->accept(); }

void GfxWindowPqg::resetZoom() {
    const int w = width();
    resize(w, int(w * PQG_ASPECT * (logicalDpiY() / double(logicalDpiX()))));
}

void GfxWindowPqg::refresh() {
    pqgWidget_->setZoomState(PqgWidget::Idle);
    pqgWidget_->repaint();
}
