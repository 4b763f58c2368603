// Reading and writing graph settings in the fields of a graph record, and moving them between a
// record and the editors.
#include "properties/graphicspropertymanager.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QFont>
#include <QPushButton>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using GPM = GraphicsPropertyManager;
using U = GraphicsUtil;

namespace {

// Each record goes back through clearGraph when its pointer leaves scope, also when a failed
// ASSERT returns early from a test.
struct GraphDeleter { void operator()(qwtGraph* g) const { U::clearGraph(g); } };
using Graph = std::unique_ptr<qwtGraph, GraphDeleter>;

// The type goes on every curve, so a test starts from one unbroken run of equal types and ends the
// run itself by changing a single curve.
Graph graphOfType(int type, int curves = 5) {
    Graph g(U::createGraph(curves));
    for (int i = 0; i < curves; ++i) g->curves[i].graphType = type;
    return g;
}

// Zeroed memory from the C heap. Ownership passes to the record it is written to, so a test must
// not free it afterwards.
double* levels(int n) { return static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double))); }

TEST(PropertyMapping, TextsAreUtf8CutWithinTheirFields) {
    Graph g = graphOfType(8);
    const QString caption = QString::fromUtf8("résumé");
    EXPECT_TRUE(GPM::writeSetting(g.get(), caption, GPM::TitleCaption, 0));
    // Six letters give eight bytes, because each é takes two in UTF-8.
    EXPECT_EQ(std::strlen(g->title.text), 8u);
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::TitleCaption, 0), caption);
    // Text that is too long still counts as written: the call returns true and 31 of the 40
    // one-byte letters are kept.
    EXPECT_TRUE(GPM::writeSetting(g.get(), QString(40, 'f'), GPM::GeneralBGColor, 0));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::GeneralBGColor, 0), QString(31, 'f'));
    // A cut never ends inside a character: 30 bytes plus a two-byte letter keep the 30.
    EXPECT_TRUE(GPM::writeSetting(g.get(), QString(30, 'a') + QString::fromUtf8("é"), GPM::CurveLineColor, 2));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::CurveLineColor, 2), QString(30, 'a'));
    // The index selects the axis here and the curve in the write above; properties that the record
    // holds once take 0.
    EXPECT_TRUE(GPM::writeSetting(g.get(), "%.3f", GPM::YAxisTicLabelFormat, 1));
    EXPECT_STREQ(g->yAxis[1].tickLabelFormat, "%.3f");
}

TEST(PropertyMapping, FontsReadBackAsFontOrTextByProperty) {
    Graph g = graphOfType(8);
    const QFont font("DejaVu Sans", 14);
    EXPECT_TRUE(GPM::writeSetting(g.get(), font, GPM::XAxisLabelFont, 1));
    // An axis font comes back as a QFont, while the title font further down comes back as text,
    // although both were written from the same QFont. A caller has to look at the type of the
    // variant first.
    const QVariant axis = GPM::readSetting(g.get(), GPM::XAxisLabelFont, 1);
    ASSERT_EQ(axis.userType(), QMetaType::QFont);
    EXPECT_EQ(axis.value<QFont>().family(), "DejaVu Sans");
    EXPECT_EQ(axis.value<QFont>().pointSize(), 14);
    EXPECT_TRUE(GPM::writeSetting(g.get(), font, GPM::TitleFont, 0));
    const QVariant title = GPM::readSetting(g.get(), GPM::TitleFont, 0);
    EXPECT_EQ(title.userType(), QMetaType::QString);
    EXPECT_EQ(title.toString(), QFont("DejaVu Sans", 14).toString());
    // A font may also be written in the form of QFont::toString, where the first two fields are
    // the family and the point size.
    EXPECT_TRUE(GPM::writeSetting(g.get(), "Verdana,10,-1,5,50,0,0,0,0,0", GPM::ContourLabelsFont, 0));
    EXPECT_STREQ(g->contourLabelFontFace, "Verdana");
    EXPECT_EQ(g->contourLabelFontSize, 10);
}

