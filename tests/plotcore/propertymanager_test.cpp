// The property catalogue, apply and targets, editor values with their sync boxes, colour
// buttons and enabling rules of the graphics property manager.
#include "properties/graphicspropertymanager.h"

#include "properties/graphpreferences.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>

#include <memory>
#include <utility>
#include <vector>

using GPM = GraphicsPropertyManager;
using U = GraphicsUtil;

namespace {

struct Row { const char* name; int value; };
// Expands the property list with a macro that keeps only the name, as text, and the value. Kind
// and options are dropped here and checked through the manager's own functions instead. Undefining
// the macro afterwards leaves the name free for another expansion.
const std::vector<Row> TABLE = {
#define GRAPHICS_PROPERTY(name, value, kind, options) {#name, value},
#include "properties/graphicsproperties.def"
#undef GRAPHICS_PROPERTY
};

// Records every callback of apply in order, so tests can check the sequence as well as the set of
// visited pairs.
std::vector<std::pair<int, int>> visits(GPM::GraphicsApplyTargets t, int curves) {
    std::vector<std::pair<int, int>> v;
    GPM::apply([&](GPM::GraphicsProperty p, int i) { v.emplace_back(p, i); }, t, curves);
    return v;
}

TEST(PropertyCatalogue, TableMatchesTheMetaEnumInCountAndOrder) {
    const QMetaEnum e = QMetaEnum::fromType<GPM::GraphicsProperty>();
    // Both counts are asserted, not just expected, because the loop indexes TABLE by enum key and
    // would run past its end if the table were shorter.
    ASSERT_EQ(TABLE.size(), 126u);
    ASSERT_EQ(e.keyCount(), 126);
    for (int i = 0; i < e.keyCount(); ++i) {
        EXPECT_STREQ(e.key(i), TABLE[i].name);
        EXPECT_EQ(e.value(i), TABLE[i].value);
        if (i > 0) {
            // Less-or-equal rather than strictly less: neighbouring names may share one value, but
            // the values must never decrease.
            EXPECT_LE(TABLE[i - 1].value, TABLE[i].value) << TABLE[i].name;
        }
    }
}

TEST(PropertyCatalogue, KindsAndOptions) {
    GPM m;
    struct Case { GPM::GraphicsProperty p; GPM::GraphicsPropertyType kind; int options; };
    // Properties that are not combo boxes must give an empty option list, so their expected count
    // is 0 whatever their kind.
    const Case cases[] = {
        {GPM::GeneralBGColor, GPM::GraphicsColorProperty, 0},     {GPM::LegendOpacity, GPM::GraphicsSliderProperty, 0},
        {GPM::LegendPositionInside, GPM::GraphicsComboBoxProperty, 2}, {GPM::XAxisTicLabelFormat, GPM::GraphicsUnknownProperty, 0},
        {GPM::ZLevelValues, GPM::GraphicsCustomProperty, 0},      {GPM::ContourLabelsFormat, GPM::GraphicsComboBoxProperty, 5},
        {GPM::SurfaceCameraAngle, GPM::GraphicsComboBoxProperty, 24}, {GPM::CurveSymbol, GPM::GraphicsComboBoxProperty, 16},
        {GPM::CurveFillPattern, GPM::GraphicsComboBoxProperty, 15}, {GPM::CurveSymbolSyncSymbolLineColor, GPM::GraphicsCheckBoxProperty, 0},
        {GPM::XAxisRangeMin, GPM::GraphicsUnknownProperty, 0},     {GPM::FirstSync, GPM::GraphicsUnknownProperty, 0},
        {GPM::TitleFont, GPM::GraphicsFontProperty, 0},           {GPM::YAxisLabel, GPM::GraphicsLineEditProperty, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GPM::propertyType(c.p), c.kind) << c.p;
        EXPECT_EQ(m.comboPropertyDefaultOptions(c.p).size(), c.options) << c.p;
    }
    // The position in this list is the stored setting value, so reordering the entries would
    // change what saved profiles mean. Position 12, the default camera, must remain "Isometric
    // Left".
    const QStringList camera = m.comboPropertyDefaultOptions(GPM::SurfaceCameraAngle);
    EXPECT_EQ(camera.first(), "Front Low");
    EXPECT_EQ(camera[12], "Isometric Left");
    EXPECT_EQ(camera[18], "Directly Above CCW45");
    EXPECT_EQ(camera.last(), "Directly Below");
    // A singleton has one editor shared by all curves, so its value is read at index 0 whichever
    // curve is asked for.
    EXPECT_TRUE(GPM::isSingletonProperty(GPM::CurveBarStacked));
    EXPECT_FALSE(GPM::isSingletonProperty(GPM::CurveBarWidth));
}

// Only an exact match finds a property; wrong case and the empty string both give UnknownProperty.
TEST(PropertyCatalogue, PropertyFromStringIsCaseSensitive) {
    GPM m;
    EXPECT_EQ(m.propertyFromString("CurveLineColor"), GPM::CurveLineColor);
    EXPECT_EQ(m.propertyFromString("curvelinecolor"), GPM::UnknownProperty);
    EXPECT_EQ(m.propertyFromString(""), GPM::UnknownProperty);
}

TEST(PropertyApply, CurveTargetVisitsFiveCurvesCurveByCurve) {
    // A count of -1 stands for all five curves. With 15 properties per curve that makes 75 visits:
    // entry 14 is the last property of curve 0 and entry 15 starts again with the first property
    // on curve 1. A count of 0 visits nothing, and 2 gives 30.
    const auto all = visits(GPM::CurveTarget, -1);
    ASSERT_EQ(all.size(), 75u);
    EXPECT_EQ(all.front(), std::make_pair(int(GPM::CurveLabel), 0));
    EXPECT_EQ(all[14], std::make_pair(int(GPM::CurveBoxGroupSpacing), 0));
    EXPECT_EQ(all[15], std::make_pair(int(GPM::CurveLabel), 1));
    EXPECT_EQ(all.back(), std::make_pair(int(GPM::CurveBoxGroupSpacing), 4));
    EXPECT_TRUE(visits(GPM::CurveTarget, 0).empty());
    EXPECT_EQ(visits(GPM::CurveTarget, 2).size(), 30u);
}

TEST(PropertyApply, XAxisTargetSkipsTheTicLabelSettings) {
    const auto x = visits(GPM::XAxisTarget, 5);
    ASSERT_EQ(x.size(), 17u);
    // The 17 visits are the consecutive values 25 to 41, each at index 0 although five curves were
    // requested, since the curve count does not affect an axis target.
    for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(x[i], std::make_pair(int(25 + i), 0));
    // Targets are flags and can be combined. The result runs in ascending property order, with
    // gaps at 70 to 77 and at 83 and 84, which neither target visits.
    const auto threeD = visits(GPM::General3DTarget | GPM::SurfaceTarget, 0);
    std::vector<int> props;
    for (auto& v : threeD) props.push_back(v.first);
    EXPECT_EQ(props, (std::vector<int>{67, 68, 69, 78, 79, 80, 81, 82, 85, 86, 87, 88}));
}

// The numbers are sums of target bits. The XY result 7 is 1+2+4; Contour adds 8 and 16 to give 31.
// Surface has 8 and 32 instead, and 64 as well, giving 111. Bit 64 is present in both calls that
// pass true and absent from both that pass false, so Bar with true is 7+64=71.
TEST(PropertyApply, Targets) {
    EXPECT_EQ(int(GPM::targets(U::Surface, true)), 111);
    EXPECT_EQ(int(GPM::targets(U::Contour, false)), 31);
    EXPECT_EQ(int(GPM::targets(U::XY, false)), 7);
    EXPECT_EQ(int(GPM::targets(U::Bar, true)), 71);
}

// Holds the widgets and the manager under test. Members are destroyed in reverse order, so the
// manager goes first, while the widgets it has registered still exist.
class Editors : public ::testing::Test {
protected:
    std::vector<std::unique_ptr<QWidget>> owned;
    GPM m;
    // Takes ownership and hands back the same pointer with its concrete type, so a test can create
    // an editor and go on using it in one expression.
    template <class W> W* keep(W* w) { owned.emplace_back(w); return w; }
};

TEST_F(Editors, SingletonsReadIndexZeroAndIndicesWrapAtFive) {
    QComboBox* stacked = keep(m.createComboBox(GPM::CurveBarStacked, 0, {}, 0));
    stacked->setCurrentIndex(1);
    // Only index 0 has an editor; asking for 3 still finds it because CurveBarStacked is a
    // singleton.
    EXPECT_EQ(m.propertyValue(GPM::CurveBarStacked, 3, false), 1);
    QPushButton* line1 = keep(m.createColorButton(GPM::CurveLineColor, 1));
    m.setPropertyValue(GPM::CurveLineColor, "#00ff00", 1);
    // Index 6 wraps to 1 (6 modulo 5), the only curve with a button here. Colours are read back
    // with the alpha part in front, so "#00ff00" becomes "#ff00ff00". Index 2 has no editor and
    // gives an invalid value.
    EXPECT_EQ(m.propertyValue(GPM::CurveLineColor, 6, true), "#ff00ff00");
    EXPECT_FALSE(m.propertyValue(GPM::CurveLineColor, 2, true).isValid());
    QCheckBox* sync = keep(m.createCheckBox(GPM::CurveSyncLineColor, 0, "sync"));
    EXPECT_EQ(m.propertyValue(GPM::CurveLineColor, 6, true), "#ff00ff00"); // unchecked box
    // A sync box counts only while it is both checked and enabled, so disabling it brings back the
    // button's own colour.
    sync->setChecked(true);
    sync->setEnabled(false);
    EXPECT_EQ(m.propertyValue(GPM::CurveLineColor, 6, true), "#ff00ff00"); // disabled box
    (void)line1;
}

TEST_F(Editors, ACheckedSyncBoxGivesTheSyncValue) {
    for (int i = 0; i < 5; ++i) {
        keep(m.createColorButton(GPM::CurveLineColor, i));
        m.setPropertyValue(GPM::CurveLineColor, "#123456", i);
    }
    QCheckBox* sync = keep(m.createCheckBox(GPM::CurveSyncLineColor, 0, "sync"));
    // click() goes through the same signals as a user's click, including clicked, which setChecked
    // would not emit.
    sync->click();
    // Runs to 6 so that the wrapped indices 5 and 6 are covered too. Curve 0 is synchronised like
    // the others.
    for (int i = 0; i < 7; ++i) {
        const QVariant v = m.propertyValue(GPM::CurveLineColor, i, true);
        // The sync value is a valid but empty string, which callers can tell apart from the
        // invalid QVariant given for a missing editor.
        EXPECT_EQ(v.userType(), QMetaType::QString);
        EXPECT_TRUE(v.toString().isEmpty()) << i;
    }
    // The last argument selects whether sync is applied. With false, the button's own colour is
    // returned even though the box is checked, so it is not lost while sync is on.
    EXPECT_EQ(m.propertyValue(GPM::CurveLineColor, 2, false), "#ff123456");
    auto* button = qobject_cast<QPushButton*>(m.propertyWidget(GPM::CurveLineColor, 3));
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "Sync'd with a different value");
    EXPECT_FALSE(button->icon().isNull());
    // Unchecking must undo every visible sign of sync: the button is enabled, the icon goes, and
    // the tooltip and background show the colour again.
    sync->click();
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "#ff123456");
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_TRUE(button->styleSheet().endsWith("background-color:#ff123456"));
}

