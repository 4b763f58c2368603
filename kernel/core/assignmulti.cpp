// The multiple assignment {a, b, c} = f(): pairs the returned values with their targets and stores
// them from the last target to the first. Not the single store (assign.cpp).
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/structcopy.h"
#include "core/assign.h"
#include "core/assignplace.h"
#include "core/dispatch.h"
#include "core/errors.h"
#include "core/stackwhack.h"
#include "state/execstate.h"

namespace {

// A value whose block belongs to someone else in exactly one way.
bool borrowedOnce(const ValueCell* c) {
    const uint32_t own = c->flags & VF_OWNERSHIP;
    return valType(c) != VT_SCALAR && c->data && (own == VF_STATIC || own == VF_FRAME);
}

// Values that share a block with a later value get private copies, so that the later store that takes
// or frees the block leaves the earlier value whole. 0 or 30.
int32_t separateShared(Workspace* ws, ValueCell* stack, int32_t first, int32_t top) {
    for (int32_t i = first; i < top; ++i) {
        ValueCell* a = &stack[i];
        if (!borrowedOnce(a)) continue;
        for (int32_t j = i + 1; j <= top; ++j) {
            const ValueCell* b = &stack[j];
            if (valType(b) == VT_SCALAR || b->data != a->data) continue;
            if (valType(b) == VT_OSTRUCT) {
                if (structValueDup(ws, a)) return ERR_NOMEM;
            } else {
                void* copy = memDup(a->data, a->size * 8);
                if (!copy) return ERR_NOMEM;
                a->data = copy;
                a->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
            }
            break;
        }
    }
    return 0;
}

} // namespace

int32_t op_massign(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, const uint32_t*& pc,
                   int32_t top) {
    const int32_t k = int32_t(*pc++);
    const int32_t base = exec->frame ? exec->frame->top : 0;
    if (k < 1 || top - k < base) return StackWhackError(ws, stack, freed, top, ERR_FEWER_RETURNS_THAN_TARGETS);
    if (int32_t err = separateShared(ws, stack, top - k + 1, top)) return StackWhackError(ws, stack, freed, top, err);
    int32_t n = top - base;
    if (n < 2 * k) return StackWhackError(ws, stack, freed, top, ERR_FEWER_RETURNS_THAN_TARGETS);
    auto* scratch = static_cast<ValueCell*>(malloc(size_t(n) * sizeof(ValueCell)));
    if (!scratch) return StackWhackError(ws, stack, freed, top, ERR_MULTIPLE_ASSIGN_OUT_MEMORY);
    int32_t w = n; // scratch is filled from its end
    int32_t pos = top - k;
    auto put = [&](const ValueCell& c) { scratch[--w] = c; };
    for (int32_t j = 1; j <= k; ++j) {
        put(stack[top - j + 1]);
        if (pos > base && valType(&stack[pos]) == VT_IND) {
            put(stack[pos--]);
            --n;
        }
        if (pos <= base || !(stack[pos].flags & VF_REFERENCE)) {
            free(scratch);
            if (n > 2 * k) return StackWhackError(ws, stack, freed, top, ERR_MORE_RETURNS_THAN_TARGETS);
            StackWhack(ws, stack, freed, top);
            vmInternalError(ws, VM_INTERNAL_MASSIGN);
            return VM_REPORTED;
        }
        const ValueCell& target = stack[pos];
        const int32_t operands = asgIsIndexedForm(valType(&target)) ? target.aux : 0;
        put(stack[pos--]);
        --n;
        for (int32_t o = 0; o < operands && pos > base && w > 0; ++o) {
            put(stack[pos--]);
            --n;
        }
    }
    if (n != k || w != 0) {
        free(scratch);
        return StackWhackError(ws, stack, freed, top, ERR_RETURN_COUNT);
    }
    memcpy(&stack[base + 1], scratch, size_t(top - base) * sizeof(ValueCell));
    free(scratch);
    int32_t t = top;
    for (int32_t j = 0; j < k; ++j) {
        t = op_assign(ws, exec, stack, freed, t);
        if (t < 0) return t;
    }
    return base;
}
