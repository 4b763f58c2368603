// Group "Main": the recent files as read back, the write order after a reset, and the factory
// reset that keeps other releases' keys.
// Not the window applying the values.
#include "app/mainsettings.h"
#include "common/appconstants.h"
#include "common/appsettings.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <memory>

namespace {

// The paths are distinct, and a shorter list is the start of a longer one. That lets
// numberedPaths(20), f0 to f19, serve as the expected cut of numberedPaths(25).
QStringList numberedPaths(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) paths.append(QStringLiteral("/data/f%1.ovs").arg(i));
    return paths;
}

// Drops all keys, those of other releases included, so a test does not see what an earlier one
// stored.
void clearStore()
{
    SettingsHandle store = createSettings();
    store->clear();
}

} // namespace

TEST(MainSettings, RecentFilesKeepStoredOrderCollapseRepeatsAndCap)
{
    struct Case {
        const char* what;
        QStringList stored;
        QStringList expected;
    };
    // Each case isolates one rule. For a repeat the first place counts: "/a", "/b", "/a" gives
    // "/a", "/b" and not "/b", "/a". Trimming comes with the result, so " /a " is returned as
    // "/a".
    const Case cases[] = {
        {"25 distinct: the first 20", numberedPaths(25), numberedPaths(20)},
        {"a repeat collapses to its first place", {"/a", "/b", "/a"}, {"/a", "/b"}},
        {"blank and empty entries skipped, others trimmed", {" /a ", "", "   ", "/b"}, {"/a", "/b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(mainRecentFilesFromStore(c.stored), c.expected) << c.what;
}

TEST(MainSettings, FirstStartGivesDefaultsAndWrittenValuesReadBack)
{
    // The defaults below can only be seen while nothing is stored.
    clearStore();
    MainWindowSettings fresh = mainReadSettings();
    EXPECT_TRUE(fresh.geometry.isEmpty());
    EXPECT_FALSE(fresh.maximized);
    EXPECT_TRUE(fresh.recentFiles.isEmpty());
    EXPECT_FALSE(fresh.hasCurrentWorkDir);
    EXPECT_EQ(fresh.newsFeedJson, mainDefaultNewsFeed);
    EXPECT_TRUE(mainDefaultNewsFeed.startsWith(QLatin1String("https://")));
    EXPECT_TRUE(mainDefaultNewsFeed.endsWith(QLatin1String("/updates/news/25/news.json")));

    MainWindowSettings v;
    v.geometry = "geom";
    v.maximized = true;
    v.state = "docks";
    v.navId = QStringLiteral("Data");
    v.recentFiles = QStringList{"/x.ovs", "/y.ovs"};
    v.workDirs = QStringList{"/w1", "/w2"};
    v.currentWorkDir = QStringLiteral("/w1");
    // False says that no reset came before, so the window keys such as the geometry are written as
    // well.
    mainWriteSettings(v, false);
    {
        SettingsHandle store = createSettings();
        // Replaces the list just written with one holding an empty and a blank entry, put in
        // directly to get past the writer. The inner scope releases the handle before the settings
        // are read back.
        store->setValue(settingsKey(QStringLiteral("Main/WorkDirList")), QStringList{"", "/w1", "  "});
    }
    MainWindowSettings back = mainReadSettings();
    EXPECT_EQ(back.geometry, QByteArray("geom"));
    EXPECT_TRUE(back.maximized);
    EXPECT_EQ(back.navId, QStringLiteral("Data"));
    EXPECT_EQ(back.recentFiles, v.recentFiles);
    // Only the truly empty entry is dropped and the two blanks stay, unlike the recent files,
    // where blank entries are skipped too.
    EXPECT_EQ(back.workDirs, (QStringList{"/w1", "  "})); // empty entries never reach the combo box
    EXPECT_EQ(back.currentWorkDir, QStringLiteral("/w1"));
}

// Stores two keys under this release's prefix, one under an older release's and one with no
// prefix. After the reset the first two must be gone and the others unchanged.
TEST(MainSettings, ResetRemovesOnlyThisReleaseAndLaterWriteSkipsWindowKeys)
{
    clearStore();
    SettingsHandle store = createSettings();
    store->setValue(settingsKey(QStringLiteral("Main/Geometry")), QByteArray("old"));
    store->setValue(settingsKey(QStringLiteral("Editor/Font")), QStringLiteral("mono"));
    store->setValue(QStringLiteral("24/x64/Main/Geometry"), QByteArray("older release"));
    store->setValue(QStringLiteral("SuppressedWarnings"), QStringList{"w1"});
    // Writes the values out before the reset, which works on the store without this handle.
    store->sync();

    mainResetSettings();
    MainWindowSettings v;
    v.geometry = "after reset";
    v.navId = QStringLiteral("Edit");
    // True marks a write after a reset: the geometry is set in v but must not be stored again,
    // while the page id still is.
    mainWriteSettings(v, true);

    store = createSettings();
    EXPECT_FALSE(store->contains(settingsKey(QStringLiteral("Main/Geometry"))));
    EXPECT_FALSE(store->contains(settingsKey(QStringLiteral("Main/State"))));
    EXPECT_FALSE(store->contains(settingsKey(QStringLiteral("Editor/Font"))));
    EXPECT_EQ(store->value(settingsKey(QStringLiteral("Main/NavId"))).toString(), QStringLiteral("Edit"));
    EXPECT_EQ(store->value(QStringLiteral("24/x64/Main/Geometry")).toByteArray(), QByteArray("older release"));
    EXPECT_EQ(store->value(QStringLiteral("SuppressedWarnings")).toStringList(), QStringList{"w1"});
}

TEST(AppConstants, DocumentStatesTravelInASettingValue)
{
    clearStore();
    QVariantList docs;
    // A blank in the path and a line of -1 are the values most easily lost when the states are
    // turned into a setting and back.
    docs << QVariant::fromValue(DocumentState{QStringLiteral("/p/a.ovs"), 12})
         << QVariant::fromValue(DocumentState{QStringLiteral("/p/b c.src"), -1});
    {
        SettingsHandle store = createSettings();
        store->setValue(settingsKey(QStringLiteral("Editor/OpenFileList")), docs);
    }
    SettingsHandle store = createSettings();
    const QVariantList back = store->value(settingsKey(QStringLiteral("Editor/OpenFileList"))).toList();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back.at(0).value<DocumentState>().file, QStringLiteral("/p/a.ovs"));
    EXPECT_EQ(back.at(0).value<DocumentState>().line, 12);
    EXPECT_EQ(back.at(1).value<DocumentState>().file, QStringLiteral("/p/b c.src"));
    EXPECT_EQ(back.at(1).value<DocumentState>().line, -1);
    // Qt saves a custom type in a variant under its type name, so the name must lead back to the
    // same registered type for stored lists to be readable.
    EXPECT_EQ(QMetaType::type("DocumentState"), qMetaTypeId<DocumentState>());
}

TEST(AppConstants, OpenableSuffixesFrameTheImportFormats)
{
    const QString text = openableFileSuffixes({"csv", "dta"}).join(QLatin1String(", "));
    // The import formats passed in stand between the fixed suffixes: 8 before them, then csv and
    // dta, then plot and ocg.
    EXPECT_EQ(text, QStringLiteral("src, sdf, dec, ovs, v, prg, ext, e, csv, dta, plot, ocg"));
    EXPECT_EQ(symbolItemKinds.size(), 15);
    EXPECT_EQ(findHighlightColor, QStringLiteral("#ffffaa"));
}

TEST(AppConstants, EveryModeHasAClassicPictureAndAFlatPairOfStyleSeven)
{
    for (DesktopMode mode : {DesktopMode::Command, DesktopMode::Edit, DesktopMode::Data, DesktopMode::Debug,
                             DesktopMode::Graphics, DesktopMode::Help}) {
        const ModeIcons& icons = modeIcons(mode);
        EXPECT_EQ(icons.classic.style(), 0);
        // An ASSERT, because the checks below take the first layer, and first() on an empty list
        // is not allowed.
        ASSERT_EQ(icons.flat.layers().size(), 1);
        EXPECT_EQ(icons.flat.style(), 7);
        EXPECT_EQ(icons.flatActive.style(), 7);
        EXPECT_EQ(icons.flat.layers().first().colorRole, int(Utils::Theme::IconsBaseColor));
        EXPECT_NE(icons.flatActive.layers().first().colorRole, int(Utils::Theme::IconsBaseColor));
        // Both pictures of the pair use the same mask, so the active one differs by its colour and
        // not by its shape.
        EXPECT_EQ(icons.flat.layers().first().maskPath, icons.flatActive.layers().first().maskPath);
    }
    EXPECT_EQ(modeIcons(DesktopMode::Edit).flat.layers().first().maskPath,
              QStringLiteral(":/utils/images/qtc/mode/mode_edit_mask.png"));
}
