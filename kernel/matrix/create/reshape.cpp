// The built-ins that give a value new dimensions: reshape and its three-argument core __reshape,
// which repeats the elements cyclically when the new shape holds more. Not the stacking built-ins.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/structcopy.h"
#include "values/structdef.h"
#include "core/structvalue.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/select/selcommon.h"
#include "matrix/create/createhandlers.h"
#include "matrix/select/selhandlers.h"
#include "values/builtincall.h"
#include "core/argmarker.h"

namespace {

// The two- or three-argument form takes its marker out of the stack, supplies a column count of 1
// if none was given, and calls the three-argument core. The core settles the rows r and columns c,
// compares the old element count n with the new count m, releases the size arguments and hands the
// first cell to a helper chosen by type. The helpers change that cell in place and need m, and n
// where they take it, to be at least 1. Equal counts need little more than new dimensions; other
// counts build new storage or resize the old.
constexpr uint64_t RESHAPE_MAX_ELEMENTS = uint64_t(1) << 53; // counts given as doubles

// A size argument of reshape: an inline scalar or one-element matrix, rounded; else 71.
int32_t sizeArg(const ValueCell* c, int64_t* out) {
    if (matIsReference(c)) return ERR_MISSING_ARGS;
    double x = 0;
    if (argOneElement(c, ERR_NOT_SCALAR, &x)) return ERR_TYPE_MISMATCH;
    x = selRound(x);
    // The negated test also catches NaN, and the range keeps the cast to int64_t defined. Zero and
    // negative sizes pass, because the caller can derive one size from the other.
    if (!(x > -9.0e18 && x < 9.0e18)) return ERR_ARGUMENT_MUST_POSITIVE;
    *out = int64_t(x);
    return 0;
}

// m elements of a real or complex block of n elements per part, repeated or cut from the first.
double* cyclicCopy(const double* src, uint64_t n, uint64_t m, bool complex) {
    const uint64_t parts = complex ? 2 : 1;
    auto* d = static_cast<double*>(std::malloc(size_t(m * parts) * sizeof(double)));
    if (!d) return nullptr;
    for (uint64_t p = 0; p < parts; p++) {
        // The imaginary part starts n elements into the source but m elements into the result.
        const double* s = src + p * n;
        double* t = d + p * m;
        // n must not be 0, or k would never advance. With n = 3 and m = 8 the copies hold 3, 3 and
        // 2 elements.
        for (uint64_t k = 0; k < m; k += n) std::memcpy(t + k, s, size_t(std::min(n, m - k)) * sizeof(double));
    }
    return d;
}

int32_t reshapeMatrix(Workspace* ws, ValueCell* x, int64_t r, int64_t c, uint64_t m, uint64_t n) {
    const bool complex = valIsComplex(x);
    // Metadata is kept as long as the column count stays the same, even if rows are added or cut.
    const bool keepMeta = c == x->cols;
    if (m == n && valType(x) == VT_MAT) {
        if (!keepMeta) dfDetachMetainfo(ws, x);
        x->rows = r;
        x->cols = c;
        return 0;
    }
    double* d = cyclicCopy(static_cast<const double*>(x->data), n, m, complex);
    if (!d) return ERR_NOMEM;
    selSetMatrix(ws, x, d, r, c, complex, keepMeta);
    return 0;
}

int32_t reshapeStrArray(Workspace* ws, ValueCell* x, int64_t r, int64_t c, uint64_t m, uint64_t n) {
    if (m == n) {
        x->rows = r;
        x->cols = c;
        return 0;
    }
    // A single element becomes a plain string, not a 1 x 1 string array. Its characters lie inside
    // x, so they are copied out before x is released.
    if (m == 1) {
        const StrArrayEntry* e = valStrArrayEntries(x);
        char* s = static_cast<char*>(std::calloc(size_t(valWordsFor(e[0].length)), 8));
        if (!s) return ERR_NOMEM;
        std::memcpy(s, valStrArrayChars(x) + e[0].offset, size_t(e[0].length));
        valReleaseAny(ws, x);
        valSetString(x, s, e[0].length);
        return 0;
    }
    std::vector<uint64_t> pick(m);
    // With n = 2 and m = 5 the picks are 0, 1, 0, 1, 0.
    for (uint64_t k = 0; k < m; k++) pick[k] = k % n;
    return selKeepStrings(ws, x, pick.data(), r, c);
}

int32_t reshapeString(Workspace* ws, ValueCell* x, int64_t r, int64_t c, uint64_t m) {
    if (m == 1) return 0;
    if (valStringToStrArray(x)) return ERR_NOMEM;
    std::vector<uint64_t> pick(m, 0); // every element a copy of the string
    return selKeepStrings(ws, x, pick.data(), r, c);
}

// Structure arrays: cut elements have their members freed, repeated ones are deep copies.
int32_t reshapeStruct(Workspace* ws, ValueCell* x, int64_t r, int64_t c, uint64_t m, uint64_t n) {
    // The block is resized and its members freed below, so the cell must own it first.
    if (!valOwnsBlock(x) && structValueDup(ws, x)) return ERR_NOMEM;
    const uint64_t mc = structMemberCount(x);
    auto* members = static_cast<StructMember*>(x->data);
    if (m < n) {
        structMembersFree(ws, members + m * mc, (n - m) * mc);
    } else if (m > n) {
        void* grown = std::realloc(members, size_t(m * mc) * sizeof(StructMember));
        if (!grown) return ERR_NOMEM;
        members = static_cast<StructMember*>(grown);
        // Stored at once, since realloc may have moved the block and a later error exit must find
        // the valid pointer.
        x->data = grown;
        for (uint64_t k = n; k < m; k++) {
            // The memcpy shares the source's pointers until structMembersDup gives the record its
            // own copies. With n = 2 and m = 5, records 2, 3 and 4 come from 0, 1 and 0.
            std::memcpy(members + k * mc, members + (k % n) * mc, size_t(mc) * sizeof(StructMember));
            if (structMembersDup(ws, members + k * mc, mc)) {
                structMembersFree(ws, members + n * mc, (k - n) * mc); // the copies made so far
                return ERR_NOMEM;
            }
        }
    }
    if (m < n) { // shrinking never moves the kept records
        if (void* p = std::realloc(members, size_t(m * mc) * sizeof(StructMember))) x->data = p;
    }
    // Dimensions and size change last, so a failed growth leaves a cell that still describes its n
    // original records.
    x->rows = r;
    x->cols = c;
    x->size = m * mc * (sizeof(StructMember) / 8);
    return 0;
}

} // namespace

