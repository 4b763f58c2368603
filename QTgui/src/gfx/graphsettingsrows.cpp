// The rows of the graph settings tree for each kind of object, the values read from plotcore,
// and the check of typed text. Not the widgets (graphsettingswidget.cpp).
#include "gfx/graphsettingsrows.h"

#include "model/graphicsutil.h"
#include "preferences/preferencesdata.h"
#include "properties/graphicspropertymanager.h"
#include "properties/graphpreferences.h"
#include "scene/ovgraphicsview.h"
#include "scene/ovgraphshape.h"
#include "scene/ovgraphtextitem.h"

#include <QColor>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QtDataVisualization/Q3DCamera>

#include <cmath>

namespace {

using F = GfxWindow;
using PM = GraphicsPropertyManager;

constexpr int SURFACE_TYPE = 7;
constexpr int POLAR_TYPE = 6;
constexpr int CONTOUR_TYPE = 3;
constexpr int BAR_TYPE = 1, STACKED_BAR_TYPE = 26, BOX_TYPE = 2, SCATTER_TYPE = 13;
constexpr int PERCENT_MAX = 100;        // opacity, zoom and lighting sliders run over 0 to 100
constexpr int LIGHTING_DIVISOR = 10;    // lighting runs 0 to 10 in tenths
constexpr int CAMERA_PRESET_COUNT = 24; // the presets 0 to 23 of Q3DCamera
const QString CAMERA_PREFIX = QStringLiteral("CameraPreset");

// Builds one object's rows: categories and their children in order.
class RowList {
public:
    void category(const QString& label, bool topLevel = true) {
        SettingRow r;
        r.kind = SettingRow::CategoryRow;
        r.topLevel = topLevel;
        r.label = label;
        rows_.append(r);
    }
    void separator() {
        SettingRow r;
        r.kind = SettingRow::SeparatorRow;
        rows_.append(r);
    }
    SettingRow& add(const QString& label, int property, SettingEditorKind editor = NoSettingEditor, int index = 0) {
        SettingRow r;
        r.label = label;
        r.property = property;
        r.editor = editor;
        r.index = index;
        rows_.append(r);
        return rows_.last();
    }
    void text(const QString& label, int property, int index = 0) { add(label, property, NoSettingEditor, index); }
    void font(const QString& label, int property, int index = 0) { add(label, property, FontSettingEditor, index); }
    void color(const QString& label, int property, int index = 0) { add(label, property, ColorSettingEditor, index); }
    void check(const QString& label, int property, int index = 0) { add(label, property, CheckSettingEditor, index); }
    void choice(const QString& label, int property, const QStringList& items, int index = 0, int offset = 0) {
        if (items.isEmpty()) return; // a choice without items has no row
        SettingRow& r = add(label, property, ChoiceSettingEditor, index);
        r.choices = items;
        r.offset = offset;
    }
    void slider(const QString& label, int property, int divisor, int index = 0) {
        add(label, property, SliderSettingEditor, index).divisor = divisor;
    }
    void button(const QString& label, int property) {
        add(label, property).kind = SettingRow::ButtonRow;
    }
    void collapseLastCategory() {
        for (int i = rows_.size() - 1; i >= 0; --i)
            if (rows_[i].kind == SettingRow::CategoryRow) {
                rows_[i].collapsed = true;
                return;
            }
    }
    SettingRows rows() const { return rows_; }

private:
    SettingRows rows_;
};

int firstType(const qwtGraph* graph) { return graph->curves[0].graphType; }

void addLegendRows(RowList& r) {
    const QStringList& interpreters = GraphPreferencesData::TEXT_INTERPRETERS;
    r.category(QObject::tr("Legend"));
    r.check(QObject::tr("Enabled"), F::LegendEnabled);
    r.font(QObject::tr("Font"), F::LegendFont);
    r.color(QObject::tr("Text Color"), F::LegendColor);
    r.color(QObject::tr("Back Color"), F::LegendBGColor);
    r.separator();
    r.color(QObject::tr("Border Color"), F::LegendBorderColor);
    r.choice(QObject::tr("Border Style"), F::LegendBorderStyle, GraphPreferencesData::XY_STYLES);
    r.text(QObject::tr("Border Width"), F::LegendBorderWidth);
    r.slider(QObject::tr("Opacity"), F::LegendOpacity, 1);
    r.choice(QObject::tr("Orientation"), F::LegendOrientation, {QObject::tr("Horizontal"), QObject::tr("Vertical")});
    r.choice(QObject::tr("Interpreter"), F::LegendInterpreter, interpreters);
    r.separator();
    r.text(QObject::tr("Title Caption"), F::LegendTitleCaption);
    r.font(QObject::tr("Title Font"), F::LegendTitleFont);
    r.color(QObject::tr("Title Color"), F::LegendTitleColor);
    r.choice(QObject::tr("Title Interpreter"), F::LegendTitleInterpreter, interpreters);
}

// The property ids of one axis kind, in row order.
struct AxisIds {
    int enabled, label, rangeMin, rangeMax, labelFont, labelColor, labelInterpreter, numbersFont, numbersColor,
        lineStyle, lineColor, lineWidth, lineTicks, gridStyle, gridColor, gridWidth, minorStyle, minorColor, minorWidth;
};
constexpr AxisIds X_IDS = {F::XAxisEnabled, F::XAxisLabel, F::XAxisRangeMin, F::XAxisRangeMax, F::XAxisLabelFont,
                           F::XAxisLabelColor, F::XAxisLabelInterpreter, F::XAxisNumberFont, F::XAxisNumberColor,
                           F::XAxisLineStyle, F::XAxisLineColor, F::XAxisLineWidth, F::XAxisLineTicksDisplay,
                           F::XAxisGridLineStyle, F::XAxisGridLineColor, F::XAxisGridLineWidth,
                           F::XAxisMinorGridLineStyle, F::XAxisMinorGridLineColor, F::XAxisMinorGridLineWidth};
constexpr AxisIds Y_IDS = {F::YAxisEnabled, F::YAxisLabel, F::YAxisRangeMin, F::YAxisRangeMax, F::YAxisLabelFont,
                           F::YAxisLabelColor, F::YAxisLabelInterpreter, F::YAxisNumberFont, F::YAxisNumberColor,
                           F::YAxisLineStyle, F::YAxisLineColor, F::YAxisLineWidth, F::YAxisLineTicksDisplay,
                           F::YAxisGridLineStyle, F::YAxisGridLineColor, F::YAxisGridLineWidth,
                           F::YAxisMinorGridLineStyle, F::YAxisMinorGridLineColor, F::YAxisMinorGridLineWidth};

void addAxisRows(RowList& r, const AxisIds& id, int type, int a) {
    const QStringList& styles = GraphPreferencesData::XY_STYLES;
    if (type != SURFACE_TYPE) r.choice(QObject::tr("Enabled"), id.enabled, GraphPreferencesData::AXIS_ENABLE_OPTIONS, a);
    r.text(QObject::tr("Label"), id.label, a);
    r.separator();
    r.text(QObject::tr("Range Min"), id.rangeMin, a);
    r.text(QObject::tr("Range Max"), id.rangeMax, a);
    if (type == SURFACE_TYPE) return;
    r.separator();
    r.font(QObject::tr("Label Font"), id.labelFont, a);
    r.color(QObject::tr("Label Color"), id.labelColor, a);
    r.choice(QObject::tr("Label Interpreter"), id.labelInterpreter, GraphPreferencesData::TEXT_INTERPRETERS, a);
    r.separator();
    r.font(QObject::tr("Numbers Font"), id.numbersFont, a);
    r.color(QObject::tr("Numbers Color"), id.numbersColor, a);
    r.separator();
    r.choice(QObject::tr("Line Style"), id.lineStyle, styles, a);
    r.color(QObject::tr("Line Color"), id.lineColor, a);
    r.text(QObject::tr("Line Width"), id.lineWidth, a);
    if (type != POLAR_TYPE)
        r.choice(QObject::tr("Line Ticks"), id.lineTicks, GraphPreferencesData::AXIS_TICS_DISPLAY_OPTIONS, a);
    r.separator();
    r.choice(QObject::tr("Grid Style"), id.gridStyle, styles, a);
    r.color(QObject::tr("Grid Color"), id.gridColor, a);
    r.text(QObject::tr("Grid Width"), id.gridWidth, a);
    r.separator();
    r.choice(QObject::tr("Minor Grid Style"), id.minorStyle, styles, a);
    r.color(QObject::tr("Minor Grid Color"), id.minorColor, a);
    r.text(QObject::tr("Minor Grid Width"), id.minorWidth, a);
}

QString axisLabel(bool x, int a, int type) {
    if (type == POLAR_TYPE || type == SURFACE_TYPE)
        return x ? (type == POLAR_TYPE ? QObject::tr("Azimuth") : QObject::tr("X-Axis")) : QObject::tr("Y-Axis");
    if (x) return QObject::tr("X-Axis") + (a == 0 ? QObject::tr(" Bottom") : QObject::tr(" Top"));
    return QObject::tr("Y-Axis") + (a == 0 ? QObject::tr(" Left") : QObject::tr(" Right"));
}

void addAxes(RowList& r, const qwtGraph* graph, const QList<Qt::Alignment>& used, bool chart2D) {
    const int type = firstType(graph);
    const bool onlyUsed = type == POLAR_TYPE || type == SURFACE_TYPE;
    const QList<Qt::Alignment> inRecord = GraphicsUtil::graphAlignments(graph);
    for (int a = 0; a < 2; ++a) {
        for (bool x : {true, false}) {
            const Qt::Alignment alignment = (x ? GraphicsUtil::X_AXIS_ALIGNMENTS : GraphicsUtil::Y_AXIS_ALIGNMENTS)[a];
            if (onlyUsed && !inRecord.contains(alignment)) continue;
            r.category(axisLabel(x, a, type));
            addAxisRows(r, x ? X_IDS : Y_IDS, type, a);
            if (chart2D && !used.contains(alignment)) r.collapseLastCategory();
        }
    }
}

void addLevels(RowList& r, int type) {
    r.category(QObject::tr("Levels"));
    if (type == CONTOUR_TYPE) {
        r.separator();
        r.check(QObject::tr("Show Labels"), F::ContourLabelsShow);
        r.font(QObject::tr("Label Font"), F::ContourLabelsFont);
        r.text(QObject::tr("Label Format"), F::ContourLabelsFormat);
        r.text(QObject::tr("Label Precision"), F::ContourLabelsPrecision);
        r.separator();
        r.text(QObject::tr("Line Width"), F::CurveLineWidth);
        r.text(QObject::tr("Count"), F::ZLevelCount);
    } else {
        r.check(QObject::tr("Show Wireframe"), F::SurfaceWireframeShow);
        r.slider(QObject::tr("Lighting"), F::SurfaceLighting, LIGHTING_DIVISOR);
        r.choice(QObject::tr("Camera Angle"), F::SurfaceCameraAngle, graphSettingCameraNames());
        r.slider(QObject::tr("Zoom Level"), F::SurfaceZoomLevel, 1);
    }
    r.button(QObject::tr("Colors"), F::ZLevelColors);
}

bool firstOfGroup(const qwtGraph* graph, int curve) {
    for (int j = 0; j < curve; ++j)
        if (graph->curves[j].groupId == graph->curves[curve].groupId) return false;
    return true;
}

QString curveCategoryLabel(const qwtCurve& curve, int i) {
    QString name = PreferencesData::instance().toUnicode(curve.legText);
    if (name.isEmpty()) name = graphSettingCurveName(i);
    return name + QStringLiteral(" (%1)").arg(GraphicsUtil::graphTypeDisplayName(curve.graphType));
}

void addCurve(RowList& r, const qwtGraph* graph, int i) {
    const qwtCurve& c = graph->curves[i];
    const int u = c.graphType;
    r.category(curveCategoryLabel(c, i));
    if (firstOfGroup(graph, i)) r.text(QObject::tr("Label"), F::CurveLabel, i);
    if (i == 0 && (u == BAR_TYPE || u == STACKED_BAR_TYPE)) {
        r.check(QObject::tr("Bar Stacked"), F::CurveBarStacked, i);
        r.text(QObject::tr("Bar Width"), F::CurveBarWidth, i);
    } else if (i == 0 && u == BOX_TYPE) {
        r.text(QObject::tr("Bar Width"), F::CurveBarWidth, i);
        r.text(QObject::tr("Jitter Range"), F::CurveJitterRange, i);
        r.text(QObject::tr("Box Group Spacing"), F::CurveBoxGroupSpacing, i);
    }
    r.separator();
    r.color(QObject::tr("Line Color"), F::CurveColor, i);
    r.text(QObject::tr("Line Width"), F::CurveLineWidth, i);
    if (u != SCATTER_TYPE) r.choice(QObject::tr("Line Style"), F::CurveStyle, GraphPreferencesData::XY_STYLES, i);
    r.separator();
    r.color(QObject::tr("Fill Color"), F::CurveFillColor, i);
    r.slider(QObject::tr("Fill Opacity"), F::CurveFillOpacity, 1, i);
    r.choice(QObject::tr("Fill Pattern"), F::CurveFillPattern, GraphPreferencesData::FILL_PATTERNS, i);
    if (u != BOX_TYPE && GraphicsUtil::FILLABLE_GRAPH_TYPES.contains(u)) return;
    r.separator();
    r.choice(QObject::tr("Symbol"), F::CurveSymbol, GraphPreferencesData::XY_SYMBOLS, i, -1);
    r.text(QObject::tr("Symbol Width"), F::CurveSymbolWidth, i);
    if (u == SCATTER_TYPE) {
        r.separator();
        r.text(QObject::tr("Jitter Range"), F::CurveJitterRange, i);
    } else {
        r.color(QObject::tr("Symbol Line Color"), F::CurveSymbolLineColor, i);
        r.text(QObject::tr("Symbol Line Width"), F::CurveSymbolLineWidth, i);
    }
}

bool isInteger(const QString& text, int minimum) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok && v >= minimum;
}

