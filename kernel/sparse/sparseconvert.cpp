// The built-ins that read sparse matrices: sptodense, spdensesubmat, spsubmat, spgetnze, spnumnze.
// Not the constructors (sparseconstruct.cpp).
#include <cstdlib>

#include "values/valuecell.h"
#include "core/valsparse.h"
#include "state/workspace.h"
#include "sparse/sparseargs.h"
#include "sparse/sparsebuiltins.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsetriplets.h"

namespace {

// A block of n doubles (at least one), or null when n overflows or memory runs out.
double* allocDoubles(uint64_t n) {
    if (n > SIZE_MAX / sizeof(double)) return nullptr;
    // At least one double is requested because malloc(0) may return null, and the callers take
    // null to mean that memory ran out.
    return static_cast<double*>(std::malloc(n ? size_t(n) * sizeof(double) : sizeof(double)));
}

// Stores a * b and returns true, or returns false with out untouched when the product needs more
// than 64 bits. The factors are passed by value, so a caller may feed a result back in: 3 x 4
// complex elements give 12, then 24 doubles.
bool mulFits(uint64_t a, uint64_t b, uint64_t* out) {
    if (a != 0 && b > UINT64_MAX / a) return false;
    *out = a * b;
    return true;
}

// An index list argument: a column (or, when rowAllowed, a row) of positions; one 0 means all.
struct IndexList {
    const double* data = nullptr; // null: all
    uint64_t count = 0;
};

// Returns an error number or 0. For "all" it leaves out as it was, so the caller must pass a fresh
// IndexList. Otherwise out points into the cell's own block, which must stay alive until the list
// has been used. Positions are not range-checked here.
int32_t readList(const ValueCell* cell, bool rowAllowed, IndexList* out) {
    bool column = cell->cols == 1;
    bool row = cell->rows == 1;
    if (!column && !(rowAllowed && row)) return ERR_NOT_COLUMN;
    const double* d = static_cast<const double*>(cell->data);
    uint64_t n = uint64_t(cell->rows) * uint64_t(cell->cols);
    // Only a lone 0 selects everything; a 0 inside a longer list is passed on as a position.
    if (n == 1 && d[0] == 0.0) return 0; // all
    out->data = d;
    out->count = n;
    return 0;
}

// Dense image of x (whole or selected) as the result; lists null for the whole matrix.
int32_t denseResult(const SparseCall& call, SparseMatrix* x, const IndexList& rl, const IndexList& cl) {
    uint64_t R = rl.data ? rl.count : x->rows;
    uint64_t C = cl.data ? cl.count : x->cols;
    bool complex = sparseIsComplex(x);
    uint64_t n;
    // n ends up counting doubles, not elements, since a complex result takes two for each element.
    if (!mulFits(R, C, &n) || !mulFits(n, complex ? 2 : 1, &n)) return builtinFail(call, ERR_NOMEM);
    double* buf = allocDoubles(n);
    if (!buf) return builtinFail(call, ERR_NOMEM);
    SparseStatus st = complex ? sparseToDenseComplex(x, SPARSE_BASE_ONE, rl.data, rl.count, cl.data, cl.count, buf)
                              : sparseToDense(x, SPARSE_BASE_ONE, rl.data, rl.count, cl.data, cl.count, buf);
    // The arguments are still untouched here, so only the buffer has to go before the error exit.
    if (st) {
        std::free(buf);
        return spFailStatus(call, st);
    }
    if (n == 0) { // a matrix without elements reads as the empty matrix
        // Even for n = 0 allocDoubles returned a real block of one double.
        std::free(buf);
        spReleaseArguments(call);
        if (valSetEmptyMatrix(call.arg(1))) return builtinFail(call, ERR_NOMEM);
        return call.firstIndex();
    }
    // The block is handed over to the result here, which is why this path does not free it.
    spStoreDense(call, buf, R, C, complex);
    return call.firstIndex();
}

// The shared checks of the two submatrix built-ins; the caller passes a nonzero result to
// builtinFail. Both index arguments go through spToMatrix first, because readList reads their
// rows, cols and data. The row list may lie either way, while colRowAllowed decides this for the
// column list.
int32_t checkSubmatArgs(const SparseCall& call, bool colRowAllowed, IndexList* rl, IndexList* cl) {
    if (int32_t e = builtinCheckCount(call)) return e;
    if (int32_t e = spCheckSparse(call.arg(1), false)) return e;
    if (int32_t e = spToMatrix(call.arg(2))) return e;
    if (int32_t e = spToMatrix(call.arg(3))) return e;
    if (int32_t e = spCheckEmptySparse(call.arg(1))) return e;
    if (int32_t e = readList(call.arg(2), true, rl)) return e;
    return readList(call.arg(3), colRowAllowed, cl);
}

// Frees the argument's matrix unless another holder owns it.
void releaseSparseArg(ValueCell* cell) {
    // The cell keeps its old pointer and flags, so callers read what they need from the matrix
    // beforehand and overwrite the cell afterwards.
    if (valOwnsBlock(cell)) valFreeSparse(cell);
}

} // namespace

