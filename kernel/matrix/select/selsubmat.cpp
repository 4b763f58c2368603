// submat: rows and columns of a matrix, selected by the language's own indexing of x[r, c].
// Not a second index-list builder: the lists come from op_commaop, the copy from idxExtractMatrix.
#include <cmath>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "indexing/idxextract.h"
#include "indexing/idxops.h"
#include "matrix/select/selhandlers.h"
#include "values/relclass.h" // relIsNanClass is the missing test of these built-ins
#include "values/builtincall.h"

namespace {

bool numeric(const ValueCell* c) { return valType(c) == VT_SCALAR || valType(c) == VT_MAT; }

// A 1x1 index holding a missing value.
bool missingIndex(const ValueCell* c) {
    double v = 0;
    return argOneElement(c, ERR_NOT_SCALAR, &v) == 0 && relIsNanClass(v);
}

} // namespace

MAT_BUILTIN(intr_submat) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    const ValueCell* r = builtinArg(stack, top, 3, 2);
    const ValueCell* c = builtinArg(stack, top, 3, 3);
    if (!numeric(x) || !numeric(r) || !numeric(c) || matIsReference(r) || matIsReference(c))
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (missingIndex(r) || missingIndex(c)) return matReturnScalar(ws, stack, top, 3, missingValue());
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const int32_t listTop = op_commaop(ws, stack, freed, frame, top, nullptr);
    if (listTop < 0) return listTop;
    // The source leaves its cell, which receives the selection; the extraction releases an owned source.
    ValueCell source = *x;
    x->flags = VF_SCALAR_STATIC;
    x->data = nullptr;
    return idxExtractMatrix(ws, x, stack + listTop, &source, stack, freed, frame, listTop - 1);
}
