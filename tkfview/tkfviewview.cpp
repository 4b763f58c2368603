// The view: drawings go into an image outside the paint event (so the message pumping of a
// long file never repaints from inside a paint); the paint shows the image. ESC clears the
// drawing flag, which the renderer checks between segments while it pumps events.
// Not printing: printing.cpp draws on the printer with this view's zoom.
#include "tkfviewview.h"

#include <cmath>
#include <cstdio>

#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryFile>

#include "dibimage.h"
#include "metafile.h"
#include "paintdevice.h"
#include "tracelog.h"

namespace {

// Turns window events into drawings: showing or resizing queues one redraw through the event loop,
// while a finished zoom band or a zoom reset draws at once. The picture lands in image_, which
// painting and the clipboard copies reuse, and lastDraw_ keeps its rectangle for the cursor
// read-out. The mouse handlers build a band and endDrag turns it into new values of zoom_ and
// state_, which together decide the size and position of the next drawing.
constexpr double ASPECT_TARGET = 0.7617;       // height over width of the landscape page, rounded
constexpr uint32_t SIZE_IN_BYTES_MAX = 1000000; // larger files show their size in Mb

QString fileSizeText(uint32_t size) {
    char text[64];
    if (size <= SIZE_IN_BYTES_MAX)
        std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(size));
    else
        std::snprintf(text, sizeof text, "%6.3lf Mb", size / 1000000.0);
    return QString::fromLatin1(text);
}

// Converting a double that does not fit into int32_t is undefined behaviour, so infinities, NaN
// and sizes from 2e9 up become 0.
int32_t truncTo(double v) { return std::isfinite(v) && std::fabs(v) < 2e9 ? static_cast<int32_t>(std::trunc(v)) : 0; }

} // namespace

SizedRect tkfComputeDrawRect(const TkfZoom& z, int state, const SizedRect& base) {
    if (state != ZOOM_ZOOMED) return base;
    int32_t w = truncTo(base.width * z.scaleX), h = truncTo(base.height * z.scaleY);
    // Offsets are fractions of the whole page, so they are multiplied by the enlarged size, not
    // the base size. A base 800 wide with scaleX 2 and offsetX 0.25 gives width 1600 and left 400.
    int32_t left = truncTo(w * z.offsetX), top = truncTo(h * z.offsetY);
    return SizedRect::fromCorner(left, top, w, h);
}

// The text is ten times the gap between the page's short-to-long ratio and that of the area, so
// 0.0 means almost no distortion. For 800 x 600 in landscape the ratio is 0.75 and the gap 0.0117,
// shown as 0.1. A zero divisor also gives 0.0.
QString tkfAspectText(int w, int h, uint32_t orientation) {
    double ratio = 0, d = 0;
    if (orientation == 1 ? h != 0 : w != 0) {
        ratio = orientation == 1 ? double(w) / h : double(h) / w;
        d = ASPECT_TARGET - ratio;
    }
    // Gaps below 0.01 count as none, which also keeps a tiny negative gap from being printed as
    // -0.0.
    if (std::abs(std::trunc(100 * d)) < 1) d = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%3.1lf", d * 10);
    return QString::fromLatin1(text);
}

// The settings and the document are held by reference and must outlive the view. The error sink
// starts as an empty function, so showError can be called before setErrorSink.
CTkfviewView::CTkfviewView(const TkfSettings& settings, CTkfviewDoc& document, std::function<int32_t()> background,
                           QWidget* parent)
    : QWidget(parent), settings_(settings), document_(document), background_(std::move(background)),
      error_([](const QString&) {}), rubber_(new QRubberBand(QRubberBand::Rectangle, this)) {
    tkfTrace().Trace(1, "012-001");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget itself, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetPageSize();
    tkfTrace().Trace(1, "012-001");
}

CTkfviewView::~CTkfviewView() {
    tkfTrace().Trace(1, "013-001");
    tkfDrawingFlag = false; // a drawing still on the stack stops at its next check
    for (const std::string& f : clipboardFiles_) tkfRemoveTemporary(f);
    tkfTrace().Trace(1, "013-002");
}

void CTkfviewView::SetPageSize() {
    pageW_ = tkfPageWidth(settings_);
    pageH_ = tkfPageHeight(settings_);
}

void CTkfviewView::UpdateAspectPane(int w, int h) { emit paneText(4, tkfAspectText(w, h, settings_.pageOrientation)); }

void CTkfviewView::resetZoom() {
    zoom_ = TkfZoom{};
    state_ = ZOOM_REST;
    emit zoomChanged();
    redraw();
}

void CTkfviewView::redraw() { render(); }

// Clearing captured_ makes renderOnce take a new capture after the first drawing of this document.
void CTkfviewView::newDocumentShown() {
    emit paneText(1, fileSizeText(document_.fileSize()));
    zoom_ = TkfZoom{};
    state_ = ZOOM_REST;
    captured_ = false;
    emit zoomChanged();
}

