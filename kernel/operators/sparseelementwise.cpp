// Sparse operands of + - .* ./ : result kind, one number kind for both operands, conformability, result
// storage and release; the arithmetic is the sparse library's element-wise wrappers. Not the element walks.
#include "operators/sparseelementwise.h"

#include <cmath>
#include <cstdlib>

#include "values/blockalloc.h"
#include "values/valuecell.h"
#include "core/valsparse.h"
#include "values/dfmeta.h"
#include "operators/elementwise.h"
#include "operators/ewkernels.h"
#include "sparselib/sparseelementwise.h"
#include "sparselib/sparseelemops.h"
#include "sparselib/sparsematrix.h"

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

// One operand as the library takes it: a sparse matrix, or dense data (a scalar cell is a 1 x 1 block).
// A real operand meeting a complex one gets zero imaginary parts or a complex copy, released with it.
struct Operand {
    ValueCell* cell;
    SparseMatrix* m = nullptr;
    const double* re = nullptr;
    const double* im = nullptr;
    uint64_t rows = 1, cols = 1;
    double zeroIm = 0.0;
    double* zeros = nullptr;
    SparseMatrix* copy = nullptr;

    explicit Operand(ValueCell* c) : cell(c) {
        switch (valType(c)) {
        case VT_SPARSEMAT:
            m = static_cast<SparseMatrix*>(c->data);
            rows = uint64_t(c->rows), cols = uint64_t(c->cols);
            break;
        case VT_SCALAR: re = &c->value; break;
        default:
            re = static_cast<const double*>(c->data);
            rows = uint64_t(c->rows), cols = uint64_t(c->cols);
            if (valIsComplex(c)) im = re + rows * cols;
            break;
        }
    }
    ~Operand() {
        free(zeros);
        sparseFree(copy);
    }
    Operand(const Operand&) = delete;
    Operand& operator=(const Operand&) = delete;

    bool sparse() const { return m != nullptr; }
    bool complex() const { return valType(cell) != VT_SCALAR && valIsComplex(cell); }

    int32_t makeComplex() {
        if (complex()) return 0;
        if (sparse()) {
            if (int32_t err = sparseToComplex(m, &copy)) return err;
            m = copy;
            return 0;
        }
        if (valType(cell) == VT_SCALAR) {
            im = &zeroIm;
            return 0;
        }
        zeros = static_cast<double*>(calloc(rows * cols + 1, sizeof(double)));
        if (!zeros) return ERR_NOMEM;
        im = zeros;
        return 0;
    }
};

// A dense scalar or column that makes a sparse zero nonzero (0 * NaN, 0 * Inf, 0 / NaN, 0 / 0) fills whole
// rows of a sparse result: such a result must fit as the dense temporary of the element walks would. A
// sparse ./ is sparse only with the sparse operand as the dividend.
bool fillsRows(int32_t op, const Operand& dense, uint64_t C) {
    if (dense.sparse() || dense.cols != 1 || C <= 1) return false;
    auto fills = [op](double x) {
        if (op == EW_DOTMULT) return !std::isfinite(x);
        return op == EW_DOTDIV && (std::isnan(x) || x == 0.0);
    };
    const uint64_t n = dense.rows;
    for (uint64_t k = 0; k < n; ++k)
        if (fills(dense.re[k]) || (dense.im && fills(dense.im[k]))) return true;
    return false;
}

// A dense result of R x C doubles per part, or null when it cannot be had.
double* denseBlock(uint64_t R, uint64_t C, uint64_t parts) {
    if (C && R > (SIZE_MAX / sizeof(double) - 1) / parts / C) return nullptr;
    return static_cast<double*>(valBlockAlloc((R * C * parts + 1) * sizeof(double)));
}

// The wrapper of each operator by arrangement. + and .* take a dense left operand through the
// sparse-left form with the operands exchanged.
SparseStatus callReal(int32_t op, const Operand& a, const Operand& b, double* dense, SparseMatrix* out) {
    if (a.sparse() && b.sparse()) {
        switch (op) {
        case EW_PLUS: return sparseAddSparseSS(a.m, b.m, out);
        case EW_MINUS: return sparseSubSparseSS(a.m, b.m, out);
        case EW_DOTMULT: return sparseMulSparseSS(a.m, b.m, out);
        default: return sparseDivDenseSS(a.m, b.m, dense);
        }
    }
    if (a.sparse()) {
        switch (op) {
        case EW_PLUS: return sparseAddDenseSD(a.m, b.re, b.rows, b.cols, dense);
        case EW_MINUS: return sparseSubDenseSD(a.m, b.re, b.rows, b.cols, dense);
        case EW_DOTMULT: return sparseMulSparseSD(a.m, b.re, b.rows, b.cols, out);
        default: return sparseDivSparseSD(a.m, b.re, b.rows, b.cols, out);
        }
    }
    switch (op) {
    case EW_PLUS: return sparseAddDenseSD(b.m, a.re, a.rows, a.cols, dense);
    case EW_MINUS: return sparseSubDenseDS(a.re, a.rows, a.cols, b.m, dense);
    case EW_DOTMULT: return sparseMulSparseSD(b.m, a.re, a.rows, a.cols, out);
    default: return sparseDivDenseDS(a.re, a.rows, a.cols, b.m, dense);
    }
}

