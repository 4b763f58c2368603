// Sparse matrix products: row-by-row sparse products and the class-by-class dense products.
// Not the element stores or placement used to build working copies; those are called, not defined, here.
#include "sparselib/sparseproduct.h"

#include <cstdlib>
#include <cstring>

#include "sparselib/sparseassembly.h"
#include "sparselib/sparsecopy.h"

// ---- set-level loops, real ----

void sparseSetMulVecScaled(double s, const SparseVectorSet* set, const double* x, uint64_t incx, double* y,
                           uint64_t incy) {
    // Each stored vector yields one entry of y, added to what is already there, so a caller that
    // wants the plain product clears y first. With incy = 3, vector 2 adds into y[6].
    for (uint64_t j = 0; j < set->count; ++j) y[j * incy] += s * sparseVectorDotStrided(sparseSetVector(set, j), x, incx);
}

// Applies the transpose without building it: vector j is treated as a column, scaled by s * x[j]
// and spread over y at its own indices. Here x is stepped by vector number and y by stored index,
// the reverse of sparseSetMulVecScaled.
void sparseSetMulTransVecScaled(double s, const SparseVectorSet* set, const double* x, uint64_t incx, double* y,
                                uint64_t incy) {
    for (uint64_t j = 0; j < set->count; ++j) sparseVectorAxpyStrided(s * x[j * incx], sparseSetVector(set, j), y, incy);
}

void sparseSetMulVec(const SparseVectorSet* set, const double* x, double* y) {
    for (uint64_t j = 0; j < set->count; ++j) y[j] += sparseVectorDot(sparseSetVector(set, j), x);
}

void sparseSetMulTransVec(const SparseVectorSet* set, const double* x, double* y) {
    for (uint64_t j = 0; j < set->count; ++j) sparseVectorAxpy(x[j], sparseSetVector(set, j), y);
}

void sparseSetMulDense(const SparseVectorSet* set, const double* b, uint64_t k, uint64_t strideB, double* c,
                       uint64_t strideC) {
    // Column i of b is read as a strided vector starting at b + i. With strideB = 3 and i = 1, the
    // entries are b[1], b[4], b[7], and the result for vector j lands in c[j * strideC + 1].
    for (uint64_t i = 0; i < k; ++i)
        for (uint64_t j = 0; j < set->count; ++j)
            c[j * strideC + i] += sparseVectorDotStrided(sparseSetVector(set, j), b + i, strideB);
}

void sparseSetMulTransDense(const SparseVectorSet* set, const double* b, uint64_t k, uint64_t strideB, double* c,
                            uint64_t strideC) {
    // The row number j picks the multiplier from b, while the target rows of c come from the
    // indices of vector j. Several vectors may hit the same target, which is why the loop adds and
    // never assigns.
    for (uint64_t i = 0; i < k; ++i)
        for (uint64_t j = 0; j < set->count; ++j)
            sparseVectorAxpyStrided(b[j * strideB + i], sparseSetVector(set, j), c + i, strideC);
}

void sparseDiagMulAddScaled(uint64_t n, double s, const double* d, const double* x, uint64_t incx, double* y,
                            uint64_t incy) {
    // Row r of y depends only on row r of x, so one length n bounds d, x and y alike.
    for (uint64_t r = 0; r < n; ++r) y[r * incy] += (s * d[r]) * x[r * incx];
}

void sparseDiagMulAddStrided(uint64_t n, const double* d, const double* x, uint64_t incx, double* y, uint64_t incy) {
    for (uint64_t r = 0; r < n; ++r) y[r * incy] += d[r] * x[r * incx];
}

void sparseDiagMulAdd(uint64_t n, const double* d, const double* x, double* y) {
    for (uint64_t r = 0; r < n; ++r) y[r] += d[r] * x[r];
}

// ---- set-level loops, complex ----

void sparseSetMulDenseComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                              const double* xIm, uint64_t k, uint64_t strideX, double* yRe, double* yIm,
                              uint64_t strideY) {
    for (uint64_t i = 0; i < k; ++i)
        for (uint64_t j = 0; j < set->count; ++j) {
            double wRe, wIm, pRe, pIm;
            // opc reaches the stored entries only, through the dot. The scale is applied
            // afterwards as given, so a conjugated product does not conjugate s.
            sparseVectorDotComplex(opc, sparseSetVectorComplex(set, j), xRe + i, xIm + i, strideX, &wRe, &wIm);
            complexMul(sRe, sIm, wRe, wIm, &pRe, &pIm);
            complexAddTo(pRe, pIm, &yRe[j * strideY + i], &yIm[j * strideY + i]);
        }
}

void sparseSetMulTransDenseComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set,
                                   const double* xRe, const double* xIm, uint64_t k, uint64_t strideX, double* yRe,
                                   double* yIm, uint64_t strideY) {
    for (uint64_t i = 0; i < k; ++i)
        for (uint64_t j = 0; j < set->count; ++j) {
            double zRe, zIm;
            // The scale and x are combined before the scatter, because the axpy takes a single
            // multiplier. That also keeps both of them out of the conjugation that opc may ask
            // for.
            complexMul(sRe, sIm, xRe[j * strideX + i], xIm[j * strideX + i], &zRe, &zIm);
            sparseVectorAxpyComplex(opc, zRe, zIm, sparseSetVectorComplex(set, j), yRe + i, yIm + i, strideY);
        }
}

void sparseSetMulVecComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                            const double* xIm, double* yRe, double* yIm) {
    // One column with unit strides makes the dense loop a plain vector product: i stays 0, so the
    // indices reduce to x[j] and y[j].
    sparseSetMulDenseComplex(opc, sRe, sIm, set, xRe, xIm, 1, 1, yRe, yIm, 1);
}

void sparseSetMulTransVecComplex(int32_t opc, double sRe, double sIm, const SparseVectorSet* set, const double* xRe,
                                 const double* xIm, double* yRe, double* yIm) {
    sparseSetMulTransDenseComplex(opc, sRe, sIm, set, xRe, xIm, 1, 1, yRe, yIm, 1);
}

void sparseDiagMulAddComplex(int32_t opc, uint64_t n, double sRe, double sIm, const double* d, const double* xRe,
                             const double* xIm, uint64_t incx, double* yRe, double* yIm, uint64_t incy) {
    for (uint64_t r = 0; r < n; ++r) {
        // The diagonal holds n real parts followed by n imaginary parts. With n = 3, entry 1 is
        // d[1] + d[4]i, and conjugation flips the sign of d[4] alone.
        double dIm = opc == SPARSE_OP_CONJ ? -d[n + r] : d[n + r];
        double pRe, pIm, qRe, qIm;
        complexMul(d[r], dIm, xRe[r * incx], xIm[r * incx], &pRe, &pIm);
        complexMul(sRe, sIm, pRe, pIm, &qRe, &qIm);
        complexAddTo(qRe, qIm, &yRe[r * incy], &yIm[r * incy]);
    }
}

// Reads d as n real numbers and never touches d[n + r], so it suits a Hermitian diagonal, whose
// imaginary parts are zero by definition. sparseDiagMulAddComplex needs 2n values.
void sparseDiagMulAddRealComplex(uint64_t n, double sRe, double sIm, const double* d, const double* xRe,
                                 const double* xIm, uint64_t incx, double* yRe, double* yIm, uint64_t incy) {
    for (uint64_t r = 0; r < n; ++r) {
        double qRe, qIm;
        complexMul(sRe, sIm, d[r] * xRe[r * incx], d[r] * xIm[r * incx], &qRe, &qIm);
        complexAddTo(qRe, qIm, &yRe[r * incy], &yIm[r * incy]);
    }
}

