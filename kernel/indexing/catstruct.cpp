// ~ and | of structure arrays: member records moved as blocks, deep-copied where an operand's
// records are not its own. Not member access or structure creation.
#include <cstring>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "values/blockalloc.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"

namespace {

// Cell sizes count 8-byte words, so a record count is multiplied by this to give the size field.
constexpr uint64_t STRUCT_MEMBER_WORDS = sizeof(StructMember) / 8;

// The cell's value carries bits here, not a number: the low word is the definition index that both
// operands must share.
uint32_t definitionIndex(const ValueCell* c) { return dblLowWord(c->value); }

// A count of zero still gets room for one record, so null can only mean failure. The cap is tested
// before the count is turned into bytes.
void* allocRecords(uint64_t n) {
    if (n > (uint64_t(1) << 50)) return nullptr;
    return valBlockAlloc(size_t(n ? n : 1) * sizeof(StructMember));
}

// The value field is left alone, so the result keeps the left's definition index. Clearing the
// ownership bits makes the cell the owner of the block, so the block's member data must already be
// its own.
void setStructResult(ValueCell* left, void* block, int64_t rows, int64_t cols, uint64_t m) {
    left->data = block;
    left->rows = rows;
    left->cols = cols;
    left->size = uint64_t(rows) * uint64_t(cols) * m * STRUCT_MEMBER_WORDS;
    left->flags = (left->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_EMPTY | VF_COMPLEX));
}

// Marks an operand whose records have gone elsewhere: with no data and the ownership bits set,
// releasing the cell later cannot free them a second time.
void consumed(ValueCell* c) {
    c->data = nullptr;
    c->flags |= VF_OWNERSHIP;
}

} // namespace

int32_t hcatStruct(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right) {
    (void)frame;
    if (definitionIndex(left) != definitionIndex(right)) return idxExit(ws, stack, freed, top + 1, ERR_STRUCTURE_ARGUMENT_MISMATCH);
    if (left->rows != right->rows) return idxExit(ws, stack, freed, top + 1, ERR_ROWS);
    const uint64_t m = structMemberCount(left);
    const uint64_t r = uint64_t(left->rows), c1 = uint64_t(left->cols), c2 = uint64_t(right->cols);
    // Both operands must own their member data before the records are moved, since the old blocks
    // are freed afterwards without a look at the members.
    if (!valOwnsBlock(left) && left->data && structValueDup(ws, left))
        return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
    if (!valOwnsBlock(right) && right->data && structValueDup(ws, right))
        return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
    auto* block = static_cast<StructMember*>(allocRecords(r * (c1 + c2) * m));
    if (!block) return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
    const auto* lp = static_cast<const StructMember*>(left->data);
    const auto* rp = static_cast<const StructMember*>(right->data);
    StructMember* dst = block;
    // Storage runs row by row, so each result row is a left run followed by a right run. With r =
    // 2, c1 = 1, c2 = 2 and m = 3, every row takes 3 records and then 6, 18 in all.
    for (uint64_t i = 0; i < r; ++i) {
        // An operand without records may have null data, which memcpy must not be given even for
        // zero bytes.
        if (c1 * m != 0) memcpy(dst, lp + i * c1 * m, c1 * m * sizeof(StructMember));
        dst += c1 * m;
        if (c2 * m != 0) memcpy(dst, rp + i * c2 * m, c2 * m * sizeof(StructMember));
        dst += c2 * m;
    }
    free(left->data); // the records have moved; their member data belong to the new block
    free(right->data);
    consumed(right);
    setStructResult(left, block, int64_t(r), int64_t(c1 + c2), m);
    return top;
}

int32_t vcatStruct(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right) {
    (void)frame;
    if (definitionIndex(left) != definitionIndex(right)) return idxExit(ws, stack, freed, top + 1, ERR_STRUCTURE_ARGUMENT_MISMATCH);
    if (left->cols != right->cols) return idxExit(ws, stack, freed, top + 1, ERR_COLUMNS);
    const uint64_t m = structMemberCount(left);
    const uint64_t c = uint64_t(left->cols), n1 = uint64_t(left->rows) * c * m, n2 = uint64_t(right->rows) * c * m;
    StructMember* block;
    if (valOwnsBlock(left)) {
        // At least one record is requested, because realloc to zero bytes may free the block and
        // return null.
        const uint64_t n = (n1 + n2) ? n1 + n2 : 1;
        block = static_cast<StructMember*>(n <= (uint64_t(1) << 50) ? realloc(left->data, size_t(n) * sizeof(StructMember))
                                                                    : nullptr);
        if (!block) return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
        // The old pointer is dead once realloc succeeds, so the cell is updated before anything
        // else can fail. Had realloc failed, the left would still hold its old block.
        left->data = block;
    } else {
        block = static_cast<StructMember*>(allocRecords(n1 + n2));
        if (!block) return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
        if (n1) memcpy(block, left->data, n1 * sizeof(StructMember));
        // The copied records still point at the original's member data until this call gives them
        // their own.
        if (structMembersDup(ws, block, n1)) {
            free(block);
            return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
        }
    }
    // Rows are contiguous, so the right simply follows the left. A 1x2 over a 2x2 with m = 3 gives
    // n1 = 6 and n2 = 12: the right starts at record 6.
    if (n2) memcpy(block + n1, right->data, n2 * sizeof(StructMember));
    if (!valOwnsBlock(right)) {
        if (structMembersDup(ws, block + n1, n2)) {
            // The left's records are in the block; keep them as the left's value for the exit.
            setStructResult(left, block, left->rows, int64_t(c), m);
            return idxExit(ws, stack, freed, top + 1, ERR_NOMEM);
        }
    } else {
        // Only the record block goes; the member data now belong to the result.
        free(right->data);
    }
    consumed(right);
    setStructResult(left, block, left->rows + right->rows, int64_t(c), m);
    return top;
}
