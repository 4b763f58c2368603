// The plot control structure, its defaults and legend setter, and the graph-record helpers that
// read it. Not the curve builders.
#include "graphics/plotcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>
#include <string>
#include <strings.h>
#include <vector>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dbgsnapshot.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/structtable.h"
#include "core/structvalue.h"
#include "palettes/palettetable.h"
#include "plotcore/graphrecords.h"
#include "state/workspace.h"
#include "values/blockalloc.h"
#include "values/structdef.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

// The owner column of MEMBER_TABLE must spell these two names exactly, since addDefinition picks
// its rows with a case-sensitive compare; a row with another owner lands in neither structure.
constexpr const char* TEXT_DEF = "plotControlText";
constexpr const char* CONTROL_DEF = "plotControl";

struct MemberRow {
    const char* owner;
    const char* kind;
    const char* name;
};

// The include expands to one row per ORVEX_PLOT_MEMBER entry, its three words turned into strings.
// Row order matters: addDefinition collects members in this order, so it becomes the member order
// of the structure.
const MemberRow MEMBER_TABLE[] = {
#define ORVEX_PLOT_MEMBER(owner, kind, name) {#owner, #kind, #name},
#include "graphics/plotcontrol.def"
#undef ORVEX_PLOT_MEMBER
};

// Any kind outside the four compared words falls through to the nested structure type, so a new
// kind in the table needs its own line here.
int32_t kindType(const char* kind) {
    if (!std::strcmp(kind, "scalar")) return VT_SCALAR;
    if (!std::strcmp(kind, "string")) return VT_STRING;
    if (!std::strcmp(kind, "strarray")) return VT_STRARRAY;
    if (!std::strcmp(kind, "matrix")) return VT_MAT;
    return VT_OSTRUCT; // text
}

// Adds (or verifies) one definition from the table; its index, or -error.
int32_t addDefinition(Workspace* ws, const char* owner, int32_t textIndex) {
    std::vector<StructMemberDef> members;
    for (const MemberRow& row : MEMBER_TABLE) {
        if (std::strcmp(row.owner, owner) != 0) continue;
        // Value-initialised so that whatever is not set below reaches structDefAdd as zero.
        StructMemberDef d{};
        d.type = kindType(row.kind);
        // The index counts for nested structures alone; other members carry 0. The text definition
        // itself is added with textIndex 0 because it has nothing to nest.
        d.structIndex = d.type == VT_OSTRUCT ? textIndex : 0;
        std::snprintf(d.name, sizeof d.name, "%s", row.name);
        members.push_back(d);
    }
    // The error number is negated so that one int32_t carries both outcomes: callers take a
    // negative result as a failure and anything else as the definition's index.
    if (int32_t err = structDefAdd(ws, owner, int32_t(members.size()), members.data())) return -err;
    return structDefFind(&ws->structDefs, owner);
}

// Graph palette and line defaults of a graph without a control.
constexpr int16_t DEFAULT_LINE_WIDTH = 2;
// Style 0 means no line, so the drawn styles run from 1 to 5. turnLook relies on that: it shifts
// by SOLID_LINE before its modulo and shifts back after it.
constexpr int16_t SOLID_LINE = 1;      // index into the line styles
constexpr int16_t DRAWN_LINE_STYLES = 5; // solid, dashed, dotted, dash-dot, dash-dot-dot
// Must stay negative: symbol kinds start at 0, and turnLook tests symbol >= 0 to see whether a
// curve has marks.
constexpr int16_t NO_SYMBOL = -1;
constexpr int16_t DEFAULT_SYMBOL_SIZE = 7;
constexpr int16_t OPAQUE = 100;         // percent
constexpr int32_t TITLE_FONT_SIZE = 14;
constexpr int32_t LABEL_FONT_SIZE = 11;
constexpr int32_t AXIS_SHOWN = 1;       // index into the axis enable options
constexpr double DEFAULT_BAR_WIDTH = 0.5;
constexpr int32_t CONTOUR_GRAPH = 3;     // its levels' key is its legend, shown unless turned off
constexpr double SURFACE_ZOOM = 100;     // percent: the surface fills its canvas
// curveStyleFrom checks this before each lcm, so the product stays within int64_t: a period below
// 2^30 times a member of up to 2^33 elements still fits.
constexpr int64_t LOOKS_APART = int64_t(1) << 30; // curves whose looks repeat no sooner than this

constexpr int32_t SCATTER_GRAPH = 13;

// Curve k's line style and symbol where the looks of curves repeat every period: each further
// turn the next drawn style (a curve without a line keeps none) and, for marks without a line,
// the next symbol kind, so that no two curves look alike.
void copyField(char* field, size_t size, const char* text) { std::snprintf(field, size, "%s", text ? text : ""); }