bool isNumber(const QString& text, double minimum, bool strict) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) && (strict ? v > minimum : v >= minimum);
}

QString colorName(const QColor& c) { return c.name(QColor::HexArgb); }

} // namespace

QString graphSettingCurveName(int curve) { return QObject::tr("Curve %1").arg(curve + 1); }

QStringList graphSettingCameraNames() {
    const QMetaObject& camera = QtDataVisualization::Q3DCamera::staticMetaObject;
    const QMetaEnum presets = camera.enumerator(camera.indexOfEnumerator("CameraPreset"));
    static const QRegularExpression capital(QStringLiteral("(?<!^)(?<![A-Z])([A-Z])"));
    QStringList names;
    for (int v = 0; v < CAMERA_PRESET_COUNT; ++v) {
        QString key = QString::fromLatin1(presets.valueToKey(v));
        key.remove(0, CAMERA_PREFIX.size());
        names << key.replace(capital, QStringLiteral(" \\1"));
    }
    return names;
}

bool graphSettingCurveListed(const qwtGraph* graph, int curve) {
    return graph->curves[curve].groupingBehavior != 0 || firstOfGroup(graph, curve);
}

SettingRows graphSettingRows(const qwtGraph* graph, const QList<Qt::Alignment>& usedAlignments, bool chart2D) {
    RowList r;
    if (!graph || graph->curveCount < 1 || !graph->curves) return r.rows();
    const int type = firstType(graph);
    r.category(QObject::tr("General"));
    r.color(QObject::tr("Background"), F::GeneralBGColor);
    if (type != SURFACE_TYPE) addLegendRows(r);
    r.category(QObject::tr("Title"));
    r.text(QObject::tr("Caption"), F::TitleCaption);
    r.font(QObject::tr("Font"), F::TitleFont);
    r.color(QObject::tr("Color"), F::TitleColor);
    if (type != SURFACE_TYPE) r.choice(QObject::tr("Interpreter"), F::TitleInterpreter, GraphPreferencesData::TEXT_INTERPRETERS);
    if (type == SURFACE_TYPE) {
        r.category(QObject::tr("Axes"));
        r.separator();
        r.check(QObject::tr("Grid Enabled"), F::ZAxisGridLineStyle);
        r.color(QObject::tr("Grid Color"), F::ZAxisGridLineColor);
        r.font(QObject::tr("Label Font"), F::ZAxisLabelFont);
        r.color(QObject::tr("Label Color"), F::ZAxisLabelColor);
    }
    addAxes(r, graph, usedAlignments, chart2D);
    if (type == SURFACE_TYPE) {
        r.category(QObject::tr("Z-Axis"));
        r.text(QObject::tr("Label"), F::ZAxisLabel);
        r.separator();
        r.text(QObject::tr("Range Min"), F::ZAxisRangeMin);
        r.text(QObject::tr("Range Max"), F::ZAxisRangeMax);
    }
    if (type == CONTOUR_TYPE || type == SURFACE_TYPE) {
        addLevels(r, type);
        return r.rows();
    }
    for (int i = 0; i < graph->curveCount; ++i)
        if (graphSettingCurveListed(graph, i)) addCurve(r, graph, i);
    return r.rows();
}

