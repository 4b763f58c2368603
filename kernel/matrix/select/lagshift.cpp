// Lagged and shifted copies of series (lagtrim, shiftc) and the ratio test __test_for_min.
// Not the row selections that keep or drop rows by flags (selrows.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/select/selcommon.h"
#include "matrix/select/selhandlers.h"

namespace {

constexpr double LAG_MAX_START = -1e308; // the largest lag's starting value
constexpr double LAG_MIN_START = 1e308;  // the smallest lag's starting value
constexpr double RATIO_NONE = 1e20;      // __test_for_min with no decreasing element

// A lag truncated toward zero and held to the 64-bit range; NaN (refused by the callers) gives 0.
int64_t lagOf(double x) { return x == x ? int64_t(std::clamp(std::trunc(x), -9.0e18, 9.0e18)) : 0; }

// The lag list, truncated toward zero; false when the cell is neither a scalar nor a real matrix.
bool readLags(ValueCell* c, std::vector<int64_t>* lags, int64_t* largest, int64_t* smallest) {
    if (valType(c) != VT_SCALAR && (valType(c) != VT_MAT || valIsComplex(c))) return false;
    uint64_t n = 0;
    double* p = nullptr;
    if (valType(c) == VT_SCALAR) {
        n = 1;
        p = &c->value;
    } else if (valDoubleView(c, &n, &p)) {
        return false;
    }
    // An empty list leaves both starting values in place, so the range means nothing until the
    // caller has checked lags->empty().
    double hi = LAG_MAX_START, lo = LAG_MIN_START;
    for (uint64_t i = 0; i < n; i++) {
        // A NaN never replaces hi or lo, because std::max and std::min keep their first argument
        // when the comparison is false. The range therefore looks normal with a NaN in the list,
        // and callers need hasNan as well.
        hi = std::max(hi, p[i]);
        lo = std::min(lo, p[i]);
        // Truncation is toward zero, so 1.9 becomes 1 and -1.9 becomes -1. The 9.0e18 bound in
        // lagOf also lets callers negate a lag without overflow.
        lags->push_back(lagOf(p[i]));
    }
    *largest = lagOf(hi);
    *smallest = lagOf(lo);
    return true;
}

// Looks at the raw cell because the list from readLags can't show a NaN: lagOf has already turned
// it into 0, which is a valid lag.
bool hasNan(ValueCell* c) {
    uint64_t n = 0;
    double* p = nullptr;
    if (valType(c) == VT_SCALAR) return std::isnan(c->value);
    if (valDoubleView(c, &n, &p)) return false;
    for (uint64_t i = 0; i < n; i++)
        if (std::isnan(p[i])) return true;
    return false;
}

} // namespace

