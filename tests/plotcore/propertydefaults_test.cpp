// Built-in property defaults, editors reset to them, and graph records read from and written to
// settings profiles, hostile profile values among them.
#include "properties/graphicspropertymanager.h"

#include "properties/graphpreferences.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

using GPM = GraphicsPropertyManager;
using U = GraphicsUtil;

namespace {

// Lets unique_ptr release a record through U::clearGraph, so each test's graph is freed when it
// goes out of scope, even when an ASSERT leaves the test early.
struct GraphDeleter { void operator()(qwtGraph* g) const { U::clearGraph(g); } };
using Graph = std::unique_ptr<qwtGraph, GraphDeleter>;

// Gives every curve the same type, because visitedValues takes the category of the whole record
// from curve 0 alone.
Graph graphOfType(int type) {
    Graph g(U::createGraph(GraphPreferencesData::CURVE_COUNT));
    for (int i = 0; i < g->curveCount; ++i) g->curves[i].graphType = type;
    return g;
}

// Every (property, index) that the profile operations visit, with its value in the record.
std::vector<std::pair<std::pair<int, int>, QVariant>> visitedValues(const qwtGraph* g) {
    // The pairs stay in visiting order, so two results are equal only when the same properties
    // were visited in the same sequence with the same values.
    std::vector<std::pair<std::pair<int, int>, QVariant>> v;
    const U::Category c = U::graphCategory(g->curves[0].graphType);
    auto read = [&](GPM::GraphicsProperty p, int i) { v.push_back({{p, i}, GPM::readSetting(g, p, i)}); };
    // A curve count of 0 makes apply visit no curve, so this pass reads only the graph-wide
    // settings. The five curves are read by the second pass, which is skipped for surfaces because
    // their load and save leave curves alone.
    GPM::apply(read, GPM::targets(c, false), 0);
    if (c != U::Surface) GPM::apply(read, GPM::CurveTarget, 5);
    return v;
}

// A fresh profile file for each test. The member order matters: dir must exist before settings
// builds its path from it, and settings is destroyed first, so QSettings can write pending changes
// before the directory is removed.
class Profiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QScopedPointer<QSettings> settings{new QSettings(dir.filePath("profiles.ini"), QSettings::IniFormat)};
};

