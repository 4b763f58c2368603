// The chart's tool-tip item: a text in a framed box pointing at a data point. Not the chart.
#pragma once

#include <QFont>
#include <QGraphicsItem>

class Callout : public QGraphicsItem {
public:
    explicit Callout(QGraphicsItem* parent);
    void setText(const QString& text);
    void setAnchor(const QPointF& point) { anchor_ = point; }
    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QString text_;
    QRectF textRect_;
    QPointF anchor_;
    QFont font_;
};