// Gives one output column per lag, or per column of x, and keeps just the rows where every lag has
// a source row. Unlike intr_shiftc there is no fill value, so the result is shorter than x by the
// span of the lags around 0.
MAT_BUILTIN(intr_lagtrim) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* lc = builtinArg(stack, top, 2, 2);
    std::vector<int64_t> lags;
    int64_t L = 0, S = 0;
    if (!readLags(lc, &lags, &L, &S) || lags.empty())
        return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE);
    if (hasNan(lc)) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE); // no lag to take
    // A scalar is its own result when the single lag truncates to 0, so 0.5 passes too. A scalar
    // with any other lag goes on to the dense matrix check and is refused there.
    if (valType(x) == VT_SCALAR && lags.size() == 1 && lags[0] == 0) {
        matReleaseRest(ws, stack, top, 2);
        return matResultIndex(top, 2);
    }
    if (valType(x) != VT_MAT) {
        reportErrorf(ws, "'lagTrim' input 1 must be a dense matrix, or column vector");
        return StackWhackError(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE);
    }
    // From here on at least one of the column count and the lag count is 1, which is what lets
    // outCols be the larger of the two.
    if (x->cols > 1 && lags.size() > 1) {
        reportErrorf(ws, "'lagTrim' input 1 must be a column vector");
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    }
    if (valIsComplex(x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    const int64_t n = x->rows;
    // j0 is the first row of x that has a value for the largest lag; a negative smallest lag cuts
    // rows from the end. With 5 rows and lags -1 and 2, j0 is 2 and outRows is 5 - 2 - 1 = 2.
    const int64_t j0 = L > 0 ? L : 0;
    const int64_t outRows = n - j0 + std::min<int64_t>(S, 0);
    // Lags of both signs must still leave one row.
    if (!(n > L) || n < (S < 0 ? -S : S) || outRows < 1) {
        reportErrorf(ws, "'lagTrim' vector must have more rows than largest lag. %ld rows for lag range %ld:%ld\n",
                     long(n), long(S), long(L));
        return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    }
    const int64_t xc = x->cols;
    const int64_t nl = int64_t(lags.size());
    const int64_t outCols = std::max(xc, nl);
    auto* d = static_cast<double*>(std::malloc(size_t(outRows * outCols) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    for (int64_t t = 0; t < outRows; t++)
        for (int64_t k = 0; k < outCols; k++) {
            const int64_t lag = nl == 1 ? lags[0] : lags[size_t(k)];
            const int64_t col = xc == 1 ? 0 : k;
            // With 5 rows and lags -1 and 2, the lag -1 column reads zero-based rows 3 and 4 and
            // the lag 2 column reads rows 0 and 1, so no index leaves x.
            d[t * outCols + k] = s[(j0 + t - lag) * xc + col];
        }
    matReleaseRest(ws, stack, top, 2);
    // Frees the old block of x, which s points into, so the copy loop has to be finished by now.
    selSetMatrix(ws, x, d, outRows, outCols, false, false);
    return matResultIndex(top, 2);
}

// Shifts each column by its lag and keeps the row count of x, putting the fill value where the
// source row falls outside x. One column with several lags gives a column per lag; several columns
// take one common lag or one lag each.
MAT_BUILTIN(intr_shiftc) {
    constexpr int32_t op = int32_t(OPC_SHIFTC);
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* lc = builtinArg(stack, top, 3, 2);
    ValueCell* fc = builtinArg(stack, top, 3, 3);
    if (valType(fc) != VT_SCALAR && (valType(fc) != VT_MAT || valIsComplex(fc)))
        return vmIntrinsicErrorf(st, op, fc, 3, stack, freed, top, ERR_INPUT_3_WRONG_TYPE,
                                 "must be a scalar, or row vector.");
    if (valType(fc) == VT_MAT && fc->rows > 1)
        return vmIntrinsicErrorf(st, op, fc, 3, stack, freed, top, ERR_NOT_CONFORMABLE,
                                 "must be a scalar or have the same number of columns as input 1.");
    std::vector<double> fill;
    // The fill values are copied out of the cell, as readLags does with the lags, so scalar and
    // row vector inputs are read the same way later.
    if (valType(fc) == VT_SCALAR) fill.push_back(fc->value);
    else fill.assign(static_cast<const double*>(fc->data), static_cast<const double*>(fc->data) + fc->cols);
    std::vector<int64_t> lags;
    int64_t L = 0, S = 0;
    if (!readLags(lc, &lags, &L, &S))
        return vmIntrinsicError(st, op, lc, 3, stack, freed, top, ERR_INPUT_2_WRONG_TYPE);
    if (lags.empty()) return vmIntrinsicError(st, op, lc, 3, stack, freed, top, ERR_ARGUMENT_CANNOT_ZERO);
    if (hasNan(lc)) return vmIntrinsicErrorf(st, op, lc, 3, stack, freed, top, ERR_OUT_OF_RANGE, "must not be a NaN.");
    // A single value shifted by any nonzero lag leaves its only row, so the first fill value is
    // the result. A scalar with several lags is refused by the type check that follows.
    if (valType(x) == VT_SCALAR && lags.size() == 1) {
        const double v = lags[0] == 0 ? x->value : fill[0];
        return matReturnScalar(ws, stack, top, 3, v);
    }
    if (valType(x) != VT_MAT)
        return vmIntrinsicErrorf(st, op, x, 3, stack, freed, top, ERR_INPUT_1_WRONG_TYPE,
                                 "must be a dense matrix, or column vector.");
    const int64_t xc = x->cols, nl = int64_t(lags.size());
    // Column k is paired with lag k when both counts exceed 1, so 3 columns with 3 lags pass and 3
    // columns with 2 lags don't.
    if (xc > 1 && nl > 1 && xc != nl)
        return vmIntrinsicErrorf(st, op, lc, 3, stack, freed, top, ERR_INVALID_ARG,
                                 "the number of lags, must equal 1 or the columns of 'x'");
    if (valIsComplex(x)) return vmIntrinsicError(st, op, x, 3, stack, freed, top, ERR_COMPLEX);
    const int64_t outCols = std::max(xc, nl);
    if (fill.size() > 1 && int64_t(fill.size()) != outCols)
        return vmIntrinsicErrorf(st, op, fc, 3, stack, freed, top, ERR_INVALID_ARG,
                                 "must be a scalar or be a row vector with the same number of columns as the output.");
    const int64_t n = x->rows;
    // A lag of n rows is refused, while a lead of n rows passes and gives a column made up of fill
    // values.
    if (!(n > L) || n < (S < 0 ? -S : S))
        return vmIntrinsicErrorf(st, op, x, 3, stack, freed, top, ERR_OUT_OF_RANGE,
                                 "vector must have more rows than largest lag. %ld rows for lag range %ld:%ld.",
                                 long(n), long(S), long(L));
    auto* d = static_cast<double*>(std::malloc(size_t(n * outCols) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    for (int64_t t = 0; t < n; t++)
        for (int64_t k = 0; k < outCols; k++) {
            const int64_t lag = nl == 1 ? lags[0] : lags[size_t(k)];
            const int64_t from = t - lag, col = xc == 1 ? 0 : k;
            // A positive lag moves values down: 1, 2, 3, 4 with lag 1 and fill 0 becomes 0, 1, 2,
            // 3. With lag -1 it becomes 2, 3, 4, 0.
            d[t * outCols + k] = from >= 0 && from < n ? s[from * xc + col] : fill[fill.size() > 1 ? size_t(k) : 0];
        }
    matReleaseRest(ws, stack, top, 3);
    const int32_t r = matResultIndex(top, 3);
    // Must run while x still has its old column count, since the metadata is spread only from a
    // single column. selSetMatrix then keeps the new metadata because keepMeta is true.
    if (int32_t err = selSpreadColumnMeta(ws, x, outCols)) {
        // The new block isn't on a cell yet, so it has to be freed here. The error is raised from
        // r, not top, because the other operands have already been released.
        std::free(d);
        return StackWhackError(ws, stack, freed, r, err);
    }
    selSetMatrix(ws, x, d, n, outCols, false, true);
    return r;
}

// Takes the smallest -x/d over the elements where d is negative. For nonnegative x this is the
// largest step t that keeps x + t*d from going below zero. With d = (-1, 2, -4) and x = (3, 5, 8)
// the ratios are 3 and 2, and the result is 2.
MAT_BUILTIN(intr_test_for_min) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* dc = builtinArg(stack, top, 2, 1);
    ValueCell* xc = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {dc, xc}) {
        if (matIsReference(c)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        // Scalars become 1 x 1 matrices so that the shape check and the loop need no separate
        // case.
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    if (dc->cols != 1 || xc->cols != 1 || dc->rows != xc->rows)
        return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const double* d = static_cast<const double*>(dc->data);
    const double* x = static_cast<const double*>(xc->data);
    // The starting value is also a cap: ratios above 1e20 give 1e20. A NaN ratio is passed over,
    // because std::min then keeps best.
    double best = RATIO_NONE;
    for (int64_t i = 0; i < dc->rows; i++)
        if (d[i] < 0) best = std::min(best, -x[i] / d[i]);
    return matReturnScalar(ws, stack, top, 2, best);
}
