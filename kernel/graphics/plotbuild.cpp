// The shared frame of the curve-building plot built-ins: argument reading, data blocks, the
// control applied and the record handed to the host's graph functions.
// Not the families' argument forms (plotfamilies.cpp, plotarea.cpp).
#include "graphics/plotbuild.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dispatch.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "graphics/graphinterface.h"
#include "graphics/plotcontrol.h"
#include "state/workspace.h"
#include "values/structdef.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

// The error of data argument k (from 0) of the wrong kind.
int32_t dataTypeError(int32_t k) {
    if (k == 0) return ERR_INPUT_1_WRONG_TYPE;
    if (k == 1) return ERR_INPUT_2_WRONG_TYPE;
    return ERR_TYPE_MISMATCH;
}

} // namespace

bool plotBegin(PlotCall* pc, VmContext& ctx, int32_t top, int32_t minData, int32_t maxData, int32_t* result) {
    const int32_t opcode = int32_t(ctx.opcode);
    OpcodeSelector sel{};
    if (opcodeFixedSelector(ctx.opcode, ctx.altBuild, &sel)) {
        pc->graphType = sel.first;
        pc->add = sel.second;
    }
    const char* spelling = opcodeSpelling(opcode);
    pc->name = spelling ? spelling : "";
    const int32_t n = valFindArgMarker(minData, maxData + 1, opcode, ctx.frame, ctx.stack, top);
    pc->call = builtinCallOf(ctx, top, n < 0 ? 0 : n);
    if (n < 0) {
        *result = StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
        return false;
    }
    int32_t first = 1;
    ValueCell* a = pc->call.arg(1);
    if (valType(a) == VT_OSTRUCT || valType(a) == VT_POSTRUCT) {
        if (!plotIsControl(ctx.ws, a)) {
            *result = builtinFailArg(pc->call, a, ERR_STRUCTURE_ARGUMENT_MISMATCH);
            return false;
        }
        pc->ctl = a;
        first = 2;
    }
    pc->dataCount = n - first + 1;
    if (pc->dataCount < minData || pc->dataCount > maxData) {
        *result = builtinFail(pc->call, ERR_MISSING_ARGS);
        return false;
    }
    for (int32_t k = 0; k < pc->dataCount; ++k) {
        pc->data[k] = pc->call.arg(first + k);
        if (pc->data[k]->flags & VF_REFERENCE) {
            *result = builtinFail(pc->call, ERR_MISSING_ARGS);
            return false;
        }
    }
    plotNewGraph(&pc->graph, ctx.ws);
    return true;
}

bool plotMatrixArg(PlotCall* pc, int32_t k, PlotMatrix* out, int32_t* result) {
    ValueCell* c = pc->data[k];
    if (valType(c) == VT_SCALAR) {
        *out = {1, 1, &c->value};
        return true;
    }
    if (valType(c) != VT_MAT || valIsComplex(c)) {
        *result = builtinFailArg(pc->call, c, dataTypeError(k));
        return false;
    }
    if (valIsEmpty(c) || !c->data || c->rows <= 0 || c->cols <= 0) {
        *result = builtinFailArg(pc->call, c, ERR_MATRIX_EMPTY);
        return false;
    }
    *out = {c->rows, c->cols, static_cast<const double*>(c->data)};
    return true;
}

int32_t plotFail(PlotCall* pc, int32_t err) { return builtinFail(pc->call, err); }

int32_t plotFailText(PlotCall* pc, int32_t err, const std::string& text) {
    reportErrorf(pc->call.ws, "Error in '%s': %s", pc->name, text.c_str());
    return builtinFail(pc->call, err);
}

int32_t plotAddCurve(PlotCall* pc) {
    qwtCurve c{};
    c.graphType = pc->graphType; // before the defaults, which look at it
    plotCurveDefaults(&c, int32_t(pc->curves.size()));
    c.groupId = int16_t(pc->curves.size());
    pc->curves.push_back(c);
    return int32_t(pc->curves.size()) - 1;
}

double* plotKeep(PlotCall* pc, std::vector<double> values) {
    pc->blocks.push_back(std::move(values));
    return pc->blocks.back().data();
}

double* plotColumn(PlotCall* pc, const PlotMatrix& m, int64_t j) {
    if (m.isVector()) return plotKeep(pc, std::vector<double>(m.d, m.d + m.count()));
    std::vector<double> col(size_t(m.rows));
    for (int64_t r = 0; r < m.rows; ++r) col[size_t(r)] = m.at(r, j);
    return plotKeep(pc, std::move(col));
}

