// Drawing of the chart's tool-tip item; a press on it stays with it. Not the chart's zoom.
#include "charts/callout.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

namespace {
constexpr double CALLOUT_PADDING = 5.0; // room between the frame and the text
}

Callout::Callout(QGraphicsItem* parent) : QGraphicsItem(parent) {}

void Callout::setText(const QString& text) {
    prepareGeometryChange();
    text_ = text;
    textRect_ = QFontMetricsF(font_).boundingRect(QRectF(), Qt::AlignLeft, text_).translated(CALLOUT_PADDING, CALLOUT_PADDING);
}

QRectF Callout::boundingRect() const {
    return textRect_.adjusted(-CALLOUT_PADDING, -CALLOUT_PADDING, CALLOUT_PADDING, CALLOUT_PADDING)
        .united(QRectF(mapFromParent(anchor_), QSizeF(1, 1)));
}

void Callout::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRectF frame = textRect_.adjusted(-CALLOUT_PADDING, -CALLOUT_PADDING, CALLOUT_PADDING, CALLOUT_PADDING);
    painter->setBrush(QColor(255, 255, 255));
    painter->drawRoundedRect(frame, CALLOUT_PADDING, CALLOUT_PADDING);
    painter->drawLine(frame.center(), mapFromParent(anchor_));
    painter->setFont(font_);
    painter->drawText(textRect_, text_);
}

void Callout::mousePressEvent(QGraphicsSceneMouseEvent* event) { event->accept(); }