MAT_BUILTIN(intr_reshape_priv) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int64_t r = 0, c = 0;
    int32_t err = sizeArg(builtinArg(stack, top, 3, 2), &r);
    if (!err) err = sizeArg(builtinArg(stack, top, 3, 3), &c);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    const uint64_t n = selElementCount(x);
    // A size below 1 is derived from the other by integer division. With n = 6, r = 4 gives c = 1
    // and drops two elements, while r = 7 gives c = 0 and fails the next check.
    if (r >= 1 && c < 1) c = int64_t(n / uint64_t(r));
    else if (c >= 1 && r < 1) r = int64_t(n / uint64_t(c));
    if (r < 1 || c < 1) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_POSITIVE);
    // Each size can be near 9e18, so the product is formed in 128 bits before it is compared with
    // the limit.
    const unsigned __int128 m128 = (unsigned __int128)uint64_t(r) * uint64_t(c);
    if (m128 > RESHAPE_MAX_ELEMENTS) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_TOO_LARGE);
    const uint64_t m = uint64_t(m128);
    matReleaseRest(ws, stack, top, 3);
    // The size cells are released by now, so the error exits below start from the result index t
    // instead of top.
    const int32_t t = matResultIndex(top, 3);
    switch (valType(x)) {
    case VT_SCALAR:
        if (m == 1) return t;
        if (valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, t, ERR_NOMEM);
        err = reshapeMatrix(ws, x, r, c, m, 1);
        break;
    case VT_MAT:
        // With n = 0 the loop in cyclicCopy would not end, and k % n in the other helpers would
        // divide by zero.
        if (valIsEmpty(x) || n == 0) return StackWhackError(ws, stack, freed, t, ERR_MATRIX_EMPTY);
        err = reshapeMatrix(ws, x, r, c, m, n);
        break;
    case VT_STRING:
        err = reshapeString(ws, x, r, c, m);
        break;
    case VT_STRARRAY:
        if (n == 0) return StackWhackError(ws, stack, freed, t, ERR_MATRIX_EMPTY);
        err = reshapeStrArray(ws, x, r, c, m, n);
        break;
    case VT_OSTRUCT:
        if (n == 0 || !x->data) return StackWhackError(ws, stack, freed, t, ERR_MATRIX_EMPTY);
        err = reshapeStruct(ws, x, r, c, m, n);
        break;
    default:
        err = ERR_TYPE_MISMATCH;
    }
    return err ? StackWhackError(ws, stack, freed, t, err) : t;
}

MAT_BUILTIN(intr_reshape) {
    const int32_t d = valFindArgMarker(2, 3, int32_t(OPC_RESHAPE), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t mark = top - d;
    // Shifting down closes the gap at the marker. The old top cell is then a stale duplicate,
    // which top-- drops without releasing it.
    for (int32_t k = mark; k < top; k++) stack[k] = stack[k + 1]; // the marker owns nothing
    top--;
    // Two cells above the marker are the value and a row count, so the column count 1 goes into
    // the slot just vacated.
    if (d == 2) {
        top++;
        valSetScalar(stack + top, 1.0);
    }
    return intr_reshape_priv(ws, st, stack, freed, frame, top);
}
