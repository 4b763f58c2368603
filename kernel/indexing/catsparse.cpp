// ~ and | of sparse matrices: empty operands, the real and complex joins through the sparse library,
// a real operand made complex when joined with a complex one. Not dense joins.
#include <cstring>

#include "indexing/catops.h"
#include "indexing/idxcommon.h"
#include "sparselib/sparsecopy.h"
#include "sparselib/sparsematrix.h"
#include "core/valsparse.h"

namespace {

// Joins two sparse matrices into the left cell, side by side or one below the other, and consumes
// the right one. Both operators and both chained forms end in catSparseJoin: hcatSparse and
// vcatSparse add the stack handling of the pairwise operators, while the chained forms call the
// join step repeatedly. The result is built as a separate matrix, and the operands are released
// only after the library has reported success.
void consumed(ValueCell* c) {
    c->data = nullptr;
    c->flags |= VF_OWNERSHIP;
}

// A shared block is left to its owner; the cell is marked consumed in either case.
void freeIfOwned(ValueCell* c) {
    if (valOwnsBlock(c) && c->data) valFreeSparse(c);
    consumed(c);
}

} // namespace

// Returns 0 or an error number and leaves the error exit to its callers. On success left owns its
// block, if it has one.
int32_t catSparseJoin(Workspace* ws, ValueCell* left, ValueCell* right, bool horizontal) {
    (void)ws;
    const bool le = valIsEmpty(left) || !left->data, re = valIsEmpty(right) || !right->data;
    if (le && !re) {
        // The pointer is cleared right after the free, so that a failing copy below does not leave
        // left with a dead block.
        if (valOwnsBlock(left) && left->data) valFreeSparse(left);
        left->data = nullptr;
        // A shared right is copied first, so that the cell assignment hands over a block of its
        // own.
        if (!valOwnsBlock(right) && valCopySparse(right)) return ERR_NOMEM;
        *left = *right;
        consumed(right);
        return 0;
    }
    if (le) { // both empty
        // An empty value still has a small block; a shared one is duplicated so that the result
        // does not depend on its owner.
        if (!valOwnsBlock(left) && left->data) {
            void* copy = memDup(left->data, 8);
            if (!copy) return ERR_NOMEM;
            left->data = copy;
            left->flags &= ~(VF_OWNERSHIP | VF_DEPTH_MASK);
        }
        freeIfOwned(right);
        return 0;
    }
    if (re) {
        if (!valOwnsBlock(left) && valCopySparse(left)) return ERR_NOMEM;
        freeIfOwned(right);
        return 0;
    }
    const auto* a = static_cast<const SparseMatrix*>(left->data);
    const auto* b = static_cast<const SparseMatrix*>(right->data);
    // Checked only for operands with content: ~ needs equal rows and | equal columns. 3x4 ~ 3x2
    // then gives 3x6.
    if (horizontal ? a->rows != b->rows : a->cols != b->cols) return horizontal ? ERR_ROWS : ERR_COLUMNS;
    const uint64_t rows = horizontal ? a->rows : a->rows + b->rows;
    const uint64_t cols = horizontal ? a->cols + b->cols : a->cols;
    const bool ac = valIsComplex(left), bc = valIsComplex(right), cplx = ac || bc;
    SparseMatrix* tmp = nullptr; // the real operand's complex copy
    // Exactly one side is complex. Its real partner is converted into a temporary, and only the
    // local pointer is switched to it; the cell keeps the original until the join has succeeded.
    if (cplx && !(ac && bc)) {
        if (int32_t e = sparseToComplex(const_cast<SparseMatrix*>(ac ? b : a), &tmp)) return e;
        (ac ? b : a) = tmp;
    }
    SparseMatrix* out = cplx ? sparseNewComplex(rows, cols) : sparseNewReal(rows, cols);
    if (!out) {
        if (tmp) sparseFree(tmp);
        return ERR_NOMEM;
    }
    SparseStatus st;
    if (cplx) {
        st = horizontal ? sparseHCatComplex(SPARSE_OP_NONE, 1, 0, a, SPARSE_OP_NONE, 1, 0, b, out)
                        : sparseVCatComplex(SPARSE_OP_NONE, 1, 0, a, SPARSE_OP_NONE, 1, 0, b, out);
    } else {
        st = horizontal ? sparseHCat(a, b, out) : sparseVCat(a, b, out);
    }
    // Freed before the status is looked at, so success and failure both release it.
    if (tmp) sparseFree(tmp);
    if (st == SPARSE_OK && sparseGetState(out) != SPARSE_STATE_FINAL) st = sparseFinalize(out); // vcat copies the state
    if (st != SPARSE_OK) {
        sparseFree(out);
        return sparseStatusToError(uint32_t(st));
    }
    // Not earlier, since a and b may point into these very blocks during the join.
    freeIfOwned(right);
    if (valOwnsBlock(left)) valFreeSparse(left);
    left->data = out;
    left->rows = int64_t(rows);
    left->cols = int64_t(cols);
    left->size = SPARSE_MATRIX_WORDS;
    // The result is a new block that left owns, and it is complex if either operand was.
    left->flags = (left->flags & ~(VF_OWNERSHIP | VF_DEPTH_MASK | VF_EMPTY | VF_COMPLEX)) | (cplx ? VF_COMPLEX : 0);
    return 0;
}

int32_t chainedHcatSparseStep(Workspace* ws, ValueCell* left, ValueCell* right) {
    return catSparseJoin(ws, left, right, true);
}

// Here top is already the result's place. On error top + 1 is passed, so that the exit covers the
// right operand again.
int32_t hcatSparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right) {
    (void)frame;
    if (int32_t e = catSparseJoin(ws, left, right, true)) return idxExit(ws, stack, freed, top + 1, e);
    return top;
}

// The | counterpart of hcatSparse, with the same convention for top.
int32_t vcatSparse(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, const CallFrame* frame, int32_t top,
                   ValueCell* left, ValueCell* right) {
    (void)frame;
    if (int32_t e = catSparseJoin(ws, left, right, false)) return idxExit(ws, stack, freed, top + 1, e);
    return top;
}
