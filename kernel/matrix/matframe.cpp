// The frame every matrix and linear-algebra built-in follows: argument checks, inline-scalar
// results and the owned-block rule. Not the error exit (StackWhackError) nor any built-in.
#include "matrix/matframe.h"

#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "base/errortable.h"

// These helpers share one stack layout: a call's n arguments end at top, and the first one's cell
// becomes the result. The count check compares the cells above frame->top with n, in 64 bits so
// the sum cannot overflow; with frame->top = 4 and n = 3, top must be at least 7. The release
// helper therefore starts at argument 2.
int32_t matCheckCount(const CallFrame* frame, int32_t top, int32_t n) {
    return int64_t(frame->top) + n > int64_t(top) ? ERR_MISSING_ARGS : 0;
}

int32_t matCheckArgs(const CallFrame* frame, const ValueCell* stack, int32_t top, int32_t n) {
    if (int32_t err = matCheckCount(frame, top, n)) return err;
    return matIsReference(stack + (top - n + 1)) ? ERR_MISSING_ARGS : 0;
}

void matReleaseRest(Workspace* ws, ValueCell* stack, int32_t top, int32_t n) {
    for (int32_t i = 2; i <= n; i++) valReleaseAny(ws, builtinArg(stack, top, n, i));
}

int32_t matReturnScalar(Workspace* ws, ValueCell* stack, int32_t top, int32_t n, double x) {
    matReleaseRest(ws, stack, top, n);
    ValueCell* r = builtinArg(stack, top, n, 1);
    valReleaseAny(ws, r);
    valSetScalar(r, x);
    return matResultIndex(top, n);
}

// A borrowed block is copied and left untouched, while an owned one is resized. Words beyond the
// old size are uninitialised, and on failure the cell is unchanged.
int32_t matOwnBlock(ValueCell* c, uint64_t words) {
    size_t bytes = size_t(words ? words : 1) * sizeof(double);
    if (valOwnsBlock(c)) {
        void* p = std::realloc(c->data, bytes);
        if (!p) return ERR_NOMEM;
        c->data = p;
    } else {
        void* p = std::malloc(bytes);
        if (!p) return ERR_NOMEM;
        uint64_t keep = c->size < words ? c->size : words;
        if (c->data && keep) std::memcpy(p, c->data, size_t(keep) * sizeof(double));
        c->data = p;
        c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    }
    c->size = words;
    return 0;
}
