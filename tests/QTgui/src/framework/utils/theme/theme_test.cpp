// Themes: colour values, flags, names and styles of theme files, discovery order, the current theme,
// the derived palette and the built-in default. Not the shipped file's values: the style tests use it.
#include "framework/utils/theme/theme.h"

#include "softassertprobe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

using Utils::Theme;

namespace {

// Writes small theme files into a temporary folder, reads them through QSettings and checks what
// each entry turns into. Gradients are read before flags, and a missing entry that triggers a soft
// assertion ends the reading there, so whatever comes later keeps its initial value. Tests of such
// input read the text twice: once expecting the assertion to end the process, then again with the
// assertion silent to look at the resulting theme. allFlags supplies the complete flag group that
// a full read needs.
class ThemeFileTest : public testing::Test
{
protected:
    // A theme read from text, written to a file of the temporary folder.
    std::unique_ptr<Theme> read(const QByteArray& text, const QString& name = QStringLiteral("t"))
    {
        const QString path = write(name + QStringLiteral(".orvextheme"), text);
        QSettings settings(path, QSettings::IniFormat);
        auto theme = std::make_unique<Theme>(name);
        theme->readThemeFile(settings);
        return theme;
    }

    QString write(const QString& name, const QByteArray& text)
    {
        // The file closes on return, so its contents are written out before QSettings opens the
        // path.
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    static QByteArray allFlags(const char* except = nullptr)
    {
        // The names come from the enum's meta data, so a newly added flag is included without a
        // change here.
        const QMetaEnum e = QMetaEnum::fromType<Theme::Flag>();
        // The group header comes first and no other follows, so lines that a caller appends still
        // belong to the flags until it opens a new group.
        QByteArray text("[Flags]\n");
        for (int i = 0; i < e.keyCount(); ++i)
            if (!except || qstrcmp(e.key(i), except) != 0)
                text += QByteArray(e.key(i)) + "=true\n";
        return text;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ThemeFileTest, ColourValuesResolveAsPaletteKeyHexStyleOrBlack)
{
    // Colours are hex with or without alpha: ff112233 is opaque, and ff0000 is plain red. The word
    // style leaves the colour invalid, and a key that is no role is ignored. The text has no
    // flags, so reading ends at the first missing one; the colours are already stored by then.
    const auto theme = read("[Palette]\nshade=ff112233\nzlater=shade\n"
                            "[Colors]\nTextColorNormal=shade\nTextColorError=ff0000\n"
                            "MenuItemTextColorNormal=style\nTextColorLink=red\nIconsBaseColor=zlater\n"
                            "NotARole=ff00ff00\n");
    struct Case { Theme::Color role; QColor expected; bool valid; } cases[] = {
        {Theme::TextColorNormal, QColor(0x11, 0x22, 0x33), true},
        {Theme::TextColorError, QColor(Qt::red), true},
        {Theme::MenuItemTextColorNormal, QColor(), false},
        {Theme::TextColorLink, QColor(Qt::black), true},    // neither a palette key nor hex
        {Theme::IconsBaseColor, QColor(0x11, 0x22, 0x33), true}, // palette keys see those before them (in key order)
        {Theme::TextColorHighlight, QColor(), false},       // not in the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QMetaEnum::fromType<Theme::Color>().valueToKey(c.role));
        EXPECT_EQ(theme->color(c.role).isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(theme->color(c.role), c.expected);
        }
    }
    // The second part of the pair names the palette key that the value matched.
    EXPECT_EQ(theme->resolveColorValue(QStringLiteral("shade")).second, QStringLiteral("shade"));
}

TEST_F(ThemeFileTest, MissingFlagLeavesItAndEveryLaterFlagFalse)
{
    const QByteArray text = allFlags("DrawToolBarBorders");
    EXPECT_SOFT_ASSERT("\"settings.contains.key.\" in file .*theme.cpp", read(text));
    // Read again in this process, where the failed check is silent, to see which flags were set
    // before reading stopped.
    const auto theme = read(text);
    const QMetaEnum e = QMetaEnum::fromType<Theme::Flag>();
    // Flags are read in enum order, so exactly those numbered below the missing one are true.
    for (int i = 0; i < e.keyCount(); ++i)
        EXPECT_EQ(theme->flag(Theme::Flag(i)), i < Theme::DrawToolBarBorders) << e.key(i);
}

TEST_F(ThemeFileTest, NamesAndPreferredStyles)
{
    // These keys stand before any group header, and the empty entry between the two commas is
    // dropped from the list.
    const auto unnamed = read("PreferredStyles=Fusion,,Windows\n");
    EXPECT_EQ(unnamed->displayName(), QStringLiteral("unnamed"));
    EXPECT_EQ(unnamed->preferredStyles(), (QStringList{QStringLiteral("Fusion"), QStringLiteral("Windows")}));
    const auto named = read("ThemeName=Dusk\nDefaultTextEditorColorScheme=dusk.xml\n");
    EXPECT_EQ(named->displayName(), QStringLiteral("Dusk"));
    EXPECT_EQ(named->defaultTextEditorColorScheme(), QStringLiteral("dusk.xml"));
}

TEST_F(ThemeFileTest, HostileValuesGiveDefaultsAndNeverHang)
{
    QByteArray text = allFlags();
    text.replace("FlatToolBars=true", "FlatToolBars=maybe");
    // The first line still falls into the flag group, as an unknown flag. The gradient uses the
    // QSettings array layout, a size entry and elements numbered from 1, and here the size claims
    // far more elements than exist.
    text += "Unknown=true\n[Gradients]\nDetailsWidgetHeaderGradient\\size=2000000000\n";
    // Writes 70 complete elements, more than the 64 expected below, so that number comes from the
    // limit and not from the data running out.
    for (int i = 1; i <= 70; ++i)
        text += QByteArray("DetailsWidgetHeaderGradient\\") + QByteArray::number(i) + "\\pos=0.5\n"
              + QByteArray("DetailsWidgetHeaderGradient\\") + QByteArray::number(i) + "\\color=ff0000ff\n";
    const auto theme = read(text);
    EXPECT_FALSE(theme->flag(Theme::FlatToolBars)); // not a boolean: the construction value
    EXPECT_TRUE(theme->flag(Theme::WindowColorAsBase));
    EXPECT_EQ(theme->gradient(Theme::DetailsWidgetHeaderGradient).size(), 64);
}

TEST_F(ThemeFileTest, GradientElementWithoutColourStopsReading)
{
    // Element 1 has a position but no colour.
    const QByteArray text = "[Gradients]\nDetailsWidgetHeaderGradient\\size=1\n"
                            "DetailsWidgetHeaderGradient\\1\\pos=0\n" + allFlags();
    EXPECT_SOFT_ASSERT("\"settings.contains.QLatin1String..color...\"", read(text));
    const auto theme = read(text);
    EXPECT_TRUE(theme->gradient(Theme::DetailsWidgetHeaderGradient).isEmpty());
    // The text sets this flag to true, so false shows that the flags were never reached.
    EXPECT_FALSE(theme->flag(Theme::DrawTargetSelectorBottom)); // flags come after gradients
}

TEST_F(ThemeFileTest, DiscoveryOrderIgnoresCaseAndPutsDefaultFirst)
{
    // Empty files are enough, because discovery goes by file name; c.ini is left out for its
    // extension.
    for (const char* name : {"b", "Default", "a"})
        write(QLatin1String(name) + QStringLiteral(".orvextheme"), "");
    write(QStringLiteral("c.ini"), "");
    // Lists the folder anew on each call, so the second check sees the file added in between.
    const auto ids = [this] {
        QStringList names;
        for (const Utils::ThemeEntry& e : Utils::Internal::themeEntriesIn(dir.path()))
            names << e.id.toString();
        return names;
    };
    // Only the exact lower-case id default goes first; Default is sorted like any other name,
    // after b.
    EXPECT_EQ(ids(), (QStringList{"a", "b", "Default"}));
    // Needs a file system that tells upper from lower case, as Default.orvextheme is already
    // there.
    write(QStringLiteral("default.orvextheme"), "");
    EXPECT_EQ(ids(), (QStringList{"default", "a", "b", "Default"}));
}

TEST_F(ThemeFileTest, SettingTheCurrentThemeAgainDoesNothing)
{
    // The QPointer turns null when the theme is deleted, which makes the change of ownership
    // visible.
    QPointer<Theme> first = new Theme(QStringLiteral("first"));
    Utils::setCurrentTheme(first);
    // Setting the same theme again must not delete the object that stays current.
    Utils::setCurrentTheme(first);
    EXPECT_EQ(Utils::currentTheme(), first.data());
    // Replacing the current theme deletes the old one, so a theme handed over must not be deleted
    // by its caller.
    Utils::setCurrentTheme(new Theme(QStringLiteral("second")));
    EXPECT_TRUE(first.isNull());
    Utils::setCurrentTheme(nullptr);
    EXPECT_EQ(Utils::currentTheme(), nullptr);
}

TEST_F(ThemeFileTest, DerivedPaletteFollowsTheFlag)
{
    const QPalette initial = QApplication::palette();
    QByteArray text = "[Colors]\nPaletteWindow=ff102030\nPaletteTextDisabled=ff405060\n" + allFlags();
    // The same text with only this flag turned off: the colours are there, but the palette must
    // stay the application's.
    const auto kept = read(QByteArray(text).replace("DerivePaletteFromTheme=true", "DerivePaletteFromTheme=false"));
    EXPECT_EQ(kept->derivedPalette(), initial);
    const QPalette derived = read(text)->derivedPalette();
    EXPECT_EQ(derived.color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(derived.color(QPalette::Disabled, QPalette::Text), QColor(0x40, 0x50, 0x60));
    // The file sets the text colour for the disabled group only, so the active one keeps its
    // initial value.
    EXPECT_EQ(derived.color(QPalette::Active, QPalette::Text), initial.color(QPalette::Active, QPalette::Text));
}

// This binary has no theme folder beside it: the built-in default stands in for the missing file.
TEST(ThemeFallback, MissingDefaultFileLoadsTheBuiltInTheme)
{
    // With themes installed, the load below would read a file from disk and not reach the built-in
    // one.
    ASSERT_TRUE(Utils::availableThemes().isEmpty());
    std::unique_ptr<Theme> theme(Utils::loadTheme(Core::Id("default")));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->fileName(), Utils::Internal::builtInDefaultThemePath());
    EXPECT_EQ(theme->id(), QStringLiteral("default"));
    EXPECT_TRUE(theme->color(Theme::PanelStatusBarBackgroundColor).isValid());
    // Only the id default has a built-in replacement; an unknown or a null id gives no theme.
    EXPECT_EQ(Utils::loadTheme(Core::Id("other")), nullptr);
    EXPECT_EQ(Utils::loadTheme(Core::Id()), nullptr);
}
