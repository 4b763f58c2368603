// counts, countwts and subscat: counting, weighting and recoding the elements of a column by
// class limits.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/opcodes.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "matrix/search/searchargs.h"
#include "matrix/search/searchhandlers.h"
#include "numeric/dense/bincount.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "core/argmarker.h"
#include "core/imagtrim.h"

namespace {

// Places the elements of a column into classes marked off by ascending limits, then counts them,
// sums weights per class or overwrites them with a class's substitute. The handlers check
// arguments first, compute while the inputs are still on the stack, and release them afterwards.
// countwts and subscat find the class through classOf; counts leaves the work to countsIntoBins.
// In countwts and subscat a NaN first limit makes class 0 the class of NaN elements, and the real
// limits then start at index 1.
constexpr int64_t CLASS_SCAN_LIMITS = 7; // longer limit lists are searched by halving

// A column argument of the class built-ins: a matrix (165) of one column (36) whose imaginary
// parts are negligible (43).
int32_t classColumn(ExecState* st, ValueCell* c) {
    // Must come first: it turns an inline scalar into a 1x1 matrix, so the callers can rely on
    // rows, cols and data afterwards.
    if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return err;
    if (c->cols != 1) return ERR_NOT_CONFORMABLE;
    if (!matDropZeroImag(st, c)) return ERR_COMPLEX;
    return 0;
}

// Class of the non-NaN value v among k ascending limits: the first limit not below v, or -1.
int64_t classOf(const double* limits, int64_t k, double v) {
    // Both searches give the same answer: for limits 1, 3, 5 the value 3 gives index 1, 4 gives 2,
    // and 6 gives -1.
    if (k > CLASS_SCAN_LIMITS) {
        int64_t lo = 0, hi = k; // first index with limits[i] >= v
        while (lo < hi) {
            int64_t mid = lo + (hi - lo) / 2;
            // A NaN limit counts as below v, so the halving moves past it just as the scan does,
            // where NaN >= v is false.
            if (limits[mid] < v || std::isnan(limits[mid])) lo = mid + 1;
            else hi = mid;
        }
        return lo < k ? lo : -1;
    }
    for (int64_t j = 0; j < k; j++)
        if (limits[j] >= v) return j;
    return -1;
}

} // namespace

MAT_BUILTIN(intr_counts) {
    int32_t d = valFindArgMarker(2, 3, int32_t(OPC_COUNTS), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = stack + (top - d + 1);
    ValueCell* v = x + 1;
    int64_t sorted = 0;
    if (d == 3) {
        double s = 0;
        // The bound keeps the cast to int64_t defined. The fraction is cut off, so 0.5 becomes 0
        // and means not sorted, as does an unreadable or NaN argument.
        if (valGetDouble(stack + top, &s) == 0 && !std::isnan(s) && std::fabs(s) < 9.2e18) sorted = int64_t(s);
    }
    for (ValueCell* c : {x, v})
        if (int32_t err = classColumn(st, c)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t k = v->rows;
    double* out = static_cast<double*>(std::malloc(size_t(k) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (!countsIntoBins(static_cast<const double*>(x->data), x->rows, static_cast<const double*>(v->data), k, out,
                        sorted != 0, ws->sysstate23)) {
        std::free(out);
        return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    // The arguments go only now, because the counting read their blocks. The result takes the slot
    // just below the first argument.
    for (int32_t i = top; i > top - d; i--) valReleaseAny(ws, stack + i);
    ValueCell* r = stack + (top - d);
    valSetMatrix(r, out, k, 1);
    return top - d;
}

MAT_BUILTIN(intr_countwts) {
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* v = builtinArg(stack, top, 3, 2);
    ValueCell* w = builtinArg(stack, top, 3, 3);
    for (ValueCell* c : {x, v, w})
        if (int32_t err = classColumn(st, c)) return StackWhackError(ws, stack, freed, top, err);
    if (w->rows != 1 && w->rows != x->rows) return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const int64_t k = v->rows, n = x->rows;
    double* out = static_cast<double*>(std::calloc(size_t(k), sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* xd = static_cast<const double*>(x->data);
    const double* vd = static_cast<const double*>(v->data);
    const double* wd = static_cast<const double*>(w->data);
    const bool nanClass = std::isnan(vd[0]);
    for (int64_t i = 0; i < n; i++) {
        const double wt = wd[w->rows == 1 ? 0 : i];
        if (std::isnan(xd[i])) {
            if (nanClass) out[0] += wt;
            continue;
        }
        // The added 1 steps over the NaN class. With limits NaN, 1, 3 the value 2 lands in out[2],
        // while 9 gives -1 + 1 = 0 and is dropped by the test below. With k == 1 the result stays
        // -1.
        const int64_t c = nanClass ? classOf(vd + 1, k - 1, xd[i]) + (k > 1 ? 1 : 0) : classOf(vd, k, xd[i]);
        if (nanClass ? c >= 1 : c >= 0) out[c] += wt;
    }
    matReleaseRest(ws, stack, top, 3);
    searchSetResult(ws, x, out, k, 1, false);
    return matResultIndex(top, 3);
}

MAT_BUILTIN(intr_subscat) {
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* v = builtinArg(stack, top, 3, 2);
    ValueCell* s = builtinArg(stack, top, 3, 3);
    for (ValueCell* c : {x, v, s})
        if (int32_t err = searchMatrixArg(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    if (x->cols != 1 || v->cols != 1 || s->cols != 1 || v->rows != s->rows)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    for (ValueCell* c : {x, v, s})
        if (!matDropZeroImag(st, c)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const int64_t n = x->rows, k = v->rows;
    // The loop writes into x itself, so x needs its own block first, and xd may be taken only
    // after this call.
    if (int32_t err = matOwnBlock(x, uint64_t(n))) return StackWhackError(ws, stack, freed, top, err);
    double* xd = static_cast<double*>(x->data);
    const double* vd = static_cast<const double*>(v->data);
    const double* sd = static_cast<const double*>(s->data);
    const bool nanClass = std::isnan(vd[0]);
    for (int64_t i = 0; i < n; i++) {
        if (std::isnan(xd[i])) {
            if (nanClass) xd[i] = sd[0];
            continue;
        }
        // A single limit is matched by equality rather than as an upper bound, so smaller elements
        // stay as they are.
        if (k == 1) {
            if (!nanClass && xd[i] == vd[0]) xd[i] = sd[0];
            continue;
        }
        // A NaN first limit names the NaN class: the limits proper start after it.
        const int64_t b = nanClass ? 1 : 0;
        const int64_t c = classOf(vd + b, k - b, xd[i]);
        // With limits 1, 3 and substitutes 10, 30, the value 2 becomes 30, and 5 lies above the
        // last limit and is kept.
        if (c >= 0) xd[i] = sd[c + b];
    }
    matReleaseRest(ws, stack, top, 3);
    return matResultIndex(top, 3);
}
