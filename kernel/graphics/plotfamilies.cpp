// The argument forms of the curve-building plot built-ins: xy and its kinds (bar, box, scatter,
// log axes, reference lines), histograms, surfaces and contours, time series, error bars, filled
// xy bands and polar graphs. Not the stacked areas (plotarea.cpp) nor the shared frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dispatch.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "dates/dtcalendar.h"
#include "graphics/plotbuild.h"
#include "state/workspace.h"
#include "values/builtincall.h"
#include "values/valuecell.h"

namespace {

constexpr int32_t BOX_TYPE = 2;
constexpr int32_t HIST_PERCENT_TYPE = 10;
constexpr int32_t VBAR_TYPE = 27;  // reference bars and lines of the add family: 27 to 30
constexpr int32_t VLINE_TYPE = 29;
constexpr int32_t POLAR_TYPE = 6;
constexpr int32_t CONTOUR_TYPE = 3;
constexpr int32_t CONTOUR_LEVELS = 10; // about this many automatic iso-lines
constexpr int32_t TS_HF_TYPE = 24;
constexpr int64_t HIST_MAX_BINS = 100000; // far above what a chart can show

// Runs a family's builder; memory running out inside it is error 30.
template <typename F>
int32_t guarded(VmContext& ctx, int32_t top, F build) {
    try {
        return build();
    } catch (const std::bad_alloc&) {
        return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
    }
}

std::string rowsText(const char* what, int64_t a, const char* other, int64_t b) {
    return std::string("'") + what + "' input has " + std::to_string(a) + " rows and '" + other + "' has " +
           std::to_string(b) + " rows";
}

// A vector counts as one column.
int64_t rowsOf(const PlotMatrix& m) { return m.isVector() ? m.count() : m.rows; }
int64_t colsOf(const PlotMatrix& m) { return m.isVector() ? 1 : m.cols; }

// Labels of a string or string array argument, kept with the call.
char** keepLabels(PlotCall* pc, ValueCell* c, int64_t* count) {
    std::vector<std::string> texts;
    if (valType(c) == VT_STRING) texts.emplace_back(c->data ? static_cast<const char*>(c->data) : "");
    else
        for (int64_t k = 0; k < c->rows * c->cols; ++k) texts.emplace_back(valStringElement(c, uint64_t(k)));
    pc->texts.push_back(std::move(texts));
    std::vector<char*> p;
    for (std::string& s : pc->texts.back()) p.push_back(s.data());
    pc->labels.push_back(std::move(p));
    *count = int64_t(pc->labels.back().size());
    return pc->labels.back().data();
}

bool isText(const ValueCell* c) { return valType(c) == VT_STRING || valType(c) == VT_STRARRAY; }

// x (a vector, or one column per curve) against the curves of y: 0, or the failure's result.
int32_t checkXY(PlotCall* pc, const PlotMatrix& x, const PlotMatrix& y, const char* yName, bool* ok) {
    *ok = false;
    if (!x.isVector() && x.cols != colsOf(y))
        return plotFailText(pc, ERR_INCORRECT_INPUT, "'x' must be a column vector or have one column per curve");
    if (rowsOf(x) != rowsOf(y)) return plotFailText(pc, ERR_NOT_CONFORMABLE, rowsText("x", rowsOf(x), yName, rowsOf(y)));
    *ok = true;
    return 0;
}

// Reference bars and lines: one curve at the given values.
int32_t buildReference(PlotCall* pc) {
    PlotMatrix v;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 0, &v, &r)) return r;
    qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
    // Every element of the argument is one mark, in row order.
    double* values = plotKeep(pc, std::vector<double>(v.d, v.d + v.count()));
    const bool vertical = pc->graphType == VBAR_TYPE || pc->graphType == VLINE_TYPE;
    (vertical ? c.x.values : c.y.values) = values;
    (vertical ? c.xLength : c.yLength) = v.count();
    return plotFinish(pc);
}

