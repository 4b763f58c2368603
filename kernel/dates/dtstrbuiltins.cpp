// The built-ins between dates and strings: %-directive patterns (posixtostrc, dttostrc,
// strctoposix, strctodt) and field patterns of letters (dttostr, strtodt, strtodtd).
// Not the numeric date built-ins (dtbuiltins.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/intrinsicerror.h"
#include "base/kstring.h"
#include "base/kstrlist.h"
#include "values/kbufvalue.h"
#include "core/opcodes.h"
#include "core/builtinargs.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "dates/dtargs.h"
#include "dates/dtfields.h"
#include "dates/dtformat.h"
#include "dates/dthandlers.h"
#include "dates/dtparsecell.h"
#include "values/dfmeta.h"
#include "values/valuekinds.h"
#include "state/workspace.h"

namespace {

// Implements seven built-ins that read dates and text from the value stack and leave the result
// there. The %-directive ones take optional arguments above a marker: toStrc formats and fromStrc
// parses, and both end in replaceMarker, which lowers the top to the marker's slot. The
// field-pattern ones take exactly two arguments, and the result replaces the first. All of them
// check arguments first, build the result in separate memory, and release the arguments only once
// it is complete, so an error exit frees just its own buffers before it reports through the call
// object.
constexpr size_t DATE_TEXT_AREA = 1024; // one formatted element, terminator included
constexpr const char* DT_SECONDS_DISPLAY = "%Y-%m-%d"; // "%s" of a pattern in a date column's format

// A text cell without data does not count as text, so after this check the elements can be read.
bool isText(const ValueCell* c) { return (valType(c) == VT_STRING || valType(c) == VT_STRARRAY) && c->data; }

// Only string arrays and matrices have their own shape here; a single string counts as 1 by 1.
int64_t rowsOf(const ValueCell* c) { return valType(c) == VT_STRARRAY || valType(c) == VT_MAT ? c->rows : 1; }
int64_t colsOf(const ValueCell* c) { return valType(c) == VT_STRARRAY || valType(c) == VT_MAT ? c->cols : 1; }

// Element (r, c) of a text value, an index beyond its rows or columns using its first.
const char* textAt(ValueCell* t, int64_t r, int64_t c) {
    if (valType(t) == VT_STRING) return static_cast<const char*>(t->data);
    // For element (4, 2) and a 1 by 3 pattern, rr becomes 0 and cc stays 2, giving index 0 * 3 + 2
    // = 2. One row of patterns thus serves every row of values.
    const int64_t rr = r < t->rows ? r : 0, cc = c < t->cols ? c : 0;
    return valStringElement(t, uint64_t(rr) * uint64_t(t->cols) + uint64_t(cc));
}

// The optional arguments' call: the marker's distance d below the top, or -1.
int32_t markerCall(CallFrame* frame, ValueCell* stack, int32_t top, int32_t fewest, int32_t most, uint32_t op) {
    if (top - frame->top < fewest) return -1;
    return valFindArgMarker(fewest, most, int32_t(op), frame, stack, top);
}

// The hours argument when given: 0, 71 or 94.
int32_t hoursArg(const ValueCell* c, double* hours) {
    if (argOneElement(c, ERR_TYPE_MISMATCH, hours, DT_NUMBER)) return ERR_TYPE_MISMATCH;
    // The test is written as "within the limit" so that a NaN, for which any comparison is false,
    // ends in the range error.
    return std::fabs(*hours) <= DT_HOURS_LIMIT ? 0 : ERR_ARG_RANGE;
}

// Releases the argument cells above the marker and puts the result in its place.
int32_t replaceMarker(Workspace* ws, ValueCell* stack, int32_t top, int32_t d, ValueCell* result) {
    // With top 10 and d 3 the marker is slot 7: slots 10, 9 and 8 are released, the result
    // overwrites slot 7, and 7 is the new top.
    ValueCell* marker = &stack[top - d];
    for (ValueCell* c = &stack[top]; c > marker; --c) {
        dfDetachMetainfo(ws, c);
        valRelease(ws, c);
    }
    *marker = *result;
    return top - d;
}

// Shared body of posixtostrc and dttostrc; from splits a number into a date record and is the only
// step that differs. Elements are formatted row by row into one reused buffer and collected in a
// list, which becomes the result. The pattern may be one string or an array, looked up for each
// element by textAt.
int32_t toStrc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
               uint32_t op, int32_t (*from)(double, double, datetime_parts*)) {
    const int32_t d = markerCall(frame, stack, top, 2, 3, op);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    DtCall call{builtinCallOf(ws, st, stack, freed, frame, top, int32_t(op), d)};
    ValueCell *x = call.arg(1), *pattern = call.arg(2);
    // References are refused before any argument is looked into, and are reported as missing
    // arguments.
    for (int32_t k = 1; k <= d; ++k)
        if (dtIsReference(call.arg(k))) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (int32_t e = dtMatrixArg(x)) return call.fail(x, e);
    dfDetachMetainfo(ws, x);
    if (!isText(pattern)) return call.fail(pattern, ERR_TYPE_MISMATCH);
    double hours = 0;
    if (d == 3)
        if (int32_t e = hoursArg(call.arg(3), &hours)) return call.fail(call.arg(3), e);
    const int64_t rows = x->rows, cols = x->cols;
    const double* v = static_cast<const double*>(x->data);
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(rows * cols))) return call.fail(nullptr, ERR_NOMEM);
    char* text = static_cast<char*>(std::malloc(DATE_TEXT_AREA));
    if (!text) {
        kstrlistFree(&list);
        return call.fail(nullptr, ERR_NOMEM);
    }
    // For exits from inside the loops, where both the buffer and the list are still held.
    auto leave = [&](const ValueCell* arg, int32_t e) {
        std::free(text);
        kstrlistFree(&list);
        return call.fail(arg, e);
    };
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            const double e = v[r * cols + c];
            const char* out = ws->missingPrint;
            // Missing values and infinities never reach from or the pattern. A bad pattern
            // therefore goes unreported when no element is finite.
            if (std::isfinite(e)) {
                datetime_parts p;
                if (from(e, hours, &p)) return leave(x, ERR_ARG_RANGE);
                const char* f = textAt(pattern, r, c);
                // A return of 0 means the text did not fit, but also that it is empty, so an empty
                // pattern is refused here as an invalid format. The longest text that fits has
                // 1023 characters.
                if (dtStrftime(text, DATE_TEXT_AREA, f ? f : "", &p) == 0) return leave(pattern, ERR_INVALID_FORMAT);
                out = text;
            }
            if (kstrlistAppend(&list, out)) return leave(nullptr, ERR_NOMEM);
        }
    // The buffer is gone from here on. The exit below must not use leave, which would free it a
    // second time.
    std::free(text);
    ValueCell r{};
    if (kstrlistToColumn(&list, &r)) {
        kstrlistFree(&list);
        return call.fail(nullptr, ERR_NOMEM);
    }
    return replaceMarker(ws, stack, top, d, &r);
}

