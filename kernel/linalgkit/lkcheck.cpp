// Range checks of the 64-bit counts that the math kit's callers pass.
// Not the forwarding itself; lkblas.cpp and lklapack.cpp call this before every OpenBLAS call.
#include <limits>

#include "linalgkit/lkopenblas.h"

namespace {
thread_local lk_int gDimensionLimit = std::numeric_limits<lk_blasint>::max();
}

lk_int lkSetDimensionLimit(lk_int limit) {
    const lk_int previous = gDimensionLimit;
    gDimensionLimit = limit < std::numeric_limits<lk_blasint>::max() ? limit : std::numeric_limits<lk_blasint>::max();
    return previous;
}

lk_int lkDimensionLimit() { return gDimensionLimit; }

bool lkNarrow(lk_int v, lk_blasint* out) {
    if (v < std::numeric_limits<lk_blasint>::min() || v > gDimensionLimit) return false;
    *out = static_cast<lk_blasint>(v); // negative values pass: OpenBLAS reports them as illegal arguments
    return true;
}

bool lkNarrowArgs(lk_int* info, std::initializer_list<LkNarrowArg> args) {
    for (const LkNarrowArg& a : args) {
        if (!lkNarrow(*a.v, a.out)) {
            *info = -a.pos;
            return false;
        }
    }
    return true;
}

lk_blasint lkCapacity(lk_int v) {
    if (v > std::numeric_limits<lk_blasint>::max()) return std::numeric_limits<lk_blasint>::max();
    if (v < std::numeric_limits<lk_blasint>::min()) return 0;
    return static_cast<lk_blasint>(v);
}
