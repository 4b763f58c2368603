// Drawing the picture for the viewer's window. A drawing goes into an image outside the paint
// event, so the message pumping of a long file never repaints the window from inside a paint;
// a change during a drawing asks for one more when it ends.
// Not cancelling: the drawing flag stays set for the whole drawing.
#include "viewerwindow.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "paintdevice.h"
#include "tkfmeta.h"

ViewerWindow::ViewerWindow(const TkfSettings& settings, std::function<std::string()> picture,
                           std::function<int32_t()> background)
    : settings_(settings), picture_(std::move(picture)), background_(std::move(background)), status_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("TKF File Viewer"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(status_);
    resize(800, 620);
}

QRect ViewerWindow::pictureArea() const { return rect().adjusted(0, 0, 0, -status_->sizeHint().height()); }

void ViewerWindow::refresh() {
    if (queued_) return;
    queued_ = true;
    QTimer::singleShot(0, this, [this] {
        queued_ = false;
        render();
    });
}

void ViewerWindow::render() {
    if (rendering_) {
        again_ = true;
        return;
    }
    rendering_ = true;
    do {
        again_ = false;
        QRect area = pictureArea();
        QImage image(area.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(tkfPaletteColour(background_()));
        std::string path = picture_();
        if (!path.empty()) {
            QPainter painter(&image);
            PainterDevice device(painter);
            CTkfMeta meta(device, settings_, TkfZoom{});
            tkfDrawingFlag = true;
            meta.DrawFullPage(path, SizedRect::fromCorner(0, 0, area.width(), area.height()));
            tkfDrawingFlag = false;
        }
        image_ = image;
    } while (again_ && isVisible());
    rendering_ = false;
    update();
}

void ViewerWindow::resizeEvent(QResizeEvent*) { refresh(); }

void ViewerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = pictureArea();
    if (image_.size() != area.size()) painter.fillRect(area, tkfPaletteColour(background_()));
    painter.drawImage(0, 0, image_);
}