// The graph types drawn as filled shapes, told apart by their fill: bars, histograms, barh,
// boxes, areas and bands.
bool filledKind(int16_t type) { return type == 1 || type == 2 || (type >= 10 && type <= 12) || type == 21 || type == 26; }
constexpr int32_t SHADE_STEPS = 20;  // of a blend from a colour to black or white
constexpr double SHADE_KEPT = 0.65;   // of the colour left at each further shade

// A fill's colours on turn t of the palette: darker on odd turns, lighter on even ones, further
// each second turn. A colour that is not "#rrggbb" or "#rgb" stays.
void shadeFill(qwtCurve* c, int64_t turn) {
    // Turns 1 and 2 share the exponent 1, turns 3 and 4 the exponent 2. The share is 1 - 0.65 =
    // 0.35 for the first pair and 1 - 0.4225 = 0.5775 for the second, approaching 1 without a
    // colour ever leaving the blend's range.
    const double share = 1 - std::pow(SHADE_KEPT, double((turn + 1) / 2));
    std::vector<std::string> blend;
    // The blend is asked for 21 colours so that steps 0 to 20 are all valid indexes: share 0.35
    // picks step 7, 0.5775 picks step 12. Since field is a plain pointer here, the buffer size has
    // to be passed as GRAPH_NAME_SIZE; sizeof would give the pointer's size.
    for (char* field : {c->fillColor, c->lineColor, c->symbolLineColor})
        if (paletteBlend({field, turn % 2 ? "#000000" : "#ffffff"}, SHADE_STEPS + 1, &blend))
            copyField(field, GRAPH_NAME_SIZE, blend[size_t(std::lround(share * SHADE_STEPS))].c_str());
}

// Expects graphType, the three colours and the symbol to be set already, because it reads and
// changes them. Curves of the first round (k < period) get the style unchanged. With a period of
// 10, curve 23 is on turn 2, so a solid line (1) becomes 1 + (0 + 2) % 5 = 3.
void turnLook(qwtCurve* c, int16_t style, int64_t k, int64_t period) {
    c->lineStyle = style;
    if (period <= 0 || k < period) return;
    const int64_t turn = k / period;
    if (filledKind(c->graphType)) shadeFill(c, turn);
    if (style >= SOLID_LINE && style < SOLID_LINE + DRAWN_LINE_STYLES)
        c->lineStyle = int16_t(SOLID_LINE + (style - SOLID_LINE + turn) % DRAWN_LINE_STYLES);
    // The clamp to 0 lets a scatter curve that still has NO_SYMBOL start counting from kind 0;
    // without it, -1 + turn would lag one kind behind.
    if (c->graphType == SCATTER_GRAPH || (style == 0 && c->symbol >= 0))
        c->symbol = int16_t((std::max<int64_t>(c->symbol, 0) + turn) % GRAPH_SYMBOL_KINDS);
}
constexpr int32_t SURFACE_CAMERA = 12;   // the camera preset "isometric left", the graph defaults' own


// Leaves the text itself alone; plotNewGraph has already emptied it by clearing the whole record.
void defaultText(plotText* t, int32_t size) {
    t->fontSize = size;
    copyField(t->fontFace, sizeof t->fontFace, "Arial");
    copyField(t->color, sizeof t->color, "#202020");
}

void defaultAxis(plotAxis* a, bool shown) {
    a->show = shown ? AXIS_SHOWN : 0;
    // NaN marks both ends as not given. It stays until rangeFrom copies in a range from the
    // control.
    a->rangeMin = NAN;
    a->rangeMax = NAN;
    defaultText(&a->label, LABEL_FONT_SIZE);
    defaultText(&a->numbers, LABEL_FONT_SIZE);
    a->axisLine = {SOLID_LINE, 1.0, "#202020"};
    // Width and colour are filled in although style 0 draws nothing, so plotControlToAxes can turn
    // the main grid on by changing the style alone.
    a->gridLine = {0, 1.0, "#d0d0d0"};
    a->minorGridLine = {0, 1.0, "#e8e8e8"};
}

// Member readers of one element.
const char* memberString(const StructMember* m) {
    // Null means no text at all, while an empty text comes back as "". Callers for which an empty
    // text must not replace a default therefore test *s as well.
    if (!m || valType(&m->cell) != VT_STRING || !m->cell.data) return nullptr;
    return static_cast<const char*>(m->cell.data);
}

