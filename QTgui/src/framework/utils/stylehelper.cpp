// Panel colours, cached gradient and arrow pixmaps, shadowed icons, nine-patch drawing, image scales.
// Not thread-safe beyond its lazily taken values: GUI thread only.
#include "framework/utils/stylehelper.h"

#include "framework/utils/theme/theme.h"

#include <QApplication>
#include <QCommonStyle>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace Utils {

namespace {

constexpr int kDefaultBaseGrey = 102; // the grey that selects the theme's panel colour exactly
constexpr int kBlurPasses = 3;        // three box passes come close to a Gaussian

// Written by setPanelBaseColor and read through panelBaseColor, which passes it on to the
// highlight, shadow, border and tool bar line colours.
QColor theBaseColor; // invalid until setPanelBaseColor

// Gives an invalid colour while no theme is set, so callers need no null check but must cope with
// an invalid result.
QColor themeColor(Theme::Color role)
{
    return currentTheme() ? currentTheme()->color(role) : QColor();
}

bool themeFlag(Theme::Flag f) { return currentTheme() && currentTheme()->flag(f); }

// The window colour and the theme's wish to use it as the panel base, kept together because both
// are taken at the same moment.
struct WindowBase
{
    QColor windowColor;
    bool useWindowColor;
};

// Filled on the first call and kept for the rest of the run. That first call therefore needs the
// application and its theme in place; a palette or theme set afterwards does not change these two
// values.
const WindowBase& windowBase()
{
    static const WindowBase base{QApplication::palette().color(QPalette::Window),
                                 themeFlag(Theme::WindowColorAsBase)};
    return base;
}

// Null when the application style does not derive from QCommonStyle; arrowInColour then draws
// nothing.
QCommonStyle* arrowStyle()
{
    static QCommonStyle* const style = qobject_cast<QCommonStyle*>(QApplication::style());
    return style;
}

// QColor::setHsv rejects components above 255, and the scaling below can overshoot: a value of 240
// times 1.16 is 278, which becomes 255.
int clampByte(int v) { return std::clamp(v, 0, 255); }

// Looks key up and runs render only on a miss. The key alone identifies the picture, so a hit
// returns the stored pixmap whatever render would have drawn. The recipe paints in a rectangle
// moved to the origin, and the caller places the result at the real clip position.
QPixmap cachedOrRendered(const QString& key, const QRect& clipRect,
                         const std::function<void(QPainter*, const QRect&)>& render)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(clipRect.size());
        // A new pixmap has undefined contents, and the recipes may paint with partly transparent
        // colours.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        render(&p, QRect(QPoint(0, 0), clipRect.size()));
        // The painter must let go of the pixmap before the cache takes a shared copy of it.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

} // namespace

// With light set, or with a theme that uses the window colour as its base, the colour given to
// setPanelBaseColor plays no part here.
QColor StyleHelper::panelBaseColor(bool light)
{
    const WindowBase& base = windowBase();
    return light || base.useWindowColor ? base.windowColor : theBaseColor;
}

// Scales the HSV value and keeps hue and saturation. A base value of 102 gives 118 for the dark
// variant (118.32 cut down) and 108 for the light one. A grey has hue -1, which setHsv accepts.
QColor StyleHelper::panelHighlightColor(bool light)
{
    QColor c = panelBaseColor(light);
    const qreal factor = light ? 1.06 : 1.16;
    c.setHsv(c.hue(), c.saturation(), clampByte(int(c.value() * factor)));
    return c;
}

// Darker and slightly more saturated than the base: value 102 becomes 71, and a saturation of 240
// would reach 264 and is held at 255.
QColor StyleHelper::panelShadowColor(bool light)
{
    QColor c = panelBaseColor(light);
    c.setHsv(c.hue(), clampByte(int(c.saturation() * 1.1)), clampByte(int(c.value() * 0.70)));
    return c;
}

// Halving cannot leave the range 0 to 255, so no clamp is needed here.
QColor StyleHelper::panelBorderColor(bool light)
{
    QColor c = panelBaseColor(light);
    c.setHsv(c.hue(), c.saturation(), c.value() / 2);
    return c;
}

// Follows the dark variant of the base at four fifths of its value, for example 102 to 81.
QColor StyleHelper::toolBarLineColor()
{
    QColor c = panelBaseColor(false);
    c.setHsv(c.hue(), c.saturation(), clampByte(int(c.value() * 0.8)));
    return c;
}

