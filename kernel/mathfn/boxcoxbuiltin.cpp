// boxcox: the Box-Cox transform element by element, lambda broadcast against x; matrices,
// scalars, short strings and N-d arrays. Not the transform of one element (numeric/boxcox.cpp).
#include "mathfn/ewframe.h"
#include "mathfn/disthandlers.h"
#include "numeric/special/boxcox.h"

namespace {
// The kernel answers every element itself (missing for x <= 0 or a NaN operand); negligible
// imaginary parts are dropped, others refused.
constexpr EwBinarySpec specBoxcox{boxcoxValue, nullptr, nullptr, EW_MISS_NONE, EW_CPLX_DROP, true, true, true};
} // namespace

MAT_BUILTIN(intr_boxcox) { return ewBinary(ws, st, stack, freed, frame, top, specBoxcox); }
