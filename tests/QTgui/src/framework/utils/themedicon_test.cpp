// Themed icons: tinting, plain and tinted layers, mode icons by theme flag, code-model icons.
// Not the pictures' drawings: the masks are checked only as opaque-where-dark images.
#include "framework/utils/stylehelper.h"
#include "framework/utils/themedicon.h"

#include "testtheme.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaEnum>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>

using Utils::IconLayer;
using Utils::Theme;
using Utils::ThemedIcon;

namespace {

// Builds icons under small test themes and compares a few of their pixels with the colours those
// themes set. Icons whose colours come from the theme need useIconTheme to run first, and the mode
// icon test calls it twice to build the same icon under both values of the flag. Tinted results
// are compared through near, except where a whole image is checked against tintMask itself.
QPixmap greyPixel(int grey)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgb(grey, grey, grey));
    return QPixmap::fromImage(image);
}

// A current theme with a few icon colours, FlatSideBarIcons as given.
void useIconTheme(bool flatSideBarIcons)
{
    // Base, disabled and active colours are clearly different, so one pixel tells which role
    // tinted it.
    const QByteArray colours = "IconsBaseColor=ff0000ff\nIconsDisabledColor=ff808080\n"
                               "IconsModeEditActiveColor=ff00ff00\nIconsCodeModelEnumColor=ffc0b550\n";
    if (flatSideBarIcons)
        useTestTheme(colours, {Theme::FlatSideBarIcons});
    else
        useTestTheme(colours, {});
}

// Channels equal within the rounding of premultiplied pixmaps.
bool near(QRgb a, QRgb b)
{
    const auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
    return close(qRed(a), qRed(b)) && close(qGreen(a), qGreen(b)) && close(qBlue(a), qBlue(b));
}

QRgb centre(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

const QString kEditMask = QStringLiteral(":/utils/images/qtc/mode/mode_edit_mask.png");
const QString kEditClassic = QStringLiteral(":/utils/images/qtc/mode/mode_edit.png");

} // namespace

TEST(ThemedIcon, TintAlphaOfBlackWhiteAndGrey)
{
    // The alpha is one less than 255 minus the grey: black gives 254 and 128 gives 126, while
    // white stops at 0.
    struct Case { int grey; int alpha; } cases[] = {{0, 254}, {255, 0}, {128, 126}};
    for (const Case& c : cases) {
        const QImage tinted = Utils::tintMask(greyPixel(c.grey), QColor(10, 20, 30)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(qAlpha(tinted.pixel(0, 0)), c.alpha) << "grey " << c.grey;
        // A fully transparent pixel keeps no colour in premultiplied form, so there is nothing to
        // compare for white.
        if (c.alpha > 0) {
            EXPECT_TRUE(near(tinted.pixel(0, 0), qRgb(10, 20, 30)));
        }
    }
}

TEST(ThemedIcon, EmptyPlainAndOneLayerTinted)
{
    useIconTheme(false);
    EXPECT_TRUE(ThemedIcon().icon().isNull());
    EXPECT_TRUE(ThemedIcon().pixmap().isNull());
    EXPECT_FALSE(ThemedIcon(kEditClassic).icon().isNull());
    const ThemedIcon tinted({{kEditMask, Theme::IconsBaseColor}}, ThemedIcon::Tinted);
    const QPixmap expected = Utils::tintMask(QPixmap(kEditMask), QColor(Qt::blue));
    // Comparing QImages also compares their formats, so the expected image is converted to the
    // other one's format first.
    EXPECT_EQ(tinted.pixmap().toImage(), expected.toImage().convertToFormat(tinted.pixmap().toImage().format()));
    // The disabled pixmap takes the theme's disabled colour, 808080, in place of the layer's own
    // blue.
    EXPECT_TRUE(near(centre(tinted.pixmap(QIcon::Disabled)), qRgb(128, 128, 128)));
    const ThemedIcon missing({{QStringLiteral(":/no/such.png"), Theme::IconsBaseColor}}, ThemedIcon::Tinted);
    // A layer that cannot be loaded gives a pixmap of one pixel, not a null one.
    EXPECT_EQ(missing.pixmap().size(), QSize(1, 1));
}

TEST(ThemedIcon, ModeIconFollowsTheFlatSideBarFlag)
{
    const ThemedIcon classic(kEditClassic);
    const ThemedIcon flat({{kEditMask, Theme::IconsBaseColor}}, 7);
    const ThemedIcon active({{kEditMask, Theme::IconsModeEditActiveColor}}, 7);
    const QSize size(16, 16);

    useIconTheme(false);
    const QIcon classicIcon = Utils::createModeIcon(classic, flat, active);
    EXPECT_EQ(classicIcon.pixmap(size).toImage(), QPixmap(kEditClassic).toImage());
    const QRgb grey = centre(classicIcon.pixmap(size, QIcon::Disabled));
    // Equal red and blue are enough to show that the classic icon's disabled form has lost its
    // colour.
    EXPECT_EQ(qRed(grey), qBlue(grey));

    useIconTheme(true);
    // Made from the same three icons as before; only the flag, looked up during this call, has
    // changed.
    const QIcon flatIcon = Utils::createModeIcon(classic, flat, active);
    EXPECT_TRUE(near(centre(flatIcon.pixmap(size, QIcon::Normal)), qRgb(0, 0, 255)));
    // The active mode takes its green from the third icon, while normal and disabled come from the
    // flat one.
    EXPECT_TRUE(near(centre(flatIcon.pixmap(size, QIcon::Active)), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(centre(flatIcon.pixmap(size, QIcon::Disabled)), qRgb(128, 128, 128)));
}

TEST(ThemedIcon, CodeModelIconsOfKindsZeroToSixOnly)
{
    useIconTheme(false);
    for (int kind = 0; kind <= 6; ++kind)
        EXPECT_FALSE(Utils::codeModelIcon(kind).isNull()) << kind;
    // Numbers just outside the range on either side give a null icon, not a default one.
    EXPECT_TRUE(Utils::codeModelIcon(7).isNull());
    EXPECT_TRUE(Utils::codeModelIcon(-1).isNull());
    // Two QIcons built separately would have different cache keys, so equal keys mean that both
    // calls share one icon.
    EXPECT_EQ(Utils::codeModelIcon(1).cacheKey(), Utils::codeModelIcon(1).cacheKey()); // built once
}

TEST(ThemedIcon, MasksOfOneIconAreEqualInSize)
{
    // The zoom picture serves as the reference size; an overlay of another size would not line up
    // with it as a layer of the same icon.
    for (const char* overlay : {"zoomin_overlay", "iconoverlay_add", "replace_b", "error"}) {
        const QString path = QStringLiteral(":/utils/images/qtc/%1.png").arg(QLatin1String(overlay));
        EXPECT_EQ(QPixmap(path).size(), QPixmap(QStringLiteral(":/utils/images/qtc/zoom.png")).size()) << overlay;
    }
}