SparseStatus callComplex(int32_t op, const Operand& a, const Operand& b, double* re, double* im, SparseMatrix* out) {
    if (a.sparse() && b.sparse()) {
        switch (op) {
        case EW_PLUS: return sparseAddSparseSSComplex(a.m, b.m, out);
        case EW_MINUS: return sparseSubSparseSSComplex(a.m, b.m, out);
        case EW_DOTMULT: return sparseMulSparseSSComplex(a.m, b.m, out);
        default: return sparseDivDenseSSComplex(a.m, b.m, re, im);
        }
    }
    if (a.sparse()) {
        switch (op) {
        case EW_PLUS: return sparseAddDenseSDComplex(a.m, b.re, b.im, b.rows, b.cols, re, im);
        case EW_MINUS: return sparseSubDenseSDComplex(a.m, b.re, b.im, b.rows, b.cols, re, im);
        case EW_DOTMULT: return sparseMulSparseSDComplex(a.m, b.re, b.im, b.rows, b.cols, out);
        default: return sparseDivSparseSDComplex(a.m, b.re, b.im, b.rows, b.cols, out);
        }
    }
    switch (op) {
    case EW_PLUS: return sparseAddDenseSDComplex(b.m, a.re, a.im, a.rows, a.cols, re, im);
    case EW_MINUS: return sparseSubDenseDSComplex(a.re, a.im, a.rows, a.cols, b.m, re, im);
    case EW_DOTMULT: return sparseMulSparseSDComplex(b.m, a.re, a.im, a.rows, a.cols, out);
    default: return sparseDivDenseDSComplex(a.re, a.im, a.rows, a.cols, b.m, re, im);
    }
}

void releaseOperand(Workspace* ws, ValueCell* c) {
    switch (valType(c)) {
    case VT_SPARSEMAT:
        if (valOwnsBlock(c)) valFreeSparse(c);
        break;
    case VT_MAT:
        dfDetachMetainfo(ws, c);
        if (valOwnsBlock(c)) free(c->data);
        break;
    default:
        break;
    }
}

// left op right (EwOp) where either is sparse; the other may be sparse, dense or a scalar cell. On an
// error the operands are untouched.
int32_t run(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right) {
    Operand a(left), b(right);
    auto fits = [](uint64_t x, uint64_t y) { return x == y || x == 1 || y == 1; };
    if (!fits(a.rows, b.rows) || !fits(a.cols, b.cols)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const uint64_t R = a.rows > b.rows ? a.rows : b.rows, C = a.cols > b.cols ? a.cols : b.cols;
    const bool complex = a.complex() || b.complex();
    const bool toSparse = sparseResult(op, a.sparse(), b.sparse());
    if (complex) {
        if (int32_t err = a.makeComplex()) return err;
        if (int32_t err = b.makeComplex()) return err;
    }
    if (toSparse && a.sparse() != b.sparse() && fillsRows(op, a.sparse() ? b : a, C) && R > SPARSE_ELEM_DENSE_TEMP_MAX / C)
        return ERR_NOMEM;
    double* block = nullptr;
    SparseMatrix* out = nullptr;
    if (toSparse) out = complex ? sparseNewComplex(R, C) : sparseNewReal(R, C);
    else block = denseBlock(R, C, complex ? 2 : 1);
    if (!out && !block) return ERR_NOMEM;
    SparseStatus st = complex ? callComplex(op, a, b, block, block ? block + R * C : nullptr, out)
                              : callReal(op, a, b, block, out);
    if (!st && out) st = sparseFinalize(out);
    if (st) {
        free(block);
        sparseFree(out);
        return sparseStatusToError(uint32_t(st));
    }
    const bool shared = left->data && left->data == right->data && valType(left) == valType(right);
    releaseOperand(ws, left);
    if (!shared) releaseOperand(ws, right);
    if (out) {
        left->flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
        left->data = out;
        left->size = SPARSE_MATRIX_WORDS;
    } else {
        left->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
        left->data = block;
        left->size = (complex ? 2 : 1) * R * C;
    }
    left->rows = int64_t(R);
    left->cols = int64_t(C);
    return 0;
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
