// The built-ins that pick or place single elements: subvec, putvals and where.
// Not whole-row selection (selrows.cpp) nor submat (selsubmat.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "values/ndlayout.h"
#include "matrix/select/selcommon.h"
#include "matrix/select/selhandlers.h"
#include "values/builtincall.h"

namespace {

// A 1-based position as a whole number in [1, limit]; false otherwise (NaN included).
bool positionIn(double v, double limit, uint64_t* out) {
    // The fraction is dropped before the range test, so 2.9 is position 2, while 0.9 becomes 0 and
    // is refused.
    v = std::trunc(v);
    // Written as a negated test because comparisons with NaN are false; testing v < 1.0 || v >
    // limit would let NaN through to the integer conversion.
    if (!(v >= 1.0 && v <= limit)) return false;
    *out = uint64_t(v);
    return true;
}

// Writes v's rows into x's elements at the zero-based positions pos; imaginary parts come from
// v's imaginary block, or are 0 when v is real.
void writeValues(double* x, uint64_t xElems, bool xComplex, const ValueCell* v, const uint64_t* pos, uint64_t n) {
    const double* s = static_cast<const double*>(v->data);
    const bool vComplex = valIsComplex(v);
    const uint64_t vElems = uint64_t(v->rows) * uint64_t(v->cols);
    for (uint64_t i = 0; i < n; i++) {
        // Only the first column of v is read. When a position occurs more than once, the last row
        // wins.
        x[pos[i]] = s[i * uint64_t(v->cols)];
        // The imaginary part of an element lies xElems words after its real part. If x is real,
        // imaginary parts of v are dropped.
        if (xComplex) x[xElems + pos[i]] = vComplex ? s[vElems + i * uint64_t(v->cols)] : 0.0;
    }
}

// The element (i, j) of a repeated operand: rows or columns of 1 repeat.
inline double at(const double* d, int64_t rows, int64_t cols, int64_t i, int64_t j) {
    // The strides come from the operand's own cols, not the result's, so a 1 x 4 row is read at j
    // for every i and a scalar at 0 throughout.
    return d[(rows == 1 ? 0 : i) * cols + (cols == 1 ? 0 : j)];
}

} // namespace

