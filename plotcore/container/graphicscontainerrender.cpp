// The output operations of the graph container: painting its graphs into any painter, images,
// the clipboard, PDF, SVG and image files, and printing through a print preview. Every file is
// written whole or not at all: a temporary file beside the target, renamed over it once every
// write and the flush have succeeded. Not the graph file (graphicscontainer.cpp, io/graphjson.cpp).
#include "container/graphicscontainer.h"

#include "container/graphexportdialog.h"
#include "engine/orvexrelease.h"
#include "io/graphjson.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/ovproxywidget.h"
#include "windows/gfx3dwindow.h"
#include "windows/gfxwindow2d.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSvgGenerator>
#include <QtDataVisualization/Q3DTheme>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double MM_PER_INCH = 25.4;
constexpr double ZERO_SCALE = 1e12; // a size this much smaller than 1 (or than 1 + v) counts as none
const char* const EXPORT_TITLE = "ORVEX Graph";
constexpr int DEFAULT_DPI = 96; // a size without a resolution, whatever the screen: the saver's check counts the same
constexpr double BASE_DPI = 100;  // fonts, line widths and symbols have their record's size at this resolution
constexpr double INCHES_PER_METRE = 1000 / MM_PER_INCH;
constexpr int ICON_SIDE_MAX = 256; // pixels a side of a picture in an .ico or .cur file

// The units of an export size; any other value is read as centimetres.
enum ExportUnit { Centimetres = 0, Millimetres = 1, InchUnit = 2, PixelUnit = 3 };

bool countsAsZero(double v) { return std::abs(v) * ZERO_SCALE <= std::min(std::abs(1 + v), 1.0); }

double toMillimetres(double v, int unit, int dpi) {
    switch (unit) {
    case Millimetres: return v;
    case InchUnit: return v * MM_PER_INCH;
    case PixelUnit: return v * MM_PER_INCH / dpi;
    default: return v * 10;
    }
}

// The wait cursor for as long as an export runs, whatever way it ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString cannotOpenText(const QString& fileName) {
    return QCoreApplication::translate("GraphicsContainer",
                                       "Could not open file '%1' for writing. Check permissions and try again.")
        .arg(fileName);
}

// The rendered bytes go to a temporary file beside the target, renamed over it after a checked
// write and flush; on any failure the old file stays and the message names the file and why.
QString exportWrite(const QString& fileName, const QByteArray& bytes) {
    bool opened = false;
    QString reason;
    if (graphFileWriteAtomic(fileName, bytes, &reason, &opened)) return QString();
    return graphFileWriteMessage(fileName, reason, opened);
}

// Proxies painted by the container itself, bottom of the stack first: legends and anchored items
// are painted by their graph.
QList<OVProxyWidget*> paintedProxies(QGraphicsScene* scene) {
    QList<QGraphicsItem*> items = scene->items(Qt::AscendingOrder);
    QList<OVProxyWidget*> out;
    for (QGraphicsItem* item : items) {
        auto* proxy = dynamic_cast<OVProxyWidget*>(item);
        if (!proxy || !proxy->isVisible() || proxy->itemType() == OVProxyWidget::LegendItem ||
            proxy->testItemAttribute(OVProxyWidget::UsesDataPoints))
            continue;
        out.append(proxy);
    }
    return out;
}

