// Shapes and text boxes offscreen: the arrow the scene makes, line ends and hits, fill and pen,
// the text box's style sheet, border bounds, interpreters, the LaTeX fallback, their records.
// Not their placement in a scene (scene_test.cpp).
#include "graphrecords.h"
#include "scene/ovgraphicsscene.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"
#include "scene/scenegeometry.h"
#include "scene/texengine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <QPainter>

#include <memory>

namespace {

// The alignment names as the desktop's graphics page fills them.
void fillAlignMap() {
    // The map is shared by the text boxes, whose alignment keys follow the names in sorted order,
    // not the order written here: 0 is Center and 1 is Justify in the tests below.
    GfxWindow::ALIGN_MAP = {{"Left", Qt::AlignLeft}, {"Center", Qt::AlignHCenter}, {"Right", Qt::AlignRight},
                            {"Justify", Qt::AlignJustify}};
}

// Paints the shape into an image of its size, which also records its line and heads.
QImage paintShape(OVGraphShape& shape) {
    // An alpha channel over a transparent ground lets a test read the shape's own opacity straight
    // from a pixel.
    QImage image(shape.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shape.renderShape(&painter, false);
    return image;
}

// Arrow is a request, not a type that lasts: the scene answers with a Line that has an end head of
// 15. The caller owns the shape, hence the unique_ptr.
TEST(SceneShapesTest, TheScenesArrowIsALineWithAnEndHead) {
    OVGraphicsScene scene;
    std::unique_ptr<OVGraphShape> arrow(scene.createShape(OVGraphShape::Arrow));
    auto* line = qobject_cast<OVGraphLine*>(arrow.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->type(), OVGraphShape::Line);
    EXPECT_EQ(line->arrowEndSize(), 15);
    QJsonObject record;
    line->writeJson(record);
    // Since the record says type 2, a plain line, the head survives in a file through arrowEndSize
    // alone.
    EXPECT_EQ(record.value("type").toInt(), 2);
    EXPECT_EQ(record.value("arrowEndSize").toDouble(), 15);
    // Type numbers outside the known range give null, above as well as below it.
    EXPECT_EQ(scene.createShape(4), nullptr);
    EXPECT_EQ(scene.createShape(-1), nullptr);
}

// The widget must arrive at the same ends as SceneGeometry::lineEnds for a 100 by 60 rectangle,
// with its padding taken from its own head sizes.
TEST(SceneShapesTest, LinesRunInsideTheirPadding) {
    struct Case {
        const char* name;
        double startHead;
        QLineF line;
    } const cases[] = {{"no heads: padding 10", 0, {90, 50, 10, 10}}, {"start head 30: padding 15", 30, {85, 45, 15, 15}}};
    for (const Case& c : cases) {
        OVGraphLine line;
        line.resize(100, 60);
        line.setArrowStartSize(c.startHead);
        // Painting comes first because lastLine reports the line as last drawn; a changed head
        // size shows there after the next paint.
        paintShape(line);
        EXPECT_EQ(line.lastLine(), c.line) << c.name;
    }
}

// Opacity is a percentage. 50 of 100 gives 255 * 0.5 = 127.5, cut to an alpha of 127. A new
// rectangle starts at 0, an outline with no visible fill, while a line starts at 100.
TEST(SceneShapesTest, FillOpacityAndPenWidth) {
    OVGraphRect rect;
    EXPECT_EQ(rect.opacity(), 0);
    EXPECT_EQ(OVGraphLine().opacity(), 100);
    rect.resize(40, 40);
    rect.setOpacity(50);
    EXPECT_EQ(rect.fillColor(), QColor(255, 255, 255, 127));
    rect.setPenWidth(0);
    // Width 0 has to become NoPen: a QPen of width 0 is cosmetic and would still draw a line one
    // pixel wide.
    EXPECT_EQ(rect.setupPen().style(), Qt::NoPen);
    EXPECT_EQ(paintShape(rect).pixelColor(20, 20).alpha(), 127);
    rect.setPenWidth(3);
    // A pen of 3 reaches 1.5 pixels to each side of its path. The inset of 2 keeps it inside the
    // widget, 40 - 2 * 2 = 36.
    EXPECT_EQ(rect.getModifiedRect(false), QRectF(2, 2, 36, 36));
    EXPECT_EQ(rect.setupPen().width(), 3);
}

TEST(SceneShapesTest, HitsOnTheLineAndInsideAnArrowHead) {
    OVGraphLine line;
    line.resize(100, 100);
    paintShape(line);
    EXPECT_EQ(line.lastLine(), QLineF(90, 90, 10, 10));
    EXPECT_TRUE(line.inSelectionArea({50, 50}));
    EXPECT_FALSE(line.inSelectionArea({57, 43}));
    line.setArrowEndSize(40);
    // Painted again so that the recorded line and heads match the new size before they are hit.
    paintShape(line);
    // Near a barb of the end head, well away from the line itself.
    const QPolygonF head = SceneGeometry::arrowHead(line.lastLine().p2(), line.lastLine().p1(), 40);
    // The weights 0.1, 0.8 and 0.1 add up to 1, so the point is inside the triangle, close to the
    // barb head[1].
    const QPointF inHead = head[0] * 0.1 + head[1] * 0.8 + head[2] * 0.1;
    // Without this check the next one could pass on the line alone and prove nothing about the
    // head.
    EXPECT_FALSE(SceneGeometry::lineHit(inHead, line.lastLine(), false));
    EXPECT_TRUE(line.inSelectionArea(inHead));
    EXPECT_FALSE(OVGraphLine().inSelectionArea({50, 50})); // never drawn: nothing to hit
}

TEST(SceneShapesTest, RecordsRoundTripAndDamagedValuesAreRefused) {
    OVGraphLine line;
    line.setMirroredHorizontal(true);
    line.setPenColor(QColor(1, 2, 3, 4));
    line.setArrowStartSize(12);
    QJsonObject record;
    line.writeJson(record);
    // The alpha comes first in the text, #AARRGGBB: alpha 4 is 04, followed by 01, 02 and 03.
    EXPECT_EQ(record.value("penColor").toString(), "#04010203");
    OVGraphLine back;
    back.readJson(record);
    EXPECT_TRUE(back.isMirroredHorizontal());
    EXPECT_EQ(back.penColor(), QColor(1, 2, 3, 4));
    EXPECT_EQ(back.arrowStartSize(), 12);
    const QJsonObject damaged = QJsonDocument::fromJson(
        R"({"opacity": 900, "penWidth": -4, "penStyle": "solid", "arrowSize": 1e30, "mirrorVertical": 1})").object();
    // The damaged record is read into a line that already holds values. Refused and missing
    // entries replace them with fallbacks: the start head of 12 becomes 0, the missing pen colour
    // turns invalid, and opacity 900 becomes 0 rather than 100. The mirror flag given as the
    // number 1 is no boolean and reads as false.
    back.readJson(damaged);
    EXPECT_EQ(back.opacity(), 0);
    EXPECT_EQ(back.penWidth(), 0);
    EXPECT_EQ(back.penStyle(), Qt::NoPen);
    EXPECT_EQ(back.arrowStartSize(), 0);
    EXPECT_FALSE(back.isMirroredVertical());
    EXPECT_FALSE(back.penColor().isValid());
}

// Fills the alignment names before each test body runs, so they are in place when a box is
// constructed.
class SceneTextTest : public ::testing::Test {
protected:
    void SetUp() override { fillAlignMap(); }
};

TEST_F(SceneTextTest, AFreshBoxHasTheDefaultStyleSheet) {
    OVGraphTextItem box;
    // Compared as a whole string, so the order of the properties is part of what is checked.
    EXPECT_EQ(box.styleSheet(), "background-color: rgba(255, 255, 255, 0);border-color: #ff000000;border-style: none;"
                                "border-width: 0px;color: #ff000000;text-align: justify;");
    EXPECT_EQ(box.alignmentKey(), 1);
    EXPECT_EQ(box.opacity(), 0);
    box.setOpacity(40);
    // 40 percent of 255 is 102.
    EXPECT_TRUE(box.styleSheet().startsWith("background-color: rgba(255, 255, 255, 102);"));
}

// Setters treat bad values differently: a border style is clamped to 0 to 10, an origin of 3
// leaves the position at 2, and an unknown alignment key falls to 0, Center.
TEST_F(SceneTextTest, SettersBoundTheirValues) {
    OVGraphTextItem box;
    struct Case {
        int asked, stored;
    } const borders[] = {{42, 10}, {-3, 0}, {2, 2}};
    for (const Case& c : borders) {
        box.setBorderStyle(c.asked);
        EXPECT_EQ(box.borderStyle(), c.stored) << c.asked;
    }
    box.setOriginHorizontalPosition(2);
    box.setOriginHorizontalPosition(3);
    EXPECT_EQ(box.horizontalOriginPosition(), 2);
    box.setAlignmentKey(9);
    EXPECT_EQ(box.alignmentKey(), 0);
    EXPECT_TRUE(box.styleSheet().endsWith("text-align: center;"));
}

// The source is stored once and the interpreter decides how it is shown. toHtml gives back the
// source even when the tags are displayed as text.
TEST_F(SceneTextTest, InterpretersShowTheSameSource) {
    OVGraphTextItem box;
    box.setHtml("<b>GDP</b>");
    EXPECT_EQ(box.toPlainText(), "GDP");
    box.setInterpreter(OVGraphTextItem::PlainText);
    EXPECT_EQ(box.toPlainText(), "<b>GDP</b>");
    EXPECT_EQ(box.toHtml(), "<b>GDP</b>");
}

TEST_F(SceneTextTest, ALatexBoxWithoutAPictureMeasuresItsMargin) {
    // With a renderer the formula would have a picture, and the sizes below hold for a box without
    // one.
    if (TeXEngine::instance().available()) GTEST_SKIP() << "a LaTeX renderer is installed";
    OVGraphTextItem box;
    box.setInterpreter(OVGraphTextItem::LaTeXText);
    box.setHtml("\\alpha^2");
    EXPECT_EQ(box.svgSize(), QSizeF(1, 1));
    // The empty picture counts as 1 by 1, and a margin of 10 brings the box to 11 by 11.
    EXPECT_EQ(box.size(), QSize(11, 11));
    EXPECT_TRUE(TeXEngine::instance().TeX2SVG("x", QFont(), Qt::black).isEmpty());
}

TEST_F(SceneTextTest, LabelRecordsRoundTripWithCheckedValues) {
    OVGraphTextItem box;
    box.setHtml("Output gap");
    box.setBorderWidth(2);
    box.setOpacity(60);
    box.setOriginVerticalPosition(1);
    QJsonObject record;
    box.writeJson(record);
    OVGraphTextItem back;
    back.readJson(record);
    EXPECT_EQ(back.toHtml(), "Output gap");
    EXPECT_EQ(back.borderWidth(), 2);
    EXPECT_EQ(back.opacity(), 60);
    EXPECT_EQ(back.verticalOriginPosition(), 1);
    const QJsonObject damaged =
        QJsonDocument::fromJson(R"({"opacity": -5, "borderStyle": 99, "interpreter": 7, "originHorizontalPosition": 5})").object();
    back.readJson(damaged);
    EXPECT_EQ(back.opacity(), 0);
    // Reading a record refuses 99 and takes 0, where setBorderStyle would clamp it to 10.
    EXPECT_EQ(back.borderStyle(), 0);
    EXPECT_EQ(back.interpreter(), OVGraphTextItem::HtmlText);
    EXPECT_EQ(back.horizontalOriginPosition(), 0);
}

TEST_F(SceneTextTest, AHugeTextFromAGraphFileIsCutToTheCharactersABoxDraws) {
    // one word of a million characters and lines of words, read from a file's record: the first
    // characters kept, a character of two UTF-16 units never split, and the size measured at once
    const QString pair = QString::fromUtf8("\xF0\x9D\x9B\xBC"); // a mathematical alpha, two units
    for (const QString& text : {QString(1000000, QLatin1Char('x')), QString("gdp rose ").repeated(200000), pair.repeated(600000)}) {
        QJsonObject record;
        record.insert("text", text);
        record.insert("interpreter", int(OVGraphTextItem::PlainText));
        OVGraphTextItem box;
        box.readJson(record);
        const QString kept = box.toHtml();
        // Counted in code points through toUcs4. For the pairs the kept QString has twice as many
        // UTF-16 units, so a limit applied to QString::size would keep half the characters.
        EXPECT_EQ(kept.toUcs4().size(), int(GRAPH_TEXT_BOX_MAX));
        EXPECT_TRUE(text.startsWith(kept));
        EXPECT_GT(box.sizeHint().width(), 0);
    }
}

// The box is painted at offset (10, 10) and covers x from 10 to 69 and y from 10 to 39. (40, 25)
// is its middle, with 40 percent of 255 = 102 as alpha; (5, 5) lies outside and stays clear. The
// right edge is at 10 + 60 = 70, and the border of 2 reaches that column.
TEST_F(SceneTextTest, ExportPaintsTheBackgroundAtItsOpacityAndTheBorder) {
    OVGraphTextItem box;
    box.resize(60, 30);
    box.setOpacity(40);
    box.setBorderWidth(2);
    box.setBorderStyle(1);
    box.setBorderColor(Qt::blue);
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    box.renderCustom(&painter, {10, 10});
    // Ends the painting before the image is read.
    painter.end();
    EXPECT_EQ(image.pixelColor(40, 25).alpha(), 102);
    EXPECT_EQ(image.pixelColor(70, 25), QColor(Qt::blue)); // the right edge of the border
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
}

} // namespace