// Source-over blending with b on top. The alpha of a is ignored and the result is opaque. With 100
// below, 200 above and an alpha of 51, a channel becomes (100 * 204 + 200 * 51) / 255 = 120.
QColor StyleHelper::blendOver(const QColor& a, const QColor& b)
{
    const int alpha = b.alpha();
    const auto mix = [alpha](int x, int y) { return (x * (255 - alpha) + y * alpha) / 255; };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), 255);
}

// Moves the theme's colour by a third of the request's distance from the default grey and takes
// hue and softened saturation from the request. With a theme value of 80, a requested value of 162
// gives 60 / 3 + 80 = 100. Without a theme, the default grey itself yields an invalid colour,
// which setPanelBaseColor ignores.
QColor StyleHelper::requestedBaseColor(const QColor& requested)
{
    const QColor theme = themeColor(Theme::PanelStatusBarBackgroundColor);
    if (requested == QColor(kDefaultBaseGrey, kDefaultBaseGrey, kDefaultBaseGrey))
        return theme;
    // The division cuts towards zero, so requested values from 100 to 104 leave the theme's value
    // as it is. The clamp catches very dark or bright combinations.
    const int value = clampByte((requested.value() - kDefaultBaseGrey) / 3 + theme.value());
    return QColor::fromHsv(requested.hsvHue(), int(requested.hsvSaturation() * 0.7), value, 255);
}

// Stores the adjusted colour, not the requested one, and schedules a repaint of the top-level
// windows if it changed. The gradient cache needs no clearing, because the base colour is part of
// its keys.
void StyleHelper::setPanelBaseColor(const QColor& requested)
{
    const QColor colour = requestedBaseColor(requested);
    if (!colour.isValid() || colour == theBaseColor)
        return;
    theBaseColor = colour;
    for (QWidget* w : QApplication::topLevelWidgets())
        w->update();
}

namespace {

// Draws a top-to-bottom gradient over the clip and then a translucent left-to-right shine over it.
// The shine is laid out along span, so separately painted pieces of one bar continue the same
// shine. The light variant uses two fixed greys and ignores both span and the base colour.
void horizontalRecipe(QPainter* p, const QRect& span, const QRect& clip, bool light)
{
    if (light) {
        QLinearGradient grad(clip.topLeft(), clip.bottomLeft());
        grad.setColorAt(0, QColor(240, 240, 240));
        grad.setColorAt(1, QColor(207, 207, 207));
        p->fillRect(clip, grad);
        return;
    }
    const QColor highlight = StyleHelper::panelHighlightColor();
    QLinearGradient grad(clip.topLeft(), clip.bottomLeft());
    grad.setColorAt(0, highlight.lighter(120));
    if (clip.height() == 24) { // the hard edge of the one-row bar
        // Two stops 0.001 apart make the colour jump instead of fade, here after 0.4 * 24 = 9.6
        // pixels.
        grad.setColorAt(0.4, highlight);
        grad.setColorAt(0.401, StyleHelper::panelBaseColor());
    }
    grad.setColorAt(1, StyleHelper::panelShadowColor());
    p->fillRect(clip, grad);
    // Painted last because it is translucent and has to tint the gradient beneath it: dark at both
    // ends, brightest at 70 percent of the span.
    QLinearGradient shine(span.topLeft(), span.topRight());
    shine.setColorAt(0, QColor(0, 0, 0, 30));
    QColor lit = highlight.lighter(130);
    lit.setAlpha(100);
    shine.setColorAt(0.7, lit);
    shine.setColorAt(1, QColor(0, 0, 0, 40));
    p->fillRect(clip, shine);
}

// The gradient runs from the highlight at the right edge of the span to the shadow at its left. A
// pale line one pixel inside the right edge and a dark line on the left edge then mark the sides
// of the clip.
void verticalRecipe(QPainter* p, const QRect& span, const QRect& clip)
{
    QLinearGradient grad(span.topRight(), span.topLeft());
    grad.setColorAt(0, StyleHelper::panelHighlightColor().lighter(117));
    grad.setColorAt(1, StyleHelper::panelShadowColor().darker(109));
    p->fillRect(clip, grad);
    p->setPen(QColor(255, 255, 255, 80));
    p->drawLine(clip.topRight() - QPoint(1, 0), clip.bottomRight() - QPoint(1, 0));
    p->setPen(QColor(0, 0, 0, 90));
    p->drawLine(clip.topLeft(), clip.bottomLeft());
}

// Mixes three quarters of a light grey with one quarter of the base, so the bar stays pale under a
// dark base colour. A base channel of 102 gives 183 + 25 = 208. The result lies between 183 and
// 246 and needs no clamp.
void menuBarRecipe(QPainter* p, const QRect& span, const QRect& clip)
{
    const QColor base = StyleHelper::panelBaseColor();
    const auto mix = [](int c) { return 244 * 75 / 100 + c * 25 / 100; };
    const QColor menu(mix(base.red()), mix(base.green()), mix(base.blue()));
    QLinearGradient grad(span.topLeft(), span.bottomLeft());
    grad.setColorAt(0, menu.lighter(112));
    grad.setColorAt(1, menu);
    p->fillRect(clip, grad);
}

// Puts the span into the coordinates of a pixmap whose origin is the clip's top left corner. A
// span starting at x 10 with a clip starting at x 30 starts at -20, so the pixmap shows the right
// section of the gradient.
QRect spanAtOrigin(const QRect& span, const QRect& clip) { return span.translated(-clip.topLeft()); }

} // namespace