// The default depends on category and curve index as well as on the property: CurveLineColor at
// index 2 is "#66c2a5" for Scatter, "#ffffff" for Area and an empty string for Bar.
TEST(PropertyDefaults, Table) {
    // The text form written by QFont::toString: family, point size 10, pixel size -1 for unset,
    // then hint, weight and style flags.
    const QString verdana = "Verdana,10,-1,5,50,0,0,0,0,0";
    struct Case { GPM::GraphicsProperty p; U::Category c; int index; QVariant expected; };
    const Case cases[] = {
        {GPM::CurveLineColor, U::Scatter, 2, "#66c2a5"}, {GPM::CurveLineColor, U::Area, 2, "#ffffff"},
        {GPM::CurveLineColor, U::Bar, 2, QString()},     {GPM::CurveLineColor, U::Box, 0, "#000000"},
        {GPM::CurveFillColor, U::Bar, 0, "#fc8d62"},     {GPM::CurveFillColor, U::XY, 0, QString()},
        {GPM::CurveSymbol, U::XY, 0, -1},                {GPM::CurveSymbol, U::Scatter, 0, 0},
        {GPM::ZAxisLabelFont, U::Surface, 0, verdana},   {GPM::XAxisLabelFont, U::XY, 0, verdana},
        {GPM::CurveLineWidth, U::Box, 0, 1},             {GPM::CurveLineWidth, U::Polar, 0, 2},
        {GPM::CurveSymbolWidth, U::Box, 3, 5},           {GPM::CurveSymbolLineWidth, U::XY, 0, -1},
        {GPM::CurveFillPattern, U::Scatter, 0, 0},       {GPM::CurveBarWidth, U::Bar, 0, 0.5},
        {GPM::CurveSyncLineColor, U::Bar, 0, true},      {GPM::CurveSyncFillColor, U::Area, 0, false},
        {GPM::LegendEnabled, U::XY, 0, true},            {GPM::LegendBorderColor, U::XY, 0, "#cccccc"},
        {GPM::XAxisMinorGridLineColor, U::XY, 0, "#e2e2e2"}, {GPM::ZLevelCount, U::Contour, 0, 10},
        {GPM::ContourLabelsFormat, U::Contour, 0, 3},    {GPM::SurfaceCameraAngle, U::Surface, 0, 12},
        {GPM::SurfaceZoomLevel, U::Surface, 0, 70},      {GPM::LegendBorderWidth, U::XY, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(GPM::propertyDefaultValue(c.p, c.c, c.index), c.expected) << c.p << " " << c.c;
    // These have no built-in default and must give an invalid QVariant, which is not the same as
    // the valid empty string that Bar line colours return.
    for (auto p : {GPM::XAxisTicLabelFormat, GPM::ZLevelValues, GPM::XAxisRangeMin, GPM::FirstSetting, GPM::UserCustom})
        EXPECT_FALSE(GPM::propertyDefaultValue(p, U::XY, 0).isValid()) << p;
    EXPECT_EQ(GPM::propertyDefaultValue(GPM::ZLevelColors, U::Surface, 0), GraphPreferencesData::VIRIDIS_COLOR_MAP);
}

TEST(PropertyDefaults, ResetEditorsForBoxAndBar) {
    GPM m;
    std::vector<std::unique_ptr<QWidget>> editors;
    editors.emplace_back(m.createLineEdit(GPM::CurveBarWidth, 0, 0));
    for (int i = 0; i < 5; ++i) editors.emplace_back(m.createLineEdit(GPM::CurveSymbolWidth, i, 0));
    // The reset reaches only the editors registered so far, that is the bar width and the five
    // symbol widths. Line edits hold text, so the defaults 0.5 and 5 are read back as strings.
    m.resetDefaultValues(U::Box);
    EXPECT_EQ(m.propertyValue(GPM::CurveBarWidth, 0, true), "0.5");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.propertyValue(GPM::CurveSymbolWidth, i, true), "5");
    for (int i = 0; i < 5; ++i) editors.emplace_back(m.createColorButton(GPM::CurveLineColor, i));
    editors.emplace_back(m.createCheckBox(GPM::CurveSyncLineColor, 0, "sync"));
    // The colour buttons and the sync box were created after the first reset, so this is the first
    // one to reach them. CurveSyncLineColor defaults to true for Bar, so the box reads back as 1.
    m.resetDefaultValues(U::Bar);
    EXPECT_EQ(m.propertyValue(GPM::CurveSyncLineColor, 0, false), 1);
    EXPECT_FALSE(m.isPropertyWidgetEnabled(GPM::CurveLineColor, 4));
}

TEST(PropertyDefaults, SurfaceBaseHasTenLevelsViridisAndNoLevelArray) {
    Graph g = graphOfType(7);
    // An old level array is put in place first, so the null check below shows that loading the
    // base drops it and does not merely leave an empty field empty.
    g->zLevels = static_cast<double*>(std::calloc(4, sizeof(double)));
    GPM::loadBaseFromSettings(g.get());
    EXPECT_EQ(g->zLevelCount, 10);
    EXPECT_EQ(g->zLevels, nullptr);
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::ZLevelColors, 0), GraphPreferencesData::VIRIDIS_COLOR_MAP);
    // The same preset as the table's SurfaceCameraAngle default of 12, which is the position of
    // "Isometric Left" in the camera list.
    EXPECT_EQ(g->surfaceCamera, GPM::CameraPresetIsometricLeft);
    EXPECT_STREQ(g->curves[0].lineColor, ""); // the curves of a surface stay untouched
}

TEST_F(Profiles, AnEmptyProfileEqualsTheBase) {
    for (int type : {8, 1, 2, 3}) {
        Graph base = graphOfType(type), loaded = graphOfType(type);
        GPM::loadBaseFromSettings(base.get());
        // Nothing is stored under this prefix, so each lookup misses and must fall back to the
        // value that loadBaseFromSettings gives.
        GPM::loadFromSettings(loaded.get(), settings, "Empty/");
        EXPECT_EQ(visitedValues(loaded.get()), visitedValues(base.get())) << type;
        // Compares the stored string itself, without going through readSetting as visitedValues
        // does.
        EXPECT_STREQ(loaded->curves[2].fillColor, base->curves[2].fillColor);
    }
}