SettingRows canvasSettingRows() {
    RowList r;
    r.category(QObject::tr("Canvas Size"));
    r.check(QObject::tr("Fixed Size"), F::SceneFixedSize);
    r.choice(QObject::tr("Units"), F::SceneUnits, OVUnitGraphicsView::units());
    r.text(QObject::tr("Width"), F::SceneWidth);
    r.text(QObject::tr("Height"), F::SceneHeight);
    r.check(QObject::tr("Fixed Ratio"), F::SceneFixedRatio);
    r.text(QObject::tr("DPI"), F::SceneDPI);
    r.category(QObject::tr("Canvas General"));
    r.color(QObject::tr("Background"), F::SceneBGColor);
    return r.rows();
}

SettingRows shapeSettingRows(bool isLine) {
    RowList r;
    if (isLine) {
        r.category(QObject::tr("Arrow"));
        r.text(QObject::tr("Start Head Size"), F::ArrowStartSize);
        r.text(QObject::tr("End Head Size"), F::ArrowEndSize);
    } else {
        r.category(QObject::tr("Fill"));
        r.color(QObject::tr("Color"), F::FillColor);
        r.slider(QObject::tr("Opacity"), F::FillOpacity, 1);
    }
    r.category(isLine ? QObject::tr("Line") : QObject::tr("Border"));
    r.choice(QObject::tr("Style"), F::BorderStyle, GraphPreferencesData::XY_STYLES);
    r.color(QObject::tr("Color"), F::BorderColor);
    r.text(QObject::tr("Width"), F::BorderWidth);
    return r.rows();
}

