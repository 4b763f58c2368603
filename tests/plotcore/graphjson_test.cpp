// The graph objects of the .plot file: round trips through the writer and reader, hostile and
// partial objects read with their defaults, and the replace-on-success file writer.
#include "graphfixture.h"
#include "io/graphjson.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Owns the records the reader hands back as raw pointers. Freeing them in the destructor covers
// the early return of a failed ASSERT too. Pass it by reference: a copy would hold the same
// pointers and free each record twice.
struct Loaded {
    QList<GraphJSONLoader::Entry> entries;
    ~Loaded() { for (auto& e : entries) GraphicsUtil::clearGraph(e.first); }
};

// The result goes through a parameter because ASSERT_EQ returns from its function without a value
// and so needs a void one. Text that does not parse becomes an empty object and would still reach
// the reader as one graph.
void readOne(Loaded& out, const QByteArray& graphJson) {
    const QJsonArray graphs{QJsonDocument::fromJson(graphJson).object()};
    // The assignment drops earlier entries without freeing their graphs, so out must still be
    // empty here.
    out.entries = GraphJSONLoader().readGraphs(graphs, GRAPH_FILE_VERSION);
    ASSERT_EQ(out.entries.size(), 1);
}

TEST(GraphJson, RoundTripKeepsDataMissingValuesLabelsAndLines) {
    GraphPtr g = fixtureGraph({1, 1}, 3);
    // JSON has no NaN. Curve 0 has y = 1, 2, 3, so this replaces the 2 and leaves a neighbour on
    // each side to show that nothing shifts.
    g->curves[0].y.values[1] = std::nan(""); // written as null
    qwtCurve& c = g->curves[1];
    // The fixture's numbers are freed before the record gets labels in their place; otherwise that
    // block would leak.
    std::free(c.x.values);
    c.stringLabelsX = 1;
    c.x.labels = static_cast<char**>(std::calloc(3, sizeof(char*)));
    const char* labels[] = {"Zürich", "Łódź", "東京"};
    for (int i = 0; i < 3; ++i) c.x.labels[i] = GraphicsUtil::duplicateText(labels[i], 100);
    g->xAxis[1].minorGridLine.width = 2.5;
    fixtureText(g->contourLabelFontFace, GRAPH_NAME_SIZE, "Serif");

    QJsonObject o;
    graphJsonWrite(*g, o);
    const QByteArray text = graphJsonDocument(o);
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_LT(text.indexOf("\"axes\""), text.indexOf("\"bkgColor\"")); // ascending keys
    const QJsonArray axes = o["axes"].toArray();
    ASSERT_EQ(axes.size(), 5);
    // Axes are expected as both axes of index 0, then both of index 1, then the z-axis. The index
    // is kept as text to fit the array and turned back into a number below.
    const char* order[][2] = {{"x-axis", "0"}, {"y-axis", "0"}, {"x-axis", "1"}, {"y-axis", "1"}, {"z-axis", "0"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(axes[i]["type"].toString(), order[i][0]);
        EXPECT_EQ(axes[i]["index"].toInt(), QByteArray(order[i][1]).toInt());
    }
    // The missing value must hold its place as null. If it were left out, the 3 after it would be
    // read back at position 1.
    EXPECT_TRUE(o["curves"].toArray()[0].toObject()["y"].toObject()["data"].toArray()[1].isNull());

    Loaded back;
    readOne(back, text);
    const qwtGraph& r = *back.entries[0].first;
    ASSERT_EQ(r.curveCount, 2);
    EXPECT_EQ(r.curves[0].y.values[2], 3);
    EXPECT_TRUE(std::isnan(r.curves[0].y.values[1]));
    // A NaN is unequal even to itself, so its bits are compared. The expected pattern is
    // 0x7FFFFFFF00000000; isnan alone would accept many others.
    uint64_t bits;
    std::memcpy(&bits, &r.curves[0].y.values[1], sizeof bits);
    EXPECT_EQ(bits, uint64_t{0x7FFFFFFF} << 32);
    ASSERT_EQ(r.curves[1].xLength, 3);
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(r.curves[1].x.labels[i], labels[i]);
    EXPECT_EQ(r.xAxis[1].minorGridLine.width, 2.5);
    EXPECT_STREQ(r.contourLabelFontFace, "Serif");
}

TEST(GraphJson, AbsentObjectsReadTheirDefaults) {
    Loaded l;
    readOne(l, R"({"curveCount": 1, "curves": [{"lineThick": 1.5}]})");
    const qwtGraph& g = *l.entries[0].first;
    EXPECT_EQ(g.contourLabelsShown, 1);
    EXPECT_EQ(g.contourLabelFormat, 'g');
    EXPECT_EQ(g.contourLabelPrecision, 3);
    EXPECT_EQ(g.surfaceWireframe, 1);
    EXPECT_EQ(g.surfaceLighting, 5);
    EXPECT_EQ(g.surfaceCamera, 12);
    EXPECT_EQ(g.surfaceZoom, 70);
    EXPECT_EQ(g.curves[0].lineThickness, 0); // a fractional integer key reads its default
    EXPECT_EQ(g.curves[0].showMissingGap, 1);
    EXPECT_EQ(g.curves[0].groupingBehavior, 0);
    const SceneSettings& s = l.entries[0].second;
    EXPECT_EQ(s.zOrder, -1);
    EXPECT_EQ(s.size, QSizeF(1, 1));
}

// Counts and lengths a hostile file gives are bounded by what the file actually holds.
TEST(GraphJson, CountsAndLengthsAreCheckedAgainstTheContent) {
    struct Case { const char* json; int curves; int64_t xLength; };
    // The curve count is the smaller of curveCount and the array's size: 2 of 3, 0 of 1, and 1
    // when two billion are claimed. A length of 10 over two values reads as 2, and one without
    // data as 0. Curves that are not an array count as none.
    const Case cases[] = {
        {R"({"curveCount": 2, "curves": [{}, {}, {}]})", 2, 0},
        {R"({"curveCount": 0, "curves": [{}]})", 0, 0},
        {R"({"curveCount": 2000000000, "curves": [{}]})", 1, 0},
        {R"({"curveCount": 1, "curves": [{"x": {"length": 1000000000}}]})", 1, 0},
        {R"({"curveCount": 1, "curves": [{"x": {"length": 10, "data": [1, 2]}}]})", 1, 2},
        {R"({"curveCount": 1, "curves": "no"})", 0, 0},
    };
    for (const Case& c : cases) {
        Loaded l;
        readOne(l, c.json);
        const qwtGraph& g = *l.entries[0].first;
        EXPECT_EQ(g.curveCount, c.curves) << c.json;
        if (g.curveCount > 0) EXPECT_EQ(g.curves[0].xLength, c.xLength) << c.json;
        else EXPECT_EQ(g.curves, nullptr) << c.json;
    }
}

TEST(GraphJson, FieldsAxesAndLevelsFollowTheReadingRules) {
    const QByteArray longText(600, 'a');
    Loaded l;
    // All four levels are kept although zLevelCount says 2: here the array decides. "X-axis" fails
    // on its capital and index 2 on its range, so both x axes stay at 0, while the y-axis of index
    // 1 is read.
    readOne(l, R"({"title": {"text": ")" + longText + R"("}, "zLevelCount": 2, "zLevels": [1, 2, 3, 4],
        "axes": [{"type": "X-axis", "index": 0, "rangeMax": 9}, {"type": "x-axis", "index": 2, "rangeMax": 8},
                 {"type": "y-axis", "index": 1, "rangeMax": 7}],
        "scene": {"legend-position": {"en": 1, "x": 0.5, "w": 0.25, "h": 0.125}, "pairId": 4}})");
    const qwtGraph& g = *l.entries[0].first;
    EXPECT_EQ(std::strlen(g.title.text), 511u);
    EXPECT_EQ(g.zLevelCount, 4);
    EXPECT_EQ(g.zLevels[3], 4);
    EXPECT_EQ(g.xAxis[0].rangeMax, 0);
    EXPECT_EQ(g.xAxis[1].rangeMax, 0);
    EXPECT_EQ(g.yAxis[1].rangeMax, 7);
    EXPECT_EQ(g.legendEnabled, 1);
    const SceneSettings& s = l.entries[0].second;
    // The position has no "y" key, so that coordinate reads as 0.
    EXPECT_EQ(s.legendPosition, QPointF(0.5, 0));
    EXPECT_EQ(s.legendSize, QSizeF(0.25, 0.125));
    EXPECT_EQ(s.pairId, 4);
}

TEST(GraphJson, FileWriterReplacesOnlyAfterSuccess) {
    QTemporaryDir dir;
    const QString path = dir.filePath("g.plot");
    QString error;
    ASSERT_TRUE(graphFileWriteAtomic(path, "{}", &error)) << error.toStdString();
    // The second write meets an existing file, the case in which the old content has to be
    // replaced whole.
    ASSERT_TRUE(graphFileWriteAtomic(path, "{\"version\":2}", &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "{\"version\":2}");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"g.plot"}); // no temporaries left
    // A missing folder is not created: the write fails and fills in the error text.
    EXPECT_FALSE(graphFileWriteAtomic(dir.filePath("missing/g.plot"), "{}", &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