namespace {

// Bit flags, so a class can ask for several passes over the same storage. DOT uses the stored
// vectors as rows of op(A), SCATTER uses them as columns, and DIAG adds the separately held
// diagonal.
enum Term : unsigned { DOT = 1, SCATTER = 2, DIAG = 4 };

// Terms of op(A) * B for a real matrix by its class (classes 5 and 6 count as general).
unsigned realTerms(uint32_t cls, int32_t op) {
    // A symmetric matrix stores one triangle. For an entry v at (0, 2), DOT adds v * b[2] to row 0
    // and SCATTER adds v * b[0] to row 2. The vectors must not hold diagonal entries, or these
    // would count twice, besides the DIAG term.
    bool t = op == SPARSE_OP_TRANS;
    switch (cls) {
    case SPARSE_SYMMETRIC_1:
    case SPARSE_SYMMETRIC: return DOT | SCATTER | DIAG;
    // An upper matrix stores rows and a lower one stores columns, so the two classes choose
    // opposite passes for the same op. Transposing swaps the pass and leaves the diagonal term
    // alone.
    case SPARSE_UPPER: return (t ? SCATTER : DOT) | DIAG;
    case SPARSE_LOWER: return (t ? DOT : SCATTER) | DIAG;
    default: return t ? SCATTER : DOT;
    }
}

// C += s * op(A) * B for k columns; B and C in row order with the given row strides.
void mulDenseCore(int32_t op, double s, const SparseMatrix* a, const double* b, uint64_t k, uint64_t strideB,
                  double* c, uint64_t strideC) {
    // Up to three passes add into the same c, so their order affects rounding at most. A null
    // vectors or diag pointer simply contributes nothing. Since c is written while b is still
    // being read, the two blocks must not overlap.
    unsigned terms = realTerms(sparseClass(a), op);
    const SparseVectorSet* set = a->vectors;
    if (set && (terms & DOT))
        for (uint64_t i = 0; i < k; ++i) sparseSetMulVecScaled(s, set, b + i, strideB, c + i, strideC);
    if (set && (terms & SCATTER))
        for (uint64_t i = 0; i < k; ++i) sparseSetMulTransVecScaled(s, set, b + i, strideB, c + i, strideC);
    if (a->diag && (terms & DIAG))
        for (uint64_t i = 0; i < k; ++i) sparseDiagMulAddScaled(a->diagLen, s, a->diag, b + i, strideB, c + i, strideC);
}

// Says which passes to run and how each one reads the stored entries. The op of a pass that is not
// selected is set to 0 in places and is never read. realDiag selects the diagonal loop that
// expects no imaginary block.
struct ComplexTerms {
    unsigned terms;
    int32_t dotOp, scatterOp, diagOp;
    bool realDiag;
};

ComplexTerms complexTerms(uint32_t cls, int32_t op) {
    // Conjugation and transposition are split here: c carries the conjugation, which only the
    // conjugate transpose asks for, and rowwise carries the direction.
    int32_t c = op == SPARSE_OP_CONJ_TRANS ? SPARSE_OP_CONJ : SPARSE_OP_AS_STORED;
    bool rowwise = op == SPARSE_OP_NONE;
    switch (cls) {
    case SPARSE_SYMMETRIC_1:
    case SPARSE_SYMMETRIC: return {DOT | SCATTER | DIAG, c, c, c, false};
    case SPARSE_UPPER: return {(rowwise ? DOT : SCATTER) | DIAG, c, c, c, false};
    case SPARSE_LOWER: return {(rowwise ? SCATTER : DOT) | DIAG, c, c, c, false};
    case SPARSE_HERMITIAN_5:
    case SPARSE_HERMITIAN:
        // With 2+3i stored at (0, 1), the untransposed product gives row 0 (2+3i) * b[1] and row 1
        // (2-3i) * b[0]. The plain transpose exchanges the two factors, so the conjugation moves
        // from the scatter to the dot.
        if (op == SPARSE_OP_TRANS) return {DOT | SCATTER | DIAG, SPARSE_OP_CONJ, SPARSE_OP_AS_STORED, 0, true};
        // The conjugate transpose of a Hermitian matrix is the matrix itself, so it shares this
        // result with the untransposed case.
        return {DOT | SCATTER | DIAG, SPARSE_OP_AS_STORED, SPARSE_OP_CONJ, 0, true};
    default:
        // A general matrix has no diagonal term here. Both transposed forms scatter, and they
        // differ only in whether c conjugates the entries.
        if (rowwise) return {DOT, SPARSE_OP_AS_STORED, 0, 0, false};
        return {SCATTER, 0, c, 0, false};
    }
}

void mulDenseComplexCore(int32_t op, double sRe, double sIm, const SparseMatrix* a, const double* bRe,
                         const double* bIm, uint64_t k, uint64_t strideB, double* cRe, double* cIm, uint64_t strideC) {
    // The complex counterpart of mulDenseCore: it adds into cRe and cIm without clearing them, and
    // the column loop for the vector passes sits inside the set-level functions.
    ComplexTerms t = complexTerms(sparseClass(a), op);
    const SparseVectorSet* set = a->vectors;
    if (set && (t.terms & DOT))
        sparseSetMulDenseComplex(t.dotOp, sRe, sIm, set, bRe, bIm, k, strideB, cRe, cIm, strideC);
    if (set && (t.terms & SCATTER))
        sparseSetMulTransDenseComplex(t.scatterOp, sRe, sIm, set, bRe, bIm, k, strideB, cRe, cIm, strideC);
    if (a->diag && (t.terms & DIAG))
        for (uint64_t i = 0; i < k; ++i) {
            // This choice must follow realDiag, because the general loop would read diagLen values
            // beyond the real parts.
            if (t.realDiag)
                sparseDiagMulAddRealComplex(a->diagLen, sRe, sIm, a->diag, bRe + i, bIm + i, strideB, cRe + i,
                                            cIm + i, strideC);
            else
                sparseDiagMulAddComplex(t.diagOp, a->diagLen, sRe, sIm, a->diag, bRe + i, bIm + i, strideB, cRe + i,
                                        cIm + i, strideC);
        }
}

// A general working copy of a matrix with a structure class, released with the holder.
struct WorkingCopy {
    SparseMatrix* owned = nullptr;
    ~WorkingCopy() { sparseFree(owned); }
    // Redirects the caller's pointer to the new copy when one was made. If the status is zero but
    // owned stays null, *m is left as it was and the original operand is used.
    SparseStatus expand(SparseMatrix** m) {
        SparseStatus st = sparseGeneralCopy(*m, &owned);
        if (!st && owned) *m = owned;
        return st;
    }
};

// Builds C one row at a time: row i of A selects and scales rows of B, and their sum gathers in a
// dense accumulator as wide as C.
template <bool Complex>
SparseStatus mulSparse(SparseMatrix* a, SparseMatrix* b, SparseMatrix* c) {
    if (!a || !b || !c) return SPARSE_ERR_NULL;
    if (a->state != SPARSE_STATE_FINAL || b->state != SPARSE_STATE_FINAL || c->state != SPARSE_STATE_NEW)
        return SPARSE_ERR_STATE;
    // The inner dimensions must agree because column numbers of A are used below as vector numbers
    // in B without a further check.
    if (a->cols != b->rows || c->rows != a->rows || c->cols != b->cols) return SPARSE_ERR_CONFORM;
    if (Complex) {
        if (!sparseIsComplex(a) || !sparseIsComplex(b) || !sparseIsComplex(c)) return SPARSE_ERR_REAL;
    } else if (sparseIsComplex(a) || sparseIsComplex(b) || sparseIsComplex(c)) {
        return SPARSE_ERR_COMPLEX;
    }
    // a and b are local pointers, so redirecting them does not affect the caller. The holders are
    // declared in function scope because the copies must live until the last row is computed, and
    // every return releases them.
    WorkingCopy wa, wb;
    SparseStatus st = wa.expand(&a);
    if (!st) st = wb.expand(&b);
    if (st) return st;
    // Must run before the row vectors are fetched below. Where no working copy was made, a and b
    // are still the caller's matrices, so it is those that get compacted.
    if (sparseIsDeferred(a)) sparseCompactForRead(a);
    if (sparseIsDeferred(b)) sparseCompactForRead(b);
    if (!a->vectors || !b->vectors || c->cols == 0) return 0;
    uint64_t width = c->cols;
    // The width is 64 bits, and this test keeps the size_t casts below from cutting it short where
    // size_t is narrower.
    if (width > SIZE_MAX / sizeof(double)) return SPARSE_ERR_MEMORY;
    // Zeroed memory is required: the loops only add, and every row starts on the assumption that
    // the whole accumulator is zero.
    double* accRe = static_cast<double*>(std::calloc(size_t(width), sizeof(double)));
    double* accIm = Complex ? static_cast<double*>(std::calloc(size_t(width), sizeof(double))) : nullptr;
    if (!accRe || (Complex && !accIm)) {
        std::free(accRe);
        std::free(accIm);
        return SPARSE_ERR_MEMORY;
    }
    st = 0;
    for (uint64_t i = 0; i < a->rows && !st; ++i) {
        // Only the touched span [lo, hi] of the accumulator is scanned and cleared again.
        uint64_t lo = UINT64_MAX, hi = 0;
        if constexpr (Complex) {
            const SparseComplexVector* ra = sparseSetVectorComplex(a->vectors, i);
            for (uint64_t p = 0; p < ra->count; ++p) {
                const SparseComplexVector* rb = sparseSetVectorComplex(b->vectors, ra->indices[p]);
                for (uint64_t q = 0; q < rb->count; ++q) {
                    uint64_t j = rb->indices[q];
                    double re, im;
                    complexMul(ra->re[p], ra->im[p], rb->re[q], rb->im[q], &re, &im);
                    complexAddTo(re, im, &accRe[j], &accIm[j]);
                    if (j < lo) lo = j;
                    if (j > hi) hi = j;
                }
            }
        } else {
            const SparseRealVector* ra = sparseSetVector(a->vectors, i);
            // Suppose row i of A has 2 in column 1 and 3 in column 4, row 1 of B has 5 in column
            // 0, and row 4 of B has 1 in column 0 and 2 in column 6. Then accRe[0] = 10 + 3 = 13,
            // accRe[6] = 6, lo = 0 and hi = 6.
            for (uint64_t p = 0; p < ra->count; ++p) {
                const SparseRealVector* rb = sparseSetVector(b->vectors, ra->indices[p]);
                double x = ra->values[p];
                for (uint64_t q = 0; q < rb->count; ++q) {
                    uint64_t j = rb->indices[q];
                    accRe[j] += x * rb->values[q];
                    if (j < lo) lo = j;
                    if (j > hi) hi = j;
                }
            }
        }
        // lo keeps its starting value only if no product was formed, so there is nothing to store
        // or clear for this row.
        if (lo == UINT64_MAX) continue;
        // Walks the whole span, so columns between lo and hi that received nothing are also put,
        // with the value 0.0. Elements reach C by ascending row and, within a row, by ascending
        // column.
        for (uint64_t j = lo; j <= hi; ++j) {
            // The first failed put stops further puts, and the outer loop then ends. Elements put
            // before the failure are not withdrawn from C.
            if (!st) {
                if constexpr (Complex) st = sparsePutElementComplex(c, accRe[j], accIm[j], i, j);
                else st = sparsePutElement(c, accRe[j], i, j);
            }
            accRe[j] = 0.0;
            if constexpr (Complex) accIm[j] = 0.0;
        }
    }
    std::free(accRe);
    std::free(accIm);
    return st;
}

SparseStatus checkVecReal(int32_t op, const SparseMatrix* a, const double* x, const double* y) {
    if (!a) return SPARSE_ERR_NULL;
    if (op != SPARSE_OP_NONE && op != SPARSE_OP_TRANS) return SPARSE_ERR_OPCODE;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    if (!x || !y) return SPARSE_ERR_MISSING;
    return 0;
}

// Checks only the matrix and the op. The array pointers are left to the callers, since some get
// descriptors and others get separate real and imaginary arrays.
SparseStatus checkComplex(int32_t op, const SparseMatrix* a) {
    if (!a) return SPARSE_ERR_NULL;
    if (op != SPARSE_OP_NONE && op != SPARSE_OP_TRANS && op != SPARSE_OP_CONJ_TRANS) return SPARSE_ERR_OPCODE;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    return 0;
}

} // namespace

