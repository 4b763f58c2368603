// Indexed stores into strings and string arrays: s[1] = t, sa[i, j] = t, sa[list] = another array.
// Not the numeric writers (assignindexed.cpp).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/assignindexed.h"
#include "core/assignplace.h"
#include "core/errors.h"
#include "core/indexlist.h"
#include "core/stackwhack.h"

namespace {

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Clears the stack first, then reports an internal error itself, so the result is a plain -1 and
// not an error number passed through StackWhackError.
int32_t failNoDimensions(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    StackWhack(ws, stack, freed, top);
    vmInternalError(ws, VM_INTERNAL_NO_DIMENSIONS);
    return -1;
}

// Element i of a string value (a string is its one element); false when the block does not hold it.
bool textElement(const ValueCell* c, uint64_t i, const char** chars, uint64_t* length) {
    // A string keeps its byte length in cols and its block size in 8-byte words. With no block it
    // yields length 0 and still succeeds, so callers must test the length before they touch chars.
    if (valType(c) == VT_STRING) {
        *chars = static_cast<const char*>(c->data);
        *length = c->data && c->cols > 0 ? uint64_t(c->cols) : 0;
        return *length <= c->size * 8;
    }
    if (!c->data || c->rows < 0 || c->cols < 0) return false;
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    if (i >= n || 2 * n > c->size) return false;
    // The block starts with one entry of two words per element, and the characters fill the rest.
    // With 3 elements and a size of 8 words, the area is (8 - 6) * 8 = 16 bytes.
    const uint64_t area = (c->size - 2 * n) * 8;
    const StrArrayEntry& e = valStrArrayEntries(c)[i];
    // The offset is tested first, so the subtraction cannot wrap. In a 16-byte area, offset 10
    // with length 7 fails because only 6 bytes remain.
    if (e.offset > area || e.length > area - e.offset) return false;
    *chars = valStrArrayChars(c) + e.offset;
    *length = e.length;
    return true;
}

// A string counts as 1 by 1 in shape tests, because its cols field is a byte length and not a
// column count.
int64_t valueRows(const ValueCell* v) { return valType(v) == VT_STRING ? 1 : v->rows; }
int64_t valueCols(const ValueCell* v) { return valType(v) == VT_STRING ? 1 : v->cols; }

// Selects against an extent of 1, since a string target has a single element; an index may still
// repeat it.
int32_t selectOne(const ValueCell* list, int64_t d, IxSelection& s) { return ixSelect(ixBlock(list, d), 1, s); }

} // namespace

// Replaces the whole text of a string place, as its one element is all an index can select. The
// value's shape must match the selection. A string value gives up its block when it owns it and is
// copied otherwise; a string array supplies its last element.
int32_t vmAssignIdxString(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top) {
    const uint32_t vt = valType(value);
    if (vt != VT_STRING && vt != VT_STRARRAY) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    IxSelection s0, s1;
    int32_t err = selectOne(indexList, 0, s0);
    if (!err && k >= 2) err = selectOne(indexList, 1, s1);
    if (err) return err == ERR_INDEX_RANGE ? fail(ws, stack, freed, top, ERR_INDEX_RANGE) : failNoDimensions(ws, stack, freed, top);
    // A single index selects along a row, so the value must then be one row with as many columns
    // as there are indices.
    const int64_t wantRows = k == 1 ? 1 : s0.count();
    const int64_t wantCols = k == 1 ? s0.count() : s1.count();
    if (valueRows(value) != wantRows) return fail(ws, stack, freed, top, ERR_ROWS);
    if (valueCols(value) != wantCols) return fail(ws, stack, freed, top, ERR_COLUMNS);
    if (vt == VT_STRING) {
        // An owned block moves without copying. The pointer comparison keeps free from destroying
        // the very block that is about to be installed.
        if (valOwnsBlock(value) && value->data != place->data) {
            free(place->data);
            place->data = value->data;
            value->flags |= VF_OWNERSHIP; // the place has the block now
        } else if (value->data != place->data) {
            if (place->size != value->size) {
                // At least one word is requested, because realloc with size 0 may free the block.
                // If realloc fails, the old block is still valid and still belongs to the place.
                void* block = realloc(place->data, size_t(value->size ? value->size : 1) * 8);
                if (!block) return fail(ws, stack, freed, top, ERR_NOMEM);
                place->data = block;
            }
            if (value->data && value->cols > 0) memcpy(place->data, value->data, size_t(value->cols));
        }
        place->size = value->size;
        place->cols = value->cols;
        return 0;
    }
    const char* chars;
    uint64_t length;
    // Repeated indices all name the same element, so the last value element wins. A 1 by 2 value
    // gives last = 1 * 2 - 1 = 1, its second element.
    const uint64_t last = uint64_t(value->rows) * uint64_t(value->cols) - 1;
    if (value->rows < 1 || value->cols < 1 || !textElement(value, last, &chars, &length))
        return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const uint64_t words = valWordsFor(length);
    if (words != place->size || !place->data) {
        void* block = realloc(place->data, size_t(words ? words : 1) * 8);
        if (!block) return fail(ws, stack, freed, top, ERR_NOMEM);
        place->data = block;
        place->size = words;
    }
    // Clears the final word before the copy, so that bytes after the text in that word are zero.
    if (words) static_cast<uint64_t*>(place->data)[words - 1] = 0;
    memmove(place->data, chars, size_t(length));
    place->cols = int64_t(length);
    return 0;
}

