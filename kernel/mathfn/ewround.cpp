// Rounding (ceil, floor/int, round/cint, trunc/fix), element by element in place.
// Not the gamma family (ewgamma.cpp).
#include <cmath>
#include <cstdint>

#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "mathfn/ewframe.h"
#include "mathfn/mfhandlers.h"
#include "numeric/special/gamma.h" // roundHalfUp

namespace {

// Replaces each real element of one operand with its rounded value, directly in the operand's cell
// or data. One handler template, ewRounding, does the operand checks and the loop; the small
// functions before it supply the rule as a template argument, so each rule gets its own
// instantiation. mfRegisterRounding then binds the opcodes to these instantiations.
double rCeil(double x) { return std::ceil(x); }
double rFloor(double x) { return std::floor(x); }
double rRound(double x) { return roundHalfUp(x); }
double rTrunc(double x) {
    double whole;
    // Drops the fraction toward zero: -2.7 gives -2, where rFloor gives -3.
    std::modf(x, &whole);
    return whole;
}

// The real elements of the operand made writable in place; the rule applied to each.
template <double (*F)(double)>
MAT_BUILTIN(ewRounding) {
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, ERR_TYPE_MISMATCH, &c))
        return StackWhackError(ws, stack, freed, top, err);
    if (valType(c) == VT_SCALAR) {
        c->value = F(c->value);
        return top;
    }
    if (valIsEmpty(c)) return top;
    // Must come before ewElementsOf, because the loop writes through the pointer found there.
    if (int32_t err = ewMakeWritable(c)) return StackWhackError(ws, stack, freed, top, err);
    EwElements e;
    if (ewElementsOf(c, &e)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    for (uint64_t k = 0; k < e.count; ++k) e.re[k] = F(e.re[k]);
    return top;
}

} // namespace

void mfRegisterRounding() {
    vmRegisterHandler(OPC_CEIL, matEntry<ewRounding<rCeil>>);
    vmRegisterHandler(OPC_FLOOR, matEntry<ewRounding<rFloor>>);
    // Shares floor, so -2.5 becomes -3; OPC_FIX truncates and gives -2.
    vmRegisterHandler(OPC_INTEGER, matEntry<ewRounding<rFloor>>);
    vmRegisterHandler(OPC_ROUND, matEntry<ewRounding<rRound>>);
    vmRegisterHandler(OPC_CINT, matEntry<ewRounding<rRound>>);
    vmRegisterHandler(OPC_TRUNC, matEntry<ewRounding<rTrunc>>);
    vmRegisterHandler(OPC_FIX, matEntry<ewRounding<rTrunc>>);
}
