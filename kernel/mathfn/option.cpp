// The option-pricing built-ins: Black-Scholes with element-wise shapes, binomial trees over a
// column of strikes, and the critical-price function. Not the pricing kernels (numeric/optionprice).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "values/blockalloc.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "mathfn/mvnoptionhandlers.h"
#include "mathfn/ewframe.h"
#include "numeric/dist/optionprice.h"

namespace {

constexpr int32_t BS_ARGS = 6;
constexpr int32_t TREE_ARGS = 7;
constexpr double MAX_TREE_STEPS = 2147483647.0; // steps beyond this cannot be held in memory anyway

int32_t callFlag(const VmContext& ctx) {
    OpcodeSelector sel{};
    return opcodeFixedSelector(ctx.opcode, ctx.altBuild, &sel) ? sel.first : 1;
}

// No argument may be an assignment target (its shape words hold a location).
int32_t checkCountAndTargets(const CallFrame* frame, ValueCell* stack, int32_t top, int32_t n) {
    if (int32_t err = matCheckCount(frame, top, n)) return err;
    for (int32_t i = 1; i <= n; ++i)
        if (matIsReference(builtinArg(stack, top, n, i))) return ERR_MISSING_ARGS;
    return 0;
}

// The elements of a scalar or real matrix argument. 0, `wrongKind`, ERR_COMPLEX or ERR_MATRIX_EMPTY.
int32_t numericView(ExecState* st, ValueCell* c, int32_t wrongKind, const double** data, int64_t* rows,
                    int64_t* cols) {
    if (valType(c) == VT_SCALAR) {
        *data = &c->value;
        *rows = *cols = 1;
        return 0;
    }
    if (valType(c) != VT_MAT) return wrongKind;
    if (valIsEmpty(c) || !c->data || c->rows <= 0 || c->cols <= 0) return ERR_MATRIX_EMPTY;
    if (int32_t err = ewDropImag(st, c)) return err;
    *data = static_cast<const double*>(c->data);
    *rows = c->rows;
    *cols = c->cols;
    return 0;
}

// The first element of a scalar or matrix argument.
int32_t firstElement(ExecState* st, ValueCell* c, double* out) {
    const double* d;
    int64_t r, k;
    if (int32_t err = numericView(st, c, ERR_ARG_TYPE, &d, &r, &k)) return err;
    *out = d[0];
    return 0;
}

// A result block of nOut doubles and a work block of nWork; false (both null) when memory runs out.
bool allocResultAndWork(size_t nOut, size_t nWork, double** out, double** work) {
    *out = static_cast<double*>(valBlockAlloc(nOut * sizeof(double)));
    *work = static_cast<double*>(valBlockAlloc(nWork * sizeof(double)));
    if (*out && *work) return true;
    std::free(*out);
    std::free(*work);
    *out = *work = nullptr;
    return false;
}

// Releases the n arguments and leaves the column of `rows` prices in the first one's cell.
int32_t finishColumn(Workspace* ws, ValueCell* stack, int32_t top, int32_t n, double* out, double* work,
                     int64_t rows) {
    std::free(work);
    for (int32_t i = 1; i <= n; ++i) valRelease(ws, builtinArg(stack, top, n, i));
    valSetMatrix(builtinArg(stack, top, n, 1), out, rows, 1);
    return matResultIndex(top, n);
}

// The seven arguments of the tree and critical-price built-ins, from the last to the first: the
// first element of each, and with `strikes` argument 2 as a column of nk strikes.
int32_t readTreeArgs(VmContext& ctx, int32_t top, double v[TREE_ARGS], const double** strikes, int64_t* nk) {
    if (int32_t err = checkCountAndTargets(ctx.frame, ctx.stack, top, TREE_ARGS)) return err;
    for (int32_t i = TREE_ARGS - 1; i >= 0; --i) {
        ValueCell* c = builtinArg(ctx.stack, top, TREE_ARGS, i + 1);
        int64_t cols;
        const int32_t err = i == 1 && strikes ? numericView(ctx.state, c, ERR_ARG_TYPE, strikes, nk, &cols)
                                              : firstElement(ctx.state, c, &v[i]);
        if (err) return err;
    }
    return 0;
}

} // namespace