namespace {

// Rebuilds the place's block as a whole, since a new length in one element shifts the characters
// of those behind it. It marks the replaced elements, gathers all texts in a temporary area, then
// writes fresh entries and characters. The shape stays as it was.
int32_t assignStringArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value, ValueCell* stack,
                          FreedBlockSet** freed, int32_t top) {
    const uint32_t vt = valType(value);
    if (vt != VT_STRING && vt != VT_STRARRAY) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    // A value that shares the place's block needs its own copy, because the realloc below may move
    // or shrink that block and leave the value's pointer dangling.
    if (value->data && value->data == place->data) {
        void* copy = memDup(value->data, value->size * 8);
        if (!copy) return fail(ws, stack, freed, top, ERR_NOMEM);
        value->data = copy;
        value->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
    }
    const int64_t k = ixDimensions(indexList);
    if (k == 0) return failNoDimensions(ws, stack, freed, top);
    const int64_t rows = place->rows, cols = place->cols;
    IxSelection rs, cs;
    int32_t err = 0;
    bool rowVector = false;
    if (k == 1) {
        rowVector = rows == 1;
        // One index works only on a vector. For a 1 by 4 place, rs is fixed at row 0 and the index
        // selects among the 4 columns; a 1 by 1 place is treated as a row.
        if (!rowVector && cols != 1) return fail(ws, stack, freed, top, ERR_INDEXING_MATRIX_AS_VECTOR);
        (rowVector ? rs : cs).one(0);
        err = ixSelect(ixBlock(indexList, 0), rowVector ? cols : rows, rowVector ? cs : rs);
    } else {
        err = ixSelect(ixBlock(indexList, 0), rows, rs);
        if (!err) err = ixSelect(ixBlock(indexList, 1), cols, cs);
    }
    if (err) return err == ERR_INDEX_RANGE ? fail(ws, stack, freed, top, ERR_INDEX_RANGE) : failNoDimensions(ws, stack, freed, top);
    if (valueRows(value) != rs.count()) return fail(ws, stack, freed, top, ERR_ROWS);
    if (valueCols(value) != cs.count()) return fail(ws, stack, freed, top, ERR_COLUMNS);

    // Every selected element is marked with the value element that goes there; the later one wins.
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    if (n == 0 || 2 * n > place->size) return fail(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    // -1 keeps the old element. For a 1 by 3 place whose second element is selected twice by a
    // two-element value, mark[1] becomes 0 and then 1, which ends as {-1, 1, -1}.
    std::vector<int64_t> mark(n, -1);
    int64_t e = 0;
    for (int64_t i : rs)
        for (int64_t j : cs) mark[size_t(i * cols + j)] = vt == VT_STRING ? 0 : e++;
    // The new character area, element by element in row order.
    uint64_t total = 0;
    std::vector<const char*> from(n);
    std::vector<uint64_t> lengths(n);
    for (uint64_t x = 0; x < n; ++x) {
        const bool ok = mark[x] >= 0 ? textElement(value, uint64_t(mark[x]), &from[x], &lengths[x])
                                     : textElement(place, x, &from[x], &lengths[x]);
        if (!ok) return fail(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        total += lengths[x];
    }
    // The texts need a separate buffer: the from pointers of kept elements point into the place's
    // own block, which is about to be resized and overwritten.
    char* area = static_cast<char*>(malloc(size_t(total ? total : 1)));
    if (!area) return fail(ws, stack, freed, top, ERR_NOMEM);
    uint64_t at = 0;
    for (uint64_t x = 0; x < n; ++x) {
        if (lengths[x]) memcpy(area + at, from[x], size_t(lengths[x]));
        at += lengths[x];
    }
    const uint64_t words = 2 * n + valWordsFor(total);
    void* block = realloc(place->data, size_t(words) * 8);
    if (!block) {
        free(area);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    place->data = block;
    place->size = words;
    // This must come before the entries are written. With no character words, the last word is the
    // length of the last entry, and the loop below sets it again.
    static_cast<uint64_t*>(block)[words - 1] = 0; // the padding of the last word
    StrArrayEntry* entries = valStrArrayEntries(place);
    at = 0;
    for (uint64_t x = 0; x < n; ++x) {
        // Offsets are running sums of the lengths: 2, 4 and 3 bytes give offsets 0, 2 and 6.
        entries[x].offset = at;
        entries[x].length = lengths[x];
        at += lengths[x];
    }
    if (total) memcpy(valStrArrayChars(place), area, size_t(total));
    free(area);
    return 0;
}

} // namespace

int32_t vmAssignIdxStringArray(Workspace* ws, ValueCell* place, ValueCell* indexList, ValueCell* value,
                               ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    return assignStringArray(ws, place, indexList, value, stack, freed, top);
}