// Paints through the pixmap cache: the first call for a key renders the clip-sized picture and
// later calls just copy it. The base colour in the key makes a new base colour render a new
// picture.
void StyleHelper::paintHorizontalPanelGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect,
                                               bool light)
{
    const QColor key = panelBaseColor(light);
    const QString cacheKey = QString::asprintf("mh_horizontal %d %d %d %d %d %d", spanRect.width(),
                                               spanRect.height(), clipRect.width(), clipRect.height(),
                                               int(key.rgb()), spanRect.x());
    const QRect span = spanAtOrigin(spanRect, clipRect);
    p->drawPixmap(clipRect.topLeft(), cachedOrRendered(cacheKey, clipRect, [&](QPainter* q, const QRect& c) {
                      horizontalRecipe(q, span, c, light);
                  }));
}

// Takes the same route as the horizontal version, with its own key prefix so that equal sizes and
// colours cannot fetch the other picture.
void StyleHelper::paintVerticalPanelGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect,
                                             bool light)
{
    const QString cacheKey = QString::asprintf("mh_vertical %d %d %d %d %d", spanRect.width(),
                                               spanRect.height(), clipRect.width(), clipRect.height(),
                                               int(panelBaseColor(light).rgb()));
    const QRect span = spanAtOrigin(spanRect, clipRect);
    p->drawPixmap(clipRect.topLeft(), cachedOrRendered(cacheKey, clipRect, [&](QPainter* q, const QRect& c) {
                      verticalRecipe(q, span, c);
                  }));
}

// The dark variant of the base colour goes into the key, since menuBarRecipe mixes its colours
// from it.
void StyleHelper::paintMenuBarGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect)
{
    const QString cacheKey = QString::asprintf("mh_menu %d %d %d %d %d", spanRect.width(),
                                               spanRect.height(), clipRect.width(), clipRect.height(),
                                               int(panelBaseColor().rgb()));
    const QRect span = spanAtOrigin(spanRect, clipRect);
    p->drawPixmap(clipRect.topLeft(), cachedOrRendered(cacheKey, clipRect, [&](QPainter* q, const QRect& c) {
                      menuBarRecipe(q, span, c);
                  }));
}

// The stops are placed in the coordinates of rect, so the gradient fits only when that same
// rectangle is filled with it. QColor::darker(164) divides the value by 1.64, which makes the top
// edge the darkest part.
QLinearGradient StyleHelper::statusBarFill(const QRect& rect)
{
    QLinearGradient grad(rect.topLeft(), QPoint(rect.center().x(), rect.bottom()));
    grad.setColorAt(0, panelShadowColor().darker(164));
    grad.setColorAt(1, panelBaseColor().darker(130));
    return grad;
}

// Separates arrows by primitive, side length in logical pixels, enabled state and device ratio.
// The ratio is printed with six decimals, so a size of 16, enabled, at ratio 2 ends in
// "-16-1-2.000000".
QString StyleHelper::arrowCacheKey(QStyle::PrimitiveElement element, int size, bool enabled, qreal ratio)
{
    return QString::asprintf("StyleHelper::drawArrow-%d-%d-%d-%f", int(element), size, int(enabled),
                             double(ratio));
}

