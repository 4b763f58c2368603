// Tinting, combining and shadowing mask layers into pixmaps; the mode and code-model icons.
// Not thread-safe for rendering: QPixmap work stays on the GUI thread.
#include "framework/utils/themedicon.h"

#include "framework/utils/stylehelper.h"

#include <QApplication>
#include <QPainter>

#include <array>
#include <mutex>

void utilsInitResources() { Q_INIT_RESOURCE(utils); } // the masks and pictures of this library

namespace Utils {

namespace {

struct LoadedMask
{
    QPixmap pixmap;
    QColor colour;
};

QColor roleColour(int role)
{
    return currentTheme() && role >= 0 ? currentTheme()->color(Theme::Color(role)) : QColor();
}

QVector<LoadedMask> loadMasks(const QVector<IconLayer>& layers, int ratio)
{
    utilsInitResources();
    QVector<LoadedMask> masks;
    for (const IconLayer& layer : layers) {
        const QString file = StyleHelper::availableImageScales(layer.maskPath).contains(ratio)
                                 ? StyleHelper::imageFileForScale(layer.maskPath, ratio) : layer.maskPath;
        QPixmap pixmap(file);
        if (pixmap.isNull()) { // a missing mask degrades the icon instead of failing
            pixmap = QPixmap(1, 1);
            pixmap.fill(Qt::transparent);
        }
        masks.append({pixmap, roleColour(layer.colorRole)});
    }
    return masks;
}

void smear(QPainter* p, const QPixmap& pixmap, qreal d)
{
    const qreal n = -d - 0.01;
    const QPointF offsets[] = {{n, n}, {0, n}, {d, n}, {d, 0}, {d, d}, {0, d}, {n, d}, {n, 0}};
    for (const QPointF& o : offsets)
        p->drawPixmap(o, pixmap);
}

QPixmap combineMasks(const QVector<LoadedMask>& masks, int style)
{
    if (masks.size() == 1)
        return masks.first().pixmap;
    QPixmap result = masks.first().pixmap.copy();
    QPainter p(&result);
    p.setCompositionMode(QPainter::CompositionMode_Darken);
    for (int i = 1; i < masks.size(); ++i) {
        if (style & ThemedIcon::CutOutline) {
            p.save();
            p.setOpacity(0.6);
            p.setCompositionMode(QPainter::CompositionMode_Lighten);
            smear(&p, tintMask(masks.at(i).pixmap, Qt::white), 0.5);
            p.restore();
        }
        p.drawPixmap(0, 0, masks.at(i).pixmap);
    }
    return result;
}

bool themeShadows() { return currentTheme() && currentTheme()->flag(Theme::ToolBarIconShadow); }

QPixmap paintMasks(const QVector<LoadedMask>& masks, const QPixmap& combined, int style)
{
    QPixmap result(combined.size());
    result.setDevicePixelRatio(combined.devicePixelRatio());
    result.fill(Qt::transparent);
    QPainter p(&result);
    for (int i = 0; i < masks.size(); ++i) {
        if ((style & ThemedIcon::CutOutline) && i > 0) {
            p.save();
            p.setOpacity(0.6);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            smear(&p, tintMask(masks.at(i).pixmap, Qt::white), 0.5);
            p.restore();
        }
        p.drawPixmap(0, 0, tintMask(masks.at(i).pixmap, masks.at(i).colour));
    }
    if ((style & ThemedIcon::Shadowed) && themeShadows()) {
        const QPixmap shadow = tintMask(combined, Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
        p.setOpacity(0.05);
        for (const QPointF& o : {QPointF(0, -0.501), QPointF(-0.501, 0), QPointF(0.5, 0),
                                 QPointF(0.5, 0.5), QPointF(-0.501, 0.5)})
            p.drawPixmap(o, shadow);
        p.setOpacity(0.2);
        p.drawPixmap(QPointF(0, 1), shadow);
    }
    return result;
}

QPixmap combinePlainImages(const QVector<IconLayer>& layers)
{
    utilsInitResources();
    QPixmap result(StyleHelper::imageFileForScreen(layers.first().maskPath));
    QPainter p(&result);
    for (int i = 1; i < layers.size(); ++i)
        p.drawPixmap(0, 0, QPixmap(StyleHelper::imageFileForScreen(layers.at(i).maskPath)));
    return result;
}

QColor disabledColour() { return roleColour(Theme::IconsDisabledColor); }

} // namespace

QPixmap tintMask(const QPixmap& mask, const QColor& colour)
{
    QImage image = mask.toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(mask.devicePixelRatio());
    const QRgb tint = colour.rgb() & 0xffffff;
    const int a = colour.alpha();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const uint alpha = uint((255 - qBlue(line[x])) * a) >> 8;
            line[x] = (alpha << 24) | tint;
        }
    }
    return QPixmap::fromImage(image);
}

