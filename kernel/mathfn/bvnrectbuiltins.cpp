// The bivariate normal rectangle built-ins cdfbvn2e (probabilities and error bounds) and
// lncdfbvn2 (logarithms, with the accuracy warning). Not the kernels (numeric/bvnrect).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "core/errors.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "mathfn/mvnoptionhandlers.h"
#include "mathfn/ewframe.h"
#include "numeric/dist/bvnrect.h"
#include "state/execstate.h"

namespace {

// The arguments are h, dh, k, dk and r. Arrays here index them from 0, while builtinArg counts
// from 1, hence the k + 1 below.
constexpr int32_t RECT_ARGS = 5;
constexpr double DUBIOUS_RATIO = 100; // a probability within this many error bounds is dubious

// The columns point into the argument cells and own nothing, so they are valid only until those
// cells are released. A step of 0 makes a one-row argument repeat for every row.
struct RectColumns {
    const double* col[RECT_ARGS];
    int64_t step[RECT_ARGS];
    int64_t n;
};

// Checks from the last argument (r) to the first (h); a row count other than 1 fixes n.
int32_t checkRectArgs(ExecState* st, const CallFrame* frame, ValueCell* stack, int32_t top, RectColumns* cols) {
    if (int32_t err = matCheckCount(frame, top, RECT_ARGS)) return err;
    cols->n = 1;
    bool fixed = false;
    for (int32_t k = RECT_ARGS - 1; k >= 0; --k) {
        ValueCell* c = builtinArg(stack, top, RECT_ARGS, k + 1);
        if (valType(c) == VT_SCALAR) {
            // The scalar becomes a 1 by 1 matrix in place, so the common code after the branch can
            // read data and rows from either kind.
            if (int32_t err = valScalarToMatrix(c)) return err;
        } else {
            if (valType(c) != VT_MAT) return ERR_ARG_TYPE;
            if (matIsReference(c)) return ERR_MISSING_ARGS;
            if (valIsEmpty(c)) return ERR_MATRIX_EMPTY;
            if (int32_t err = ewDropImag(st, c)) return err;
            if (c->cols != 1) return ERR_NOT_COLUMN;
            if (c->rows != 1) {
                // One-row arguments never conflict. With 10 rows in dk and 5 in h, dk fixes n at
                // 10 and the check fails when the loop reaches h.
                if (fixed && c->rows != cols->n) return ERR_ROWS;
                cols->n = c->rows;
                fixed = true;
            }
        }
        // The pointer is taken last, after the conversions above have finished with the cell.
        cols->col[k] = static_cast<const double*>(c->data);
        cols->step[k] = c->rows > 1 ? 1 : 0;
    }
    return 0;
}

// Row i: a missing argument (h, dh, k, dk, r in that order) is the row's value with bound 0.
double rectRow(const RectColumns& c, int64_t i, BvnRectState* state, double* err, bool* missing) {
    double v[RECT_ARGS];
    for (int32_t k = 0; k < RECT_ARGS; ++k) {
        v[k] = c.col[k][i * c.step[k]];
        // Missing values are caught before the kernel runs, and the first one in argument order is
        // returned, so it reaches the output unchanged.
        if (ewMissingA(v[k])) {
            *err = 0;
            *missing = true;
            return v[k];
        }
    }
    *missing = false;
    // The kernel leaves its error bound in state, so the bound must be read before the next row
    // reuses that state.
    const double p = bvnRectangle(state, v[0], v[1], v[2], v[3], v[4]);
    *err = state->totalErr;
    return p;
}

// The record is zeroed first so that fields not set here are not sent as stack garbage.
void warnDubious(Workspace* ws, double p, double e) {
    formatted_error report;
    std::memset(&report, 0, sizeof report);
    report.kind = ERR_KIND_INFO;
    std::snprintf(report.message, sizeof report.message, "WARNING: Dubious accuracy from lncdfbvn2:   %.3le +/- %.1le\n",
                  p, e);
    writeKernelMessage(ws, &report);
}

} // namespace

MAT_BUILTIN(intr_cdfbvn2e) {
    RectColumns cols{};
    if (int32_t err = checkRectArgs(st, frame, stack, top, &cols)) return StackWhackError(ws, stack, freed, top, err);
    auto* prob = static_cast<double*>(valBlockAlloc(size_t(cols.n) * sizeof(double)));
    auto* bound = static_cast<double*>(valBlockAlloc(size_t(cols.n) * sizeof(double)));
    // Both blocks are tested together; freeing the one that is null does nothing.
    if (!prob || !bound) {
        std::free(prob);
        std::free(bound);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    BvnRectState state;
    for (int64_t i = 0; i < cols.n; ++i) {
        bool missing;
        // The missing flag needs no handling here, since rectRow already returned the missing
        // value with bound 0.
        prob[i] = rectRow(cols, i, &state, &bound[i], &missing);
    }
    // The arguments are released only after the loop, because cols points into them; slots 1 and 2
    // then take the results.
    for (int32_t k = 1; k <= RECT_ARGS; ++k) valRelease(ws, builtinArg(stack, top, RECT_ARGS, k));
    valSetMatrix(builtinArg(stack, top, RECT_ARGS, 1), prob, cols.n, 1);
    valSetMatrix(builtinArg(stack, top, RECT_ARGS, 2), bound, cols.n, 1);
    // Five arguments are replaced by two results, so the stack drops by three.
    return top - 3;
}

MAT_BUILTIN(intr_lncdfbvn2) {
    RectColumns cols{};
    if (int32_t err = checkRectArgs(st, frame, stack, top, &cols)) return StackWhackError(ws, stack, freed, top, err);
    auto* out = static_cast<double*>(valBlockAlloc(size_t(cols.n) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    BvnRectState state;
    for (int64_t i = 0; i < cols.n; ++i) {
        bool missing;
        double e;
        const double p = rectRow(cols, i, &state, &e, &missing);
        // This must come before the sign test and the logarithm, so a missing value is stored as
        // it is.
        if (missing) {
            out[i] = p;
            continue;
        }
        // One negative probability ends the whole call, and the rows already computed are
        // discarded.
        if (p < 0) {
            std::free(out);
            return StackWhackError(ws, stack, freed, top, ERR_CANNOT_TAKE_LOG_NEGATIVE);
        }
        // With p = 1e-10 and e = 2e-12 the limit is 2e-10, so the row is reported. The warning
        // does not change the result.
        if ((st->trapFlags & TRAP_EXTRA_CHECKS) && p <= DUBIOUS_RATIO * e) warnDubious(ws, p, e);
        // A zero probability gives minus infinity directly, without the divide-by-zero condition
        // that std::log(0) raises.
        out[i] = p == 0 ? -HUGE_VAL : std::log(p);
    }
    for (int32_t k = 1; k <= RECT_ARGS; ++k) valRelease(ws, builtinArg(stack, top, RECT_ARGS, k));
    valSetMatrix(builtinArg(stack, top, RECT_ARGS, 1), out, cols.n, 1);
    return matResultIndex(top, RECT_ARGS);
}
