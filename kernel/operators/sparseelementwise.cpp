// Sparse operands of + - .* ./ : which result kind each case gives, and the named entry points.
// Not the arithmetic: sparseImageOp computes it.
#include "operators/sparseelementwise.h"

#include "core/valuecell.h"
#include "operators/ewkernels.h"
#include "operators/sparseimage.h"

namespace {

// Result kinds: .* is always sparse; ./ is sparse for a sparse dividend over a dense or scalar
// divisor; + and - are sparse only between two sparse operands.
bool sparseResult(int32_t op, bool lSparse, bool rSparse) {
    switch (op) {
    case EW_DOTMULT: return true;
    case EW_DOTDIV: return lSparse && !rSparse;
    default: return lSparse && rSparse;
    }
}

int32_t run(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    return sparseImageOp(ws, op, left, right,
                         sparseResult(op, valType(left) == VT_SPARSEMAT, valType(right) == VT_SPARSEMAT));
}

} // namespace

int32_t sparseSparseOp(Workspace* ws, int32_t op, ValueCell* l, ValueCell* r) { return run(ws, op, l, r); }
int32_t sparseScalarOp(Workspace* ws, int32_t op, ValueCell* l, ValueCell* r) { return run(ws, op, l, r); }
int32_t sparseDenseOp(Workspace* ws, int32_t op, ValueCell* l, ValueCell* r) { return run(ws, op, l, r); }
int32_t scalarSparseOp(Workspace* ws, int32_t op, ValueCell* l, ValueCell* r) { return run(ws, op, l, r); }
int32_t denseSparseOp(Workspace* ws, int32_t op, ValueCell* l, ValueCell* r) { return run(ws, op, l, r); }

int32_t plusDenseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_PLUS, l, r); }
int32_t plusSparseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_PLUS, l, r); }
int32_t plusSparseDense(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_PLUS, l, r); }
int32_t minusDenseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_MINUS, l, r); }
int32_t minusSparseDense(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_MINUS, l, r); }
int32_t minusSparseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_MINUS, l, r); }
int32_t dotMultDenseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTMULT, l, r); }
int32_t dotMultSparseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTMULT, l, r); }
int32_t dotMultSparseDense(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTMULT, l, r); }
int32_t dotDivDenseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTDIV, l, r); }
int32_t dotDivSparseSparse(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTDIV, l, r); }
int32_t dotDivSparseDense(Workspace* ws, ValueCell* l, ValueCell* r) { return run(ws, EW_DOTDIV, l, r); }

int32_t sparseTimesScalar(ValueCell* l, ValueCell* r) { return run(nullptr, EW_DOTMULT, l, r); }
int32_t sparseDivScalar(ValueCell* l, ValueCell* r) { return run(nullptr, EW_DOTDIV, l, r); }