// A column's display format: its pattern with "%s" (seconds since the epoch) shown as the date.
std::string displayFormat(const char* pattern) {
    std::string f;
    for (const char* s = pattern ? pattern : ""; *s; ++s) {
        // "%H %s" becomes "%H %Y-%m-%d". In "%%s" this test sees '%' followed by '%', the other
        // branch copies both, and the s remains plain text.
        if (s[0] == '%' && s[1] == 's') {
            f += DT_SECONDS_DISPLAY;
            ++s;
        } else {
            f += *s;
            if (s[0] == '%' && s[1]) f += *++s; // a directive's character, "%%" included
        }
    }
    return f;
}

// Makes the parsed POSIX matrix into date columns. Without a pattern the consumed length of the
// longest parse goes along alone; with one, each column also gets a display format from the first
// pattern row, a single pattern serving all columns.
int32_t dateColumns(Workspace* ws, ValueCell* result, int64_t longest, ValueCell* pattern) {
    if (!pattern) return valMakeDateColumns(ws, result, longest);
    std::vector<std::string> formats;
    std::vector<const char*> pointers;
    try {
        for (int64_t c = 0; c < result->cols; ++c) formats.push_back(displayFormat(textAt(pattern, 0, c)));
        // The pointers are taken in a second pass, once formats has stopped growing: a push_back
        // can move the strings and leave earlier c_str results dangling.
        for (const std::string& f : formats) pointers.push_back(f.c_str());
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return valMakeDateColumns(ws, result, longest, pointers.data());
}

// Shared body of strctoposix and strctodt; convert makes the number from a parsed record. The
// arguments are the texts, an optional pattern and, only after a pattern, the hours. Without a
// pattern the default date-and-time format is used and the texts must form one column. Text that
// does not match gives a missing value and a warning, not an error.
int32_t fromStrc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                 int32_t top, uint32_t op, DtConverter convert) {
    const int32_t d = markerCall(frame, stack, top, 1, 3, op);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    DtCall call{builtinCallOf(ws, st, stack, freed, frame, top, int32_t(op), d)};
    for (int32_t k = 1; k <= d; ++k)
        if (dtIsReference(call.arg(k))) return call.fail(nullptr, ERR_MISSING_ARGS);
    ValueCell* texts = call.arg(1);
    ValueCell* pattern = d >= 2 ? call.arg(2) : nullptr;
    if (!isText(texts)) return call.fail(texts, ERR_TYPE_MISMATCH);
    if (pattern && !isText(pattern)) return call.fail(pattern, ERR_TYPE_MISMATCH);
    double hours = 0;
    if (d == 3)
        if (int32_t e = hoursArg(call.arg(3), &hours)) return call.fail(call.arg(3), e);
    if (!pattern && colsOf(texts) > 1)
        return vmIntrinsicErrorf(st, int32_t(op), nullptr, d, stack, freed, top, ERR_MISSING_ARGS, "%s",
                                 "'format' argument can only be omitted for column vectors.");
    int64_t rows = rowsOf(texts), cols = colsOf(texts);
    if (pattern) {
        // The result takes the common shape of both arguments, so it can be larger than the texts;
        // textAt then repeats the first row or column of the smaller one.
        BroadcastShape shape{};
        if (valBroadcastShape(texts, pattern, &shape)) return call.fail(nullptr, ERR_ARGUMENTS_NOT_CONFORMABLE);
        rows = shape.rows;
        cols = shape.cols;
    }
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* out = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    // One counter for the whole call, so the warning limit holds over all elements and not for
    // each.
    int32_t warnings = 0;
    int64_t longest = 0;
    // Columns form the outer loop although storage is by rows: with 3 columns, element (1, 2) goes
    // to 1 * 3 + 2 = 5. Warnings therefore appear, and use up their limit, column by column.
    for (int64_t c = 0; c < cols; ++c)
        for (int64_t r = 0; r < rows; ++r) {
            const char* t = textAt(texts, r, c);
            const char* f = pattern ? textAt(pattern, r, c) : dtDefaultDateTimeFormat();
            int64_t got = dtParseCellWith(ws, t, f, out, uint64_t(r * cols + c), hours, convert, &warnings, int32_t(op));
            // Only an empty pattern gives a negative value, and it ends the call. Unparsed text
            // returned 0 after a missing value was stored, so the loop goes on and longest is
            // unaffected.
            if (got < 0) {
                std::free(out);
                return call.fail(pattern, int32_t(-got));
            }
            longest = got > longest ? got : longest;
        }
    ValueCell result{};
    // From here the cell owns the block, so the failure exit below releases the cell and does not
    // free out.
    valSetMatrix(&result, out, rows, cols);
    // POSIX times parsed without a pattern or by one row of patterns become date columns, shown with
    // the format of what was parsed or with the column's pattern.
    if (op == OPC_STRCTOPOSIX && (!pattern || rowsOf(pattern) == 1))
        if (int32_t e = dateColumns(ws, &result, longest, pattern)) {
            valRelease(ws, &result);
            return call.fail(nullptr, e);
        }
    return replaceMarker(ws, stack, top, d, &result);
}