TEST_F(Profiles, ATwoDimensionalRecordSurvivesSaveThenLoad) {
    Graph g = graphOfType(8);
    GPM::loadBaseFromSettings(g.get());
    // The writes cover text outside ASCII, a font, a fractional width, a flag, and a colour and
    // symbol on single curves, so each has its own conversion to survive. fromUtf8 decodes the
    // accented letter explicitly.
    GPM::writeSetting(g.get(), QString::fromUtf8("Prix à la consommation"), GPM::TitleCaption, 0);
    GPM::writeSetting(g.get(), QFont("DejaVu Serif", 9), GPM::YAxisNumberFont, 0);
    GPM::writeSetting(g.get(), 1.25, GPM::XAxisLineWidth, 0);
    GPM::writeSetting(g.get(), 0, GPM::LegendEnabled, 0);
    GPM::writeSetting(g.get(), "#123456", GPM::CurveLineColor, 3);
    GPM::writeSetting(g.get(), 7, GPM::CurveSymbol, 4);
    GPM::saveToSettings(g.get(), settings, "Theme/");
    // Pushes pending changes to disk before a second QSettings object opens the same file.
    settings->sync();
    QScopedPointer<QSettings> reread(new QSettings(settings->fileName(), QSettings::IniFormat));
    Graph loaded = graphOfType(8);
    GPM::loadFromSettings(loaded.get(), reread, "Theme/");
    EXPECT_EQ(visitedValues(loaded.get()), visitedValues(g.get()));
    // A key is the prefix plus the property name, and a per-curve property also gets its curve
    // index, here 3. Graph-wide ones such as TitleCaption have no suffix.
    EXPECT_TRUE(reread->contains("Theme/CurveLineColor3"));
    EXPECT_TRUE(reread->contains("Theme/TitleCaption"));
}

TEST_F(Profiles, ASurfaceProfileHasNoCurveKeys) {
    Graph g = graphOfType(7);
    GPM::loadBaseFromSettings(g.get());
    GPM::saveToSettings(g.get(), settings, "S/");
    const QStringList keys = settings->allKeys();
    EXPECT_TRUE(keys.contains("S/SurfaceZoomLevel"));
    EXPECT_TRUE(keys.contains("S/ZLevelColors"));
    // Per-curve keys end in their index, as in CurveLineColor3, so a final digit would reveal one.
    // The check relies on no surface property name ending in a digit.
    for (const QString& k : keys) EXPECT_FALSE(k.at(k.size() - 1).isDigit()) << k.toStdString();
}

TEST_F(Profiles, HostileValuesGiveTheDefaults) {
    settings->setValue("H/CurveSymbol0", "banana");
    // The pattern list has 15 entries, so 99 lies beyond it and curve 1 gets its default pattern,
    // 1.
    settings->setValue("H/CurveFillPattern1", 99);
    settings->setValue("H/CurveFillOpacity2", 70000);
    // This text does parse as a number, so it is the size that must be refused; the width falls
    // back to 2.
    settings->setValue("H/CurveLineWidth3", "1e30");
    settings->setValue("H/LegendPositionVertical", -5);
    settings->setValue("H/LegendEnabled", "perhaps");
    settings->setValue("H/XAxisShow", 3);
    settings->setValue("H/TitleCaption", QStringList{"a", "b"});
    settings->setValue("H/XAxisLineWidth", "wide");
    settings->setValue("H/SurfaceCameraAngle", 400);
    // A number stored as text. It equals the table's default of 3, and the record holds that
    // choice as the format letter 'g'.
    settings->setValue("H/ContourLabelsFormat", "3");
    settings->setValue("H/ContourLabelsPrecision", 5);
    settings->setValue("H/ZLevelCount", 0);
    settings->setValue("H/ZLevelValues", 123456);
    Graph g = graphOfType(3);
    // Set before loading so that a refused count can be recognised: 4 is neither the stored 0 nor
    // the built-in default of 10.
    g->zLevelCount = 4;
    GPM::loadFromSettings(g.get(), settings, "H/");
    EXPECT_EQ(g->curves[0].symbol, 0);
    EXPECT_EQ(g->curves[1].fillPattern, 1);
    EXPECT_EQ(g->curves[2].fillOpacity, 75);
    EXPECT_EQ(g->curves[3].lineThickness, 2);
    EXPECT_EQ(g->legendVertical, 0.0);
    EXPECT_EQ(g->legendEnabled, 1.0);
    EXPECT_EQ(g->xAxis[0].show, 1);
    EXPECT_STREQ(g->title.text, "");
    EXPECT_EQ(g->xAxis[0].axisLine.width, 1.0);
    EXPECT_EQ(g->surfaceCamera, 0); // not a Surface record: its surface group is not visited
    EXPECT_EQ(g->contourLabelFormat, 'g');
    // A valid value among the bad ones is still taken, so one refused key does not spoil the rest
    // of the profile.
    EXPECT_EQ(g->contourLabelPrecision, 5);
    EXPECT_EQ(g->zLevelCount, 4); // a count of 0 is refused
    // The plain integer stored for ZLevelValues produces no level array.
    EXPECT_EQ(g->zLevels, nullptr);
}

} // namespace
