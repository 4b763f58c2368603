// The property catalogue (kinds, options), the visiting order of apply, the sync pairs and the
// enabling rules of the graph property manager. Not the editor widgets (propertyeditors.cpp).
#include "properties/graphicspropertymanager.h"

#include "properties/graphpreferences.h"

#include <QMetaEnum>
#include <QRegularExpression>
#include <QWidget>

using GPM = GraphicsPropertyManager;

namespace {

// The built-in option list of a combo-box property.
enum class Options {
    NoOptions, TextInterpreters, LegendVertical, LegendHorizontal, LegendInside, LegendOrientation,
    XyStyles, AxisEnable, AxisTics, SciFormats, OffOn, CameraPresets, FillPatterns, XySymbols, BarStacked,
};

// One catalogue line. The same .def file is expanded into the GraphicsProperty enum in the header
// and into PROPERTY_ROWS here, so a property and its row cannot drift apart.
struct PropertyRow {
    int value;
    GPM::GraphicsPropertyType kind;
    Options options;
};

// Short names kept in scope at the point where the .def file is expanded below, together with the
// using enum that does the same for the option lists.
constexpr GPM::GraphicsPropertyType None = GPM::GraphicsUnknownProperty;
constexpr GPM::GraphicsPropertyType LineEdit = GPM::GraphicsLineEditProperty;
constexpr GPM::GraphicsPropertyType ComboBox = GPM::GraphicsComboBoxProperty;
constexpr GPM::GraphicsPropertyType CheckBox = GPM::GraphicsCheckBoxProperty;
constexpr GPM::GraphicsPropertyType Slider = GPM::GraphicsSliderProperty;
constexpr GPM::GraphicsPropertyType Color = GPM::GraphicsColorProperty;
constexpr GPM::GraphicsPropertyType Font = GPM::GraphicsFontProperty;
constexpr GPM::GraphicsPropertyType Custom = GPM::GraphicsCustomProperty;
using enum Options;

constexpr PropertyRow PROPERTY_ROWS[] = {
#define GRAPHICS_PROPERTY(name, value, kind, options) {value, kind, options},
#include "properties/graphicsproperties.def"
#undef GRAPHICS_PROPERTY
};

// Linear search by property value. Null means that the value has no row, which callers turn into
// GraphicsUnknownProperty or an empty option list.
const PropertyRow* propertyRow(int property) {
    for (const PropertyRow& r : PROPERTY_ROWS)
        if (r.value == property) return &r;
    return nullptr;
}

// The groups that apply visits, in flag order, each over a range of property values.
struct ApplyGroup {
    // The range includes both ends and runs over numeric enum values, not over rows. A new
    // property is visited with its group only if its value in the .def file lies between first and
    // last.
    GPM::GraphicsApplyTarget flag;
    int first;
    int last;
};
constexpr ApplyGroup APPLY_GROUPS[] = {
    {GPM::GeneralTarget, GPM::GeneralBGColor, GPM::LegendTitleInterpreter},
    {GPM::XAxisTarget, GPM::XAxisLabel, GPM::XAxisTicLabelAngle},
    {GPM::YAxisTarget, GPM::YAxisLabel, GPM::YAxisTicLabelAngle},
    {GPM::General3DTarget, GPM::StartFullRefreshSettings, GPM::ZLevelColors},
    {GPM::ContourTarget, GPM::ContourLabelsShow, GPM::ContourLabelsFont},
    {GPM::SurfaceTarget, GPM::ZAxisLabel, GPM::SurfaceZoomLevel},
};

// Curves of a profile, visited when apply is given a negative count.
constexpr int DEFAULT_CURVE_COUNT = GraphPreferencesData::CURVE_COUNT;

// Display names of the presets, built from the enumerator names: the first 12 characters,
// "CameraPreset", are cut off and a space goes before a capital that follows a non-capital.
// CameraPresetFrontLow becomes "Front Low", and CameraPresetDirectlyAboveCCW45 becomes "Directly
// Above CCW45", because the run of capitals is kept together.
QStringList cameraPresetNames() {
    const QMetaEnum e = QMetaEnum::fromType<GPM::CameraPreset>();
    static const QRegularExpression capital(QStringLiteral("(?<!^)(?<![A-Z])([A-Z])"));
    QStringList names;
    // Starts at value 0, so the position of a name in the list equals the preset's value.
    // CameraPresetNone (-1) gets no entry. The enumerators must stay contiguous, since a gap would
    // yield an empty name.
    for (int v = GPM::CameraPresetFrontLow; v <= GPM::CameraPresetDirectlyBelow; ++v)
        names << QString::fromLatin1(e.valueToKey(v)).mid(12).replace(capital, QStringLiteral(" \\1"));
    return names;
}

// The position of a text in its list is the option index that the defaults and the range check of
// profile values work with. Reordering a list changes the meaning of stored numbers.
QStringList optionList(Options options) {
    using P = GraphPreferencesData;
    switch (options) {
    case TextInterpreters: return P::TEXT_INTERPRETERS;
    case LegendVertical: return {"Top", "Middle", "Bottom"};
    case LegendHorizontal: return {"Right", "Center", "Left"};
    case LegendInside: return {"Inside", "Outside"};
    case LegendOrientation: return {"Best", "Horizontal", "Vertical"};
    case XyStyles: return P::XY_STYLES;
    case AxisEnable: return P::AXIS_ENABLE_OPTIONS;
    case AxisTics: return P::AXIS_TICS_DISPLAY_OPTIONS;
    case SciFormats: return P::SCI_FORMAT_FLAGS;
    case OffOn: return {"Off", "On"};
    case CameraPresets: return cameraPresetNames();
    case FillPatterns: return P::FILL_PATTERNS;
    case XySymbols: return P::XY_SYMBOLS;
    case BarStacked: return P::BAR_STACKED_OPTIONS;
    // Listed instead of a default label, so that a compiler which checks enum switches can point
    // out a new Options value without a case.
    case NoOptions: break;
    }
    return {};
}

bool isAnyOf(GraphicsUtil::Category c, std::initializer_list<GraphicsUtil::Category> set) {
    for (GraphicsUtil::Category s : set)
        if (c == s) return true;
    return false;
}

} // namespace

