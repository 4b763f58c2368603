// The element-by-element operators + - .* ./: kind dispatch, dense conformability and result blocks.
// Not the N-d and sparse variants (ndarith.cpp, sparseelementwise.cpp) nor the kernels.
#include "operators/elementwise.h"

#include <cstdlib>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "operators/ewkernels.h"
#include "operators/ndarith.h"
#include "operators/sparseelementwise.h"

namespace {

// Applies + - .* ./ to two stack cells and leaves the result in the left one. Two scalars are
// computed in place; otherwise elementwise() turns strings into character elements (for + only),
// hands N-d and sparse operands to their own routines and passes the rest to ewDense(). That
// function classes both shapes, picks a kernel walk, finds or allocates the output block, runs
// ewRunShape() and then rewrites the left cell. Block ownership is the state to watch: a block
// that becomes the result must not be freed with its old cell.
enum ShapeClass { SC_ONE, SC_ROW, SC_COL, SC_MAT };

// The single-element test has to come first, because 1 x 1 would also pass as a row. Empty shapes
// follow the same tests: 1 x 0 is a row and 0 x 5 is a matrix.
inline ShapeClass shapeClass(int64_t r, int64_t c) {
    if (r * c == 1) return SC_ONE;
    if (r == 1) return SC_ROW;
    if (c == 1) return SC_COL;
    return SC_MAT;
}

// Division is the default arm, so an operator code other than the first three divides. A zero
// divisor is not tested and gives the IEEE infinity or NaN.
inline double scalarOp(int32_t op, double a, double b) {
    switch (op) {
    case EW_PLUS: return a + b;
    case EW_MINUS: return a - b;
    case EW_DOTMULT: return a * b;
    default: return a / b;
    }
}

// A dense operand: a matrix cell or a scalar cell read as one real element.
struct DenseView {
    double* data;
    int64_t rows;
    int64_t cols;
    bool complex;
    bool owned; // the block belongs to the cell and may be reused or freed
};

inline DenseView denseView(ValueCell* c) {
    // The view of a scalar points into the cell itself, so it is marked not owned: it must never
    // reach free(), and it must be read before the cell is rewritten.
    if (valType(c) == VT_SCALAR) return {&c->value, 1, 1, false, false};
    return {static_cast<double*>(c->data), c->rows, c->cols, valIsComplex(c), valOwnsBlock(c) && c->data};
}

int32_t opSparseCase(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    // An empty sparse left operand is reported before the right operand's kind is looked at, so
    // this error wins over a type mismatch.
    if (valIsEmpty(left)) return ERR_NOT_INITIALIZED;
    switch (valType(right)) {
    case VT_SPARSEMAT:
        if (valIsEmpty(right)) return ERR_NOT_INITIALIZED;
        return sparseSparseOp(ws, op, left, right);
    case VT_SCALAR:
        return sparseScalarOp(ws, op, left, right);
    case VT_MAT:
        return sparseDenseOp(ws, op, left, right);
    default:
        return ERR_TYPE_MISMATCH;
    }
}

int32_t elementwise(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    const bool strings = op == EW_PLUS; // only + takes strings
    if (op == EW_DOTDIV) dfDetachMetainfo(ws, right);
    const uint32_t lt = valType(left);
    if (lt == VT_SCALAR) {
        if (valType(right) == VT_SCALAR) {
            // The cell stays a scalar, so this path allocates nothing and has no block to hand
            // over.
            left->value = scalarOp(op, left->value, right->value);
            return 0;
        }
    } else {
        // This test comes before any conversion or hand-off, so an unresolved left operand is
        // reported as missing whatever the right one is.
        if (left->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
        switch (lt) {
        case VT_STRING:
            if (!strings) return ERR_TYPE_MISMATCH;
            if (valStringToCharElement(left)) return ERR_NOMEM;
            break;
        case VT_MAT:
            break;
        case VT_ARRAY:
            return arrayOp(ws, op, left, right);
        case VT_SPARSEMAT:
            return opSparseCase(ws, op, left, right);
        default:
            return ERR_TYPE_MISMATCH;
        }
    }
    switch (valType(right)) {
    case VT_MAT:
        // ewDense() frees only the data block of the right operand, so its metadata has to be
        // detached before the call.
        dfDetachMetainfo(ws, right);
        break;
    case VT_STRING:
        if (!strings) return ERR_TYPE_MISMATCH;
        if (valStringToCharElement(right)) return ERR_NOMEM;
        break;
    case VT_SCALAR:
        break;
    case VT_ARRAY:
        return arrayOp(ws, op, left, right);
    case VT_SPARSEMAT:
        if (valIsEmpty(right)) return ERR_NOT_INITIALIZED;
        // The kind is read from the cell again instead of from lt, because a string on the left
        // was converted further up and lt still says VT_STRING.
        if (valType(left) == VT_SCALAR) return scalarSparseOp(ws, op, left, right);
        if (valType(left) == VT_MAT) return denseSparseOp(ws, op, left, right);
        return ERR_TYPE_MISMATCH;
    default:
        return ERR_TYPE_MISMATCH;
    }
    return ewDense(ws, op, left, right);
}

} // namespace

// All conformability errors and the allocation failure return before the kernel runs, so on an
// error both cells still hold their operands. On success the right cell's block has been freed or
// has moved to the left cell, and the caller must not free it again.
int32_t ewDense(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    const DenseView L = denseView(left);
    const DenseView R = denseView(right);
    const ShapeClass lc = shapeClass(L.rows, L.cols);
    const ShapeClass rc = shapeClass(R.rows, R.cols);
    int32_t shape = EW_SAME;
    int32_t flag = 0;
    uint64_t a = 0, b = 0;
    int64_t rows = L.rows > R.rows ? L.rows : R.rows;
    int64_t cols = L.cols > R.cols ? L.cols : R.cols;
    // Single elements are tested before rows and columns, so they combine with any shape. Two 1 x
    // 1 operands also land here, with a = 1.
    if (lc == SC_ONE) {
        shape = EW_SCALARMAT;
        a = uint64_t(R.rows * R.cols);
        rows = R.rows;
        cols = R.cols;
    } else if (rc == SC_ONE) {
        shape = EW_MATSCALAR;
        a = uint64_t(L.rows * L.cols);
        rows = L.rows;
        cols = L.cols;
    } else if (lc == SC_ROW || lc == SC_COL) {
        const int64_t n = lc == SC_ROW ? L.cols : L.rows;
        if (rc == lc) {
            // Two rows or two columns of unequal length have their own error number; the
            // mismatches against a matrix below use ERR_NOT_CONFORMABLE.
            if ((rc == SC_ROW ? R.cols : R.rows) != n) return ERR_ARGUMENTS_NOT_CONFORMABLE;
            shape = EW_SAME;
            a = uint64_t(n);
        } else if (rc == SC_MAT) {
            if (n != (lc == SC_ROW ? R.cols : R.rows)) return ERR_NOT_CONFORMABLE;
            shape = EW_VECMAT;
            a = uint64_t(R.rows);
            b = uint64_t(R.cols);
            flag = lc == SC_ROW;
        } else if (lc == SC_ROW) { // row with a column: m x n
            shape = EW_ROWCOL;
            a = uint64_t(L.cols);
            b = uint64_t(R.rows);
        } else {
            shape = EW_COLROW;
            a = uint64_t(L.rows);
            b = uint64_t(R.cols);
        }
    } else { // left a matrix
        if (rc == SC_ROW) {
            if (R.cols != L.cols) return ERR_NOT_CONFORMABLE;
            shape = EW_MATVEC;
            flag = 1;
        } else if (rc == SC_COL) {
            if (R.rows != L.rows) return ERR_NOT_CONFORMABLE;
            shape = EW_MATVEC;
        } else {
            if (R.rows != L.rows || R.cols != L.cols) return ERR_NOT_CONFORMABLE;
            shape = EW_SAME;
            a = uint64_t(L.rows * L.cols);
        }
        if (shape == EW_MATVEC) {
            a = uint64_t(L.rows);
            b = uint64_t(L.cols);
        }
    }
    // Sizes are counted in doubles. A complex 2 x 3 result has n = 6 and w = 12, with its
    // imaginary parts starting at out + 6.
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    const bool complex = L.complex || R.complex;
    const uint64_t w = complex ? 2 * n : n;

    // A temporary operand of the result's size takes the result: each kernel reads an element
    // before it writes that position. A named variable's block is borrowed, never owned here.
    double* out = nullptr;
    const bool lFits = L.owned && left->size == w;
    const bool rFits = R.owned && right->size == w;
    // Only an operand that is read at the position being written may lend its block. A row with a
    // column rereads its elements for many positions, so it falls to the default and gets a new
    // block.
    switch (shape) {
    case EW_SCALARMAT:
    case EW_VECMAT:
        if (rFits) out = R.data;
        break;
    case EW_MATSCALAR:
    case EW_MATVEC:
        if (lFits) out = L.data;
        break;
    case EW_SAME:
        out = lFits ? L.data : rFits ? R.data : nullptr;
        break;
    default:
        break;
    }
    if (!out) {
        out = static_cast<double*>(valBlockAlloc(w * sizeof(double)));
        if (!out) return ERR_NOMEM;
    }
    const uint64_t imL = L.complex ? uint64_t(L.rows * L.cols) : 0;
    const uint64_t imR = R.complex ? uint64_t(R.rows * R.cols) : 0;
    ewRunShape(op, shape, out, n, L.data, R.data, a, b, flag, imL, imR);

    // The scalar's value has been read by the kernel at this point, so the cell can now be turned
    // into a matrix.
    if (valType(left) == VT_SCALAR) {
        left->flags = VT_MAT;
    } else {
        // Column metadata cannot cover added columns, as when a 3 x 1 left operand meets a 3 x 4
        // matrix.
        if (left->cols < cols) dfDetachMetainfo(ws, left);
        // When the left block was reused, data equals out and freeing it would destroy the result.
        // Clearing the ownership bits afterwards marks the cell as owner of out, even if it had
        // borrowed its old block.
        if (L.owned && left->data != out) free(left->data);
        left->flags &= ~VF_OWNERSHIP;
    }
    // A complex left operand still carries the flag, so it needs adding only for the right one.
    if (R.complex) left->flags |= VF_COMPLEX;
    left->data = out;
    left->size = w;
    left->rows = rows;
    left->cols = cols;
    // If the right block became the result it now belongs to the left cell and must survive.
    if (R.owned && R.data != out) free(R.data);
    return 0;
}

int32_t op_plus(Workspace* ws, ValueCell* left, ValueCell* right) { return elementwise(ws, EW_PLUS, left, right); }
int32_t op_minus(Workspace* ws, ValueCell* left, ValueCell* right) { return elementwise(ws, EW_MINUS, left, right); }
int32_t op_dotmult(Workspace* ws, ValueCell* left, ValueCell* right) {
    return elementwise(ws, EW_DOTMULT, left, right);
}
int32_t op_dotdiv(Workspace* ws, ValueCell* left, ValueCell* right) { return elementwise(ws, EW_DOTDIV, left, right); }
