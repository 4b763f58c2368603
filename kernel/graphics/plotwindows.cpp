// The plot built-ins that place, size, open and close graphs, add annotations, and the legacy
// graphics entries; and the registration of every plot built-in. Not the curve builders.
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dispatch.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "graphics/graphhosthooks.h"
#include "graphics/graphinterface.h"
#include "graphics/plotbuild.h"
#include "graphics/plotcontrol.h"
#include "graphics/plotlayout.h"
#include "state/workspace.h"
#include "values/builtincall.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

void plotPaletteRegister(); // plotpalettes.cpp

namespace {

constexpr int32_t LAYOUT_OVERLAP = 1; // a placed graph replaces only the graphs it overlaps
constexpr double LAYOUT_CELLS_MAX = 1e4; // rows and columns of a grid of graphs

// The numbers of a fixed-count built-in's arguments; 0 or the failure's result in *r.
bool readNumbers(const BuiltinCall& call, double* out, int32_t* r) {
    if (builtinCheckCount(call)) {
        *r = builtinFail(call, ERR_MISSING_ARGS);
        return false;
    }
    for (int32_t k = 1; k <= call.args; ++k)
        if (argOneElement(call.arg(k), ERR_TYPE_MISMATCH, &out[k - 1], ARG_REAL)) {
            *r = builtinFailArg(call, call.arg(k), ERR_TYPE_MISMATCH);
            return false;
        }
    return true;
}

int32_t dropArgs(const BuiltinCall& call) {
    for (int32_t k = 1; k <= call.args; ++k) valRelease(call.ws, call.arg(k));
    return call.top - call.args;
}

// plotlayout(rows, cols, index): the cell index (from 1, by rows) of a rows x cols grid.
int32_t plotLayout(VmContext& ctx, int32_t top) {
    const BuiltinCall call = builtinCallOf(ctx, top, 3);
    double v[3];
    int32_t r = 0;
    if (!readNumbers(call, v, &r)) return r;
    const double rows = v[0], cols = v[1], index = v[2];
    const bool whole = rows == std::floor(rows) && cols == std::floor(cols) && index == std::floor(index);
    if (!whole || rows < 1 || cols < 1 || rows > LAYOUT_CELLS_MAX || cols > LAYOUT_CELLS_MAX || index < 1 ||
        index > rows * cols)
        return builtinFail(call, ERR_INVALID_ARG);
    const double cell = index - 1;
    ctx.ws->plotLayout = PlotLayoutState{LAYOUT_OVERLAP, std::fmod(cell, cols) / cols, std::floor(cell / cols) / rows,
                                         1.0 / cols, 1.0 / rows};
    return dropArgs(call);
}

// plotcustomlayout(x, y, width, height): fractions of the scene.
int32_t plotCustomLayout(VmContext& ctx, int32_t top) {
    const BuiltinCall call = builtinCallOf(ctx, top, 4);
    double v[4];
    int32_t r = 0;
    if (!readNumbers(call, v, &r)) return r;
    for (double f : v)
        if (!(f >= 0 && f <= 1)) return builtinFail(call, ERR_INVALID_ARG);
    if (v[2] <= 0 || v[3] <= 0) return builtinFail(call, ERR_INVALID_ARG);
    ctx.ws->plotLayout = PlotLayoutState{LAYOUT_OVERLAP, v[0], v[1], v[2], v[3]};
    return dropArgs(call);
}

int32_t plotClearLayout(VmContext& ctx, int32_t top) { return intr_plotclearlayout(ctx.ws, ctx.stack, top); }

struct UnitName {
    const char* name;
    int32_t units;
};
const UnitName CANVAS_UNITS[] = {{"fill", 1}, {"px", 2}, {"pixels", 2}, {"mm", 3}, {"in", 4}, {"inches", 4}};

// plotcanvassize(units, size [, dpi]): the size of the next graphs' canvas.
int32_t plotCanvasSize(VmContext& ctx, int32_t top) {
    const int32_t opcode = int32_t(ctx.opcode);
    const int32_t n = valFindArgMarker(1, 3, opcode, ctx.frame, ctx.stack, top);
    if (n < 0) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    const BuiltinCall call = builtinCallOf(ctx, top, n);
    const char* unitName = nullptr;
    if (argString(call.arg(1), ERR_TYPE_MISMATCH, &unitName)) return builtinFailArg(call, call.arg(1), ERR_TYPE_MISMATCH);
    int32_t units = -1;
    for (const UnitName& u : CANVAS_UNITS)
        if (strcasecmp(u.name, unitName) == 0) units = u.units;
    if (units < 0) return builtinFailArg(call, call.arg(1), ERR_INVALID_ARG);
    double size[2] = {0, 0};
    double dpi = 0;
    if (n >= 2) {
        const ValueCell* s = call.arg(2);
        if (valType(s) != VT_MAT || valIsComplex(s) || !s->data || s->rows * s->cols != 2)
            return builtinFailArg(call, s, ERR_INPUT_2_WRONG_TYPE);
        std::memcpy(size, s->data, sizeof size);
        if (!(size[0] > 0 && size[1] > 0 && std::isfinite(size[0]) && std::isfinite(size[1])))
            return builtinFailArg(call, s, ERR_INVALID_ARG);
    }
    if (n >= 3 && (argOneElement(call.arg(3), ERR_TYPE_MISMATCH, &dpi, ARG_REAL) || !(dpi > 0)))
        return builtinFailArg(call, call.arg(3), ERR_INVALID_ARG);
    ctx.ws->plotCanvas = PlotCanvasSize{units, size[0], size[1], dpi};
    for (int32_t k = 1; k <= n; ++k) valRelease(ctx.ws, call.arg(k));
    return top - n - 1;
}

// plotopenwindow() and plotcloseall(): the host's answer through the graph statuses.
template <int32_t (*F)()>
int32_t windowCall(VmContext& ctx, int32_t top) {
    ctx.ws->plotDates = PlotDateAxis{}; // the next graph is a new one
    if (int32_t err = graphStatusToError(ctx.state, F())) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err);
    return top;
}

