// strlen, strtrunc, strtruncpad, lower and upper. Not the search built-ins (strsearch.cpp).
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/cstrops.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfrecords.h"
#include "files/dataframes/dftext.h"
#include "indexing/catops.h"
#include "values/strelems.h"
#include "strings/strhandlers.h"
#include "strings/strframe.h"
#include "strings/strtext.h"

namespace {

// Largest length strtruncpad pads to.
constexpr double PAD_LENGTH_MAX = 2147483647.0;

// Replaces a matrix or dataframe cell by a plain matrix of the same shape holding each element's
// length. The lengths go to a new block because the source is read until the last one is done; on
// ERR_NOMEM the cell is still as it was.
int32_t lengthsOfMatrix(Workspace* ws, ValueCell* c) {
    if (valIsEmpty(c) || !c->data) return 0; // the empty matrix stays
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    auto* d = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
    if (!d) return ERR_NOMEM;
    const double* src = static_cast<const double*>(c->data);
    const bool frame = valIsDataframe(c) && dfCellMetainfo(ws, c); // a frame's cells by their columns
    // A matrix element is read as up to 8 character bytes, so one holding "abc" and then NULs
    // gives 3, and one with no NUL gives 8.
    for (uint64_t k = 0; k < n; ++k) d[k] = frame ? strFrameLength(ws, c, k) : double(strnlenBounded(&src[k], 8));
    const int64_t rows = c->rows, cols = c->cols;
    // The shape is saved and the metadata detached before the cell is released, so the result is
    // an ordinary matrix and not a dataframe of lengths.
    dfDetachMetainfo(ws, c);
    valRelease(ws, c);
    valSetMatrix(c, d, rows, cols);
    return 0;
}

} // namespace