ThemedIcon::ThemedIcon(const QString& imageFile) : m_layers{{imageFile, -1}} {}

ThemedIcon::ThemedIcon(const QVector<IconLayer>& layers, int style) : m_layers(layers), m_style(style) {}

QIcon ThemedIcon::icon() const
{
    if (isEmpty())
        return QIcon();
    if (m_style == Plain)
        return QIcon(combinePlainImages(m_layers));
    QIcon result;
    for (int r = 1; r <= StyleHelper::roundedDevicePixelRatio(); ++r) {
        const QVector<LoadedMask> masks = loadMasks(m_layers, r);
        const QPixmap combined = combineMasks(masks, m_style);
        result.addPixmap(paintMasks(masks, combined, m_style), QIcon::Normal, QIcon::Off);
        result.addPixmap(tintMask(combined, disabledColour()), QIcon::Disabled, QIcon::Off);
    }
    return result;
}

QPixmap ThemedIcon::pixmap(QIcon::Mode mode) const
{
    if (isEmpty())
        return QPixmap();
    if (m_style == Plain)
        return combinePlainImages(m_layers);
    const QVector<LoadedMask> masks = loadMasks(m_layers, StyleHelper::roundedDevicePixelRatio());
    const QPixmap combined = combineMasks(masks, m_style);
    return mode == QIcon::Disabled ? tintMask(combined, disabledColour())
                                   : paintMasks(masks, combined, m_style);
}

QIcon createModeIcon(const ThemedIcon& classic, const ThemedIcon& flat, const ThemedIcon& flatActive)
{
    if (currentTheme() && currentTheme()->flag(Theme::FlatSideBarIcons)) {
        QIcon icon = flat.icon();
        icon.addPixmap(flatActive.pixmap(QIcon::Normal), QIcon::Active, QIcon::Off);
        return icon;
    }
    const QPixmap p = classic.pixmap(QIcon::Normal);
    QIcon icon(p);
    icon.addPixmap(StyleHelper::grayedPixmap(p), QIcon::Disabled, QIcon::Off);
    return icon;
}

namespace {

constexpr int kCodeModelKinds = 7;

ThemedIcon codeModelDescription(int kind)
{
    const auto cm = [](const char* file, Theme::Color role) {
        return IconLayer{QStringLiteral(":/images/codemodel/") + QLatin1String(file), role};
    };
    switch (kind) {
    case 0:
        return ThemedIcon({cm("classrelationbackground.png", Theme::IconsCodeModelOverlayBackgroundColor),
                           cm("classrelation.png", Theme::IconsCodeModelOverlayForegroundColor),
                           cm("classparent.png", Theme::IconsCodeModelClassColor),
                           cm("classmemberfunction.png", Theme::IconsCodeModelFunctionColor),
                           cm("classmembervariable.png", Theme::IconsCodeModelVariableColor)},
                          ThemedIcon::Tinted);
    case 1: return ThemedIcon({cm("enum.png", Theme::IconsCodeModelEnumColor)}, ThemedIcon::Tinted);
    case 2:
    case 3: return ThemedIcon({cm("member.png", Theme::IconsCodeModelFunctionColor)}, ThemedIcon::Tinted);
    case 4: return ThemedIcon({cm("member.png", Theme::IconsCodeModelVariableColor)}, ThemedIcon::Tinted);
    case 5: return ThemedIcon({cm("keyword.png", Theme::IconsCodeModelKeywordColor)}, ThemedIcon::Tinted);
    default: return ThemedIcon({cm("macro.png", Theme::IconsCodeModelMacroColor)}, ThemedIcon::Tinted);
    }
}

} // namespace

QIcon codeModelIcon(int kind)
{
    if (kind < 0 || kind >= kCodeModelKinds)
        return QIcon();
    static std::array<std::once_flag, kCodeModelKinds> once;
    static std::array<QIcon, kCodeModelKinds> icons;
    std::call_once(once[kind], [kind] { icons[kind] = codeModelDescription(kind).icon(); });
    return icons[kind];
}

} // namespace Utils
