// Scene views: unit conversions, fixed and free scenes, size requests with the 100-pixel floor,
// the scene object of graph files, background and veil, the re-layout of items.
// Not the scene's interaction (ovgraphicsscene.cpp).
#include "scene/ovgraphicsview.h"

#include "model/graphicsutil.h"
#include "scene/ovgraphicsscene.h"
#include "scene/scenegeometry.h"
#include "scene/scenejson.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>
#include <limits>

namespace SG = SceneGeometry;

namespace {

// A fixed scene smaller than this on either side is refused.
constexpr double MIN_SCENE_PIXELS = 100;
// Side of the checkerboard's cells in device-independent pixels, and its dark colour.
constexpr int CHECKER_CELL = 10;
const QColor CHECKER_COLOUR("#e8e8e8");
// Out of 255, so a disabled view's items still show through the grey.
constexpr int VEIL_ALPHA = 150;

QMap<QString, int> unitTable; // filled by the first view

// Accepts a finite number above zero; text that is no number, NaN and infinity are refused. The
// output is written even on refusal, so a caller must test the result before using it.
bool positive(const QVariant& value, double* out) {
    bool ok = false;
    *out = value.toDouble(&ok);
    return ok && std::isfinite(*out) && !GraphicsUtil::safeLessThanEqual(*out, 0);
}

} // namespace

// The size is held twice, in pixels for the scene rectangle and in the current unit for requests.
// Without a primary screen the conversion between the two assumes 96 dots per inch.
OVUnitGraphicsView::OVUnitGraphicsView(QGraphicsScene* scene, bool fixedScene, QWidget* parent)
    : QGraphicsView(parent), fixedScene_(fixedScene),
      dpi_(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInch() : 96.0) {
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (unitTable.isEmpty()) unitTable = {{"pixels", Pixels}, {"millimeters", Millimeters}, {"inches", Inches}};
    if (scene) {
        QGraphicsView::setScene(scene);
        saveSceneSize();
    }
}

// The view deletes the scene it holds at the end, so nobody else may delete that scene afterwards,
// nor may a second view of this class share it. It is detached first so that the view no longer
// follows it while its items go.
OVUnitGraphicsView::~OVUnitGraphicsView() {
    QGraphicsScene* owned = QGraphicsView::scene();
    if (!owned) return;
    QGraphicsView::setScene(nullptr);
    owned->clear();
    delete owned;
}

const QMap<QString, int>& OVUnitGraphicsView::unitNames() { return unitTable; }

// A list of its own because the map sorts its keys by name and would put inches first.
QStringList OVUnitGraphicsView::units() { return {"pixels", "millimeters", "inches"}; }

void OVUnitGraphicsView::setScene(QGraphicsScene* scene) {
    QGraphicsView::setScene(scene);
    saveSceneSize();
}

// Releasing the size makes an enabled view's scene take the widget's size at once. Fixing it
// leaves the rectangle as it is.
void OVUnitGraphicsView::setFixedScene(bool on) {
    fixedScene_ = on;
    if (!on && isEnabled() && QGraphicsView::scene()) QGraphicsView::scene()->setSceneRect(0, 0, width(), height());
}

// Both sides use the same unit, so the width's flag answers for the height too. With a unit that
// cannot be converted, the pixel size stays as it was.
void OVUnitGraphicsView::convertToPixels() {
    bool ok = false;
    const double w = SG::unitToPixels(unitWidth_, unit_, dpi_, &ok), h = SG::unitToPixels(unitHeight_, unit_, dpi_);
    if (ok) {
        pixelWidth_ = w;
        pixelHeight_ = h;
    }
    aspectRatio_ = pixelWidth_ / pixelHeight_;
}

QSizeF OVUnitGraphicsView::convertFromPixels(int unit) const {
    bool ok = false;
    const double w = SG::pixelsToUnit(pixelWidth_, unit, dpi_, &ok), h = SG::pixelsToUnit(pixelHeight_, unit, dpi_);
    return ok ? QSizeF(w, h) : QSizeF();
}

// Works the opposite way to convertToPixels(): the scene rectangle is the source, and pixel size,
// ratio and unit size follow from it. An invalid conversion keeps the old unit size; a disabled
// view updates its numbers without sending the signal.
void OVUnitGraphicsView::saveSceneSize() {
    if (!QGraphicsView::scene()) return;
    const QSizeF s = QGraphicsView::scene()->sceneRect().size();
    pixelWidth_ = s.width();
    pixelHeight_ = s.height();
    aspectRatio_ = pixelWidth_ / pixelHeight_;
    const QSizeF u = convertFromPixels(unit_);
    if (u.isValid()) {
        unitWidth_ = u.width();
        unitHeight_ = u.height();
    }
    if (isEnabled()) emit sceneSizeUpdated();
}

