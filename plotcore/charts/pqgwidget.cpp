// Drawing and rubber-band zoom of the publication-quality widget. Not its palette's filling
// (windows/gfxwindowpqg.cpp).
#include "charts/pqgwidget.h"

#include "charts/curvedata.h"

#include <QMouseEvent>
#include <QPainter>

PqgWidget::PqgWidget() = default;

PqgPalette& PqgWidget::palette() {
    static PqgPalette shared;
    return shared;
}

void PqgWidget::setZoomState(ZoomState state) {
    state_ = state;
    if (state == Idle) zoomView_ = QRectF();
    update();
}

QRectF PqgWidget::dataBounds() const {
    if (zoomView_.isValid()) return zoomView_;
    QRectF bounds;
    const int count = graph_ && graph_->curves ? graph_->curveCount : 0;
    for (int i = 0; i < count; ++i)
        for (const QPointF& p : curvePoints(graph_->curves[i])) bounds |= QRectF(p, QSizeF(1e-12, 1e-12));
    return bounds;
}

void PqgWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF data = dataBounds();
    const int count = graph_ && graph_->curves ? graph_->curveCount : 0;
    if (data.width() > 0 && data.height() > 0)
        for (int i = 0; i < count; ++i) {
            painter.setPen(palette().pens[i % PqgPalette::SIZE]);
            QPolygonF line;
            for (const QPointF& p : curvePoints(graph_->curves[i]))
                line << QPointF((p.x() - data.left()) / data.width() * width(),
                                height() - (p.y() - data.top()) / data.height() * height());
            painter.drawPolyline(line);
        }
    if (state_ == Selecting) {
        painter.setPen(palette().dotted);
        painter.drawRect(band_);
    }
}

void PqgWidget::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->pos();
    if (event->button() == Qt::LeftButton) {
        band_ = QRectF(pressAt_, QSizeF());
        state_ = Selecting;
    } else if (state_ == Zoomed) {
        state_ = Moving;
    }
}

void PqgWidget::mouseMoveEvent(QMouseEvent* event) {
    if (state_ == Selecting) band_ = QRectF(pressAt_, event->pos()).normalized();
    if (state_ == Moving && zoomView_.isValid()) {
        const QPointF d = event->pos() - pressAt_;
        zoomView_.translate(-d.x() / width() * zoomView_.width(), d.y() / height() * zoomView_.height());
        pressAt_ = event->pos();
    }
    update();
}

void PqgWidget::mouseReleaseEvent(QMouseEvent*) {
    if (state_ == Moving) state_ = Zoomed;
    if (state_ != Selecting) return;
    const QRectF data = dataBounds();
    if (band_.width() < 2 || band_.height() < 2 || width() == 0 || height() == 0) {
        setZoomState(zoomView_.isValid() ? Zoomed : Idle);
        return;
    }
    const double left = data.left() + band_.left() / width() * data.width();
    const double bottom = data.top() + (height() - band_.bottom()) / height() * data.height();
    zoomView_ = QRectF(left, bottom, band_.width() / width() * data.width(), band_.height() / height() * data.height());
    setZoomState(Zoomed);
}