TEST(PropertyMapping, NumbersInTheirFieldWidths) {
    Graph g = graphOfType(8);
    // The field keeps the low 16 bits: 70000 - 65536 = 4464. The write does not refuse the value,
    // so a caller must check the range itself.
    EXPECT_TRUE(GPM::writeSetting(g.get(), 70000, GPM::CurveFillOpacity, 0));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::CurveFillOpacity, 0), 4464);
    EXPECT_TRUE(GPM::writeSetting(g.get(), -1, GPM::CurveSymbol, 0));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::CurveSymbol, 0), -1);
    EXPECT_TRUE(GPM::writeSetting(g.get(), 2, GPM::LegendPositionVertical, 0));
    EXPECT_EQ(g->legendVertical, 2.0);
    // The field is a double but the setting is an int, and reading drops the fraction: 1.9 gives
    // 1, not 2.
    g->legendVertical = 1.9;
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::LegendPositionVertical, 0), 1);
    g->legendHorizontal = 1e300; // a data coordinate in legend mode 2
    // No int can hold 1e300, so the test asks just for the type of the result and not for its
    // value.
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::LegendPositionHorizontal, 0).userType(), QMetaType::Int);
    // Text that holds a number is converted for a numeric field.
    EXPECT_TRUE(GPM::writeSetting(g.get(), "2.5", GPM::YAxisGridLineWidth, 1));
    EXPECT_EQ(g->yAxis[1].gridLine.width, 2.5);
    EXPECT_TRUE(GPM::writeSetting(g.get(), -4.0, GPM::ZAxisRangeMin, 0));
    EXPECT_EQ(g->zAxis.rangeMin, -4.0);
}

TEST(PropertyMapping, PropertiesWithoutAFieldAndIndicesOutsideTheRecord) {
    Graph g = graphOfType(8, 2);
    // A sync setting belongs to the editors and has no field here: reading gives an invalid
    // variant and writing returns false.
    EXPECT_FALSE(GPM::readSetting(g.get(), GPM::CurveSyncLineColor, 0).isValid());
    EXPECT_FALSE(GPM::writeSetting(g.get(), true, GPM::CurveSyncLineColor, 0));
    // The level array cannot be read back through this call, although the same property accepts
    // writes.
    EXPECT_FALSE(GPM::readSetting(g.get(), GPM::ZLevelValues, 0).isValid());
    EXPECT_FALSE(GPM::writeSetting(g.get(), "#fff", GPM::CurveLineColor, 2)); // curve 2 of 2
    // Axes have their own bound: 0 and 1 exist, so 2 is the first index refused, whatever the
    // number of curves.
    EXPECT_FALSE(GPM::writeSetting(g.get(), 1, GPM::XAxisShow, 2));
    EXPECT_FALSE(GPM::readSetting(g.get(), GPM::YAxisShow, -1).isValid());
    EXPECT_FALSE(GPM::writeSetting(nullptr, 1, GPM::XAxisShow, 0));
}

TEST(PropertyMapping, AValueWrittenToAnUngroupedBoxPlotReachesTheRestOfItsRun) {
    Graph g = graphOfType(2);
    // A curve of another type closes the run, which leaves curves 0 to 3 in it.
    g->curves[4].graphType = 8;
    EXPECT_TRUE(GPM::writeSetting(g.get(), "#ff00ff", GPM::CurveLineColor, 1));
    // The value spreads forward from the written index and not back: a write to curve 1 reaches 2
    // and 3 but leaves 0 alone.
    EXPECT_STREQ(g->curves[0].lineColor, "");
    for (int i = 1; i <= 3; ++i) EXPECT_STREQ(g->curves[i].lineColor, "#ff00ff") << i;
    EXPECT_STREQ(g->curves[4].lineColor, "");
    g->curves[2].groupingBehavior = 1; // a grouped box ends the run
    EXPECT_TRUE(GPM::writeSetting(g.get(), 3, GPM::CurveLineWidth, 0));
    EXPECT_EQ(g->curves[1].lineThickness, 3);
    EXPECT_EQ(g->curves[2].lineThickness, 0);
}

TEST(PropertyMapping, ZLevelsOwnTheirArrayWhateverTheWriteOrder) {
    Graph g = graphOfType(3);
    EXPECT_FALSE(GPM::writeSetting(g.get(), 0, GPM::ZLevelCount, 0));
    EXPECT_EQ(g->zLevelCount, 0);
    // An array of three levels is in place when the count becomes 12. The write has to drop it, or
    // the count would promise nine values more than the array holds.
    g->zLevels = levels(3);
    EXPECT_TRUE(GPM::writeSetting(g.get(), 12, GPM::ZLevelCount, 0));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::ZLevelCount, 0), 12);
    EXPECT_EQ(g->zLevels, nullptr);
    // Values written twice without a count between: the first array is released (leak check).
    EXPECT_TRUE(GPM::writeSetting(g.get(), QVariant::fromValue(static_cast<void*>(levels(12))), GPM::ZLevelValues, 0));
    double* second = levels(12);
    EXPECT_TRUE(GPM::writeSetting(g.get(), QVariant::fromValue(static_cast<void*>(second)), GPM::ZLevelValues, 0));
    EXPECT_EQ(g->zLevels, second);
    // The pointer must be compared before the old array is released; otherwise the record would
    // keep an address that was just freed.
    EXPECT_TRUE(GPM::writeSetting(g.get(), QVariant::fromValue(static_cast<void*>(second)), GPM::ZLevelValues, 0));
    EXPECT_EQ(g->zLevels, second); // the same array again is kept
    // A variant without a pointer counts as an empty array: the write succeeds, and the record
    // lets go of the one it had.
    EXPECT_TRUE(GPM::writeSetting(g.get(), "not a pointer", GPM::ZLevelValues, 0));
    EXPECT_EQ(g->zLevels, nullptr);
}

