// The row sorts: rows of a matrix or string array reordered on one key column, in numeric or
// character order, by the parallel sort, the record sort or the heapsort.
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "matrix/sort/sorthandlers.h"
#include "matrix/sort/sortlayer.h"
#include "values/builtincall.h"

namespace {

// The first real element of the key argument; 0, or 105 when it is not a number or a matrix.
int32_t keyNumber(const ValueCell* c, double* out) {
    if (matIsReference(c)) return ERR_MISSING_ARGS;
    return argFirstElement(c, ERR_MISSING_ARGS, out, ARG_EMPTY);
}

int32_t sortcCore(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top, SortRowMode mode) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    double key = 0;
    if (int32_t err = keyNumber(builtinArg(stack, top, 2, 2), &key)) return StackWhackError(ws, stack, freed, top, err);
    const uint32_t t = valType(x);
    if (matIsReference(x) || (t != VT_SCALAR && t != VT_MAT && t != VT_STRING && t != VT_STRARRAY))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int64_t columns = t == VT_MAT || t == VT_STRARRAY ? x->cols : 1;
    if (!(key >= 1.0 && key < double(columns) + 1.0)) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    const int64_t k = int64_t(key) - 1;
    matReleaseRest(ws, stack, top, 2);
    const int32_t r = matResultIndex(top, 2);
    if (t == VT_SCALAR || t == VT_STRING || x->rows < 2 || valIsEmpty(x)) return r;
    int32_t err = t == VT_MAT ? sortMatrixRows(ws, es, x, k, mode) : sortStringArrayRows(ws, es, x, k, mode);
    if (err) return StackWhackError(ws, stack, freed, r, err < 0 ? 0 : err);
    return r;
}

} // namespace

MAT_BUILTIN(intr___sortc) { return sortcCore(ws, st, stack, freed, frame, top, {false, false}); }

MAT_BUILTIN(intr_sortcc) { return sortcCore(ws, st, stack, freed, frame, top, {true, false}); }

MAT_BUILTIN(intr_sorthc) { return sortcCore(ws, st, stack, freed, frame, top, {false, true}); }

MAT_BUILTIN(intr_sorthcc) { return sortcCore(ws, st, stack, freed, frame, top, {true, true}); }
