// The two-operand concatenation operators ~ and |: operand preparation, the dense joins with their
// column metadata, and the dispatch to the structure and sparse joins. Not the chained forms.
#include <cstring>

#include "core/messages.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "indexing/catops.h"
#include "indexing/idxcommon.h"

namespace {

// Scalars become 1x1 matrices, strings character elements; 0 or 30.
int32_t prepareOperand(ValueCell* c) {
    // Converts in place, so that pairwise has just matrices, structures and sparse matrices to
    // tell apart; other types pass through unchanged.
    switch (valType(c)) {
    case VT_SCALAR: return valScalarToMatrix(c) ? ERR_NOMEM : 0;
    case VT_STRING: return valStringToCharElement(c) ? ERR_NOMEM : 0;
    default: return 0;
    }
}

// A cell can have the matrix type and still hold no usable block, so the type test alone is not
// enough.
bool isMatrixOperand(const ValueCell* c) { return valType(c) == VT_MAT && c->data && !idxIsRefCell(c); }

// The consumed right operand no longer owns anything.
void markConsumed(ValueCell* c) {
    // Also drops VF_METADATA, so that later cleanup does not act on a metainfo this cell has given
    // up. Call it after the block was released or handed over, since the pointer is lost here.
    c->data = nullptr;
    c->flags = (c->flags & ~VF_METADATA) | VF_OWNERSHIP;
}

// The left (empty) takes the right operand's value; the right's column metadata is not carried.
void takeRight(Workspace* ws, ValueCell* left, ValueCell* right) {
    // Metadata goes first, while the flags and the value of the cell still describe it.
    dfDetachMetainfo(ws, left);
    valRelease(ws, left);
    dfDetachMetainfo(ws, right);
    // The ownership bits travel with the pointer: if the right only shared its block, the left now
    // shares it too and will not free it.
    const uint32_t carried = VF_COMPLEX | VF_EMPTY | VF_OWNERSHIP | VF_DEPTH_MASK;
    left->flags = (left->flags & ~(carried | VF_METADATA)) | (right->flags & carried);
    left->data = right->data;
    left->size = right->size;
    left->rows = right->rows;
    left->cols = right->cols;
    markConsumed(right);
}

// Column ids of an operand with metadata into ids; 117 (reported) when its metainfo is missing.
int32_t operandColumnIds(Workspace* ws, const ValueCell* c, uint32_t* ids) {
    // Leaves ids untouched, so joinedMetainfo depends on new metainfo ids starting at 0 to give
    // these columns generic names.
    if (!(c->flags & VF_METADATA)) return 0;
    const ColumnMetainfo* mi = dfFindMetainfo(ws, uint32_t(c->value));
    if (!mi) {
        reportErrorf(ws, "concatenation: internal error. symbol marked as having metadata but none found.");
        return ERR_INVALID_ARG;
    }
    // Columns beyond those the metainfo knows get 0 and so a generic name.
    for (int64_t k = 0; k < c->cols; ++k) ids[k] = k < mi->columnCount && mi->columnIds ? mi->columnIds[k] : 0;
    return 0;
}

// The metainfo of a horizontal join: the left's columns, then the right's; generic names elsewhere.
int32_t joinedMetainfo(Workspace* ws, const ValueCell* left, const ValueCell* right, uint32_t* id) {
    const int64_t c1 = left->cols, c2 = right->cols;
    ColumnMetainfo* mi = dfNewMetainfo(ws, c1 + c2);
    if (!mi) return ERR_NOMEM;
    int32_t e = operandColumnIds(ws, left, mi->columnIds);
    // The right's ids start after the left's columns: with 2 and 3 columns they fill places 2 to
    // 4.
    if (!e) e = operandColumnIds(ws, right, mi->columnIds + c1);
    for (int64_t k = 0; !e && k < c1 + c2; ++k) {
        if (mi->columnIds[k]) dfRegisterColumnMeta(ws, mi, k);
        else if (dfSetGenericColumnName(ws, mi, k)) e = ERR_NOMEM;
    }
    // Covers a missing metainfo as well as lack of memory; the half-filled metainfo is dropped and
    // the operands are unchanged.
    if (e) {
        dfFreeMetainfo(ws, mi);
        return e;
    }
    *id = mi->id;
    return 0;
}

// Builds the result in a new block and releases the operands only once it is complete, so an error
// returns with both still valid.
int32_t denseHcat(Workspace* ws, ValueCell* left, ValueCell* right) {
    // Empty operands are handled before the row check, because their stored 1x1 shape would
    // otherwise cause a false mismatch.
    if (valIsEmpty(left)) {
        takeRight(ws, left, right);
        return 0;
    }
    if (valIsEmpty(right)) {
        valRelease(ws, right);
        return 0;
    }
    if (left->rows != right->rows) return ERR_ROWS;
    const uint64_t r = uint64_t(left->rows), c1 = uint64_t(left->cols), c2 = uint64_t(right->cols);
    const bool lc = valIsComplex(left), rc = valIsComplex(right), cplx = lc || rc;
    const uint64_t n = r * (c1 + c2);
    auto* out = static_cast<double*>(idxAllocWords(n * (cplx ? 2 : 1)));
    if (!out) return ERR_NOMEM;
    uint32_t newId = 0;
    const bool meta = ((left->flags | right->flags) & VF_METADATA) != 0;
    // Built while both cells still have their ids; one operand with metadata is enough for the
    // whole result to get it.
    if (meta) {
        if (int32_t e = joinedMetainfo(ws, left, right, &newId)) {
            free(out);
            return e;
        }
    }
    const auto* ld = static_cast<const double*>(left->data);
    const auto* rd = static_cast<const double*>(right->data);
    // Part 0 is the real half and part 1 the imaginary half. A null source stands for a real
    // operand in the second pass, whose share is filled with zeros.
    for (int part = 0; part < (cplx ? 2 : 1); ++part) {
        double* dst = out + part * n;
        const double* lp = part == 0 ? ld : (lc ? ld + r * c1 : nullptr);
        const double* rp = part == 0 ? rd : (rc ? rd + r * c2 : nullptr);
        // dst runs straight through the result. With 2 rows, 1 left and 2 right columns the order
        // is L0 R0 R1 L1 R2 R3.
        for (uint64_t i = 0; i < r; ++i) {
            if (lp) memcpy(dst, lp + i * c1, c1 * 8);
            else memset(dst, 0, c1 * 8);
            dst += c1;
            if (rp) memcpy(dst, rp + i * c2, c2 * 8);
            else memset(dst, 0, c2 * 8);
            dst += c2;
        }
    }
    // Both metainfos are let go before the flags and the value that refer to them are overwritten
    // below.
    dfDetachMetainfo(ws, left);
    dfDetachMetainfo(ws, right);
    if (valOwnsBlock(left)) free(left->data);
    valRelease(ws, right);
    markConsumed(right);
    left->data = out;
    left->cols = int64_t(c1 + c2);
    left->size = n * (cplx ? 2 : 1);
    left->flags = (left->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX | VF_METADATA)) |
                  (cplx ? VF_COMPLEX : 0) | (meta ? VF_METADATA : 0);
    // The value field carries the id only while VF_METADATA is set, so it is left alone otherwise.
    if (meta) left->value = double(newId);
    return 0;
}