// Box plots: one box per column of y, named by the label of that column.
int32_t buildBox(PlotCall* pc) {
    PlotMatrix y;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 1, &y, &r)) return r;
    const int64_t k = colsOf(y);
    int64_t nLabels = 0;
    char** labels = nullptr;
    PlotMatrix groups;
    if (isText(pc->data[0])) labels = keepLabels(pc, pc->data[0], &nLabels);
    else if (!plotMatrixArg(pc, 0, &groups, &r)) return r;
    else nLabels = groups.count();
    if (nLabels != k && nLabels != 1)
        return plotFailText(pc, ERR_INCORRECT_INPUT, "one label per column of 'y' expected");
    for (int64_t j = 0; j < k; ++j) {
        double* col = plotColumn(pc, y, j);
        const int64_t n = rowsOf(y);
        if (std::all_of(col, col + n, [](double v) { return std::isnan(v); }))
            return plotFail(pc, ERR_CANNOT_CREATE_BOX_PLOT);
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        c.groupId = int16_t(j);
        if (labels) {
            c.stringLabelsX = 1;
            c.x.labels = labels + (nLabels == 1 ? 0 : j);
            std::snprintf(c.legText, sizeof c.legText, "%s", c.x.labels[0]); // the box's name
        } else {
            c.x.values = plotKeep(pc, {groups.d[nLabels == 1 ? 0 : j]});
        }
        c.xLength = 1;
        c.y.values = col;
        c.yLength = n;
    }
    return plotFinish(pc);
}

// x and y of one curve per column of y; x may be labels for the bar kinds.
int32_t buildXY(PlotCall* pc) {
    PlotMatrix y;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 1, &y, &r)) return r;
    int64_t nLabels = 0;
    char** labels = nullptr;
    PlotMatrix x;
    if (isText(pc->data[0])) {
        labels = keepLabels(pc, pc->data[0], &nLabels);
        if (nLabels != rowsOf(y))
            return plotFailText(pc, ERR_NOT_CONFORMABLE, rowsText("x", nLabels, "y", rowsOf(y)));
    } else {
        if (!plotMatrixArg(pc, 0, &x, &r)) return r;
        bool ok = false;
        if (int32_t e = checkXY(pc, x, y, "y", &ok); !ok) return e;
    }
    for (int64_t j = 0; j < colsOf(y); ++j) {
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        if (labels) {
            c.stringLabelsX = 1;
            c.x.labels = labels;
        } else {
            c.x.values = plotColumn(pc, x, x.isVector() ? 0 : j);
        }
        c.xLength = rowsOf(y);
        c.y.values = plotColumn(pc, y, j);
        c.yLength = rowsOf(y);
    }
    return plotFinish(pc);
}

// Bin edges: a count of equal bins over the data's range, or the given ascending breakpoints.
bool histEdges(const PlotMatrix& data, const PlotMatrix& bins, std::vector<double>* edges) {
    if (bins.count() == 1) {
        const double n = bins.d[0];
        if (!(n >= 1 && n <= HIST_MAX_BINS)) return false;
        double lo = INFINITY, hi = -INFINITY;
        for (int64_t i = 0; i < data.count(); ++i)
            if (std::isfinite(data.d[i])) lo = std::min(lo, data.d[i]), hi = std::max(hi, data.d[i]);
        if (lo > hi) return false; // no finite value (the caller checks that first)
        if (lo == hi) lo -= 0.5, hi += 0.5;
        // equal steps from the minimum, the last edge the maximum itself (a step's rounding
        // would leave it out of the last bin)
        const int64_t k = int64_t(n);
        double step = (hi - lo) / double(k);
        // a range wider than the largest double: steps from both ends, none of them infinite
        const bool wide = !std::isfinite(step) || !std::isfinite(hi - lo);
        if (wide) step = hi / double(k) - lo / double(k);
        for (int64_t i = 0; i < k; ++i) edges->push_back(wide && 2 * i > k ? hi - double(k - i) * step : lo + double(i) * step);
        edges->push_back(hi);
        return true;
    }
    edges->assign(bins.d, bins.d + bins.count());
    for (size_t i = 1; i < edges->size(); ++i)
        if (!((*edges)[i] > (*edges)[i - 1])) return false;
    return edges->size() >= 2;
}

// Counts per bin (the last bin closed), missing values and infinities left out; percentages for
// plothistp.
std::vector<double> histCounts(const double* v, int64_t n, const std::vector<double>& edges, bool percent) {
    std::vector<double> counts(edges.size() - 1, 0.0);
    double total = 0;
    for (int64_t i = 0; i < n; ++i) {
        if (!std::isfinite(v[i]) || v[i] < edges.front() || v[i] > edges.back()) continue;
        size_t b = size_t(std::upper_bound(edges.begin(), edges.end(), v[i]) - edges.begin());
        b = std::min(b, edges.size() - 1) - 1;
        counts[b] += 1;
        total += 1;
    }
    if (percent && total > 0)
        for (double& c : counts) c = 100.0 * c / total;
    return counts;
}

