// Extraction from structure arrays: the selected elements' member records, deep-copied.
// Not member access or structure assignment.
#include <cstring>
#include <new>
#include <vector>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/blockalloc.h"
#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"

// Copies the selected elements of a structure array into a new array with its own member contents.
// Each element is a run of m consecutive StructMember records, and the elements lie row by row.
// The records are first copied byte for byte and then duplicated in depth as one batch, before a
// temporary source is freed. When both dimensions are read whole, a temporary's block is moved and
// a variable's is duplicated instead. The list is released once the positions are taken, so later
// errors go straight to idxExtractFail.
static int32_t idxExtractStructImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                               ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    auto* l = static_cast<int64_t*>(list->data);
    auto fail = [&](int32_t e) {
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, e);
    };
    const int64_t r = source->rows, k = source->cols;
    const uint64_t m = structMemberCount(source);
    const int64_t* rowSub;
    const int64_t* colSub;
    if (int32_t e = idxRowColSublists(l, r, k, &rowSub, &colSub)) return fail(e);
    std::vector<int64_t> rows, cols;
    idxPositions(rowSub, r, rows);
    idxPositions(colSub, k, cols);
    idxReleaseList(ws, list);

    // Starting from the source's cell carries its type and remaining fields over; the selection
    // path later replaces data, shape, size and ownership.
    ValueCell res = *source;
    res.flags &= ~(VF_REFERENCE | VF_INDEXED);
    if (!rowSub && !colSub) { // everything: a private deep copy of a variable, a temporary's block taken
        if (valOwnsBlock(source)) {
            source->data = nullptr;
            source->flags |= VF_OWNERSHIP;
        } else if (structValueDup(ws, &res)) {
            return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
        }
        *result = res;
        return top;
    }
    const uint64_t n = rows.size() * cols.size();
    const auto* src = static_cast<const StructMember*>(source->data);
    auto* block = static_cast<StructMember*>(valBlockAlloc(size_t(n ? n * m : 1) * sizeof(StructMember)));
    if (!block) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    StructMember* dst = block;
    for (int64_t ri : rows)
        for (int64_t cj : cols) {
            // In a 2x3 array with 4 members, row 2 and column 1 start at record (1 * 3 + 0) * 4 =
            // 12, and records 12 to 15 are copied.
            memcpy(dst, src + (uint64_t(ri) * uint64_t(k) + uint64_t(cj)) * m, size_t(m) * sizeof(StructMember));
            dst += m;
        }
    // Until this succeeds the new records share their contents with the source's, so the source
    // must not be freed before it.
    if (structMembersDup(ws, block, n * m)) {
        free(block);
        return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    }
    if (valOwnsBlock(source)) {
        structValueFree(ws, source);
        source->flags |= VF_OWNERSHIP;
    }
    res.data = block;
    res.rows = int64_t(rows.size());
    res.cols = int64_t(cols.size());
    // The size counts 8-byte words, not records or elements, hence the division.
    res.size = n * m * (sizeof(StructMember) / 8);
    res.flags = (res.flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK));
    *result = res;
    return top;
}

int32_t idxExtractStruct(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return idxExtractGuarded(idxExtractStructImpl, ws, result, list, source, stack, freed, frame, top);
}