void CTkfviewView::renderOnce() {
    if (document_.newDocument()) newDocumentShown();
    // A view without width or height would give a null image, on which a QPainter cannot work;
    // hence at least 1 x 1.
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(tkfPaletteColour(background_()));
    lastDraw_ = ComputeDrawRect(SizedRect::fromCorner(0, 0, width(), height()));
    if (!document_.path().empty()) {
        QElapsedTimer clock;
        clock.start();
        QPainter painter(&image);
        PainterDevice device(painter);
        CTkfMeta meta(device, settings_, zoom_);
        // Has to be set before the drawing starts, since a cleared flag means cancel.
        tkfDrawingFlag = true;
        meta.DrawFullPage(document_.path(), lastDraw_);
        tkfDrawingFlag = false;
        drawTimeMs_ = clock.elapsed();
    }
    // The image is replaced only when the drawing has ended, so paints that happen during a long
    // drawing still show the previous picture.
    image_ = image;
    repaint();
    if (!document_.path().empty()) {
        if (!pending_.isEmpty()) emit paneText(0, pending_);
        pending_.clear();
        // Later drawings of the same document skip this, but a failed capture leaves captured_
        // false and is tried again after the next drawing.
        if (!captured_) captured_ = CaptureView(0);
        document_.clearNewDocument();
    }
}

// Events handled during a drawing can lead back here. Such a nested call only sets again_ and
// returns, and the outer loop then draws once more with the latest size and zoom. Several requests
// during one pass cost a single extra pass, and none if the view has been hidden meanwhile.
void CTkfviewView::render() {
    if (drawing_) {
        again_ = true;
        return;
    }
    drawing_ = true;
    do {
        again_ = false;
        renderOnce();
    } while (again_ && isVisible());
    drawing_ = false;
}

void CTkfviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // After a resize the old image stays until the queued redraw is done; the fill covers the area
    // it does not reach.
    if (image_.size() != size()) painter.fillRect(rect(), tkfPaletteColour(background_()));
    painter.drawImage(0, 0, image_);
}

void CTkfviewView::queueRedraw() {
    if (queued_) return;
    queued_ = true;
    // With the view as context object, Qt drops the queued call if the view is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before drawing, so a resize that arrives during the drawing can queue the
            // next redraw.
            queued_ = false;
            redraw();
        },
        Qt::QueuedConnection);
}

void CTkfviewView::showEvent(QShowEvent*) { queueRedraw(); }

void CTkfviewView::resizeEvent(QResizeEvent*) {
    pending_.clear();
    if (width() && height()) UpdateAspectPane(width(), height());
    if (isVisible()) queueRedraw();
}

bool CTkfviewView::CaptureView(int skip) {
    if (skip < 0 || skip >= height() || width() <= 0) return false;
    // grab renders the widget through paintEvent instead of reading the screen, so windows lying
    // over the view do not show up. A visible rubber band would, being a child widget.
    QImage shot = grab(QRect(0, skip, width(), height() - skip)).toImage();
    if (shot.isNull()) return false;
    capture_ = shot;
    return true;
}

// ---- zoom band and read-outs

void CTkfviewView::showBand() {
    // A band dragged up or to the left has right below left or bottom below top, which
    // normalized() swaps back.
    rubber_->setGeometry(QRect(QPoint(band_.left, band_.top), QPoint(band_.right, band_.bottom)).normalized());
    rubber_->show();
}

void CTkfviewView::showCursor(int x, int y) {
    int rx = x, ry = y;
    if (settings_.coordinateUnits == 2) {
        // Undoes the zoom. In a view 800 wide with scaleX 2 and offsetX 0.25 the drawing is 1600
        // wide, so x = 400 gives 0.25 + 0.25 = 0.5 of the page, or 2048 of 4096. An empty drawing
        // counts as fraction 0.
        double fx = lastDraw_.width ? double(x) / lastDraw_.width : 0.0, fy = lastDraw_.height ? double(y) / lastDraw_.height : 0.0;
        rx = truncTo((fx + zoom_.offsetX) * pageW_);
        // Window y grows downwards and the file's y upwards, hence the subtraction from the page
        // height.
        ry = pageH_ - truncTo((fy + zoom_.offsetY) * pageH_);
    }
    emit paneText(3, QStringLiteral("%1, %2").arg(rx).arg(ry));
}

void CTkfviewView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && settings_.allowZoom && zoom_.scaleX < ZOOM_SCALE_LIMIT) {
        // The first band is smaller than ZOOM_BAND_MIN, so a click without a drag does not zoom.
        band_ = SizedRect::fromCorner(e->x(), e->y(), 2, 2);
        // Adding the bit keeps ZOOM_ZOOMED in place, so a band that turns out too small returns to
        // the state before it.
        state_ |= ZOOM_DRAGGING;
        showBand();
    }
    if (e->button() == Qt::RightButton) lastMouse_ = e->pos();
    QWidget::mousePressEvent(e);
}

