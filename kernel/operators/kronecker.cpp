// The Kronecker product .*. and the horizontal direct product *~, real and complex, and the row join.
// Not concatenation operators; matJoinRowsReal is their kernel for two real matrices.
#include "operators/kronecker.h"

#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

// Builds the two products of a pair of stack cells and leaves the result in the lower one. The op_
// handlers check the operand count, then kp() or hdp() turns both cells into matrices, checks the
// result size against this limit, allocates, fills the block and passes it to store(), which
// releases the old operands. Real data goes through the plain kernels, complex data through
// parts() and cmul(). The operands are read until the block is full, so store() must come last.
constexpr uint64_t KP_MAX_WORDS = uint64_t(1) << 53; // largest result block in 8-byte words

// Writes the product in row order through one running pointer, so the loop order alone decides
// where a value lands. The two special cases give the same order as the general one: for x = [1 2]
// and y the column 3, 4, the cy == 1 branch writes 3 6 4 8. It reads real parts only, and out
// needs rx * ry * cx * cy doubles apart from both operands.
void kronKernel(const ValueCell* x, const ValueCell* y, double* out) {
    const double* X = static_cast<const double*>(x->data);
    const double* Y = static_cast<const double*>(y->data);
    const int64_t rx = x->rows, cx = x->cols, ry = y->rows, cy = y->cols;
    double* o = out;
    if (cx == 1) {
        // Each element of the column x scales the whole of y.
        for (int64_t r = 0; r < rx; ++r)
            for (int64_t e = 0; e < ry * cy; ++e) *o++ = X[r] * Y[e];
    } else if (cy == 1) {
        // Each element of the column y scales a row of x.
        for (int64_t r = 0; r < rx; ++r)
            for (int64_t j = 0; j < ry; ++j)
                for (int64_t k = 0; k < cx; ++k) *o++ = X[r * cx + k] * Y[j];
    } else {
        // Result row r * ry + j is made of cx runs, one for each element of row r of x, and each
        // run is row j of y scaled by that element.
        for (int64_t r = 0; r < rx; ++r)
            for (int64_t j = 0; j < ry; ++j)
                for (int64_t k = 0; k < cx; ++k) {
                    const double s = X[r * cx + k];
                    const double* yr = Y + j * cy;
                    for (int64_t l = 0; l < cy; ++l) *o++ = s * yr[l];
                }
    }
}

// Pairs rows with the same index: row i of y is repeated once per element of row i of x. The rows
// [1 2] and [3 4 5] give 3 4 5 6 8 10. Both operands must have the given number of rows, which is
// not checked here.
void hdpKernel(const double* x, int64_t rows, int64_t xcols, const double* y, int64_t ycols, double* out) {
    double* o = out;
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t k = 0; k < xcols; ++k) {
            const double s = x[i * xcols + k];
            const double* yr = y + i * ycols;
            for (int64_t l = 0; l < ycols; ++l) *o++ = s * yr[l];
        }
}

// Returns 1 when joined and 0 on a row mismatch, with dest untouched; the error-number functions
// in this file use 0 for success instead. Imaginary parts are not copied, so both operands must be
// real, and dest must hold rows * (lc + rc) doubles outside both blocks.
int32_t matJoinRowsReal(const ValueCell* left, const ValueCell* right, double* dest) {
    if (left->rows != right->rows) return 0;
    const int64_t lc = left->cols, rc = right->cols, w = lc + rc;
    const double* L = static_cast<const double*>(left->data);
    const double* R = static_cast<const double*>(right->data);
    for (int64_t k = 0; k < left->rows; ++k) {
        // Widths of 2 and 3 make w = 5: row 1 takes dest[5..6] from L[2..3] and dest[7..9] from
        // R[3..5].
        memcpy(dest + k * w, L + k * lc, size_t(lc) * sizeof(double));
        memcpy(dest + k * w + lc, R + k * rc, size_t(rc) * sizeof(double));
    }
    return 1;
}