// A matrix counts by its first element, so a 1 x 1 matrix works like a scalar. NaN is treated as
// not set. On false, *out may already hold that NaN, so it may be read only after a true result.
bool memberScalar(const StructMember* m, double* out) {
    if (!m) return false;
    const ValueCell* c = &m->cell;
    if (valType(c) == VT_MAT && !valIsEmpty(c) && c->data) *out = static_cast<const double*>(c->data)[0];
    else if (valType(c) == VT_SCALAR || valType(c) == 0) *out = c->value;
    else return false;
    return !std::isnan(*out);
}

// Element k of a matrix member, cycling; false for an empty one.
bool memberCycle(const StructMember* m, int64_t k, double* out) {
    // A plain scalar is refused here, which is why fillDefaults stores cycling settings as 1 x 1
    // matrices.
    if (!m || valType(&m->cell) != VT_MAT || valIsEmpty(&m->cell) || !m->cell.data) return false;
    const int64_t n = m->cell.rows * m->cell.cols;
    if (n <= 0) return false;
    *out = static_cast<const double*>(m->cell.data)[k % n];
    // NaN skips a single position: with {3, NaN}, curves 0 and 2 get 3 while curve 1 keeps what it
    // had.
    return !std::isnan(*out);
}

// Element k of a string or string array member, cycling; null for none or an empty text.
const char* memberTextCycle(StructMember* m, int64_t k) {
    if (!m) return nullptr;
    if (valType(&m->cell) == VT_STRING) return memberString(m);
    if (valType(&m->cell) != VT_STRARRAY || !m->cell.data) return nullptr;
    const int64_t n = m->cell.rows * m->cell.cols;
    if (n <= 0) return nullptr;
    // With three texts, curve 4 takes element 4 % 3 = 1. A member that is one string was handled
    // above and serves every curve.
    const char* s = valStringElement(&m->cell, uint64_t(k % n));
    return s && *s ? s : nullptr;
}

// Element k of a string array member without cycling.
const char* memberTextAt(StructMember* m, int64_t k) {
    if (!m) return nullptr;
    // Used for legend names, where repeating would label two curves alike: a single string names
    // curve 0, and curves past the end of an array get null and keep their own text.
    if (valType(&m->cell) == VT_STRING) return k == 0 ? memberString(m) : nullptr;
    if (valType(&m->cell) != VT_STRARRAY || !m->cell.data || k >= m->cell.rows * m->cell.cols) return nullptr;
    return valStringElement(&m->cell, uint64_t(k));
}

// Clamping comes before the cast because converting an out-of-range double to int16_t is
// undefined. 40000 gives 32767, and 1.9 is cut to 1. NaN passes through clamp, so callers must
// have ruled it out; memberCycle and memberScalar do.
int16_t small(double x) { return int16_t(std::clamp(x, -32768.0, 32767.0)); }

// How many elements a member's values cycle through; 0 for none.
int64_t memberCount(const StructMember* m) {
    // Counts what the cycling readers step through, including NaN or empty elements, since those
    // use up a position too. Types those readers refuse count as 0.
    if (!m || !m->cell.data) return 0;
    if (valType(&m->cell) == VT_STRING) return 1;
    if (valType(&m->cell) != VT_STRARRAY && valType(&m->cell) != VT_MAT) return 0;
    return valIsEmpty(&m->cell) ? 0 : m->cell.rows * m->cell.cols;
}

// Here k is the curve's position in the whole graph, not in the call. A member that is absent,
// empty or NaN at this position leaves the field as it was, so plotCurveDefaults has to run first
// for the fallbacks to exist.
void curveStyleFrom(const ValueCell* ctl, qwtCurve* c, int64_t k) {
    if (const char* s = memberTextCycle(plotControlMember(ctl, "lineColor"), k)) {
        copyField(c->lineColor, sizeof c->lineColor, s);
        copyField(c->symbolLineColor, sizeof c->symbolLineColor, s);
    }
    if (const char* s = memberTextCycle(plotControlMember(ctl, "fillColor"), k)) copyField(c->fillColor, sizeof c->fillColor, s);
    double x = 0;
    if (memberCycle(plotControlMember(ctl, "lineWidth"), k, &x)) c->lineThickness = small(x);
    int16_t style = SOLID_LINE; // the defaults' own, before their turns
    if (memberCycle(plotControlMember(ctl, "lineStyle"), k, &x)) style = small(x);
    // the curves' looks repeat once colours, styles and symbols have all come round together
    const int64_t colours = memberCount(plotControlMember(ctl, "lineColor"));
    // Without colours in the control the curve keeps its palette colour, so the palette's length
    // sets the first period.
    int64_t period = colours > 0 ? colours : int64_t(paletteTable().front().colors.size());
    // With 4 colours, 3 line styles and 2 symbols the period goes from 4 to lcm(4, 3) = 12 and
    // stays 12 with the symbols, so curve 12 is the first that needs a changed look.
    for (const char* name : {"lineStyle", "symbol"})
        if (const int64_t n = memberCount(plotControlMember(ctl, name)); n > 0 && period < LOOKS_APART) period = std::lcm(period, n);
    if (memberCycle(plotControlMember(ctl, "symbol"), k, &x)) c->symbol = small(x);
    // Has to follow the colours and the symbol, which it shifts for later turns; an assignment
    // after it would undo the shift.
    turnLook(c, style, k, period);
    if (memberCycle(plotControlMember(ctl, "symbolSize"), k, &x)) c->symbolSize = small(x);
    if (memberCycle(plotControlMember(ctl, "fillOpacity"), k, &x)) c->fillOpacity = small(x);
    // Bar width and stacking are single values shared by all curves of the call, hence no k.
    if (memberScalar(plotControlMember(ctl, "barWidth"), &x)) c->barWidth = x;
    if (memberScalar(plotControlMember(ctl, "barStacked"), &x)) c->barStacked = small(x);
}

