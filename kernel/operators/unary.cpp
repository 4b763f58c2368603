// The unary operators: negation, not, .not and the factorial, in place on the top cell.
// Not the transposes (transpose.cpp).
#include <bit>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "state/execstate.h"
#include "numeric/dense/densehelpers.h"
#include "numeric/dist/distfamilies.h"
#include "operators/elementwise.h"
#include "operators/opcommon.h"
#include "operators/stackops.h"
#include "numeric/special/gamma.h"

namespace {

// Elements (real and imaginary parts) of a matrix or N-d array after its orders.
double* elements(ValueCell* c, uint64_t* words) {
    // An array's block begins with its orders, one double for each dimension, and size counts them
    // too. With 3 dimensions and size 27, the elements start at d + 3 and words is 24.
    double* d = static_cast<double*>(c->data);
    if (valType(c) == VT_ARRAY) {
        *words = c->size - uint64_t(c->rows);
        return d + c->rows;
    }
    *words = c->size;
    return d;
}

} // namespace

int32_t op_negate(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top < frame->top + 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        // Flipping bit 63 changes the sign and nothing else, so 0.0 becomes -0.0 and a NaN keeps
        // its payload.
        c->value = std::bit_cast<double>(std::bit_cast<uint64_t>(c->value) ^ (uint64_t(1) << 63));
        return top;
    }
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (t != VT_MAT && t != VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // Must come before elements(): the cell's data pointer may change here, and negating a block
    // the cell does not own would alter its holder's values.
    if (opMakeOwned(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    uint64_t words;
    double* e = elements(c, &words);
    vecNegateNonzero(e, int64_t(words));
    return top;
}

int32_t op_not(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (valType(c) == VT_SCALAR) {
        valSetScalar(c, opIsTrue(c->value) ? 0.0 : 1.0);
        return top;
    }
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Besides a scalar only a 1 by 1 cell with data passes; without data there would be nothing to
    // read below.
    if (c->rows != 1 || c->cols != 1 || !c->data) {
        opRaise(exec, ERR_NOT_SCALAR, "NOT");
        // opRaise has already raised the error under the operator's name, so StackWhackError gets
        // 0 instead of a code.
        return StackWhackError(ws, stack, freed, top, 0);
    }
    // Read before valRelease, after which the block may be gone.
    const double v = static_cast<const double*>(c->data)[0];
    valRelease(ws, c);
    valSetScalar(c, opIsTrue(v) ? 0.0 : 1.0);
    return top;
}

int32_t op_dotnot(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top < frame->top + 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        valSetScalar(c, opIsTrue(c->value) ? 0.0 : 1.0);
        return top;
    }
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (t != VT_MAT && t != VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const uint64_t head = t == VT_ARRAY ? uint64_t(c->rows) : 0;
    uint64_t words;
    const double* src = elements(c, &words);
    // A complex operand holds its real block first, then the imaginary one. For a 2 by 3 complex
    // matrix words is 12 and n is 6, so the loop stops before the imaginary parts.
    const uint64_t n = valIsComplex(c) ? words / 2 : words;
    double* out = static_cast<double*>(c->data);
    // An owned block is overwritten where it is: out + head and src are then the same address, and
    // element k is read before it is written. Otherwise the result, orders included, goes to a
    // fresh block.
    if (!valOwnsBlock(c)) {
        out = static_cast<double*>(valBlockAlloc((head + n + 1) * sizeof(double)));
        if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        memcpy(out, c->data, head * sizeof(double));
    }
    for (uint64_t k = 0; k < n; ++k) out[head + k] = opIsTrue(src[k]) ? 0.0 : 1.0;
    c->data = out;
    // Clearing the ownership bits marks the block as the cell's own, which holds for the reused
    // and the fresh one alike.
    c->flags &= ~(VF_OWNERSHIP | VF_COMPLEX); // only the real parts were tested: the result is real
    c->size = head + n;
    return top;
}

int32_t op_fact(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 1)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (valType(c) == VT_SCALAR) {
        if (factorialInPlace(&c->value, 1)) {
            opRaise(exec, ERR_ARGUMENT_MUST_POSITIVE);
            return StackWhackError(ws, stack, freed, top, 0);
        }
        return top;
    }
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // A complex matrix goes on only when matDropZeroImag returns 1; the factorial below then has
    // just rows * cols real elements to cover.
    if (valIsComplex(c) && matDropZeroImag(exec, c) != 1) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    if (opMakeOwned(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (factorialInPlace(static_cast<double*>(c->data), c->rows * c->cols)) {
        opRaise(exec, ERR_ARGUMENT_MUST_POSITIVE);
        return StackWhackError(ws, stack, freed, top, 0);
    }
    return top;
}
