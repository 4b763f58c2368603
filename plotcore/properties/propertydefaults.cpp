// Built-in defaults of the graph properties, and graph records read from and written to settings
// profiles. Not the record fields themselves (propertymapping.cpp).
#include "properties/graphicspropertymanager.h"

#include "properties/graphpreferences.h"

#include <QFont>
#include <QMetaEnum>

#include <algorithm>

#include <cmath>
#include <limits>

using GPM = GraphicsPropertyManager;
using U = GraphicsUtil;

namespace {

// The default shared by all font properties, kept in text form.
const QString DEFAULT_FONT = QStringLiteral("Verdana,10,-1,5,50,0,0,0,0,0");
constexpr int CURVES = GraphPreferencesData::CURVE_COUNT;

// Decides which of the two curve colours takes the palette. For curve 1, an Area graph gets a
// white line and the fill "#8da0cb", while an XY graph gets that colour for the line and none for
// the fill.
QVariant curveColorDefault(GPM::GraphicsProperty p, U::Category c, int index) {
    // The bounds test guards the list access. An index outside 0 to 4 yields a null string instead
    // of a colour.
    const QString palette = index >= 0 && index < CURVES ? GraphPreferencesData::DEFAULT_COLORS[index] : QString();
    if (p == GPM::CurveLineColor) {
        if (c == U::Bar) return QString();
        if (c == U::Area) return QStringLiteral("#ffffff");
        if (c == U::Box) return QStringLiteral("#000000");
        return palette;
    }
    return c == U::Bar || c == U::Box || c == U::Area ? palette : QString();
}

// Defaults of the curve properties, reached through the default branch of propertyDefaultValue.
// Line width, line style and symbol come from the category's style record.
QVariant curveDefault(GPM::GraphicsProperty p, U::Category c, int index) {
    const U::StyleSymbolInfo style = U::graphStyleSymbolInfo(c);
    switch (p) {
    case GPM::CurveLabel: case GPM::CurveSymbolLineColor: return QString();
    case GPM::CurveLineColor: case GPM::CurveFillColor: return curveColorDefault(p, c, index);
    case GPM::CurveFillOpacity: return 75;
    // Indices into FILL_PATTERNS: 0 is "No Fill" for Scatter, 1 is "Solid" for the rest.
    case GPM::CurveFillPattern: return c == U::Scatter ? 0 : 1;
    case GPM::CurveLineWidth: return style.lineWidth;
    case GPM::CurveLineStyle: return style.lineStyle;
    case GPM::CurveSymbol: return style.symbol;
    case GPM::CurveSymbolWidth: return c == U::Box ? 5 : 10;
    // -1 is the sync value registered for this property, so the symbol line width counts as
    // synchronised by default except for Box.
    case GPM::CurveSymbolLineWidth: return c == U::Box ? 1 : -1;
    case GPM::CurveBarStacked: return 0;
    case GPM::CurveBarWidth: return 0.5;
    case GPM::CurveJitterRange: case GPM::CurveBoxGroupSpacing: return 0.0;
    case GPM::CurveSyncLineColor: return c == U::Bar;
    case GPM::CurveSyncFillColor: return !(c == U::Bar || c == U::Box || c == U::Area);
    case GPM::CurveSymbolSyncSymbolLineWidth: case GPM::CurveSymbolSyncSymbolLineColor: return true;
    // A property without a default, such as ZLevelValues, gets an invalid variant.
    default: return {};
    }
}

// Curve properties carry their index at the end, others do not. With the prefix "bar/", curve 2
// gives "bar/CurveLineColor2" and the title gives "bar/TitleCaption". Loading and saving both
// build their keys here, which keeps them matched.
QString settingsKey(const QString& prefix, GPM::GraphicsProperty p, int index) {
    QString key = prefix + QString::fromLatin1(QMetaEnum::fromType<GPM::GraphicsProperty>().valueToKey(p));
    if (p >= GPM::CurveLabel && p <= GPM::CurveBoxGroupSpacing) key += QString::number(index);
    return key;
}

// Reads curve 0 without a check. visitProfile makes sure that it exists before any visitor calls
// this.
U::Category recordCategory(const qwtGraph* graph) { return U::graphCategory(graph->curves[0].graphType); }

// Visits the groups of a record's category: general, axes and 3-D groups with index 0, then,
// unless the category is Surface, the curve properties of the profile's curves.
void visitProfile(const qwtGraph* graph, const GPM::PropertyFunction& f) {
    if (!graph || !graph->curves || graph->curveCount < 1) return; // no category without a curve
    const U::Category c = recordCategory(graph);
    GPM::apply(f, GPM::targets(c, false), 0);
    // Runs over curve indices 0 to 4, whatever the record's own curveCount is.
    if (c != U::Surface) GPM::apply(f, GPM::CurveTarget, CURVES);
}

bool isText(const QVariant& v) {
    return v.userType() == QMetaType::QString || v.userType() == QMetaType::QByteArray;
}

// Both limits are included. A text holding a number passes as well, which matters because settings
// files may return numbers as text.
bool convertsToInt(const QVariant& v, int low, int high) {
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok && i >= low && i <= high;
}

bool isFiniteNumber(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // The conversion accepts texts such as "nan" and "inf", so finiteness has to be tested
    // separately.
    return ok && std::isfinite(d);
}

// Accepts a real bool, the lower-case texts "true" and "false", and 0 or 1 as number or text.
// Other numbers, such as 2, are refused.
bool isBoolean(const QVariant& v) {
    if (v.userType() == QMetaType::Bool) return true;
    const QString t = v.toString();
    return t == QLatin1String("true") || t == QLatin1String("false") || convertsToInt(v, 0, 1);
}

// Range of the values of a combo-box property: its option indices; the symbol list starts at -1
// ("None"), and the camera may be CameraPresetNone.
std::pair<int, int> optionRange(GPM::GraphicsProperty p) {
    // For CurveSymbol the 16 entries give -1 to 14, and for the camera the 24 names give -1 to 23.
    // An empty list gives 0 to -1, which accepts nothing.
    const int n = GPM::instance()->comboPropertyDefaultOptions(p).size();
    if (p == GPM::CurveSymbol) return {-1, n - 2};
    if (p == GPM::SurfaceCameraAngle) return {GPM::CameraPresetNone, n - 1};
    return {0, n - 1};
}

// A value read from a settings profile is taken only when it has the form of the property's
// default: a number where a number is kept, an option index within its list, a text for a text.
bool isValidProfileValue(GPM::GraphicsProperty p, const QVariant& v, const QVariant& def) {
    // A key that is missing from the settings arrives as an invalid variant and so leads to the
    // default.
    if (!v.isValid()) return false;
    switch (GPM::propertyType(p)) {
    case GPM::GraphicsComboBoxProperty: {
        // The format may be stored as text, which is judged by its first letter: "g" passes, "x"
        // does not. The empty test must come first, because at(0) needs a character. A value that
        // is not text goes on to the index check below.
        if (p == GPM::ContourLabelsFormat && isText(v)) {
            const QString t = v.toString();
            return !t.isEmpty() && std::any_of(GraphPreferencesData::SCI_FORMAT_FLAGS.begin(),
                                               GraphPreferencesData::SCI_FORMAT_FLAGS.end(),
                                               [&](const QString& f) { return f.at(0) == t.at(0); });
        }
        const auto [low, high] = optionRange(p);
        return convertsToInt(v, low, high);
    }
    case GPM::GraphicsCheckBoxProperty: return isBoolean(v);
    case GPM::GraphicsFontProperty: return v.userType() == QMetaType::QFont || isText(v);
    // A plain text is accepted beside a list, because QSettings can return a list of one entry as
    // a single string.
    case GPM::GraphicsCustomProperty: return v.userType() == QMetaType::QStringList || isText(v);
    default: break;
    }
    // Numeric curve fields must fit 16 bits, so 40000 is refused and replaced by the default.
    // Combo boxes in this range have already returned above.
    if (p >= GPM::CurveFillOpacity && p <= GPM::CurveSymbolLineWidth)
        return convertsToInt(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    // From here the type of the default decides, which covers colours, captions and plain numbers.
    if (def.userType() == QMetaType::QString) return isText(v);
    // The limit keeps a later conversion to int from overflowing. A fraction such as 2.5 still
    // passes.
    if (def.userType() == QMetaType::Int)
        return isFiniteNumber(v) && std::fabs(v.toDouble()) <= std::numeric_limits<int>::max();
    return isFiniteNumber(v);
}

} // namespace

// The category and index matter for curve properties alone; the cases listed here give the same
// value for every graph.
QVariant GPM::propertyDefaultValue(GraphicsProperty p, GraphicsUtil::Category c, int index) {
    switch (p) {
    case GeneralBGColor: case LegendBGColor: return QStringLiteral("#ffffff");
    case TitleCaption: case LegendTitleCaption: case XAxisLabel: case YAxisLabel: case ZAxisLabel: return QString();
    case TitleFont: case LegendFont: case LegendTitleFont: case XAxisLabelFont: case XAxisNumberFont:
    case YAxisLabelFont: case YAxisNumberFont: case ContourLabelsFont: case ZAxisLabelFont: return DEFAULT_FONT;
    case TitleColor: case LegendColor: case LegendTitleColor: case XAxisLabelColor: case YAxisLabelColor:
    case XAxisNumberColor: case YAxisNumberColor: case XAxisLineColor: case YAxisLineColor: case ZAxisLabelColor:
        return QStringLiteral("#000000");
    case LegendBorderColor: return QStringLiteral("#cccccc");
    case XAxisGridLineColor: case YAxisGridLineColor: case ZAxisGridLineColor: case XAxisMinorGridLineColor:
    case YAxisMinorGridLineColor: return QStringLiteral("#e2e2e2");
    case TitleInterpreter: case LegendInterpreter: case LegendTitleInterpreter: case XAxisLabelInterpreter:
    case YAxisLabelInterpreter: case LegendPositionVertical: case LegendPositionHorizontal: case LegendPositionInside:
    case LegendPositionOrientation: case XAxisLineTicksDisplay: case YAxisLineTicksDisplay: case XAxisGridLineStyle:
    case YAxisGridLineStyle: case XAxisMinorGridLineStyle: case YAxisMinorGridLineStyle: return 0;
    case LegendBorderStyle: case LegendBorderWidth: case XAxisShow: case YAxisShow: case XAxisLineStyle:
    case YAxisLineStyle: case XAxisLineWidth: case YAxisLineWidth: case XAxisGridLineWidth: case YAxisGridLineWidth:
    case XAxisMinorGridLineWidth: case YAxisMinorGridLineWidth: case ContourLabelsShow: case ZAxisGridLineStyle:
    case SurfaceWireframeShow: return 1;
    case LegendEnabled: return true;
    case LegendOpacity: return 75;
    case ZLevelCount: return 10;
    case ZLevelColors: return GraphPreferencesData::VIRIDIS_COLOR_MAP;
    // For the format this is an index, the "g" entry of SCI_FORMAT_FLAGS; for the precision it is
    // the number itself.
    case ContourLabelsFormat: case ContourLabelsPrecision: return 3;
    case SurfaceLighting: return 5;
    // The cast puts a plain int into the variant instead of the enum type, in line with the other
    // option indices.
    case SurfaceCameraAngle: return int(CameraPresetIsometricLeft);
    case SurfaceZoomLevel: return 70;
    default: return curveDefault(p, c, index);
    }
}

// Resets the editors of all groups, including those the category does not use.
void GPM::resetDefaultValues(GraphicsUtil::Category category) {
    const GraphicsApplyTargets all(GeneralTarget | XAxisTarget | YAxisTarget | General3DTarget | ContourTarget |
                                   SurfaceTarget | CurveTarget);
    apply([&](GraphicsProperty p, int i) { setPropertyValue(p, propertyDefaultValue(p, category, i), i); }, all, CURVES);
    // Must follow the reset above. The sync check boxes are set from curve 0's default values and
    // then override their own defaults: for Box the width default is 1, so that box ends up
    // unchecked although its default is true.
    checkSyncBoxes([&](GraphicsProperty governed) { return propertyDefaultValue(governed, category, 0); });
}

// Fills the groups of the record's category and, unless it is Surface, the curve properties. A
// record that is null or has no curve is left untouched.
void GPM::loadBaseFromSettings(qwtGraph* graph) {
    visitProfile(graph, [&](GraphicsProperty p, int i) {
        writeSetting(graph, propertyDefaultValue(p, recordCategory(graph), i), p, i);
    });
}

void GPM::loadFromSettings(qwtGraph* graph, const QScopedPointer<QSettings>& settings, const QString& prefix) {
    visitProfile(graph, [&](GraphicsProperty p, int i) {
        // Worked out first because it serves twice, as the pattern the stored value is checked
        // against and as its replacement.
        const QVariant def = propertyDefaultValue(p, recordCategory(graph), i);
        QVariant v = p == ZLevelValues ? QVariant() : settings->value(settingsKey(prefix, p, i)); // never a pointer from a file
        // ZLevelValues skips the check and reaches writeSetting as an invalid variant, with no
        // default put in its place.
        if (p != ZLevelValues && !isValidProfileValue(p, v, def)) v = def;
        writeSetting(graph, v, p, i);
    });
}

// Visits the same properties under the same keys as loadFromSettings, so a saved profile can be
// read back with the same prefix. The settings pointer must not be null once the record has a
// curve.
void GPM::saveToSettings(const qwtGraph* graph, QScopedPointer<QSettings>& settings, const QString& prefix) {
    visitProfile(graph, [&](GraphicsProperty p, int i) { settings->setValue(settingsKey(prefix, p, i), readSetting(graph, p, i)); });
}
