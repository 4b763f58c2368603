// The transpose operators ' (conjugating) and .' on matrices, string arrays and sparse matrices.
// Not the transposed product x'y (xprimey.cpp).
#include "operators/transpose.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "values/dfmeta.h"
#include "numeric/dense/densehelpers.h"
#include "operators/elementwise.h"
#include "operators/opcommon.h"
#include "operators/stackops.h"
#include "sparselib/sparsecopy.h"
#include "sparselib/sparsematrix.h"

// Builds the transpose in a new matrix and swaps it in after success, so an error leaves the cell
// as it was. conj matters only for complex data.
int32_t sparseTransposeCell(ValueCell* c, int32_t conj) {
    const SparseMatrix* src = static_cast<const SparseMatrix*>(c->data);
    const bool complex = valIsComplex(c);
    SparseMatrix* t = complex ? sparseNewComplex(src->rows, src->cols) : sparseNewReal(src->rows, src->cols);
    if (!t) return ERR_NOMEM;
    SparseStatus st = complex ? sparseTransposeIntoComplex(conj ? SPARSE_OP_CONJ_TRANS : SPARSE_OP_TRANS, src, t)
                              : sparseTransposeInto(SPARSE_OP_TRANS, src, t);
    if (!st && sparseGetState(t) != SPARSE_STATE_FINAL) st = sparseFinalize(t);
    if (st) {
        sparseFree(t);
        return sparseStatusToError(uint32_t(st));
    }
    if (valOwnsBlock(c)) valFreeSparse(c);
    c->data = t;
    // The cleared flag marks the new matrix as this cell's own, whatever held for the old one.
    c->flags &= ~VF_OWNERSHIP;
    // The dimensions are swapped here, so transposeOp must return straight after this call; its
    // common swap would undo this one.
    const int64_t r = c->rows;
    c->rows = c->cols;
    c->cols = r;
    return 0;
}

namespace {

// The {offset, length} entries transposed, then the characters rewritten in the new order.
int32_t transposeStrArray(ValueCell* c) {
    // Works in a new block of the same size, because the old characters are still being read while
    // the new ones are written.
    const uint64_t rows = uint64_t(c->rows), cols = uint64_t(c->cols), n = rows * cols;
    const StrArrayEntry* old = valStrArrayEntries(c);
    const char* chars = valStrArrayChars(c);
    void* block = valBlockAlloc(c->size * sizeof(double));
    if (!block) return ERR_NOMEM;
    StrArrayEntry* e = static_cast<StrArrayEntry*>(block);
    matTransposeCopyComplex(old, rows, cols, e);
    char* out = static_cast<char*>(block) + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0;
    // Each entry's offset still refers to the old characters until its text is copied, so the copy
    // has to come before the update. Lengths 2, 3 and 1 end up with offsets 0, 2 and 5.
    for (uint64_t k = 0; k < n; ++k) {
        memcpy(out + at, chars + e[k].offset, e[k].length);
        e[k].offset = at;
        at += e[k].length;
    }
    const uint64_t used = STRARRAY_ENTRY_BYTES * n + at;
    // Clears the tail, so no uninitialised bytes remain in the block.
    if (used < c->size * 8) memset(out + at, 0, c->size * 8 - used);
    if (valOwnsBlock(c)) free(c->data);
    c->data = block;
    c->flags &= ~VF_OWNERSHIP;
    return 0;
}

// Changes only the data; the caller swaps rows and cols. A row or column has the same element
// order either way, so its block is moved only when both extents exceed 1.
int32_t transposeDense(Workspace* ws, ValueCell* c, bool conj) {
    const uint64_t rows = uint64_t(c->rows), cols = uint64_t(c->cols), n = rows * cols;
    dfDetachMetainfo(ws, c); // the columns are no longer the dataframe's
    if (rows > 1 && cols > 1) {
        const bool cx = valIsComplex(c);
        double* block = static_cast<double*>(valBlockAlloc(c->size * sizeof(double)));
        if (!block) return ERR_NOMEM;
        const double* src = static_cast<const double*>(c->data);
        matTransposeCopy(src, rows, cols, block);
        if (cx) {
            // The real and imaginary parts are separate blocks of n doubles, each transposed by
            // itself; conjugation then touches just the second.
            matTransposeCopy(src + n, rows, cols, block + n);
            if (conj) vecNegateNonzero(block + n, int64_t(n));
        }
        if (valOwnsBlock(c)) free(c->data);
        c->data = block;
        c->flags &= ~VF_OWNERSHIP;
    } else if (conj && valIsComplex(c)) {
        // The negation below works in place, so the cell must first have a block of its own.
        // c->data is read again afterwards because this call may replace it.
        if (opMakeOwned(c)) return ERR_NOMEM;
        vecNegateNonzero(static_cast<double*>(c->data) + n, int64_t(n));
    }
    return 0;
}

// Returns top on success, as the result takes the operand's slot, and otherwise what
// StackWhackError gives.
int32_t transposeOp(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool conj) {
    // The operand has to lie above the frame's base: top equal to frame->top means there is none.
    if (top < frame->top + 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) return top;
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t err = 0;
    switch (t) {
    case VT_STRING:
        return top;
    case VT_MAT:
        err = transposeDense(ws, c, conj);
        break;
    case VT_STRARRAY:
        // A single row or column of strings needs no rewriting, just the swap below.
        if (c->rows > 1 && c->cols > 1) err = transposeStrArray(c);
        break;
    case VT_SPARSEMAT:
        if (valIsEmpty(c)) return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
        err = sparseTransposeCell(c, conj);
        return err ? StackWhackError(ws, stack, freed, top, err) : top;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (err) return StackWhackError(ws, stack, freed, top, err);
    // Reached by dense matrices and string arrays only: a 3 x 2 cell becomes 2 x 3.
    const int64_t r = c->rows;
    c->rows = c->cols;
    c->cols = r;
    return top;
}

} // namespace

// Conjugates, which makes a difference for complex operands only; real data gives the same result
// as the plain transpose.
int32_t op_transpose(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    return transposeOp(ws, stack, freed, frame, top, true);
}

int32_t op_dottranspose(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    return transposeOp(ws, stack, freed, frame, top, false);
}
