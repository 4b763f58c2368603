// Vector pictures for other programs: the metafile conversion and the clipboard copy, written
// as SVG (this system has no enhanced metafiles). Not the bitmap copies: dibimage.h.
#pragma once

#include <optional>
#include <string>

#include <QByteArray>
#include <QImage>
#include <QMimeData>

#include "vectorexport.h"

class QScreen;

struct MetafileRects {
    SizedRect page;  // 0, 0, P, Q in page units
    SizedRect frame; // the page in 0.01 mm, page units taken as screen pixels
};

// The rectangles for a page of w x h on screen (the primary screen when none).
MetafileRects ComputeMetafileRects(int32_t w, int32_t h, const QScreen* screen = nullptr);

// One SVG drawing: the picture drawn into draw (zoom applied) on the page of rects, with the
// background filled first when fill holds a palette index.
struct SvgRequest {
    std::string documentPath;
    TkfSettings settings;
    TkfZoom zoom;
    MetafileRects rects;
    SizedRect draw;
    std::optional<int32_t> fill;
    int kind = TKF_OUT_METAFILE;
    std::string description{};
};
// The SVG bytes, or none when the picture could not be read.
std::optional<QByteArray> tkfRenderSvg(const SvgRequest& r);

// The metafile conversion (bit 8) on a worker: the page of job.page and job.frame, the
// background when EMF Include Background is on.
bool EmfExportThread(const ConvertJob& job, const ExportSource& src, const TkfStatusSink& status);

// The clipboard contents of a metafile copy: the SVG under image/svg+xml and the same picture as
// a bitmap, for programs that take no SVG.
QMimeData* tkfMetafileMime(const QByteArray& svg, const QImage& bitmap);