TEST_F(Editors, ComboValuesAndSymbolData) {
    QComboBox* symbol = keep(m.createComboBox(GPM::CurveSymbol, 2, {}, 120));
    // For symbols the value is not the list position: -1 selects "None" and 0 selects "Ellipse".
    // Line styles below use the position directly.
    m.setPropertyValue(GPM::CurveSymbol, -1, 2);
    EXPECT_EQ(symbol->currentText(), "None");
    EXPECT_EQ(m.propertyValue(GPM::CurveSymbol, 2, false), -1);
    m.setPropertyValue(GPM::CurveSymbol, 0, 2);
    EXPECT_EQ(symbol->currentText(), "Ellipse");
    QComboBox* style = keep(m.createComboBox(GPM::CurveLineStyle, 0, {}, 0));
    m.setPropertyValue(GPM::CurveLineStyle, 2, 0);
    EXPECT_EQ(style->currentIndex(), 2);
    EXPECT_EQ(style->toolTip(), "Dash Line");
    m.setPropertyValue(GPM::CurveLineStyle, 40, 0); // beyond the list: unchanged
    m.setPropertyValue(GPM::CurveLineStyle, -3, 0);
    EXPECT_EQ(style->currentIndex(), 2);
    EXPECT_EQ(m.propertyComboBox(GPM::CurveLineStyle, 0), style);
    EXPECT_EQ(m.propertyComboBox(GPM::CurveLineStyle, 1), nullptr);
}