// Ignored for a free scene, whose size comes from the view. The height must be derived before
// convertToPixels(), which recomputes the ratio: at a ratio of 2, a width of 400 gives a height of
// 200.
void OVUnitGraphicsView::setSceneWidth(double width) {
    if (!fixedScene_) return;
    if (fixedAspectRatio_) unitHeight_ = width / aspectRatio_;
    unitWidth_ = width;
    convertToPixels();
    if (QGraphicsView::scene()) QGraphicsView::scene()->setSceneRect(0, 0, pixelWidth_, pixelHeight_);
}

void OVUnitGraphicsView::setSceneHeight(double height) {
    if (!fixedScene_) return;
    if (fixedAspectRatio_) unitWidth_ = height * aspectRatio_;
    unitHeight_ = height;
    convertToPixels();
    if (QGraphicsView::scene()) QGraphicsView::scene()->setSceneRect(0, 0, pixelWidth_, pixelHeight_);
}

// One side's size request; false when it was refused (the view is unchanged and has said so).
bool OVUnitGraphicsView::applySize(bool width, const QVariant& value) {
    double v = 0;
    if (!positive(value, &v)) {
        emit sceneSizeUpdated();
        return false;
    }
    const double oldWidth = unitWidth_, oldHeight = unitHeight_;
    width ? setSceneWidth(v) : setSceneHeight(v);
    // The request is tried first and measured in pixels afterwards, because a fixed ratio also
    // moves the other side. With pixels as the unit and a ratio of 2, a width of 150 is refused
    // since the height would be 75.
    if (pixelWidth_ >= MIN_SCENE_PIXELS && pixelHeight_ >= MIN_SCENE_PIXELS) return true;
    // With a fixed ratio, putting back the requested side brings the other one back as well;
    // otherwise each side is restored by itself.
    if (width) {
        setSceneWidth(oldWidth);
        if (!fixedAspectRatio_) setSceneHeight(oldHeight);
    } else {
        setSceneHeight(oldHeight);
        if (!fixedAspectRatio_) setSceneWidth(oldWidth);
    }
    emit sceneSizeUpdated();
    return false;
}

void OVUnitGraphicsView::setBackgroundColour(const QString& name) {
    if (QGraphicsView::scene()) QGraphicsView::scene()->setBackgroundBrush(QBrush(QColor(name), Qt::SolidPattern));
}

void OVUnitGraphicsView::applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) {
    double v = 0;
    switch (field) {
    case GfxWindow::SceneFixedSize: setFixedScene(value.toBool()); break;
    case GfxWindow::SceneWidth: if (!applySize(true, value)) return; break;
    case GfxWindow::SceneHeight: if (!applySize(false, value)) return; break;
    // A new unit or resolution leaves the scene's pixel size alone; saveSceneSize() below then
    // restates that size in the new terms.
    case GfxWindow::SceneUnits: unit_ = value.toInt(); break;
    case GfxWindow::SceneFixedRatio: fixedAspectRatio_ = value.toBool(); break;
    case GfxWindow::SceneDPI:
        if (!positive(value, &v)) {
            emit sceneSizeUpdated();
            return;
        }
        dpi_ = v;
        break;
    case GfxWindow::SceneBGColor: setBackgroundColour(value.toString()); break;
    default: break;
    }
    saveSceneSize();
    viewport()->update();
}

// The ratio comes before the fixed flag because a positive ratio fixes the scene for its own
// resizing, and an explicit flag then has the last word.
void OVUnitGraphicsView::readJson(const QJsonObject& o, int) {
    const double big = std::numeric_limits<double>::max();
    if (o.contains("aspectRatio")) {
        const double ratio = SceneJson::readDouble(o, "aspectRatio", 0, -big, big);
        if (ratio > 0 && QGraphicsView::scene()) {
            fixedScene_ = true;
            aspectRatio_ = ratio;
            fixedAspectRatio_ = true;
            const QSizeF s = QGraphicsView::scene()->sceneRect().size();
            // The height is kept for ratios up to 1 and the width above that. In pixels, 800 by
            // 600 becomes 300 by 600 at 0.5, and 800 by 400 at 2.
            if (ratio <= 1) setSceneWidth(s.height() * ratio);
            else setSceneHeight(s.width() / ratio);
        } else if (ratio <= 0) {
            fixedAspectRatio_ = false;
        }
    }
    if (o.contains("fixedScene")) {
        setFixedScene(SceneJson::readBool(o, "fixedScene", false));
        const double w = SceneJson::readDouble(o, "width", 0, MIN_SCENE_PIXELS, big);
        const double h = SceneJson::readDouble(o, "height", 0, MIN_SCENE_PIXELS, big);
        if (fixedScene_ && w > 0 && h > 0) {
            // Under a fixed ratio the height, set last, decides: at a ratio of 2, 400 by 300 ends
            // as 600 by 300.
            setSceneWidth(w);
            setSceneHeight(h);
        }
    }
    if (o.contains("bkgColor")) setBackgroundColour(SceneJson::readString(o, "bkgColor"));
}

