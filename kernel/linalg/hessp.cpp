// hessp: the matrix of second derivatives of a user procedure by forward differences, calling the
// procedure through the executor on the running program's state and stack. Not a general
// procedure-call service (engine/proccall.cpp).
#include <cmath>
#include <cstdlib>
#include <vector>

#include "state/callframe.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/executor.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "core/symbols.h"
#include "core/symtable.h"
#include "linalg/bqhandlers.h"
#include "linalg/laconv.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/builtincall.h"

namespace {

constexpr double HESSP_REL_STEP = 6.055454452393343e-6;   // cube root of the machine epsilon
constexpr double HESSP_ABS_STEP = 6.055454452393342e-8;   // the step of a parameter near 0
constexpr double HESSP_SMALL = 0.01;                      // |x| below this takes the absolute step
constexpr const char* HESSP_EXIT_DETAIL = "exloop() called from hessp()";
constexpr int32_t HESSP_RAISED = -2; // evaluate: the status was raised here, the cells are still live

inline bool isMarker(const ValueCell* c) { return c->flags == VF_MARKER; }

// h = (x + s) - x, the step actually taken in double precision.
double stepFor(double x) {
    const double s = std::fabs(x) >= HESSP_SMALL ? HESSP_REL_STEP * x : (x >= 0.0 ? HESSP_ABS_STEP : -HESSP_ABS_STEP);
    return (x + s) - x;
}

// One run of the user's procedure at the working vector; the frame bases of the caller are moved
// to the top while the evaluations run and put back by restore().
class ProcedureCaller {
public:
    ProcedureCaller(VmContext& ctx, int32_t top, int64_t symbol, bool scalarArg)
        : ctx_(ctx), top_(top), symbol_(symbol), scalarArg_(scalarArg), frame_(ctx.state->frame),
          savedTop_(frame_->top), savedBase_(frame_->argBase) {
        frame_->top = top;
        frame_->argBase = top;
    }
    void restore() {
        frame_->top = savedTop_;
        frame_->argBase = savedBase_;
    }

    // 0 with *value the procedure's result at v (n elements); else an error number for the cells up
    // to lastTop(), or VM_REPORTED when the failed run has reported and released everything itself.
    int32_t evaluate(double* v, int64_t n, double* value) {
        ExecState* st = ctx_.state;
        Workspace* ws = ctx_.ws;
        ValueCell* stack = ctx_.stack;
        CallFrame& f = st->frames[++st->frameCount];
        f.top = top_;
        f.argBase = top_;
        f.symbol = symbol_;
        ValueCell& arg = stack[top_ + 1];
        arg = ValueCell{};
        if (scalarArg_) {
            valSetScalar(&arg, v[0]);
        } else {
            valSetMatrix(&arg, v, n, 1);
            arg.flags |= VF_STATIC; // borrowed: the working copy is never freed by the call
        }
        static const uint32_t code[2] = {OPC_CALLPROC, OPC_AUTOSTOP};
        const int32_t ended = st->programEnded;
        const uint32_t file = st->fileId, line = st->line; // errors after the call point at hessp's line
        int32_t t = top_ + 1;
        const int32_t status = vmExecute(ctx_.handle, ctx_.program, st, ctx_.compiled, code, int64_t(sizeof code), code,
                                         stack, ctx_.freed, &t);
        st->programEnded = ended;
        if (status == VM_STATUS_DONE) {
            st->fileId = file;
            st->line = line;
        }
        lastTop_ = t >= top_ ? t : top_;
        if (status == VM_STATUS_FAILED) return VM_REPORTED;
        if (status != VM_STATUS_DONE) { // end, stop or an interrupt inside the procedure
            vmRaiseError(st, nullptr, status, HESSP_EXIT_DETAIL, int32_t(st->fileId), int32_t(st->line), st->srcFile,
                         int32_t(st->srcLine), &st->errorCounter);
            return HESSP_RAISED;
        }
        if (t != top_ + 1) return ERR_RETURN_COUNT;
        ValueCell* r = stack + t;
        int32_t err = 0;
        if (valType(r) == VT_SCALAR) {
            *value = r->value;
        } else if (valType(r) == VT_MAT && !valIsComplex(r) && r->cols == 1 && r->data) {
            const double* e = static_cast<const double*>(r->data);
            double s = 0.0;
            for (int64_t i = 0; i < r->rows; ++i) s += e[i];
            *value = s;
        } else {
            err = ERR_ARG_TYPE;
        }
        if (err) return err; // the cell stays on the stack for the error exit to release
        valReleaseAny(ws, r);
        *r = ValueCell{};
        return 0;
    }

