// Indexed stores into structure arrays: st[i] = t hands the member records of t's elements over.
// Not the member stores of plain assignment (assign.cpp).
#include <cstring>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "core/errors.h"
#include "core/indexlist.h"
#include "core/stackwhack.h"

namespace {

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

} // namespace

// Stores by moving member records, not by copying their data. Type, member count and shape are
// checked before anything in the place is freed. Selecting everything swaps the whole block;
// otherwise the records are replaced one element at a time.
int32_t vmAssignIdxStruct(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top) {
    if (valType(value) != VT_OSTRUCT) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (dblLowWord(value->value) != dblLowWord(place->value)) return fail(ws, stack, freed, top, ERR_STRUCTURE_ASSIGNMENT_MISMATCH);
    const uint32_t count = structMemberCount(place);
    // The same count serves as the stride through both blocks below, so the two structures must
    // agree on it.
    if (structMemberCount(value) != count) return fail(ws, stack, freed, top, ERR_STRUCTURE_ASSIGNMENT_MISMATCH);
    const int64_t k = ixDimensions(indexList);
    if (k == 0) {
        StackWhack(ws, stack, freed, top);
        vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
        return -1;
    }
    const int64_t rows = place->rows, cols = place->cols;
    IxSelection rs, cs;
    int32_t err = 0;
    bool rowVector = false;
    if (k == 1) {
        rowVector = rows == 1;
        if (!rowVector && cols != 1) return fail(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
        (rowVector ? rs : cs).one(0);
        err = ixSelect(ixBlock(indexList, 0), rowVector ? cols : rows, rowVector ? cs : rs);
    } else {
        err = ixSelect(ixBlock(indexList, 0), rows, rs);
        if (!err) err = ixSelect(ixBlock(indexList, 1), cols, cs);
    }
    if (err == ERR_INDEX_RANGE) return fail(ws, stack, freed, top, ERR_INDEX_RANGE);
    if (err) {
        StackWhack(ws, stack, freed, top);
        vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
        return -1;
    }
    if (value->rows != rs.count()) return fail(ws, stack, freed, top, ERR_ROWS);
    if (value->cols != cs.count()) return fail(ws, stack, freed, top, ERR_COLUMNS);
    // A value without a block is accepted only when the selection is empty and no record will be
    // read.
    if (!value->data && rs.count() * cs.count() > 0) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);

    // The shape test above has already matched the value to the full place, so the block can be
    // swapped without changing rows or cols.
    const bool whole = k == 1 ? ixBlock(indexList, 0)[1] == IX_KIND_ALL
                              : ixBlock(indexList, 0)[1] == IX_KIND_ALL && ixBlock(indexList, 1)[1] == IX_KIND_ALL;
    if (whole) {
        // Storing a structure onto itself must stop here, since structValueFree would otherwise
        // destroy the block that is then installed.
        if (value->data == place->data) return 0;
        // The copy comes first, so that a failure leaves the place as it was.
        if (!valOwnsBlock(value) && structValueDup(ws, value)) return fail(ws, stack, freed, top, ERR_NOMEM);
        structValueFree(ws, place);
        place->data = value->data;
        value->flags |= VF_OWNERSHIP; // the place has the block now
        return 0;
    }
    // The loop frees records in the place and takes over those of the value. A borrowed value may
    // be the same block, so it is duplicated first, while a failure can still leave the place
    // untouched.
    if (!valOwnsBlock(value) && structValueDup(ws, value)) return fail(ws, stack, freed, top, ERR_NOMEM);
    auto* dst = static_cast<StructMember*>(place->data);
    const auto* src = static_cast<const StructMember*>(value->data);
    int64_t e = 0;
    for (int64_t i : rs)
        for (int64_t j : cs) {
            // Elements lie in row order with count records each. With cols = 3 and count = 4, i =
            // 1 and j = 2 give element 5, which starts at record 20.
            StructMember* at = dst + uint64_t(i * cols + j) * count;
            // The old members go before their records are overwritten, or their data would be
            // lost. A repeated index frees what the earlier pass stored, so the last value element
            // wins.
            structMembersFree(ws, at, count);
            memcpy(at, src + uint64_t(e++) * count, size_t(count) * sizeof(StructMember)); // the data is handed over
        }
    return 0;
}
