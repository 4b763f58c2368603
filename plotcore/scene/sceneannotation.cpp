// Annotation records as scene items: shapes, arrows and text boxes at data coordinates of the
// last graph or at fractions of the scene, the data-to-scene mappings, and a graph's z values as
// a grey picture. Not the items' own drawing (ovgraphshape.cpp, ovgraphtextitem.cpp).
#include "scene/ovgraphicsscene.h"

#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/scenegeometry.h"

#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr int TEXT_BOX_KIND = 3;
constexpr int LINE_KIND = 2;
constexpr int DATA_COORDINATES = 0;
// A text box's size is its size hint plus this padding and twice the border width.
constexpr double TEXT_BOX_PADDING = 5;
// Text origins and interpreters run from 0 to this value.
constexpr int LAST_ORIGIN = 2;
constexpr int LAST_INTERPRETER = 2;
constexpr int GREY_LEVELS = 256;

// The palette index of a z value: its integer part's low 8 bits; a value without one gives 0.
uchar greyLevel(double z) {
    const double t = std::trunc(z);
    constexpr double LIMIT = 9.0e15; // beyond this every double is even and the low bits mean nothing
    if (!std::isfinite(t) || std::fabs(t) > LIMIT) return 0;
    return uchar(int64_t(t) & 0xff);
}

bool hasText(const char* field) { return field[0] != 0; }

QPointF pointAt(const double* points, int i) { return points ? QPointF(points[2 * i], points[2 * i + 1]) : QPointF(); }

std::pair<int, int> axesOf(const plotAnnotation& a) { return {a.axes[0], a.axes[1]}; }
std::pair<int, int> typesOf(const plotAnnotation& a) { return {a.coordTypes[0], a.coordTypes[1]}; }

bool inRange(int value, int last) { return value >= 0 && value <= last; }

// A shape is an outline over the graph unless the record gives it a fill colour.
void styleShape(OVGraphShape* shape, const plotAnnotation& a) {
    if (a.lineStyle >= 0) shape->setPenStyle(Qt::PenStyle(a.lineStyle));
    if (a.lineWidth >= 0) shape->setPenWidth(int(a.lineWidth));
    if (hasText(a.lineColor)) shape->setPenColor(QColor(QString::fromLatin1(a.lineColor)));
    if (!hasText(a.bgColor)) return;
    shape->setBGColor(QColor(QString::fromLatin1(a.bgColor)));
    shape->setOpacity(a.opacity);
}

// Mirror flags of a line from S to E in data coordinates, whose y axis points up.
void mirrorDataLine(OVGraphShape* shape, QPointF s, QPointF e) {
    const bool down = e.y() > s.y();
    if (s.x() > e.x()) {
        shape->setMirroredVertical(down);
        shape->setMirroredHorizontal(!down);
    } else {
        shape->setMirroredHorizontal(down);
        shape->setMirroredVertical(down);
    }
}

// A line in scene fractions: its coordinates ordered in place so that start <= end on each axis,
// the mirror flags telling which way it runs.
void orderSceneLine(OVGraphShape* shape, double* start, double* end) {
    const bool swapX = start[0] > end[0], swapY = start[1] > end[1];
    if (swapX) std::swap(start[0], end[0]);
    if (swapY) std::swap(start[1], end[1]);
    if (swapX && swapY) shape->setMirroredVertical(true);
    else if (swapX) shape->setMirroredHorizontal(true);
    else if (swapY) {
        shape->setMirroredHorizontal(true);
        shape->setMirroredVertical(true);
    }
}

void styleTextBox(OVGraphTextItem* text, const plotAnnotation& a) {
    text->setOpacity(a.opacity);
    if (inRange(a.textOrigin[0], LAST_ORIGIN)) text->setOriginHorizontalPosition(a.textOrigin[0]);
    if (inRange(a.textOrigin[1], LAST_ORIGIN)) text->setOriginVerticalPosition(a.textOrigin[1]);
    if (a.lineStyle >= 0) text->setBorderStyle(a.lineStyle);
    if (a.lineWidth >= 0) text->setBorderWidth(int(a.lineWidth));
    if (hasText(a.lineColor)) text->setBorderColor(QColor(QString::fromLatin1(a.lineColor)));
    if (hasText(a.bgColor)) text->setBGColor(QColor(QString::fromLatin1(a.bgColor)));
    if (hasText(a.text.color)) text->setColor(QColor(QString::fromLatin1(a.text.color)));
    if (hasText(a.text.fontFace)) text->setTextFont(QFont(QString::fromLocal8Bit(a.text.fontFace), a.text.fontSize).toString());
    if (inRange(a.text.interpreter, LAST_INTERPRETER)) text->setInterpreter(a.text.interpreter);
    if (a.alignment >= 0) text->setAlignmentKey(a.alignment);
}

} // namespace

QPointF OVGraphicsScene::mapDataPointToScene(QPointF p) const {
    const QSizeF s = sceneRect().size();
    return {p.x() / s.width(), p.y() / s.height()};
}

QRectF OVGraphicsScene::mapDataPointsToScene(QPointF p1, QPointF p2) const {
    const QPointF a = mapDataPointToScene(p1), b = mapDataPointToScene(p2);
    return QRectF(a, QSizeF(b.x() - a.x(), b.y() - a.y())).normalized();
}

