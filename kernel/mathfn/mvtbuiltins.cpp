// The raw interface to the multivariate t and normal integration: _cdfme001, one probability,
// error estimate and status per row of its limit matrices.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "mathfn/normalhandlers.h"
#include "mathfn/ewframe.h"
#include "numeric/integration/mvtintegrate.h"
#include "values/builtincall.h"

namespace {

// Computes, for each row of two equally shaped limit matrices, a probability, an error estimate
// and a status. The nine operands are, in order, the degrees of freedom, lower limits, upper
// limits, limit codes, correlations, shifts, the point limit and the absolute and relative
// tolerances. Shapes and counts are checked first, then three result columns are allocated and
// filled row by row through mvtIntegrate. The operands are released only after the last row, and
// their first three cells then take the results.
constexpr int32_t CDFME_OPERANDS = 9;

// A number given as an integer: truncated toward zero, NaN as 0, clamped to the 32-bit range.
int32_t truncI32(double x) {
    // The tests precede the cast because converting NaN or an out-of-range double to int32_t is
    // undefined. 3e9 becomes INT32_MAX and -2.9 becomes -2.
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return int32_t(x);
}

// Real elements of a scalar or matrix operand: 0, ERR_COMPLEX, or ERR_ARG_TYPE for other kinds.
int32_t realView(ExecState* st, ValueCell* c, int64_t* rows, int64_t* cols, const double** p) {
    const uint32_t t = valType(c);
    if (t != VT_SCALAR && t != VT_MAT) return ERR_ARG_TYPE;
    // Runs before the element pointer is taken, so the caller's pointer matches the cell's final
    // data.
    if (int32_t err = ewDropImag(st, c)) return err;
    EwElements e;
    if (ewElementsOf(c, &e)) return ERR_ARG_TYPE;
    *rows = t == VT_SCALAR ? 1 : e.count ? c->rows : 0;
    *cols = t == VT_SCALAR ? 1 : e.count ? c->cols : 0;
    *p = e.re;
    return 0;
}

int32_t realCount(ExecState* st, ValueCell* c, uint64_t* count, const double** p) {
    int64_t r = 0, k = 0;
    if (int32_t err = realView(st, c, &r, &k, p)) return err;
    *count = uint64_t(r) * uint64_t(k);
    return 0;
}

bool anyNan(const double* v, uint64_t count) {
    return std::any_of(v, v + count, [](double x) { return std::isnan(x); });
}

// A NaN among the limits that the variables' codes read (0: upper only, 1: lower only, 2: both).
bool nanLimit(const double* lower, const double* upper, const int32_t* infin, uint64_t count) {
    // An unused limit may be NaN: with code 1 a NaN upper limit passes. Codes other than 0, 1 and
    // 2 have neither limit tested.
    for (uint64_t k = 0; k < count; ++k) {
        if ((infin[k] == 1 || infin[k] == 2) && std::isnan(lower[k])) return true;
        if ((infin[k] == 0 || infin[k] == 2) && std::isnan(upper[k])) return true;
    }
    return false;
}

} // namespace