    int32_t lastTop() const { return lastTop_; }

private:
    VmContext& ctx_;
    int32_t lastTop_ = 0;
    int32_t top_;
    int64_t symbol_;
    bool scalarArg_;
    CallFrame* frame_;
    int32_t savedTop_;
    int32_t savedBase_;
};

// The value-table offset that a procedure pointer cell names; 0 or an error number.
int32_t procedureOffset(Workspace* ws, const ValueCell* p, int64_t* offset) {
    double v;
    if (int32_t e = argOneElement(p, ERR_ARG_TYPE, &v, ARG_REAL)) return e;
    if (!(v >= double(SYM_VALUE_BYTES) && v < double(ws->symbolCount) * double(SYM_VALUE_BYTES))) return ERR_UNDEFINED;
    const int64_t off = int64_t(v);
    if (off % SYM_VALUE_BYTES != 0 || !symValueByOffset(ws, off)) return ERR_UNDEFINED;
    *offset = off;
    return 0;
}

} // namespace

int32_t hessp(VmContext& ctx, int32_t top) {
    Workspace* ws = ctx.ws;
    ExecState* st = ctx.state;
    ValueCell* stack = ctx.stack;
    FreedBlockSet** freed = ctx.freed;
    if (matCheckCount(st->frame, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* pc = stack + top - 1;
    ValueCell* xc = stack + top;
    if (isMarker(pc) || isMarker(xc)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int64_t offset = 0;
    if (int32_t err = procedureOffset(ws, pc, &offset)) return StackWhackError(ws, stack, freed, top, err);
    if (valType(&symValueByOffset(ws, offset)->cell) != VT_PROC)
        return StackWhackError(ws, stack, freed, top, ERR_WRONG_CALL_TYPE);
    if (st->callDepth >= VM_MAX_CALL_FRAMES || st->frameCount >= VM_MAX_CALL_FRAMES)
        return StackWhackError(ws, stack, freed, top, ERR_CALLS_DEEP);
    const bool scalarArg = valType(xc) == VT_SCALAR;
    if (!scalarArg && (valType(xc) != VT_MAT || !xc->data)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (!scalarArg && xc->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    if (!scalarArg && laRealMatrix(st, xc, ERR_COMPLEX)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_OVERFLOW);

    const int64_t n = scalarArg ? 1 : xc->rows;
    const double* xin = scalarArg ? &xc->value : static_cast<const double*>(xc->data);
    std::vector<double> h, f, copy, base; // base: x itself, which the procedure may reassign meanwhile
    double* H = static_cast<double*>(std::malloc(sizeof(double) * size_t(n * n)));
    try {
        h.resize(size_t(n));
        f.resize(size_t(n));
        copy.assign(xin, xin + n);
        base.assign(xin, xin + n);
    } catch (...) {
        std::free(H);
        H = nullptr;
    }
    if (!H) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* x = base.data();
    for (int64_t i = 0; i < n; ++i) h[size_t(i)] = stepFor(x[i]);

    ProcedureCaller call(ctx, top, offset, scalarArg);
    // Stops at the first evaluation that fails: H is never formed from failed values.
    auto fail = [&](int32_t err) {
        call.restore();
        std::free(H);
        if (err == VM_REPORTED) return VM_REPORTED;
        return StackWhackError(ws, stack, freed, call.lastTop(), err == HESSP_RAISED ? 0 : err);
    };
    double* v = copy.data();
    double f0 = 0.0;
    if (int32_t err = call.evaluate(v, n, &f0)) return fail(err);
    for (int64_t i = 0; i < n; ++i) {
        v[i] = x[i] + h[size_t(i)];
        const int32_t err = call.evaluate(v, n, &f[size_t(i)]);
        v[i] = x[i];
        if (err) return fail(err);
    }
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = i; j < n; ++j) {
            v[i] += h[size_t(i)];
            v[j] += h[size_t(j)];
            double g = 0.0;
            const int32_t err = call.evaluate(v, n, &g);
            v[i] = x[i];
            v[j] = x[j];
            if (err) return fail(err);
            H[i * n + j] = H[j * n + i] = (g - f[size_t(i)] - f[size_t(j)] + f0) / (h[size_t(i)] * h[size_t(j)]);
        }
    call.restore();
    valReleaseAny(ws, xc);
    valReleaseAny(ws, pc);
    valSetMatrix(pc, H, n, n);
    return top - 1;
}