// Built on the first call and shared from then on, with the sync pairs registered by the
// constructor.
GPM* GPM::instance() {
    static GPM manager;
    return &manager;
}

// Visits properties in a fixed order: the flagged groups in table order with index 0, then the
// curves one after another. With curveCount 2, curve 0 gets its whole range from CurveLabel to
// CurveBoxGroupSpacing before curve 1 starts.
void GPM::apply(const PropertyFunction& function, GraphicsApplyTargets targets, int curveCount) {
    for (const ApplyGroup& g : APPLY_GROUPS) {
        if (!targets.testFlag(g.flag)) continue;
        // The ranges may contain values without a row or with the unknown kind. They are skipped
        // here, so the function is not called for them.
        for (int p = g.first; p <= g.last; ++p)
            if (propertyType(GraphicsProperty(p)) != GraphicsUnknownProperty) function(GraphicsProperty(p), 0);
    }
    if (!targets.testFlag(CurveTarget)) return;
    // Zero is a real count and visits no curve, which is how callers ask for the groups alone.
    const int n = curveCount < 0 ? DEFAULT_CURVE_COUNT : curveCount;
    for (int i = 0; i < n; ++i)
        for (int p = CurveLabel; p <= CurveBoxGroupSpacing; ++p) function(GraphicsProperty(p), i);
}

// The 3-D group goes with both Surface and Contour, while each of these adds its own group on top.
// withCurves is taken as given even for Surface, so callers that want no curves there must pass
// false.
GPM::GraphicsApplyTargets GPM::targets(GraphicsUtil::Category category, bool withCurves) {
    GraphicsApplyTargets t = GeneralTarget | XAxisTarget | YAxisTarget;
    if (category == GraphicsUtil::Surface) t |= General3DTarget | SurfaceTarget;
    if (category == GraphicsUtil::Contour) t |= General3DTarget | ContourTarget;
    if (withCurves) t |= CurveTarget;
    return t;
}

GPM::GraphicsPropertyType GPM::propertyType(GraphicsProperty property) {
    const PropertyRow* r = propertyRow(property);
    return r ? r->kind : GraphicsUnknownProperty;
}

// The range test relies on the sync properties having adjacent values, from CurveSyncLineColor to
// CurveSymbolSyncSymbolLineColor.
bool GPM::isSingletonProperty(GraphicsProperty property) {
    return property == CurveBarStacked || (property >= CurveSyncLineColor && property <= CurveSymbolSyncSymbolLineColor);
}

// Each call names the check box, the property it governs, the partner and the value that stands
// for "synchronised". For the symbol line width that value is -1, which is also its default
// outside Box, so the box starts out checked there.
GPM::GraphicsPropertyManager(QObject* parent) : QObject(parent) {
    addSyncProperty(CurveSyncLineColor, CurveLineColor, CurveFillColor, QString());
    addSyncProperty(CurveSyncFillColor, CurveFillColor, CurveLineColor, QString());
    addSyncProperty(CurveSymbolSyncSymbolLineColor, CurveSymbolLineColor, CurveLineColor, QString());
    addSyncProperty(CurveSymbolSyncSymbolLineWidth, CurveSymbolLineWidth, CurveLineWidth, -1);
}

GPM::~GraphicsPropertyManager() = default;

// The name must be spelled exactly like an enumerator. Anything else gives UnknownProperty.
GPM::GraphicsProperty GPM::propertyFromString(const QString& name) const {
    bool ok = false;
    const int v = QMetaEnum::fromType<GraphicsProperty>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? GraphicsProperty(v) : UnknownProperty;
}

