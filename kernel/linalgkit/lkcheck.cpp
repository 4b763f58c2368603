// Range checks of the 64-bit counts that the math kit's callers pass.
// Not the forwarding itself; lkblas.cpp and lklapack.cpp call this before every OpenBLAS call.
#include <limits>

#include "linalgkit/lkopenblas.h"

bool lkNarrow(lk_int v, lk_blasint* out) {
    if (v < std::numeric_limits<lk_blasint>::min() || v > std::numeric_limits<lk_blasint>::max()) return false;
    *out = static_cast<lk_blasint>(v); // negative values pass: OpenBLAS reports them as illegal arguments
    return true;
}