namespace {

// The control's graph, texts and axes; 0 or an error number.
int32_t applyControl(PlotCall* pc) {
    qwtGraph& g = pc->graph;
    int32_t existing = 0;
    if (pc->add) {
        const int32_t count = graphExistingCurveCount(&g);
        if (count < 0) {
            if (int32_t err = graphStatusToError(pc->call.st, count)) return err;
        } else {
            existing = count;
        }
    }
    if (int32_t err = plotControlToGraph(pc->ctl, &g, pc->curves.data(), g.curveCount, existing)) return err;
    plotFillTextSettings(&g.title, plotControlMember(pc->ctl, "title"));
    plotFillTextSettings(&g.legendTitle, plotControlMember(pc->ctl, "legendTitle"));
    plotFillTextSettings(&g.legendItems, plotControlMember(pc->ctl, "legendItems"));
    plotControlToAxes(&g, pc->ctl);
    // a range the chart cannot take (two numbers rising) is left out, with a word
    for (const char* name : {"xRange", "yRange"}) {
        const StructMember* m = plotControlMember(pc->ctl, name);
        if (!m || valType(&m->cell) != VT_MAT || valIsEmpty(&m->cell) || !m->cell.data) continue;
        const int64_t n = m->cell.rows * m->cell.cols;
        const double* d = static_cast<const double*>(m->cell.data);
        if (n == 2 && ((std::isfinite(d[0]) && std::isfinite(d[1]) && d[0] < d[1]) || (std::isnan(d[0]) && std::isnan(d[1]))))
            continue;
        reportMessagef(pc->call.ws, "Warning in '%s': %s is ignored: it must be two finite numbers, the smaller first", pc->name, name);
    }
    return 0;
}

// Without a control the record keeps plotNewGraph's look (usePreferences stays 0: a profile
// applied by the window would drop the record's own contour levels); added curves take the
// default colours after those of the window's curves.
void continueDefaults(PlotCall* pc) {
    const int32_t existing = pc->add ? graphExistingCurveCount(&pc->graph) : 0;
    if (existing <= 0) return;
    for (size_t k = 0; k < pc->curves.size(); ++k) plotCurveDefaults(&pc->curves[k], existing + int32_t(k)); // style only
}

// The graph types whose axes are logarithmic: loglog 14, logx 15, logy 16, tslog 23 (the selectors
// of those built-ins).
bool logX(int32_t type) { return type == 14 || type == 15; }
bool logY(int32_t type) { return type == 14 || type == 16 || type == 23; }
// The graph types whose x name categories rather than place values: bar 1, box 2, histf 12, barh 26.
bool categoryX(int32_t type) { return type == 1 || type == 2 || type == 12 || type == 26; }

// An axis spanning no more than this, or than this share of its values' magnitude, shows
// nothing (Qt Charts takes the span for none, or its ends for equal)
constexpr double SMALLEST_SPAN = 1e-12;
constexpr double SMALLEST_LEVEL = 1e-10; // equal values this small keep a span no larger around them
constexpr double SURFACE_MOST = 3.4028234663852886e38; // a 3-D surface holds its values as floats
constexpr int32_t SURFACE_TYPE = 7;

// Whether values from lo to hi (finite) span too little for an axis to show them.
bool tooNarrow(double lo, double hi) {
    if (!(lo <= hi)) return false;
    if (hi == lo) return lo != 0 && std::fabs(lo) < SMALLEST_LEVEL;
    return hi - lo <= SMALLEST_SPAN * std::max({1.0, std::fabs(lo), std::fabs(hi)});
}

// The graph types of bars, whose value axis reaches zero: bar 1, histf 12, barh 26.
bool barsFromZero(int32_t type) { return type == 1 || type == 12 || type == 26; }

// Why the curves would draw nothing, or empty when something shows: no value that an axis can
// place (missing, infinite, or not positive on a log axis), values whose span no axis holds or
// which span too little for one (the graph's own axes: added curves join others), a surface's
// values beyond a float's.
std::string nothingDrawn(const std::vector<qwtCurve>& curves, bool add) {
    bool any = false, positive = true, inf = false, drawn = false;
    double all[2][2] = {{INFINITY, -INFINITY}, {INFINITY, -INFINITY}}; // x and y over the curves
    for (const qwtCurve& c : curves) {
        if (c.zLength > 0 && c.z && c.zLength > c.yLength) { // a grid of z values
            bool finite = false;
            for (int64_t i = 0; i < c.zLength && !finite; ++i) finite = std::isfinite(c.z[i]);
            any = any || finite;
            drawn = drawn || finite;
            if (c.graphType == SURFACE_TYPE) {
                const double* parts[] = {c.x.values, c.y.values, c.z};
                const int64_t counts[] = {c.stringLabelsX ? 0 : c.xLength, c.stringLabelsY ? 0 : c.yLength, c.zLength};
                for (int a = 0; a < 3; ++a)
                    for (int64_t i = 0; parts[a] && i < counts[a]; ++i)
                        if (std::isfinite(parts[a][i]) && std::fabs(parts[a][i]) > SURFACE_MOST)
                            return "a surface holds values up to 3.4e38 only";
            }
            continue;
        }
        if (c.stringLabelsY || !c.y.values || c.yLength <= 0) return std::string(); // bars of labels and the like
        const bool haveX = !c.stringLabelsX && c.x.values && c.xLength >= c.yLength;
        bool placed = false, wide = false;
        double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
        for (int64_t i = 0; i < c.yLength; ++i) {
            const double y = c.y.values[i], x = haveX ? c.x.values[i] : 1;
            if (!std::isfinite(y) || !std::isfinite(x)) continue;
            if ((logY(c.graphType) && y <= 0) || (logX(c.graphType) && haveX && x <= 0)) {
                positive = false;
                continue;
            }
            placed = true;
            lo[0] = std::min(lo[0], x), hi[0] = std::max(hi[0], x), lo[1] = std::min(lo[1], y), hi[1] = std::max(hi[1], y);
        }
        // a histogram's bins reach out to their edges
        for (int64_t i = 0; placed && c.v && c.vLength == c.yLength + 1 && i < c.vLength; ++i)
            if (std::isfinite(c.v[i])) lo[0] = std::min(lo[0], c.v[i]), hi[0] = std::max(hi[0], c.v[i]);
        if (placed && barsFromZero(c.graphType)) lo[1] = std::min(lo[1], 0.0), hi[1] = std::max(hi[1], 0.0);
        if (placed && (!std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1]))) wide = true;
        any = any || placed;
        inf = inf || wide;
        drawn = drawn || (placed && !wide);
        // the narrow check is of value axes: not of log axes nor of the places of labels
        for (int a = 0; placed && a < 2; ++a)
            if (!(a == 0 ? logX(c.graphType) || !haveX || categoryX(c.graphType) : logY(c.graphType)))
                all[a][0] = std::min(all[a][0], lo[a]), all[a][1] = std::max(all[a][1], hi[a]);
    }
    if (drawn) {
        if (!add && (tooNarrow(all[0][0], all[0][1]) || tooNarrow(all[1][0], all[1][1])))
            return "the values span less than an axis can show (1e-12, or 1e-12 of their magnitude)";
        return std::string();
    }
    if (inf) return "the values span more than an axis can hold";
    if (any) return std::string();
    return positive ? "no value is finite" : "no value is positive for the log axis";
}

