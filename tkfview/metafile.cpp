// SVG through QSvgGenerator: the renderer paints on the generator as on any painter device.
// Not the temporary files of clipboard copies: the view keeps and removes them.
#include "metafile.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgGenerator>

#include "atomicfile.h"
#include "paintdevice.h"

namespace {

constexpr double MM_PER_INCH = 25.4;

// Dots per inch that make one page unit one screen pixel, from the frame's 0.01 mm.
int pageResolution(const MetafileRects& r) {
    if (r.frame.width <= 0 || r.page.width <= 0) return 96;
    return std::max(1, qRound(r.page.width * MM_PER_INCH * 100.0 / r.frame.width));
}

// XML allows no control character but tab, line feed and carriage return, not even as a
// character reference; the generator writes a text's bytes as they are, so they are dropped here.
void dropXmlForbiddenBytes(QByteArray& xml) {
    char* bytes = xml.data();
    int kept = 0;
    for (int i = 0; i < xml.size(); ++i)
        if (uint8_t(bytes[i]) >= 0x20 || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r') bytes[kept++] = bytes[i];
    xml.truncate(kept);
}

} // namespace

MetafileRects ComputeMetafileRects(int32_t w, int32_t h, const QScreen* screen) {
    if (!screen) screen = QGuiApplication::primaryScreen();
    MetafileRects r;
    r.page = SizedRect::fromEdges(0, 0, w, h);
    int64_t mmW = screen ? int64_t(screen->physicalSize().width()) : 0, mmH = screen ? int64_t(screen->physicalSize().height()) : 0;
    int64_t pxW = screen ? screen->size().width() : 0, pxH = screen ? screen->size().height() : 0;
    if (mmW <= 0 || pxW <= 0 || mmH <= 0 || pxH <= 0) mmW = mmH = 254, pxW = pxH = 960; // 96 dpi without a screen
    r.frame = SizedRect::fromEdges(0, 0, int32_t(w * mmW * 100 / pxW), int32_t(h * mmH * 100 / pxH));
    return r;
}

std::optional<QByteArray> tkfRenderSvg(const SvgRequest& r) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(r.rects.page.width, r.rects.page.height));
    svg.setViewBox(QRect(0, 0, r.rects.page.width, r.rects.page.height));
    svg.setResolution(pageResolution(r.rects));
    svg.setDescription(QString::fromStdString(r.description));
    QPainter painter;
    if (!painter.begin(&svg)) return std::nullopt;
    painter.setClipRect(0, 0, r.rects.page.width, r.rects.page.height);
    if (r.fill) // where the renderer draws: the drawing rectangle moved by its own offset
        painter.fillRect(QRect(0, 0, r.draw.width, r.draw.height).translated(-r.draw.left, -r.draw.top),
                         tkfPaletteColour(*r.fill));
    PainterDevice device(painter, r.kind);
    CTkfMeta meta(device, r.settings, r.zoom);
    meta.setNoCancel(true);
    bool ok = meta.DrawFullPage(r.documentPath, r.draw) != 0;
    painter.end();
    if (!ok) return std::nullopt;
    dropXmlForbiddenBytes(bytes);
    return bytes;
}

bool EmfExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status) {
    AtomicFile file(job.outputPath);
    FILE* out = file.create();
    if (!out) return false;
    tkfSendWriting(job.outputPath, status);
    SvgRequest r{src.documentPath, src.settings, job.zoom, {job.page, job.frame}, job.page, std::nullopt,
                 TKF_OUT_METAFILE, job.outputPath};
    if (src.settings.emfIncludeBackground) r.fill = src.backgroundIndex;
    std::optional<QByteArray> svg = tkfRenderSvg(r);
    if (!svg) return false;
    std::fwrite(svg->constData(), 1, size_t(svg->size()), out);
    if (!file.commit()) return false;
    tkfSendCreated(job.outputPath, status);
    return true;
}

QMimeData* tkfMetafileMime(const QByteArray& svg, const QImage& bitmap) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/svg+xml"), svg);
    mime->setImageData(bitmap);
    return mime;
}
