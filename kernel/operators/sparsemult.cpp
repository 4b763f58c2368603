// Sparse matrix products of the * operator over the sparse library's product routines.
// Not the dense products; real operands meet complex ones through a complex copy.
#include "operators/sparsemult.h"

#include <cstdlib>

#include "values/valuecell.h"
#include "core/valsparse.h"
#include "operators/elementwise.h"
#include "sparselib/sparsematrix.h"
#include "sparselib/sparseproduct.h"

namespace {

// The cast is unchecked, so the caller must pass a sparse cell.
inline SparseMatrix* sm(const ValueCell* c) { return static_cast<SparseMatrix*>(c->data); }

void releaseSparse(ValueCell* c) {
    if (valOwnsBlock(c)) valFreeSparse(c);
}

// Sparse x dense with a dense result of left.rows x right.cols.
int32_t sparseTimesDenseCells(ValueCell* left, ValueCell* right) {
    // The inner dimensions must agree: 2 x 3 times 3 x 4 passes and gives 2 x 4.
    if (left->cols != right->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const uint64_t m = uint64_t(left->rows), k = uint64_t(right->cols), r = uint64_t(right->rows);
    const bool lc = valIsComplex(left), rc = valIsComplex(right);
    const bool complex = lc || rc;
    // One spare double keeps the request nonzero when m or k is 0.
    double* out = static_cast<double*>(calloc((complex ? 2 : 1) * m * k + 1, sizeof(double)));
    if (!out) return ERR_NOMEM;
    const double* x = static_cast<const double*>(right->data);
    SparseStatus st = 0;
    if (!complex) {
        st = sparseTimesDense(sm(left), x, k, out);
    } else {
        SparseMatrix* a = sm(left);
        SparseMatrix* copy = nullptr;
        if (!lc) {
            // The complex routines need both operands complex. A real left matrix is converted to
            // a temporary copy here, while a real right block only needs a zeroed imaginary part
            // beside it.
            if (int32_t err = sparseToComplex(a, &copy)) {
                free(out);
                return err;
            }
            a = copy;
        }
        double* zeros = nullptr;
        // A complex dense block holds all r * k real parts first, then the imaginary parts.
        const double* xIm = rc ? x + r * k : nullptr;
        if (!rc) {
            zeros = static_cast<double*>(calloc(r * k + 1, sizeof(double)));
            if (!zeros) {
                sparseFree(copy);
                free(out);
                return ERR_NOMEM;
            }
            xIm = zeros;
        }
        // With one column, m * k equals m, so out + m is the start of the imaginary half; for m =
        // 4 that is out + 4. Both branches therefore leave the same layout.
        st = k == 1 ? sparseMulVecComplex(a, x, xIm, out, out + m)
                    : sparseMulMatComplex(a, x, xIm, r, k, out, out + m * k);
        free(zeros);
        sparseFree(copy);
    }
    // Neither cell has been changed yet, so a failed product leaves both operands intact.
    if (st) {
        free(out);
        return sparseStatusToError(uint32_t(st));
    }
    // The operands can go only now, because the product read straight from their blocks.
    releaseSparse(left);
    if (valOwnsBlock(right)) free(right->data);
    left->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    left->data = out;
    left->size = (complex ? 2 : 1) * m * k;
    left->rows = int64_t(m);
    left->cols = int64_t(k);
    return 0;
}

} // namespace

// Both entry points share one body, which picks the single-column routine itself when k is 1.
int32_t sparseMultDense(ValueCell* left, ValueCell* right) { return sparseTimesDenseCells(left, right); }
int32_t sparseMultDenseVector(ValueCell* left, ValueCell* right) { return sparseTimesDenseCells(left, right); }

// Multiplies into a new matrix and puts it in the left cell after everything has succeeded. When
// just one operand is complex, the other is replaced by a temporary complex copy, and its cell
// keeps the real matrix until release.
int32_t sparseMultSparse(ValueCell* left, ValueCell* right) {
    if (left->cols != right->rows) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const bool complex = valIsComplex(left) || valIsComplex(right);
    SparseMatrix* a = sm(left);
    SparseMatrix* b = sm(right);
    SparseMatrix *ca = nullptr, *cb = nullptr;
    if (complex && !valIsComplex(left)) {
        if (int32_t err = sparseToComplex(a, &ca)) return err;
        a = ca;
    }
    if (complex && !valIsComplex(right)) {
        if (int32_t err = sparseToComplex(b, &cb)) {
            // The left copy may already exist at this point and has no other owner.
            sparseFree(ca);
            return err;
        }
        b = cb;
    }
    SparseMatrix* c = complex ? sparseNewComplex(uint64_t(left->rows), uint64_t(right->cols))
                              : sparseNewReal(uint64_t(left->rows), uint64_t(right->cols));
    // A failed allocation is turned into a status, so it shares the cleanup and error mapping
    // below.
    SparseStatus st = c ? (complex ? sparseMulSparseComplex(a, b, c) : sparseMulSparse(a, b, c)) : SPARSE_ERR_MEMORY;
    if (!st) st = sparseFinalize(c);
    // The copies are needed only during the product, so they go before the status is tested, on
    // success and failure alike.
    sparseFree(ca);
    sparseFree(cb);
    if (st) {
        sparseFree(c);
        return sparseStatusToError(uint32_t(st));
    }
    releaseSparse(left);
    releaseSparse(right);
    left->flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
    left->data = c;
    left->size = SPARSE_MATRIX_WORDS;
    // The row count is already right: 2 x 3 times 3 x 5 keeps its 2 rows and takes 5 columns.
    left->cols = right->cols;
    return 0;
}
