// The shared icon set: its 102 definitions by kind, the two the style takes, the expand variants,
// and every image of the set present in the resources. Not the tinting: themedicon_test.
#include "framework/utils/utilsicons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QSet>

using Utils::Theme;
using Utils::ThemedIcon;
namespace Icons = Utils::Icons;

namespace {

QString kindOf(const ThemedIcon& icon)
{
    if (icon.layers().size() > 1)
        return QStringLiteral("layered");
    const int role = icon.layers().first().colorRole;
    if (icon.style() == 0 && role == -1)
        return QStringLiteral("plain");
    if (icon.style() == 7 && role == Theme::IconsBaseColor)
        return QStringLiteral("tool-bar");
    if (icon.style() == 1 && role == Theme::PanelTextColorMid)
        return QStringLiteral("panel");
    if (icon.style() == 5 && role == Theme::PanelTextColorMid)
        return QStringLiteral("punched");
    return QStringLiteral("single");
}

} // namespace

TEST(IconSet, HoldsOneHundredAndTwoDefinitionsByKind)
{
    QMap<QString, int> counts;
    for (const Icons::IconDefinition& d : Icons::allIcons())
        ++counts[kindOf(*d.icon)];
    EXPECT_EQ(Icons::allIcons().size(), 102);
    const QMap<QString, int> expected{{"tool-bar", 41}, {"panel", 17}, {"punched", 4}, {"plain", 3},
                                      {"single", 28}, {"layered", 9}};
    EXPECT_EQ(counts, expected);
}

TEST(IconSet, TheStyleTakesExtensionAndDarkClose)
{
    const struct { const ThemedIcon& icon; const char* path; Theme::Color role; int style; } cases[] = {
        {Icons::EXTENSION_TOOLBAR, ":/utils/images/qtc/extension.png", Theme::IconsBaseColor, 7},
        {Icons::CLOSE_PANEL_DARK, ":/utils/images/qtc/close.png", Theme::PanelTextColorDark, 1},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.icon.layers().size(), 1);
        EXPECT_EQ(c.icon.layers().first().maskPath, QLatin1String(c.path));
        EXPECT_EQ(c.icon.layers().first().colorRole, c.role);
        EXPECT_EQ(c.icon.style(), c.style);
    }
}

TEST(IconSet, TheTwoExpandVariantsDifferOnlyInPath)
{
    const ThemedIcon& find = Icons::EXPAND_FIND_TOOLBAR;
    const ThemedIcon& qtc = Icons::EXPAND_TOOLBAR;
    EXPECT_EQ(find.layers().first().maskPath, QStringLiteral(":/find/images/expand.png"));
    EXPECT_EQ(qtc.layers().first().maskPath, QStringLiteral(":/utils/images/qtc/expand.png"));
    EXPECT_EQ(find.style(), qtc.style());
    EXPECT_EQ(find.layers().first().colorRole, qtc.layers().first().colorRole);
}

TEST(IconSet, EveryImageIsAResourceAndNamesAreUnique)
{
    QSet<QString> images, names;
    for (const Icons::IconDefinition& d : Icons::allIcons()) {
        names.insert(QLatin1String(d.name));
        for (const Utils::IconLayer& layer : d.icon->layers())
            images.insert(layer.maskPath);
    }
    EXPECT_EQ(names.size(), 102);
    EXPECT_EQ(images.size(), 72);
    utilsInitResources();
    for (const QString& image : images)
        EXPECT_TRUE(QFile::exists(image)) << image.toStdString();
}
