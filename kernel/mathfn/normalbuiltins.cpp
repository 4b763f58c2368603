// The normal distribution and error-function built-ins: cdfn, cdfnc, cdfni, pdfn, pdflognorm and
// erf, erfc, erfinv, erfcinv, element by element over scalars, matrices and N-d arrays.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/builtinargs.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "mathfn/normalhandlers.h"
#include "mathfn/ewframe.h"
#include "numeric/dist/distcore.h"
#include "numeric/special/vmlnormal.h"
#include "core/argmarker.h"

namespace {

constexpr double LARGEST_BELOW_ONE = 0.9999999999999998; // 0x3FEFFFFFFFFFFFFE: probabilities never reach 1
constexpr double CDFNI_AT_ONE = 8.125890664701906;       // cdfni of probabilities above LARGEST_BELOW_ONE
constexpr double CDFNI_AT_ZERO = -37.5;                  // cdfni of probabilities up to CDFNI_ZERO_TOP
constexpr double CDFNI_ZERO_TOP = 1e-308;
constexpr double CDFNI_SMALLEST = 4.605353009581955e-308; // matrix elements are raised to this

using BlockFn = void (*)(int64_t, const double*, double*);

// The operands of cdfn, pdfn and pdflognorm: x with an optional mean and standard deviation,
// found through the argument-count marker. x moves into the marker's cell.
struct NormalCall : BuiltinCall {
    double mu = 0, sigma = 1; // left as they are where the argument is no number
    int32_t marker() const { return top - args; } // the marker's cell, the new top
};

// The call's arguments found from the record `at` of its handler.
int32_t openNormalCall(const BuiltinCall& at, NormalCall* c) {
    const int32_t n = valFindArgMarker(1, 3, at.opcode, at.frame, at.stack, at.top);
    if (n < 0) return ERR_MISSING_ARGS;
    *c = NormalCall{at};
    c->args = n;
    for (int32_t i = 1; i <= n; ++i) {
        const ValueCell* a = c->arg(i);
        if (matIsReference(a) && valType(a) != VT_SCALAR) return ERR_MISSING_ARGS;
    }
    if (n >= 2) (void)argFirstElement(c->arg(2), ERR_ARG_TYPE, &c->mu);
    if (n == 3) (void)argFirstElement(c->arg(3), ERR_ARG_TYPE, &c->sigma);
    return 0;
}

// Releases mu and sigma and moves x into the marker's cell.
void moveIntoMarker(Workspace* ws, const NormalCall& c) {
    for (int32_t i = 2; i <= c.args; ++i) valRelease(ws, c.arg(i));
    ValueCell* x = c.arg(1);
    c.stack[c.marker()] = *x;
    valSetScalar(x, 0);
}

// The real elements of a scalar, matrix or N-d array, made the cell's own: kinds refused with
// ERR_ARG_TYPE, complex data dropped or refused. *e is empty for an empty matrix.
int32_t writableElements(ExecState* st, ValueCell* c, EwElements* e) {
    const uint32_t t = valType(c);
    if (t != VT_SCALAR && t != VT_MAT && t != VT_ARRAY) return ERR_ARG_TYPE;
    if (t == VT_ARRAY && (c->rows < 0 || uint64_t(c->rows) > c->size)) return ERR_ARG_TYPE;
    if (int32_t err = ewDropImag(st, c)) return err;
    if (int32_t err = ewMakeWritable(c)) return err;
    return ewElementsOf(c, e) ? ERR_ARG_TYPE : 0;
}

int32_t normalPdfFamily(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top, int32_t opcode, int32_t (*kernel)(double*, double, double, int64_t)) {
    NormalCall call;
    if (int32_t err = openNormalCall(builtinCallOf(ws, st, stack, freed, frame, top, opcode, 0), &call))
        return StackWhackError(ws, stack, freed, top, err);
    if (call.args == 3 && call.sigma <= 0) return StackWhackError(ws, stack, freed, top, ERR_THIRD_INPUT_MUST_POSITIVE);
    moveIntoMarker(ws, call);
    ValueCell* c = stack + call.marker();
    EwElements e;
    if (int32_t err = writableElements(st, c, &e)) return StackWhackError(ws, stack, freed, call.marker(), err);
    kernel(e.re, call.mu, call.sigma, int64_t(e.count));
    return call.marker();
}

} // namespace

