// Graph records and GraphicsUtil: deep copies, freeing, compatibility, attribute offsets,
// categories and text cuts.
#include "model/graphicsutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Uses malloc because the block is handed to a record and released by clearGraph, not by delete.
double* numbers(std::initializer_list<double> v) {
    auto* p = static_cast<double*>(std::malloc(sizeof(double) * v.size()));
    std::copy(v.begin(), v.end(), p);
    return p;
}

// The array and each string are separate heap blocks that pass to the record. The number of
// strings is not stored with them, so the caller must set the matching count, such as xLength or
// zColorCount.
char** labels(std::initializer_list<const char*> v) {
    auto** p = static_cast<char**>(std::calloc(v.size(), sizeof(char*)));
    int i = 0;
    for (const char* s : v) p[i++] = strdup(s);
    return p;
}

// Sets only the curve types. The caller owns the record and must pass it to clearGraph.
qwtGraph* graphOfTypes(std::initializer_list<int> types) {
    qwtGraph* g = GraphicsUtil::createGraph(static_cast<int>(types.size()));
    int i = 0;
    for (int t : types) g->curves[i++].graphType = t;
    return g;
}

TEST(GraphRecords, CopyGraphCopiesCurvesDataLabelsZLevelsAndCutColourNames) {
    qwtGraph* src = graphOfTypes({3, 3});
    std::strcpy(src->title.text, "Contours");
    src->curves[0].x.values = numbers({1, 2, 3});
    src->curves[0].xLength = 3;
    src->curves[0].z = numbers({7, 8});
    src->curves[0].zLength = 2;
    // Marks x of this curve as text, so that the copy duplicates strings and not doubles.
    src->curves[1].stringLabelsX = 1;
    src->curves[1].x.labels = labels({"north", "süd"});
    src->curves[1].xLength = 2;
    src->curves[1].v = numbers({5});
    src->curves[1].vLength = 1;
    src->zLevels = numbers({0.5, 1.5});
    src->zLevelCount = 2;
    // 40 characters are more than a colour name may keep; the copy is expected to hold the first
    // 31.
    const std::string longName(40, 'c');
    src->zColors = labels({"#440154", longName.c_str()});
    src->zColorCount = 2;

    qwtGraph* copy = GraphicsUtil::createGraph(1); // replaced, and freed by copyGraph
    GraphicsUtil::copyGraph(&copy, src);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->title.text, "Contours");
    ASSERT_EQ(copy->curveCount, 2);
    // Equal contents would also be seen through shared pointers, so the addresses are compared as
    // well, down to a single label.
    EXPECT_NE(copy->curves, src->curves);
    EXPECT_NE(copy->curves[0].x.values, src->curves[0].x.values);
    EXPECT_EQ(copy->curves[0].x.values[2], 3);
    EXPECT_EQ(copy->curves[0].z[1], 8);
    EXPECT_NE(copy->curves[1].x.labels[1], src->curves[1].x.labels[1]);
    EXPECT_STREQ(copy->curves[1].x.labels[1], "süd");
    EXPECT_EQ(copy->curves[1].v[0], 5);
    EXPECT_NE(copy->zLevels, src->zLevels);
    EXPECT_EQ(copy->zLevels[1], 1.5);
    EXPECT_STREQ(copy->zColors[0], "#440154");
    EXPECT_EQ(std::strlen(copy->zColors[1]), 31u);

    GraphicsUtil::clearGraph(src); // each block once: the sanitizer build checks it
    // Read after the source is gone: a copy that still pointed into it would touch freed memory
    // here.
    EXPECT_EQ(copy->curves[0].x.values[0], 1);
    GraphicsUtil::clearGraph(copy);
    GraphicsUtil::clearGraph(nullptr);
}

TEST(GraphRecords, CopyGraphOfNullSourceLeavesTarget) {
    qwtGraph* target = graphOfTypes({8});
    qwtGraph* before = target;
    GraphicsUtil::copyGraph(&target, nullptr);
    EXPECT_EQ(target, before);
    GraphicsUtil::clearGraph(target);
}

