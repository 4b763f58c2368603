// Rectangles, ellipses, lines and arrows drawn on a graph: painting on screen and into any
// painter, hit tests, shape settings and their graph-file record. Not their placement (ovproxywidget.h).
#pragma once

#include "windows/gfxwindow.h"

#include <QColor>
#include <QJsonObject>
#include <QLineF>
#include <QPolygonF>
#include <QWidget>

// Draws simple shapes as widgets, so that one routine per kind serves both the screen and any
// other painter. A paint event calls renderShape with inScene off, while an exporter can call it
// with inScene on to draw at the shape's place in the scene. The base class holds the look, the
// settings and the record; subclasses supply the drawing, and the line adds arrow heads and a
// closer hit test. That test uses the geometry left by the last drawing, so a line must be painted
// before it can be hit.
class QPainter;

class OVGraphShape : public QWidget {
    Q_OBJECT
public:
    // The number is written to the graph record, so existing values must not move. OVGraphLine
    // sets Line in its constructor even when it draws heads.
    enum ShapeType { Rectangle = 0, Ellipse = 1, Line = 2, Arrow = 3 };

    explicit OVGraphShape(QWidget* parent = nullptr);
    ~OVGraphShape() override;

    ShapeType type() const { return type_; }
    bool isLine() const { return isLine(type_); }
    // Takes a plain int, so a type number can be tested without having a shape.
    static bool isLine(int type) { return type == Line || type == Arrow; }
    QColor penColor() const { return penColor_; }
    QColor bgColor() const { return bgColor_; }
    Qt::PenStyle penStyle() const { return penStyle_; }
    int penWidth() const { return penWidth_; }
    int opacity() const { return opacity_; }
    bool isMirroredHorizontal() const { return mirroredHorizontal_; }
    bool isMirroredVertical() const { return mirroredVertical_; }
    bool usesDataPoints() const { return usesDataPoints_; }

    // This setter and those below only store the value and do not repaint; applySetting stores and
    // then requests an update.
    void setPenColor(const QColor& c) { penColor_ = c; }
    void setBGColor(const QColor& c) { bgColor_ = c; }
    void setPenStyle(Qt::PenStyle s) { penStyle_ = s; }
    void setPenWidth(int w) { penWidth_ = w; }
    // A percentage, stored as given; the limits of 0 to 100 are applied when a record is read.
    void setOpacity(int o) { opacity_ = o; }
    void setMirroredHorizontal(bool on) { mirroredHorizontal_ = on; }
    void setMirroredVertical(bool on) { mirroredVertical_ = on; }
    void setUsesDataPoints(bool on) { usesDataPoints_ = on; }

    virtual void applySetting(GfxWindow::GraphSettingsField field, const QVariant& value);
    // p in widget coordinates.
    virtual bool inSelectionArea(const QPointF& p);
    virtual void readJson(const QJsonObject& object);
    virtual void writeJson(QJsonObject& object);
    // Draws in the widget's rectangle, or (inScene) in the proxy's scene bounding rectangle.
    virtual void renderShape(QPainter* painter, bool inScene) = 0;

    // The fill: bgColor with alpha from the opacity percent.
    QColor fillColor() const;
    // Gives a pen with style NoPen when the width is 0 or less.
    QPen setupPen() const;
    QRectF getModifiedRect(bool inScene) const;

protected:
    // Every kind paints through its renderShape.
    void paintEvent(QPaintEvent* event) override;
    // Meant for the constructors of the subclasses, so that the type agrees with the class that
    // paints.
    void setType(ShapeType type) { type_ = type; }
    QRectF drawingRect(bool inScene) const;

private:
    ShapeType type_ = Rectangle;
    bool mirroredHorizontal_ = false;
    bool mirroredVertical_ = false;
    bool usesDataPoints_ = false;
    // With 0 the white default fill is invisible, so a new rectangle or ellipse shows only its
    // outline.
    int opacity_ = 0;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    int penWidth_ = 1;
    QColor penColor_ = Qt::black;
    QColor bgColor_ = Qt::white;
};

class OVGraphRect : public OVGraphShape {
    Q_OBJECT
public:
    explicit OVGraphRect(QWidget* parent = nullptr);
    void renderShape(QPainter* painter, bool inScene) override;
};

class OVGraphEllipse : public OVGraphShape {
    Q_OBJECT
public:
    explicit OVGraphEllipse(QWidget* parent = nullptr);
    void renderShape(QPainter* painter, bool inScene) override;
};

// Serves lines and arrows alike: a head appears at an end whose size is above zero, and both sizes
// start at 0.
class OVGraphLine : public OVGraphShape {
    Q_OBJECT
public:
    explicit OVGraphLine(QWidget* parent = nullptr);
    ~OVGraphLine() override;

    double arrowStartSize() const { return arrowStartSize_; }
    double arrowEndSize() const { return arrowEndSize_; }
    void setArrowStartSize(double s) { arrowStartSize_ = s; }
    void setArrowEndSize(double s) { arrowEndSize_ = s; }
    double padding() const;
    // A null line until the first drawing.
    QLineF lastLine() const { return lastLine_; }

    void applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) override;
    bool inSelectionArea(const QPointF& p) override;
    void readJson(const QJsonObject& object) override;
    void writeJson(QJsonObject& object) override;
    void renderShape(QPainter* painter, bool inScene) override;

private:
    double arrowStartSize_ = 0;
    double arrowEndSize_ = 0;
    // Holds points of use only while firstDrawn_ is set; secondHead_ depends on secondDrawn_ in
    // the same way.
    QPolygonF firstHead_;
    QPolygonF secondHead_;
    bool firstDrawn_ = false;
    bool secondDrawn_ = false;
    QLineF lastLine_;
};