// doswincloseall: the console has no windows of its own; the loop ignores the result.
int32_t dosWinCloseAll(VmContext&, int32_t top) { return top; }

// graphpgd and graphsev3 write the older graphics files, which this build has no writer for.
int32_t legacyGraphics(VmContext& ctx, int32_t top) {
    return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_THIS_VERSION_LINKED_WITHOUT);
}

// _plotsurface2d(x, y, z): the surface drawn flat as a coloured grid.
constexpr int32_t SURFACE_2D_TYPE = 25;
int32_t plotSurface2d(VmContext& ctx, int32_t top) {
    const BuiltinCall call = builtinCallOf(ctx, top, 3);
    if (builtinCheckExactCount(call)) return builtinFail(call, ERR_MISSING_ARGS);
    try {
        PlotCall pc;
        pc.call = call;
        pc.name = "_plotsurface2d";
        pc.graphType = SURFACE_2D_TYPE;
        pc.marker = false;
        pc.dataCount = 3;
        for (int32_t k = 0; k < 3; ++k) pc.data[k] = call.arg(k + 1);
        plotNewGraph(&pc.graph, ctx.ws);
        PlotMatrix x, y, z;
        int32_t r = 0;
        if (!plotMatrixArg(&pc, 0, &x, &r) || !plotMatrixArg(&pc, 1, &y, &r) || !plotMatrixArg(&pc, 2, &z, &r)) return r;
        if (!x.isVector() || !y.isVector() || z.cols != x.count() || z.rows != y.count())
            return plotFail(&pc, ERR_NOT_CONFORMABLE);
        qwtCurve& c = pc.curves[size_t(plotAddCurve(&pc))];
        c.x.values = plotColumn(&pc, x, 0);
        c.xLength = x.count();
        c.y.values = plotColumn(&pc, y, 0);
        c.yLength = y.count();
        c.z = plotKeep(&pc, std::vector<double>(z.d, z.d + z.count()));
        c.zLength = z.count();
        return plotFinish(&pc);
    } catch (const std::bad_alloc&) {
        return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
    }
}

// Annotations: plotaddshape(shape, x1, y1, x2, y2), plotaddarrow(x1, y1, x2, y2 [, head]) and
// plotaddtextbox(text, x, y), in the data coordinates of the last graph.
struct ShapeName {
    const char* name;
    int32_t kind;
};
const ShapeName SHAPES[] = {{"rect", 0}, {"rectangle", 0}, {"ellipse", 1}, {"line", 2}};
constexpr int32_t ANNOTATION_TEXT_KIND = 3;
constexpr int32_t ARROW_KIND = 2;
constexpr int32_t DEFAULT_ARROW_HEAD = 10;
constexpr int32_t ARROW_HEAD_MAX = 1000;
// A text box starts at its point and stands on it (the box's left edge and bottom there), on a
// clear background that leaves the curves under it showing.
constexpr int32_t TEXT_FROM_LEFT = 2;
constexpr int32_t TEXT_ON_BOTTOM = 0;
constexpr int32_t CLEAR_BACKGROUND = 0; // percent of opacity
constexpr int32_t DAY_COORDINATES = 1; // an x coordinate in days since year one, for a date axis

