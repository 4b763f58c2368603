// Element-wise arithmetic with sparse operands over dense images, broadcasting rows and columns of 1.
// Not the sparse library: its element-wise routines are not in this tree yet; this gives their results.
#include "operators/sparseimage.h"

#include <cstdlib>
#include <cstring>

#include "core/valuecell.h"
#include "files/dfmeta.h"
#include "operators/elementwise.h"
#include "operators/ewkernels.h"
#include "sparselib/sparseassembly.h"
#include "sparselib/sparsedense.h"
#include "sparselib/sparsematrix.h"

namespace {

// An operand as a dense image: real block, then imaginary block when complex.
struct Image {
    // Points at local for a scalar, at the cell's own block for a dense operand used as it stands,
    // or at a block allocated by makeImage; ownImage tells the last case apart, and only then may
    // data be freed.
    double* data = nullptr;
    // A scalar keeps this 1 x 1 shape, so at() broadcasts it like any other extent of 1.
    int64_t rows = 1;
    int64_t cols = 1;
    bool complex = false;
    bool sparse = false;
    bool ownImage = false; // data was made here
    // A scalar's value, with a zero imaginary part at index 1. data then points into this same
    // struct, so a filled Image must not be copied: the copy would still point at the first one's
    // local.
    double local[2] = {0.0, 0.0};
};

// Fills im without changing the cell. wantComplex is set when either operand is complex, so both
// images get an imaginary block. A failed sparse conversion returns with ownImage already set, so
// the caller has to free by that flag on the error path too.
int32_t makeImage(ValueCell* c, bool wantComplex, Image* im) {
    const uint32_t t = valType(c);
    if (t == VT_SCALAR) {
        im->local[0] = c->value;
        im->data = im->local;
        im->complex = wantComplex;
        return 0;
    }
    im->rows = c->rows;
    im->cols = c->cols;
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    const bool cx = valIsComplex(c);
    if (t == VT_SPARSEMAT) {
        im->sparse = true;
        im->complex = wantComplex;
        // The extra double keeps the request above zero bytes for an empty operand, where a null
        // result could pass for a lack of memory. A real operand in a complex operation fills just
        // the first n doubles; the calloc zeros after them serve as its imaginary block.
        im->data = static_cast<double*>(calloc(wantComplex ? 2 * n + 1 : n + 1, sizeof(double)));
        if (!im->data) return OPE_NOMEM;
        im->ownImage = true;
        SparseMatrix* m = static_cast<SparseMatrix*>(c->data);
        SparseStatus st = cx ? sparseToDenseComplex(m, SPARSE_BASE_ONE, nullptr, uint64_t(c->rows), nullptr,
                                                    uint64_t(c->cols), im->data)
                             : sparseToDense(m, SPARSE_BASE_ONE, nullptr, uint64_t(c->rows), nullptr,
                                             uint64_t(c->cols), im->data);
        return st ? sparseStatusToError(uint32_t(st)) : 0;
    }
    // Borrowed from the cell, so the image is valid only until the operand is released.
    im->data = static_cast<double*>(c->data);
    im->complex = cx;
    if (wantComplex && !cx) { // a zeroed imaginary block of its own size
        double* d = static_cast<double*>(calloc(2 * n + 1, sizeof(double)));
        if (!d) return OPE_NOMEM;
        memcpy(d, c->data, n * sizeof(double));
        im->data = d;
        im->ownImage = true;
        im->complex = true;
    }
    return 0;
}

// Row-order index of result element (i, j) in an operand, with an extent of 1 pinned to index 0.
// For a 2 x 3 result, element (1, 2) reads index 0 * 3 + 2 = 2 of a 1 x 3 operand and 1 * 1 + 0 =
// 1 of a 2 x 1 operand.
inline uint64_t at(const Image& im, int64_t i, int64_t j) {
    return uint64_t((im.rows == 1 ? 0 : i) * im.cols + (im.cols == 1 ? 0 : j));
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

} // namespace

// Expands both operands, computes a dense result element by element, and compresses it if a sparse
// one is wanted. The cells change only after the last step that can fail.
int32_t sparseImageOp(Workspace* ws, int32_t op, ValueCell* left, ValueCell* right, bool sparseResult) {
    const bool lSparse = valType(left) == VT_SPARSEMAT, rSparse = valType(right) == VT_SPARSEMAT;
    const int64_t r1 = valType(left) == VT_SCALAR ? 1 : left->rows, c1 = valType(left) == VT_SCALAR ? 1 : left->cols;
    const int64_t r2 = valType(right) == VT_SCALAR ? 1 : right->rows,
                  c2 = valType(right) == VT_SCALAR ? 1 : right->cols;
    // Rows and columns are judged apart: 3 x 1 with 1 x 4 passes and gives 3 x 4, while 3 x 2 with
    // 2 x 2 fails.
    if (!(r1 == r2 || r1 == 1 || r2 == 1) || !(c1 == c2 || c1 == 1 || c2 == 1)) return OPE_CONFORM;
    const bool complex = (valType(left) != VT_SCALAR && valIsComplex(left)) ||
                         (valType(right) != VT_SCALAR && valIsComplex(right));
    Image L, R;
    int32_t err = makeImage(left, complex, &L);
    // If the left image failed, R keeps its defaults with ownImage false, so the shared cleanup
    // below fits both cases.
    if (!err) err = makeImage(right, complex, &R);
    const int64_t rows = r1 > r2 ? r1 : r2, cols = c1 > c2 ? c1 : c2;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* out = nullptr;
    if (!err) {
        out = static_cast<double*>(malloc((complex ? 2 * n : n) * sizeof(double) + sizeof(double)));
        if (!out) err = OPE_NOMEM;
    }
    if (err) {
        if (L.ownImage) free(L.data);
        if (R.ownImage) free(R.data);
        return err;
    }
    // Structural zeros of a sparse factor (.*) or dividend (sparse ./) stay zero in a sparse result.
    const bool maskL = sparseResult && lSparse && (op == EW_DOTMULT || op == EW_DOTDIV);
    // A sparse divisor gets no mask, so a zero divisor reaches the kernel unless the dividend is
    // masked.
    const bool maskR = sparseResult && rSparse && op == EW_DOTMULT;
    // Each offset comes from the operand's own size, not the result's: a complex 1 x 3 operand has
    // its imaginary part 3 doubles on, even where the result has n = 6.
    const uint64_t imL = complex ? uint64_t(L.rows * L.cols) : 0, imR = complex ? uint64_t(R.rows * R.cols) : 0;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) {
            const uint64_t o = uint64_t(i * cols + j), li = at(L, i, j), ri = at(R, i, j);
            // A complex element counts as zero only if both parts are zero; 0 + 2i still goes to
            // the kernel.
            const bool zeroL = L.data[li] == 0.0 && (!complex || L.data[li + imL] == 0.0);
            const bool zeroR = R.data[ri] == 0.0 && (!complex || R.data[ri + imR] == 0.0);
            if ((maskL && zeroL) || (maskR && zeroR)) {
                out[o] = 0.0;
                if (complex) out[o + n] = 0.0;
                continue;
            }
            // One element per call, because at() has already resolved the broadcasting.
            ewRunShape(op, EW_SAME, out + o, n, L.data + li, R.data + ri, 1, 0, 0, imL, imR);
        }
    if (L.ownImage) free(L.data);
    if (R.ownImage) free(R.data);