int32_t intr_strlen(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    (void)st;
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    switch (valType(c)) {
    case VT_SCALAR:
        c->value = double(strnlenBounded(&c->value, 8));
        return top;
    case VT_STRING: {
        const double n = double(strValueLength(c)); // NUL bytes inside count
        valRelease(ws, c);
        valSetScalar(c, n);
        return top;
    }
    case VT_STRARRAY: {
        if (!c->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        const uint64_t n = strElementCount(c);
        auto* d = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
        if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        for (uint64_t k = 0; k < n; ++k) {
            StrText t;
            strFromElement(c, k, &t);
            d[k] = double(t.n);
        }
        const int64_t rows = c->rows, cols = c->cols;
        valRelease(ws, c);
        valSetMatrix(c, d, rows, cols);
        return top;
    }
    case VT_MAT:
        if (int32_t e = lengthsOfMatrix(ws, c)) return StackWhackError(ws, stack, freed, top, e);
        return top;
    default:
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
}

namespace {

// The length of column j of strtrunc/strtruncpad: a scalar for all, or a row of one value or one
// per column. 0 or an error number.
int32_t truncLengths(const ValueCell* lc, int64_t cols, const double** v, bool* perColumn) {
    *perColumn = false;
    // *v points into the cell itself, so lc must not be released while the lengths are still being
    // read.
    if (valType(lc) == VT_SCALAR) {
        *v = &lc->value;
        return 0;
    }
    if (valType(lc) != VT_MAT || !lc->data || valIsEmpty(lc)) return ERR_TYPE_MISMATCH;
    if (lc->rows != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    // For a 3-column array a 1x1 or 1x3 row of lengths passes; 1x2 does not.
    if (lc->cols != 1 && lc->cols != cols) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    *v = static_cast<const double*>(lc->data);
    *perColumn = lc->cols != 1;
    return 0;
}

// Lengths per column, checked as doubles before they become integers (a negative length keeps the
// element in strtrunc); *out is malloc'd. 0 or the error number.
int32_t truncColumnLengths(const ValueCell* lc, int64_t cols, bool pad, int64_t** out) {
    const double* lv;
    bool perColumn;
    if (int32_t e = truncLengths(lc, cols, &lv, &perColumn)) return e;
    auto* len = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * uint64_t(cols ? cols : 1)));
    if (!len) return ERR_NOMEM;
    for (int64_t j = 0; j < cols; ++j) {
        // Truncation comes before the sign test: -0.5 becomes zero and cuts to the empty text,
        // while -1 stays negative and keeps the text in strtrunc. 4.9 gives 4.
        const double x = std::trunc(lv[perColumn ? j : 0]);
        if (std::isnan(x) || (pad && (x < 0 || x > PAD_LENGTH_MAX))) {
            std::free(len);
            return ERR_OUT_OF_RANGE;
        }
        // strtrunc has no upper limit here, so a huge or infinite length reaches this line; a
        // plain cast of a double outside the integer's range would be undefined.
        len[j] = x < 0 ? -1 : strClampToInt(x);
    }
    *out = len;
    return 0;
}

// Characters a text of n keeps under length m: strtruncpad pads to m, strtrunc cuts to it (a negative
// m keeps the text).
inline uint64_t truncKept(uint64_t n, int64_t m, bool pad) {
    // For a text of 5, m = 3 gives 3 either way, and m = 8 gives 8 when padding but 5 when
    // cutting. The first cast relies on truncColumnLengths having refused negative lengths for
    // pad.
    return pad ? uint64_t(m) : (m < 0 || uint64_t(m) >= n ? n : uint64_t(m));
}

struct TruncLabels {
    const int64_t* len; // per column
    bool pad;
};

// A label cut to its column's length, padded with blanks by strtruncpad.
char* truncLabel(const char* text, int64_t column, void* context) {
    const auto* r = static_cast<const TruncLabels*>(context);
    const uint64_t n = std::strlen(text);
    const int64_t m = r->len[column];
    const uint64_t kept = truncKept(n, m, r->pad);
    auto* out = static_cast<char*>(std::malloc(kept + 1));
    if (!out) return nullptr;
    // With 5 characters and kept = 8, 5 are copied and 3 blanks added; when cutting, kept does not
    // exceed n and the fill is zero bytes long.
    const uint64_t copied = kept < n ? kept : n;
    std::memcpy(out, text, copied);
    std::memset(out + copied, ' ', kept - copied);
    out[kept] = '\0';
    return out;
}

// Shared body of strtrunc and strtruncpad: the text is at top - 1, the lengths at top, and the
// result replaces the text. String arrays take two passes, one to add up the sizes and one to
// write; both use truncKept on the same input, which is what makes the block large enough.
int32_t truncCommon(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top, bool pad) {
    if (top - frame->top < 2) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* sa = &stack[top - 1];
    ValueCell* lc = &stack[top];
    if (sa->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const bool isFrame = valIsDataframe(sa); // a dataframe: its labels change
    // A single string is turned into a string array in place so that the code below handles one
    // layout; the result is then a string array too.
    if (valType(sa) == VT_STRING && valToStringArray(ws, st, sa)) return StackWhackError(ws, stack, freed, top, 0);
    if (!isFrame && (valType(sa) != VT_STRARRAY || !sa->data))
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    const int64_t rows = sa->rows, cols = sa->cols;
    int64_t* len = nullptr;
    if (int32_t e = truncColumnLengths(lc, cols, pad, &len)) return StackWhackError(ws, stack, freed, top, e);
    if (isFrame) {
        TruncLabels ctx{len, pad};
        const int32_t e = dfTransformLabels(ws, sa, truncLabel, &ctx);
        std::free(len);
        if (e) return StackWhackError(ws, stack, freed, top, e);
        valRelease(ws, lc);
        return top - 1;
    }
    const uint64_t n = strElementCount(sa);
    uint64_t chars = 0;
    for (uint64_t k = 0; k < n; ++k) {
        StrText t;
        strFromElement(sa, k, &t);
        // Elements are in row order, so the remainder is the column: with 3 columns, k = 4 is
        // column 1.
        const int64_t m = len[k % uint64_t(cols)];
        const uint64_t kept = truncKept(t.n, m, pad);
        // Written as a subtraction so that the sum itself cannot wrap before it is compared; the
        // total stays at or below 2^56 bytes.
        if (chars > (uint64_t(1) << 56) - kept - 1) {
            std::free(len);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        chars += kept + 1;
    }
    uint64_t words;
    char* b = strArrayBlockNew(n, chars, &words);
    if (!b) {
        std::free(len);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    auto* entries = reinterpret_cast<StrArrayEntry*>(b);
    // The block starts with n entries and the characters follow. Offsets count from area and sizes
    // include the NUL: texts kept at 2 and 1 characters give entries {0, 3} and {3, 2}.
    char* area = b + STRARRAY_ENTRY_BYTES * n;
    uint64_t at = 0;
    for (uint64_t k = 0; k < n; ++k) {
        StrText t;
        strFromElement(sa, k, &t);
        const int64_t m = len[k % uint64_t(cols)];
        const uint64_t kept = truncKept(t.n, m, pad);
        const uint64_t copied = kept < t.n ? kept : t.n;
        std::memcpy(area + at, t.p, copied);
        std::memset(area + at + copied, ' ', kept - copied); // strtruncpad pads with blanks
        area[at + kept] = '\0';
        entries[k] = StrArrayEntry{at, kept + 1};
        at += kept + 1;
    }
    std::free(len);
    // The source is released this late because t.p points into its block until the loop ends.
    valRelease(ws, lc);
    valRelease(ws, sa);
    strArraySetCell(sa, b, words, rows, cols);
    return top - 1;
}

// In place on the cell's own copy of its data.
int32_t strCaseConvert(ValueCell* c, bool toUpper) {
    switch (valType(c)) {
    case VT_SCALAR:
        asciiCaseBytes(reinterpret_cast<char*>(&c->value), 8, toUpper);
        return 0;
    case VT_MAT:
    case VT_STRING:
    case VT_STRARRAY:
        break;
    default:
        return ERR_ARG_TYPE;
    }
    if (!c->data || c->size == 0) return 0;
    // Bytes are changed in place, so a block the cell does not own is duplicated first; otherwise
    // another holder of it would see its text change.
    if (!valOwnsBlock(c)) {
        void* copy = memDup(c->data, c->size * 8);
        if (!copy) return ERR_NOMEM;
        c->data = copy;
        c->flags &= ~VF_OWNERSHIP;
    }
    char* p = static_cast<char*>(c->data);
    uint64_t n = c->size * 8;
    // The range differs by type: a matrix covers rows x cols elements, a string its own length
    // without the terminator, a string array what follows its entry table, whose offsets and sizes
    // must not be touched.
    if (valType(c) == VT_MAT) n = valIsEmpty(c) ? 0 : 8 * uint64_t(c->rows) * uint64_t(c->cols);
    else if (valType(c) == VT_STRING) n = strValueLength(c);
    else p = valStrArrayChars(c), n = c->size * 8 - STRARRAY_ENTRY_BYTES * strElementCount(c); // terminators stay NUL
    asciiCaseBytes(p, n, toUpper);
    return 0;
}

// A label's text in the other case (a new block, freed by the label map's copy).
char* caseLabel(const char* text, int64_t, void* context) {
    const size_t n = std::strlen(text);
    auto* out = static_cast<char*>(std::malloc(n + 1));
    if (!out) return nullptr;
    // n + 1 takes the terminator along; the case change then covers just the n characters.
    std::memcpy(out, text, n + 1);
    asciiCaseBytes(out, n, *static_cast<const bool*>(context));
    return out;
}

int32_t caseCommon(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top, bool up) {
    if (top - frame->top < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* c = &stack[top];
    if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Tested before strCaseConvert, which would change the bytes of the numeric cells instead of
    // the labels.
    if (valIsDataframe(c)) { // the labels of text columns change
        if (int32_t e = dfTransformLabels(ws, c, caseLabel, &up)) return StackWhackError(ws, stack, freed, top, e);
        return top;
    }
    if (int32_t e = strCaseConvert(c, up)) return StackWhackError(ws, stack, freed, top, e);
    return top;
}

} // namespace

int32_t intr_strtrunc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    return truncCommon(ws, st, stack, freed, frame, top, false);
}

// A negative length is ERR_OUT_OF_RANGE here, whereas strtrunc keeps the text for it.
int32_t intr_strtruncpad(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return truncCommon(ws, st, stack, freed, frame, top, true);
}

int32_t intr_lower(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    (void)st;
    return caseCommon(ws, stack, freed, frame, top, false);
}

int32_t intr_upper(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    (void)st;
    return caseCommon(ws, stack, freed, frame, top, true);
}