// The two fixed arguments of the field-pattern built-ins lie above the frame.
bool twoArgs(CallFrame* frame, int32_t top) { return top - frame->top >= 2; }

} // namespace

int32_t intr_posixtostrc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return toStrc(ws, st, stack, freed, frame, top, OPC_POSIXTOSTRC, dtFromPosixTm);
}

int32_t intr_dttostrc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    return toStrc(ws, st, stack, freed, frame, top, OPC_DTTOSTRC, dtFromDTTm);
}

// The opcode does more than name the built-in in messages: fromStrc makes date columns only for
// this one.
int32_t intr_strctoposix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return fromStrc(ws, st, stack, freed, frame, top, OPC_STRCTOPOSIX, dtToPosix);
}

int32_t intr_strctodt(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    return fromStrc(ws, st, stack, freed, frame, top, OPC_STRCTODT, dtToDT);
}

// Fills a letter pattern with the digits of each DT scalar and returns strings in the shape of x.
// Unlike toStrc it has no missing text: a value that cannot be padded, or that names no real date
// and time, fails the whole call.
int32_t intr_dttostr(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    if (!twoArgs(frame, top)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    DtCall call{builtinCallOf(ws, st, stack, freed, frame, top, int32_t(OPC_DTTOSTR), 2)};
    ValueCell *x = call.arg(1), *pattern = call.arg(2);
    if (dtIsReference(x) || dtIsReference(pattern)) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (int32_t e = dtMatrixArg(x)) return call.fail(x, e);
    dfDetachMetainfo(ws, x);
    if (!isText(pattern)) return call.fail(pattern, ERR_TYPE_MISMATCH);
    const int64_t rows = x->rows, cols = x->cols;
    if (valType(pattern) == VT_STRARRAY) {
        const int64_t pr = pattern->rows, pc = pattern->cols;
        // The pattern must match x in each dimension or have size 1 there, and the result keeps
        // x's shape. For x of 3 by 2, patterns of 3 by 2, 3 by 1, 1 by 2 and 1 by 1 pass, while 2
        // by 1 is refused.
        const bool fits = (pr == rows && pc == cols) || (pc == 1 && pr == rows) || (pr == 1 && pc == cols) ||
                          (pr == 1 && pc == 1);
        if (!fits) return call.fail(pattern, ERR_ARGUMENTS_NOT_CONFORMABLE);
    }
    const double* v = static_cast<const double*>(x->data);
    KStrList list{};
    if (kstrlistInit(&list, uint64_t(rows * cols))) return call.fail(nullptr, ERR_NOMEM);
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) {
            const double padded = dtPadDTScalar(v[r * cols + c]);
            datetime_parts named; // the digits must name a date and time of day (no 30 February)
            if (padded < 0 || dtFromDT(padded, 0, &named)) {
                kstrlistFree(&list);
                return call.fail(x, ERR_ARG_RANGE);
            }
            const char* f = textAt(pattern, r, c);
            // dtFillPattern writes the digits over the pattern itself, so each element works on
            // its own copy; the argument may be needed again for the next element.
            char* text = kstrDup(f ? f : "");
            if (!text) {
                kstrlistFree(&list);
                return call.fail(nullptr, ERR_NOMEM);
            }
            int32_t fields[DT_FIELD_COUNT];
            dtFindPatternFields(text, fields);
            dtFillPattern(text, padded, fields);
            int32_t e = kstrlistAppend(&list, text);
            std::free(text);
            if (e) {
                kstrlistFree(&list);
                return call.fail(nullptr, ERR_NOMEM);
            }
        }
    ValueCell r{};
    // The row count turns the flat list, appended row by row, back into x's shape.
    if (kstrlistToValue(&list, &r, rows)) {
        kstrlistFree(&list);
        return call.fail(nullptr, ERR_NOMEM);
    }
    // Both arguments are kept until the strings exist, since the exits above still report against
    // them. The result then takes x's slot and the top drops by one.
    valRelease(ws, pattern);
    valRelease(ws, x);
    *x = r;
    return top - 1;
}