void renderProxy(QPainter* painter, OVProxyWidget* proxy, double sx, double sy) {
    const QRectF r = proxy->sceneBoundingRect();
    const QRectF target(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
    QWidget* widget = proxy->widget();
    if (auto* window = qobject_cast<GfxWindow2D*>(widget)) {
        window->renderPlot(painter, target, sx, sy);
    } else if (auto* shape = qobject_cast<OVGraphShape*>(widget)) {
        shape->setGeometry(target.toRect());
        shape->renderShape(painter, true);
        shape->setGeometry(r.toRect());
    } else if (auto* text = qobject_cast<OVGraphTextItem*>(widget)) {
        text->renderCustom(painter, target.topLeft());
    }
}

constexpr double POINTS_PER_INCH = 72;

// The page size a PDF declares, given as the paper asked for: Qt writes it rounded to whole
// points ("/MediaBox [0 0 595.000000 842.000000]"); each number is rewritten in its own width,
// so that no offset of the file's cross-reference table moves.
void declarePdfSize(QByteArray& pdf, const QSizeF& paperMm) {
    const QByteArray key = "/MediaBox [0 0 ";
    const int at = pdf.indexOf(key);
    const int end = at < 0 ? -1 : pdf.indexOf(']', at);
    if (end < 0) return;
    const int from = at + key.size();
    const QList<QByteArray> numbers = pdf.mid(from, end - from).trimmed().split(' ');
    if (numbers.size() != 2) return;
    const double exact[2] = {paperMm.width() / MM_PER_INCH * POINTS_PER_INCH, paperMm.height() / MM_PER_INCH * POINTS_PER_INCH};
    QByteArray mended;
    for (int i = 0; i < 2; ++i) {
        const int width = numbers[i].size();
        const int whole = QByteArray::number(qint64(exact[i])).size();
        if (whole + 2 > width) return;
        QByteArray n = QByteArray::number(exact[i], 'f', width - whole - 1);
        if (n.size() != width) return;
        mended += (i ? " " : "") + n;
    }
    if (mended.size() != end - from) return;
    pdf.replace(from, mended.size(), mended);
}

// The size an SVG declares, given as the paper asked for: Qt writes that of its whole pixels.
void declareSvgSize(QByteArray& svg, const QSizeF& paperMm) {
    const int tag = svg.indexOf("<svg ");
    const int close = tag < 0 ? -1 : svg.indexOf('>', tag);
    for (const auto& [name, mm] : {std::pair<QByteArray, double>{" width=\"", paperMm.width()}, {" height=\"", paperMm.height()}}) {
        const int at = svg.indexOf(name, tag);
        const int end = at < 0 ? -1 : svg.indexOf("mm\"", at);
        if (at < 0 || end < 0 || end > close) continue;
        svg.replace(at + name.size(), end - at - name.size(), QByteArray::number(mm, 'g', 10));
    }
}

// The content painted over pixels with everything drawn scale times its size.
void paintScaled(GraphicsContainer& c, QPainter* painter, const QSizeF& pixels, double scale) {
    painter->scale(scale, scale);
    c.renderGraph(painter, pixels / scale);
}

QString exportPdf(GraphicsContainer& c, const QString& fileName, const QSizeF& paper, const QSizeF& pixels, int dpi, double scale) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(EXPORT_TITLE);
        pdf.setCreator(QStringLiteral("ORVEX %1").arg(ORVEX_RELEASE_MAJOR));
        pdf.setResolution(dpi);
        pdf.setPageSize(QPageSize(paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0)); // full-page painting
        QPainter painter(&pdf);
        if (!painter.isActive()) return cannotOpenText(fileName);
        paintScaled(c, &painter, pixels, scale);
    }
    QByteArray bytes = buffer.data();
    declarePdfSize(bytes, paper);
    return exportWrite(fileName, bytes);
}

// The picture's size in pixels at dpi; the file declares the paper's size.
QString exportSvg(GraphicsContainer& c, const QString& fileName, const QSizeF& paper, const QSizeF& pixels, int dpi,
                  double scale) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setTitle(EXPORT_TITLE);
        svg.setOutputDevice(&buffer);
        svg.setSize(pixels.toSize());
        svg.setResolution(dpi);
        svg.setViewBox(QRect(QPoint(0, 0), pixels.toSize()));
        QPainter painter(&svg);
        paintScaled(c, &painter, pixels, scale);
    }
    QByteArray bytes = buffer.data();
    declareSvgSize(bytes, paper);
    return exportWrite(fileName, bytes);
}

// The image declares dpi, the resolution its pixels were drawn for.
QString exportImage(GraphicsContainer& c, const QString& fileName, const QString& suffix, const QSizeF& pixels, int dpi, double scale) {
    const QByteArray format = suffix.toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        return QCoreApplication::translate("GraphicsContainer", "Unable to save file with extension: ") + suffix;
    QImage image = c.renderImage(pixels, scale);
    // an icon file holds pictures of 256 pixels a side at most: Qt would scale a larger one down
    if ((suffix == "ico" || suffix == "cur") && (image.width() > ICON_SIDE_MAX || image.height() > ICON_SIDE_MAX))
        return QCoreApplication::translate("GraphicsContainer", "Cannot save %1: a .%2 file holds pictures of up to %3 x %3 pixels, not %4 x %5")
            .arg(fileName, suffix).arg(ICON_SIDE_MAX).arg(image.width()).arg(image.height());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    image.setDotsPerMeterX(int(std::lround(dpi * INCHES_PER_METRE)));
    image.setDotsPerMeterY(int(std::lround(dpi * INCHES_PER_METRE)));
    if (!writer.write(image)) return graphFileWriteMessage(fileName, writer.errorString(), true);
    return exportWrite(fileName, buffer.data());
}

} // namespace