int32_t addAnnotation(VmContext& ctx, int32_t top, int32_t minArgs, int32_t maxArgs) {
    const int32_t opcode = int32_t(ctx.opcode);
    const int32_t n = valFindArgMarker(minArgs, maxArgs, opcode, ctx.frame, ctx.stack, top);
    if (n < 0) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    const BuiltinCall call = builtinCallOf(ctx, top, n);
    plotAnnotation a{};
    a.lineWidth = -1.0;
    a.lineStyle = -1;
    a.alignment = -1;
    a.opacity = 100;
    a.count = 1;
    const bool text = opcode == int32_t(OPC_PLOTADDTEXTBOX);
    const bool arrow = opcode == int32_t(OPC_PLOTADDARROW);
    const char* word = nullptr;
    int32_t first = 1;
    if (!arrow) {
        if (argString(call.arg(1), ERR_TYPE_MISMATCH, &word, ARG_TEXTLESS))
            return builtinFailArg(call, call.arg(1), ERR_INPUT_1_WRONG_TYPE);
        first = 2;
    }
    a.kind = text ? ANNOTATION_TEXT_KIND : arrow ? ARROW_KIND : -1;
    if (text) {
        a.textOrigin[0] = TEXT_FROM_LEFT;
        a.textOrigin[1] = TEXT_ON_BOTTOM;
        a.opacity = CLEAR_BACKGROUND;
        a.text.interpreter = PLOT_TEXT_PLAIN; // "<", ">" and "&" as typed, never markup
    }
    for (const ShapeName& s : SHAPES)
        if (!text && !arrow && strcasecmp(s.name, word) == 0) a.kind = s.kind;
    if (a.kind < 0) return builtinFailArg(call, call.arg(1), ERR_INVALID_ARG);
    const int32_t points = text ? 2 : 4;
    double v[5] = {0, 0, 0, 0, 0};
    for (int32_t k = 0; k < points; ++k)
        if (argOneElement(call.arg(first + k), ERR_TYPE_MISMATCH, &v[k], ARG_REAL))
            return builtinFailArg(call, call.arg(first + k), ERR_TYPE_MISMATCH);
    if (arrow) {
        double head = DEFAULT_ARROW_HEAD;
        if (n == 5 && (argOneElement(call.arg(5), ERR_TYPE_MISMATCH, &head, ARG_REAL) || !(head >= 0 && head <= ARROW_HEAD_MAX)))
            return builtinFailArg(call, call.arg(5), ERR_INVALID_ARG);
        a.arrowEndSize = int32_t(head);
    }
    // on a date axis the x values in its date form, handed over as days
    if (const int32_t form = ctx.ws->plotDates.form) {
        for (int32_t k : {0, 2}) {
            if (text && k == 2) continue;
            if (!plotAxisDay(form, v[k], &v[k])) {
                reportErrorf(ctx.ws, "Error in '%s': %s", text ? "plotaddtextbox" : arrow ? "plotaddarrow" : "plotaddshape",
                             plotNotADate(form, v[k]).c_str());
                return builtinFailArg(call, call.arg(first + k), ERR_INCORRECT_INPUT);
            }
        }
        a.coordTypes[0] = DAY_COORDINATES;
    }
    double starts[2] = {v[0], v[1]};
    double ends[2] = {text ? v[0] : v[2], text ? v[1] : v[3]};
    std::string typed = text && word ? word : "";
    if (text) {
        // cut after its last character drawn, with a word: a UTF-8 character starts at each byte
        // that is not a continuation byte
        size_t characters = 0, end = 0;
        for (; end < typed.size(); ++end)
            if ((static_cast<unsigned char>(typed[end]) & 0xC0) != 0x80 && characters++ == GRAPH_TEXT_BOX_MAX) break;
        if (end < typed.size()) {
            size_t all = characters;
            for (size_t k = end + 1; k < typed.size(); ++k) all += (static_cast<unsigned char>(typed[k]) & 0xC0) != 0x80;
            reportMessagef(ctx.ws, "Warning in 'plotaddtextbox': the text of %zu characters is cut to its first %zu", all,
                           GRAPH_TEXT_BOX_MAX);
            typed.resize(end);
        }
    }
    char* texts[1] = {typed.data()};
    a.starts = starts;
    a.ends = ends;
    a.texts = texts;
    if (int32_t err = graphStatusToError(ctx.state, graphAddAnnotation(&a)))
        return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err);
    for (int32_t k = 1; k <= n; ++k) valRelease(ctx.ws, call.arg(k));
    return top - n - 1;
}