SettingRows textItemSettingRows() {
    RowList r;
    r.category(QObject::tr("Fill"));
    r.color(QObject::tr("Color"), F::FillColor);
    r.slider(QObject::tr("Opacity"), F::FillOpacity, 1);
    r.category(QObject::tr("Border"));
    r.choice(QObject::tr("Style"), F::BorderStyle, OVGraphTextItem::CSS_BORDER_STYLES);
    r.color(QObject::tr("Color"), F::BorderColor);
    r.text(QObject::tr("Width"), F::BorderWidth);
    r.category(QObject::tr("Text"));
    r.font(QObject::tr("Font"), F::TextFont);
    r.color(QObject::tr("Color"), F::TextColor);
    r.choice(QObject::tr("Alignment"), F::TextAlignment, GfxWindow::ALIGN_MAP.keys());
    r.choice(QObject::tr("Interpreter"), F::TextInterpreter, GraphPreferencesData::TEXT_INTERPRETERS);
    r.category(QObject::tr("Origin Position"));
    r.choice(QObject::tr("Horizontal"), F::TextOriginHorizontalPosition, GraphPreferencesData::TEXT_ORIGIN_HORIZONTAL_POSITIONS);
    r.choice(QObject::tr("Vertical"), F::TextOriginVerticalPosition, GraphPreferencesData::TEXT_ORIGIN_VERTICAL_POSITIONS);
    r.category(QObject::tr("Content (Text/HTML)"));
    SettingRow& content = r.add(QString(), F::TextContent, RichTextSettingEditor);
    content.topLevel = true;
    return r.rows();
}

