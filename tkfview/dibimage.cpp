// Converting a QImage into DIB rows: bottom row first, blue green red order, rows padded to 32 bits.
// Not the screen capture itself: the view grabs its own pixels.
#include "dibimage.h"

#include <cstring>

namespace {

// Blue goes into the lowest byte and the top byte stays zero, so pure red becomes 0x00FF0000 and
// any alpha is dropped.
uint32_t tableEntry(QRgb c) { return uint32_t(qBlue(c)) | uint32_t(qGreen(c)) << 8 | uint32_t(qRed(c)) << 16; }

// QImage keeps its top row first, so row y goes to slot height - 1 - y; with 3 rows, row 0 lands
// in slot 2. Only width bytes are copied per row, because the two formats may pad their rows
// differently.
DibBuffer paletteDib(const QImage& in) {
    QImage image = in.format() == QImage::Format_Indexed8 ? in : in.convertToFormat(QImage::Format_Indexed8);
    std::vector<uint32_t> table;
    for (QRgb c : image.colorTable()) table.push_back(tableEntry(c));
    DibBuffer dib = DibAllocate(image.width(), image.height(), 8, table);
    size_t row = DibRowBytes(8, image.width());
    uint8_t* pixels = dib.bytes.data() + DibPixelOffset(dib);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(pixels + row * size_t(image.height() - 1 - y), image.constScanLine(y), size_t(image.width()));
    return dib;
}

// Converting to RGB32 first guarantees one 32-bit QRgb per pixel, which the cast of the scan line
// below depends on.
DibBuffer trueColourDib(const QImage& in) {
    QImage image = in.convertToFormat(QImage::Format_RGB32);
    DibBuffer dib = DibAllocate(image.width(), image.height(), 24, {});
    size_t row = DibRowBytes(24, image.width());
    uint8_t* pixels = dib.bytes.data() + DibPixelOffset(dib);
    for (int y = 0; y < image.height(); ++y) {
        auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* out = pixels + row * size_t(image.height() - 1 - y);
        for (int x = 0; x < image.width(); ++x) {
            out[3 * x] = uint8_t(qBlue(src[x]));
            out[3 * x + 1] = uint8_t(qGreen(src[x]));
            out[3 * x + 2] = uint8_t(qRed(src[x]));
        }
    }
    return dib;
}

} // namespace

std::optional<DibBuffer> DdbToDib(const QImage& capture) {
    // Rejecting empty images here lets both converters assume at least one row and one column.
    if (capture.isNull() || capture.width() <= 0 || capture.height() <= 0) return std::nullopt;
    if (DibBitCount(capture.depth()) <= 8) return paletteDib(capture);
    return trueColourDib(capture);
}