int32_t intr_europeanbs(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ValueCell* stack = ctx.stack;
    FreedBlockSet** freed = ctx.freed;
    const int32_t call = callFlag(ctx);
    if (int32_t err = checkCountAndTargets(ctx.frame, stack, top, BS_ARGS))
        return StackWhackError(ws, stack, freed, top, err);
    // Checked from sigma back to S: the failing argument nearest the end is reported.
    static constexpr int32_t wrongKind[BS_ARGS] = {ERR_INPUT_1_WRONG_TYPE, ERR_INPUT_2_WRONG_TYPE,
                                                   ERR_INPUT_3_WRONG_TYPE, ERR_INPUT_4_WRONG_TYPE,
                                                   ERR_INPUT_5_WRONG_TYPE, ERR_TYPE_MISMATCH};
    const double* data[BS_ARGS];
    int64_t step[BS_ARGS];
    int64_t rows = 1, cols = 1;
    for (int32_t i = BS_ARGS - 1; i >= 0; --i) {
        ValueCell* c = builtinArg(stack, top, BS_ARGS, i + 1);
        int64_t r, k;
        if (int32_t err = numericView(ctx.state, c, wrongKind[i], &data[i], &r, &k)) {
            if (err == ERR_TYPE_MISMATCH) reportErrorf(ws, "Final input 'sigma' must be of type matrix");
            return StackWhackError(ws, stack, freed, top, err);
        }
        step[i] = r * k == 1 ? 0 : 1;
        if (r * k == 1) continue;
        if (rows * cols == 1) {
            rows = r;
            cols = k;
        } else if (r != rows || k != cols) {
            return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
        }
    }
    const int64_t n = rows * cols;
    if (n > INT64_MAX / int64_t(3 * sizeof(double))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    double *out, *work;
    if (!allocResultAndWork(size_t(n), size_t(2 * n), &out, &work))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const OptionBsInputs in{data[0], step[0], data[1], step[1], data[2], step[2],
                            data[3], step[3], data[4], step[4], data[5], step[5]};
    optionBlackScholes(n, in, call, out, work);
    return finishColumn(ws, stack, top, BS_ARGS, out, work, n);
}

int32_t intr_binomoption(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ValueCell* stack = ctx.stack;
    FreedBlockSet** freed = ctx.freed;
    const int32_t american = ctx.opcode == OPC_AMERICANBINOMCALL || ctx.opcode == OPC_AMERICANBINOMPUT;
    double v[TREE_ARGS] = {};
    const double* strikes = nullptr;
    int64_t nk = 0;
    if (int32_t err = readTreeArgs(ctx, top, v, &strikes, &nk)) return StackWhackError(ws, stack, freed, top, err);
    const double steps = std::trunc(v[6]);
    if (!(steps >= 0 && steps <= MAX_TREE_STEPS)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    const int64_t nsteps = int64_t(steps);
    double *out, *work;
    if (!allocResultAndWork(size_t(nk), size_t(3 * (nsteps + 1)), &out, &work))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (!optionBinomial(v[0], strikes, nk, v[2], v[3], v[4], v[5], nsteps, callFlag(ctx), american, out, work)) {
        std::free(out);
        std::free(work);
        return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    return finishColumn(ws, stack, top, TREE_ARGS, out, work, nk);
}

int32_t intr_criticalprice(VmContext& ctx, int32_t top) {
    double v[TREE_ARGS] = {};
    if (int32_t err = readTreeArgs(ctx, top, v, nullptr, nullptr))
        return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, err);
    const double x = optionCriticalPrice(v[0], v[1], v[2], v[3], v[4], v[5], v[6], callFlag(ctx));
    return matReturnScalar(ctx.ws, ctx.stack, top, TREE_ARGS, x);
}