// Stores the same record under both keys, so it can be found from the check box or from the
// governed property. A second call with the same key would replace the earlier entry in that hash.
void GPM::addSyncProperty(int syncProperty, int property, int partner, const QVariant& syncValue) {
    const SyncPropertyInfo info{syncProperty, property, partner, syncValue};
    syncBySyncProperty_.insert(syncProperty, info);
    syncByProperty_.insert(property, info);
}

// One check box state goes to all five profile curves: the editors of the governed property are
// disabled while it is checked, and the check box value is set at each index. A property that is
// not a registered sync property changes nothing.
void GPM::checkSyncCheckBox(GraphicsProperty syncProperty, bool checked) {
    const auto it = syncBySyncProperty_.constFind(syncProperty);
    if (it == syncBySyncProperty_.constEnd()) return;
    for (int i = 0; i < DEFAULT_CURVE_COUNT; ++i) {
        setPropertyWidgetEnabled(GraphicsProperty(it->property), !checked, i);
        setPropertyValue(syncProperty, checked, i);
    }
}

// Curve 0 decides for all curves. If its symbol line width is -1, the box is checked and the width
// editors are disabled; a width of 1 unchecks it and enables them.
void GPM::checkSyncBoxes(const std::function<QVariant(GraphicsProperty)>& curve0Value) {
    for (const SyncPropertyInfo& info : std::as_const(syncBySyncProperty_)) {
        const auto governed = GraphicsProperty(info.property);
        // A pair whose governed property has no editor on curve 0 is left as it is.
        if (!propertyWidget(governed, 0)) continue;
        checkSyncCheckBox(GraphicsProperty(info.syncProperty), curve0Value(governed) == info.syncValue);
    }
}

QStringList GPM::comboPropertyDefaultOptions(GraphicsProperty property) const {
    const PropertyRow* r = propertyRow(property);
    return r && r->kind == GraphicsComboBoxProperty ? optionList(r->options) : QStringList();
}

// The symbol list starts with "None", whose stored value is -1, so option 0 maps to -1 and option
// 1, "Ellipse", to 0. Other properties get an invalid variant, meaning no separate data value.
QVariant GPM::comboDataValue(GraphicsProperty property, int optionIndex) const {
    return property == CurveSymbol ? QVariant(optionIndex - 1) : QVariant();
}

// Answers from the category and curve index, without touching the editor concerned. Properties not
// named here are enabled everywhere.
bool GPM::isPropertyEnabled(GraphicsProperty property, GraphicsUtil::Category c, int index) const {
    using U = GraphicsUtil;
    switch (property) {
    case LegendPositionVertical: case LegendPositionHorizontal:
    case LegendPositionInside: case LegendPositionOrientation:
        // The one rule that depends on another editor instead of the category: the legend position
        // follows the current LegendEnabled value, so it has to be evaluated again when that value
        // changes.
        return propertyValue(LegendEnabled, index, true).toBool();
    case CurveFillColor: case CurveFillOpacity: case CurveFillPattern:
        return isAnyOf(c, {U::Bar, U::Scatter, U::Box, U::Area});
    case CurveLineWidth: return c != U::Scatter;
    // Bars take their line style from the first curve's editor, the others being disabled. The
    // index == 0 tests below work the same way for settings offered once per graph.
    case CurveLineStyle: return c != U::Bar || index == 0;
    case CurveSymbol: case CurveSymbolWidth: case CurveSymbolLineWidth: case CurveSymbolLineColor:
        return c != U::Bar;
    case CurveBarStacked: return c == U::Bar && index == 0;
    case CurveBarWidth: return isAnyOf(c, {U::Bar, U::Box}) && index == 0;
    // Scatter offers the jitter for each curve, Box for the first one alone.
    case CurveJitterRange: return c == U::Scatter || (c == U::Box && index == 0);
    case CurveBoxGroupSpacing: return c == U::Box && index == 0;
    // The sync rules test index <= 0 and not index == 0, so a negative index also counts as the
    // single shared check box.
    case CurveSyncLineColor: return c == U::Bar && index <= 0;
    case CurveSyncFillColor: return false;
    case CurveSymbolSyncSymbolLineWidth: return c != U::Scatter && c != U::Bar && index <= 0;
    case CurveSymbolSyncSymbolLineColor: return c != U::Bar && index <= 0;
    default: return true;
    }
}

void GPM::updatePropertyWidgetEnabled(GraphicsProperty property, GraphicsUtil::Category category, int index) {
    setPropertyWidgetEnabled(property, isPropertyEnabled(property, category, index), index);
}

void GPM::updateCurveWidgetsEnabled(GraphicsUtil::Category category) {
    // Surface graphs have no curve settings here, so their curve editors keep the state they have.
    if (category == GraphicsUtil::Surface) return;
    apply([&](GraphicsProperty p, int i) { updatePropertyWidgetEnabled(p, category, i); }, CurveTarget,
          DEFAULT_CURVE_COUNT);
}