TEST(GraphRecords, CopyDropsTheSendersAttributeTemplates) {
    qwtGraph* src = graphOfTypes({8});
    // The templates are a local array that the record only points to. A copy may outlive them, so
    // it must not take the pointer over.
    qwtCurve templates[2]{};
    src->attributeCurves = templates;
    src->attributeCurveCount = 2;
    qwtGraph* copy = nullptr;
    GraphicsUtil::copyGraph(&copy, src);
    EXPECT_EQ(copy->attributeCurves, nullptr);
    EXPECT_EQ(copy->attributeCurveCount, 0);
    // Detached before clearing, so that the record no longer refers to stack memory when it is
    // freed.
    src->attributeCurves = nullptr;
    GraphicsUtil::clearGraph(src);
    GraphicsUtil::clearGraph(copy);
}

TEST(GraphRecords, ValidateGraphCompatibility) {
    struct Case { int graph, window; bool incompatible; };
    // The check is not symmetric. Type 6 is refused by a window of type 8, yet 8 is accepted by a
    // window of 6; likewise 7 into 3 is refused, but 1 into 7 passes.
    const Case cases[] = {
        {6, 6, false}, {6, 8, true}, {7, 7, false}, {7, 3, true}, {8, 6, false}, {1, 7, false}, {25, 7, false},
    };
    for (const Case& c : cases) {
        qwtGraph* g = graphOfTypes({c.graph});
        qwtGraph* w = graphOfTypes({c.window});
        EXPECT_EQ(GraphicsUtil::validateGraphCompatibility(g, w), c.incompatible) << c.graph << " into " << c.window;
        // With either side null there is nothing to conflict, so the answer is false, meaning
        // compatible.
        EXPECT_FALSE(GraphicsUtil::validateGraphCompatibility(g, nullptr));
        EXPECT_FALSE(GraphicsUtil::validateGraphCompatibility(nullptr, w));
        GraphicsUtil::clearGraph(g);
        GraphicsUtil::clearGraph(w);
    }
}

// Curves 0 and 1 share group 1 and count once, curve 2 counts for group 2, and curve 3 counts by
// itself: 3. With -1 the XY curve is added, which makes 4.
TEST(GraphRecords, AttributeOffsetCountsUngroupedBoxPlotsOncePerGroup) {
    qwtGraph* g = graphOfTypes({2, 2, 2, 2, 8});
    const int16_t groups[] = {1, 1, 2, 2, 1};
    for (int i = 0; i < 5; ++i) g->curves[i].groupId = groups[i];
    // Without this, curve 3 would merge with curve 2 in group 2 and the first count would be 2.
    g->curves[3].groupingBehavior = 1; // grouped: counts on its own
    EXPECT_EQ(GraphicsUtil::countGraphAttributeOffset(g, 0), 3);  // groups 1 and 2, curve 3; not the XY curve
    EXPECT_EQ(GraphicsUtil::countGraphAttributeOffset(g, 7), 3);  // n itself is not used
    EXPECT_EQ(GraphicsUtil::countGraphAttributeOffset(g, -1), 4); // every category
    GraphicsUtil::clearGraph(g);

    // No group numbers are set here, and the total for -1 is still 4: the two box plots are not
    // merged into one.
    qwtGraph* xy = graphOfTypes({8, 14, 2, 2});
    EXPECT_EQ(GraphicsUtil::countGraphAttributeOffset(xy, 0), 2);
    EXPECT_EQ(GraphicsUtil::countGraphAttributeOffset(xy, -1), 4);
    GraphicsUtil::clearGraph(xy);
}

