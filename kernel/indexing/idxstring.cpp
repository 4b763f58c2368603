// Extraction from string arrays and strings: one element gives a string, several a string array.
// Not string assignment or the string built-ins.
#include <cstring>
#include <new>
#include <vector>

#include "indexing/idxcommon.h"
#include "indexing/idxextract.h"

namespace {

// Whole value: a temporary's block taken over, a variable's copied.
int32_t takeWhole(ValueCell* result, ValueCell* source) {
    // The cell is copied before the source is touched, so res keeps the block pointer after the
    // source's is cleared. VF_OWNERSHIP is set on a cell that has given its block away and cleared
    // on one that got its own; without this two cells would answer for one block.
    ValueCell res = *source;
    res.flags &= ~(VF_REFERENCE | VF_INDEXED);
    if (valOwnsBlock(source)) {
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
    } else {
        res.data = memDup(source->data, source->size * 8);
        if (!res.data) return ERR_NOMEM;
        res.flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    }
    *result = res;
    return 0;
}

} // namespace

static int32_t idxExtractStringArrayImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                               ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    (void)frame;
    auto* l = static_cast<int64_t*>(list->data);
    auto fail = [&](int32_t e) {
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, e);
    };
    const int64_t r = source->rows, k = source->cols;
    const int64_t* rowSub;
    const int64_t* colSub;
    if (int32_t e = idxRowColSublists(l, r, k, &rowSub, &colSub)) return fail(e);
    std::vector<int64_t> rows, cols;
    // Both vectors are filled even when one dimension is read whole, because the loops below run
    // over both. The positions are zero-based and have to be taken before the list is released.
    idxPositions(rowSub, r, rows);
    idxPositions(colSub, k, cols);
    idxReleaseList(ws, list);
    // Both sublists null means the whole value. This skips the copying by element and also keeps a
    // 1x1 array an array, where the single-element path below would give a string.
    if (!rowSub && !colSub) {
        if (int32_t e = takeWhole(result, source)) return idxExtractFail(ws, result, source, stack, freed, top, e);
        return top;
    }
    const StrArrayEntry* entries = valStrArrayEntries(source);
    const char* chars = valStrArrayChars(source);
    const uint64_t n = rows.size() * cols.size();
    // The lengths are summed first so that one block can hold the entries and all the characters.
    // An element selected twice is counted, and later copied, twice.
    uint64_t totalChars = 0;
    for (int64_t ri : rows)
        for (int64_t cj : cols) totalChars += entries[uint64_t(ri) * uint64_t(k) + uint64_t(cj)].length;
    ValueCell res{};
    if (n == 1) {
        // Elements lie row by row: in a 2x3 array, row 2 and column 1 give rows {1} and cols {0},
        // so the entry is 1 * 3 + 0 = 3.
        const StrArrayEntry& e = entries[uint64_t(rows[0]) * uint64_t(k) + uint64_t(cols[0])];
        const uint64_t words = valWordsFor(e.length);
        auto* s = static_cast<char*>(idxAllocWords(words ? words : 1));
        if (!s) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
        // The last word is cleared before the copy, so the bytes after the text are zero. A length
        // of 11 takes two words: the copy fills bytes 0 to 10, and 11 to 15 stay zero.
        reinterpret_cast<uint64_t*>(s)[(words ? words : 1) - 1] = 0;
        memcpy(s, chars + e.offset, e.length);
        valSetString(&res, s, e.length);
    } else {
        const uint64_t words = valWordsFor(STRARRAY_ENTRY_BYTES * n + totalChars);
        auto* block = static_cast<char*>(idxAllocWords(words));
        if (!block) return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
        reinterpret_cast<uint64_t*>(block)[words - 1] = 0;
        auto* out = reinterpret_cast<StrArrayEntry*>(block);
        // The characters follow the n entries, and an entry's offset counts from this area, not
        // from the start of the block. Selected lengths 3 and 5 give the entries {0, 3} and {3,
        // 5}.
        char* area = block + STRARRAY_ENTRY_BYTES * n;
        uint64_t at = 0, q = 0;
        for (int64_t ri : rows)
            for (int64_t cj : cols) {
                const StrArrayEntry& e = entries[uint64_t(ri) * uint64_t(k) + uint64_t(cj)];
                memcpy(area + at, chars + e.offset, e.length);
                out[q++] = StrArrayEntry{at, e.length};
                at += e.length;
            }
        res.data = block;
        res.size = words;
        res.rows = int64_t(rows.size());
        res.cols = int64_t(cols.size());
        res.flags = VT_STRARRAY;
    }
    // Not earlier, since entries and chars point into the source's block.
    if (valOwnsBlock(source)) valRelease(ws, source);
    *result = res;
    return top;
}

static int32_t idxExtractStringImpl(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source,
                                    ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    auto* l = static_cast<int64_t*>(list->data);
    const int64_t L = idxSublistCount(l);
    // The second sublist is looked at only when the count is not 1. A whole read keeps the string
    // as it is, without the detour through an array.
    const bool allRead = idxIsAll(idxSublist(l, 0)) && (L == 1 || idxIsAll(idxSublist(l, 1)));
    if (allRead) {
        idxReleaseList(ws, list);
        if (int32_t e = takeWhole(result, source)) return idxExtractFail(ws, result, source, stack, freed, top, e);
        return top;
    }
    // The string as a temporary 1x1 string array of one element.
    ValueCell temp = *source;
    temp.flags &= ~(VF_REFERENCE | VF_INDEXED);
    // temp takes the block over from a temporary, so the source has to give it up or the block
    // would have two owners. For a variable, temp just borrows the block.
    if (valOwnsBlock(source)) {
        source->data = nullptr;
        source->flags |= VF_OWNERSHIP;
    }
    if (valStringToStrArray(&temp)) {
        // The source no longer refers to the block, so the error exit cannot free it through that
        // cell; temp has to be released here.
        if (valOwnsBlock(&temp)) valRelease(ws, &temp);
        idxReleaseList(ws, list);
        return idxExtractFail(ws, result, source, stack, freed, top, ERR_NOMEM);
    }
    // The list is passed on unreleased, since the array extractor releases it. Rows 1 1 with
    // column 1 become rows {0, 0} and cols {0}, which gives a 2x1 string array, while a single row
    // 1 gives a string again.
    return idxExtractStringArray(ws, result, list, &temp, stack, freed, frame, top);
}

int32_t idxExtractStringArray(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                              FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return idxExtractGuarded(idxExtractStringArrayImpl, ws, result, list, source, stack, freed, frame, top);
}

int32_t idxExtractString(Workspace* ws, ValueCell* result, ValueCell* list, ValueCell* source, ValueCell* stack,
                         FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return idxExtractGuarded(idxExtractStringImpl, ws, result, list, source, stack, freed, frame, top);
}
