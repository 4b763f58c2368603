// ftos, ftocv and ntos: numbers to text with the runtime printf conversions under the "C"
// locale. Every text is built in a bounded area; widths and precisions are checked as doubles
// before any conversion to an integer.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "state/callframe.h"
#include "values/dblclassify.h"
#include "base/kstrlist.h"
#include "base/stoppoll.h"
#include "values/kbufvalue.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "core/argmarker.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "files/dataframes/dfservices.h"
#include "core/fieldtext.h"
#include "output/outerrors.h"
#include "output/outfile.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"

namespace {

// Turns numbers into text for three built-ins that take their arguments from the top of the stack
// and leave the result in the lowest cell of the call, whose index they return. intr_ftos builds
// one text in a thread-local bounded area and copies it into a string block. intr_ftocv overwrites
// each number with the first eight characters of its text, held in the bytes of the double.
// intr_ntos makes one string per element through a string list, or leaves a dataframe to
// dfToStringArrayEx. Failures leave through StackWhackError.
constexpr uint64_t FTOS_AREA = 1024;     // the whole output of ftos, terminator included
constexpr double FTOS_FIELD_MAX = 1023;  // a larger width or precision cannot fit the area
constexpr double FTOCV_FIELD_MAX = 8;
constexpr int32_t FTOCV_DEFAULT_PREC = 6;
constexpr int32_t CHAR_BYTES = 8;
constexpr double NTOS_PREC_MIN = 1, NTOS_PREC_MAX = 15;
constexpr int32_t NTOS_DEFAULT_PREC = 6;
constexpr uint64_t NUMBER_TEXT = 512;

// Appends to a bounded area; the text is cut at the area's end.
struct Area {
    char b[FTOS_AREA];
    size_t n = 0;
    void add(const char* t) {
        size_t k = std::strlen(t);
        // n stays at most 1023, so the subtraction cannot wrap and one byte is left for the
        // terminator. With n = 1020 an eight-character text is cut to three.
        if (k > sizeof b - 1 - n) k = sizeof b - 1 - n;
        std::memcpy(b + n, t, k);
        n += k;
        b[n] = '\0';
    }
    char* rest() { return b + n; }
    size_t room() const { return sizeof b - n; }
    // Needed after each print at rest(): it moves n to the new terminator, or the next text would
    // overwrite this one.
    void grew() { n += std::strlen(b + n); }
};

int32_t fieldValue(double x, int32_t least) {
    // The negated comparison sends NaN to least as well. With least = 1, a width of -5 gives 1, 12
    // stays 12, and 5000 or infinity becomes 1023, so the cast cannot overflow.
    if (!(x >= least)) return least;
    if (x > FTOS_FIELD_MAX) return int32_t(FTOS_FIELD_MAX);
    return int32_t(x);
}

double firstElement(const ValueCell* c) { return static_cast<const double*>(c->data)[0]; }

// One conversion of ftos into the area.
void ftosConversion(Workspace* ws, Area& a, const FormatSpec& s, double x, int32_t w, int32_t p) {
    if (s.numeric) {
        double n;
        if (specialValueText(ws, x, &n, a.rest(), a.room(), w, s.textFormat)) {
            a.grew();
            return;
        }
        char* at = a.rest();
        // n == 0.0 also holds for -0.0, which is printed as plain 0. A small negative number can
        // still round to -0.00, so the sign is dealt with again after printing.
        fieldPrintNumber(at, a.room(), s.numberFormat, w, p, n == 0.0 ? 0.0 : n);
        if (!ws->signedZeros) blankZeroSign(at, ' ');
        a.grew();
        return;
    }
    if (missingValueText(ws, x, a.rest(), a.room(), w, s.textFormat)) {
        a.grew();
        return;
    }
    // For a text conversion the double's eight bytes are the characters; the ninth byte stays zero
    // and ends the text when all eight are used.
    char t[CHAR_BYTES + 1] = {};
    std::memcpy(t, &x, CHAR_BYTES);
    // printf reads a negative * width as left-justified. The precision limits the characters:
    // abcdef with w = 8 and p = 3 gives five blanks and abc.
    std::snprintf(a.rest(), a.room(), "%*.*s", s.left ? -w : w, p, t);
    a.grew();
}

// A second conversion of ftos: the imaginary part, which is 0 for the real values it takes.
void ftosSecond(Workspace* ws, Area& a, const FormatSpec& s, int32_t w, int32_t p) {
    a.add(s.prefix);
    if (s.numeric) {
        ftosConversion(ws, a, s, 0.0, w, p);
    } else {
        // There is no imaginary text to show, so an empty string padded to w blanks keeps the
        // column width.
        std::snprintf(a.rest(), a.room(), s.left ? "%-*s" : "%*s", w, "");
        a.grew();
    }
    a.add(s.suffix);
}

bool hasConversion(const char* t) {
    for (const char* p = t; *p; ++p) {
        if (*p != '%') continue;
        // %% is a literal percent sign, so both characters are skipped: "50%%" gives false, " +
        // %lf" gives true.
        if (p[1] == '%') {
            ++p;
            continue;
        }
        return true;
    }
    return false;
}

int32_t ftocvClamp(double x, int32_t* out) {
    // The fraction is dropped before the check, so 8.9 passes as 8 while 9 is an error. The lower
    // side is clamped instead: -20 becomes -8.
    double t = std::trunc(x);
    if (!(t <= FTOCV_FIELD_MAX)) return ERR_OUT_OF_RANGE; // NaN as well
    *out = t < -FTOCV_FIELD_MAX ? -int32_t(FTOCV_FIELD_MAX) : int32_t(t);
    return 0;
}

double ftocvElement(double x, int32_t w, int32_t p) {
    char t[NUMBER_TEXT];
    // A negative w means left-justified without zero padding, a negative p means 6 decimals.
    // 3.14159 with w = 6 and p = 2 gives 003.14. The largest double has 309 digits before the
    // point, so the buffer holds any result.
    std::snprintf(t, sizeof t, "%0*.*f", w, p < 0 ? FTOCV_DEFAULT_PREC : p, x);
    char b[CHAR_BYTES] = {};
    // Text beyond eight characters is dropped: 123456.789 with two decimals prints as 123456.79
    // and is stored as 123456.7. Shorter text is filled up with zero bytes.
    std::memcpy(b, t, strnlen(t, CHAR_BYTES));
    double d;
    std::memcpy(&d, b, CHAR_BYTES);
    return d;
}

// The text of one ntos element into t.
void ntosText(Workspace* ws, double x, int32_t p, char* t, uint64_t size) {
    double n;
    if (specialValueText(ws, x, &n, t, size, 0, "%*s")) return;
    // p counts significant digits, not decimals: with p = 6, 3.14159265 gives 3.14159 and 1234567
    // gives 1.23457e+06.
    std::snprintf(t, size, "%.*g", p, n);
}

} // namespace

