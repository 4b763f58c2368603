// The graph settings tree: the rows of each kind of graph, the in-place check of typed text,
// choice offsets, synchronised colours, the canvas rows' enabling and a change without a graph.
// Not plotcore's own applying of settings.
#include "gfx/graphsettingsapply.h"
#include "gfx/graphsettingswidget.h"

#include "graphfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using F = GfxWindow;

using Graph = GraphPtr;

Graph makeGraph(std::initializer_list<int> types) { return fixtureGraph(types); }

QStringList topLabels(const SettingRows& rows) {
    QStringList out;
    for (const SettingRow& r : rows)
        if (r.kind == SettingRow::CategoryRow) out << r.label;
    return out;
}

// The labels of the property rows under category.
QStringList rowsOf(const SettingRows& rows, const QString& category) {
    QStringList out;
    bool inside = false;
    for (const SettingRow& r : rows) {
        if (r.kind == SettingRow::CategoryRow) inside = r.label == category;
        else if (inside && r.kind != SettingRow::SeparatorRow) out << r.label;
    }
    return out;
}

const SettingRow* categoryRow(const SettingRows& rows, const QString& label) {
    for (const SettingRow& r : rows)
        if (r.kind == SettingRow::CategoryRow && r.label == label) return &r;
    return nullptr;
}

// A tree over fixed values whose applier records every change.
struct TreeFixture {
    GraphSettingsWidget tree;
    QHash<QPair<int, int>, QVariant> values;
    QList<SettingValue> applied;
    QStringList messages;
    QString applyError;

    explicit TreeFixture(const SettingRows& rows) {
        GfxPrompts prompts;
        prompts.critical = [this](QWidget*, const QString& text) { messages << text; };
        tree.setPrompts(prompts);
        tree.showRows(
            rows,
            [this](int p, const QVariant& v, int i) {
                if (!applyError.isEmpty()) return applyError;
                applied.append({p, i, v});
                values[{p, i}] = v;
                return QString();
            },
            [this] {
                SettingValues out;
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    out.append({it.key().first, it.key().second, it.value()});
                return out;
            });
    }
    template <class W> W* editor(int property, int index = 0) {
        return qobject_cast<W*>(tree.settingEditor(tree.findSettingItem(property, index)));
    }
    // Types text into the row's in-place editor and presses Return.
    void type(int property, int index, const QString& text) {
        QTreeWidgetItem* item = tree.findSettingItem(property, index);
        tree.setCurrentItem(item);
        tree.startGraphSettingsEdit(item, 1);
        QLineEdit* line = tree.inPlaceEditor();
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QTest::keyClick(&tree, Qt::Key_Return);
    }
};

} // namespace

TEST(GraphSettingsRows, NoCurvesGiveNoRows) {
    Graph g = makeGraph({});
    EXPECT_TRUE(graphSettingRows(g.get(), {}, false).isEmpty());
    EXPECT_TRUE(graphSettingRows(nullptr, {}, false).isEmpty());
}

TEST(GraphSettingsRows, SurfaceHasAxesZAxisAndLevelsButNoLegend) {
    Graph g = makeGraph({7});
    const SettingRows rows = graphSettingRows(g.get(), {}, false);
    EXPECT_EQ(topLabels(rows), QStringList({"General", "Title", "Axes", "X-Axis", "Y-Axis", "Z-Axis", "Levels"}));
    EXPECT_EQ(rowsOf(rows, "X-Axis"), QStringList({"Label", "Range Min", "Range Max"}));
    EXPECT_EQ(rowsOf(rows, "Title"), QStringList({"Caption", "Font", "Color"}));
    EXPECT_EQ(rowsOf(rows, "Levels"),
              QStringList({"Show Wireframe", "Lighting", "Camera Angle", "Zoom Level", "Colors"}));
}

TEST(GraphSettingsRows, PolarListsOnlyItsAxesWithoutLineTicks) {
    Graph g = makeGraph({6});
    const SettingRows rows = graphSettingRows(g.get(), {}, false);
    const QStringList top = topLabels(rows);
    EXPECT_TRUE(top.contains("Azimuth"));
    EXPECT_TRUE(top.contains("Y-Axis"));
    EXPECT_FALSE(top.contains("X-Axis Top"));
    EXPECT_FALSE(rowsOf(rows, "Azimuth").contains("Line Ticks"));
    EXPECT_TRUE(rowsOf(rows, "Azimuth").contains("Enabled"));
}

