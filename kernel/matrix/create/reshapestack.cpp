// The built-ins that reorder or stack elements without computing new numbers: rev, vec, vecr,
// vech, xpnd and gdtfastcat. Not reshape, which gives a value new dimensions.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/select/selcommon.h"
#include "matrix/create/createhandlers.h"
#include "matrix/select/selhandlers.h"
#include "values/builtincall.h"

namespace {

// Each built-in here takes its argument cell, rearranges the elements and leaves the result in the
// same cell. Matrices are stored row by row, with the whole imaginary part after the whole real
// part, so the loops run once per part. Where the storage order already fits, just the dimensions
// change; otherwise a new block is filled completely from the old one before selSetMatrix installs
// it. String arrays are reordered through a list of source positions given to selKeepStrings. The
// allocator asks for at least one element, so a null result means failure even for a count of 0.
double* allocDoubles(uint64_t n) { return static_cast<double*>(std::malloc(size_t(n ? n : 1) * sizeof(double))); }

// An N-d array's elements as one column (orders dropped); 0 or ERR_NOMEM.
int32_t arrayToColumn(Workspace* ws, ValueCell* x) {
    // For this type rows holds the number of dimensions, and the block begins with that many
    // orders. A real 2 x 3 x 4 array has size 27, of which 3 are orders and 24 are elements.
    const uint64_t dims = uint64_t(x->rows);
    const bool complex = valIsComplex(x);
    const uint64_t n = (x->size - dims) / (complex ? 2 : 1);
    const double* src = static_cast<const double*>(x->data) + dims;
    double* d = allocDoubles(n * (complex ? 2 : 1));
    if (!d) return ERR_NOMEM;
    std::memcpy(d, src, size_t(n * (complex ? 2 : 1)) * sizeof(double));
    selSetMatrix(ws, x, d, int64_t(n), 1, complex, false);
    return 0;
}

} // namespace

MAT_BUILTIN(intr_rev) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    const uint32_t t = valType(x);
    if (t == VT_SCALAR) return top;
    if (t == VT_STRING) {
        // The length counts the terminating zero, so an empty string has length 1.
        const uint64_t len = x->cols > 0 ? uint64_t(x->cols) : 1;
        auto* s = static_cast<char*>(std::calloc(size_t(valWordsFor(len)), 8));
        if (!s) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        const char* src = static_cast<const char*>(x->data);
        // The last byte is left to calloc's zero as the terminator. For "abc", len is 4 and s[0]
        // takes src[2].
        for (uint64_t k = 0; k + 1 < len; k++) s[k] = src[len - 2 - k];
        valReleaseAny(ws, x);
        valSetString(x, s, len);
        return top;
    }
    if (t != VT_MAT && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // Whole rows are reversed, not single elements, so one row stays as it is.
    if (x->rows == 1) return top;
    const uint64_t r = uint64_t(x->rows), c = uint64_t(x->cols);
    if (t == VT_STRARRAY) {
        std::vector<uint64_t> pick(r * c);
        // A 3 x 2 array gives the picks 4, 5, 2, 3, 0, 1.
        for (uint64_t i = 0; i < r; i++)
            for (uint64_t j = 0; j < c; j++) pick[i * c + j] = (r - 1 - i) * c + j;
        if (selKeepStrings(ws, x, pick.data(), int64_t(r), int64_t(c)))
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        return top;
    }
    const bool complex = valIsComplex(x);
    const uint64_t parts = complex ? 2 : 1;
    double* d = allocDoubles(r * c * parts);
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    for (uint64_t p = 0; p < parts; p++)
        for (uint64_t i = 0; i < r; i++)
            std::memcpy(d + p * r * c + i * c, s + p * r * c + (r - 1 - i) * c, size_t(c) * sizeof(double));
    // The columns keep their places, so the metadata is kept too.
    selSetMatrix(ws, x, d, int64_t(r), int64_t(c), complex, true);
    return top;
}