TEST(GraphRecords, CategoriesThemesAndStyles) {
    struct Case { int type; GraphicsUtil::Category category; const char* theme; };
    // Several types can share a category, as 1 and 28 do. Types 9 and 0 have none, and their theme
    // is the empty string.
    const Case cases[] = {
        {1, GraphicsUtil::Bar, "Bar"},     {28, GraphicsUtil::Bar, "Bar"},         {13, GraphicsUtil::Scatter, "Scatter"},
        {2, GraphicsUtil::Box, "Box"},     {6, GraphicsUtil::Polar, "Polar"},       {21, GraphicsUtil::Area, "Area"},
        {30, GraphicsUtil::XY, "XY"},      {25, GraphicsUtil::Surface, "Surface"},  {3, GraphicsUtil::Contour, "Contour"},
        {9, GraphicsUtil::NoCategory, ""}, {0, GraphicsUtil::NoCategory, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GraphicsUtil::graphCategory(c.type), c.category) << c.type;
        EXPECT_EQ(GraphicsUtil::graphProfileThemeFromType(c.type), QString::fromLatin1(c.theme)) << c.type;
    }
    EXPECT_EQ(GraphicsUtil::graphCategoryFromTheme("Contour"), GraphicsUtil::Contour);
    // The theme lookup is case-sensitive, unlike the lookup of profiles by name.
    EXPECT_EQ(GraphicsUtil::graphCategoryFromTheme("contour"), GraphicsUtil::NoCategory);
    EXPECT_EQ(GraphicsUtil::graphCategoryFromTheme(""), GraphicsUtil::NoCategory);
    EXPECT_EQ(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Box).lineWidth, 1);
    EXPECT_EQ(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::XY).symbol, -1);
    EXPECT_EQ(GraphicsUtil::graphStyleSymbolInfo(GraphicsUtil::Scatter).lineWidth, 2);
}

TEST(GraphRecords, TextCutsKeepWholeUtf8Characters) {
    char field[GRAPH_NAME_SIZE];
    // Filled with x first, so that a missing terminator would show as a longer string instead of
    // being hidden by zeros.
    std::memset(field, 'x', sizeof field);
    const QByteArray text = QByteArray(30, 'a') + "é"; // 32 bytes: the é would straddle the limit
    GraphicsUtil::copyText(field, sizeof field, text);
    EXPECT_EQ(std::strlen(field), 30u);
    // 29 + 2 = 31 bytes fit exactly, with the last byte of the field left for the terminator, so
    // the é stays whole.
    GraphicsUtil::copyText(field, sizeof field, QByteArray(29, 'a') + "é");
    EXPECT_EQ(QString::fromUtf8(field), QString(29, 'a') + QString::fromUtf8("é"));
    EXPECT_EQ(field[GRAPH_NAME_SIZE - 1], '\0');
}

TEST(GraphRecords, ColoursAlignmentsAndComparisons) {
    EXPECT_EQ(GraphicsUtil::getColor("#ff0000", Qt::blue), QColor(Qt::red));
    // An empty or unknown name gives the caller's fallback colour, not an invalid one.
    EXPECT_EQ(GraphicsUtil::getColor("", Qt::blue), QColor(Qt::blue));
    EXPECT_EQ(GraphicsUtil::getColor("nocolour", Qt::green), QColor(Qt::green));
    EXPECT_EQ(GraphicsUtil::curveAlignmentX(0), Qt::AlignBottom);
    EXPECT_EQ(GraphicsUtil::curveAlignmentX(3), Qt::AlignTop);
    EXPECT_EQ(GraphicsUtil::curveAlignmentY(1), Qt::AlignRight);
    EXPECT_EQ(GraphicsUtil::X_AXIS_ALIGNMENTS.indexOf(Qt::AlignTop), 1);
    // The comparison allows for rounding: an excess of 1e-13 still passes as equal, while 1e-9 is
    // a real difference.
    EXPECT_TRUE(GraphicsUtil::safeLessThanEqual(1.0 + 1e-13, 1.0));
    EXPECT_FALSE(GraphicsUtil::safeLessThanEqual(1.0 + 1e-9, 1.0));
}

} // namespace