void rangeFrom(const StructMember* m, plotAxis* axis) {
    // Any shape other than exactly two elements is ignored as a whole, so an axis is not left with
    // just one end replaced.
    if (!m || valType(&m->cell) != VT_MAT || valIsEmpty(&m->cell) || m->cell.rows * m->cell.cols != 2) return;
    const double* d = static_cast<const double*>(m->cell.data);
    axis->rangeMin = d[0];
    axis->rangeMax = d[1];
}

} // namespace

// The text definition goes in first because the control's nested members store its index. Returns
// the control's index, or a negative error number from whichever step failed.
int32_t plotControlDefIndex(Workspace* ws) {
    const int32_t text = addDefinition(ws, TEXT_DEF, 0);
    if (text < 0) return text;
    return addDefinition(ws, CONTROL_DEF, text);
}

bool plotIsControl(const Workspace* ws, const ValueCell* c) {
    if (valType(c) != VT_OSTRUCT) return false;
    // A structure cell keeps the index of its definition in the low word of its value. The index
    // is checked against the table before use, then the name decides, so the caller needs no index
    // of its own.
    const int32_t index = int32_t(dblLowWord(c->value));
    if (!ws->structDefs.defs || index < 0 || index >= ws->structDefs.count) return false;
    return strcasecmp(ws->structDefs.defs[index].name, CONTROL_DEF) == 0;
}

// Accepts a null control and returns null for an unknown name; the member readers take null as not
// set, so the calls can be chained unchecked. It works on nested text structures as well. The
// result points into the structure's own member array, so writing through it changes the control
// in place.
StructMember* plotControlMember(const ValueCell* ctl, const char* name) {
    if (!ctl || valType(ctl) != VT_OSTRUCT || !ctl->data) return nullptr;
    auto* members = static_cast<StructMember*>(ctl->data);
    const uint32_t n = structMemberCount(ctl);
    for (uint32_t k = 0; k < n; ++k)
        if (strcasecmp(members[k].name, name) == 0) return &members[k];
    return nullptr;
}

qwtGraph* plotNewGraph(qwtGraph* g, const Workspace* ws) {
    // Every field not assigned below starts as zero or null. Pointers already in *g are
    // overwritten without being freed, so the record must not own anything on entry.
    std::memset(g, 0, sizeof *g);
    defaultText(&g->title, TITLE_FONT_SIZE);
    defaultText(&g->legendTitle, LABEL_FONT_SIZE);
    defaultText(&g->legendItems, LABEL_FONT_SIZE);
    copyField(g->legendBgColor, sizeof g->legendBgColor, "#ffffff");
    g->legendOpacity = OPAQUE;
    g->legendBorder = {SOLID_LINE, 1.0, "#808080"};
    defaultAxis(&g->xAxis[0], true);
    // Index 0 is the main axis and index 1 the second one, which gets the same styles but starts
    // hidden.
    defaultAxis(&g->xAxis[1], false);
    defaultAxis(&g->yAxis[0], true);
    defaultAxis(&g->yAxis[1], false);
    defaultAxis(&g->zAxis, true);
    copyField(g->bgColor, sizeof g->bgColor, "#ffffff");
    g->legendOrientation = -1;
    g->contourLabelFormat = 'g';
    g->surfaceLighting = 1.0;
    g->surfaceZoom = SURFACE_ZOOM;
    g->surfaceCamera = SURFACE_CAMERA;
    // Layout and canvas are copied into the record, so changing the workspace settings afterwards
    // does not alter a graph already started.
    const PlotLayoutState& layout = ws->plotLayout;
    g->subPlotType = layout.mode;
    g->layoutX = layout.originX;
    g->layoutY = layout.originY;
    g->layoutWidth = layout.widthFraction;
    g->layoutHeight = layout.heightFraction;
    const PlotCanvasSize& canvas = ws->plotCanvas;
    g->canvasUnits = canvas.units;
    g->canvasWidth = canvas.width;
    g->canvasHeight = canvas.height;
    g->canvasDpi = canvas.dotsPerInch;
    return g;
}