SparseStatus sparseMulSparse(SparseMatrix* a, SparseMatrix* b, SparseMatrix* c) { return mulSparse<false>(a, b, c); }
SparseStatus sparseMulSparseComplex(SparseMatrix* a, SparseMatrix* b, SparseMatrix* c) {
    return mulSparse<true>(a, b, c);
}

SparseStatus sparseMulDense(int32_t op, const SparseMatrix* a, const SparseDenseDesc* b, SparseDenseDesc* c) {
    if (!a || !b || !c) return SPARSE_ERR_NULL;
    if (b->kind != SPARSE_KIND_REAL || c->kind != SPARSE_KIND_REAL) return SPARSE_ERR_REAL;
    if (op != SPARSE_OP_NONE && op != SPARSE_OP_TRANS) return SPARSE_ERR_OPCODE;
    if (!b->data || !c->data) return SPARSE_ERR_MISSING;
    // b->cols serves as column count and as both row strides, so c must be laid out with as many
    // columns as b. The product is added to c->data, which the caller has to initialise.
    mulDenseCore(op, 1.0, a, b->data, b->cols, b->cols, c->data, b->cols);
    return 0;
}

SparseStatus sparseMulVecScaled(int32_t op, double s, const SparseMatrix* a, const double* x, double* y) {
    SparseStatus st = checkVecReal(op, a, x, y);
    if (st) return st;
    mulDenseCore(op, s, a, x, 1, 1, y, 1);
    return 0;
}

