// plotarea and plotaddarea: stacked bands, each between the running sums of the columns of y
// before it and with it, over a base. Not the other curve families (plotfamilies.cpp).
#include <algorithm>
#include <cmath>
#include <new>

#include "base/errortable.h"
#include "core/builtinargs.h"
#include "core/dispatch.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "graphics/plotbuild.h"
#include "graphics/plotcontrol.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

namespace {

constexpr int32_t AREA_MIN_ARGS = 2; // x, y
constexpr int32_t AREA_MAX_ARGS = 4; // control, x, y, base
constexpr int64_t AREA_MIN_ROWS = 2;

// The control, x, y and base of the four argument forms; 0 or an error number.
int32_t areaForms(PlotCall* pc, double* base) {
    const BuiltinCall& call = pc->call;
    const int32_t n = call.args;
    const bool firstIsStruct = valType(call.arg(1)) == VT_OSTRUCT;
    if (n >= 3 && firstIsStruct && !plotIsControl(call.ws, call.arg(1))) return ERR_STRUCTURE_ARGUMENT_MISMATCH;
    if (n == 4 && !firstIsStruct) return ERR_INPUT_1_WRONG_TYPE;
    if (n >= 3)
        for (int32_t k = 1; k <= n; ++k)
            if (call.arg(k)->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    const bool withControl = n >= 3 && firstIsStruct;
    if (withControl) pc->ctl = call.arg(1);
    const int32_t first = withControl ? 2 : 1;
    pc->data[0] = call.arg(first);
    pc->data[1] = call.arg(first + 1);
    pc->dataCount = 2;
    *base = 0;
    if (n - first + 1 == 3 && valGetDouble(call.arg(n), base)) return ERR_TYPE_MISMATCH;
    return 0;
}

int32_t buildArea(PlotCall* pc, double base) {
    PlotMatrix x, y; // a scalar is a 1 x 1 matrix, as for the other kinds
    int32_t r = 0;
    if (!plotMatrixArg(pc, 0, &x, &r) || !plotMatrixArg(pc, 1, &y, &r)) return r;
    if (x.rows < AREA_MIN_ROWS || y.rows < AREA_MIN_ROWS) { // a band over one x value has no width
        reportErrorf(pc->call.ws, "Error in 'plotArea': a band needs 'x' and 'y' of %d or more rows, they have %d and %d\n",
                     int(AREA_MIN_ROWS), int(x.rows), int(y.rows));
        return plotFail(pc, ERR_INCORRECT_INPUT);
    }
    if (x.cols != 1) {
        reportErrorf(pc->call.ws, "Error in 'plotArea': 'x' values must be Nx1 column vector\n");
        return plotFail(pc, ERR_INCORRECT_INPUT);
    }
    if (x.rows != y.rows) {
        reportErrorf(pc->call.ws, "Error in 'plotArea': 'x' input as %d rows and 'y' has %d rows", int(x.rows),
                     int(y.rows));
        return plotFail(pc, ERR_NOT_CONFORMABLE);
    }
    const int64_t rows = y.rows;
    const int64_t n = y.cols;
    double* xs = plotColumn(pc, x, 0);
    // Run 0 the base, run k the base plus columns 1 to k, each run contiguous.
    std::vector<double> runs(size_t((n + 1) * rows), base);
    int64_t over = n; // the first band whose stacked values pass the largest number
    for (int64_t i = 0; i < rows; ++i) {
        double sum = base;
        for (int64_t k = 0; k < n; ++k) {
            const double before = sum;
            runs[size_t((k + 1) * rows + i)] = sum += y.at(i, k);
            if (std::isfinite(before) && std::isfinite(y.at(i, k)) && !std::isfinite(sum)) over = std::min(over, k);
        }
    }
    if (over < n)
        reportMessagef(pc->call.ws, "Warning in '%s': bands from %lld on are not drawn where their stacked values pass the largest number",
                       pc->name, static_cast<long long>(over + 1));
    double* bands = plotKeep(pc, std::move(runs));
    for (int64_t k = 0; k < n; ++k) {
        qwtCurve& c = pc->curves[size_t(plotAddCurve(pc))];
        c.groupId = int16_t(k);
        c.x.values = xs;
        c.xLength = rows;
        c.y.values = bands + k * rows;
        c.yLength = rows;
        c.z = bands + (k + 1) * rows;
        c.zLength = rows;
    }
    return plotFinish(pc);
}

} // namespace

int32_t intr_plotarea(VmContext& ctx, int32_t top) {
    const int32_t opcode = int32_t(ctx.opcode);
    const int32_t n = valFindArgMarker(AREA_MIN_ARGS, AREA_MAX_ARGS, opcode, ctx.frame, ctx.stack, top);
    if (n < 0) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    try {
        PlotCall pc;
        OpcodeSelector sel{};
        if (opcodeFixedSelector(ctx.opcode, ctx.altBuild, &sel)) pc.graphType = sel.first, pc.add = sel.second;
        pc.name = "plotArea";
        pc.call = builtinCallOf(ctx, top, n);
        plotNewGraph(&pc.graph, ctx.ws);
        double base = 0;
        if (int32_t err = areaForms(&pc, &base)) return plotFail(&pc, err);
        return buildArea(&pc, base);
    } catch (const std::bad_alloc&) {
        return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_NOMEM);
    }
}