// Sets the look and leaves the type, data and legend text alone. graphType must be set beforehand,
// as turnLook chooses between shading and symbols by it, and k must not be negative, since it is
// cast to size_t for the palette index.
void plotCurveDefaults(qwtCurve* c, int32_t k) {
    const std::vector<std::string>& colors = paletteTable().front().colors;
    const char* color = colors[size_t(k) % colors.size()].c_str();
    copyField(c->lineColor, sizeof c->lineColor, color);
    copyField(c->fillColor, sizeof c->fillColor, color);
    copyField(c->symbolLineColor, sizeof c->symbolLineColor, color);
    c->lineThickness = DEFAULT_LINE_WIDTH;
    c->symbol = NO_SYMBOL;
    // Comes after the colours and the symbol because it may change them from the second palette
    // round on.
    turnLook(c, SOLID_LINE, k, int64_t(colors.size()));
    c->symbolSize = DEFAULT_SYMBOL_SIZE;
    c->symbolThickness = 1;
    c->fillOpacity = OPAQUE;
    c->barWidth = DEFAULT_BAR_WIDTH;
    c->showMissingGap = 1; // missing values break a line
}

int32_t plotControlToGraph(const ValueCell* ctl, qwtGraph* g, qwtCurve* curves, int32_t n, int32_t existing) {
    if (!ctl || n < 0) return ERR_INVALID_ARG;
    // looks go on after the graph's curves; the legend names the call's own curves
    for (int32_t k = 0; k < n; ++k) {
        // If the graph holds 3 curves and the call adds 2, these get looks 3 and 4 but legend
        // texts 0 and 1.
        curveStyleFrom(ctl, &curves[k], int64_t(existing) + k);
        if (const char* s = memberTextAt(plotControlMember(ctl, "legend"), k)) copyField(curves[k].legText, sizeof curves[k].legText, s);
    }
    double x = 0;
    // Each setting is written only when the control holds a value, so the record keeps its
    // defaults otherwise.
    if (memberScalar(plotControlMember(ctl, "legendOn"), &x)) g->legendEnabled = x != 0 ? 1 : 0;
    if (memberScalar(plotControlMember(ctl, "legendVertical"), &x)) g->legendVertical = x;
    if (memberScalar(plotControlMember(ctl, "legendHorizontal"), &x)) g->legendHorizontal = x;
    if (memberScalar(plotControlMember(ctl, "legendMode"), &x)) g->legendMode = x;
    if (memberScalar(plotControlMember(ctl, "legendOrientation"), &x)) g->legendOrientation = x;
    if (const char* s = memberString(plotControlMember(ctl, "bgColor")); s && *s) copyField(g->bgColor, sizeof g->bgColor, s);
    if (n > 0) {
        // The block belongs to the record from here on and comes from malloc, so it has to be
        // released with free. If the allocation fails, the styles and legend settings above have
        // already been applied.
        auto* copies = static_cast<qwtCurve*>(std::malloc(size_t(n) * sizeof(qwtCurve)));
        if (!copies) return ERR_NOMEM;
        std::memcpy(copies, curves, size_t(n) * sizeof(qwtCurve));
        // The byte copy duplicated the data pointers too; clearing them keeps two records from
        // referring to the same blocks.
        for (int32_t k = 0; k < n; ++k) copies[k].x.values = copies[k].y.values = copies[k].z = copies[k].v = nullptr;
        g->attributeCurves = copies; // templates only: no data of their own
        g->attributeCurveCount = n;
    }
    return 0;
}

void plotFillTextSettings(plotText* t, const StructMember* m) {
    if (!m || valType(&m->cell) != VT_OSTRUCT) return;
    const ValueCell* inner = &m->cell;
    // An empty text is copied and clears the label, whereas an empty font or colour below keeps
    // the current one.
    if (const char* s = memberString(plotControlMember(inner, "text"))) copyField(t->text, sizeof t->text, s);
    if (const char* s = memberString(plotControlMember(inner, "font")); s && *s) copyField(t->fontFace, sizeof t->fontFace, s);
    if (const char* s = memberString(plotControlMember(inner, "color")); s && *s) copyField(t->color, sizeof t->color, s);
    double size = 0;
    // The cap comes before the cast so that a huge size such as 1e12 becomes 1000 instead of
    // overflowing int32_t.
    if (memberScalar(plotControlMember(inner, "fontSize"), &size) && size > 0) t->fontSize = int32_t(std::min(size, 1000.0));
}