MAT_BUILTIN(intr_vec) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    const uint32_t t = valType(x);
    if (t == VT_SCALAR || t == VT_STRING) return top;
    if (t != VT_MAT && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const uint64_t r = uint64_t(x->rows), c = uint64_t(x->cols);
    if (t == VT_STRARRAY) {
        // A row or column already has its elements in the right order and skips the reordering.
        if (r != 1 && c != 1) {
            std::vector<uint64_t> pick(r * c);
            // Columns are stacked one under the other: a 2 x 3 array gives the picks 0, 3, 1, 4,
            // 2, 5.
            for (uint64_t j = 0; j < c; j++)
                for (uint64_t i = 0; i < r; i++) pick[j * r + i] = i * c + j;
            if (selKeepStrings(ws, x, pick.data(), int64_t(r * c), 1))
                return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        x->rows = int64_t(r * c);
        x->cols = 1;
        return top;
    }
    if (r == 1 || c == 1) {
        // The columns that the metadata describes merge into one, so it is detached before the
        // shape changes.
        dfDetachMetainfo(ws, x);
        x->rows = int64_t(r * c);
        x->cols = 1;
        return top;
    }
    const bool complex = valIsComplex(x);
    double* d = allocDoubles(r * c * (complex ? 2 : 1));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    // The transpose of a matrix stored by rows holds the original's columns one after another,
    // which is the stacked order wanted. Each part is transposed separately.
    matTransposeCopy(s, r, c, d);
    if (complex) matTransposeCopy(s + r * c, r, c, d + r * c);
    selSetMatrix(ws, x, d, int64_t(r * c), 1, complex, false);
    return top;
}

MAT_BUILTIN(intr_vecr) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    switch (valType(x)) {
    case VT_SCALAR:
    case VT_STRING:
        return top;
    case VT_MAT:
        // Stacking rows matches the storage order, so no element moves. Matrices drop their
        // metadata first and then share the string array's change of dimensions.
        dfDetachMetainfo(ws, x);
        [[fallthrough]];
    case VT_STRARRAY:
        x->rows = x->rows * x->cols;
        x->cols = 1;
        return top;
    case VT_ARRAY:
        if (arrayToColumn(ws, x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        return top;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
}

MAT_BUILTIN(intr_vech) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) return top;
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    const uint64_t n = uint64_t(x->rows), m = n * (n + 1) / 2;
    const bool complex = valIsComplex(x);
    double* d = allocDoubles(m * (complex ? 2 : 1));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(x->data);
    for (uint64_t p = 0; p < (complex ? 2u : 1u); p++) {
        uint64_t k = p * m;
        // The lower triangle is taken row by row with its diagonal. For n = 3, m is 6 and the
        // source offsets are 0, 3, 4, 6, 7, 8.
        for (uint64_t i = 0; i < n; i++)
            for (uint64_t j = 0; j <= i; j++) d[k++] = s[p * n * n + i * n + j];
    }
    selSetMatrix(ws, x, d, int64_t(m), 1, complex, false);
    return top;
}

MAT_BUILTIN(intr_xpnd) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* v = builtinArg(stack, top, 1, 1);
    if (valType(v) == VT_SCALAR) return top;
    if (valType(v) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (v->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const uint64_t m = uint64_t(v->rows);
    // Solves n(n + 1)/2 = m for n and truncates; the next line rejects lengths that are not
    // triangular. m = 6 gives (7 - 1)/2 = 3, while m = 5 gives 2, whose triangle holds 3 elements.
    const uint64_t n = uint64_t((std::sqrt(8.0 * double(m) + 1.0) - 1.0) / 2.0);
    if (n * (n + 1) / 2 != m) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    const bool complex = valIsComplex(v);
    double* d = allocDoubles(n * n * (complex ? 2 : 1));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* s = static_cast<const double*>(v->data);
    for (uint64_t p = 0; p < (complex ? 2u : 1u); p++) {
        double* o = d + p * n * n;
        const double* in = s + p * m;
        const double sign = p == 1 ? -1.0 : 1.0; // Hermitian: the upper triangle is conjugated
        // Reads the order that vech writes. The lower triangle must be complete before the second
        // pass, which mirrors it upwards.
        for (uint64_t i = 0; i < n; i++)
            for (uint64_t j = 0; j <= i; j++) o[i * n + j] = *in++;
        // The diagonal is not visited, so its imaginary parts stay as given.
        for (uint64_t i = 0; i < n; i++)
            for (uint64_t j = i + 1; j < n; j++) o[i * n + j] = sign * o[j * n + i];
    }
    selSetMatrix(ws, v, d, int64_t(n), int64_t(n), complex, false);
    return top;
}

MAT_BUILTIN(intr_gdtfastcat) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* kc = stack + top;
    double kd = 0;
    if (int32_t e = argStrictScalar(kc, ERR_TYPE_MISMATCH, &kd)) return StackWhackError(ws, stack, freed, top, e);
    kd = std::trunc(kd);
    // The arguments lie above frame->top, and the topmost one is k itself. Bounding k by the rest
    // keeps builtinArg within this call's cells.
    const int64_t passed = int64_t(top) - int64_t(frame->top) - 1; // cells of this call below k
    // The negated comparison also rejects NaN. A fraction was cut before this, so 2.9 counts as 2.
    if (!(kd >= 1.0) || kd > double(passed)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t k = int32_t(kd);
    // The k columns and the count cell together form the argument list.
    const int32_t n = k + 1;
    ValueCell* c1 = builtinArg(stack, top, n, 1);
    for (int32_t j = 1; j <= k; j++) {
        const ValueCell* c = builtinArg(stack, top, n, j);
        if (valType(c) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (valIsComplex(c)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX); // never drop imaginary parts
        if (c->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
        if (c->rows != c1->rows) return StackWhackError(ws, stack, freed, top, ERR_ROWS);
    }
    const uint64_t r = uint64_t(c1->rows);
    double* d = allocDoubles(r * uint64_t(k));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (int32_t j = 0; j < k; j++) {
        const double* s = static_cast<const double*>(builtinArg(stack, top, n, j + 1)->data);
        // Columns are interleaved into rows: (1, 2, 3) and (4, 5, 6) become 1, 4, 2, 5, 3, 6.
        for (uint64_t i = 0; i < r; i++) d[i * uint64_t(k) + uint64_t(j)] = s[i];
    }
    // The source columns are released after the last read; the first cell stays to receive the
    // result.
    matReleaseRest(ws, stack, top, n);
    selSetMatrix(ws, c1, d, int64_t(r), k, false, false);
    return matResultIndex(top, n);
}