TEST_F(Editors, ColourFontLineEditAndKindlessValues) {
    keep(m.createColorButton(GPM::GeneralBGColor, 0));
    m.setPropertyValue(GPM::GeneralBGColor, "#ff0000", 0);
    EXPECT_EQ(m.propertyValue(GPM::GeneralBGColor, 0, true), "#ffff0000");
    QWidget* font = keep(m.createFontLabel(GPM::TitleFont, 0));
    m.setPropertyValue(GPM::TitleFont, QFont("Verdana", 12).toString(), 0);
    // fromString returns true only when the text is a font description it can parse, so this
    // checks the form of the value before its point size is examined.
    EXPECT_EQ(QFont().fromString(m.propertyValue(GPM::TitleFont, 0, true).toString()), true);
    QFont f;
    f.fromString(m.propertyValue(GPM::TitleFont, 0, true).toString());
    EXPECT_EQ(f.pointSize(), 12);
    EXPECT_EQ(font->findChild<QLabel*>()->text(), "Verdana 12");
    keep(m.createLineEdit(GPM::CurveBarWidth, 0, 50));
    m.setPropertyValue(GPM::CurveBarWidth, 0.75, 0);
    EXPECT_EQ(m.propertyValue(GPM::CurveBarWidth, 0, true), "0.75");
    auto* kindless = keep(new QLineEdit);
    // Registers an editor for a property whose kind is unknown. Setting it must fail and reading
    // it gives an invalid value, whereas setting a property with no editor at all counts as
    // success.
    m.registerComponent(GPM::XAxisTicLabelFormat, 0, kindless);
    EXPECT_FALSE(m.setPropertyValue(GPM::XAxisTicLabelFormat, "x", 0));
    EXPECT_TRUE(m.setPropertyValue(GPM::YAxisTicLabelFormat, "x", 0)); // no editor: succeeds
    EXPECT_FALSE(m.propertyValue(GPM::XAxisTicLabelFormat, 0, true).isValid());
    // The manager forgets its editors, so the lookup gives null. The widgets themselves still
    // belong to the fixture's owned list.
    m.clear();
    EXPECT_EQ(m.propertyWidget(GPM::GeneralBGColor, 0), nullptr);
}

