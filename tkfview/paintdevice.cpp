// Drawing TKF pictures with QPainter. Text is placed by its top-left corner and rotated
// counter-clockwise by its angle.
// Not the window: the view decides the destination and paints the background.
#include "paintdevice.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPen>

#include "palette.h"

namespace {

constexpr int FONT_POINTS_MAX = 2000; // larger sizes from a file are drawn at this size

} // namespace

QColor tkfPaletteColour(int32_t index) {
    if (!tkfPaletteIndexValid(index)) index = 0;
    const TkfRgb& c = tkfPalette[index].rgb;
    return QColor(c.r, c.g, c.b);
}

void PainterDevice::selectSharedPen(int32_t colour) { painter_.setPen(QPen(tkfPaletteColour(colour), 1)); }

void PainterDevice::selectWidePen(int32_t colour, int32_t width) {
    painter_.setPen(QPen(tkfPaletteColour(colour), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void PainterDevice::segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) {
    if (x1 == x2 && y1 == y2) return; // a line to its own start draws nothing
    painter_.drawLine(x1, y1, x2, y2);
}

TkfTextExtent PainterDevice::text(const std::string& s, const TkfFont& font, int32_t colour, int32_t x, int32_t y) {
    QFont f(QString::fromStdString(font.face));
    if (font.points > 0) f.setPointSize(std::min(font.points, FONT_POINTS_MAX));
    if (font.bold) f.setWeight(QFont::Bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeOut);
    QString t = QString::fromUtf8(s.data(), static_cast<int>(s.size()));
    QFontMetrics m(f, painter_.device());
    painter_.save();
    painter_.setFont(f);
    painter_.setPen(tkfPaletteColour(colour));
    painter_.translate(x, y);
    painter_.rotate(-font.angle);
    painter_.drawText(0, m.ascent(), t);
    painter_.restore();
    return {m.horizontalAdvance(t), m.height()};
}

bool PainterDevice::pumpMessages() {
    QCoreApplication::processEvents();
    return QCoreApplication::closingDown();
}