TEST(PropertyMapping, ZColoursAreLatin1CopiesOfAtMost31Characters) {
    Graph g = graphOfType(3);
    EXPECT_TRUE(GPM::writeSetting(g.get(), QStringList{"#440154", QString(40, 'b')}, GPM::ZLevelColors, 0));
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::ZLevelColors, 0), QStringList({"#440154", QString(31, 'b')}));
    EXPECT_TRUE(GPM::writeSetting(g.get(), QStringList{"red"}, GPM::ZLevelColors, 0)); // the old names are freed
    // The count follows the new list, down from two to one.
    EXPECT_EQ(g->zColorCount, 1);
}

TEST(PropertyMapping, ContourFormatKeepsItsLetterThroughTheEditor) {
    Graph g = graphOfType(3);
    // The record stores the letter itself while the combo box works with an index. The checks
    // below tie 1 to E, 2 to f and 3 to g.
    g->contourLabelFormat = 'g';
    EXPECT_EQ(GPM::readSetting(g.get(), GPM::ContourLabelsFormat, 0), "g");
    GPM m;
    std::unique_ptr<QComboBox> box(m.createComboBox(GPM::ContourLabelsFormat, 0, {}, 0));
    m.loadAll(g.get(), U::Contour);
    EXPECT_EQ(box->currentIndex(), 3);
    // Saving an editor that nobody touched must give back the same letter, so index 3 has to map
    // to g again.
    EXPECT_TRUE(m.saveAll(g.get(), U::Contour));
    EXPECT_EQ(g->contourLabelFormat, 'g');
    box->setCurrentIndex(1);
    EXPECT_TRUE(m.saveAll(g.get(), U::Contour));
    EXPECT_EQ(g->contourLabelFormat, 'E');
    EXPECT_TRUE(GPM::writeSetting(g.get(), 2, GPM::ContourLabelsFormat, 0)); // an option index
    EXPECT_EQ(g->contourLabelFormat, 'f');
    // An index without an option is refused, and the letter from the last good write stays.
    EXPECT_FALSE(GPM::writeSetting(g.get(), 7, GPM::ContourLabelsFormat, 0));
    EXPECT_EQ(g->contourLabelFormat, 'f');
}

TEST(PropertyMapping, LoadAllChecksSyncBoxesAndSaveAllWritesSyncValues) {
    Graph g = graphOfType(8);
    GPM m;
    // The test owns the editors that the manager creates. Declared after the manager, they are
    // destroyed before it.
    std::vector<std::unique_ptr<QWidget>> editors;
    for (int i = 0; i < 5; ++i) editors.emplace_back(m.createColorButton(GPM::CurveLineColor, i));
    auto* sync = m.createCheckBox(GPM::CurveSyncLineColor, 0, "sync");
    editors.emplace_back(sync);
    // Curve 1 gets a colour of its own, so the save has something visible to replace.
    std::strcpy(g->curves[1].lineColor, "#8da0cb");
    m.loadAll(g.get(), U::XY); // curve 0's line colour is empty
    EXPECT_TRUE(sync->isChecked());
    // The checked sync box disables the button of every curve, including curve 0.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(m.isPropertyWidgetEnabled(GPM::CurveLineColor, i)) << i;
    EXPECT_TRUE(m.saveAll(g.get(), U::XY));
    EXPECT_STREQ(g->curves[1].lineColor, ""); // the sync value
    EXPECT_TRUE(m.saveSetting(g.get(), GPM::TitleCaption, 0)); // no editor: nothing written
}

TEST(PropertyMapping, AFontWithoutAFaceKeepsItsSizeThroughReadAndWrite) {
    Graph g = graphOfType(8);
    g->title.fontSize = 14;
    // The variant is all that the write receives, so it has to carry both the missing face and the
    // 14 points. A default family filled in on the way would end up in the record.
    const QVariant font = GPM::readSetting(g.get(), GPM::TitleFont, 0);
    ASSERT_TRUE(GPM::writeSetting(g.get(), font, GPM::TitleFont, 0));
    EXPECT_STREQ(g->title.fontFace, "");
    EXPECT_EQ(g->title.fontSize, 14);
}

} // namespace