void CTkfviewView::mouseMoveEvent(QMouseEvent* e) {
    if (state_ & ZOOM_DRAGGING) {
        // With the right button held as well, the band moves as a whole by the distance since
        // lastMouse_, which each drag move therefore updates.
        if (e->buttons() & Qt::RightButton) {
            QPoint d = e->pos() - lastMouse_;
            band_ = SizedRect::fromCorner(band_.left + d.x(), band_.top + d.y(), band_.width, band_.height);
        } else {
            band_.right = e->x(), band_.bottom = e->y();
            // The size stays positive while right and bottom may lie before the starting corner;
            // endDrag sorts the edges.
            band_.width = std::abs(e->x() - band_.left), band_.height = std::abs(e->y() - band_.top);
        }
        showBand();
        lastMouse_ = e->pos();
        UpdateAspectPane(band_.width, band_.height);
        // Ends the drag when the left button is already up, in case its release event never
        // reached the view.
        if (!(e->buttons() & Qt::LeftButton)) endDrag(e->x(), e->y());
    }
    showCursor(e->x(), e->y());
    QWidget::mouseMoveEvent(e);
}

void CTkfviewView::endDrag(int, int) {
    if (!(state_ & ZOOM_DRAGGING)) return;
    rubber_->hide();
    SizedRect b = SizedRect::normalised(band_.left, band_.top, band_.right, band_.bottom);
    if (b.width < ZOOM_BAND_MIN || b.height < ZOOM_BAND_MIN || width() <= 0 || height() <= 0) {
        state_ &= ~ZOOM_DRAGGING;
        return;
    }
    state_ = ZOOM_ZOOMED;
    // The offsets must change before the scales, because the band was measured on the picture at
    // the old scale. From rest in a view 800 wide, a band from 200 to 600 gives offsetX 0.25 and
    // scaleX 2; the same band again gives 0.25 + 0.25 / 2 = 0.375 and scaleX 4. Each axis has its
    // own scale, so the band fills the view whatever its shape.
    zoom_.offsetX += (double(b.left) / width()) / zoom_.scaleX;
    zoom_.offsetY += (double(b.top) / height()) / zoom_.scaleY;
    zoom_.scaleX *= double(width()) / b.width;
    zoom_.scaleY *= double(height()) / b.height;
    emit zoomChanged();
    redraw();
}

void CTkfviewView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) endDrag(e->x(), e->y());
    QWidget::mouseReleaseEvent(e);
}

void CTkfviewView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // During a drawing Escape only cancels it; another press, with nothing being drawn, leaves
        // the zoom.
        if (tkfDrawingFlag)
            tkfDrawingFlag = false;
        else if (state_ != ZOOM_REST)
            resetZoom();
    }
    QWidget::keyPressEvent(e);
}

// ---- clipboard copies

void CTkfviewView::OnCopyDib() {
    // Takes a fresh capture, so the copy shows the view as it is now and replaces the capture made
    // after loading.
    if (!CaptureView(0)) return showError(QStringLiteral("Error obtaining image bitmap."));
    std::optional<DibBuffer> dib = DdbToDib(capture_);
    if (!dib) return showError(QStringLiteral("Error getting DIB."));
    QGuiApplication::clipboard()->setImage(capture_);
    emit paneText(0, QStringLiteral("DIB copied to the clipboard."));
}

void CTkfviewView::OnCopyMetafile() {
    MetafileRects rects = ComputeMetafileRects(pageW_, pageH_, screen());
    SvgRequest r{document_.path(), settings_, zoom_, rects, ComputeDrawRect(rects.page), background_(), TKF_OUT_WINDOW};
    QTemporaryFile file(QString::fromStdString(tkfTemporaryFolder()) + QStringLiteral("/tkfviewXXXXXX.svg"));
    // The file has to stay after this function returns. Once written in full it goes on
    // clipboardFiles_, whose entries the destructor removes; otherwise it is removed right here.
    file.setAutoRemove(false);
    std::optional<QByteArray> svg;
    if (file.open()) {
        r.description = file.fileName().toStdString();
        svg = tkfRenderSvg(r);
        // A short write counts as a failure, so a cut-off SVG never reaches the clipboard.
        if (svg && file.write(*svg) != svg->size()) svg.reset();
        file.close();
        if (svg) clipboardFiles_.push_back(file.fileName().toStdString());
        else file.remove();
    }
    if (!svg) return showError(QStringLiteral("Error copying metafile to clipboard."));
    QGuiApplication::clipboard()->setMimeData(tkfMetafileMime(*svg, image_));
    emit paneText(0, QStringLiteral("Enhanced Metafile copied to clipboard."));
}
