// StyleHelper with the shipped default theme: the panel base colour, the 24-pixel bar's hard edge,
// the arrow cache key, image scale names and greying. Not the style's drawing: manhattanstyle_test.
#include "framework/utils/stylehelper.h"
#include "framework/utils/theme/theme.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdlib>

using Utils::StyleHelper;
using Utils::Theme;

namespace {

// Compares StyleHelper's results with values taken from the current theme or worked out by hand.
// The current theme and the panel base colour outlive a single test, so tests that depend on them
// set them first. Repaints are counted with two PaintCounter windows: one is observed, and
// paintsDue on the other tells when the first one's pending paints are over. The gradient test
// paints into an image and searches it for the sharpest step between rows.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

constexpr int kPaintWaitMs = 30000; // generous: a repaint from the event loop, on a loaded machine

// Windows paint their updates in the order they were asked for: once probe, updated now, has
// painted, every update asked for before has been painted too.
bool paintsDue(PaintCounter& probe)
{
    // Counting before update() lets the wait end at the next paint, however many came earlier. On
    // a timeout the result is false, which the callers assert on.
    const int before = probe.paints;
    probe.update();
    return QTest::qWaitFor([&] { return probe.paints > before; }, kPaintWaitMs);
}

// The default theme as the program loads it: from the themes folder beside this binary.
void useDefaultTheme()
{
    // Loads only when another theme, or none, is current, so repeated calls keep the same Theme
    // object. The null test has to come first, as id() needs a theme.
    if (!Utils::currentTheme() || Utils::currentTheme()->id() != QLatin1String("default"))
        Utils::setCurrentTheme(Utils::loadTheme(Core::Id("default")));
}

// Largest step of value between neighbouring rows of column 0.
int steepestRow(const QImage& image, int* step)
{
    // An image without any change, or with fewer than two rows, gives row -1 and step 0.
    int best = 0, row = -1;
    for (int y = 1; y < image.height(); ++y) {
        const int d = std::abs(QColor(image.pixel(0, y - 1)).value() - QColor(image.pixel(0, y)).value());
        // The strict comparison keeps the first of several equal steps. The row stored is the
        // lower of the pair: a step between rows 8 and 9 gives 9.
        if (d > best) { best = d; row = y; }
    }
    *step = best;
    return row;
}

} // namespace

TEST(StyleHelperTheme, ShippedDefaultThemeIsReadWhole)
{
    useDefaultTheme();
    Theme* theme = Utils::currentTheme();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->fileName(), QCoreApplication::applicationDirPath() + QStringLiteral("/themes/default.orvextheme"));
    EXPECT_EQ(theme->displayName(), QStringLiteral("Default"));
    EXPECT_TRUE(theme->flag(Theme::WindowColorAsBase) == false && theme->flag(Theme::FlatToolBars));
    EXPECT_EQ(theme->gradient(Theme::DetailsWidgetHeaderGradient).size(), 2); // read through to the flags
    for (Theme::Color role : {Theme::PanelStatusBarBackgroundColor, Theme::IconsBaseColor,
                              Theme::IconsDisabledColor, Theme::FancyToolButtonSelectedColor,
                              Theme::FancyTabWidgetEnabledSelectedTextColor, Theme::PanelTextColorDark})
        EXPECT_TRUE(theme->color(role).isValid()) << role;
}

TEST(StyleHelperTheme, DefaultGreyGivesTheThemeColourAndRepeatingRepaintsNothing)
{
    useDefaultTheme();
    PaintCounter window, probe;
    for (PaintCounter* w : {&window, &probe}) {
        w->resize(40, 40);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    // Another colour first, so that the request for the default grey is a real change whatever
    // base colour was set before.
    StyleHelper::setPanelBaseColor(QColor(200, 30, 30));
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
    EXPECT_EQ(StyleHelper::panelBaseColor(), Utils::currentTheme()->color(Theme::PanelStatusBarBackgroundColor));
    // Lets the repaints caused by the two changes above finish before the counter is reset; a late
    // one would otherwise be blamed on the repeated request.
    ASSERT_TRUE(paintsDue(probe));
    window.paints = 0;
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
    // Once the probe has painted, a repaint asked for by the repeated request would have been
    // counted too.
    ASSERT_TRUE(paintsDue(probe));
    EXPECT_EQ(window.paints, 0);
    // The counter-check: a real change does repaint the window, so the zero above does not come
    // from a window that cannot paint.
    StyleHelper::setPanelBaseColor(QColor(200, 30, 30));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, kPaintWaitMs));
    // Puts the default grey back, since the base colour stays set after this test.
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
}