namespace {

// strtodt and strtodtd: a text argument and a string pattern into DT scalars of the texts' shape.
template <typename Read>
int32_t fromFieldText(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top, uint32_t op, Read read) {
    if (!twoArgs(frame, top)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    DtCall call{builtinCallOf(ws, st, stack, freed, frame, top, int32_t(op), 2)};
    ValueCell *texts = call.arg(1), *pattern = call.arg(2);
    if (dtIsReference(texts) || dtIsReference(pattern)) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (!isText(texts)) return call.fail(texts, ERR_TYPE_MISMATCH);
    // The pattern must be a single string, because read analyses it once and applies it to all
    // texts.
    if (valType(pattern) != VT_STRING || !pattern->data) return call.fail(pattern, ERR_TYPE_MISMATCH);
    const int64_t rows = rowsOf(texts), cols = colsOf(texts);
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    double* out = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    // read fills out with n values in storage order or returns an error number; out still belongs
    // to this function, which frees it on failure.
    const int32_t e = read(static_cast<const char*>(pattern->data), texts, out, n);
    if (e) {
        std::free(out);
        // intr_strtodt returns the range error for a text that names no date, and intr_strtodtd
        // the invalid-argument error for one that does not parse, so these two point at the texts
        // and others at the pattern.
        return call.fail(e == ERR_INVALID_ARG || e == ERR_ARG_RANGE ? texts : pattern, e);
    }
    valRelease(ws, pattern);
    dtSetResult(ws, texts, out, rows, cols);
    return top - 1;
}

} // namespace

// Reads letter-pattern fields: they are located once in the pattern, and each text is then read by
// those fields. The first text without a valid date ends the call, so no partly filled result gets
// out.
int32_t intr_strtodt(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                     int32_t top) {
    auto read = [](const char* pattern, ValueCell* texts, double* out, uint64_t n) {
        int32_t fields[DT_FIELD_COUNT];
        dtFindPatternFields(pattern, fields);
        for (uint64_t i = 0; i < n; ++i) {
            const char* t = valStringElement(texts, i);
            out[i] = dtReadPatternFields(t ? t : "", fields);
            datetime_parts named; // the fields must name a date and time of day (no 30 February)
            if (dtFromDT(out[i], 0, &named)) return int32_t(ERR_ARG_RANGE);
        }
        return 0;
    };
    return fromFieldText(ws, st, stack, freed, frame, top, OPC_STRTODT, read);
}

// Reads texts by a compiled token pattern. A compile error ends the call before any text is read;
// afterwards a negative parse result marks a text that does not fit.
int32_t intr_strtodtd(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    auto read = [](const char* pattern, ValueCell* texts, double* out, uint64_t n) {
        DtTokenPattern tokens;
        if (int32_t e = dtTokenPatternCompile(pattern, &tokens)) return e;
        for (uint64_t i = 0; i < n; ++i) {
            // A pattern without tokens gives 0 for each element and the texts are not looked at.
            if (tokens.count == 0) {
                out[i] = 0;
                continue;
            }
            const char* t = valStringElement(texts, i);
            out[i] = dtTokenPatternParse(t ? t : "", &tokens, tokens.count);
            if (out[i] < 0) return int32_t(ERR_INVALID_ARG);
        }
        return 0;
    };
    return fromFieldText(ws, st, stack, freed, frame, top, OPC_STRTODTD, read);
}