int32_t intr_ftos(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    if (top - frame->top < 4) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top - 3];
    ValueCell* fmt = &stack[top - 2];
    ValueCell* field = &stack[top - 1];
    ValueCell* prec = &stack[top];
    if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Scalars become matrices first, so that the code below can read the numbers through data.
    for (ValueCell* c : {x, fmt, field, prec})
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    for (ValueCell* c : {x, field, prec})
        if (valType(c) != VT_MAT || !c->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (x->rows != 1 || x->cols != 1 || valIsComplex(x)) return StackWhackError(ws, stack, freed, top, ERR_NOT_SCALAR);
    char F[VAL_CSTRING_MAX + 1];
    valToCString(F, fmt);
    // The thread's own specifications and area, reused call after call (no callback runs inside).
    thread_local FormatSpec specs[2];
    thread_local Area area;
    FormatSpec* s1 = specs;
    Area* a = &area;
    a->n = 0;
    a->b[0] = '\0';
    FormatSpec* s2 = s1 + 1;
    auto fail = [&](int32_t e) {
        outRaise(st, e, F);
        return StackWhackError(ws, stack, freed, top, 0);
    };
    if (parseFormatSpec(F, s1)) return fail(ERR_INVALID_FORMAT);
    const int32_t w = fieldValue(std::trunc(firstElement(field)), 1);
    const int32_t p = fieldValue(std::trunc(firstElement(prec)), 0);
    {
        // The guard also restores the thread's locale on the early return inside this block.
        OutCLocale cLocale;
        a->add(s1->prefix);
        ftosConversion(ws, *a, *s1, firstElement(x), w, p);
        if (hasConversion(s1->suffix)) {
            if (parseFormatSpec(s1->suffix, s2)) return fail(ERR_INVALID_FORMAT);
            // A single width or precision serves both conversions; otherwise the second element is
            // used, so a field of {8, 4} prints with width 8 and then 4.
            bool oneField = field->rows * field->cols == 1, onePrec = prec->rows * prec->cols == 1;
            int32_t w2 = oneField ? w : fieldValue(std::trunc(static_cast<const double*>(field->data)[1]), 1);
            int32_t p2 = onePrec ? p : fieldValue(std::trunc(static_cast<const double*>(prec->data)[1]), 0);
            ftosSecond(ws, *a, *s2, w2, p2);
        } else {
            a->add(s1->suffix);
        }
    }
    uint64_t bytes = a->n + 1;
    // Allocated before any argument is released, so a failure leaves the cells intact for
    // StackWhackError. The byte count includes the terminator.
    char* block = static_cast<char*>(std::calloc(valWordsFor(bytes), 8));
    if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    std::memcpy(block, a->b, bytes);
    valRelease(ws, prec);
    valRelease(ws, field);
    valRelease(ws, fmt);
    dfDetachMetainfo(ws, x);
    valRelease(ws, x);
    valSetString(x, block, bytes);
    return top - 3;
}