void OVUnitGraphicsView::writeJson(QJsonObject& o) const {
    // Zero stands for no fixed ratio, which readJson() takes as the order to switch it off.
    o.insert("aspectRatio", fixedScene_ && fixedAspectRatio_ ? unitWidth_ / unitHeight_ : 0.0);
    o.insert("fixedScene", fixedScene_);
    const QGraphicsScene* s = QGraphicsView::scene();
    o.insert("bkgColor", SceneJson::colorText(s ? s->backgroundBrush().color() : QColor()));
    if (!fixedScene_) return;
    o.insert("width", pixelWidth_);
    o.insert("height", pixelHeight_);
}

// A fixed scene gets its stored pixel size again, while a free one takes the new size and has its
// stored numbers refreshed from it.
void OVUnitGraphicsView::resizeEvent(QResizeEvent* event) {
    if (QGraphicsScene* s = QGraphicsView::scene()) {
        if (fixedScene_) {
            s->setSceneRect(0, 0, pixelWidth_, pixelHeight_);
        } else {
            s->setSceneRect(0, 0, event->size().width(), event->size().height());
            saveSceneSize();
        }
    }
    QGraphicsView::resizeEvent(event);
}

// The scene's colour is painted last, over the checkerboard, so the pattern shows through when
// that colour is translucent.
void OVUnitGraphicsView::drawBackground(QPainter* painter, const QRectF& rect) {
    painter->fillRect(rect, Qt::gray);
    const QRectF area = sceneRect();
    painter->fillRect(area, Qt::white);
    const double cell = CHECKER_CELL * qApp->devicePixelRatio();
    const int columns = int(std::ceil(area.width() / cell)), rows = int(std::ceil(area.height() / cell));
    // Odd rows start one cell further right: row 0 fills columns 0, 2, 4 and row 1 fills 1, 3, 5.
    for (int i = 0; i < rows; ++i)
        for (int j = i % 2; j < columns; j += 2)
            painter->fillRect(QRectF(area.left() + j * cell, area.top() + i * cell, cell, cell), CHECKER_COLOUR);
    if (QGraphicsView::scene()) painter->fillRect(area, QGraphicsView::scene()->backgroundBrush().color());
}

void OVUnitGraphicsView::drawForeground(QPainter* painter, const QRectF& rect) {
    if (isEnabled()) return;
    QColor veil(Qt::gray);
    veil.setAlpha(VEIL_ALPHA);
    painter->fillRect(rect, veil);
}

OVGraphicsView::OVGraphicsView(OVGraphicsScene* scene, QWidget* parent)
    : OVUnitGraphicsView(scene, false, parent), scene_(scene) {}

OVGraphicsView::~OVGraphicsView() = default;

// Keeps the typed pointer and the base view's scene the same; setting the scene through the base
// class would leave the pointer behind.
void OVGraphicsView::setScene(OVGraphicsScene* scene) {
    scene_ = scene;
    OVUnitGraphicsView::setScene(scene);
}

void OVGraphicsView::applySetting(GfxWindow::GraphSettingsField field, const QVariant& value) {
    OVUnitGraphicsView::applySetting(field, value);
    updateGraphics();
}

// The scene also holds items that are not proxies, such as rubber bands, which the cast filters
// out. Hidden proxies are left out too.
QList<OVProxyWidget*> OVGraphicsView::proxyItems(OVProxyWidget::ItemTypes types) const {
    QList<OVProxyWidget*> result;
    for (QGraphicsItem* item : items())
        if (auto* p = dynamic_cast<OVProxyWidget*>(item); p && p->isVisible() && types.testFlag(p->itemType())) result << p;
    return result;
}

// Items placed by data points are skipped, as their position belongs to a chart's axes and not to
// the scene's size.
void OVGraphicsView::updateGraphics() {
    const auto all = OVProxyWidget::GraphItem | OVProxyWidget::LegendItem | OVProxyWidget::ShapeItem | OVProxyWidget::TextItem;
    for (OVProxyWidget* p : proxyItems(all))
        if (!p->testItemAttribute(OVProxyWidget::UsesDataPoints)) p->smartResize();
}

bool OVGraphicsView::event(QEvent* event) {
    if (event->type() == QEvent::FocusIn) emit receivingFocus(this);
    return QGraphicsView::event(event);
}

void OVGraphicsView::resizeEvent(QResizeEvent* event) {
    // The base class must set the new scene rectangle before the items are laid out again.
    OVUnitGraphicsView::resizeEvent(event);
    updateGraphics();
}
