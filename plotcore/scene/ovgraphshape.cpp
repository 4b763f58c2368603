// Shapes of the scene: outline pen, drawing rectangle, the three kinds' painting and hit tests,
// settings and the shape record. Not the scene's shape factory (ovgraphicsscene.cpp).
#include "scene/ovgraphshape.h"

#include "scene/scenegeometry.h"
#include "scene/scenejson.h"

#include <QGraphicsProxyWidget>
#include <QPainter>

#include <cmath>

using namespace SceneJson;

namespace {

// The smallest side of a shape widget.
constexpr int SHAPE_MIN_SIDE = 20;
// Upper limit for an opacity read from a record, and the opacity a new line starts with.
constexpr int OPAQUE_PERCENT = 100;
// Highest style number accepted from a record, which keeps the cast to Qt::PenStyle inside the
// named styles.
constexpr int LAST_PEN_STYLE = Qt::CustomDashLine;

} // namespace

OVGraphShape::OVGraphShape(QWidget* parent) : QWidget(parent) {
    // Qt then does not erase the widget before painting, so the area around an ellipse or a line
    // is not filled with a background colour.
    setAttribute(Qt::WA_NoSystemBackground);
    setMinimumSize(SHAPE_MIN_SIDE, SHAPE_MIN_SIDE);
}

OVGraphShape::~OVGraphShape() = default;

// The alpha of bgColor_ itself is replaced, so the opacity percent alone decides it. The product
// is cut down to a whole number: 50 percent gives 127.5, stored as 127.
QColor OVGraphShape::fillColor() const {
    QColor c = bgColor_;
    c.setAlpha(int(opacity_ / 100.0 * 255));
    return c;
}

QPen OVGraphShape::setupPen() const {
    QPen pen;
    // Qt draws a pen of width 0 as a line one pixel wide, so having no outline needs NoPen.
    if (penWidth_ <= 0) {
        pen.setStyle(Qt::NoPen);
        return pen;
    }
    pen.setStyle(penStyle_);
    pen.setColor(penColor_);
    pen.setWidth(penWidth_);
    return pen;
}

// A shape without a proxy has no place in a scene and falls back to its own rectangle, even when
// inScene is set.
QRectF OVGraphShape::drawingRect(bool inScene) const {
    const QGraphicsProxyWidget* proxy = graphicsProxyWidget();
    if (inScene && proxy) return proxy->sceneBoundingRect();
    return QRectF(rect());
}

// A pen is centred on the line it follows, so the rectangle shrinks by half the width, rounded up,
// to keep the outline inside. With width 3 the inset is 2, and a 100 by 50 widget yields a
// rectangle from (2, 2) to (98, 48).
QRectF OVGraphShape::getModifiedRect(bool inScene) const {
    const double inset = std::ceil(penWidth_ / 2.0);
    return QRectF(drawingRect(inScene).toRect()).adjusted(inset, inset, -inset, -inset);
}

void OVGraphShape::applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) {
    switch (field) {
    case GfxWindow::BorderStyle: penStyle_ = Qt::PenStyle(value.toInt()); break;
    case GfxWindow::BorderWidth: penWidth_ = value.toInt(); break;
    case GfxWindow::BorderColor: penColor_ = QColor(value.toString()); break;
    case GfxWindow::FillColor: bgColor_ = QColor(value.toString()); break;
    case GfxWindow::FillOpacity: opacity_ = value.toInt(); break;
    default: break;
    }
    // Runs for unknown fields too; OVGraphLine counts on that to repaint after a change of its
    // arrow sizes.
    update();
}

void OVGraphShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    renderShape(&painter, false);
}

// The whole rectangle counts, including the empty corners around an ellipse. Lines override this
// with a closer test.
bool OVGraphShape::inSelectionArea(const QPointF& p) { return rect().contains(p.toPoint()); }

// The type is not taken from the record: the object must already be of the right class, whose
// constructor set it. The data point flag is not part of the record either.
void OVGraphShape::readJson(const QJsonObject& o) {
    mirroredHorizontal_ = readBool(o, "mirrorHorizontal", false);
    mirroredVertical_ = readBool(o, "mirrorVertical", false);
    opacity_ = readInt(o, "opacity", 0, 0, OPAQUE_PERCENT);
    penStyle_ = Qt::PenStyle(readInt(o, "penStyle", 0, 0, LAST_PEN_STYLE));
    penWidth_ = readInt(o, "penWidth", 0, 0, MAX_PIXEL_SIZE);
    penColor_ = readColor(o, "penColor");
    bgColor_ = readColor(o, "bgColor");
}

void OVGraphShape::writeJson(QJsonObject& o) {
    o.insert("type", int(type_));
    o.insert("mirrorHorizontal", mirroredHorizontal_);
    o.insert("mirrorVertical", mirroredVertical_);
    o.insert("opacity", opacity_);
    o.insert("penStyle", int(penStyle_));
    o.insert("penWidth", penWidth_);
    o.insert("penColor", colorText(penColor_));
    o.insert("bgColor", colorText(bgColor_));
}