// The holder is reset without freeing what it held, so a filled one must first go through
// sparseRowCopyFree.
bool sparseRowCopyMake(const SparseMatrix* a, SparseRowCopy* c) {
    *c = SparseRowCopy{};
    if (!a || sparseIsComplex(a) || a->state != SPARSE_STATE_FINAL || !a->vectors) return false;
    // Exactly 2^32 columns still pass, because the largest column number is then 2^32 - 1, which
    // fits in 32 bits.
    if (a->cols > uint64_t(UINT32_MAX) + 1) return false;
    const uint32_t cls = sparseClass(a);
    // Asks for the passes instead of listing classes, so the test stays in step with mulDenseCore.
    // An upper matrix gives DOT | DIAG and is refused, because the copy has no place for a
    // diagonal.
    if (realTerms(cls, SPARSE_OP_NONE) != DOT || realTerms(cls, SPARSE_OP_TRANS) != SCATTER) return false;
    const SparseVectorSet* set = a->vectors;
    uint64_t total = 0;
    for (uint64_t j = 0; j < set->count; ++j) total += sparseSetVector(set, j)->count;
    c->start = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * size_t(set->count + 1)));
    // malloc(0) may return null, which would look like a failure, so a matrix without entries
    // still asks for one element.
    c->index = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * size_t(total ? total : 1)));
    c->value = static_cast<double*>(std::malloc(sizeof(double) * size_t(total ? total : 1)));
    // Works after a partial failure because the pointers were reset to null at the top, and free
    // ignores null.
    if (!c->start || !c->index || !c->value) {
        sparseRowCopyFree(c);
        return false;
    }
    c->rows = set->count;
    uint64_t at = 0;
    for (uint64_t j = 0; j < set->count; ++j) {
        const SparseRealVector* v = sparseSetVector(set, j);
        // Row lengths 2, 0 and 3 give start = 0, 2, 2, 5. An empty row has equal neighbouring
        // offsets, and the extra last offset lets the product loops read start[j + 1] for the
        // final row.
        c->start[j] = at;
        for (uint64_t k = 0; k < v->count; ++k) c->index[at + k] = uint32_t(v->indices[k]); // below cols
        if (v->count) std::memcpy(c->value + at, v->values, sizeof(double) * size_t(v->count));
        at += v->count;
    }
    c->start[set->count] = at;
    return true;
}