namespace {

// Draws the primitive with an opaque ButtonText brush and applies the colour's alpha as painter
// opacity. Changes opt and leaves the opacity set on the painter; each call sets both afresh, so a
// faint shadow does not dim the arrow drawn after it.
void arrowInColour(QStyle::PrimitiveElement element, QPainter* p, QStyleOption& opt, const QRect& target,
                   const QColor& colour)
{
    QCommonStyle* style = arrowStyle();
    if (!style)
        return;
    QColor opaque = colour;
    opaque.setAlpha(255);
    opt.palette.setBrush(QPalette::ButtonText, opaque);
    opt.rect = target;
    p->setOpacity(colour.alphaF());
    style->QCommonStyle::drawPrimitive(element, &opt, p, nullptr); // never back into a proxy
}

// Renders in physical pixels: a size of 16 at ratio 2 gives a 32 by 32 image. The pixmap is given
// its ratio only at the end, so it covers 16 logical pixels when drawn.
QPixmap renderArrow(QStyle::PrimitiveElement element, const QStyleOption* option, int size, int ratio,
                    bool enabled)
{
    QImage image(size * ratio, size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QStyleOption opt = *option;
    // The option is a copy, and its state is reset because the disabled look comes from the theme
    // colour chosen below, not from the style.
    opt.state = QStyle::State_Enabled;
    const QRect whole = image.rect();
    if (enabled) {
        // The shadow sits one logical pixel lower and must be drawn first, so that the arrow
        // covers it.
        if (themeFlag(Theme::ToolBarIconShadow))
            arrowInColour(element, &p, opt, whole.translated(0, ratio), QColor(0, 0, 0, 70));
        arrowInColour(element, &p, opt, whole, themeColor(Theme::IconsBaseColor));
    } else {
        arrowInColour(element, &p, opt, whole, themeColor(Theme::IconsDisabledColor));
    }
    p.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

// Draws a square arrow, as large as the shorter side allows, centred in the option's rectangle. A
// rectangle of 20 by 12 gives size 12, placed 4 pixels in from the left. Rectangles one pixel or
// less in either direction draw nothing.
void StyleHelper::drawArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option)
{
    const QRect r = option->rect;
    if (r.width() <= 1 || r.height() <= 1)
        return;
    const int ratio = painter->device() ? int(painter->device()->devicePixelRatioF()) : 1;
    const int size = std::min(r.width(), r.height());
    const bool enabled = option->state & QStyle::State_Enabled;
    const QString key = arrowCacheKey(element, size, enabled, ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // At least 1, since a ratio of 0 would give an empty image.
        pixmap = renderArrow(element, option, size, std::max(ratio, 1), enabled);
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(r.x() + (r.width() - size) / 2, r.y() + (r.height() - size) / 2, pixmap);
}

// Splits image and rect into three columns and three rows. Corners keep their size, edges stretch
// along one direction and the centre along both. The margins are in logical pixels. At ratio 1, a
// 20 pixel wide image with side margins of 5 has columns 5, 10 and 5 wide; drawn 100 pixels wide
// they become 5, 90 and 5.
void StyleHelper::drawNinePatch(const QPixmap& image, QPainter* painter, const QRect& rect, int left,
                                int top, int right, int bottom)
{
    const qreal ratio = image.devicePixelRatio();
    // Source rectangles count physical pixels, so the margins are scaled for the image but not for
    // the target.
    const int sl = int(left * ratio), st = int(top * ratio), sr = int(right * ratio), sb = int(bottom * ratio);
    const int w = image.width(), h = image.height();
    const int cols[2][3] = {{0, sl, w - sr}, {sl, w - sl - sr, sr}};   // source x, width per column
    const int rows[2][3] = {{0, st, h - sb}, {st, h - st - sb, sb}};   // source y, height per row
    // QRect::right() is left + width - 1, hence the + 1: a rectangle from 0 with width 100 and a
    // right margin of 5 puts its last column at 99 + 1 - 5 = 95.
    const int dcols[2][3] = {{rect.left(), rect.left() + left, rect.right() + 1 - right},
                             {left, rect.width() - left - right, right}};
    const int drows[2][3] = {{rect.top(), rect.top() + top, rect.bottom() + 1 - bottom},
                             {top, rect.height() - top - bottom, bottom}};
    // A margin of zero has no column or row to draw. It must be skipped, because drawPixmap reads
    // a zero source width or height as "the rest of the pixmap".
    const bool colOn[3] = {left > 0, true, right > 0};
    const bool rowOn[3] = {top > 0, true, bottom > 0};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (!rowOn[r] || !colOn[c])
                continue;
            painter->drawPixmap(QRect(dcols[0][c], drows[0][r], dcols[1][c], drows[1][r]), image,
                                QRect(cols[0][c], rows[0][r], cols[1][c], rows[1][r]));
        }
    }
}

// Averages the channels with weights 11, 16 and 5, which add up to 32, so white stays 255 while
// pure red becomes 87. Alpha is carried over.
QPixmap StyleHelper::grayedPixmap(const QPixmap& pixmap)
{
    // The format without premultiplied alpha lets the weights work on the real colours of
    // translucent pixels.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = line[x];
            const int g = (11 * qRed(px) + 16 * qGreen(px) + 5 * qBlue(px)) / 32;
            line[x] = qRgba(g, g, g, qAlpha(px));
        }
    }
    QPixmap result = QPixmap::fromImage(image);
    result.setDevicePixelRatio(pixmap.devicePixelRatio());
    return result;
}