// Appends the right's rows to the left's block. The number of columns does not change, so the
// left's column metadata stays valid and its flag is kept.
int32_t denseVcat(Workspace* ws, ValueCell* left, ValueCell* right) {
    if (valIsEmpty(left)) {
        takeRight(ws, left, right);
        return 0;
    }
    if (valIsEmpty(right)) {
        valRelease(ws, right);
        return 0;
    }
    if (left->cols != right->cols) return ERR_COLUMNS;
    const uint64_t c = uint64_t(left->cols), r1 = uint64_t(left->rows), r2 = uint64_t(right->rows);
    const bool lc = valIsComplex(left), rc = valIsComplex(right), cplx = lc || rc;
    const uint64_t n1 = r1 * c, n2 = r2 * c, n = n1 + n2;
    const uint64_t words = n * (cplx ? 2 : 1);
    double* out;
    if (valOwnsBlock(left)) { // grown in place: a loop appending rows does not copy them each time
        // The bound keeps words * 8 within 64 bits. When realloc fails, the old block is still
        // valid and still belongs to left.
        out = static_cast<double*>(words <= (uint64_t(1) << 56) ? realloc(left->data, words * 8) : nullptr);
        if (!out) return ERR_NOMEM;
        // Stored at once, because the old pointer may be dead after realloc.
        left->data = out;
        // The left's imaginary half must move up before the right's real part is written over its
        // old place. With n1 = 4 and n2 = 2 it goes from words 4-7 to 6-9; the ranges overlap,
        // hence memmove.
        if (lc) memmove(out + n, out + n1, n1 * 8);
    } else {
        // A shared block must not be grown or changed, so the left is copied into a new one.
        out = static_cast<double*>(idxAllocWords(words));
        if (!out) return ERR_NOMEM;
        memcpy(out, left->data, n1 * 8);
        if (lc) memcpy(out + n, static_cast<const double*>(left->data) + n1, n1 * 8);
    }
    const auto* rd = static_cast<const double*>(right->data);
    memcpy(out + n1, rd, n2 * 8);
    // The imaginary half starts at n, with the left's n1 values first and the right's n2 after
    // them; a real operand's share is zeroed.
    if (cplx) {
        if (!lc) memset(out + n, 0, n1 * 8);
        if (rc) memcpy(out + n + n1, rd + n2, n2 * 8);
        else memset(out + n + n1, 0, n2 * 8);
    }
    valRelease(ws, right); // its column metadata is released, not merged
    markConsumed(right);
    left->data = out;
    left->rows = int64_t(r1 + r2);
    left->size = words;
    left->flags = (left->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_COMPLEX)) | (cplx ? VF_COMPLEX : 0);
    return 0;
}