// Leaves the holder empty, so calling this again on it does nothing and it can be filled anew.
void sparseRowCopyFree(SparseRowCopy* c) {
    std::free(c->start);
    std::free(c->index);
    std::free(c->value);
    *c = SparseRowCopy{};
}

void sparseRowCopyMulVecScaled(int32_t op, double s, const SparseRowCopy* c, const double* x, double* y) {
    const uint32_t* idx = c->index;
    const double* val = c->value;
    if (op == SPARSE_OP_TRANS) { // as sparseSetMulTransVecScaled: rows in order, entries in order
        for (uint64_t j = 0; j < c->rows; ++j) {
            // s * x[j] is formed first and then multiplied by each value. Regrouping the factors
            // could change the rounding and break the match with sparseMulVecScaled.
            const double t = s * x[j];
            for (uint64_t k = c->start[j]; k < c->start[j + 1]; ++k) y[idx[k]] += t * val[k];
        }
        return;
    }
    for (uint64_t j = 0; j < c->rows; ++j) { // as sparseSetMulVecScaled with sparseVectorDot
        // s is applied once to the finished sum, not to each term, again to keep the rounding the
        // same.
        double sum = 0.0;
        for (uint64_t k = c->start[j]; k < c->start[j + 1]; ++k) sum += val[k] * x[idx[k]];
        y[j] += s * sum;
    }
}

