// The graph preference store: option lists, default colours, the built-in profiles and their
// application to graph records. Not the editors of profiles nor their settings keys.
#include "properties/graphpreferences.h"

#include "guigraph.h"
#include "properties/graphicspropertymanager.h"

#include <QSet>

using GPM = GraphicsPropertyManager;

// In these option lists the order is part of the data, since settings hold the index and not the
// text. New entries belong at the end.
const QStringList GraphPreferencesData::TEXT_INTERPRETERS = {"HTML", "Plain", "LaTeX"};
const QStringList GraphPreferencesData::TEXT_ORIGIN_HORIZONTAL_POSITIONS = {"Left", "Center", "Right"};
const QStringList GraphPreferencesData::TEXT_ORIGIN_VERTICAL_POSITIONS = {"Top", "Center", "Bottom"};
const QStringList GraphPreferencesData::XY_STYLES = {"None", "Solid Line", "Dash Line", "Dot Line",
                                                     "Dash Dot Line", "Dash Dot Dot Line"};
// Stored symbol values are one lower than the position here: "None" is -1 and "Hexagon", at
// position 15, is 14.
const QStringList GraphPreferencesData::XY_SYMBOLS = {
    "None", "Ellipse", "Rectangle", "Diamond", "Triangle", "Down Triangle", "Up Triangle", "Left Triangle",
    "Right Triangle", "Cross", "Diagonal Cross", "Horizontal Line", "Vertical Line", "Star 1", "Star 2", "Hexagon"};
const QStringList GraphPreferencesData::FILL_PATTERNS = {
    "No Fill", "Solid", "Dense 1", "Dense 2", "Dense 3", "Dense 4", "Dense 5", "Dense 6", "Dense 7",
    "Horizontal", "Vertical", "Cross", "B Diag Pattern", "F Diag Pattern", "Diag Cross"};
const QStringList GraphPreferencesData::AXIS_ENABLE_OPTIONS = {"Never", "Default", "Always"};
const QStringList GraphPreferencesData::AXIS_TICS_DISPLAY_OPTIONS = {"Outside", "Inside", "Hidden"};
// The first letter of each entry identifies the format and is what a stored text is matched by, so
// it must stay first and differ between entries. The default index 3 is the "g" entry.
const QStringList GraphPreferencesData::SCI_FORMAT_FLAGS = {
    "e ([-]9.9e[+|-]999)", "E ([-]9.9E[+|-]999)", "f ([-]9.9", "g (most concise of 'e' or 'f')",
    "G (most concise of 'E' or 'f')"};
const QStringList GraphPreferencesData::BAR_STACKED_OPTIONS = {"Side by Side", "Stacked"};
// Indexed by curve number for the default colours, so it needs at least CURVE_COUNT entries.
const QStringList GraphPreferencesData::DEFAULT_COLORS = {"#fc8d62", "#8da0cb", "#66c2a5", "#e78ac3", "#a6d854"};
const QStringList GraphPreferencesData::VIRIDIS_COLOR_MAP = {"#440154", "#404387", "#29788e",
                                                             "#22a784", "#79d151", "#fde724"};
// Each name gets a built-in profile in the constructor. The list is an ordinary static object, so
// the store must not be requested before static initialisation has reached it.
const QStringList GraphPreferencesData::RESERVED_THEMES = {"XY", "Scatter", "Polar", "Bar",
                                                           "Surface", "Box", "Area", "Contour"};

namespace {

// A graph type of each category, given to the curves of its built-in profile.
int profileGraphType(GraphicsUtil::Category c) {
    // The number matters because loadBaseFromSettings works out the category from curve 0's type.
    // It has to lead back to the category it was chosen for, or the profile would get another
    // category's defaults.
    switch (c) {
    case GraphicsUtil::Bar: return 1;
    case GraphicsUtil::Scatter: return 13;
    case GraphicsUtil::Box: return 2;
    case GraphicsUtil::Polar: return 6;
    case GraphicsUtil::Area: return 21;
    case GraphicsUtil::XY: return 8;
    case GraphicsUtil::Surface: return 7;
    case GraphicsUtil::Contour: return 3;
    default: return 0;
    }
}

// Creates a record with CURVE_COUNT curves and fills it with the defaults of the theme's category.
GraphProfile builtInProfile(const QString& theme) {
    GraphProfile p{theme, theme, GraphicsUtil::createGraph(GraphPreferencesData::CURVE_COUNT),
                   GraphicsUtil::graphCategoryFromTheme(theme)};
    // Without a record the profile is returned with a null graph, and the constructor leaves it
    // out of the store.
    if (!p.graph) return p;
    // Must come before the defaults are loaded, since they depend on the type of the first curve.
    for (int i = 0; i < p.graph->curveCount; ++i) p.graph->curves[i].graphType = profileGraphType(p.category);
    GPM::loadBaseFromSettings(p.graph);
    return p;
}

} // namespace