namespace {

// Products of a complex left and right factor of the two products (a real part has zero imaginary part).
struct Parts {
    const double* re;
    // Null for a real operand; cmul() then reads the part as 0.0.
    const double* im;
};
// The pointers lead into the cell's own block, so they are valid only until store() frees it.
inline Parts parts(const ValueCell* c) {
    const double* d = static_cast<const double*>(c->data);
    return {d, valIsComplex(c) ? d + c->rows * c->cols : nullptr};
}
inline void cmul(const Parts& a, int64_t i, const Parts& b, int64_t j, double* re, double* im) {
    const double ar = a.re[i], ai = a.im ? a.im[i] : 0.0, br = b.re[j], bi = b.im ? b.im[j] : 0.0;
    *re = ar * br - ai * bi;
    *im = ar * bi + ai * br;
}

// Words of a rows x cols result, or 0 when it would exceed the limit.
uint64_t resultWords(uint64_t rows, uint64_t cols, bool complex) {
    // Dividing the limit avoids a product that could wrap around 64 bits and look small. Zero rows
    // skip the division and give 0, the same value as a result that is too large, so callers must
    // look at the factors to tell the two apart.
    if (rows && cols > KP_MAX_WORDS / rows) return 0;
    const uint64_t n = rows * cols;
    if (complex && n > KP_MAX_WORDS / 2) return 0;
    return complex ? 2 * n : n;
}

// Scalars become 1 x 1 matrices, strings character elements; 0 or an error number.
int32_t asMatrix(ValueCell* c, bool left) {
    // The conversion changes the cell in place, and a later error does not undo it. Only a left
    // operand is tested for VF_REFERENCE, and that test comes before the type error.
    switch (valType(c)) {
    case VT_SCALAR:
        return valScalarToMatrix(c) ? ERR_NOMEM : 0;
    case VT_STRING:
        if (left && (c->flags & VF_REFERENCE)) return ERR_MISSING_ARGS;
        return valStringToCharElement(c) ? ERR_NOMEM : 0;
    case VT_MAT:
        return left && (c->flags & VF_REFERENCE) ? ERR_MISSING_ARGS : 0;
    default:
        return left && (c->flags & VF_REFERENCE) ? ERR_MISSING_ARGS : ERR_ARG_TYPE;
    }
}

// Stores an owned result block in the left cell and consumes the right one.
void store(Workspace* ws, ValueCell* left, ValueCell* right, double* block, int64_t rows, int64_t cols, bool complex,
           bool keepMeta) {
    // Detaching the metadata and freeing the old block both need the cell's old fields, so they
    // come before the assignments.
    if (!keepMeta) dfDetachMetainfo(ws, left);
    if (valOwnsBlock(left)) free(left->data);
    valRelease(ws, right);
    // Rebuilding the flags keeps at most the metadata bit. The ownership bits are dropped, which
    // makes the cell the owner of the new block.
    left->flags = (left->flags & VF_METADATA) | VT_MAT | (complex ? VF_COMPLEX : 0);
    left->data = block;
    left->rows = rows;
    left->cols = cols;
    // The size counts doubles, not elements: a complex 2 x 3 result stores 12.
    left->size = uint64_t(rows) * uint64_t(cols) * (complex ? 2 : 1);
}

int32_t kp(Workspace* ws, ValueCell* L, ValueCell* R) {
    if (valType(L) == VT_SCALAR && valScalarToMatrix(L)) return ERR_NOMEM;
    if (valType(R) == VT_SCALAR && valScalarToMatrix(R)) return ERR_NOMEM;
    if (L->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (int32_t e = asMatrix(L, true)) return e;
    if (int32_t e = asMatrix(R, false)) return e;
    const bool complex = valIsComplex(L) || valIsComplex(R);
    const uint64_t p = uint64_t(L->rows), q = uint64_t(L->cols), r = uint64_t(R->rows), s = uint64_t(R->cols);
    // p * r and q * s are checked here because they are multiplied before resultWords() sees them,
    // and a wrapped product would pass its test.
    if ((r && p > KP_MAX_WORDS / r) || (s && q > KP_MAX_WORDS / s)) return ERR_TOO_LARGE;
    const uint64_t words = resultWords(p * r, q * s, complex);
    // A count of 0 is an error only if no dimension is zero; otherwise the result is simply empty.
    if (!words && p && r && q && s) return ERR_TOO_LARGE;
    // An empty result still asks for one word, so the request is never for zero bytes.
    double* out = static_cast<double*>(valBlockAlloc((words ? words : 1) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    if (!complex) {
        kronKernel(L, R, out);
    } else {
        const Parts a = parts(L), b = parts(R);
        const uint64_t n = p * r * q * s, w = q * s;
        for (uint64_t i = 0; i < p; ++i)
            for (uint64_t j = 0; j < q; ++j)
                for (uint64_t f = 0; f < r; ++f)
                    for (uint64_t g = 0; g < s; ++g) {
                        // With p = 1 and q = r = s = 2, the indices j = 1, f = 1, g = 0 give o = 1
                        // * 4 + 1 * 2 + 0 = 6, from element 1 of the left and element 2 of the
                        // right operand.
                        const uint64_t o = (i * r + f) * w + j * s + g;
                        cmul(a, int64_t(i * q + j), b, int64_t(f * s + g), &out[o], &out[o + n]);
                    }
    }
    // Column metadata describes the left operand's columns: it cannot follow a change in their number.
    store(ws, L, R, out, int64_t(p * r), int64_t(q * s), complex, s == 1);
    return 0;
}

int32_t hdp(Workspace* ws, ValueCell* L, ValueCell* R) {
    if (valType(L) == VT_SCALAR) {
        if (valScalarToMatrix(L)) return ERR_NOMEM;
    } else if (int32_t e = asMatrix(L, true)) {
        return e;
    }
    if (int32_t e = asMatrix(R, false)) return e;
    // A scalar has become a 1 x 1 matrix by now, so it pairs only with a one-row operand and is
    // not spread over several rows.
    if (L->rows != R->rows) return ERR_NOT_CONFORMABLE;
    const bool complex = valIsComplex(L) || valIsComplex(R);
    const uint64_t n = uint64_t(L->rows), p = uint64_t(L->cols), q = uint64_t(R->cols);
    // Guards p * q before it is passed on as the column count.
    if (q && p > KP_MAX_WORDS / q) return ERR_TOO_LARGE;
    const uint64_t words = resultWords(n, p * q, complex);
    if (!words && n && p && q) return ERR_TOO_LARGE;
    double* out = static_cast<double*>(valBlockAlloc((words ? words : 1) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    if (!complex) {
        hdpKernel(static_cast<const double*>(L->data), int64_t(n), int64_t(p), static_cast<const double*>(R->data),
                  int64_t(q), out);
    } else {
        const Parts a = parts(L), b = parts(R);
        const uint64_t total = n * p * q;
        for (uint64_t k = 0; k < n; ++k)
            for (uint64_t i = 0; i < p; ++i)
                for (uint64_t j = 0; j < q; ++j) {
                    // With p = 2 and q = 3, the indices k = 1, i = 1, j = 2 give o = 6 + 3 + 2 =
                    // 11, from left element 3 and right element 5.
                    const uint64_t o = k * p * q + i * q + j;
                    cmul(a, int64_t(k * p + i), b, int64_t(k * q + j), &out[o], &out[o + total]);
                }
    }
    store(ws, L, R, out, int64_t(n), int64_t(p * q), complex, false);
    return 0;
}

} // namespace

// The right operand is at top and the left one just below, so two cells must lie above frame->top.
// On success the result sits in the left cell and top - 1 is returned as the new top; on an error
// the value of StackWhackError() is passed on.
int32_t op_kp(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top < frame->top + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t err = kp(ws, &stack[top - 1], &stack[top])) return StackWhackError(ws, stack, freed, top, err);
    return top - 1;
}

int32_t op_hdp(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top) {
    if (top < frame->top + 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t err = hdp(ws, &stack[top - 1], &stack[top])) return StackWhackError(ws, stack, freed, top, err);
    return top - 1;
}
