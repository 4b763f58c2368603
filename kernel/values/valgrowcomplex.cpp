// Making a real matrix complex in place: imaginary parts of zero after the real parts.
// Not the arithmetic that needs it.
#include <cstdlib>
#include <cstring>

#include "values/valgrowcomplex.h"
#include "values/valuecell.h"

int32_t valGrowToComplex(ValueCell* c) {
    const uint64_t n = c->size;
    if (n > UINT64_MAX / 16) return -1;
    if (n == 0) {
        c->flags |= VF_COMPLEX;
        return 0;
    }
    double* block = nullptr;
    if (valOwnsBlock(c)) {
        block = static_cast<double*>(realloc(c->data, size_t(2 * n * sizeof(double))));
        if (!block) return -1;
    } else {
        block = static_cast<double*>(malloc(size_t(2 * n * sizeof(double))));
        if (!block) return -1;
        memcpy(block, c->data, size_t(n * sizeof(double)));
        c->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    }
    memset(block + n, 0, size_t(n * sizeof(double)));
    c->data = block;
    c->size = 2 * n;
    c->flags |= VF_COMPLEX;
    return 0;
}