int32_t intr_ftocv(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    if (top - frame->top < 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top - 2];
    ValueCell* field = &stack[top - 1];
    ValueCell* prec = &stack[top];
    double fv, pv;
    int32_t e1 = 0, e2 = 0;
    fv = valAsDouble(field, &e1);
    // For a matrix with data the first element replaces the answer of valAsDouble and clears its
    // error.
    if (valType(field) == VT_MAT && field->data) fv = firstElement(field), e1 = 0;
    pv = valAsDouble(prec, &e2);
    if (valType(prec) == VT_MAT && prec->data) pv = firstElement(prec), e2 = 0;
    if (e1 || e2) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    int32_t w, p;
    if (ftocvClamp(fv, &w) || ftocvClamp(pv, &p)) return StackWhackError(ws, stack, freed, top, ERR_OUT_OF_RANGE);
    OutCLocale cLocale;
    if (valType(x) == VT_SCALAR) {
        x->value = ftocvElement(x->value, w, p);
    } else {
        if (x->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
        if (valType(x) != VT_MAT || !x->data) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        if (valIsComplex(x) && !matDropZeroImag(st, x)) return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
        dfDetachMetainfo(ws, x);
        uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
        // The elements are overwritten in place, so a block that x does not own is copied first,
        // or its other users would see the change. Asking for at least one element keeps a null
        // from malloc(0) from looking like lack of memory.
        if (!valOwnsBlock(x)) {
            double* copy = static_cast<double*>(std::malloc(8 * (n ? n : 1)));
            if (!copy) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            std::memcpy(copy, x->data, 8 * n);
            x->data = copy;
            x->flags &= ~VF_OWNERSHIP;
        }
        double* d = static_cast<double*>(x->data);
        StopPollSteps poll;
        for (uint64_t i = 0; i < n; ++i) {
            if (poll()) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT); // x is the call's own
            d[i] = ftocvElement(d[i], w, p);
        }
    }
    valRelease(ws, prec);
    valRelease(ws, field);
    return top - 2;
}

int32_t intr_ntos(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top) {
    const int32_t base = frame->top;
    // d is the number of arguments above the marker: 1 for the number alone, 2 with a precision.
    // The marker at top - d later receives the result.
    int32_t d = top - base >= 2 ? valFindArgMarker(1, 2, int32_t(OPC_NTOS_CODE), frame, stack, top) : -1;
    if (d < 1) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* marker = &stack[top - d];
    ValueCell* x = marker + 1;
    for (ValueCell* c = x; c <= stack + top; ++c)
        if (c->flags & VF_REFERENCE) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    int32_t p = NTOS_DEFAULT_PREC;
    if (d == 2) {
        ValueCell* pc = &stack[top];
        if (valIsComplex(pc) && valType(pc) == VT_MAT && !matDropZeroImag(st, pc))
            return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
        int32_t err = 0;
        double v = valAsDouble(pc, &err);
        if (err) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        v = std::round(v);
        // Checked after rounding: 0.5 becomes 1 and 15.4 becomes 15, but 15.5 becomes 16 and is
        // refused. NaN fails both comparisons.
        if (!(v >= NTOS_PREC_MIN && v <= NTOS_PREC_MAX)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_INPUT_PRECISION_MUST);
        p = int32_t(v);
    }
    if (valType(x) != VT_MAT && valType(x) != VT_SCALAR) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (valType(x) == VT_MAT && valIsComplex(x) && !matDropZeroImag(st, x))
        return StackWhackError(ws, stack, freed, top, ERR_COMPLEX);
    // v points into x itself, so x must stay in place until the last element is read.
    const double* v = valType(x) == VT_SCALAR ? &x->value : static_cast<const double*>(x->data);
    int64_t rows = valType(x) == VT_SCALAR ? 1 : x->rows, cols = valType(x) == VT_SCALAR ? 1 : x->cols;
    if (!v) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
    if (valIsDataframe(x) && !valIsComplex(x)) {
        // Labels and dates of dataframe columns; numbers as below.
        OutCLocale cLocale;
        if (int32_t e = dfToStringArrayEx(ws, x, p, 1)) return StackWhackError(ws, stack, freed, top, e);
        // The converted value is moved out and x is blanked, so only one cell holds the block. The
        // loop then releases just the cells above x.
        ValueCell r = *x;
        *x = ValueCell{};
        for (ValueCell* c = stack + top; c > x; --c) valRelease(ws, c);
        *marker = r;
        return top - d;
    }
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(rows * cols))) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    {
        OutCLocale cLocale;
        char t[NUMBER_TEXT];
        for (int64_t i = 0; i < rows * cols; ++i) {
            ntosText(ws, v[i], p, t, sizeof t);
            if (kstrlistAppend(&list, t)) {
                kstrlistFree(&list);
                return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
            }
        }
    }
    ValueCell r{};
    if (kstrlistToValue(&list, &r, rows)) {
        kstrlistFree(&list);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    // x is released only now because v pointed into it; the marker's cell becomes the new top.
    for (ValueCell* c = stack + top; c >= x; --c) {
        dfDetachMetainfo(ws, c);
        valRelease(ws, c);
    }
    *marker = r;
    return top - d;
}