int32_t buildHist(PlotCall* pc) {
    PlotMatrix data, bins;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 0, &data, &r) || !plotMatrixArg(pc, 1, &bins, &r)) return r;
    if (std::none_of(data.d, data.d + data.count(), [](double v) { return std::isfinite(v); }))
        return plotFailText(pc, ERR_INCORRECT_INPUT, "'data' holds no finite value to count");
    std::vector<double> edges;
    if (!histEdges(data, bins, &edges))
        return plotFailText(pc, ERR_INCORRECT_INPUT, "'bins' must be a count of bins or ascending breakpoints");
    std::vector<double> centres;
    for (size_t i = 0; i + 1 < edges.size(); ++i) centres.push_back((edges[i] + edges[i + 1]) / 2);
    double* x = plotKeep(pc, centres);
    double* v = plotKeep(pc, edges);
    for (int64_t j = 0; j < colsOf(data); ++j) {
        double* col = plotColumn(pc, data, j);
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        c.x.values = x;
        c.xLength = int64_t(centres.size());
        c.y.values = plotKeep(pc, histCounts(col, rowsOf(data), edges, pc->graphType == HIST_PERCENT_TYPE));
        c.yLength = c.xLength;
        c.v = v;
        c.vLength = int64_t(edges.size());
    }
    return plotFinish(pc);
}

// Automatic iso-lines: a count and no values, so the chart chooses round levels inside the range
// of the finite z.
void contourLevels(PlotCall* pc) {
    pc->graph.zLevels = nullptr;
    pc->graph.zLevelCount = CONTOUR_LEVELS;
    pc->graph.legendEnabled = 1; // the levels' colours and values are the graph's key
}

// z rows x cols over y (rows) and x (columns): one curve.
int32_t buildSurface(PlotCall* pc) {
    PlotMatrix x, y, z;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 0, &x, &r) || !plotMatrixArg(pc, 1, &y, &r) || !plotMatrixArg(pc, 2, &z, &r)) return r;
    if (!x.isVector() || !y.isVector())
        return plotFailText(pc, ERR_INCORRECT_INPUT, "'x' and 'y' must be vectors");
    if (z.cols != x.count() || z.rows != y.count())
        return plotFailText(pc, ERR_NOT_CONFORMABLE, "'z' must have one row per element of 'y' and one column per element of 'x'");
    qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
    c.x.values = plotColumn(pc, x, 0);
    c.xLength = x.count();
    c.y.values = plotColumn(pc, y, 0);
    c.yLength = y.count();
    c.z = plotKeep(pc, std::vector<double>(z.d, z.d + z.count()));
    c.zLength = z.count();
    if (pc->graphType == CONTOUR_TYPE) contourLevels(pc);
    return plotFinish(pc);
}

// The first period of a start date: a year, yyyymm, yyyymmdd or a DT scalar yyyymmddhhmmss.
constexpr double DT_SCALAR_MIN = 1e13;
constexpr double DT_DATE_MIN = 1e7;
constexpr double YEAR_MONTH_MIN = 1e5;
constexpr double YEAR_MAX = 1e6; // beyond any calendar the charts show
constexpr double DAYS_PER_YEAR = 365.25;

bool startDate(double start, datetime_parts* p) {
    double year = start, month = 1, day = 1;
    if (start >= DT_SCALAR_MIN) start = std::floor(start / 1e6); // the date part of a DT scalar
    if (start >= DT_DATE_MIN) year = std::floor(start / 1e4), month = std::fmod(std::floor(start / 1e2), 100), day = std::fmod(start, 100);
    else if (start >= YEAR_MONTH_MIN) year = std::floor(start / 1e2), month = std::fmod(start, 100);
    if (!(year >= 1 && year <= YEAR_MAX) || month < 1 || month > 12 || day < 1) return false;
    if (day > dtMonthLastDay(int32_t(year), int32_t(month) - 1)) return false; // 30 February is no date
    *p = datetime_parts{};
    p->year = int32_t(year);
    p->month = int32_t(month) - 1;
    p->day = int32_t(day);
    return true;
}

} // namespace