// Touches the main axes and the z axis; the second x and y axes keep their defaults. Grid can
// switch lines on but not off: 0 or an unset member leaves the style as it is.
void plotControlToAxes(qwtGraph* g, const ValueCell* ctl) {
    plotFillTextSettings(&g->xAxis[0].label, plotControlMember(ctl, "xLabel"));
    plotFillTextSettings(&g->yAxis[0].label, plotControlMember(ctl, "yLabel"));
    plotFillTextSettings(&g->zAxis.label, plotControlMember(ctl, "zLabel"));
    rangeFrom(plotControlMember(ctl, "xRange"), &g->xAxis[0]);
    rangeFrom(plotControlMember(ctl, "yRange"), &g->yAxis[0]);
    double grid = 0;
    if (memberScalar(plotControlMember(ctl, "grid"), &grid) && grid != 0) {
        g->xAxis[0].gridLine.style = SOLID_LINE;
        g->yAxis[0].gridLine.style = SOLID_LINE;
    }
}

// ---- plotGetDefaults and plotSetLegend ----

namespace {

struct TypeName {
    const char* name;
    int32_t graphType;
};
const TypeName TYPE_NAMES[] = {
    {"xy", 8},      {"scatter", 13}, {"bar", 1},       {"box", 2},        {"polar", 6}, {"area", 21},
    {"surface", 7}, {"contour", 3},  {"hist", 11},     {"ts", 20},        {"errorbar", 22},
};

// Member replacements: the old data freed, the new value held by the structure.
void setScalarMember(Workspace* ws, StructMember* m, double x) {
    if (!m) return;
    // The old value has to be freed before the cell is overwritten, or its block would be lost.
    // The count 1 limits this to the one member.
    structMembersFree(ws, m, 1);
    m->cell.flags = 0;
    m->cell.value = x;
}

int32_t setStringMember(Workspace* ws, StructMember* m, const char* s) {
    if (!m) return 0;
    structMembersFree(ws, m, 1);
    if (!valSetStringDup(&m->cell, s)) return ERR_NOMEM;
    m->cell.flags |= VF_STATIC;
    return 0;
}

int32_t setTextsMember(Workspace* ws, StructMember* m, const std::vector<std::string>& texts) {
    if (!m || texts.empty()) return 0;
    std::vector<const char*> p;
    for (const std::string& s : texts) p.push_back(s.c_str());
    structMembersFree(ws, m, 1);
    if (int32_t err = valSetStringArray(&m->cell, int64_t(p.size()), 1, p.data())) return err;
    m->cell.flags |= VF_STATIC;
    return 0;
}

int32_t setMatrixMember(Workspace* ws, StructMember* m, const std::vector<double>& v) {
    if (!m || v.empty()) return 0;
    // Allocated before the old value is freed, so running out of memory leaves the member
    // unchanged. The values are stored as a column, n x 1.
    auto* data = static_cast<double*>(valBlockAlloc(v.size() * sizeof(double)));
    if (!data) return ERR_NOMEM;
    std::copy(v.begin(), v.end(), data);
    structMembersFree(ws, m, 1);
    valSetMatrix(&m->cell, data, int64_t(v.size()), 1);
    m->cell.flags |= VF_STATIC;
    return 0;
}

// Sets size, font and colour but not the text, so a fresh control carries no title or label words.
int32_t setTextMember(Workspace* ws, const ValueCell* ctl, const char* name, int32_t size) {
    StructMember* m = plotControlMember(ctl, name);
    if (!m) return 0;
    setScalarMember(ws, plotControlMember(&m->cell, "fontSize"), size);
    if (int32_t err = setStringMember(ws, plotControlMember(&m->cell, "font"), "Arial")) return err;
    return setStringMember(ws, plotControlMember(&m->cell, "color"), "#202020");
}

// The defaults of a new control of graph type t.
int32_t fillDefaults(Workspace* ws, ValueCell* ctl, int32_t t) {
    setScalarMember(ws, plotControlMember(ctl, "graphType"), t);
    const bool filled = t == 1 || t == 2 || t == 11 || t == 21;
    // From here err carries the first failure: later setters that allocate are skipped, while the
    // scalar ones cannot fail and run regardless.
    int32_t err = setTextMember(ws, ctl, "title", TITLE_FONT_SIZE);
    for (const char* name : {"legendTitle", "legendItems", "xLabel", "yLabel", "zLabel"})
        if (!err) err = setTextMember(ws, ctl, name, LABEL_FONT_SIZE);
    if (!err) err = setTextsMember(ws, plotControlMember(ctl, "lineColor"), paletteTable().front().colors);
    if (!err) err = setTextsMember(ws, plotControlMember(ctl, "fillColor"), paletteTable().front().colors);
    // Filled shapes get a thinner outline, 1 instead of 2.
    if (!err) err = setMatrixMember(ws, plotControlMember(ctl, "lineWidth"), {double(filled ? 1 : DEFAULT_LINE_WIDTH)});
    if (!err) err = setMatrixMember(ws, plotControlMember(ctl, "lineStyle"), {double(SOLID_LINE)});
    // Scatter starts with symbol kind 0; the other types start without marks.
    if (!err) err = setMatrixMember(ws, plotControlMember(ctl, "symbol"), {double(t == 13 ? 0 : NO_SYMBOL)});
    if (!err) err = setMatrixMember(ws, plotControlMember(ctl, "symbolSize"), {double(DEFAULT_SYMBOL_SIZE)});
    if (!err) err = setMatrixMember(ws, plotControlMember(ctl, "fillOpacity"), {double(OPAQUE)});
    if (!err) err = setStringMember(ws, plotControlMember(ctl, "bgColor"), "#ffffff");
    setScalarMember(ws, plotControlMember(ctl, "barWidth"), DEFAULT_BAR_WIDTH);
    setScalarMember(ws, plotControlMember(ctl, "legendOrientation"), -1);
    if (t == CONTOUR_GRAPH) setScalarMember(ws, plotControlMember(ctl, "legendOn"), 1);
    return err;
}

// Legend placements of plotSetLegend: vertical and horizontal positions and the mode.
struct LegendWord {
    const char* word;
    // Doubles as the index into legendPlacement's place array, so it must stay within 0 to 2.
    int32_t what; // 0 vertical, 1 horizontal, 2 mode
    double value;
};
const LegendWord LEGEND_WORDS[] = {
    {"top", 0, 0},    {"vcenter", 0, 1}, {"middle", 0, 1}, {"bottom", 0, 2}, {"right", 1, 0},
    {"hcenter", 1, 1}, {"center", 1, 1}, {"left", 1, 2},   {"inside", 2, 0}, {"outside", 2, 1},
};

// "top left outside" and the like; false for an unknown word.
bool legendPlacement(const char* text, double place[3]) {
    // Words may come in any order and case, and a later word for the same slot wins. "Bottom
    // outside" turns {0, 0, 0} into {2, 0, 1}; slots not named keep the caller's value. On false,
    // earlier words may already have been stored.
    std::string s = text;
    for (char& ch : s) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = 0;
    while (at < s.size()) {
        // find returns npos for the last word; min turns that into the text's length, and end + 1
        // then ends the loop. Doubled spaces give an empty word, which is skipped.
        const size_t end = std::min(s.find(' ', at), s.size());
        const std::string word = s.substr(at, end - at);
        at = end + 1;
        if (word.empty()) continue;
        const LegendWord* hit = nullptr;
        for (const LegendWord& w : LEGEND_WORDS)
            if (word == w.word) hit = &w;
        if (!hit) return false;
        place[hit->what] = hit->value;
    }
    return true;
}

constexpr int32_t SETLEGEND_MIN_ARGS = 2; // control, legend texts
constexpr int32_t SETLEGEND_MAX_ARGS = 4; // placement, orientation

std::vector<std::string> legendTexts(ValueCell* c) {
    std::vector<std::string> out;
    if (valType(c) == VT_STRING) out.emplace_back(c->data ? static_cast<const char*>(c->data) : "");
    else
        for (int64_t k = 0; k < c->rows * c->cols; ++k) out.emplace_back(valStringElement(c, uint64_t(k)));
    return out;
}

// All arguments are checked before the first member is changed, so a bad one leaves the control as
// it was. Returns 0, or the handler result the caller must pass on.
int32_t applyLegend(Workspace* ws, const BuiltinCall& call, ValueCell* ctl) {
    ValueCell* texts = call.arg(2);
    if (valType(texts) != VT_STRING && valType(texts) != VT_STRARRAY) return builtinFailArg(call, texts, ERR_INPUT_2_WRONG_TYPE);
    std::vector<std::string> legend = legendTexts(texts);
    // "off" counts as a switch only when it is the sole text; among several texts it is an
    // ordinary curve name.
    const bool off = legend.size() == 1 && strcasecmp(legend[0].c_str(), "off") == 0;
    // Zeros stand for top, right and inside. They are written even when no placement is given, so
    // each call resets an earlier placement.
    double place[3] = {0, 0, 0};
    if (call.args >= 3) {
        const char* where = nullptr;
        if (argString(call.arg(3), ERR_TYPE_MISMATCH, &where) || !legendPlacement(where, place))
            return builtinFailArg(call, call.arg(3), ERR_INVALID_ARG);
    }
    double orientation = -1;
    if (call.args >= 4 && argOneElement(call.arg(4), ERR_TYPE_MISMATCH, &orientation))
        return builtinFailArg(call, call.arg(4), ERR_TYPE_MISMATCH);
    // Turning the legend off keeps the stored texts; only the switch changes.
    setScalarMember(ws, plotControlMember(ctl, "legendOn"), off ? 0 : 1);
    if (!off)
        if (int32_t err = setTextsMember(ws, plotControlMember(ctl, "legend"), legend)) return builtinFail(call, err);
    setScalarMember(ws, plotControlMember(ctl, "legendVertical"), place[0]);
    setScalarMember(ws, plotControlMember(ctl, "legendHorizontal"), place[1]);
    setScalarMember(ws, plotControlMember(ctl, "legendMode"), place[2]);
    setScalarMember(ws, plotControlMember(ctl, "legendOrientation"), orientation);
    return 0;
}

} // namespace