SparseStatus sparseMulVecAdd(int32_t op, const SparseMatrix* a, const double* x, double* y) {
    return sparseMulVecScaled(op, 1.0, a, x, y);
}

SparseStatus sparseMulVec(const SparseMatrix* a, const double* x, double* y) {
    SparseStatus st = checkVecReal(SPARSE_OP_NONE, a, x, y);
    if (st) return st;
    // Clears y only after the checks have passed, so a refused call leaves it untouched. The
    // clearing is needed because the product below adds.
    if (a->rows) std::memset(y, 0, size_t(a->rows) * sizeof(double));
    return sparseMulVecAdd(SPARSE_OP_NONE, a, x, y);
}

// Uses the stored vectors alone: no diagonal and no mirrored triangle, so for a symmetric matrix
// this is just one part of the product. It adds to y, and a matrix without vectors leaves y
// unchanged.
SparseStatus sparseStoredMulVec(const SparseMatrix* a, const double* x, double* y) {
    if (a && a->vectors) sparseSetMulVec(a->vectors, x, y);
    return 0;
}

SparseStatus sparseStoredMulTransVec(const SparseMatrix* a, const double* x, double* y) {
    if (a && a->vectors) sparseSetMulTransVec(a->vectors, x, y);
    return 0;
}

SparseStatus sparseMulDenseComplex(int32_t op, double sRe, double sIm, const SparseMatrix* a,
                                   const SparseDenseDesc* b, SparseDenseDesc* c) {
    if (!b || !c || b->kind != SPARSE_KIND_COMPLEX || c->kind != SPARSE_KIND_COMPLEX) return SPARSE_ERR_REAL;
    SparseStatus st = checkComplex(op, a);
    if (st) return st;
    if (!b->data || !c->data) return SPARSE_ERR_MISSING;
    if (b->rows == 0 || b->cols == 0 || c->cols == 0) return SPARSE_ERR_ARGUMENT;
    uint64_t k = b->cols;
    // The imaginary block follows the full real block: for a 4 x 2 b it starts at data + 8. Rows
    // of c are stepped by k, so c->cols should equal b->cols for its two blocks to line up.
    mulDenseComplexCore(op, sRe, sIm, a, b->data, b->data + b->rows * b->cols, k, k, c->data,
                        c->data + c->rows * c->cols, k);
    return 0;
}