    SparseMatrix* sm = nullptr;
    if (sparseResult) {
        sm = complex ? sparseNewComplex(uint64_t(rows), uint64_t(cols)) : sparseNewReal(uint64_t(rows), uint64_t(cols));
        if (!sm) {
            free(out);
            return OPE_NOMEM;
        }
        SparseStatus st = complex ? sparseStoreDenseBlockComplex(sm, out, out + n, uint64_t(rows), uint64_t(cols), 0,
                                                                 0, 1, 1)
                                  : sparseStoreDenseBlock(sm, out, uint64_t(rows), uint64_t(cols), 0, 0, 1, 1);
        if (!st) st = sparseFinalize(sm);
        // Freed whether or not the build succeeded, since the matrix is the result from here on.
        free(out);
        if (st) {
            sparseFree(sm);
            return sparseStatusToError(uint32_t(st));
        }
    }
    // Nothing after this point can fail, so the operands may go.
    releaseOperand(ws, left);
    releaseOperand(ws, right);
    (void)rSparse;
    if (sparseResult) {
        // A plain assignment, which drops the left cell's earlier flags, VF_OWNERSHIP among them.
        left->flags = VT_SPARSEMAT | (complex ? VF_COMPLEX : 0);
        left->data = sm;
        left->size = SPARSE_MATRIX_WORDS;
    } else {
        left->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
        left->data = out;
        // Counted in doubles: a complex 2 x 3 result has size 12.
        left->size = complex ? 2 * n : n;
    }
    left->rows = rows;
    left->cols = cols;
    return 0;
}
