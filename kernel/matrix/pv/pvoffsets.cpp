// The lists of free positions of parameter-vector entries: packing (pvoffsets) and counting
// (pvnumoffsets). Not the built-ins that walk a whole parameter-vector structure.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "matrix/select/selcommon.h"
#include "matrix/pv/pvhandlers.h"
#include "matrix/select/selhandlers.h"

namespace {

constexpr int64_t PV_OFFSET_TAG = 6; // first word of every offset list
constexpr uint64_t PV_OFFSET_HEAD = 3; // tag, count, width

// A whole number as a 32-bit integer, truncated toward zero (0 for NaN, clamped at the limits).
int64_t toInt32(double x) {
    if (!(x == x)) return 0;
    x = std::trunc(x);
    if (x > 2147483647.0) return 2147483647;
    if (x < -2147483648.0) return -2147483648LL;
    return int64_t(x);
}

} // namespace

MAT_BUILTIN(intr_pvoffsets) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const uint64_t n = uint64_t(c->rows), w = uint64_t(c->cols);
    const uint64_t words = n * w + PV_OFFSET_HEAD;
    auto* list = static_cast<int64_t*>(std::malloc(size_t(words) * sizeof(int64_t)));
    if (!list) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    list[0] = PV_OFFSET_TAG;
    list[1] = int64_t(n);
    list[2] = int64_t(w);
    const double* s = static_cast<const double*>(c->data);
    for (uint64_t k = 0; k < n * w; k++) list[PV_OFFSET_HEAD + k] = toInt32(s[k]);
    selSetMatrix(ws, c, reinterpret_cast<double*>(list), int64_t(words), 1, false, false);
    return top;
}

MAT_BUILTIN(intr_pvnumoffsets) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* c = builtinArg(stack, top, 1, 1);
    int64_t head[2] = {0, 0};
    if (valType(c) != VT_MAT || !c->data || c->size < 2) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    std::memcpy(head, c->data, sizeof head);
    if (head[0] != PV_OFFSET_TAG) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    return matReturnScalar(ws, stack, top, 1, double(head[1]));
}
