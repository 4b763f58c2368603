// Painting the picture in the viewer's window.
// Not cancelling: the drawing flag stays set for the whole paint.
#include "viewerwindow.h"

#include <QPainter>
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

void ViewerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect().adjusted(0, 0, 0, -status_->height());
    painter.fillRect(area, tkfPaletteColour(background_()));
    std::string path = picture_();
    if (path.empty()) return;
    PainterDevice device(painter);
    CTkfMeta meta(device, settings_, TkfZoom{});
    tkfDrawingFlag = true;
    meta.DrawFullPage(path, SizedRect::fromCorner(0, 0, area.width(), area.height()));
    tkfDrawingFlag = false;
}