// Takes one element from each row of x, at the column given by the same row of ind, and returns
// them as a column. Operands are checked and converted first, then the values go into a new block
// that replaces the one on x.
MAT_BUILTIN(intr_subvec) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* ind = builtinArg(stack, top, 2, 2);
    if (valType(x) == VT_SCALAR) {
        double i = 0;
        if (argOneElement(ind, ERR_NOT_SCALAR, &i)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        // A scalar has only position 1. After truncation 1.7 still passes, and x itself stays as
        // the result.
        if (std::trunc(i) != 1.0) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
        matReleaseRest(ws, stack, top, 2);
        return matResultIndex(top, 2);
    }
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) == VT_STRING && valStringToCharElement(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valType(ind) == VT_SCALAR && valScalarToMatrix(ind)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(ind) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_WRONG_TYPE);
    // Checked before the column count, so an index vector laid out as a row usually reports
    // nonconformable arguments and not ERR_NOT_COLUMN.
    if (ind->rows != x->rows) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    if (ind->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const uint64_t r = uint64_t(x->rows), c = uint64_t(x->cols);
    const double* k = static_cast<const double*>(ind->data);
    if (valIsComplex(ind))
        for (uint64_t i = 0; i < r; i++)
            if (std::trunc(k[r + i]) != 0.0) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    const bool complex = valIsComplex(x);
    auto* d = static_cast<double*>(std::malloc(size_t(r * (complex ? 2 : 1)) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    for (uint64_t i = 0; i < r; i++) {
        uint64_t j = 0;
        if (!positionIn(k[i], double(c), &j)) {
            // The range is checked during the copy, so a bad index can turn up with d partly
            // filled. x hasn't been touched yet and d is freed here.
            std::free(d);
            return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
        }
        // j counts from 1. In a 2 x 3 matrix, column 3 of the second row is word 1 * 3 + 3 - 1 =
        // 5, the last one.
        d[i] = s[i * c + j - 1];
        if (complex) d[r + i] = s[r * c + i * c + j - 1];
    }
    matReleaseRest(ws, stack, top, 2);
    selSetMatrix(ws, x, d, int64_t(r), 1, complex, false);
    return matResultIndex(top, 2);
}

// Writes the values of v into x at the positions in idx. It works in two passes: every index row
// is first turned into a zero-based position in pos, and writeValues runs only if all of them are
// valid, so a bad index leaves the elements of x unchanged.
MAT_BUILTIN(intr_putvals) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    ValueCell* idx = builtinArg(stack, top, 3, 2);
    ValueCell* v = builtinArg(stack, top, 3, 3);
    if (valType(x) == VT_SCALAR) {
        double val = 0;
        // For a scalar x the result is simply the one value in v; the index operand is not
        // examined on this path.
        if (int32_t e = argOneElement(v, ERR_ARGUMENTS_NOT_CONFORMABLE, &val, ARG_EMPTY))
            return StackWhackError(ws, stack, freed, top, e);
        return matReturnScalar(ws, stack, top, 3, val);
    }
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const uint32_t t = valType(x);
    if (t != VT_MAT && t != VT_ARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    for (ValueCell* c : {idx, v}) {
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    if (idx->rows != v->rows) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    const uint64_t n = uint64_t(idx->rows), ic = uint64_t(idx->cols);
    const double* k = static_cast<const double*>(idx->data);
    // Asks for at least one entry so that an index with no rows isn't mistaken for a failed
    // allocation.
    uint64_t* pos = static_cast<uint64_t*>(std::malloc(size_t(n ? n : 1) * sizeof(uint64_t)));
    if (!pos) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int32_t err = 0;
    uint64_t elems = 0, skip = 0; // element count, and words before the elements (N-d orders)
    if (t == VT_MAT) {
        const uint64_t r = uint64_t(x->rows), c = uint64_t(x->cols);
        elems = r * c;
        if (ic == 2) {
            // Both halves of a pair are checked, so a column beyond cols(x) never reaches the next row.
            for (uint64_t i = 0; i < n && !err; i++) {
                uint64_t pr = 0, pc = 0;
                if (!positionIn(k[i * 2], double(r), &pr) || !positionIn(k[i * 2 + 1], double(c), &pc))
                    err = ERR_ILLEGAL_INDEX;
                else pos[i] = (pr - 1) * c + pc - 1;
            }
        } else if (ic == 1) {
            // A single index column counts along a vector, so x must have one row or one column.
            if (r != 1 && c != 1) err = ERR_ARGUMENTS_NOT_CONFORMABLE;
            for (uint64_t i = 0; i < n && !err; i++) {
                uint64_t p = 0;
                if (!positionIn(k[i], double(elems), &p)) err = ERR_ILLEGAL_INDEX;
                else pos[i] = p - 1;
            }
        } else {
            err = ERR_ARGUMENTS_NOT_CONFORMABLE;
        }
    } else {
        const uint64_t dims = uint64_t(x->rows);
        const double* orders = static_cast<const double*>(x->data);
        // The block of an N-d array begins with its orders, one word per dimension, and the
        // elements follow.
        skip = dims;
        elems = ndElementCount(orders, int64_t(dims));
        // An index row may name fewer dimensions than x has. The trailing ones then stay at their
        // first element, since only the strides of the named ones are added.
        if (ic > dims || ic == 0) err = ERR_ARGUMENTS_NOT_CONFORMABLE;
        if (!err && ic == 1)
            for (uint64_t d = 1; d < dims; d++)
                if (orders[d] != 1.0) err = ERR_ARGUMENTS_NOT_CONFORMABLE;
        for (uint64_t i = 0; i < n && !err; i++) {
            // Row (i1..ik): strides of the trailing dimensions, row order.
            double p = 0;
            for (uint64_t j = 0; j < ic; j++) {
                double stride = 1;
                for (uint64_t d = j + 1; d < dims; d++) stride *= orders[d];
                // With orders 2, 3, 4 the strides are 12, 4 and 1, so the index row (2, 1, 3)
                // gives 12 + 0 + 2 = 14, which is position 15 of 24.
                p += (std::trunc(k[i * ic + j]) - 1.0) * stride;
            }
            uint64_t q = 0;
            // p is zero-based while positionIn expects positions from 1, hence the 1 added here
            // and taken off again when pos is stored. A NaN index makes p NaN and is refused here.
            if (!positionIn(p + 1.0, double(elems), &q)) err = ERR_ILLEGAL_INDEX;
            else pos[i] = q - 1;
        }
    }
    // Comes after all index checks, so no work is done for a call that will be refused, and before
    // the write, which changes the block in place. x->data is read afresh afterwards.
    if (!err && matOwnBlock(x, x->size)) err = ERR_NOMEM;
    if (err) {
        std::free(pos);
        return StackWhackError(ws, stack, freed, top, err);
    }
    // v is still read here, so the operands can be released only after this call. Adding skip
    // steps over the orders of an N-d array.
    writeValues(static_cast<double*>(x->data) + skip, elems, valIsComplex(x), v, pos, n);
    std::free(pos);
    matReleaseRest(ws, stack, top, 3);
    return matResultIndex(top, 3);
}

// Picks each result element from the second input where the condition is nonzero and from the
// third where it is zero, repeating rows or columns of 1. The result ends up on the first cell, in
// a new block or in the block of an operand that already has the right size.
MAT_BUILTIN(intr_where) {
    constexpr int32_t op = int32_t(OPC_WHERE);
    if (int32_t err = matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* arg[3] = {builtinArg(stack, top, 3, 1), builtinArg(stack, top, 3, 2), builtinArg(stack, top, 3, 3)};
    for (ValueCell* c : arg)
        if (matIsReference(c)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Runs from the last input to the first, so when several have a wrong type the third is
    // reported first.
    for (int32_t i = 2; i >= 0; i--)
        if (valType(arg[i]) != VT_SCALAR && valType(arg[i]) != VT_MAT)
            return vmIntrinsicErrorf(st, op, arg[i], 3, stack, freed, top, ERR_TYPE_MISMATCH,
                                     "must be a matrix or vector.");
    int64_t rows[3], cols[3];
    const double* d[3];
    for (int32_t i = 0; i < 3; i++) {
        const bool sc = valType(arg[i]) == VT_SCALAR;
        rows[i] = sc ? 1 : arg[i]->rows;
        cols[i] = sc ? 1 : arg[i]->cols;
        // A scalar is read in place as a 1 x 1 matrix. These pointers lead into the operand cells
        // and blocks, so nothing may be released until the result is computed.
        d[i] = sc ? &arg[i]->value : static_cast<const double*>(arg[i]->data);
    }
    // a and b are the inputs compared, named is the one the error points at, and inRows selects
    // rows or columns.
    struct Pair {
        int32_t a, b, named;
        bool inRows;
        const char* text;
    };
    static const Pair checks[] = {
        {0, 1, 0, true, "and second input must have the same number of rows or a single row"},
        {0, 1, 0, false, "and second input must have the same number of columns or a single column"},
        {0, 2, 0, true, "and third input must have the same number of rows or a single row"},
        {0, 2, 0, false, "and third input must have the same number of columns or a single column"},
        {1, 2, 1, true, "final two inputs must have the same number of rows or a single row"},
        {1, 2, 1, false, "final two inputs must have the same number of columns or a single column"},
    };
    // The table order decides which message appears when several pairs disagree.
    for (const Pair& p : checks) {
        const int64_t x = p.inRows ? rows[p.a] : cols[p.a], y = p.inRows ? rows[p.b] : cols[p.b];
        if (x > 1 && y > 1 && x != y)
            return vmIntrinsicErrorf(st, op, arg[p.named], 3, stack, freed, top, ERR_NOT_CONFORMABLE_149, "%s",
                                     p.text);
    }
    int64_t r = 1, c = 1;
    for (int32_t i = 0; i < 3; i++) {
        // The checks above guarantee that extents above 1 agree, so the first one found is the
        // result's. A 3 x 1 condition with a 1 x 4 row and a scalar gives 3 x 4.
        if (r == 1 && rows[i] > 1) r = rows[i];
        if (c == 1 && cols[i] > 1) c = cols[i];
    }
    if (r == 1 && c == 1) {
        // The negated comparison makes a NaN condition count as true, here and in the loop below.
        const double x = !(d[0][0] == 0.0) ? d[1][0] : d[2][0];
        return matReturnScalar(ws, stack, top, 3, x);
    }
    const uint64_t words = uint64_t(r) * uint64_t(c);
    // Requiring the full result size matters: a smaller operand is read repeatedly, and writing
    // into it would change values still to be read.
    int32_t reuse = -1; // an owned real block of exactly the result's size takes the result
    for (int32_t i = 0; i < 3 && reuse < 0; i++)
        if (valType(arg[i]) == VT_MAT && !valIsComplex(arg[i]) && valOwnsBlock(arg[i]) && rows[i] == r && cols[i] == c) reuse = i;
    double* out = reuse >= 0 ? static_cast<double*>(arg[reuse]->data)
                             : static_cast<double*>(std::malloc(size_t(words) * sizeof(double)));
    if (!out) return vmIntrinsicError(st, op, nullptr, 3, stack, freed, top, ERR_NOMEM);
    // In-place writes are safe: element (i, j) of the reused block is read before it is written.
    for (int64_t i = 0; i < r; i++)
        for (int64_t j = 0; j < c; j++) {
            const bool t = !(at(d[0], rows[0], cols[0], i, j) == 0.0);
            out[i * c + j] = t ? at(d[1], rows[1], cols[1], i, j) : at(d[2], rows[2], cols[2], i, j);
        }
    ValueCell* cond = arg[0];
    if (reuse > 0) { // the block moves to the result
        // The pointer is cleared before matReleaseRest, so releasing this operand can't free the
        // block that out now refers to.
        arg[reuse]->data = nullptr;
        arg[reuse]->flags |= VF_OWNERSHIP;
    }
    matReleaseRest(ws, stack, top, 3);
    // When the condition's own block holds the result, a full release would free it, so only the
    // metadata is detached. Otherwise the old contents of the cell are released before it takes
    // the result.
    if (reuse == 0) dfDetachMetainfo(ws, cond);
    else valReleaseAny(ws, cond);
    valSetMatrix(cond, out, r, c);
    return matResultIndex(top, 3);
}
