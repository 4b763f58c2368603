// The page drawing of a print; the same code draws on a QPrinter and, in the tests, on an image.
// Not the printer selection: the frame keeps the QPrinter.
#include "printing.h"

#include <QPainter>

#include "paintdevice.h"
#include "tkfviewview.h"
#include "tracelog.h"

void QueryPrinterCaps(PrinterCaps& caps) {
    tkfTrace().Trace(1, "011-001");
    if (PRINTER_STRETCHES_DIB) {
        caps.stretchDib = true;
        if (PRINTER_LARGE_BITMAPS) caps.largeBitmaps = true;
    }
    tkfTrace().Trace(1, "011-002");
}

void OnPrint(QPaintDevice& device, const CTkfviewView& view, const TkfSettings& s, const std::string& path) {
    if (path.empty()) return;
    SizedRect page = SizedRect::fromCorner(0, 0, device.width(), device.height());
    QPainter painter(&device);
    if (s.printMode == PRINT_MODE_BITMAP) {
        painter.drawImage(QRect(0, 0, page.width, page.height), view.capture());
        return;
    }
    PainterDevice out(painter);
    CTkfMeta meta(out, s, view.zoom(), true);
    meta.DrawFullPage(path, view.ComputeDrawRect(page));
}

QString tkfOrientationText(const TkfSettings& s) {
    QString text = s.pageOrientation == ORIENTATION_PORTRAIT ? QStringLiteral("Portrait") : QStringLiteral("Landscape");
    if (s.printMode == PRINT_MODE_BITMAP) text += QStringLiteral(" : b");
    return text;
}
