// The QPainter back end of the renderer: palette pens, lines and text on a window, a printer
// page or an image. Not the vector exports: vectorexport.h.
#pragma once

#include <QColor>
#include <QPainter>

#include "tkfdevice.h"

QColor tkfPaletteColour(int32_t index);

class PainterDevice : public TkfDevice {
public:
    explicit PainterDevice(QPainter& painter, int kind = TKF_OUT_WINDOW) : painter_(painter), kind_(kind) {}
    int outputKind() const override { return kind_; }
    void selectSharedPen(int32_t colour) override;
    void selectWidePen(int32_t colour, int32_t width) override;
    void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) override;
    TkfTextExtent text(const std::string& s, const TkfFont& font, int32_t colour, int32_t x, int32_t y) override;
    bool pumpMessages() override;

private:
    QPainter& painter_;
    int kind_;
};