// Prepares both cells in place, then picks the join by their types. The right cell is the top one,
// and the result replaces the left.
int32_t pairwise(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                 bool horizontal) {
    if (top < idxBase(frame) + 2) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* left = &stack[top - 1];
    ValueCell* right = &stack[top];
    if (valType(left) != VT_SCALAR && idxIsTarget(left)) return idxExit(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t e = prepareOperand(left)) return idxExit(ws, stack, freed, top, e);
    if (int32_t e = prepareOperand(right)) return idxExit(ws, stack, freed, top, e);
    const uint32_t lt = valType(left), rt = valType(right);
    // Stays in force when no branch below matches, which is how mixed kinds such as sparse with
    // dense are refused.
    int32_t e = ERR_ARG_TYPE;
    if (lt == VT_MAT && rt == VT_MAT) {
        if (!isMatrixOperand(left) || !isMatrixOperand(right)) return idxExit(ws, stack, freed, top, ERR_ARG_TYPE);
        e = horizontal ? denseHcat(ws, left, right) : denseVcat(ws, left, right);
    } else if (lt == VT_OSTRUCT && rt == VT_OSTRUCT) {
        // The structure and sparse joins take the new top and go through the error exit
        // themselves, so their value is returned as it is.
        return horizontal ? hcatStruct(ws, stack, freed, frame, top - 1, left, right)
                          : vcatStruct(ws, stack, freed, frame, top - 1, left, right);
    } else if (lt == VT_SPARSEMAT && rt == VT_SPARSEMAT) {
        return horizontal ? hcatSparse(ws, stack, freed, frame, top - 1, left, right)
                          : vcatSparse(ws, stack, freed, frame, top - 1, left, right);
    }
    if (e) return idxExit(ws, stack, freed, top, e);
    return top - 1;
}

} // namespace

int32_t op_hcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return pairwise(ws, stack, freed, frame, top, true);
}

int32_t op_vcat(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top) {
    return pairwise(ws, stack, freed, frame, top, false);
}