bool plotAxisDay(int32_t form, double x, double* day) {
    if (!std::isfinite(x)) return false;
    if (form == PLOT_POSIX_SECONDS) {
        *day = double(DT_DAY_1970) + x / DT_SECONDS_PER_DAY;
        return true;
    }
    // the date part a whole number; a DT scalar's seconds may have a fraction
    double seconds = 0;
    if (x >= DT_SCALAR_MIN) {
        const double t = std::fmod(x, 1e6), hh = std::floor(t / 1e4), mm = std::fmod(std::floor(t / 1e2), 100);
        const double ss = t - 1e4 * hh - 1e2 * mm;
        if (hh >= 24 || mm >= 60 || ss >= 60) return false;
        seconds = 3600 * hh + 60 * mm + ss;
    } else if (x != std::floor(x)) {
        return false;
    }
    datetime_parts p{};
    if (!startDate(x, &p)) return false;
    *day = double(dtDaysSinceYearOne(&p)) + seconds / DT_SECONDS_PER_DAY;
    return true;
}

std::string plotNotADate(int32_t form, double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", x);
    return std::string("x value ") + text + " is no date of the graph's date axis, which takes " +
           (form == PLOT_POSIX_SECONDS ? "seconds since 1970" : "dates as yyyy, yyyymm, yyyymmdd or yyyymmddhhmmss");
}

namespace {

// Days since year one (the charts' date unit) of period k from the start, freq periods a year.
double periodDay(const datetime_parts& start, double freq, int64_t k) {
    datetime_parts p = start;
    const int64_t months = freq == 1 ? 12 * k : freq == 4 ? 3 * k : freq == 12 ? k : -1;
    if (months < 0) return double(dtDaysSinceYearOne(&start)) + double(k) * DAYS_PER_YEAR / freq;
    p.month += int32_t(months % 12);
    p.year += int32_t(months / 12);
    dtNormalize(&p);
    return double(dtDaysSinceYearOne(&p));
}

// Time series: a start date and periods per year (plotts, plottslog) or given dates and a
// label unit (plottshf), then one curve per column of y.
int32_t buildTs(PlotCall* pc) {
    PlotMatrix y, first, second;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 2, &y, &r)) return r;
    const int64_t n = rowsOf(y);
    double* x = nullptr;
    int16_t unit = 0;
    if (pc->graphType == TS_HF_TYPE) {
        if (!plotMatrixArg(pc, 0, &first, &r) || !plotMatrixArg(pc, 1, &second, &r)) return r;
        if (first.count() != n) return plotFailText(pc, ERR_NOT_CONFORMABLE, rowsText("dates", first.count(), "y", n));
        std::vector<double> days(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) days[size_t(i)] = double(DT_DAY_1970) + first.d[i] / DT_SECONDS_PER_DAY;
        x = plotKeep(pc, std::move(days)); // POSIX seconds as days since year one
        unit = int16_t(std::clamp(second.d[0], 1.0, 32767.0));
    } else {
        if (!plotMatrixArg(pc, 0, &first, &r) || !plotMatrixArg(pc, 1, &second, &r)) return r;
        const double freq = second.d[0];
        datetime_parts start{};
        if (first.count() != 1 || second.count() != 1 || !(freq >= 1 && freq <= DAYS_PER_YEAR * 24) ||
            freq != std::floor(freq) || !startDate(first.d[0], &start))
            return plotFailText(pc, ERR_INCORRECT_INPUT,
                                "the start must be a date and the frequency a positive number of periods a year");
        std::vector<double> t(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) t[size_t(i)] = periodDay(start, freq, i);
        x = plotKeep(pc, std::move(t));
        unit = int16_t(std::min(freq, 32767.0));
    }
    for (int64_t j = 0; j < colsOf(y); ++j) {
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        c.x.values = x;
        c.xLength = n;
        c.y.values = plotColumn(pc, y, j);
        c.yLength = n;
        c.timeSeriesUnit = unit;
    }
    return plotFinish(pc);
}