MAT_BUILTIN(intr__cdfme001) {
    if (matCheckCount(frame, top, CDFME_OPERANDS)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* op[CDFME_OPERANDS];
    for (int32_t i = 0; i < CDFME_OPERANDS; ++i) {
        op[i] = builtinArg(stack, top, CDFME_OPERANDS, i + 1);
        if (matIsReference(op[i]) && valType(op[i]) != VT_SCALAR)
            return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    }
    double nuD = 0, maxD = 0, abseps = 0, releps = 0;
    int32_t err = argFirstElement(op[0], ERR_ARG_TYPE, &nuD);
    if (!err) err = argFirstElement(op[6], ERR_ARG_TYPE, &maxD);
    if (!err) err = argFirstElement(op[7], ERR_ARG_TYPE, &abseps);
    if (!err) err = argFirstElement(op[8], ERR_ARG_TYPE, &releps);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    int64_t n = 0, m = 0, ur = 0, uc = 0;
    const double *lower = nullptr, *upper = nullptr, *codes = nullptr, *correl = nullptr, *delta = nullptr;
    if ((err = realView(st, op[1], &n, &m, &lower)) || (err = realView(st, op[2], &ur, &uc, &upper)))
        return StackWhackError(ws, stack, freed, top, err);
    // An empty upper matrix is a type error; an empty lower one beside a filled upper one fails
    // the shape test that follows.
    if (ur == 0 || uc == 0) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (n != ur || m != uc) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    uint64_t nCodes = 0, nCorrel = 0, nDelta = 0;
    if ((err = realCount(st, op[3], &nCodes, &codes)) || (err = realCount(st, op[4], &nCorrel, &correl)) ||
        (err = realCount(st, op[5], &nDelta, &delta)))
        return StackWhackError(ws, stack, freed, top, err);
    // The integration reads m codes and shifts and m(m-1)/2 correlations, for 1 <= m <= 100 only.
    const int32_t dim = m > MVT_MAX_VARIABLES ? MVT_MAX_VARIABLES + 1 : int32_t(m);
    // For m = 150, dim is 101 and used is 0: no codes, shifts or correlations are required or read
    // here, yet mvtIntegrate is still called with dim 101.
    const uint64_t used = dim <= MVT_MAX_VARIABLES ? uint64_t(dim) : 0;
    // For m = 4 this asks for at least 4 codes, 4 shifts and 6 correlations; surplus elements are
    // ignored.
    if (nCodes < used || nDelta < used || nCorrel < used * (used ? used - 1 : 0) / 2)
        return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    // Declared outside the try block and null at first, so the catch can free all three whichever
    // allocation failed.
    double* values = nullptr;
    double* errors = nullptr;
    double* informs = nullptr;
    try {
        std::vector<int32_t> infin(used);
        for (uint64_t i = 0; i < used; ++i) infin[i] = truncI32(codes[i]);
        std::vector<double> work(3 * used + 5);
        values = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
        errors = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
        informs = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
        // Turns a null block into the exception the vectors throw, giving both kinds of failure
        // one exit.
        if (!values || !errors || !informs) throw std::bad_alloc();
        // One state serves all rows and is not reset between them.
        MvtRngState rng = MVT_RNG_START; // every call starts alike: results are reproducible
        const int32_t nu = truncI32(nuD), maxpts = truncI32(maxD);
        // Correlations and shifts are common to all rows, so one NaN among them makes every row
        // NaN.
        const bool nanShape = anyNan(correl, used * (used ? used - 1 : 0) / 2) || anyNan(delta, used);
        for (int64_t i = 0; i < n; ++i) {
            // Limits are stored row by row, so row i starts at element i * m.
            if (nanShape || nanLimit(lower + i * m, upper + i * m, infin.data(), used)) {
                values[i] = errors[i] = informs[i] = std::nan(""); // a NaN operand gives no probability
                continue;
            }
            int32_t inform = 0;
            mvtIntegrate(dim, nu, lower + i * m, upper + i * m, infin.data(), correl, delta, maxpts, abseps, releps,
                         &errors[i], &values[i], &inform, work.data(), &rng);
            informs[i] = inform;
        }
    } catch (const std::bad_alloc&) {
        std::free(values);
        std::free(errors);
        std::free(informs);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // Has to wait until here: lower, upper, correl and delta point into the operands' data.
    for (int32_t i = 0; i < CDFME_OPERANDS; ++i) valRelease(ws, op[i]);
    for (int32_t i = 0; i < 3; ++i) op[i]->flags &= ~VF_REFERENCE; // results, not targets
    ewSetMatrixResult(op[0], values, n, 1, false);
    ewSetMatrixResult(op[1], errors, n, 1, false);
    ewSetMatrixResult(op[2], informs, n, 1, false);
    // The new top is the third result, two cells above the first.
    return matResultIndex(top, CDFME_OPERANDS) + 2;
}