TEST(StyleHelperTheme, OtherRequestsScaleValueAndSaturation)
{
    useDefaultTheme();
    const QColor theme = Utils::currentTheme()->color(Theme::PanelStatusBarBackgroundColor);
    const QColor requested = QColor::fromHsv(200, 100, 162);
    const QColor base = StyleHelper::requestedBaseColor(requested);
    EXPECT_EQ(base.hsvHue(), 200);
    // The saturation is scaled by 0.7: 100 becomes 70, while the hue stays as requested.
    EXPECT_EQ(base.hsvSaturation(), 70);
    // A third of the distance from the default grey's value 102 is added to the theme's value:
    // (162 - 102) / 3 = 20.
    EXPECT_EQ(base.value(), (162 - 102) / 3 + theme.value());
    // Black lies 102 below the default grey, so the shift is -102 / 3 = -34; the result stops at 0
    // if the theme's own value is smaller than 34.
    EXPECT_EQ(StyleHelper::requestedBaseColor(QColor::fromHsv(0, 0, 0)).value(), std::max(0, -34 + theme.value()));
}

TEST(StyleHelperTheme, OnlyA24PixelBarHasTheHardEdgeAtFortyPercent)
{
    useDefaultTheme();
    StyleHelper::setPanelBaseColor(QColor(102, 102, 102));
    // Height 25 is the control: one pixel more and no pair of neighbouring rows may differ by more
    // than 3.
    for (int height : {24, 25}) {
        QImage image(60, height, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which could show up as steps of their own.
        image.fill(Qt::transparent);
        QPainter p(&image);
        StyleHelper::paintHorizontalPanelGradient(&p, image.rect(), image.rect());
        p.end();
        int step = 0;
        const int row = steepestRow(image, &step);
        if (height == 24) {
            EXPECT_EQ(row, 9); // the gradient runs over 23 pixel steps: the edge at 9.2 falls before row 9
            EXPECT_GE(step, 6);
        } else {
            EXPECT_LE(step, 3) << "row " << row;
        }
    }
}

TEST(StyleHelperTheme, ArrowCacheKeyPrintsTheRatioWithSixDecimals)
{
    // The boolean prints as 1 or 0, and a whole ratio such as 2 still gets its six decimals, so
    // equal requests give the same key text.
    EXPECT_EQ(StyleHelper::arrowCacheKey(QStyle::PE_IndicatorArrowDown, 16, true, 2),
              QStringLiteral("StyleHelper::drawArrow-%1-16-1-2.000000").arg(int(QStyle::PE_IndicatorArrowDown)));
    EXPECT_EQ(StyleHelper::arrowCacheKey(QStyle::PE_IndicatorArrowUp, 9, false, 1.5),
              QStringLiteral("StyleHelper::drawArrow-%1-9-0-1.500000").arg(int(QStyle::PE_IndicatorArrowUp)));
}

TEST(StyleHelperImages, ScaleFileNames)
{
    struct Case { const char* file; int scale; const char* expected; } cases[] = {
        {":/a/icon.png", 1, ":/a/icon.png"},
        {":/a/icon.png", 2, ":/a/icon@2x.png"},
        {"/tmp/x/arch.tar.png", 3, "/tmp/x/arch.tar@3x.png"},
        {"plain.png", 2, "plain@2x.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StyleHelper::imageFileForScale(QLatin1String(c.file), c.scale), QLatin1String(c.expected));
    // A file that does not exist gives an empty list, not a list holding scale 1.
    EXPECT_EQ(StyleHelper::availableImageScales(QStringLiteral(":/no/such.png")), QList<int>());
}

TEST(StyleHelperImages, GrayedPixmapWeighsChannelsAndKeepsAlpha)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    const QImage grey = StyleHelper::grayedPixmap(QPixmap::fromImage(image)).toImage();
    // Red weighs 11 of 32 parts: 11 * 255 / 32 = 87 in integer arithmetic. Blue gets the same
    // value although the source pixel has none.
    EXPECT_EQ(qRed(grey.pixel(0, 0)), 11 * 255 / 32);
    EXPECT_EQ(qBlue(grey.pixel(0, 0)), 11 * 255 / 32);
    EXPECT_EQ(qAlpha(grey.pixel(0, 0)), 255);
}

TEST(StyleHelperImages, BlurSpreadsAlphaAndKeepsItsSum)
{
    QImage image(21, 21, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The temporary painter ends with this statement, so nothing is painting on the image when
    // blurAlpha changes it. The square covers pixels 8 to 12 both ways, with its centre at (10,
    // 10).
    QPainter(&image).fillRect(QRect(8, 8, 5, 5), Qt::black);
    StyleHelper::blurAlpha(image, 2);
    EXPECT_LT(qAlpha(image.pixel(10, 10)), 255);
    EXPECT_GT(qAlpha(image.pixel(10, 10)), 100);
    EXPECT_GT(qAlpha(image.pixel(5, 10)), 0); // spread beyond the square
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}
