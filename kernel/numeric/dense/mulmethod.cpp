// The mulmethod built-in: a product of two real matrices by an explicit method of the switch.
// Not the kernels (matmul.cpp); only the checks and the value work around matMultiplyAuto.
#include "numeric/dense/mulmethod.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/dispatch.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "numeric/dense/matmul.h"

constexpr int32_t MULMETHOD_ARGS = 3;

namespace {

// The method code: truncated toward zero; what no int64 can hold is "any other value".
int64_t mulMethodCode(double v) {
    if (!(std::fabs(v) < 9.2e18)) return -1;
    return int64_t(std::trunc(v));
}

} // namespace

int32_t mulMethodCells(Workspace* ws, ValueCell* a, ValueCell* b, ValueCell* method) {
    if (a->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (valType(a) == VT_SCALAR) {
        if (int32_t rc = valScalarToMatrix(a)) return rc;
    } else if (valType(a) != VT_MAT) {
        return ERR_ARG_TYPE;
    }
    if (valType(b) == VT_SCALAR) {
        if (int32_t rc = valScalarToMatrix(b)) return rc;
    } else if (valType(b) != VT_MAT) {
        return ERR_ARG_TYPE;
    }
    int64_t code;
    if (valType(method) == VT_SCALAR) {
        code = mulMethodCode(method->value);
    } else if (valType(method) == VT_MAT && !valIsEmpty(method) && method->data && method->size > 0) {
        code = mulMethodCode(static_cast<const double*>(method->data)[0]);
        valRelease(ws, method);
    } else {
        return ERR_ARG_TYPE;
    }
    if (valIsComplex(a) || valIsComplex(b)) return ERR_COMPLEX;
    // The kernels read k rows of b: operands that do not conform are refused before any read.
    if (a->cols != b->rows || a->rows < 0 || a->cols < 0 || b->cols < 0) return ERR_NOT_CONFORMABLE;
    uint64_t m = uint64_t(a->rows), k = uint64_t(a->cols), n = uint64_t(b->cols);
    if (n != 0 && m > std::numeric_limits<uint64_t>::max() / sizeof(double) / n) return ERR_NOMEM;
    double* product = static_cast<double*>(valBlockAlloc(sizeof(double) * (m * n > 0 ? m * n : uint64_t(1))));
    if (!product) return ERR_NOMEM;
    matMultiplyAuto(ws, static_cast<const double*>(a->data), static_cast<const double*>(b->data), product, m, k, n,
                    code);
    if (valOwnsBlock(a))
        std::free(a->data);
    else
        a->flags &= ~VF_OWNERSHIP;
    valRelease(ws, b);
    a->data = product;
    a->cols = int64_t(n);
    a->size = m * n;
    return 0;
}

int32_t intr_mulmethod(VmContext& ctx, int32_t top) {
    int32_t frameTop = ctx.frame ? ctx.frame->top : -1;
    if (top - MULMETHOD_ARGS < frameTop) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, ERR_MISSING_ARGS);
    ValueCell* args = ctx.stack + (top - (MULMETHOD_ARGS - 1));
    int32_t rc = mulMethodCells(ctx.ws, &args[0], &args[1], &args[2]);
    if (rc) return StackWhackError(ctx.ws, ctx.stack, ctx.freed, top, rc);
    return top - (MULMETHOD_ARGS - 1);
}