TEST(GraphSettingsRows, SecondAxesOfAChartAreListedCollapsed) {
    Graph g = makeGraph({8});
    const SettingRows rows = graphSettingRows(g.get(), {Qt::AlignBottom, Qt::AlignLeft}, true);
    const QStringList top = topLabels(rows);
    ASSERT_GE(top.indexOf("Y-Axis Right"), 0);
    EXPECT_EQ(top.mid(top.indexOf("X-Axis Bottom"), 4),
              QStringList({"X-Axis Bottom", "Y-Axis Left", "X-Axis Top", "Y-Axis Right"}));
    EXPECT_FALSE(categoryRow(rows, "X-Axis Bottom")->collapsed);
    EXPECT_TRUE(categoryRow(rows, "X-Axis Top")->collapsed);
    EXPECT_TRUE(categoryRow(rows, "Y-Axis Right")->collapsed);
}

TEST(GraphSettingsRows, CurvesAreNamedAndGrouped) {
    Graph g = makeGraph({8, 8, 8});
    std::strcpy(g->curves[2].legText, "GDP");
    SettingRows rows = graphSettingRows(g.get(), {}, false);
    QStringList top = topLabels(rows);
    EXPECT_EQ(top.mid(top.size() - 3), QStringList({"Curve 1 (XY)", "Curve 2 (XY)", "GDP (XY)"}));
    // Group 4 with behaviour 0 is one entry; with another behaviour each, only the first labelled.
    g->curves[1].groupId = 4;
    g->curves[2].groupId = 4;
    rows = graphSettingRows(g.get(), {}, false);
    top = topLabels(rows);
    EXPECT_FALSE(top.contains("GDP (XY)"));
    g->curves[1].groupingBehavior = g->curves[2].groupingBehavior = 1;
    rows = graphSettingRows(g.get(), {}, false);
    EXPECT_TRUE(rowsOf(rows, "Curve 2 (XY)").contains("Label"));
    EXPECT_FALSE(rowsOf(rows, "GDP (XY)").contains("Label"));
}