SparseStatus sparseMulMatComplex(const SparseMatrix* a, const double* xRe, const double* xIm, uint64_t xRows,
                                 uint64_t k, double* yRe, double* yIm) {
    SparseStatus st = checkComplex(SPARSE_OP_NONE, a);
    if (st) return st;
    if (!xRe || !xIm || !yRe || !yIm) return SPARSE_ERR_MISSING;
    if (xRows == 0 || k == 0) return SPARSE_ERR_ARGUMENT;
    // Both result blocks are overwritten, unlike in sparseMulDenseComplex, which adds. Each must
    // hold a->rows * k doubles in row order.
    if (a->rows) {
        std::memset(yRe, 0, size_t(a->rows * k) * sizeof(double));
        std::memset(yIm, 0, size_t(a->rows * k) * sizeof(double));
    }
    mulDenseComplexCore(SPARSE_OP_NONE, 1.0, 0.0, a, xRe, xIm, k, k, yRe, yIm, k);
    return 0;
}

SparseStatus sparseMulVecScaledComplex(int32_t op, double sRe, double sIm, const SparseMatrix* a, const double* xRe,
                                       const double* xIm, double* yRe, double* yIm) {
    SparseStatus st = checkComplex(op, a);
    if (st) return st;
    if (!xRe || !xIm || !yRe || !yIm) return SPARSE_ERR_MISSING;
    // Adds to yRe and yIm without clearing them, so products can be accumulated over several
    // calls.
    mulDenseComplexCore(op, sRe, sIm, a, xRe, xIm, 1, 1, yRe, yIm, 1);
    return 0;
}

SparseStatus sparseMulVecComplex(const SparseMatrix* a, const double* xRe, const double* xIm, double* yRe,
                                 double* yIm) {
    SparseStatus st = checkComplex(SPARSE_OP_NONE, a);
    if (st) return st;
    if (!xRe || !xIm || !yRe || !yIm) return SPARSE_ERR_MISSING;
    if (a->rows) {
        std::memset(yRe, 0, size_t(a->rows) * sizeof(double));
        std::memset(yIm, 0, size_t(a->rows) * sizeof(double));
    }
    mulDenseComplexCore(SPARSE_OP_NONE, 1.0, 0.0, a, xRe, xIm, 1, 1, yRe, yIm, 1);
    return 0;
}

SparseStatus sparseTimesDense(const SparseMatrix* a, const double* b, uint64_t n, double* c) {
    if (!a) return SPARSE_ERR_NULL;
    if (sparseIsComplex(a)) return SPARSE_ERR_COMPLEX;
    if (a->state != SPARSE_STATE_FINAL) return SPARSE_ERR_NOT_FINAL;
    if (!b || !c) return SPARSE_ERR_MISSING;
    const uint64_t m = a->rows;
    // Clearing comes before the early return on purpose: with zero columns in A the product is
    // still an m x n block of zeros, and c must show that.
    if (m && n) std::memset(c, 0, size_t(m) * size_t(n) * sizeof(double));
    if (!m || !n || !a->cols) return 0;
    // The descriptor has one non-const data field for inputs and outputs, hence the cast.
    // sparseMulDense only reads through b.
    SparseDenseDesc bd{a->cols, n, SPARSE_KIND_REAL, const_cast<double*>(b)};
    SparseDenseDesc cd{m, n, SPARSE_KIND_REAL, c};
    return sparseMulDense(SPARSE_OP_NONE, a, &bd, &cd);
}