MAT_BUILTIN(intr_cdfn) {
    NormalCall call;
    if (int32_t err = openNormalCall(builtinCallOf(ws, st, stack, freed, frame, top, int32_t(OPC_CDFN), 0), &call))
        return StackWhackError(ws, stack, freed, top, err);
    moveIntoMarker(ws, call);
    ValueCell* c = stack + call.marker();
    if (valType(c) != VT_SCALAR) dfDetachMetainfo(ws, c);
    EwElements e;
    if (int32_t err = writableElements(st, c, &e)) return StackWhackError(ws, stack, freed, call.marker(), err);
    if (call.args > 1)
        for (uint64_t i = 0; i < e.count; ++i) e.re[i] = (e.re[i] - call.mu) / call.sigma; // sigma unchecked
    vdCdfNorm(int64_t(e.count), e.re, e.re);
    for (uint64_t i = 0; i < e.count; ++i)
        if (e.re[i] == 1.0) e.re[i] = LARGEST_BELOW_ONE;
    return call.marker();
}

MAT_BUILTIN(intr_pdfn) {
    return normalPdfFamily(ws, st, stack, freed, frame, top, int32_t(OPC_PDFN), normalPdfInPlace);
}

MAT_BUILTIN(intr_pdflognorm) {
    return normalPdfFamily(ws, st, stack, freed, frame, top, int32_t(OPC_PDFLOGNORM), lognormalPdfInPlace);
}

MAT_BUILTIN(intr_cdfnc) {
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, ERR_ARG_TYPE, &c)) return StackWhackError(ws, stack, freed, top, err);
    EwElements e;
    if (int32_t err = writableElements(st, c, &e)) return StackWhackError(ws, stack, freed, top, err);
    for (uint64_t i = 0; i < e.count; ++i) e.re[i] = normalCdfClamped(e.re[i], 1);
    return top;
}

MAT_BUILTIN(intr_cdfni) {
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, ERR_ARG_TYPE, &c)) return StackWhackError(ws, stack, freed, top, err);
    if (valType(c) == VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valType(c) == VT_SCALAR) {
        const double p = c->value;
        if (p > LARGEST_BELOW_ONE) {
            if (p > 1) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
            c->value = CDFNI_AT_ONE;
        } else if (p < 0) {
            return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
        } else if (p <= CDFNI_ZERO_TOP) {
            c->value = CDFNI_AT_ZERO;
        } else {
            c->value = vmlCdfNormInv(p); // NaN passes through
        }
        return top;
    }
    if (int32_t err = ewDropImag(st, c)) return StackWhackError(ws, stack, freed, top, err);
    EwElements e;
    if (ewElementsOf(c, &e)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (e.count == 0) return top;
    for (uint64_t i = 0; i < e.count; ++i)
        if (e.re[i] > 1 || e.re[i] < 0) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    auto clamp = [](double p) {
        if (p > LARGEST_BELOW_ONE) return LARGEST_BELOW_ONE;
        if (p < CDFNI_SMALLEST) return CDFNI_SMALLEST; // NaN fails both tests and passes
        return p;
    };
    auto* out = static_cast<double*>(valBlockAlloc(size_t(e.count) * sizeof(double)));
    if (out) {
        for (uint64_t i = 0; i < e.count; ++i) out[i] = clamp(e.re[i]);
        vdCdfNormInv(int64_t(e.count), out, out);
        ewDropOldData(c, out);
        c->data = out;
        c->size = e.count;
        return top;
    }
    // Short of memory: in place on data of the cell's own.
    if (int32_t err = ewMakeWritable(c)) return StackWhackError(ws, stack, freed, top, err);
    if (ewElementsOf(c, &e)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (!normalQuantileInPlace(e.re, int64_t(e.count))) return StackWhackError(ws, stack, freed, top, ERR_ARG_RANGE);
    return top;
}

namespace {

// The error-function family: one handler body, the opcode picks the vector function.
int32_t erfFamilyApply(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top, uint32_t opcode) {
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, ERR_ARG_TYPE, &c)) return StackWhackError(ws, stack, freed, top, err);
    BlockFn fn = vdErf;
    if (opcode == OPC_CDFERFC) fn = vdErfc;
    if (opcode == OPC_ERFINV_ORVEX) fn = vdErfInv;
    if (opcode == OPC_ERFCINV) fn = vdErfcInv;
    if (valType(c) != VT_SCALAR) dfDetachMetainfo(ws, c);
    EwElements e;
    if (int32_t err = writableElements(st, c, &e)) return StackWhackError(ws, stack, freed, top, err);
    fn(int64_t(e.count), e.re, e.re);
    return top;
}

} // namespace

MAT_BUILTIN(intr_erf) { return erfFamilyApply(ws, st, stack, freed, frame, top, OPC_CDFERF); }
MAT_BUILTIN(intr_erfc) { return erfFamilyApply(ws, st, stack, freed, frame, top, OPC_CDFERFC); }
MAT_BUILTIN(intr_erfinv) { return erfFamilyApply(ws, st, stack, freed, frame, top, OPC_ERFINV_ORVEX); }
MAT_BUILTIN(intr_erfcinv) { return erfFamilyApply(ws, st, stack, freed, frame, top, OPC_ERFCINV); }
