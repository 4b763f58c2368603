// printfm: a matrix printed element by element with one format per column and a mask that
// chooses numbers or characters. Widths and precisions are clamped to 8 unsigned bits.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "state/callframe.h"
#include "values/dblclassify.h"
#include "core/messages.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "state/execstate.h"
#include "state/workspace.h"
#include "values/dfmeta.h"
#include "operators/broadcast.h"
#include "core/fieldtext.h"
#include "output/outerrors.h"
#include "output/outfile.h"
#include "output/outhandlers.h"
#include "output/outlocale.h"

namespace {

// Prints a matrix element by element, with a mask choosing between the number and the text held in
// its bytes. intr_printfm checks the three arguments on top of the stack, parses all format rows
// before the first output, and walks matrix and mask together by broadcast strides. For each
// element one of four printfm functions builds prefix, value and suffix in the Writer's buffer,
// and send passes it to the screen and output file. A short write ends the walk with result 0,
// while a requested stop ends the statement as an error. Otherwise the result 1 replaces the
// arguments.
constexpr int32_t FIELD_MAX = 255; // widths and precisions are held in 8 unsigned bits
constexpr uint64_t ELEMENT_BUFFER = 2048;
constexpr int32_t MISSING_TEXT_MAX = 8;

// What send reports for an element. PFM_SHORT means the output file took less than it was given,
// and PFM_STOP that an interrupt asked to end the statement.
enum WriterResult : int32_t { PFM_DONE = 0, PFM_SHORT = 1, PFM_STOP = 2 };

// One parsed row of the format matrix, built once before the walk. The imaginary formats are the
// ordinary ones with the workspace's complex character added, hence the extra room.
struct ColumnFormat {
    FormatSpec spec;
    char imagNumber[FMT_SPEC_TEXT + 2];
    char imagText[FMT_SPEC_TEXT + 2];
    int32_t width, prec;
};

// Carries the channels and the one element under construction. Each printfm function starts buf
// afresh with the prefix, so nothing survives from the element before.
struct Writer {
    Workspace* ws;
    ExecState* st;
    char buf[ELEMENT_BUFFER];
};

// The upper limit is tested before the cast, so the conversion is always in range: 300 becomes
// 255, and a width of -3 becomes 1.
int32_t clampField(double x, int32_t least) {
    if (!(x >= least)) return least; // NaN and values below the least
    if (x >= FIELD_MAX) return FIELD_MAX;
    return int32_t(x);
}

// The screen gets the element before the file is tried, so an element whose file write falls short
// has still been shown. A short write is returned without polling the interrupt.
int32_t send(Writer& w) {
    size_t n = std::strlen(w.buf);
    if (w.ws->screenOn) writeOutputText(w.buf);
    if (w.st->outputFile && !outfileWrite(w.ws, w.st, w.st->outputFile, w.buf, 1, n)) return PFM_SHORT;
    return printInterrupted(w.st) ? PFM_STOP : PFM_DONE;
}

// Text that does not fit is cut at the end of the buffer, which stays terminated.
void append(char* buf, const char* text) {
    size_t n = std::strlen(buf);
    std::snprintf(buf + n, ELEMENT_BUFFER - n, "%s", text);
}

void realText(Writer& w, const ColumnFormat& f, double x, char* out, uint64_t size) {
    double n;
    if (specialValueText(w.ws, x, &n, out, size, f.width, f.spec.textFormat)) return;
    // Zero of either sign is passed as plain 0.0, so a stored -0.0 does not print its sign.
    fieldPrintNumber(out, size, f.spec.numberFormat, f.width, f.prec, n == 0.0 ? 0.0 : n);
    if (!w.ws->signedZeros) blankZeroSign(out, ' ');
}

bool isMissing(double x) { return dblClassify(&x) == DBL_CLASS_QNAN; }

void missingText(const Workspace* ws, char* m) {
    std::memset(m, 0, MISSING_TEXT_MAX + 1);
    std::memcpy(m, ws->missingPrint, strnlen(ws->missingPrint, MISSING_TEXT_MAX));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// A numeric format cannot take text, so a string format is built from its width, precision and
// alignment. Left-aligned, width 8 and precision 3 turn "abcdef" into "abc" and five blanks.
void charsText(Writer& w, const ColumnFormat& f, const char* text) {
    char t[ELEMENT_BUFFER];
    if (f.spec.numeric) std::snprintf(t, sizeof t, f.spec.left ? "%-*.*s" : "%*.*s", f.width, f.prec, text);
    else std::snprintf(t, sizeof t, f.spec.numberFormat, f.width, f.prec, text);
    append(w.buf, t);
}
#pragma GCC diagnostic pop

} // namespace

int32_t printfmReal(Writer& w, double x, const ColumnFormat& f) {
    std::snprintf(w.buf, sizeof w.buf, "%s", f.spec.prefix);
    char t[ELEMENT_BUFFER];
    realText(w, f, x, t, sizeof t);
    append(w.buf, t);
    append(w.buf, f.spec.suffix);
    return send(w);
}

int32_t printfmComplex(Writer& w, double x, double y, const ColumnFormat& f) {
    std::snprintf(w.buf, sizeof w.buf, "%s", f.spec.prefix);
    char t[ELEMENT_BUFFER / 2], j[ELEMENT_BUFFER / 2 - 4];
    realText(w, f, x, t, sizeof t);
    append(w.buf, t);
    double n;
    if (specialValueText(w.ws, y, &n, j, sizeof j, f.width, f.imagText)) {
        append(w.buf, " + ");
        append(w.buf, j);
    } else if (n == 0.0) {
        // A zero imaginary part becomes blanks that fill the same space: three for the joiner, one
        // for the complex character, plus the width. Width 8 gives 12.
        std::snprintf(t, sizeof t, "%*s", f.width + 4, "");
        append(w.buf, t);
    } else {
        fieldPrintNumber(j, sizeof j, f.imagNumber, f.width, f.prec, std::fabs(n));
        std::snprintf(t, sizeof t, "%s%s", n > 0 ? " + " : " - ", j);
        if (!w.ws->signedZeros) blankZeroSign(t, '+');
        append(w.buf, t);
    }
    append(w.buf, f.spec.suffix);
    return send(w);
}

int32_t printfmChars(Writer& w, double x, const ColumnFormat& f) {
    std::snprintf(w.buf, sizeof w.buf, "%s", f.spec.prefix);
    // The array starts zeroed, so the eight bytes copied from the double are followed by a
    // terminator.
    char text[17] = {};
    if (isMissing(x)) missingText(w.ws, text);
    else std::memcpy(text, &x, 8);
    charsText(w, f, text);
    append(w.buf, f.spec.suffix);
    return send(w);
}

int32_t printfmComplexChars(Writer& w, double x, double y, const ColumnFormat& f) {
    std::snprintf(w.buf, sizeof w.buf, "%s", f.spec.prefix);
    char text[17] = {};
    if (isMissing(x)) {
        missingText(w.ws, text);
    } else {
        std::memcpy(text, &x, 8);
        text[8] = '\0';
        if (!isMissing(y)) {
            // The second part's bytes follow directly on the visible end of the first: "ab" and
            // "cd" give "abcd". A missing first part prints the missing text alone, and a missing
            // second part adds nothing.
            size_t n = strnlen(text, 8);
            std::memcpy(text + n, &y, 8);
            text[n + 8] = '\0';
        }
    }
    charsText(w, f, text);
    append(w.buf, f.spec.suffix);
    return send(w);
}

int32_t intr_printfm(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    if (top - frame->top < 3) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = &stack[top - 2];
    ValueCell* mask = &stack[top - 1];
    ValueCell* fmt = &stack[top];
    // Scalars become 1x1 matrices first, so the rest of the code can read all three arguments
    // through data, rows and cols.
    for (ValueCell* c : {x, mask, fmt})
        if (valType(c) == VT_SCALAR && valScalarToMatrix(c)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    double result = 1;
    // With both channels off nothing is printed or checked, and the result stays 1.
    if (ws->screenOn || st->outputFile) {
        // Each format row holds the format text, the width and the precision. There must be one
        // row for all columns or one for each column of x.
        if (valType(fmt) != VT_MAT || fmt->cols != 3 || !(fmt->rows == 1 || fmt->rows == x->cols) || !fmt->data)
            return StackWhackError(ws, stack, freed, top, ERR_WRONG_SIZE_FORMAT_ARGUMENT);
        if (valType(mask) != VT_MAT || !mask->data || valType(x) != VT_MAT ||
            mask->rows * mask->cols > x->rows * x->cols)
            return StackWhackError(ws, stack, freed, top, valType(x) != VT_MAT ? ERR_ARG_TYPE : ERR_BAD_MASK_MATRIX);
        if (!x->data) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
        const bool complex = valIsComplex(x);
        const int64_t K = fmt->rows;
        ColumnFormat* cols = new (std::nothrow) ColumnFormat[size_t(K)];
        Writer* w = new (std::nothrow) Writer;
        if (!cols || !w) {
            delete[] cols;
            delete w;
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
        w->ws = ws;
        w->st = st;
        const double* F = static_cast<const double*>(fmt->data);
        for (int64_t k = 0; k < K; ++k) {
            // The format text is the up to eight bytes of a double; the ninth byte keeps it
            // terminated.
            char spec[9] = {};
            std::memcpy(spec, &F[3 * k], 8);
            if (parseFormatSpec(spec, &cols[k].spec)) {
                outRaise(st, ERR_INVALID_FORMAT, spec);
                delete[] cols;
                delete w;
                return StackWhackError(ws, stack, freed, top, 0);
            }
            std::snprintf(cols[k].imagNumber, sizeof cols[k].imagNumber, "%s%c", cols[k].spec.numberFormat, ws->complexChar);
            std::snprintf(cols[k].imagText, sizeof cols[k].imagText, "%s%c", cols[k].spec.textFormat, ws->complexChar);
            cols[k].width = clampField(std::trunc(F[3 * k + 1]), 1);
            cols[k].prec = clampField(std::trunc(F[3 * k + 2]), 0);
        }
        int64_t outer = x->rows > mask->rows ? x->rows : mask->rows;
        int64_t inner = x->cols > mask->cols ? x->cols : mask->cols;
        int64_t adjX, stepX, adjM, stepM;
        if (exeBroadcastStrides(ws, st, x->rows, x->cols, mask->rows, mask->cols, &adjX, &stepX, &adjM, &stepM, &outer,
                                &inner)) {
            delete[] cols;
            delete w;
            return StackWhackError(ws, stack, freed, top, 0);
        }
        // When both operands have one column the walk may come back as a single row of many steps.
        // Each step is then a printed row, so five elements count as 5 rows, not 1.
        const int64_t printedRows = outer == 1 && x->cols == 1 && mask->cols == 1 ? inner : outer;
        const double* re = static_cast<const double*>(x->data);
        const double* im = complex ? re + x->rows * x->cols : nullptr;
        const double* m = static_cast<const double*>(mask->data);
        int64_t ix = 0, im_ = 0;
        // 0 goes on, 1 ends the walk after a short write with result 0, and 2 ends it for an
        // interrupt and returns an error.
        int32_t stop = 0;
        OutCLocale cLocale;
        for (int64_t r = 0; r < outer && !stop; ++r) {
            for (int64_t c = 0; c < inner && !stop; ++c) {
                // A one-column walk flattened into one row still names rows: each element is its own row.
                const ColumnFormat& f = cols[K > 1 ? c % K : 0];
                double mv = m[im_];
                // A NaN in the mask selects the number, like any nonzero value; only zero selects
                // characters.
                bool numeric = mv != 0 || std::isnan(mv);
                int32_t rc = complex ? (numeric ? printfmComplex(*w, re[ix], im[ix], f)
                                                : printfmComplexChars(*w, re[ix], im[ix], f))
                                     : (numeric ? printfmReal(*w, re[ix], f) : printfmChars(*w, re[ix], f));
                if (rc == PFM_SHORT) {
                    result = 0;
                    stop = 1;
                } else if (rc == PFM_STOP) {
                    stop = 2;
                }
                // The steps and row adjustments come from the broadcast call, so a smaller mask or
                // matrix is reused without being copied.
                ix += stepX;
                im_ += stepM;
                if (!stop && outer == 1 && printedRows > 1) { // flattened column: a row end per element
                    if (ws->screenOn) writeOutputText("\n");
                    if (st->outputFile && !outfileWrite(ws, st, st->outputFile, "\n", 0, 1)) {
                        result = 0;
                        stop = 1;
                    }
                }
            }
            ix += adjX;
            im_ += adjM;
            // Every row ends with a newline, the last included, but a single printed row gets
            // none: a 3x2 matrix writes three, a 1x4 matrix none. The flattened column has outer
            // at 1 and wrote its own above.
            if (!stop && printedRows > 1 && outer > 1) {
                if (ws->screenOn) writeOutputText("\n");
                if (st->outputFile && !outfileWrite(ws, st, st->outputFile, "\n", 0, 1)) {
                    result = 0;
                    stop = 1;
                }
            }
        }
        delete[] cols;
        delete w;
        if (stop == 2) return StackWhackError(ws, stack, freed, top, 0);
    }
    valRelease(ws, fmt);
    valRelease(ws, mask);
    dfDetachMetainfo(ws, x);
    valRelease(ws, x);
    double* d = static_cast<double*>(std::malloc(sizeof(double)));
    // The two upper arguments are already released here, so the error is raised from top - 2 and
    // not from top.
    if (!d) return StackWhackError(ws, stack, freed, top - 2, ERR_NOMEM);
    d[0] = result;
    valSetMatrix(x, d, 1, 1);
    if (ws->printFormat[0] & (1u << 15)) flushOutput(0);
    return top - 2;
}