QPointF OVGraphicsScene::annotationDataPosition(GfxWindow2D* window, QPointF point, std::pair<int, int> axes,
                                                std::pair<int, int> types) const {
    return mapDataPointToScene(graphDataPointPos(window, point, axes, types));
}

// Above every item already there, legends too, in record order: the page shows them over the
// graph, as the saved pictures draw them.
QList<OVProxyWidget*> OVGraphicsScene::addGraphAnnotation(plotAnnotation* annotation) {
    if (!annotation) return {};
    const QList<QGraphicsItem*> existing = items();
    double highest = 0;
    for (int i = 0; i < existing.size(); ++i) highest = i == 0 ? existing[i]->zValue() : std::max(highest, existing[i]->zValue());
    const QList<OVProxyWidget*> added = annotation->kind == TEXT_BOX_KIND ? addGraphTextBox(annotation) : addGraphShape(annotation);
    for (int i = 0; i < added.size(); ++i) added[i]->setZValue(highest + SceneGeometry::Z_SCENE_GAP * (i + 1));
    return added;
}

QSizeF OVGraphicsScene::textBoxSize(const OVGraphTextItem* text, double border) {
    const QSize hint = text->sizeHint();
    const double pad = TEXT_BOX_PADDING + 2 * border;
    return QSizeF(hint.width() + pad, hint.height() + pad);
}

QList<OVProxyWidget*> OVGraphicsScene::addGraphShape(plotAnnotation* annotation) {
    QList<OVProxyWidget*> result;
    if (!annotation || annotation->count < 1 || !annotation->starts || !annotation->ends) return result;
    const plotAnnotation& a = *annotation;
    const bool data = a.coordMode == DATA_COORDINATES;
    GfxWindow2D* window = lastGraphWindow_;
    for (int i = 0; i < a.count; ++i) {
        OVGraphShape* shape = createShape(a.kind);
        if (!shape) break;
        styleShape(shape, a);
        if (a.kind == LINE_KIND) {
            if (data) mirrorDataLine(shape, pointAt(a.starts, i), pointAt(a.ends, i));
            else orderSceneLine(shape, a.starts + 2 * i, a.ends + 2 * i);
            if (auto* line = qobject_cast<OVGraphLine*>(shape)) {
                line->setArrowStartSize(a.arrowStartSize);
                line->setArrowEndSize(a.arrowEndSize);
            }
        }
        const QPointF s = pointAt(a.starts, i), e = pointAt(a.ends, i);
        const QPointF position = data ? annotationDataPosition(window, s, axesOf(a), typesOf(a)) : s;
        const QPointF extent = data ? annotationDataPosition(window, e, axesOf(a), typesOf(a)) : e;
        OVProxyWidget* item = addGraphicItem(shape, OVProxyWidget::ShapeItem, position, QSizeF(extent.x(), extent.y()));
        if (data) item->setDataPoints(window, {s, e}, axesOf(a), typesOf(a));
        result << item;
    }
    return result;
}

QList<OVProxyWidget*> OVGraphicsScene::addGraphTextBox(plotAnnotation* annotation) {
    QList<OVProxyWidget*> result;
    if (!annotation || annotation->count < 1 || !annotation->starts) return result;
    const plotAnnotation& a = *annotation;
    const bool data = a.coordMode == DATA_COORDINATES;
    GfxWindow2D* window = lastGraphWindow_;
    const QSizeF scene = sceneRect().size();
    for (int i = 0; i < a.count; ++i) {
        auto* text = new OVGraphTextItem;
        styleTextBox(text, a);
        text->setHtml(a.texts && a.texts[i] ? QString::fromLocal8Bit(a.texts[i]) : QString());
        const QSizeF box = textBoxSize(text, a.lineWidth);
        const QSizeF relative(box.width() / scene.width(), box.height() / scene.height());
        const QPointF s = pointAt(a.starts, i);
        const QPointF position = data ? annotationDataPosition(window, s, axesOf(a), typesOf(a)) : s;
        OVProxyWidget* item = addGraphicItem(text, OVProxyWidget::TextItem, position, relative);
        if (data) item->setDataPoints(window, {s, QPointF(0, 0)}, axesOf(a), typesOf(a));
        item->resize(relative.width() * scene.width(), relative.height() * scene.height());
        result << item;
    }
    return result;
}

// Needs at least x length times y length z values; a curve with fewer gives no picture.
QLabel* OVGraphicsScene::addGraphImage(const qwtGraph* graph) {
    if (!graph || !graph->curves || graph->curveCount < 1) return nullptr;
    const qwtCurve& c = graph->curves[0];
    const int64_t n = c.xLength, m = c.yLength;
    if (n < 1 || m < 1 || !c.z || c.zLength < n * m || n > INT_MAX || m > INT_MAX) return nullptr;
    QVector<QRgb> palette(GREY_LEVELS);
    for (int i = 0; i < GREY_LEVELS; ++i) palette[i] = qRgb(i, i, i);
    QImage image(int(n), int(m), QImage::Format_Indexed8);
    if (image.isNull()) return nullptr;
    image.setColorTable(palette);
    for (int64_t j = 0; j < m; ++j) {
        uchar* row = image.scanLine(int(j));
        for (int64_t k = 0; k < n; ++k) row[k] = greyLevel(c.z[k + n * j]);
    }
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    return label;
}
