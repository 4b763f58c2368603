// Printing the picture: vector pages drawn by the renderer with the view's zoom, bitmap pages
// stretched from the screen capture, the printer capabilities and the orientation pane.
// Not the dialogs or the page loop: QPrintDialog and QPrinter.
#pragma once

#include <string>

#include <QPaintDevice>
#include <QString>

#include "tkfsettings.h"

class CTkfviewView;

// Raster capabilities that Qt does not report: every printer stretches bitmaps of any size.
constexpr bool PRINTER_STRETCHES_DIB = true;
constexpr bool PRINTER_LARGE_BITMAPS = true;

struct PrinterCaps { // only ever set
    bool stretchDib = false;
    bool largeBitmaps = false;
};

void QueryPrinterCaps(PrinterCaps& caps);

constexpr uint32_t PRINT_MODE_VECTOR = 1, PRINT_MODE_BITMAP = 2;
constexpr uint32_t ORIENTATION_PORTRAIT = 1, ORIENTATION_LANDSCAPE = 2;

// Draws the document on one page of device: the zoomed region over the whole page in vector
// mode, the view's capture stretched over it in bitmap mode.
void OnPrint(QPaintDevice& device, const CTkfviewView& view, const TkfSettings& s, const std::string& path);
// Pane 2: "Portrait" or "Landscape", with " : b" in bitmap print mode.
QString tkfOrientationText(const TkfSettings& s);