int32_t plotAddShape(VmContext& ctx, int32_t top) { return addAnnotation(ctx, top, 5, 5); }
int32_t plotAddArrow(VmContext& ctx, int32_t top) { return addAnnotation(ctx, top, 4, 5); }
int32_t plotAddTextbox(VmContext& ctx, int32_t top) { return addAnnotation(ctx, top, 3, 3); }

const uint32_t XY_CODES[] = {OPC_PLOTXY, OPC_PLOTBAR, OPC_PLOTHISTF, OPC_PLOTLOGLOG, OPC_PLOTLOGX, OPC_PLOTLOGY,
                             OPC_PLOTSCATTER, OPC_PLOTBOX, OPC_PLOTADDXY, OPC_PLOTADDBAR, OPC_PLOTADDBOX,
                             OPC_PLOTADDHISTF, OPC_PLOTADDSCATTER, OPC_PLOTBARH, OPC_PLOTADDBARH,
                             OPC_PRIV_PLOTADDVBAR, OPC_PRIV_PLOTADDHBAR, OPC_PRIV_PLOTADDVLINE, OPC_PRIV_PLOTADDHLINE};
const uint32_t HIST_CODES[] = {OPC_PLOTHIST, OPC_PLOTHISTP, OPC_PLOTADDHIST, OPC_PLOTADDHISTP};
const uint32_t SURFACE_CODES[] = {OPC_PLOTSURFACE, OPC_PLOTCONTOUR, OPC_PLOTADDSURFACE};
const uint32_t TS_CODES[] = {OPC_PLOTTS, OPC_PLOTADDTS, OPC_PLOTTSLOG, OPC_PLOTADDTSLOG, OPC_PLOTTSHF, OPC_PLOTADDTSHF};

template <size_t N>
void registerAll(const uint32_t (&codes)[N], VmHandler h) {
    for (uint32_t c : codes) vmRegisterHandler(c, h);
}

} // namespace

void graphicsRegisterHandlers() {
    graphHostRegister();
    registerAll(XY_CODES, intr_plotxy);
    registerAll(HIST_CODES, intr_plothist);
    registerAll(SURFACE_CODES, intr_plotsurface);
    registerAll(TS_CODES, intr_plotts);
    vmRegisterHandler(OPC_PLOTERRORBAR, intr_ploterrorbar);
    vmRegisterHandler(OPC_PLOTADDERRORBAR, intr_ploterrorbar);
    vmRegisterHandler(OPC_PLOTAREA, intr_plotarea);
    vmRegisterHandler(OPC_PLOTADDAREA, intr_plotarea);
    vmRegisterHandler(OPC_PLOTXYFILL, intr_plotxyfill);
    vmRegisterHandler(OPC_PLOTADDXYFILL, intr_plotxyfill);
    vmRegisterHandler(OPC_PLOTPOLAR, intr_plotpolar);
    vmRegisterHandler(OPC_PLOTADDPOLAR, intr_plotpolar);
    vmRegisterHandler(OPC_PRIV_PLOTSURFACE2D, plotSurface2d);
    vmRegisterHandler(OPC_PLOTLAYOUT, plotLayout);
    vmRegisterHandler(OPC_PLOTCUSTOMLAYOUT, plotCustomLayout);
    vmRegisterHandler(OPC_PLOTCLEARLAYOUT, plotClearLayout);
    vmRegisterHandler(OPC_PLOTCANVASSIZE, plotCanvasSize);
    vmRegisterHandler(OPC_PLOTOPENWINDOW, windowCall<graphClearGraphList>);
    vmRegisterHandler(OPC_PLOTCLOSEALL, windowCall<graphCloseAllGraphs>);
    vmRegisterHandler(OPC_DOSWINCLOSEALL, dosWinCloseAll);
    vmRegisterHandler(OPC_GRAPHPGD, legacyGraphics);
    vmRegisterHandler(OPC_GRAPHSEV3, legacyGraphics);
    vmRegisterHandler(OPC_PLOTGETDEFAULTS, vmPlainHandler<intr_plotgetdefaults>);
    vmRegisterHandler(OPC_PLOTSETLEGEND, vmPlainHandler<intr_plotsetlegend>);
    vmRegisterHandler(OPC_PLOTADDSHAPE, plotAddShape);
    vmRegisterHandler(OPC_PLOTADDARROW, plotAddArrow);
    vmRegisterHandler(OPC_PLOTADDTEXTBOX, plotAddTextbox);
    plotPaletteRegister();
}
