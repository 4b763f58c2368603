// The graph preference store: option lists, built-in profiles and their application to records.
#include "properties/graphpreferences.h"

#include "guigraph.h"
#include "properties/graphicspropertymanager.h"

#include <gtest/gtest.h>

#include <cstring>

using GPM = GraphicsPropertyManager;
using U = GraphicsUtil;

namespace {

TEST(GraphPreferences, OptionListsAndEncoding) {
    EXPECT_EQ(GraphPreferencesData::XY_SYMBOLS.size(), 16);
    EXPECT_EQ(GraphPreferencesData::FILL_PATTERNS.size(), 15);
    EXPECT_EQ(GraphPreferencesData::FILL_PATTERNS[8], "Dense 7");
    // Only the first character of an entry is checked; it has to be one of these five format
    // letters.
    for (const QString& f : GraphPreferencesData::SCI_FORMAT_FLAGS) EXPECT_TRUE(QString("eEfgG").contains(f.at(0)));
    EXPECT_EQ(GraphPreferencesData::toEncoding(QString::fromUtf8("ü")), QByteArray("\xc3\xbc"));
    EXPECT_EQ(GraphPreferencesData::fromEncoding("\xc3\xbc"), QString::fromUtf8("ü"));
    EXPECT_EQ(GraphPreferencesData::fromEncoding(nullptr), QString());
}

// Keys are lower case while each profile keeps its theme's own spelling. Equal sizes together with
// the lookup of every theme rule out a missing profile.
TEST(GraphPreferences, OneBuiltInProfilePerThemeByLowerCaseName) {
    const auto profiles = GraphPreferencesData::instance().profiles();
    EXPECT_EQ(profiles.size(), GraphPreferencesData::RESERVED_THEMES.size());
    for (const QString& theme : GraphPreferencesData::RESERVED_THEMES) {
        ASSERT_TRUE(profiles.contains(theme.toLower())) << theme.toStdString();
        const GraphProfile& p = profiles[theme.toLower()];
        EXPECT_EQ(p.theme, theme);
        EXPECT_EQ(p.category, U::graphCategoryFromTheme(theme));
        EXPECT_EQ(p.graph->curveCount, GraphPreferencesData::CURVE_COUNT);
    }
}

// One record goes through all the calls, so each colour check sees what the latest successful call
// left, and the order of the steps matters.
TEST(GraphPreferences, ApplyByNameByTypeAndUnknown) {
    // Seven curves are more than the profile's five, which makes the colours wrap: curve 6 takes
    // those of profile curve 1.
    qwtGraph* g = U::createGraph(7);
    for (int i = 0; i < 7; ++i) g->curves[i].graphType = 1;
    std::strcpy(g->bgColor, "#abcdef");
    // An unknown name must return its code before it touches the record; the background set above
    // shows that.
    EXPECT_EQ(GraphPreferencesData::instance().applyGraphPreferences(g, "no such theme", 0), GUI_UNKNOWN_PROFILE);
    EXPECT_STREQ(g->bgColor, "#abcdef");
    EXPECT_EQ(GraphPreferencesData::instance().applyGraphPreferences(g, "HIST", 0), 0);
    EXPECT_STREQ(g->bgColor, "#ffffff");
    EXPECT_STREQ(g->curves[0].fillColor, "#fc8d62");
    EXPECT_STREQ(g->curves[6].fillColor, "#8da0cb"); // profile curve (0 + 6) mod 5
    EXPECT_EQ(GraphPreferencesData::instance().applyGraphPreferences(g, "", 2), 0); // the Bar theme by type
    EXPECT_STREQ(g->curves[0].fillColor, "#66c2a5");
    // The name is matched in any case and wins over the curves' type, which is still 1.
    EXPECT_EQ(GraphPreferencesData::instance().applyGraphPreferences(g, "xy", -1), 0);
    EXPECT_STREQ(g->curves[0].lineColor, "#a6d854");
    EXPECT_EQ(GraphPreferencesData::instance().applyGraphPreferences(nullptr, "", 0), 1);
    U::clearGraph(g);
}

} // namespace
