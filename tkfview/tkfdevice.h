// The drawing target of a TKF renderer: pens, segments and text for a painter, or the line items
// of a vector export. Not the renderer: colour conversion and pen choice happen before these calls.
#pragma once

#include <cstdint>
#include <string>

#include "sizedrect.h"

// Output kinds: 0 window, printer or clipboard metafile; the others convert and are never cancelled.
enum TkfOutputKind : int { TKF_OUT_WINDOW = 0, TKF_OUT_EPS = 1, TKF_OUT_HPGL = 3, TKF_OUT_METAFILE = 8 };

struct TkfFont {
    std::string face;
    int32_t points = 0; // already scaled by the zoom
    bool bold = false, italic = false, underline = false, strikeOut = false;
    int32_t angle = 0; // degrees, counter-clockwise
};

struct TkfTextExtent {
    int32_t width = 0, height = 0;
};

class TkfDevice {
public:
    virtual ~TkfDevice() = default;
    virtual int outputKind() const = 0;
    virtual void begin(const SizedRect& destination) {}
    // Pens of palette colours: the shared width-1 pen, or a wide pen of its own.
    virtual void selectSharedPen(int32_t colour) {}
    virtual void selectWidePen(int32_t colour, int32_t width) {}
    // The renderer's current colour or width changed (colour already converted).
    virtual void colourChanged(int32_t colour) {}
    virtual void widthChanged(int32_t width) {}
    // A line from (x1, y1) to (x2, y2); continued when it starts where the last one ended.
    virtual void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool continued) {}
    // Text with its top-left reference point at (x, y); answers its measured size.
    virtual TkfTextExtent text(const std::string& s, const TkfFont& font, int32_t colour, int32_t x, int32_t y) {
        return {};
    }
    // Lets the application handle waiting events; true when it is quitting.
    virtual bool pumpMessages() { return false; }
};