int32_t intr_sptodense(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    if (int32_t e = spCheckSparse(call.arg(1), false)) return builtinFail(call, e);
    if (int32_t e = spCheckEmptySparse(call.arg(1))) return builtinFail(call, e);
    // Two default lists have null data, so the result takes its size from the matrix itself.
    return denseResult(call, spMatrixOf(call.arg(1)), IndexList{}, IndexList{});
}

int32_t intr_spdensesubmat(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                           int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 3)};
    IndexList rl, cl;
    if (int32_t e = checkSubmatArgs(call, true, &rl, &cl)) return builtinFail(call, e);
    return denseResult(call, spMatrixOf(call.arg(1)), rl, cl);
}

int32_t intr_spsubmat(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 3)};
    IndexList rl, cl;
    // Unlike in spdensesubmat, the column list must be a column here: a 1 x 3 list fails with
    // ERR_NOT_COLUMN, though the same shape passes as the row list.
    if (int32_t e = checkSubmatArgs(call, false, &rl, &cl)) return builtinFail(call, e);
    SparseMatrix* x = spMatrixOf(call.arg(1));
    bool complex = sparseIsComplex(x);
    uint64_t R = rl.data ? rl.count : x->rows;
    uint64_t C = cl.data ? cl.count : x->cols;
    SparseMatrix* t = complex ? sparseNewComplex(R, C) : sparseNewReal(R, C);
    if (!t) return builtinFail(call, ERR_NOMEM);
    SparseStatus st = complex ? sparseExtractComplex(x, SPARSE_BASE_ONE, rl.data, rl.count, cl.data, cl.count, t)
                              : sparseExtract(x, SPARSE_BASE_ONE, rl.data, rl.count, cl.data, cl.count, t);
    // Finalizing runs only after a successful extraction, and a failure of either step reaches the
    // same cleanup. No cell holds t yet, so it must be freed there.
    if (!st) st = sparseFinalize(t);
    if (st) {
        sparseFree(t);
        return spFailStatus(call, st);
    }
    spStoreSparse(call, t, complex ? VF_COMPLEX : 0);
    return call.firstIndex();
}

int32_t intr_spgetnze(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)};
    // The results fill cells top to top + 2, so the last one must lie inside the stack: with
    // stackSize 10, top 7 passes and top 8 fails.
    if (!ws || top + 2 >= ws->stackSize) return builtinFail(call, ERR_STACK_DEEP);
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* xc = call.arg(1);
    if (int32_t e = spCheckSparse(xc, true)) return builtinFail(call, e);
    if (int32_t e = spCheckEmptySparse(xc)) return builtinFail(call, e);
    SparseMatrix* x = spMatrixOf(xc);
    bool complex = sparseIsComplex(x);
    uint64_t n = sparseGetProperty(x, SPARSE_PROP_NNZ);
    // Without nonzeros there are no triplets to return, so each of the three results is a scalar
    // missing value.
    if (n == 0) {
        releaseSparseArg(xc);
        for (int32_t k = 0; k < 3; ++k) valSetScalar(&stack[top + k], missingValue());
        return top + 2;
    }
    uint64_t valueCount;
    if (!mulFits(n, complex ? 2 : 1, &valueCount)) return builtinFail(call, ERR_NOMEM);
    double* values = allocDoubles(valueCount);
    double* rows = allocDoubles(n);
    double* cols = allocDoubles(n);
    SparseStatus st = 0;
    // When a block is missing the library is not called and st stays 0, which lets the cleanup
    // below tell a memory failure from a library status.
    if (values && rows && cols)
        st = complex ? sparseGetTripletsComplex(x, SPARSE_BASE_ONE, n, values, rows, cols)
                     : sparseGetTriplets(x, SPARSE_BASE_ONE, values, rows, cols);
    if (!values || !rows || !cols || st) {
        std::free(values);
        std::free(rows);
        std::free(cols);
        return st ? spFailStatus(call, st) : builtinFail(call, ERR_NOMEM);
    }
    // The first result overwrites the argument's cell, so the matrix is released before the loop,
    // but only after its triplets were copied out.
    releaseSparseArg(xc);
    double* blocks[3] = {values, rows, cols};
    for (int32_t k = 0; k < 3; ++k) {
        ValueCell* c = &stack[top + k];
        bool cplx = k == 0 && complex;
        c->rows = int64_t(n);
        c->cols = 1;
        // The size counts doubles: five complex nonzeros give 10 for the values but 5 each for the
        // rows and columns, which stay real.
        c->size = cplx ? 2 * n : n;
        c->data = blocks[k];
        c->flags = VT_MAT | (cplx ? VF_COMPLEX : 0);
    }
    return top + 2;
}

int32_t intr_spnumnze(Workspace* ws, ExecState* es, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    SparseCall call{builtinCallOf(ws, es, stack, freed, frame, top, 0, 1)};
    if (int32_t e = builtinCheckCount(call)) return builtinFail(call, e);
    ValueCell* xc = call.arg(1);
    if (int32_t e = spCheckSparse(xc, true)) return builtinFail(call, e);
    if (int32_t e = spCheckEmptySparse(xc)) return builtinFail(call, e);
    // The count has to be read before the release below, which may free the matrix.
    double count = double(sparseGetProperty(spMatrixOf(xc), SPARSE_PROP_NNZ));
    releaseSparseArg(xc);
    // The count replaces the argument in its own cell, so top is returned unchanged.
    valSetScalar(xc, count);
    return top;
}
