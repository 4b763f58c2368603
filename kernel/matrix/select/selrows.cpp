// The built-ins that keep or drop whole rows: getrow, gettrrow, delif, selif, packr, delrows, trim.
// Not element-wise selection (selput.cpp).
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "matrix/select/selcommon.h"
#include "matrix/select/selhandlers.h"
#include "values/relclass.h" // relIsNanClass is the missing test of these built-ins
#include "values/builtincall.h"

namespace {

// The rows of a real or complex matrix listed in keep (ascending or not), as a new block.
double* copyRows(const ValueCell* x, const std::vector<int64_t>& keep) {
    const uint64_t r = uint64_t(x->rows), c = uint64_t(x->cols), n = keep.size();
    const uint64_t parts = valIsComplex(x) ? 2 : 1;
    const uint64_t words = n * c * parts;
    auto* d = static_cast<double*>(std::malloc(size_t(words ? words : 1) * sizeof(double)));
    if (!d) return nullptr;
    const double* s = static_cast<const double*>(x->data);
    for (uint64_t p = 0; p < parts; p++)
        for (uint64_t i = 0; i < n; i++)
            std::memcpy(d + p * n * c + i * c, s + p * r * c + uint64_t(keep[i]) * c, size_t(c) * sizeof(double));
    return d;
}

// x without the rows that are not in keep: matrix or string array. 0 or ERR_NOMEM.
int32_t keepRows(Workspace* ws, ValueCell* x, const std::vector<int64_t>& keep, bool keepMeta) {
    const int64_t c = x->cols;
    if (valType(x) == VT_STRARRAY) {
        std::vector<uint64_t> pick;
        pick.reserve(keep.size() * uint64_t(c));
        for (int64_t i : keep)
            for (int64_t j = 0; j < c; j++) pick.push_back(uint64_t(i * c + j));
        return selKeepStrings(ws, x, pick.data(), int64_t(keep.size()), c);
    }
    double* d = copyRows(x, keep);
    if (!d) return ERR_NOMEM;
    selSetMatrix(ws, x, d, int64_t(keep.size()), c, valIsComplex(x), keepMeta);
    return 0;
}

bool flagTrue(double e) { return !(e == 0.0); } // NaN counts as true

int32_t selectRows(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                   bool select) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* e = builtinArg(stack, top, 2, 2);
    if (valType(e) == VT_SCALAR && valScalarToMatrix(e)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(e) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (e->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const uint32_t t = valType(x);
    if (t != VT_MAT && t != VT_STRING && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const int64_t rows = t == VT_STRING ? 1 : x->rows;
    if (e->rows != rows) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENTS_NOT_CONFORMABLE);
    const double* f = static_cast<const double*>(e->data);
    std::vector<int64_t> keep;
    for (int64_t i = 0; i < rows; i++)
        if (flagTrue(f[i]) == select) keep.push_back(i);
    matReleaseRest(ws, stack, top, 2);
    const int32_t r = matResultIndex(top, 2);
    int32_t err = 0;
    if (t == VT_STRING) {
        if (keep.empty()) {
            valReleaseAny(ws, x);
            valSetScalar(x, missingValue());
        }
    } else if (keep.empty()) {
        err = selSetMissingMatrix(ws, x, !select && t == VT_MAT);
    } else if (int64_t(keep.size()) != rows) {
        err = keepRows(ws, x, keep, true);
    }
    return err ? StackWhackError(ws, stack, freed, r, err) : r;
}

int32_t rowOf(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool column) {
    if (int32_t err = matCheckCount(frame, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    const ValueCell* rc = builtinArg(stack, top, 2, 2);
    double rd = 0;
    if (int32_t e = argFirstElement(rc, ERR_ARG_TYPE, &rd, ARG_EMPTY)) return StackWhackError(ws, stack, freed, top, e);
    rd = std::trunc(rd);
    if (valType(x) == VT_SCALAR) {
        if (rd < 2.0) return matReturnScalar(ws, stack, top, 2, x->value);
        return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    }
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (!(rd <= double(x->rows))) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
    matReleaseRest(ws, stack, top, 2);
    const int32_t t = matResultIndex(top, 2);
    if (x->rows == 1) {
        if (column) dfDetachMetainfo(ws, x);
        return t;
    }
    if (!(rd >= 1.0)) return StackWhackError(ws, stack, freed, t, ERR_INDEX_RANGE);
    const int64_t c = x->cols;
    double* d = copyRows(x, {int64_t(rd) - 1});
    if (!d) return StackWhackError(ws, stack, freed, t, ERR_NOMEM);
    if (column) selSetMatrix(ws, x, d, c, 1, valIsComplex(x), false);
    else selSetMatrix(ws, x, d, 1, c, valIsComplex(x), true);
    return t;
}

constexpr uint64_t QNAN_BITS = 0x7ff8000000000000ull; // exponent and highest fraction bit

bool isQuietNan(double v) {
    const uint64_t b = std::bit_cast<uint64_t>(v);
    return (b & QNAN_BITS) == QNAN_BITS;
}

} // namespace

MAT_BUILTIN(intr_delif) {
    (void)st;
    return selectRows(ws, stack, freed, frame, top, false);
}

MAT_BUILTIN(intr_selif) {
    (void)st;
    return selectRows(ws, stack, freed, frame, top, true);
}

MAT_BUILTIN(intr_getrow) {
    (void)st;
    return rowOf(ws, stack, freed, frame, top, false);
}

MAT_BUILTIN(intr_gettrrow) {
    (void)st;
    return rowOf(ws, stack, freed, frame, top, true);
}

MAT_BUILTIN(intr_packr) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    if (valType(x) == VT_SCALAR) {
        if (relIsNanClass(x->value)) x->value = missingValue();
        return top;
    }
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const int64_t r = x->rows, c = x->cols;
    const double* s = static_cast<const double*>(x->data);
    std::vector<int64_t> keep;
    for (int64_t i = 0; i < r; i++) {
        bool miss = false;
        for (int64_t j = 0; j < c && !miss; j++) miss = relIsNanClass(s[i * c + j]);
        if (!miss) keep.push_back(i);
    }
    int32_t err = 0;
    if (keep.empty()) err = selSetMissingMatrix(ws, x, !valOwnsBlock(x));
    else if (int64_t(keep.size()) != r) err = keepRows(ws, x, keep, true);
    return err ? StackWhackError(ws, stack, freed, top, err) : top;
}

MAT_BUILTIN(intr_delrows) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* idx = builtinArg(stack, top, 2, 2);
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(idx) == VT_SCALAR && valScalarToMatrix(idx))
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (valType(idx) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (idx->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const uint32_t t = valType(x);
    const int64_t rows = x->rows;
    const double* k = static_cast<const double*>(idx->data);
    const bool empty = valIsEmpty(idx);
    if (!empty) {
        for (int64_t i = 0; i < idx->rows; i++) {
            if (isQuietNan(k[i])) {
                reportErrorf(ws, "Error in '%s': element %d of second input: '%f' is invalid\n", "delrows",
                             int(i + 1), k[i]);
                return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
            }
            if (std::trunc(k[i]) > double(rows)) {
                reportErrorf(ws,
                             "Error in '%s': element %d of second input: '%.0f' is greater than rows of the "
                             "target matrix\n",
                             "delrows", int(i + 1), k[i]);
                return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
            }
        }
    }
    if (empty) {
        matReleaseRest(ws, stack, top, 2);
        return matResultIndex(top, 2);
    }
    std::vector<char> gone(size_t(rows > 0 ? rows : 0), 0);
    for (int64_t i = 0; i < idx->rows; i++) {
        const double v = std::trunc(k[i]);
        if (v == 0.0) return StackWhackError(ws, stack, freed, top, ERR_ILLEGAL_INDEX);
        const double row = v > 0 ? v : double(rows) + v + 1.0;
        if (!(row >= 1.0 && row <= double(rows))) return StackWhackError(ws, stack, freed, top, ERR_INDEX_RANGE);
        gone[size_t(row) - 1] = 1;
    }
    if (t != VT_MAT && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    std::vector<int64_t> keep;
    for (int64_t i = 0; i < rows; i++)
        if (!gone[size_t(i)]) keep.push_back(i);
    matReleaseRest(ws, stack, top, 2);
    const int32_t r = matResultIndex(top, 2);
    int32_t err = 0;
    if (!keep.empty()) {
        err = keepRows(ws, x, keep, true);
    } else if (t == VT_MAT) {
        dfDetachMetainfo(ws, x);
        valReleaseAny(ws, x);
        err = valSetEmptyMatrix(x);
    } else {
        const char* none[] = {""};
        valReleaseAny(ws, x);
        err = valSetStringArray(x, 1, 1, none);
        if (!err) x->flags |= VF_EMPTY;
    }
    return err ? StackWhackError(ws, stack, freed, r, err) : r;
}

MAT_BUILTIN(intr_trimr) {
    (void)st;
    if (int32_t err = matCheckCount(frame, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 3, 1);
    double tb[2] = {0, 0};
    for (int32_t i = 0; i < 3; i++)
        if (matIsReference(builtinArg(stack, top, 3, i + 1))) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t i = 0; i < 2; i++) {
        if (argOneElement(builtinArg(stack, top, 3, i + 2), ERR_NOT_SCALAR, &tb[i]))
            return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        tb[i] = selRound(tb[i]);
        if (tb[i] < 0) return StackWhackError(ws, stack, freed, top, ERR_NEGATIVE_TRIM_VALUE);
    }
    const uint32_t t = valType(x);
    if (t == VT_SCALAR || t == VT_STRING) {
        if (tb[0] != 0 || tb[1] != 0) return StackWhackError(ws, stack, freed, top, ERR_TRIM_TOO_MUCH);
        matReleaseRest(ws, stack, top, 3);
        return matResultIndex(top, 3);
    }
    if (t != VT_MAT && t != VT_STRARRAY) return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    const double n = double(x->rows);
    if (!(tb[1] < n) || !(tb[0] < n - tb[1])) return StackWhackError(ws, stack, freed, top, ERR_TRIM_TOO_MUCH);
    matReleaseRest(ws, stack, top, 3);
    const int32_t r = matResultIndex(top, 3);
    if (tb[0] == 0 && tb[1] == 0) return r;
    std::vector<int64_t> keep;
    for (int64_t i = int64_t(tb[0]); i < x->rows - int64_t(tb[1]); i++) keep.push_back(i);
    if (int32_t err = keepRows(ws, x, keep, true)) return StackWhackError(ws, stack, freed, r, err);
    return r;
}
