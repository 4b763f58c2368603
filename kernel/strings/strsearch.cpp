// strindx, strrindx, strsect and strreplace with their search and replace helpers.
// Not the length, case and splitting built-ins (strcase.cpp, strsplit.cpp).
#include <cstdlib>
#include <cstring>

#include "state/interrupts.h"
#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "core/messages.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "values/dfmeta.h"
#include "files/dataframes/dftext.h"
#include "values/strelems.h"
#include "strings/strhandlers.h"
#include "strings/strframe.h"
#include "strings/strtext.h"

// Needs no terminator: with n = 8, "ab" followed by NULs gives 2 and eight characters without a
// NUL give 8, without reading a ninth byte.
uint64_t strnlenBounded(const void* bytes, uint64_t n) {
    const void* z = std::memchr(bytes, 0, n);
    return z ? uint64_t(static_cast<const char*>(z) - static_cast<const char*>(bytes)) : n;
}

// memchr jumps to the next place where the first character fits and memcmp then checks the whole
// needle. Positions are 1-based so that 0 can mean not found; callers subtract 1 to get an offset.
// The two early returns keep needle[0] and the subtraction for last valid.
uint64_t strFindForward(const char* needle, const char* hay, uint64_t needleLen, uint64_t hayLen) {
    if (needleLen == 0) return 1;
    if (needleLen > hayLen) return 0;
    const uint64_t last = hayLen - needleLen; // a match may not run past the haystack
    for (uint64_t i = 0; i <= last;) {
        const void* f = std::memchr(hay + i, needle[0], last - i + 1);
        if (!f) return 0;
        i = uint64_t(static_cast<const char*>(f) - hay);
        if (std::memcmp(hay + i, needle, needleLen) == 0) return i + 1;
        ++i;
    }
    return 0;
}

// The haystack comes before the needle here, the reverse of strFindForward.
uint64_t strFindBackward(const char* hay, const char* needle, uint64_t hayLen, uint64_t needleLen, double start) {
    if (hayLen == 0 || needleLen == 0 || hayLen < needleLen) return 0;
    const double b = std::trunc(start); // NaN and values below 1 search from the end
    // A start of 4 gives offset 3. One past hayLen + 1 also falls back to the last byte, and
    // comparing as doubles keeps huge values away from the integer cast.
    uint64_t d = (b >= 1 && b <= double(hayLen) + 1) ? uint64_t(b) - 1 : hayLen - 1;
    // Moves the first try back to where the needle still fits: 10 bytes, needle 3 and start 9 give
    // offset 8, which becomes 7. It also corrects d == hayLen, which would read past the end.
    if (hayLen - d < needleLen) d = hayLen - needleLen;
    // i is tested before it is decremented, so the unsigned counter visits offset 0 and stops
    // there.
    for (uint64_t i = d + 1; i-- > 0;)
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, needleLen) == 0) return i + 1;
    return 0;
}

uint64_t strCountOccurrences(const char* text, uint64_t len, const char* old, uint64_t oldLen) {
    uint64_t count = 0;
    // An empty old would be found at 1 each time and at would not move, so the loop would not end;
    // callers must refuse it first.
    for (uint64_t at = 0; at < len;) {
        uint64_t f = strFindForward(old, text + at, oldLen, len - at);
        if (!f) break;
        ++count;
        // Skips the whole match, so "aa" is counted once in "aaa".
        at += f - 1 + oldLen;
    }
    return count;
}

// Makes the same left-to-right scan as strCountOccurrences, so k matches need len - k * oldLen + k
// * replLen + 1 bytes in out. For "banana" with "an" replaced by "o" it writes "booa" and returns
// out + 5. out must not overlap text.
char* strReplaceAll(char* out, const char* text, uint64_t len, const char* old, uint64_t oldLen, const char* repl,
                    uint64_t replLen) {
    uint64_t at = 0;
    while (at < len) {
        uint64_t f = strFindForward(old, text + at, oldLen, len - at);
        if (!f) break;
        std::memcpy(out, text + at, f - 1);
        out += f - 1;
        std::memcpy(out, repl, replLen);
        out += replLen;
        at += f - 1 + oldLen;
    }
    std::memcpy(out, text + at, len - at);
    out += len - at;
    *out++ = '\0';
    return out;
}

