// At device pixel ratio 2 (QT_SCALE_FACTOR=2): "@2x" image files and themed icons of both ratios.
// Not run at ratio 1: the other style tests cover that.
#include "framework/utils/stylehelper.h"
#include "framework/utils/themedicon.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

using Utils::StyleHelper;

namespace {

QString writeMask(const QTemporaryDir& dir, const QString& name, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
}

} // namespace

TEST(HiDpi, AtRatioTwoTheAt2xFileIsTakenWhenItExists)
{
    ASSERT_EQ(StyleHelper::roundedDevicePixelRatio(), 2);
    QTemporaryDir dir;
    const QString single = writeMask(dir, QStringLiteral("single.png"), 16);
    const QString pair = writeMask(dir, QStringLiteral("pair.png"), 16);
    const QString pair2x = writeMask(dir, QStringLiteral("pair@2x.png"), 32);
    EXPECT_EQ(StyleHelper::imageFileForScreen(pair), pair2x);
    EXPECT_EQ(StyleHelper::imageFileForScreen(single), single);
    EXPECT_EQ(StyleHelper::availableImageScales(pair), (QList<int>{1, 2}));
    EXPECT_EQ(StyleHelper::availableImageScales(single), QList<int>{1});
}

TEST(HiDpi, ATintedIconHoldsPicturesForRatiosOneAndTwo)
{
    QTemporaryDir dir;
    const QString mask = writeMask(dir, QStringLiteral("m.png"), 16);
    writeMask(dir, QStringLiteral("m@2x.png"), 32);
    const Utils::ThemedIcon themed({{mask, Utils::Theme::IconsBaseColor}}, Utils::ThemedIcon::Tinted);
    const QList<QSize> sizes = themed.icon().availableSizes(QIcon::Normal, QIcon::Off);
    EXPECT_EQ(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_EQ(themed.pixmap().size(), QSize(32, 32));
}