namespace {

// One box pass over the alpha bytes of a line of n pixels with stride step (in pixels).
void boxPass(uchar* alpha, int n, int step, int radius, std::vector<int>& scratch)
{
    // The line is overwritten while the window still needs earlier samples, so the sums are taken
    // from a copy.
    scratch.assign(n, 0);
    for (int i = 0; i < n; ++i)
        scratch[i] = alpha[i * step * 4];
    // The window starts with the samples before index radius; the main loop adds the one at i +
    // radius and drops the one that falls out on the left. With radius 1, the samples 0, 90, 0
    // give 90 / 2 = 45, 90 / 3 = 30 and 90 / 2 = 45.
    int sum = 0, count = 0;
    for (int i = 0; i < std::min(radius, n); ++i, ++count)
        sum += scratch[i];
    for (int i = 0; i < n; ++i) {
        if (i + radius < n) { sum += scratch[i + radius]; ++count; }
        if (i - radius - 1 >= 0) { sum -= scratch[i - radius - 1]; --count; }
        // Divides by the samples really in the window, so the ends of a line are not darkened by
        // pixels outside it.
        alpha[i * step * 4] = uchar(sum / std::max(count, 1));
    }
}

} // namespace

// Blurs rows and then columns in every pass. The colour bytes stay untouched and no longer match
// the new alpha, so a caller has to recolour the image, as shadowedIconPixmap does. A radius of
// zero or less, or a null image, leaves it unchanged.
void StyleHelper::blurAlpha(QImage& image, int radius)
{
    if (radius <= 0 || image.isNull())
        return;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The pixel is a 32-bit number with alpha in its top byte, which is the last byte in memory on
    // little-endian machines and the first on big-endian ones.
    const int alphaOffset = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    const int w = image.width(), h = image.height(), stride = image.bytesPerLine() / 4;
    uchar* bits = image.bits() + alphaOffset;
    std::vector<int> scratch;
    for (int pass = 0; pass < kBlurPasses; ++pass) {
        for (int y = 0; y < h; ++y)
            boxPass(bits + y * stride * 4, w, 1, radius, scratch);
        for (int x = 0; x < w; ++x)
            boxPass(bits + x * 4, h, stride, radius, scratch);
    }
}

namespace {

// Builds icon and shadow in one pixmap with a border of radius on all sides; 32 pixels with radius
// 6 become 44. Sizes, radius and offset are physical pixels here.
QPixmap shadowedIconPixmap(const QIcon& icon, const QPixmap& px, QIcon::Mode mode, int radius,
                           const QColor& color, const QPoint& offset, qreal ratio)
{
    QPixmap cache(px.size() + QSize(radius * 2, radius * 2));
    cache.fill(Qt::transparent);
    QPainter p(&cache);
    QPixmap picture = px;
    // Differing numbers of sizes mean the icon brings no matching set of disabled pictures, so its
    // normal picture is greyed instead. That branch adds no shadow.
    if (mode == QIcon::Disabled && icon.availableSizes(QIcon::Disabled, QIcon::Off).size()
                                       != icon.availableSizes(QIcon::Normal, QIcon::Off).size()) {
        picture = StyleHelper::grayedPixmap(icon.pixmap(px.size() / ratio, QIcon::Normal, QIcon::Off));
    } else if (themeFlag(Theme::ToolBarIconShadow)) {
        QImage im(px.width() + radius * 2, px.height() + radius * 2 + 1, QImage::Format_ARGB32_Premultiplied);
        im.fill(Qt::transparent);
        QPainter ip(&im);
        // Copies the icon's pixels with their alpha, which is all the blur needs.
        ip.setCompositionMode(QPainter::CompositionMode_Source);
        ip.drawPixmap(QPoint(radius, radius), px);
        ip.end();
        StyleHelper::blurAlpha(im, radius);
        QPainter tp(&im);
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn multiplies the colour by the alpha already there, which turns the blurred shape
        // into the shadow colour. The second fill applies the colour's own alpha again: 130 of 255
        // gives about 0.51 * 0.51 = 0.26 where the shape is solid.
        tp.fillRect(im.rect(), color);
        tp.fillRect(im.rect(), color);
        tp.end();
        p.drawImage(cache.rect(), im);
    }
    // The cache pixmap still counts physical pixels, so the picture must too, or it would be drawn
    // shrunken. The real ratio is set after painting.
    picture.setDevicePixelRatio(1);
    p.drawPixmap(QPoint(radius + offset.x(), radius + offset.y()), picture);
    p.end();
    cache.setDevicePixelRatio(ratio);
    return cache;
}

} // namespace