namespace {

// Search of strindx in one text from start (>= 1); 0 when not found.
double findFrom(const StrText& where, const StrText& what, int64_t start) {
    // start may be one past the end, which leaves an empty rest to search; anything further
    // returns here, before where.n - skip could wrap.
    if (where.n + 1 < uint64_t(start)) return 0;
    const uint64_t skip = uint64_t(start) - 1;
    uint64_t f = strFindForward(what.p, where.p + skip, what.n, where.n - skip);
    return f ? double(f + skip) : 0;
}

// A cell for a string, character element, string array or dataframe given where text is searched.
enum class Holder { Single, Array, Frame, None };

// Fills t for Single; for Array and Frame it is left unset, and callers fetch each text with
// whereText.
Holder whereHolder(const ValueCell* c, StrText* t) {
    if (valType(c) == VT_STRING) {
        strFromString(c, t);
        return Holder::Single;
    }
    if (valType(c) == VT_STRARRAY && c->data) return Holder::Array;
    if (valIsDataframe(c) && c->data && !valIsEmpty(c)) return Holder::Frame;
    return strCharElementOf(c, t) ? Holder::Single : Holder::None;
}

// Element k of a string array or a dataframe searched element by element.
void whereText(Workspace* ws, ValueCell* where, Holder wh, uint64_t k, StrText* t, char* buf) {
    if (wh == Holder::Frame) strFrameText(ws, where, k, t, buf);
    else strFromElement(where, k, t);
}

// The column failure of a dataframe searched by strindx or strrindx, as the end of its detail
// text after "column N"; null when every column holds texts.
const char* frameColumnFailure(Workspace* ws, const ValueCell* where, int64_t* column) {
    switch (strFrameCheckColumns(ws, where, column)) {
    case StrFrameColumns::NoRecord: return "does not contain metadata";
    case StrFrameColumns::NotText: return "must be a string or category type";
    default: return nullptr;
    }
}

double* newResult(int64_t rows, int64_t cols) {
    uint64_t n = uint64_t(rows) * uint64_t(cols);
    auto* d = static_cast<double*>(valBlockAlloc(8 * (n ? n : 1)));
    // Zero is the answer for not found, so callers can leave out the search altogether and still
    // return a full result.
    if (d) std::memset(d, 0, 8 * (n ? n : 1));
    return d;
}

// Releases the argument cells above the marker and leaves result in the marker's place.
int32_t finishAtMarker(Workspace* ws, ValueCell* stack, int32_t top, int32_t d, const ValueCell& result) {
    // With top = 7 and d = 3, cells 7, 6 and 5 are released, the result lands in cell 4 and 4 is
    // the new top. Texts taken from the arguments are invalid from here on.
    for (int32_t k = top; k > top - d; --k) valRelease(ws, &stack[k]);
    stack[top - d] = result;
    return top - d;
}

ValueCell scalarResult(double x) {
    ValueCell r{};
    valSetScalar(&r, x);
    return r;
}

ValueCell matrixResult(double* d, int64_t rows, int64_t cols) {
    ValueCell r{};
    valSetMatrix(&r, d, rows, cols);
    return r;
}

// The marker of a built-in with an optional third argument: its distance below the top, or -1.
int32_t optionalThird(ValueCell* stack, CallFrame* frame, int32_t top, int32_t code) {
    if (top - frame->top < 3) return -1;
    // d is the number of arguments, since the marker sits just below the first: 2 without the
    // optional one, 3 with it.
    int32_t d = valFindArgMarker(2, 3, code, frame, stack, top);
    if (d < 0) return -1;
    for (int32_t k = top - d; k <= top; ++k)
        if (stack[k].flags & VF_REFERENCE) return -1;
    return d;
}

} // namespace