OVGraphRect::OVGraphRect(QWidget* parent) : OVGraphShape(parent) { setType(Rectangle); }

void OVGraphRect::renderShape(QPainter* painter, bool inScene) {
    const QRectF r = getModifiedRect(inScene);
    painter->setPen(setupPen());
    // The fill goes first so that the outline lies on top. drawRect also uses the painter's
    // current brush, which is not set here, so the painter must arrive without one or the fill
    // gets painted over.
    painter->fillRect(r, fillColor());
    painter->drawRect(r);
}

OVGraphEllipse::OVGraphEllipse(QWidget* parent) : OVGraphShape(parent) { setType(Ellipse); }

void OVGraphEllipse::renderShape(QPainter* painter, bool inScene) {
    const QRectF r = getModifiedRect(inScene);
    painter->setPen(setupPen());
    // Inside the save the ellipse is filled with a pen of the same colour, so no outline shows
    // yet. The restore brings back the outline pen and the painter's earlier brush for the second
    // ellipse.
    painter->save();
    painter->setBrush(fillColor());
    painter->setPen(fillColor());
    painter->drawEllipse(r);
    painter->restore();
    painter->drawEllipse(r);
}

OVGraphLine::OVGraphLine(QWidget* parent) : OVGraphShape(parent) {
    setType(Line);
    // Rectangles and ellipses keep the default of 0, a fully transparent fill.
    setOpacity(OPAQUE_PERCENT);
}

OVGraphLine::~OVGraphLine() = default;

// Worked out from both head sizes at each call, so a new size counts from the next drawing on.
double OVGraphLine::padding() const { return SceneGeometry::linePadding(arrowStartSize_, arrowEndSize_); }

// Besides drawing, this stores the line and the heads that inSelectionArea tests, so hits follow
// the last drawing and not settings changed since.
void OVGraphLine::renderShape(QPainter* painter, bool inScene) {
    painter->setPen(setupPen());
    painter->setRenderHint(QPainter::Antialiasing, true);
    const SceneGeometry::LineEnds e = SceneGeometry::lineEnds(drawingRect(inScene), padding(), isMirroredHorizontal(),
                                                              isMirroredVertical(), arrowStartSize_, arrowEndSize_);
    // A head without size is not drawn and its polygon keeps the old points, so the flag has to be
    // checked before the polygon is used.
    firstDrawn_ = e.head1 > 0;
    secondDrawn_ = e.head2 > 0;
    if (firstDrawn_) firstHead_ = SceneGeometry::arrowHead(e.p1, e.p2, e.head1);
    // The ends are swapped, so each head is built at its own end of the line.
    if (secondDrawn_) secondHead_ = SceneGeometry::arrowHead(e.p2, e.p1, e.head2);
    lastLine_ = QLineF(e.p1, e.p2);
    painter->drawLine(lastLine_);
    if (!firstDrawn_ && !secondDrawn_) return;
    painter->save();
    QPen pen = painter->pen();
    // A dashed or dotted line would otherwise break up the outline of its heads. The brush takes
    // the pen's colour, so heads match the line and not bgColor.
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(QBrush(pen.color(), Qt::SolidPattern));
    if (firstDrawn_) painter->drawPolygon(firstHead_, Qt::OddEvenFill);
    if (secondDrawn_) painter->drawPolygon(secondHead_, Qt::OddEvenFill);
    painter->restore();
}

bool OVGraphLine::inSelectionArea(const QPointF& p) {
    if (SceneGeometry::lineHit(p, lastLine_, isMirroredHorizontal())) return true;
    return (firstDrawn_ && firstHead_.containsPoint(p, Qt::OddEvenFill)) ||
           (secondDrawn_ && secondHead_.containsPoint(p, Qt::OddEvenFill));
}

void OVGraphLine::applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) {
    if (field == GfxWindow::ArrowStartSize) arrowStartSize_ = value.toDouble();
    else if (field == GfxWindow::ArrowEndSize) arrowEndSize_ = value.toDouble();
    // Arrow sizes are passed on as well: the base ignores the value but requests the repaint.
    OVGraphShape::applySetting(field, value);
}

void OVGraphLine::readJson(const QJsonObject& o) {
    OVGraphShape::readJson(o);
    // The start size is kept under the plain key arrowSize; writeJson uses the same two keys, and
    // they must change together.
    arrowStartSize_ = readDouble(o, "arrowSize", 0, 0, MAX_PIXEL_SIZE);
    arrowEndSize_ = readDouble(o, "arrowEndSize", 0, 0, MAX_PIXEL_SIZE);
}

void OVGraphLine::writeJson(QJsonObject& o) {
    OVGraphShape::writeJson(o);
    o.insert("arrowSize", arrowStartSize_);
    o.insert("arrowEndSize", arrowEndSize_);
}