TEST(GraphSettingsRows, TypedTextIsChecked) {
    struct Case {
        int property;
        const char* text;
        bool valid;
    } cases[] = {
        {F::CurveSymbolWidth, "0", false},     {F::CurveSymbolWidth, "3", true},
        {F::CurveLineWidth, "1.5", false},     {F::CurveLineWidth, "2", true},
        {F::ContourLabelsPrecision, "x", false}, {F::XAxisRangeMin, "-2.5", true},
        {F::XAxisRangeMin, "nan", false},      {F::SceneDPI, "0", false},
        {F::BorderWidth, "-1", false},         {F::TitleCaption, "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(graphSettingTextValid(c.property, c.text), c.valid) << c.property << c.text;
}

TEST(GraphSettingsRows, CameraNamesSplitAtCapitals) {
    const QStringList names = graphSettingCameraNames();
    ASSERT_EQ(names.size(), 24);
    EXPECT_EQ(names[0], "Front Low");
    EXPECT_EQ(names[13], "Isometric Left High");
    EXPECT_EQ(names[17], "Directly Above CW45");
}

TEST(GraphSettingsTree, InvalidTextIsRefusedAndEscapeRestores) {
    Graph g = makeGraph({8, 8});
    TreeFixture f(graphSettingRows(g.get(), {}, false));
    f.values[{F::CurveSymbolWidth, 0}] = 5;
    f.values[{F::CurveLineWidth, 1}] = 2;
    f.tree.reload();
    f.type(F::CurveSymbolWidth, 0, "0");
    f.type(F::CurveLineWidth, 1, "1.5");
    EXPECT_EQ(f.messages, QStringList({"Invalid value", "Invalid value"}));
    EXPECT_TRUE(f.applied.isEmpty());
    EXPECT_EQ(f.tree.findSettingItem(F::CurveSymbolWidth, 0)->text(1), "5");
    EXPECT_EQ(f.tree.findSettingItem(F::CurveLineWidth, 1)->text(1), "2");

    QTreeWidgetItem* item = f.tree.findSettingItem(F::CurveSymbolWidth, 0);
    f.tree.setCurrentItem(item);
    QTest::keyClick(&f.tree, Qt::Key_7); // a printable key opens the editor
    ASSERT_EQ(f.tree.editingItem(), item);
    ASSERT_NE(f.tree.inPlaceEditor(), nullptr);
    f.tree.inPlaceEditor()->setText("9");
    QTest::keyClick(&f.tree, Qt::Key_Escape);
    EXPECT_EQ(f.tree.editingItem(), nullptr);
    EXPECT_EQ(item->text(1), "5");
}

TEST(GraphSettingsTree, CurveLabelRenamesItsCategory) {
    Graph g = makeGraph({8, 8});
    TreeFixture f(graphSettingRows(g.get(), {}, false));
    QTreeWidgetItem* label = f.tree.findSettingItem(F::CurveLabel, 1);
    EXPECT_EQ(label->parent()->text(0), "Curve 2 (XY)");
    f.type(F::CurveLabel, 1, "Prices");
    EXPECT_EQ(label->parent()->text(0), "Prices");
    f.type(F::CurveLabel, 1, "");
    EXPECT_EQ(label->parent()->text(0), "Curve 2");
    ASSERT_EQ(f.applied.size(), 2);
    EXPECT_EQ(f.applied[1].value.toString(), "");
}

TEST(GraphSettingsTree, FirstSymbolEntryAppliesMinusOne) {
    Graph g = makeGraph({8});
    TreeFixture f(graphSettingRows(g.get(), {}, false));
    f.values[{F::CurveSymbol, 0}] = -1;
    f.tree.reload();
    auto* symbol = f.editor<QComboBox>(F::CurveSymbol);
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->currentIndex(), 0);
    symbol->setCurrentIndex(2);
    emit symbol->activated(0);
    ASSERT_EQ(f.applied.size(), 1);
    EXPECT_EQ(f.applied[0].property, F::CurveSymbol);
    EXPECT_EQ(f.applied[0].value.toInt(), -1);
}

TEST(GraphSettingsTree, DisagreeingSynchronisedColourShowsTheLink) {
    Graph g = makeGraph({8});
    TreeFixture f(graphSettingRows(g.get(), {}, false));
    f.values[{F::CurveColor, 0}] = QString();
    f.values[{F::CurveFillColor, 0}] = "#ff102030";
    f.tree.reload();
    EXPECT_EQ(f.editor<QPushButton>(F::CurveColor)->toolTip(), "Sync'd with a different value");
    EXPECT_FALSE(f.editor<QPushButton>(F::CurveColor)->icon().isNull());
    EXPECT_EQ(f.editor<QPushButton>(F::CurveFillColor)->toolTip(), "#ff102030");
    EXPECT_TRUE(f.editor<QPushButton>(F::CurveFillColor)->styleSheet().endsWith("#ff102030"));
}

TEST(GraphSettingsTree, FixedSizeAndUnitEnableTheCanvasRows) {
    TreeFixture f(canvasSettingRows());
    struct Case {
        bool fixed;
        int unit;
        bool sizeOn, dpiOn;
    } cases[] = {{false, 1, false, false}, {true, 0, true, false}, {true, 2, true, true}};
    for (const Case& c : cases) {
        f.values[{F::SceneFixedSize, 0}] = c.fixed;
        f.values[{F::SceneUnits, 0}] = c.unit;
        f.tree.reload();
        for (int p : {F::SceneWidth, F::SceneHeight, F::SceneFixedRatio})
            EXPECT_EQ(!f.tree.findSettingItem(p, 0)->isDisabled(), c.sizeOn) << p;
        EXPECT_EQ(!f.tree.findSettingItem(F::SceneDPI, 0)->isDisabled(), c.dpiOn);
    }
    // Clicking "Fixed Size" off applies false and disables the size rows.
    f.values[{F::SceneFixedSize, 0}] = true;
    f.tree.reload();
    f.editor<QCheckBox>(F::SceneFixedSize)->click();
    EXPECT_EQ(f.values.value({F::SceneFixedSize, 0}).toBool(), false);
    EXPECT_TRUE(f.tree.findSettingItem(F::SceneWidth, 0)->isDisabled());
}

TEST(GraphSettingsTree, ChangeWithoutAGraphIsRefusedAndTheTreeReloaded) {
    EXPECT_EQ(graphSettingApply(nullptr, nullptr, F::TitleCaption, "x", 0), "No active graph to apply settings to.");
    Graph g = makeGraph({8});
    TreeFixture f(graphSettingRows(g.get(), {}, false));
    f.values[{F::TitleCaption, 0}] = "Old";
    f.values[{F::LegendEnabled, 0}] = true;
    f.tree.reload();
    f.applyError = graphSettingApply(nullptr, nullptr, 0, {}, 0);
    f.type(F::TitleCaption, 0, "New");
    f.editor<QCheckBox>(F::LegendEnabled)->click();
    EXPECT_EQ(f.messages, QStringList({"No active graph to apply settings to.", "No active graph to apply settings to."}));
    EXPECT_EQ(f.tree.findSettingItem(F::TitleCaption, 0)->text(1), "Old");
    EXPECT_TRUE(f.editor<QCheckBox>(F::LegendEnabled)->isChecked());
}
