// The chained addition instruction: a run of + and - with the scalar operands folded into one sum.
// Not the compiler's grouping of the run; only its execution over op_plus and op_minus.
#include "state/callframe.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

int32_t op_chainedplusminus(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                            const uint32_t** pc, int32_t top) {
    const uint32_t* words = *pc;
    const int64_t n = int64_t(words[0]);
    *pc = words + n; // the count word and n - 1 operator words
    if (n < 1 || int64_t(top) < int64_t(frame->top) + n) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (n == 1) return top;
    const int32_t base = top - int32_t(n - 1); // operand 0
    ValueCell* first = &stack[base];
    double sum = 0.0;
    for (int64_t k = n - 1; k >= 1; --k) {
        ValueCell* c = &stack[base + k];
        const bool plus = words[k] == OPC_PLUS;
        if (valType(c) == VT_SCALAR) {
            sum = plus ? sum + c->value : sum - c->value;
        } else if (valType(c) == VT_MAT && c->rows == 1 && c->cols == 1 && !valIsComplex(c)) {
            const double v = static_cast<const double*>(c->data)[0];
            sum = plus ? sum + v : sum - v;
            valRelease(ws, c);
        } else if (int32_t err = plus ? op_plus(ws, first, c) : op_minus(ws, first, c)) {
            // Cells above this one are consumed already: the exit starts at this operand.
            return StackWhackError(ws, stack, freed, base + int32_t(k), err);
        }
    }
    if (sum == 0.0) return base;
    ValueCell* s = &stack[base + 1];
    valSetScalar(s, sum);
    if (int32_t err = op_plus(ws, first, s)) return StackWhackError(ws, stack, freed, base, err);
    return base;
}
