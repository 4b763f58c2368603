// The gamma family (gamma, lngamma, digamma, trigamma), element by element in place, and digamma
// and trigamma of one double. Not rounding (ewround.cpp).
#include <cmath>
#include <cstdint>
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "mathfn/ewframe.h"
#include "mathfn/gammafamily.h"
#include "mathfn/mfhandlers.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"
#include "numeric/special/gamma.h"

// Raises x to at least 8.5 with digamma(x) = digamma(x + 1) - 1/x, collecting the subtracted terms
// in s, then applies the asymptotic series. For x = 1 the loop runs eight times, reaches 9 with s
// about -2.71786, and the result is about -0.57722. A NaN fails the comparisons and comes out as
// NaN.
double mathDigamma(double x) {
    if (x <= 0) return missingValue();
    // Close to zero the -1/x term dominates, so two terms are enough: 1e-5 gives about
    // -100000.577.
    if (x <= 1e-5) return -0.5772156649015329 - 1 / x;
    double s = 0;
    while (x < 8.5) {
        s -= 1 / x;
        x += 1;
    }
    const double r = 1 / (x * x);
    // The nested form is the series -r/12 + r^2/120 - r^3/252 with r = 1/x^2.
    return std::log(x) + s - 0.5 / x -
           (0.08333333333333333 - (0.008333333333333333 - 0.003968253968253968 * r) * r) * r;
}

// Same scheme with trigamma(x) = trigamma(x + 1) + 1/x^2, but raised to at least 30. For x = 1 the
// loop adds 1/1^2 to 1/29^2 before the series takes over at 30.
double mathTrigamma(double x) {
    if (x <= 0) return missingValue();
    constexpr double b = -0.03333333333333333, c = 0.023809523809523808, sixth = 0.16666666666666666;
    double a = 1 / x, s = 0;
    while (x < 30) {
        x += 1;
        // Uses the reciprocal of x before the increment, so a must be refreshed after this line.
        s += a * a;
        a = 1 / x;
    }
    const double a2 = a * a;
    return ((((b * a2 + c) * a2 + b) * a2 + sixth) * a + 0.5) * a2 + a + s;
}

namespace {

// How a gamma-family built-in treats complex data.
enum class CplxRule { Drop, Refuse44Or521, Refuse521 };

// One entry per built-in; `refused` is the error for operand kinds it does not take.
struct GammaSpec {
    double (*kernel)(double x, int32_t* bad); // *bad set: the element fails the built-in (142)
    CplxRule complex;
    int32_t refused;
};

double kGamma(double x, int32_t* bad) { return gammaLanczos(x, bad); }
// This kernel and the two below leave bad untouched, so only gamma can fail on a value.
double kLnGamma(double x, int32_t*) { return lnGammaStirling(x); }
double kDigamma(double x, int32_t*) { return mathDigamma(x); }
double kTrigamma(double x, int32_t*) { return mathTrigamma(x); }

constexpr GammaSpec specGamma{kGamma, CplxRule::Drop, ERR_ARG_TYPE};
constexpr GammaSpec specLnGamma{kLnGamma, CplxRule::Refuse44Or521, ERR_TYPE_MISMATCH};
constexpr GammaSpec specDigamma{kDigamma, CplxRule::Refuse521, ERR_TYPE_MISMATCH};
constexpr GammaSpec specTrigamma{kTrigamma, CplxRule::Refuse521, ERR_TYPE_MISMATCH};

int32_t gammaFail(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    // The error is raised here, so the 0 passed on below keeps it from being reported again.
    vmRaiseAtRun(st, ERR_NONPOSITIVE_PARAMETER_GAMMA, nullptr);
    return StackWhackError(ws, stack, freed, top, 0);
}

template <const GammaSpec* S>
MAT_BUILTIN(ewGammaFamily) {
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, S->refused, &c))
        return StackWhackError(ws, stack, freed, top, err);
    int32_t bad = 0;
    if (valType(c) == VT_SCALAR) {
        const double y = S->kernel(c->value, &bad);
        if (bad) return gammaFail(ws, st, stack, freed, top);
        c->value = y;
        return top;
    }
    const bool array = valType(c) == VT_ARRAY;
    if (!array) dfDetachMetainfo(ws, c);
    if (valIsEmpty(c)) return top;
    if (valIsComplex(c)) {
        int32_t err = 0;
        switch (S->complex) {
        // On success the cell is real, so the element count taken further down covers the
        // shortened data.
        case CplxRule::Drop: err = ewDropImag(st, c); break;
        case CplxRule::Refuse44Or521: err = array ? ERR_ARGUMENT_MUST_REAL : ERR_NOT_REAL; break;
        case CplxRule::Refuse521: err = ERR_ARGUMENT_MUST_REAL; break;
        }
        if (err) return StackWhackError(ws, stack, freed, top, err);
    }
    // Has to come before ewElementsOf, whose pointers must refer to the writable copy and not to
    // the borrowed block.
    if (int32_t err = ewMakeWritable(c)) return StackWhackError(ws, stack, freed, top, err);
    EwElements e;
    if (ewElementsOf(c, &e)) return StackWhackError(ws, stack, freed, top, S->refused);
    for (uint64_t k = 0; k < e.count; ++k) {
        e.re[k] = S->kernel(e.re[k], &bad);
        // Elements before k are already overwritten in the cell's own block; the error unwinding
        // ends its use.
        if (bad) return gammaFail(ws, st, stack, freed, top);
    }
    return top;
}

} // namespace

// The four opcodes share one handler body, instantiated with a different spec for each.
void mfRegisterGamma() {
    vmRegisterHandler(OPC_GAMMA, matEntry<ewGammaFamily<&specGamma>>);
    vmRegisterHandler(OPC_LNGAMMA, matEntry<ewGammaFamily<&specLnGamma>>);
    vmRegisterHandler(OPC_DIGAMMA, matEntry<ewGammaFamily<&specDigamma>>);
    vmRegisterHandler(OPC_TRIGAMMA, matEntry<ewGammaFamily<&specTrigamma>>);
}