// The graph types whose x values are not places on a date axis: box 2, contour 3, polar 6,
// surface 7, histograms 9 to 11, the category kinds.
bool undatedX(int32_t type) { return categoryX(type) || type == 3 || type == 6 || type == 7 || (type >= 9 && type <= 11); }
constexpr int32_t HF_TYPE = 24; // plottshf: dates as POSIX seconds

// Curves added to a graph of a date axis: their x values (and reference marks at x) read in the
// axis' date form and drawn as dates; 0, or the failure's result for a value that is no date.
int32_t datesOnAxis(PlotCall* pc) {
    const PlotDateAxis axis = pc->call.ws->plotDates;
    std::vector<double*> done; // x blocks shared by curves are read once
    for (qwtCurve& c : pc->curves) {
        if (c.timeSeriesUnit || c.stringLabelsX || !c.x.values || undatedX(c.graphType)) continue;
        if (std::find(done.begin(), done.end(), c.x.values) == done.end()) {
            for (int64_t i = 0; i < c.xLength; ++i) {
                double& x = c.x.values[i];
                if (std::isnan(x)) continue; // a gap stays a gap
                if (!plotAxisDay(axis.form, x, &x)) return plotFailText(pc, ERR_INCORRECT_INPUT, plotNotADate(axis.form, c.x.values[i]));
            }
            done.push_back(c.x.values);
        }
        c.timeSeriesUnit = axis.unit;
    }
    return 0;
}

// The date axis of the graph a call draws anew, for the items added to it later.
PlotDateAxis dateAxisOf(const std::vector<qwtCurve>& curves) {
    for (const qwtCurve& c : curves)
        if (c.timeSeriesUnit) return {c.graphType == HF_TYPE ? PLOT_POSIX_SECONDS : PLOT_DATE_SCALARS, c.timeSeriesUnit};
    return {PLOT_NUMBER_AXIS, 0};
}

} // namespace

int32_t plotFinish(PlotCall* pc) {
    qwtGraph& g = pc->graph;
    g.curves = pc->curves.data();
    g.curveCount = int32_t(pc->curves.size());
    int32_t err = 0;
    if (pc->ctl) err = applyControl(pc);
    else continueDefaults(pc);
    // after the host's count of the last graph's curves: a thread task holds the graph lane from there
    if (!err && pc->add && pc->call.ws->plotDates.form != PLOT_NUMBER_AXIS)
        if (int32_t r = datesOnAxis(pc)) {
            std::free(g.attributeCurves);
            g.attributeCurves = nullptr;
            return r;
        }
    if (!err) {
        const int32_t status = pc->add ? graphAddCurveToLastGraph(&g) : graphAddGraph(&g);
        err = graphStatusToError(pc->call.st, status);
        if (!err && !pc->add) pc->call.ws->plotDates = dateAxisOf(pc->curves);
        const std::string why = err ? std::string() : nothingDrawn(pc->curves, pc->add);
        if (!why.empty()) reportMessagef(pc->call.ws, "Warning in '%s': nothing is drawn: %s", pc->name, why.c_str());
    }
    std::free(g.attributeCurves);
    g.attributeCurves = nullptr;
    if (err) return plotFail(pc, err);
    const int32_t n = pc->call.args;
    for (int32_t k = 1; k <= n; ++k) valRelease(pc->call.ws, pc->call.arg(k));
    return pc->call.top - n - (pc->marker ? 1 : 0); // arguments (and marker) consumed, no value left
}