SettingValues graphSettingValues(const GfxWindow& window) {
    SettingValues out;
    const qwtGraph* graph = window.graph();
    if (!graph) return out;
    auto read = [&](int index) {
        return [&out, graph, index](PM::GraphicsProperty p, int i) {
            const int at = index < 0 ? i : index;
            out.append({int(p), at, PM::readSetting(graph, p, at)});
        };
    };
    PM::apply(read(-1), PM::GeneralTarget | PM::XAxisTarget | PM::YAxisTarget | PM::General3DTarget |
                            PM::ContourTarget | PM::SurfaceTarget, 0);
    PM::apply(read(1), PM::XAxisTarget | PM::YAxisTarget, 0);
    for (int a = 0; a < 2; ++a) {
        const Range x = window.axisRange(GraphicsUtil::X_AXIS_ALIGNMENTS[a]);
        const Range y = window.axisRange(GraphicsUtil::Y_AXIS_ALIGNMENTS[a]);
        out.append({F::XAxisRangeMin, a, x.min.value});
        out.append({F::XAxisRangeMax, a, x.max.value});
        out.append({F::YAxisRangeMin, a, y.min.value});
        out.append({F::YAxisRangeMax, a, y.max.value});
    }
    const Range z = window.axisRange(Qt::AlignCenter);
    out.append({F::ZAxisRangeMin, 0, z.min.value});
    out.append({F::ZAxisRangeMax, 0, z.max.value});
    auto curve = [&out, graph](PM::GraphicsProperty p, int i) {
        if (graphSettingCurveListed(graph, i)) out.append({int(p), i, PM::readSetting(graph, p, i)});
    };
    if (graph->curves) PM::apply(curve, PM::CurveTarget, graph->curveCount);
    return out;
}