void GraphicsContainer::createExportDialog() { exportDialog_ = new GraphExportDialog(this); }

void GraphicsContainer::resetExportDialog() { exportDialog_->reset(); }

void GraphicsContainer::renderGraph(QPainter* painter, const QSizeF& size) {
    if (isEmpty() || !painter || !painter->isActive() || size.isEmpty()) return;
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QColor background =
        is3D() ? surface()->plot()->activeTheme()->backgroundColor() : view()->scene()->backgroundBrush().color();
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source); // transparent stays transparent
    painter->fillRect(QRect(QPoint(0, 0), size.toSize()), background);
    painter->restore();
    if (is3D()) {
        surface()->renderGraph(painter, size.toSize());
        return;
    }
    OVGraphicsView* v = view();
    const QRectF sceneRect = v->scene()->sceneRect();
    const double sx = size.width() / sceneRect.width(), sy = size.height() / sceneRect.height();
    const QList<OVProxyWidget*> proxies = paintedProxies(v->scene());
    v->setUpdatesEnabled(false);
    for (OVProxyWidget* proxy : proxies) renderProxy(painter, proxy, sx, sy);
    v->setUpdatesEnabled(true);
    painter->end();
}

QImage GraphicsContainer::renderImage(const QSizeF& size, double scale) {
    if (isEmpty()) return QImage();
    QSizeF s = size;
    if (s.isEmpty()) s = is3D() ? surface()->sceneSize() : view()->scene()->sceneRect().size();
    const int r = std::max(1, int(devicePixelRatioF()));
    QImage image((s * r).toSize(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(r);
    image.fill(Qt::transparent); // what an empty size leaves unpainted
    QPainter painter(&image);
    paintScaled(*this, &painter, s, scale);
    return image;
}

void GraphicsContainer::copyToClipboard() {
    if (isEmpty()) return;
    QGuiApplication::clipboard()->setImage(renderImage(QSizeF()), QClipboard::Clipboard);
}

void GraphicsContainer::print() {
    if (isEmpty()) return;
    OVUnitGraphicsView* unitView = view();
    if (is3D()) {
        if (exportDialog()->exec(true) == 0) return;
        unitView = exportDialog()->view();
    }
    QPrinter printer(QPrinter::ScreenResolution);
    printSceneSize_ = unitView->sceneRect().size();
    printFixedScene_ = unitView->fixedScene();
    if (printFixedScene_) printer.setResolution(int(unitView->dpi()));
    printer.setCreator(QStringLiteral("ORVEX %1").arg(ORVEX_RELEASE_MAJOR));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &GraphicsContainer::doPrint);
    // The dialog prints through doPrint when the user confirms: no second pass after it returns.
    preview.exec();
}

void GraphicsContainer::doPrint(QPrinter* printer) {
    QPainter painter(printer);
    if (!painter.isActive()) return;
    const QSizeF size = printFixedScene_ ? printSceneSize_ : QSizeF(painter.viewport().size());
    renderGraph(&painter, size);
}

QString GraphicsContainer::exportToFile(const QString& fileName, double width, double height, int unit, int dpi) {
    if (isEmpty()) return QString();
    QSizeF paper, pixels;
    double scale = 1; // a given resolution draws finer, not larger: its text prints at the same size
    if (!countsAsZero(width) && !countsAsZero(height)) {
        if (dpi > 0 && !is3D()) scale = dpi / BASE_DPI;
        if (dpi <= 0) dpi = DEFAULT_DPI;
        paper = QSizeF(toMillimetres(width, unit, dpi), toMillimetres(height, unit, dpi));
        pixels = paper * dpi / MM_PER_INCH;
    } else {
        const OVUnitGraphicsView* v = is3D() ? exportDialog()->view() : view();
        dpi = int(v->dpi());
        pixels = v->sceneRect().size();
        paper = v->convertFromPixels(OVUnitGraphicsView::Millimeters);
    }
    const WaitCursor wait;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == "pdf") return exportPdf(*this, fileName, paper, pixels, dpi, scale);
    if (suffix == "svg") return exportSvg(*this, fileName, paper, pixels, dpi, scale);
    return exportImage(*this, fileName, suffix, pixels, dpi, scale);
}