GraphPreferencesData& GraphPreferencesData::instance() {
    static GraphPreferencesData store;
    return store;
}

GraphPreferencesData::GraphPreferencesData() {
    for (const QString& theme : RESERVED_THEMES) {
        GraphProfile p = builtInProfile(theme);
        // Keys are lower-case because applyGraphPreferences lowers the name it looks up.
        if (p.graph) profiles_.insert(theme.toLower(), p);
    }
}

// Records handed out through profiles() are freed here too, so no copy of a profile may be used
// after the store is gone.
GraphPreferencesData::~GraphPreferencesData() {
    for (const GraphProfile& p : std::as_const(profiles_)) GraphicsUtil::clearGraph(p.graph);
}

QByteArray GraphPreferencesData::toEncoding(const QString& text) { return text.toUtf8(); }

// A null pointer is read as an empty text.
QString GraphPreferencesData::fromEncoding(const char* text) { return QString::fromUtf8(text ? text : ""); }

// The map is a copy, but its records are the store's own: a change to one shows in the store, and
// the pointer dies when setProfiles drops that record.
QMap<QString, GraphProfile> GraphPreferencesData::profiles() const { return profiles_; }

void GraphPreferencesData::setProfiles(const QMap<QString, GraphProfile>& profiles) {
    // A caller may fetch the profiles, edit the map and hand it back. Records found in both maps
    // must survive, so they are collected by pointer first and only the others are freed.
    QSet<qwtGraph*> kept;
    for (const GraphProfile& p : profiles) kept.insert(p.graph);
    for (const GraphProfile& p : std::as_const(profiles_))
        if (!kept.contains(p.graph)) GraphicsUtil::clearGraph(p.graph);
    // Comes last, because the loop above still needs the old map. The keys are taken as they are
    // and must be lower-case to be found again.
    profiles_ = profiles;
}

int GraphPreferencesData::applyGraphPreferences(qwtGraph* graph, const QString& profile, int seriesOffset) {
    if (!graph) return 1;
    QString name = profile;
    if (name.isEmpty() && graph->curveCount > 0 && graph->curves)
        name = GraphicsUtil::graphProfileThemeFromType(graph->curves[0].graphType);
    // There is no profile of its own for "hist", in any letter case, so it shares that of Bar.
    if (name.compare(QLatin1String("hist"), Qt::CaseInsensitive) == 0) name = QStringLiteral("Bar");
    const auto it = profiles_.constFind(name.toLower());
    if (name.isEmpty() || it == profiles_.constEnd()) return GUI_UNKNOWN_PROFILE;
    const qwtGraph* source = it->graph;
    // Values the profile does not hold (the z-level array) leave the record's own.
    auto copy = [&](GPM::GraphicsProperty p, int from, int to) {
        const QVariant v = GPM::readSetting(source, p, from);
        if (v.isValid()) GPM::writeSetting(graph, v, p, to);
    };
    // The groups follow the profile's category, not the record's. Curves are left out here because
    // their source and target indices differ.
    GPM::apply([&](GPM::GraphicsProperty p, int i) { copy(p, i, i); }, GPM::targets(it->category, false), 0);
    if (it->category == GraphicsUtil::Surface || !graph->curves) return 0;
    for (int n = 0; n < graph->curveCount; ++n) {
        // The second modulo keeps the result within 0 to 4 for negative offsets: offset -1 with n
        // 0 gives -1, then 4. Offset 3 with n 4 gives 7, then 2. The 64-bit sum cannot overflow
        // for a large offset.
        const int from = static_cast<int>(((int64_t(seriesOffset) + n) % CURVE_COUNT + CURVE_COUNT) % CURVE_COUNT);
        // A count of 1 makes apply list each curve property once. The index it passes is ignored
        // in favour of from and n.
        GPM::apply([&](GPM::GraphicsProperty p, int) { copy(p, from, n); }, GPM::CurveTarget, 1);
    }
    return 0;
}