// Renders icon and shadow on a cache miss, then draws the stored pixmap centred on rect. The
// pixmap is larger than the icon, so the shadow can reach beyond rect.
void StyleHelper::drawIconWithDropShadow(const QIcon& icon, const QRect& rect, QPainter* p, QIcon::Mode mode,
                                         int radius, const QColor& color, const QPoint& offset)
{
    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("icon %0 %1 %2 %3")
                            .arg(icon.cacheKey()).arg(int(mode)).arg(rect.height()).arg(ratio);
    QPixmap cache;
    if (!QPixmapCache::find(key, &cache)) {
        auto* widget = p->device() && p->device()->devType() == QInternal::Widget
                           ? static_cast<QWidget*>(p->device()) : nullptr;
        // A window handle lets QIcon pick a picture for that window's scale. It is null when
        // painting on something other than a widget, or before the native window exists; the plain
        // lookup is used then.
        QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
        const QPixmap px = window ? icon.pixmap(window, rect.size(), mode, QIcon::Off)
                                  : icon.pixmap(rect.size(), mode, QIcon::Off);
        const int r = int(radius * ratio);
        cache = shadowedIconPixmap(icon, px, mode, r, color, offset * ratio, ratio);
        QPixmapCache::insert(key, cache);
    }
    QRect target(QPoint(0, 0), (QSizeF(cache.size()) / cache.devicePixelRatio()).toSize());
    // The icon was shifted by offset inside the pixmap, so taking offset away centres the icon
    // itself. The shadow then appears on the opposite side: an offset of (1, -2) puts it one pixel
    // left and two down.
    target.moveCenter(rect.center() - offset);
    p->drawPixmap(target, cache);
}

// Rounds to the nearest whole scale and never below 1: 1.25 gives 1 and 1.5 gives 2.
int StyleHelper::roundedDevicePixelRatio() { return std::max(1, int(std::lround(qApp->devicePixelRatio()))); }

QString StyleHelper::imageFileForScale(const QString& fileName, int scale)
{
    if (scale == 1)
        return fileName;
    const QFileInfo info(fileName);
    const QString folder = info.path() == QLatin1String(".") && !fileName.startsWith(QLatin1String("./"))
                               ? QString() : info.path() + QLatin1Char('/');
    return folder + info.completeBaseName() + QStringLiteral("@%1x.").arg(scale) + info.suffix();
}

// Tries the one rounded scale and otherwise returns fileName unchecked, so a missing scaled image
// falls back to the plain one.
QString StyleHelper::imageFileForScreen(const QString& fileName)
{
    if (qApp->devicePixelRatio() > 1.0) {
        const QString scaled = imageFileForScale(fileName, roundedDevicePixelRatio());
        if (QFileInfo::exists(scaled))
            return scaled;
    }
    return fileName;
}

// Ascending, and no higher than the rounded screen scale. At scale 3, with a plain and an "@3x"
// file present, the list is 1, 3; it is empty when no file exists.
QList<int> StyleHelper::availableImageScales(const QString& fileName)
{
    QList<int> scales;
    for (int s = 1; s <= roundedDevicePixelRatio(); ++s)
        if (QFileInfo::exists(imageFileForScale(fileName, s)))
            scales.append(s);
    return scales;
}

} // namespace Utils
