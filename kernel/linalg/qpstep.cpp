// _intqpsolvfcn01: one convex quadratic program in matrix form through the dual active-set kernel,
// returning the multipliers of the general constraints and both bounds, the solution and the status.
// Not the kernel (numeric/qpsolve.cpp).
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/stackwhack.h"
#include "linalg/bqhandlers.h"
#include "linalg/laconv.h"
#include "numeric/dense/qpsolve.h"
#include "state/execstate.h"

namespace {

constexpr int32_t QP_ARGS = 10;
// Argument positions (from 1).
constexpr int32_t QP_D = 1, QP_LIN = 2, QP_A = 3, QP_B = 4, QP_LOWER = 5, QP_UPPER = 6, QP_X = 7, QP_MEQ = 8,
                  QP_MAXIT = 9, QP_FLAG = 10;

// Every argument is a scalar or a real matrix; a scalar becomes a 1x1 matrix. 0 or the error.
int32_t realMatrixArg(ExecState* st, ValueCell* c) {
    if (c->flags == VF_MARKER) return ERR_MISSING_ARGS;
    if (valType(c) == VT_SCALAR) return valScalarToMatrix(c);
    if (valType(c) != VT_MAT || !c->data) return ERR_ARG_TYPE;
    return laRealMatrix(st, c, ERR_COMPLEX);
}

// rows x 1 with the error of the first mismatch (rows: 47, columns: 167).
int32_t checkColumn(const ValueCell* c, int64_t rows) {
    if (c->rows != rows) return ERR_ROWS;
    return c->cols == 1 ? 0 : ERR_NOT_COLUMN;
}

inline double* dataOf(ValueCell* c) { return static_cast<double*>(c->data); }

} // namespace

MAT_BUILTIN(intr__intqpsolvfcn01) {
    if (matCheckCount(frame, top, QP_ARGS)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    auto arg = [&](int32_t i) { return builtinArg(stack, top, QP_ARGS, i); };
    for (int32_t i = 1; i <= QP_ARGS; ++i)
        if (int32_t err = realMatrixArg(st, arg(i))) return StackWhackError(ws, stack, freed, top, err);
    const double meqArg = dataOf(arg(QP_MEQ))[0], maxitArg = dataOf(arg(QP_MAXIT))[0],
                 flagArg = dataOf(arg(QP_FLAG))[0];
    auto rounded = [](double v) { // value + 0.5 truncated; out-of-range values saturate
        const double t = std::trunc(v + 0.5);
        if (!(t > -9.0e18)) return std::isnan(t) ? int64_t(0) : int64_t(-9.0e18);
        return t < 9.0e18 ? int64_t(t) : int64_t(9.0e18);
    };
    const int64_t meq = rounded(meqArg), maxit = rounded(maxitArg);
    int64_t status = flagArg != 0.0 ? 1 : 0; // NaN counts as nonzero

    const int64_t n = arg(QP_A)->cols, m = arg(QP_A)->rows;
    ValueCell* D = arg(QP_D);
    int32_t err = D->rows != n ? ERR_ROWS : D->cols != n ? ERR_COLUMNS : 0;
    if (!err) err = checkColumn(arg(QP_LIN), n);
    if (!err) err = checkColumn(arg(QP_B), m);
    for (int32_t i : {QP_LOWER, QP_UPPER, QP_X})
        if (!err) err = checkColumn(arg(i), n);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    for (int32_t i : {QP_B, QP_LOWER, QP_UPPER, QP_X}) {
        ValueCell* c = arg(i);
        if (!valOwnsBlock(c) && laOwnData(ws, c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // The kernel shifts D's diagonal while it factors: a block that belongs to a variable is copied.
    if (status != 0 && !valOwnsBlock(D) && laOwnData(ws, D)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);

    double* active = static_cast<double*>(std::malloc(sizeof(double) * size_t(m + 2 * n)));
    double* work = static_cast<double*>(std::malloc(sizeof(double) * size_t(qpWorkSize(n, m))));
    if (!active || !work) {
        std::free(active);
        std::free(work);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    ValueCell *b = arg(QP_B), *lower = arg(QP_LOWER), *upper = arg(QP_UPPER), *x = arg(QP_X);
    int64_t nact = 0;
    qpSolveDual(n, m, meq, dataOf(arg(QP_A)), dataOf(b), dataOf(arg(QP_LIN)), dataOf(D), dataOf(lower),
                dataOf(upper), dataOf(x), &nact, active, maxit, &status, work);
    if (status == QP_STOPPED) {
        std::free(active);
        std::free(work);
        return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    qpScatterMultipliers(dataOf(b), m, dataOf(lower), dataOf(upper), n, work, active, nact);
    std::free(active);
    std::free(work);

    for (int32_t i : {QP_D, QP_LIN, QP_A, QP_MEQ, QP_MAXIT, QP_FLAG}) valReleaseAny(ws, arg(i));
    for (int32_t i = 0; i < 4; ++i) *arg(QP_D + i) = *arg(QP_B + i); // cells 4..7 move to 1..4
    ValueCell* s = arg(5);
    *s = ValueCell{};
    valSetScalar(s, double(status));
    return top - QP_ARGS + 5;
}