TEST_F(Editors, EnablingRules) {
    struct Case { GPM::GraphicsProperty p; U::Category c; int index; bool enabled; };
    // Some rules depend on the category alone, others also on the index: the line style for Bar is
    // enabled for curve 0 but not curve 1, while jitter for Scatter is enabled even for curve 3.
    const Case cases[] = {
        {GPM::CurveLineStyle, U::Bar, 1, false},       {GPM::CurveLineStyle, U::Bar, 0, true},
        {GPM::CurveJitterRange, U::Scatter, 3, true},  {GPM::CurveJitterRange, U::Box, 1, false},
        {GPM::CurveFillColor, U::XY, 0, false},        {GPM::CurveFillPattern, U::Area, 2, true},
        {GPM::CurveLineWidth, U::Scatter, 0, false},   {GPM::CurveSymbol, U::Bar, 0, false},
        {GPM::CurveBarStacked, U::Bar, 0, true},       {GPM::CurveBarWidth, U::Box, 1, false},
        {GPM::CurveBoxGroupSpacing, U::Box, 0, true},  {GPM::CurveSyncLineColor, U::Bar, -1, true},
        {GPM::CurveSyncFillColor, U::Bar, 0, false},   {GPM::CurveSymbolSyncSymbolLineWidth, U::Scatter, 0, false},
        {GPM::CurveSymbolSyncSymbolLineColor, U::XY, 0, true}, {GPM::TitleCaption, U::Bar, 0, true},
        {GPM::LegendPositionVertical, U::XY, 0, false}, // no legend box registered
    };
    for (const Case& c : cases) EXPECT_EQ(m.isPropertyEnabled(c.p, c.c, c.index), c.enabled) << c.p << " " << c.c;
    QCheckBox* legend = keep(m.createCheckBox(GPM::LegendEnabled, 0, "Legend"));
    // The legend position follows the legend box: it was disabled in the table, where no box was
    // registered, and becomes enabled once a checked one exists.
    legend->setChecked(true);
    EXPECT_TRUE(m.isPropertyEnabled(GPM::LegendPositionVertical, U::XY, 0));
    keep(m.createColorButton(GPM::CurveFillColor, 2));
    m.updateCurveWidgetsEnabled(U::XY);
    EXPECT_FALSE(m.isPropertyWidgetEnabled(GPM::CurveFillColor, 2));
    // Applies the rules to registered editors: the same fill button is disabled for XY and enabled
    // again for Bar. Curve 3 has no fill button, so it reports false even for Bar.
    m.updateCurveWidgetsEnabled(U::Bar);
    EXPECT_TRUE(m.isPropertyWidgetEnabled(GPM::CurveFillColor, 2));
    EXPECT_FALSE(m.isPropertyWidgetEnabled(GPM::CurveFillColor, 3));
}

} // namespace
