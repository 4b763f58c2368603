// Reading index lists: dimension blocks and their selections, every word checked against the block.
// Not the operators that build index lists.
#include "core/indexlist.h"

// Checks an index list and turns its blocks into 0-based positions. ixDimensions comes first: it
// proves that the block lengths chain inside the words in use. ixBlock relies on that, following
// the length words with no test of its own. ixSelect then reads one block against its dimension's
// extent.
int64_t ixDimensions(const ValueCell* list) {
    if (valType(list) != VT_IND || !list->data) return 0;
    const int64_t* w = static_cast<const int64_t*>(list->data);
    const int64_t total = w[0];
    if (total < IX_LIST_HEADER || uint64_t(total) > list->size) return 0;
    const int64_t k = w[1];
    if (k < 1) return 0;
    // Every block must lie inside the list.
    int64_t at = IX_LIST_HEADER;
    for (int64_t d = 0; d < k; ++d) {
        if (at + 2 > total) return 0;
        const int64_t len = w[at];
        // Comparing with total - at avoids the overflow that at + len could have. A length of at
        // least 2 also moves the walk forward, so an oversized k ends at the test above.
        if (len < 2 || len > total - at) return 0;
        if (w[at + 1] != IX_KIND_ALL && len < IX_BLOCK_HEADER) return 0;
        at += len;
    }
    return k;
}

const int64_t* ixBlock(const ValueCell* list, int64_t d) {
    const int64_t* b = static_cast<const int64_t*>(list->data) + IX_LIST_HEADER;
    for (int64_t i = 0; i < d; ++i) b += b[0];
    return b;
}

int32_t ixSelect(const int64_t* block, int64_t extent, IxSelection& out) {
    out.pos.clear();
    out.all = block[1] == IX_KIND_ALL;
    out.extent = extent > 0 ? extent : 0;
    if (out.all) return 0;
    const bool runs = block[1] == IX_KIND_RUNS;
    if (!runs && block[1] != IX_KIND_PLAIN) return VM_INTERNAL_NO_DIMENSIONS;
    const int64_t len = block[0];
    for (int64_t p = IX_BLOCK_HEADER; p < len;) {
        if (runs && block[p] == IX_RUN_MARK) {
            if (p + IX_RUN_WORDS > len) return VM_INTERNAL_NO_DIMENSIONS;
            const int64_t first = block[p + 1], beyond = block[p + 2], step = block[p + 3];
            // The loop below stops only on equality, so beyond must lie in the step's direction.
            // First 5, beyond 2, step -1 visits 5, 4, 3 and stores 4, 3, 2; beyond equal to first
            // selects nothing.
            if (step == 1 ? beyond < first : step != -1 || beyond > first) return VM_INTERNAL_NO_DIMENSIONS;
            for (int64_t i = first; i != beyond; i += step) {
                // On this error out.pos keeps the positions already added, so out is usable only
                // after a 0 return.
                if (i < 1 || i > extent) return ERR_INDEX_RANGE;
                out.pos.push_back(i - 1);
            }
            p += IX_RUN_WORDS;
            continue;
        }
        const int64_t i = block[p++];
        if (i < 1 || i > extent) return ERR_INDEX_RANGE;
        out.pos.push_back(i - 1);
    }
    return 0;
}
