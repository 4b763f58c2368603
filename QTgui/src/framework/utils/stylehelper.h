// StyleHelper: panel colours from one base colour and the theme, cached gradients, arrows, shadowed
// icons and scale-specific image files. Not a style: ManhattanStyle and the widgets call these.
#pragma once

#include <QColor>
#include <QIcon>
#include <QLinearGradient>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStyle>

class QPainter;
class QStyleOption;

namespace Utils {

// A set of static functions without instances. The panel colours start from panelBaseColor, and
// the gradient painters build on them. Gradients, arrows and shadowed icons go through the global
// QPixmapCache, so repeated paints mostly copy pixmaps.
class StyleHelper
{
public:
    static constexpr qreal kSideBarFontPointSize = 7.5;
    static qreal sideBarFontPointSize() { return kSideBarFontPointSize; }

    // The light variant takes the application's window colour instead of the colour set through
    // setPanelBaseColor.
    static QColor panelBaseColor(bool light = false);
    static QColor panelHighlightColor(bool light = false);
    static QColor panelShadowColor(bool light = false);
    static QColor panelBorderColor(bool light = false);
    static QColor toolBarLineColor();
    static QColor blendOver(const QColor& a, const QColor& b);
    static void setPanelBaseColor(const QColor& requested);
    static QColor requestedBaseColor(const QColor& requested); // the base colour requested gives

    // spanRect is the whole area the gradient is laid out over, clipRect the part painted now.
    static void paintHorizontalPanelGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect,
                                             bool light = false);
    static void paintVerticalPanelGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect,
                                           bool light = false);
    static void paintMenuBarGradient(QPainter* p, const QRect& spanRect, const QRect& clipRect);
    static QLinearGradient statusBarFill(const QRect& rect);

    static QString arrowCacheKey(QStyle::PrimitiveElement element, int size, bool enabled, qreal ratio);
    static void drawArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option);
    // The four margins are in logical pixels of the image; they mark the borders that are not
    // stretched across their thickness.
    static void drawNinePatch(const QPixmap& image, QPainter* painter, const QRect& rect, int left,
                              int top, int right, int bottom);
    // radius and offset are logical pixels, scaled by the painter's device ratio. The offset moves
    // the icon relative to its shadow, so the default shadow falls to the lower left.
    static void drawIconWithDropShadow(const QIcon& icon, const QRect& rect, QPainter* p,
                                       QIcon::Mode mode, int radius = 3,
                                       const QColor& color = QColor(0, 0, 0, 130),
                                       const QPoint& offset = QPoint(1, -2));
    static QPixmap grayedPixmap(const QPixmap& pixmap);
    // Works in place and may change the image's format to premultiplied ARGB.
    static void blurAlpha(QImage& image, int radius); // a box blur of the alpha channel

    static QString imageFileForScale(const QString& fileName, int scale);
    static QString imageFileForScreen(const QString& fileName);
    // Scales from 1 up to roundedDevicePixelRatio() for which a file exists.
    static QList<int> availableImageScales(const QString& fileName);
    static int roundedDevicePixelRatio();
};

} // namespace Utils