SettingValues canvasSettingValues(const OVUnitGraphicsView& view, const QColor& background) {
    return {{F::SceneFixedSize, 0, view.fixedScene()},
            {F::SceneFixedRatio, 0, view.fixedAspectRatio()},
            {F::SceneWidth, 0, QString::number(view.unitWidth(), 'f', 2)},
            {F::SceneHeight, 0, QString::number(view.unitHeight(), 'f', 2)},
            {F::SceneUnits, 0, view.unit()},
            {F::SceneDPI, 0, view.dpi()},
            {F::SceneBGColor, 0, colorName(background)}};
}

SettingValues shapeSettingValues(const OVGraphShape& shape) {
    SettingValues out = {{F::BorderColor, 0, colorName(shape.penColor())},
                         {F::BorderStyle, 0, int(shape.penStyle())},
                         {F::BorderWidth, 0, shape.penWidth()},
                         {F::FillColor, 0, colorName(shape.bgColor())},
                         {F::FillOpacity, 0, shape.opacity()}};
    if (const auto* line = qobject_cast<const OVGraphLine*>(&shape)) {
        out.append({F::ArrowStartSize, 0, line->arrowStartSize()});
        out.append({F::ArrowEndSize, 0, line->arrowEndSize()});
    }
    return out;
}

SettingValues textItemSettingValues(const OVGraphTextItem& item) {
    return {{F::BorderColor, 0, colorName(item.borderColor())},
            {F::BorderStyle, 0, item.borderStyle()},
            {F::BorderWidth, 0, item.borderWidth()},
            {F::FillColor, 0, colorName(item.bgColor())},
            {F::FillOpacity, 0, item.opacity()},
            {F::TextFont, 0, item.textFont().toString()},
            {F::TextColor, 0, colorName(item.color())},
            {F::TextAlignment, 0, item.alignmentKey()},
            {F::TextInterpreter, 0, item.interpreter()},
            {F::TextOriginHorizontalPosition, 0, item.horizontalOriginPosition()},
            {F::TextOriginVerticalPosition, 0, item.verticalOriginPosition()},
            {F::TextContent, 0, item.toHtml()}};
}

bool graphSettingTextValid(int property, const QString& text) {
    switch (property) {
    case F::ContourLabelsPrecision: case F::CurveLineWidth: return isInteger(text, 0);
    case F::CurveSymbolWidth: case F::ZLevelCount: return isInteger(text, 1);
    case F::ContourLabelsFormat: return text.size() == 1 && text.at(0).toLatin1() > ' ';
    case F::XAxisRangeMin: case F::XAxisRangeMax: case F::YAxisRangeMin: case F::YAxisRangeMax:
    case F::ZAxisRangeMin: case F::ZAxisRangeMax: return isNumber(text, -HUGE_VAL, false);
    case F::SceneWidth: case F::SceneHeight: case F::SceneDPI: return isNumber(text, 0, true);
    case F::LegendBorderWidth: case F::XAxisLineWidth: case F::XAxisGridLineWidth: case F::XAxisMinorGridLineWidth:
    case F::YAxisLineWidth: case F::YAxisGridLineWidth: case F::YAxisMinorGridLineWidth: case F::CurveBarWidth:
    case F::CurveJitterRange: case F::CurveBoxGroupSpacing: case F::CurveSymbolLineWidth: case F::BorderWidth:
    case F::ArrowStartSize: case F::ArrowEndSize: return isNumber(text, 0, false);
    default: return true; // captions, labels and other free text
    }
}