// Arguments start at top - d + 1, just above the marker. The steps are: read the start, classify
// the searched cell, settle on one needle or one per element, then search. On success nothing is
// released until finishAtMarker, because the texts can point into the argument cells.
int32_t intr_strindx(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    const int32_t d = optionalThird(stack, frame, top, int32_t(OPC_STRINDX));
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* where = &stack[top - d + 1];
    ValueCell* what = where + 1;
    int64_t start = 1;
    bool none = false; // a negative start or one that is not a number finds nothing
    if (d == 3) {
        int32_t e;
        double x = valAsDouble(&stack[top], &e);
        if (e) return vmIntrinsicError(st, int32_t(OPC_STRINDX), &stack[top], d, stack, freed, top, ERR_TYPE_MISMATCH);
        if (!strRoundArg(x, &start) || start < 0) none = true;
        else if (start == 0) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    }
    StrText single;
    Holder wh = whereHolder(where, &single);
    if (wh == Holder::None)
        return vmIntrinsicError(st, int32_t(OPC_STRINDX), where, d, stack, freed, top, ERR_TYPE_MISMATCH);
    StrText needle;
    // Declared outside the branches because needle can point into it during the whole search
    // below.
    char needleBuf[STR_FRAME_TEXT];
    bool perElement = false;
    if (valType(what) == VT_STRING) {
        strFromString(what, &needle);
    } else if (valIsDataframe(what) && what->data && !valIsEmpty(what)) {
        // Of a dataframe only the first cell serves as needle. Its text being empty is an error,
        // while an empty string as needle gives zeros.
        if (!strFrameText(ws, what, 0, &needle, needleBuf) || needle.n == 0)
            return vmIntrinsicErrorf(st, int32_t(OPC_STRINDX), what, d, stack, freed, top, ERR_INVALID_ARG,
                                     "cannot be an empty string");
    } else if (valType(what) == VT_STRARRAY && what->data) {
        // Against a single text only element 0 is used. Otherwise the array is matched to the
        // searched cell by shape, a dimension of 1 being repeated: for 4x3, shapes 1x1, 1x3, 4x1
        // and 4x3 pass.
        if (wh != Holder::Single) {
            if (what->rows != 1 && what->rows != where->rows)
                return vmIntrinsicErrorf(st, int32_t(OPC_STRINDX), what, d, stack, freed, top, ERR_INVALID_ARG,
                                         "must have 1 row or the same number as input 1");
            if (what->cols != 1 && what->cols != where->cols)
                return vmIntrinsicErrorf(st, int32_t(OPC_STRINDX), what, d, stack, freed, top, ERR_INVALID_ARG,
                                         "must have 1 column or the same number as input 1");
            perElement = strElementCount(what) > 1;
        }
        strFromElement(what, 0, &needle);
    } else if (!strCharElementOf(what, &needle)) {
        return vmIntrinsicError(st, int32_t(OPC_STRINDX), what, d, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    if (wh == Holder::Single) {
        double r = (none || needle.n == 0) ? 0 : findFrom(single, needle, start);
        return finishAtMarker(ws, stack, top, d, scalarResult(r));
    }
    const int64_t rows = where->rows, cols = where->cols;
    // When nothing can be found the column check is skipped too, so a dataframe with number
    // columns then gives zeros and no error.
    const bool searching = !none && (perElement || needle.n > 0);
    int64_t bad = 0;
    if (const char* failure = wh == Holder::Frame && searching ? frameColumnFailure(ws, where, &bad) : nullptr)
        return vmIntrinsicErrorf(st, int32_t(OPC_STRINDX), where, d, stack, freed, top, ERR_INVALID_ARG,
                                 "column %lld %s", static_cast<long long>(bad + 1), failure);
    double* r = newResult(rows, cols);
    if (!r) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (searching) {
        for (int64_t i = 0; i < rows; ++i) {
            for (int64_t j = 0; j < cols; ++j) {
                StrText text, look;
                char buf[STR_FRAME_TEXT];
                whereText(ws, where, wh, uint64_t(i * cols + j), &text, buf);
                // A dimension of 1 contributes index 0. At i = 1, j = 2 a 2x1 array of needles
                // gives element 1 * 1 + 0 = 1, and a 1x3 one gives element 2.
                if (perElement)
                    strFromElement(what, uint64_t((what->rows > 1 ? i : 0) * what->cols + (what->cols > 1 ? j : 0)),
                                   &look);
                const StrText& n = perElement ? look : needle;
                r[i * cols + j] = findFrom(text, n, start);
            }
        }
    }
    return finishAtMarker(ws, stack, top, d, matrixResult(r, rows, cols));
}

// Unlike strindx it keeps start as a double, since strFindBackward does the truncation, and uses
// one needle for all elements, the first one of a string array.
int32_t intr_strrindx(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    const int32_t d = optionalThird(stack, frame, top, int32_t(OPC_STRRINDX));
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* where = &stack[top - d + 1];
    ValueCell* what = where + 1;
    double start = -1; // from the end
    if (d == 3) {
        int32_t e;
        start = valAsDouble(&stack[top], &e);
        if (e) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        // Just an exact zero is refused; 0.5 passes and is truncated to 0 later, which means from
        // the end.
        if (start == 0) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    }
    StrText single;
    Holder wh = whereHolder(where, &single);
    if (wh == Holder::None) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    StrText needle;
    if (valType(what) == VT_STRING) {
        strFromString(what, &needle);
    } else if (valType(what) == VT_STRARRAY && what->data && strElementCount(what) > 0) {
        strFromElement(what, 0, &needle);
    } else if (!strCharElementOf(what, &needle)) {
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    if (wh == Holder::Single)
        return finishAtMarker(ws, stack, top, d,
                              scalarResult(double(strFindBackward(single.p, needle.p, single.n, needle.n, start))));
    const int64_t rows = where->rows, cols = where->cols;
    int64_t bad = 0;
    if (const char* failure = wh == Holder::Frame && needle.n > 0 ? frameColumnFailure(ws, where, &bad) : nullptr) {
        reportErrorf(ws, "strrindx: column %lld %s", static_cast<long long>(bad + 1), failure);
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_ARG);
    }
    double* r = newResult(rows, cols);
    if (!r) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (uint64_t k = 0; needle.n > 0 && k < uint64_t(rows * cols); ++k) {
        StrText text;
        char buf[STR_FRAME_TEXT];
        whereText(ws, where, wh, k, &text, buf);
        r[k] = double(strFindBackward(text.p, needle.p, text.n, needle.n, start));
    }
    return finishAtMarker(ws, stack, top, d, matrixResult(r, rows, cols));
}

namespace {

// Offset and count of strsect in a text of length len; count 0 gives the empty text.
void sectRange(uint64_t len, int64_t start, int64_t count, uint64_t* off, uint64_t* n) {
    // Zero and negative starts count back from the end: in 5 characters -2 gives offset 3, -9 is
    // moved up to 0, and 0 gives offset 5, which yields the empty text.
    int64_t o = start <= 0 ? int64_t(len) + start : start - 1;
    if (o < 0) o = 0;
    *off = uint64_t(o);
    // The offset test must come before len - *off, which would wrap. Past it, 5 characters with
    // start 4 and count 9 give offset 3 and 2 characters.
    if (count == 0 || *off >= len) {
        *n = 0;
        return;
    }
    *n = (count < 0 || uint64_t(count) > len - *off) ? len - *off : uint64_t(count);
}

// A new owned string of n characters.
bool newString(ValueCell* out, const char* p, uint64_t n) {
    // calloc supplies the terminator and zeroes the rest of the last word; the size passed on
    // counts the terminator.
    auto* b = static_cast<char*>(std::calloc(valWordsFor(n + 1), 8));
    if (!b) return false;
    std::memcpy(b, p, n);
    valSetString(out, b, n + 1);
    return true;
}

struct SectLabels {
    int64_t start, count;
};

char* sectLabel(const char* text, int64_t, void* context) {
    const auto* r = static_cast<const SectLabels*>(context);
    uint64_t off, n;
    sectRange(std::strlen(text), r->start, r->count, &off, &n);
    auto* out = static_cast<char*>(std::malloc(n + 1));
    if (!out) return nullptr;
    std::memcpy(out, text + off, n);
    out[n] = '\0';
    return out;
}

} // namespace

int32_t intr_strsect(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    (void)st;
    const int32_t d = optionalThird(stack, frame, top, int32_t(OPC_STRSECT));
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* str = &stack[top - d + 1];
    // Turned into a 1x1 matrix so that a scalar takes the character element branch below.
    if (valType(str) == VT_SCALAR && valScalarToMatrix(str)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // A negative count means up to the end, which makes -1 the default without a third argument.
    int64_t count = -1, start;
    int32_t e;
    if (d == 3) {
        double x = valAsDouble(&stack[top], &e);
        if (e) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (!strRoundArg(x, &count)) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    }
    double x = valAsDouble(str + 1, &e);
    if (e) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (!strRoundArg(x, &start)) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    ValueCell result{};
    uint64_t off, n;
    if (valIsDataframe(str)) { // the labels of text columns change
        SectLabels ctx{start, count};
        if (int32_t e = dfTransformLabels(ws, str, sectLabel, &ctx)) return StackWhackError(ws, stack, freed, top, e);
        // The dataframe was changed in place and moves to result; the old cell is then cleared, or
        // finishAtMarker would release the data it is about to return.
        result = *str;
        *str = ValueCell{};
    } else if (valType(str) == VT_MAT) {
        if (str->rows != 1 || str->cols != 1 || valIsComplex(str) || !str->data)
            return StackWhackError(ws, stack, freed, top, ERR_NOT_SCALAR);
        StrText t;
        strFromCharElement(static_cast<const double*>(str->data)[0], &t);
        sectRange(t.n, start, count, &off, &n);
        if (!newString(&result, t.p + off, n)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else if (valType(str) == VT_STRING) {
        StrText t;
        strFromString(str, &t);
        sectRange(t.n, start, count, &off, &n);
        if (!newString(&result, t.p + off, n)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    } else if (valType(str) == VT_STRARRAY && str->data && strElementCount(str) > 0) {
        const uint64_t total = strElementCount(str);
        // Each section is appended in row order and the list becomes an array with the old row
        // count, so the shape is kept. The first failing step stops the loop; a failure here frees
        // the list and is reported as ERR_NOMEM.
        KStrList list;
        int32_t ie = kstrlistInit(&list, total);
        for (uint64_t k = 0; ie == 0 && k < total; ++k) {
            StrText t;
            strFromElement(str, k, &t);
            sectRange(t.n, start, count, &off, &n);
            ie = kstrlistAppendN(&list, t.p + off, int64_t(n));
        }
        if (ie == 0) ie = kstrlistToValue(&list, &result, str->rows);
        if (ie) {
            kstrlistFree(&list);
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    return finishAtMarker(ws, stack, top, d, result);
}

namespace {

// old or new of strreplace: a string or a one-element string array; 0 or the error number.
int32_t replaceText(const ValueCell* c, int32_t wrongType, StrText* t) {
    // t points into the cell, so the caller must keep old and new on the stack until the replacing
    // is done. An array of two or more elements is ERR_ARGUMENT_WRONG_SIZE; wrongType is returned
    // for other types so that each input has its own error.
    if (valType(c) == VT_STRING) {
        if (c->size == 0) return ERR_NOT_INITIALIZED;
        strFromString(c, t);
        return 0;
    }
    if (valType(c) == VT_STRARRAY) {
        uint64_t n = c->data ? strElementCount(c) : 0;
        if (n == 0) return ERR_NOT_INITIALIZED;
        if (n > 1) return ERR_ARGUMENT_WRONG_SIZE;
        strFromElement(c, 0, t);
        return 0;
    }
    return wrongType;
}

struct ReplaceLabels {
    StrText old, repl;
};

char* replaceLabel(const char* text, int64_t, void* context) {
    const auto* r = static_cast<const ReplaceLabels*>(context);
    const uint64_t len = std::strlen(text);
    const uint64_t k = strCountOccurrences(text, len, r->old.p, r->old.n);
    // Counting first gives the size: "a-b-c" with "-" replaced by "--" needs 5 - 2 + 4 + 1 = 8
    // bytes.
    auto* out = static_cast<char*>(std::malloc(len - k * r->old.n + k * r->repl.n + 1));
    if (out) strReplaceAll(out, text, len, r->old.p, r->old.n, r->repl.p, r->repl.n);
    return out;
}

} // namespace

int32_t intr_strreplace(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    (void)st;
    // No marker here: the three arguments are fixed at top - 2 to top, and the text cell becomes
    // the result.
    if (top - frame->top < 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* str = &stack[top - 2];
    if (str->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(str) != VT_SCALAR && (str->rows == 0 || str->cols == 0))
        return StackWhackError(ws, stack, freed, top, ERR_NOT_INITIALIZED);
    StrText old, repl;
    if (int32_t e = replaceText(str + 1, ERR_INPUT_2_WRONG_TYPE, &old)) return StackWhackError(ws, stack, freed, top, e);
    if (int32_t e = replaceText(str + 2, ERR_INPUT_3_WRONG_TYPE, &repl))
        return StackWhackError(ws, stack, freed, top, e);
    if (old.n == 0) return StackWhackError(ws, stack, freed, top, ERR_NULL_STRING_ILLEGAL_HERE);
    if (valIsDataframe(str)) { // the labels of text columns change
        ReplaceLabels ctx{old, repl};
        if (int32_t e = dfTransformLabels(ws, str, replaceLabel, &ctx)) return StackWhackError(ws, stack, freed, top, e);
    } else if (valType(str) == VT_STRING) {
        StrText t;
        strFromString(str, &t);
        uint64_t k = strCountOccurrences(t.p, t.n, old.p, old.n);
        // Without a match the cell is returned as it is and nothing is allocated.
        if (k) {
            const uint64_t len = t.n - k * old.n + k * repl.n; // cannot overflow: bounded by memory
            auto* b = static_cast<char*>(std::calloc(valWordsFor(len + 1), 8));
            if (!b) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            strReplaceAll(b, t.p, t.n, old.p, old.n, repl.p, repl.n);
            valRelease(ws, str);
            valSetString(str, b, len + 1);
        }
    } else if (valType(str) == VT_STRARRAY && str->data) {
        const uint64_t total = strElementCount(str);
        uint64_t k = 0, chars = 0;
        for (uint64_t i = 0; i < total; ++i) {
            // Polled in the counting pass, where no block has been allocated yet, so an interrupt
            // leaves nothing to free and the array unchanged.
            if (engStopPollAt(int64_t(i))) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
            StrText t;
            strFromElement(str, i, &t);
            uint64_t c = strCountOccurrences(t.p, t.n, old.p, old.n);
            k += c;
            chars += t.n - c * old.n + c * repl.n + 1;
        }
        if (k) {
            uint64_t words;
            char* b = strArrayBlockNew(total, chars, &words);
            if (!b) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            auto* entries = reinterpret_cast<StrArrayEntry*>(b);
            char* area = b + STRARRAY_ENTRY_BYTES * total;
            char* at = area;
            for (uint64_t i = 0; i < total; ++i) {
                StrText t;
                strFromElement(str, i, &t);
                char* end = strReplaceAll(at, t.p, t.n, old.p, old.n, repl.p, repl.n);
                // The returned end lies past the NUL, so the size counts it and the next text
                // starts directly behind.
                entries[i] = StrArrayEntry{uint64_t(at - area), uint64_t(end - at)};
                at = end;
            }
            const int64_t rows = str->rows, cols = str->cols;
            valRelease(ws, str);
            strArraySetCell(str, b, words, rows, cols);
        }
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    }
    // Released last because old and repl point into these cells.
    valRelease(ws, str + 2);
    valRelease(ws, str + 1);
    return top - 2;
}
