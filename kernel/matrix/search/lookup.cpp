// indcv, indnv, indexcat, findsequence and keymatchmc: where the elements of one column lie in
// another, runs of a value, and the matching rows of two sorted key matrices.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "state/callframe.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dfservices.h"
#include "files/dataframes/dftext.h"
#include "matrix/search/searchargs.h"
#include "matrix/search/searchhandlers.h"
#include "numeric/dense/bincount.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/builtincall.h"
#include "core/argmarker.h"
#include "core/imagtrim.h"

namespace {

// Locates elements of one column in another, runs of a value, and common rows of two sorted key
// matrices, returning one-based places. Where nothing is found the result holds a missing value or
// NaN code, so it is not empty. The handlers first bring their arguments to matrix or string form,
// compute into freshly allocated columns, and only then release the arguments and store the
// results. indnv and the dataframe branch of indsav share indnvCore, which chooses between a
// linear scan and a merge with a moving cursor. keymatchmc merges rows directly and relies on both
// inputs being sorted.
constexpr uint64_t QUIET_NAN_BITS = 0x7ff8;
constexpr uint32_t NO_MATCH_CODE = 13; // indexcat finds nothing

// The shift keeps the sign, the exponent and the top four mantissa bits. The mask then ignores the
// sign and the three lower mantissa bits, so a quiet NaN is recognised whatever its payload.
bool isQuietNan(double v) { return ((std::bit_cast<uint64_t>(v) >> 48) & QUIET_NAN_BITS) == QUIET_NAN_BITS; }
// Comparing bits lets a NaN equal another NaN with the same payload, which == never does. It also
// tells 0.0 from -0.0.
bool sameBytes(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Holds at least one element even for n = 0, so null always means lack of memory and callers can
// store a lone missing value in the first slot.
double* allocColumn(int64_t n) { return static_cast<double*>(std::malloc(size_t(n > 0 ? n : 1) * sizeof(double))); }

// The 8 bytes of a character element with every ASCII letter upper-cased.
uint64_t upperBytes(double v) {
    // The bytes are copied out and back with memcpy, which avoids reading a double through a
    // pointer of another type. Bytes outside a to z pass unchanged, whatever the locale.
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    for (unsigned char& c : b)
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    uint64_t r;
    std::memcpy(&r, b, 8);
    return r;
}

// A lookup column: a string becomes its character element, a scalar a 1x1 matrix; then a matrix
// (else wrongKind) of one column with at least one row (else 167).
int32_t lookupColumn(ValueCell* c, int32_t wrongKind) {
    if (valType(c) == VT_STRING)
        if (int32_t err = valStringToCharElement(c)) return err;
    if (int32_t err = searchMatrixArg(c, wrongKind)) return err;
    return c->cols == 1 && c->rows >= 1 ? 0 : ERR_NOT_COLUMN;
}

// Element access of the indnv merge: real part, imaginary part or 0.
struct Column {
    const double* re;
    // Null for a real column, and imag() then reads as 0, so a real column can be matched against
    // a complex one. The struct only borrows both pointers.
    const double* im;
    int64_t n;
    double imag(int64_t i) const { return im ? im[i] : 0.0; }
};

bool bothNan(double a, double b) { return std::isnan(a) && std::isnan(b); }

// Whether a where element at i matches the what value (re, im).
bool matchesAt(const Column& w, int64_t i, double re, double im, bool complex) {
    // A NaN key never satisfies ==, so it is matched by its bits: two missing codes agree only
    // when their payloads do.
    if (isQuietNan(re)) return sameBytes(w.re[i], re) && (!complex || w.imag(i) == im);
    return w.re[i] == re && (!complex || w.imag(i) == im);
}

// The merge of indnv over sorted where: order[i] gives the where element at sorted place i (null:
// in place). Returns the where place matched by (re, im), or -1, moving the cursor *j.
int64_t mergeStep(const Column& w, const int64_t* order, int64_t* j, double re, double im, bool complex) {
    // Maps a sorted place to a where index, so the same merge serves columns already in order and
    // columns reached through a sorted list of places.
    auto at = [&](int64_t i) { return order ? order[i] : i; };
    const bool nanKey = isQuietNan(re);
    if (nanKey || complex) {
        // Back over the run of equal where keys before the cursor.
        int64_t k = *j < w.n ? *j : w.n - 1;
        while (k > 0 && (w.re[at(k - 1)] == w.re[at(k)] || bothNan(w.re[at(k - 1)], w.re[at(k)]))) k--;
        *j = k;
    }
    if (nanKey) {
        // NaNs stand together at the front but are not ordered by payload, so the run is scanned
        // until the bits agree. The first ordinary number ends the search, and a failed search
        // leaves the cursor within the run.
        for (int64_t k = *j; k < w.n; k++) {
            const double e = w.re[at(k)];
            if (!std::isnan(e)) return -1;
            if (matchesAt(w, at(k), re, im, complex)) {
                *j = k;
                return k;
            }
        }
        return -1;
    }
    while (*j < w.n) {
        const double e = w.re[at(*j)];
        // A match does not move the cursor past the element, so a repeated key finds the same
        // place again. For where = {1, 2, 2, 5}, two keys of 2 both return place 1.
        if (e == re) {
            if (!complex || w.imag(at(*j)) == im) return *j;
        } else if (e > re) {
            // The rest of where is larger still, so the key is absent. The cursor stays here
            // because the next, larger key may match this element.
            return -1;
        }
        ++*j;
    }
    return -1;
}

// Sort order of indnv's records: quiet NaNs first (all alike), then by real part, ties by position.
void sortPlaces(const Column& c, std::vector<int64_t>& order) {
    order.resize(size_t(c.n));
    for (int64_t i = 0; i < c.n; i++) order[size_t(i)] = i;
    // The sort must be stable: equal values keep their original order, so the merge meets the
    // earliest one first.
    std::stable_sort(order.begin(), order.end(), [&](int64_t a, int64_t b) {
        const double x = c.re[a], y = c.re[b];
        const bool xn = std::isnan(x), yn = std::isnan(y);
        // NaNs are handled before the < test, since a plain < would make them equivalent to every
        // number and break the ordering that the sort requires.
        if (xn != yn) return xn;
        return !xn && x < y;
    });
}

} // namespace

// For each element of the first column, gives the place of its first match in the second, ignoring
// the case of ASCII letters. The search is linear, so the work grows with n times m.
MAT_BUILTIN(intr_indcv) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* what = builtinArg(stack, top, 2, 1);
    ValueCell* where = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {what, where}) {
        if (!valIsComplex(c)) continue;
        // The tolerance is set to zero while the imaginary part is tested, then put back before
        // the result is looked at, so the error return leaves the setting as it was too.
        const double tol = swapImagTolerance(st, 0.0);
        const int32_t real = matDropZeroImag(st, c);
        swapImagTolerance(st, tol);
        if (!real) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    }
    for (ValueCell* c : {what, where})
        if (int32_t err = lookupColumn(c, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = what->rows, m = where->rows;
    double* out = allocColumn(n);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* a = static_cast<const double*>(what->data);
    const double* b = static_cast<const double*>(where->data);
    std::vector<uint64_t> keys;
    try {
        keys.resize(size_t(m));
    } catch (...) {
        std::free(out);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // The where keys are folded once here instead of once per comparison in the nested loop.
    for (int64_t j = 0; j < m; j++) keys[size_t(j)] = upperBytes(b[j]);
    for (int64_t i = 0; i < n; i++) {
        const uint64_t k = upperBytes(a[i]);
        // Missing stands unless the scan finds the key. The scan stops at the first hit, so
        // duplicates in where yield the lowest place.
        out[i] = missingValue();
        for (int64_t j = 0; j < m; j++)
            if (keys[size_t(j)] == k) {
                out[i] = double(j + 1);
                break;
            }
    }
    // The other argument goes first, and the first argument's cell then receives the result.
    // Neither a nor b may be read after this.
    matReleaseRest(ws, stack, top, 2);
    searchSetResult(ws, what, out, n, 1, false);
    return matResultIndex(top, 2);
}

namespace {

// indnv over the d arguments above the marker at top - d; the result goes to the marker's cell.
int32_t indnvCore(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t d) {
    // References are rejected before the cells are converted or read as values.
    for (int32_t k = top - d + 1; k <= top; k++)
        if (matIsReference(stack + k)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* what = stack + (top - d + 1);
    ValueCell* where = what + 1;
    int64_t sorted = 0;
    if (d == 3) {
        double s = 0;
        // The bound keeps the rounded value within int64_t, where an out-of-range conversion would
        // be undefined. A flag of 0.3 rounds to 0 and means unsorted, while any nonzero result
        // selects the merge without sorting.
        if (argOneElement(stack + top, ERR_NOT_SCALAR, &s) || std::isnan(s) || std::fabs(s) > 9.0e18)
            return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        sorted = int64_t(std::nearbyint(s));
    }
    // Recorded before the conversions below, since these change the cells and would hide the
    // difference.
    const bool kindsDiffer = valType(what) != valType(where) ||
                             valIsDataframe(what) != valIsDataframe(where);
    (void)dfPrepareTextComparison(ws, what, where); // its status is not needed
    for (ValueCell* c : {what, where}) {
        if (valType(c) == VT_STRING) {
            if (int32_t err = valStringToCharElement(c)) return StackWhackError(ws, stack, freed, top, err);
        }
        if (int32_t err = searchMatrixArg(c, ERR_TYPE_MISMATCH)) return StackWhackError(ws, stack, freed, top, err);
    }
    for (ValueCell* c : {what, where})
        if (c->cols != 1 || c->rows < 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    // The views are taken after both cells are in matrix form, because a conversion may replace
    // the data that they point to.
    const SplitView av = searchView(what), bv = searchView(where);
    const bool complex = av.im || bv.im;
    const Column a{av.re, av.im, what->rows}, b{bv.re, bv.im, where->rows};
    double* out = allocColumn(a.n);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (int64_t i = 0; i < a.n; i++) out[i] = missingValue();
    // At least one row is certain here, so the logarithm is defined. For 1000 rows it is 9: up to
    // 9 keys are looked up by scanning, and more make sorting both columns worthwhile.
    const int64_t log2Rows = int64_t(std::floor(std::log2(double(b.n))));
    // The caller vouches for the order of both columns, which is not checked. The cursor only
    // serves keys that arrive in ascending order, with NaNs first.
    if (sorted != 0) {
        int64_t j = 0;
        for (int64_t i = 0; i < a.n; i++) {
            const int64_t k = mergeStep(b, nullptr, &j, a.re[i], a.imag(i), complex);
            if (k >= 0) out[i] = double(k + 1);
        }
    } else if (a.n <= log2Rows) {
        for (int64_t i = 0; i < a.n; i++) {
            const double x = a.re[i];
            // When the arguments came in different kinds, a key outside the signed 32-bit range
            // stays missing without a scan. The negated form also catches NaN, for which both
            // comparisons are false.
            if (kindsDiffer && !(x >= -2147483648.0 && x < 2147483648.0)) continue;
            for (int64_t j = 0; j < b.n; j++)
                if (sameBytes(b.re[j], x) && (!complex || sameBytes(b.imag(j), a.imag(i)))) {
                    out[i] = double(j + 1);
                    break;
                }
        }
    } else {
        std::vector<int64_t> oa, ob;
        try {
            sortPlaces(a, oa);
            sortPlaces(b, ob);
        } catch (...) {
            std::free(out);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        int64_t j = 0;
        for (int64_t i = 0; i < a.n; i++) {
            // Keys are visited in sorted order, but each answer is stored at its original row p.
            // For where = {30, 10, 20, 10}, ob is {1, 3, 2, 0}: key 10 matches sorted place 0,
            // which is index 1, so the answer is 2.
            const int64_t p = oa[size_t(i)];
            const int64_t k = mergeStep(b, ob.data(), &j, a.re[p], a.imag(p), complex);
            if (k >= 0) out[p] = double(ob[size_t(k)] + 1);
        }
    }
    // The arguments are released from the top down to just above the marker, and the marker's cell
    // is then overwritten by the result. The returned top is therefore top - d.
    for (int32_t k = top; k > top - d; k--) valReleaseAny(ws, stack + k);
    ValueCell* r = stack + (top - d);
    valSetMatrix(r, out, a.n, 1);
    return top - d;
}

// 1-based index of the first string of the array c equal to s, or missing.
double firstString(ValueCell* c, std::string_view s) {
    // The array is searched in storage order, and the comparison is exact, so case matters here,
    // unlike in indcv.
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    for (uint64_t i = 0; i < n; i++)
        if (std::string_view(valStringElement(c, i)) == s) return double(i + 1);
    return missingValue();
}

} // namespace

MAT_BUILTIN(intr_indnv) {
    (void)st;
    // The marker below the arguments tells how many were passed, so the optional third one can be
    // detected. A negative count means that no valid call was found.
    const int32_t d = valFindArgMarker(2, 3, int32_t(OPC_INDNV), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    return indnvCore(ws, stack, freed, top, d);
}

// Finds strings in a string column or a single string and returns one-based places. If either
// argument is a dataframe, the work is passed on to indnvCore.
MAT_BUILTIN(intr_indsav) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* what = builtinArg(stack, top, 2, 1);
    ValueCell* where = builtinArg(stack, top, 2, 2);
    if (valIsDataframe(what) || valIsDataframe(where)) {
        // With two dataframes, the first is turned into a string array and loses its metadata
        // before the comparison. With only one, both go to indnvCore as they are.
        if (valIsDataframe(what) && valIsDataframe(where)) {
            if (dfTextColumnsKind(ws, what) != 2)
                return vmIntrinsicError(st, int32_t(OPC_INDSAV), what, 2, stack, freed, top,
                                        ERR_DATAFRAME_COLUMN_INCORRECT_TYPE);
            // Text columns only: the precision is not used.
            if (int32_t err = dfToStringArrayEx(ws, what, 1, 1))
                return vmIntrinsicError(st, int32_t(OPC_INDSAV), what, 2, stack, freed, top, err);
            dfDetachMetainfo(ws, what);
        }
        // Handed to indnv as a two-argument call above a marker of its own.
        if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
        // The cells move up starting from the top, so none is overwritten before it is copied. The
        // marker then takes the old place of the first argument, whose contents now live one cell
        // higher. From here on, what and where no longer point at their own arguments.
        stack[top + 1] = stack[top];
        stack[top] = stack[top - 1];
        valMakeMarker(stack + top - 1, int32_t(OPC_INDSAV));
        // With the top raised by one and two arguments, the result lands at top - 1, which is the
        // marker's place.
        return indnvCore(ws, stack, freed, top + 1, 2);
    }
    const bool whereArray = valType(where) == VT_STRARRAY && where->data;
    if (whereArray && where->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    if (!whereArray && valType(where) != VT_STRING) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (valType(what) == VT_STRING) {
        const std::string_view s = valStringElement(what, 0);
        const double r = whereArray ? firstString(where, s)
                                    : (s == std::string_view(valStringElement(where, 0)) ? 1.0 : missingValue());
        return matReturnScalar(ws, stack, top, 2, r);
    }
    if (valType(what) != VT_STRARRAY || !what->data) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (what->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_COLUMN);
    const int64_t n = what->rows;
    double* out = allocColumn(n);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // A single where string is fetched once before the loop. Each answer is then 1 or missing, as
    // it has only one place to offer.
    const std::string_view one = whereArray ? std::string_view() : std::string_view(valStringElement(where, 0));
    for (int64_t i = 0; i < n; i++) {
        const std::string_view s = valStringElement(what, uint64_t(i));
        out[i] = whereArray ? firstString(where, s) : (s == one ? 1.0 : missingValue());
    }
    matReleaseRest(ws, stack, top, 2);
    searchSetResult(ws, what, out, n, 1, false);
    return matResultIndex(top, 2);
}

// Lists the places of x that match v: one value asks for equality, two values for a half-open
// range. For v = {1, 3} and x = {1, 2, 3, 4} the result is {2, 3}, as the lower bound is excluded
// and the upper included.
MAT_BUILTIN(intr_indexcat) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* v = builtinArg(stack, top, 2, 2);
    (void)dfPrepareTextComparison(ws, x, v); // its status is not needed
    if (int32_t err = searchMatrixArg(v, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    if (v->cols != 1 || v->rows > 2) return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    if (int32_t err = searchMatrixArg(x, ERR_ARG_TYPE)) return StackWhackError(ws, stack, freed, top, err);
    if (x->cols != 1) return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
    const double* vd = static_cast<const double*>(v->data);
    const double* xd = static_cast<const double*>(x->data);
    const int64_t n = x->rows;
    double* out = allocColumn(n);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    int64_t found = 0;
    for (int64_t i = 0; i < n; i++) {
        const double e = xd[i];
        bool take;
        if (v->rows == 2) take = !binIsMissing(e) && vd[0] < e && e <= vd[1];
        else if (binIsMissing(vd[0])) take = binIsMissing(e);
        else take = !binIsMissing(e) && e == vd[0];
        // At most n places are written, so found cannot pass the end of out.
        if (take) out[found++] = double(i + 1);
    }
    // The slot exists even when x has no rows, because allocColumn reserves at least one element.
    if (found == 0) out[found++] = nanCode(NO_MATCH_CODE);
    matReleaseRest(ws, stack, top, 2);
    // The cell is about to hold row numbers, so the column metadata of a dataframe argument no
    // longer applies.
    dfDetachMetainfo(ws, x);
    searchSetResult(ws, x, out, found, 1, false);
    return matResultIndex(top, 2);
}

// Finds runs of consecutive elements equal to v, which defaults to 1, and returns two columns:
// where each run starts and where it ends. For x = {0, 1, 1, 0, 1} the starts are {2, 5} and the
// ends {4, 6}.
MAT_BUILTIN(intr_findsequence) {
    const int32_t d = valFindArgMarker(1, 2, int32_t(OPC_FINDSEQUENCE), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    for (int32_t k = top - d + 1; k <= top; k++)
        if (matIsReference(stack + k)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = stack + (top - d + 1);
    double v = 1.0;
    if (d == 2 && argOneElement(stack + top, ERR_NOT_SCALAR, &v)) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (searchMatrixArg(x, ERR_INVALID_ARG) || x->cols != 1)
        return vmIntrinsicError(st, int32_t(OPC_FINDSEQUENCE), x, d, stack, freed, top, ERR_INVALID_ARG);
    const double* xd = static_cast<const double*>(x->data);
    const int64_t n = x->rows;
    std::vector<double> starts, ends;
    try {
        for (int64_t i = 0; i < n;) {
            // A NaN v differs from everything, itself included, so it yields no runs.
            if (xd[i] != v) {
                i++;
                continue;
            }
            int64_t e = i;
            while (e < n && xd[e] == v) e++;
            starts.push_back(double(i + 1));
            // e is the zero-based index just past the run, so the stored one-based end is one
            // beyond the last matching element, and end minus start is the run's length.
            ends.push_back(double(e + 1));
            i = e;
        }
    } catch (...) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    const int64_t runs = int64_t(starts.size());
    double* s = allocColumn(runs);
    double* e = allocColumn(runs);
    if (!s || !e) {
        std::free(s);
        std::free(e);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    if (runs == 0) {
        s[0] = e[0] = missingValue();
    } else {
        std::memcpy(s, starts.data(), size_t(runs) * sizeof(double));
        std::memcpy(e, ends.data(), size_t(runs) * sizeof(double));
    }
    const int64_t rows = runs ? runs : 1;
    // All arguments are released before either result is stored, because the second result goes
    // into the cell that held x. The results take the marker's cell and the one above it, hence
    // the returned top.
    for (int32_t k = top; k > top - d; k--) valReleaseAny(ws, stack + k);
    valSetMatrix(stack + (top - d), s, rows, 1);
    valSetMatrix(stack + (top - d + 1), e, rows, 1);
    return top - d + 1;
}

namespace {

// Byte order, which for character keys compares the first character first. Only the sign of the
// result matters.
int bytesCompare(double a, double b) { return std::memcmp(&a, &b, 8); }

} // namespace

// Merges two key matrices, both sorted ascending in the order used by the comparison below, and
// returns the row numbers of the matching pairs in two columns. The order is not checked, and
// matches are missed if it does not hold.
MAT_BUILTIN(intr_keymatchmc) {
    (void)st;
    if (int32_t err = matCheckArgs(frame, stack, top, 3)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = builtinArg(stack, top, 3, 1);
    ValueCell* b = builtinArg(stack, top, 3, 2);
    ValueCell* kc = builtinArg(stack, top, 3, 3);
    for (ValueCell* c : {a, b})
        if (valType(c) == VT_SCALAR)
            if (int32_t err = valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, err);
    if (a->cols != b->cols) return StackWhackError(ws, stack, freed, top, ERR_KEYS_ARE_DIFFERENT_SIZE);
    std::vector<double> kinds;
    std::vector<double> ra, rb;
    if (int32_t err = searchKeyKinds(kc, a->cols, kinds)) return StackWhackError(ws, stack, freed, top, err);
    for (ValueCell* c : {a, b})
        if (valType(c) != VT_MAT || !c->data) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    const double* ad = static_cast<const double*>(a->data);
    const double* bd = static_cast<const double*>(b->data);
    const int64_t na = a->rows, nb = b->rows, k = a->cols;
    try {
        int64_t i = 0, j = 0;
        while (i < na && j < nb) {
            int order = 0; // >0: a after b
            // Columns are compared from left to right and the first difference decides, so later
            // columns only break ties.
            for (int64_t c = 0; c < k && order == 0; c++) {
                const double x = ad[i * k + c], y = bd[j * k + c];
                if (kinds[size_t(c)] != 0) {
                    // A NaN key matches only a NaN key; NaNs sort before numbers.
                    const bool xn = std::isnan(x), yn = std::isnan(y);
                    if (xn != yn) order = xn ? -1 : 1;
                    else if (!xn) order = x > y ? 1 : (x < y ? -1 : 0);
                } else {
                    order = bytesCompare(x, y);
                }
            }
            // The side with the smaller key moves on, since the other side has no later row that
            // could match it.
            if (order > 0) {
                j++;
            } else if (order < 0) {
                i++;
            } else {
                // Both sides advance on a match, so duplicate keys pair off one to one. Keys {1,
                // 1, 2} against {1, 2} give the pairs (1, 1) and (3, 2), and the second 1 stays
                // unmatched.
                ra.push_back(double(i + 1));
                rb.push_back(double(j + 1));
                i++;
                j++;
            }
        }
    } catch (...) {
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    const int64_t n = int64_t(ra.size());
    double* oa = allocColumn(n);
    double* ob = allocColumn(n);
    if (!oa || !ob) {
        std::free(oa);
        std::free(ob);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    if (n == 0) {
        // Without a match each result is a single missing value, which is why the row count below
        // is never zero.
        oa[0] = ob[0] = missingValue();
    } else {
        std::memcpy(oa, ra.data(), size_t(n) * sizeof(double));
        std::memcpy(ob, rb.data(), size_t(n) * sizeof(double));
    }
    // The key-kind argument is no longer needed, and the two matrices' cells take the results. The
    // added 1 makes the returned top cover the second one.
    valReleaseAny(ws, kc);
    searchSetResult(ws, a, oa, n ? n : 1, 1, false);
    searchSetResult(ws, b, ob, n ? n : 1, 1, false);
    return matResultIndex(top, 3) + 1;
}