// A matrix of one column per curve of y, or one column for all: column j as a kept block.
bool perCurve(PlotCall* pc, int32_t k, const PlotMatrix& y, std::vector<PlotMatrix>* out, int32_t* r) {
    PlotMatrix m;
    if (!plotMatrixArg(pc, k, &m, r)) return false;
    if (rowsOf(m) != rowsOf(y) || (colsOf(m) != 1 && colsOf(m) != colsOf(y))) {
        *r = plotFailText(pc, ERR_NOT_CONFORMABLE, "each input must have the rows of 'y' and one column or one per curve");
        return false;
    }
    out->push_back(m);
    return true;
}

// Curves of y over x with further per-curve columns in z and v (error bars, filled bands).
int32_t buildBands(PlotCall* pc, int32_t yArg, int32_t zArg, int32_t vArg) {
    PlotMatrix x, y;
    int32_t r = 0;
    if (!plotMatrixArg(pc, 0, &x, &r) || !plotMatrixArg(pc, yArg, &y, &r)) return r;
    bool ok = false;
    if (int32_t e = checkXY(pc, x, y, "y", &ok); !ok) return e;
    std::vector<PlotMatrix> extra;
    if (!perCurve(pc, zArg, y, &extra, &r)) return r;
    if (vArg >= 0 && !perCurve(pc, vArg, y, &extra, &r)) return r;
    const int64_t n = rowsOf(y);
    for (int64_t j = 0; j < colsOf(y); ++j) {
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        c.x.values = plotColumn(pc, x, x.isVector() ? 0 : j);
        c.xLength = n;
        c.y.values = plotColumn(pc, y, j);
        c.yLength = n;
        c.z = plotColumn(pc, extra[0], colsOf(extra[0]) == 1 ? 0 : j);
        c.zLength = n;
        if (extra.size() > 1) {
            c.v = plotColumn(pc, extra[1], colsOf(extra[1]) == 1 ? 0 : j);
            c.vLength = n;
        }
    }
    return plotFinish(pc);
}

} // namespace

int32_t intr_plotxy(VmContext& ctx, int32_t top) {
    return guarded(ctx, top, [&] {
        PlotCall pc;
        int32_t r = 0;
        OpcodeSelector sel{};
        const bool reference = opcodeFixedSelector(ctx.opcode, ctx.altBuild, &sel) && sel.first >= VBAR_TYPE;
        if (!plotBegin(&pc, ctx, top, reference ? 1 : 2, reference ? 1 : 2, &r)) return r;
        if (reference) return buildReference(&pc);
        return pc.graphType == BOX_TYPE ? buildBox(&pc) : buildXY(&pc);
    });
}

namespace {

// A family of one argument form: minData to maxData data arguments after the control.
template <int32_t MinData, int32_t MaxData, int32_t (*Build)(PlotCall*)>
int32_t family(VmContext& ctx, int32_t top) {
    return guarded(ctx, top, [&] {
        PlotCall pc;
        int32_t r = 0;
        return plotBegin(&pc, ctx, top, MinData, MaxData, &r) ? Build(&pc) : r;
    });
}

// (x, y, error) or (x, y, low, high): z the lower, v the upper extent.
int32_t buildErrorBars(PlotCall* pc) { return buildBands(pc, 1, 2, pc->dataCount == 4 ? 3 : 2); }
// (x, low, high): the band between two curves.
int32_t buildFill(PlotCall* pc) { return buildBands(pc, 1, 2, -1); }

} // namespace

int32_t intr_plothist(VmContext& ctx, int32_t top) { return family<2, 2, buildHist>(ctx, top); }
int32_t intr_plotsurface(VmContext& ctx, int32_t top) { return family<3, 3, buildSurface>(ctx, top); }
int32_t intr_plotts(VmContext& ctx, int32_t top) { return family<3, 3, buildTs>(ctx, top); }
int32_t intr_ploterrorbar(VmContext& ctx, int32_t top) { return family<3, 4, buildErrorBars>(ctx, top); }
int32_t intr_plotxyfill(VmContext& ctx, int32_t top) { return family<3, 3, buildFill>(ctx, top); }

// (theta, radius), as xy.
int32_t intr_plotpolar(VmContext& ctx, int32_t top) {
    return guarded(ctx, top, [&] {
        PlotCall pc;
        int32_t r = 0;
        if (!plotBegin(&pc, ctx, top, 2, 2, &r)) return r;
        pc.add = pc.graphType; // plotpolar's selector is its add flag
        pc.graphType = POLAR_TYPE;
        return buildXY(&pc);
    });
}
