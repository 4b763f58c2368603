// Argument markers: the cells that mark where a built-in's optional arguments start on the value stack.
// Not the MARKER instruction that pushes them.
#include "state/callframe.h"
#include "values/valuecell.h"
#include "core/argmarker.h"

// The high 16 bits of a NaN-coded value, sign masked off, lie above the infinity pattern.
constexpr uint32_t NAN_TOP16_MASK = 0x7fff;
constexpr uint32_t NAN_TOP16_FLOOR = 0x7ff0;

static bool valIsArgMarker(const ValueCell* c) {
    constexpr uint32_t kMarks = VF_COMPLEX | VF_EMPTY;
    if (valType(c) != VT_SCALAR || (c->flags & kMarks) != kMarks || (c->flags & VF_REFERENCE)) return false;
    return ((dblHighWord(c->value) >> 16) & NAN_TOP16_MASK) > NAN_TOP16_FLOOR;
}

int32_t valTakeArgMarker(ValueCell* c) {
    if (!valIsArgMarker(c)) return 0;
    c->flags = VF_SCALAR_STATIC;
    return int32_t(dblLowWord(c->value));
}

int32_t valFindArgMarker(int32_t first, int32_t last, int32_t code, const CallFrame* frame, ValueCell* stack,
                         int32_t top) {
    for (int32_t d = first; d <= last; ++d) {
        if (int64_t(top) < int64_t(frame->top) + d + 1) break; // no argument lies at or below the frame top
        ValueCell* c = &stack[top - d];
        if (valIsArgMarker(c) && valTakeArgMarker(c) == code) return d;
    }
    return -1;
}