// The match ignores case; a null or unknown name gives -1, which the caller reports as an error.
int32_t plotTypeOfName(const char* name) {
    for (const TypeName& t : TYPE_NAMES)
        if (name && strcasecmp(t.name, name) == 0) return t.graphType;
    return -1;
}

int32_t intr_plotgetdefaults(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                             int32_t top) {
    const BuiltinCall call = builtinCallOf(ws, st, stack, freed, frame, top, int32_t(OPC_PLOTGETDEFAULTS), 1);
    if (builtinCheckCount(call)) return builtinFail(call, ERR_MISSING_ARGS);
    ValueCell* arg = call.arg(1);
    const char* name = nullptr;
    if (argString(arg, ERR_TYPE_MISMATCH, &name, ARG_TEXTLESS)) return builtinFailArg(call, arg, ERR_TYPE_MISMATCH);
    const int32_t type = plotTypeOfName(name);
    if (type < 0) return builtinFailArg(call, arg, ERR_GRAPH_ERROR_UNKNOWN_PROFILE);
    // Must precede the lookup in structDefs below, since this call is what makes sure the
    // definition exists.
    const int32_t index = plotControlDefIndex(ws);
    if (index < 0) return builtinFail(call, -index);
    ValueCell result{};
    const StructDef* def = &ws->structDefs.defs[index];
    if (initialize_strucdesc(ws, &result, def, def->members)) return builtinFail(call, ERR_NOMEM);
    result.flags &= ~VF_OWNERSHIP; // the result owns its instance
    if (fillDefaults(ws, &result, type)) {
        // Some members may already hold allocated values at this point, so the partly filled
        // structure is freed before the error exit.
        structValueFree(ws, &result);
        return builtinFail(call, ERR_NOMEM);
    }
    // The argument is released only once the result is complete, and its slot then takes the
    // result. One value replaces another, so top does not change.
    valRelease(ws, arg);
    *arg = result;
    return top;
}

int32_t intr_plotsetlegend(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    const int32_t opcode = int32_t(OPC_PLOTSETLEGEND);
    const int32_t n = valFindArgMarker(SETLEGEND_MIN_ARGS, SETLEGEND_MAX_ARGS, opcode, frame, stack, top);
    // The argument count is still unknown here, so no BuiltinCall exists and the error exit is
    // called directly with top.
    if (n < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const BuiltinCall call = builtinCallOf(ws, st, stack, freed, frame, top, opcode, n);
    ValueCell* first = call.arg(1);
    // The control must come as a structure pointer so that the change reaches the caller's own
    // variable; a structure passed by value is refused.
    ValueCell* ctl = valType(first) == VT_POSTRUCT ? dbgDerefStructPointer(first, ws, stack) : nullptr;
    if (!ctl || ctl == first || !plotIsControl(ws, ctl)) return builtinFailArg(call, first, ERR_STRUCTURE_ARGUMENT_MISMATCH);
    if (int32_t r = applyLegend(ws, call, ctl)) return r;
    for (int32_t k = 1; k <= n; ++k) valRelease(ws, call.arg(k));
    // With top 10 and three arguments the new top is 6. No result is pushed.
    return top - n - 1; // arguments and marker consumed, the control changed in place
}
