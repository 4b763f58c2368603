// Indexed assignment: the dispatcher that finds the place of x[i, j] = v and the element writers
// by place type. Not plain assignment (assign.h) nor the index-list layout (indexlist.h).
#pragma once

#include <cstdint>

#include "core/assignplace.h"
#include "state/callframe.h"
#include "core/indexlist.h"
#include "core/symtable.h"
#include "state/execstate.h"

struct FreedBlockSet;

// Stores value into the elements of the target's place that the index list selects; returns
// top - 3 - (run-time index operands), or a negative handler result after the error exit.
int32_t vmAssignIndexed(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, ValueCell* value,
                        ValueCell* indexList, ValueCell* target, int32_t top);

// The element that y[i] = s or y[i, j] = s writes when it needs nothing but the write: a one-element
// list in its cell, a real scalar value, a plain real matrix variable whose block the store may write,
// indexes in range. Null where vmAssignIndexed must take the store. Inline: the executor's own case.
[[gnu::always_inline]] inline double* vmElementStorePlace(Workspace* ws, const ExecState* exec, ValueCell* stack, const ValueCell* value,
                                                      const ValueCell* list, const ValueCell* target, int32_t top) {
    const CallFrame* frame = exec->frame;
    const int32_t base = frame ? frame->top : 0;
    if (top - 2 <= base) return nullptr; // before any read of the two cells under the value
    if (exec->loopPassFractional) return nullptr; // the store's checks decide
    if (!idxIsCellList(list) || valType(value) != VT_SCALAR || (value->flags & VF_METADATA)) return nullptr;
    if ((target->flags & (VF_REFERENCE | VF_INDEXED)) != (VF_REFERENCE | VF_INDEXED)) return nullptr;
    const uint32_t form = valType(target);
    ValueCell* place;
    if (form == OPC_MAT) {
        if (execInLoopPassCall(exec)) return nullptr;
        SymbolValue* sym = symValueByOffset(ws, target->rows);
        if (!sym) return nullptr;
        place = &sym->cell;
        if (exec->callDepth > 0 && asgGlobalHolds(place)) return nullptr; // an argument may share it
        // Written only when it changes: the tasks of a thread loop store into one global at once.
        if (valType(place) == VT_MAT && sym->kind != int16_t(VT_MAT)) sym->kind = int16_t(VT_MAT);
    } else if (form == OPC_LMAT && frame) {
        place = &stack[frame->argBase + target->rows];
        if (asgSharedLocal(place, exec->callDepth, exec)) return nullptr;
    } else {
        return nullptr;
    }
    if (valType(place) != VT_MAT || !place->data || (place->flags & (VF_COMPLEX | VF_METADATA))) return nullptr;
    const int64_t rows = place->rows, cols = place->cols;
    if (rows <= 0 || cols <= 0) return nullptr;
    const int64_t i = list->rows, j = list->cols; // 1-based, at least 1
    uint64_t k;
    if (list->aux == 1) {
        if (rows != 1 && cols != 1) return nullptr;
        if (uint64_t(i) > uint64_t(rows) * uint64_t(cols)) return nullptr;
        k = uint64_t(i - 1);
    } else {
        if (i > rows || j > cols) return nullptr;
        k = uint64_t(i - 1) * uint64_t(cols) + uint64_t(j - 1);
    }
    return static_cast<double*>(place->data) + k;
}

// Element writers: 0, or the result of the error exit.
int32_t vmAssignIdxMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
// staticPlace: a block it creates is marked static (globals, members), else frame-owned by depth.
int32_t vmAssignIdxScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top, bool staticPlace, int32_t depth);
int32_t vmAssignIdxArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                         FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxArrayMatrix(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxArrayScalar(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxString(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxStringArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxSparseDense(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxSparse(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
int32_t vmAssignIdxStruct(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top);
// Makes a real sparse place complex; 0 or an error number.
int32_t vmSparsePlaceToComplex(ValueCell* place);
