// The numeric date and time built-ins: clocks, date-time vectors, DT scalars to POSIX times, and
// date arithmetic in units. Not the conversions between dates and strings (dtstrbuiltins.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "values/blockalloc.h"
#include "state/callframe.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/builtinargs.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "dates/dtargs.h"
#include "dates/dthandlers.h"
#include "dates/dtparsecell.h"
#include "values/dfmeta.h"
#include "state/workspace.h"

namespace {

constexpr int64_t DTV_COLUMNS = 8; // year, month, day, hour, minute, second, weekday, yearday

DtCall callOf(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
              uint32_t op, int32_t args) {
    return DtCall{builtinCallOf(ws, st, stack, freed, frame, top, int32_t(op), args)};
}

// The built-ins that take arguments test this before they call arg(), with the same n that they
// pass to callOf as the argument count.
bool tooFew(const CallFrame* frame, int32_t top, int32_t n) { return top - frame->top < n; }

// A new column of n doubles pushed above the top.
int32_t pushColumn(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, const double* v, int64_t n) {
    // The new cell goes to top + 1, so a top equal to stackSize is refused and slot stackSize is
    // the highest one written.
    if (top >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    double* d = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!d) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    std::memcpy(d, v, size_t(n) * sizeof(double));
    ValueCell& r = stack[top + 1];
    // The slot lies above the live stack, so it is overwritten rather than released before the
    // matrix is set.
    r = ValueCell{};
    // From here the cell holds the block d, as n rows and one column; the failure exits above come
    // before there is anything to free.
    valSetMatrix(&r, d, n, 1);
    return top + 1;
}

int32_t pushScalar(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, double v) {
    if (top >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell& r = stack[top + 1];
    r = ValueCell{};
    valSetScalar(&r, v);
    return top + 1;
}

// A date-time vector row's field by truncation; false when it is not a finite number in range.
bool dtvField(double v, int32_t* out) {
    // Truncation goes towards zero: 5.9 reads as 5 and -5.9 as -5.
    double t = std::trunc(v);
    // The negated comparison also catches NaN, for which every comparison is false. It must come
    // before the cast, because converting a double outside the int32_t range is undefined.
    if (!(std::fabs(t) <= DT_FIELD_LIMIT)) return false;
    *out = int32_t(t);
    return true;
}

// The date and time of a date-time vector row (weekday and yearday are recomputed, never read);
// with missingAsZero a NaN entry reads as 0 and a NaN month as January. False for an entry that
// is not a number in range.
bool readDtvRow(const double* row, bool missingAsZero, datetime_parts* p) {
    int32_t f[6];
    for (int32_t k = 0; k < 6; ++k) {
        double e = row[k];
        // Column 1 is the month. A 0 there would be stored as month -1 and normalise to December
        // of the year before, so a missing month becomes 1. A missing day does become 0, which
        // dtNormalize reads as the last day of the preceding month.
        if (missingAsZero && std::isnan(e)) e = k == 1 ? 1 : 0;
        if (!dtvField(e, &f[k])) return false;
    }
    *p = datetime_parts{};
    p->year = f[0];
    // The vector counts months from 1 and the record from 0.
    p->month = f[1] - 1;
    p->day = f[2];
    p->hour = f[3];
    p->minute = f[4];
    p->second = f[5];
    // A negative value follows the struct tm convention: it is not known whether summer time
    // applies.
    p->dst = -1;
    return true;
}

// The one argument of a one-argument built-in, or null with the handler's result in *exit.
ValueCell* oneArgument(const DtCall& call, CallFrame* frame, int32_t* exit) {
    if (tooFew(frame, call.top, 1)) {
        *exit = StackWhackError(call.ws, call.stack, call.freed, call.top, ERR_MISSING_ARGS);
        return nullptr;
    }
    ValueCell* x = call.arg(1);
    // A reference in the argument's place is answered like a missing argument, and the report
    // names no argument.
    if (dtIsReference(x)) {
        *exit = call.fail(nullptr, ERR_MISSING_ARGS);
        return nullptr;
    }
    return x;
}

// Expects a record whose weekday and yearday are already filled in, by dtNormalize or by the C
// library. The month goes back to 1-12, while the weekday (Sunday 0) and the yearday (1 January 0)
// stay zero-based.
void writeDtvRow(double* row, const datetime_parts& p) {
    row[0] = p.year;
    row[1] = p.month + 1;
    row[2] = p.day;
    row[3] = p.hour;
    row[4] = p.minute;
    row[5] = p.second;
    row[6] = p.weekday;
    row[7] = p.yearday;
}

// An N x 8 matrix argument of dtvtoutc and dtvnormal: 0, 36 or 30.
int32_t dtvArg(Workspace* ws, ValueCell* x) {
    if (valType(x) != VT_MAT || !x->data || valIsComplex(x) || x->cols != DTV_COLUMNS) return ERR_NOT_CONFORMABLE;
    // Comes after the shape test, so a rejected argument reaches call.fail with its metainfo still
    // attached.
    dfDetachMetainfo(ws, x);
    return 0;
}

// The element conversions of the DT and POSIX variants.
struct DtForms {
    // The first member returns nonzero when the value cannot be converted. The second takes a
    // record that need not be normalised and normalises it in place, which seqa relies on between
    // its steps.
    int32_t (*from)(double, double, datetime_parts*);
    double (*to)(datetime_parts*, double);
};
// dtToDT writes whole seconds, whereas dtToPosix in the other pair also carries the milliseconds
// and the fraction.
constexpr DtForms DT_FORMS{dtFromDT, dtToDT};
constexpr DtForms POSIX_FORMS{dtFromPosix, dtToPosix};

// Unit argument: the code, or the error (71 no string, 117 unknown).
int32_t unitArg(ValueCell* c, int32_t* unit) {
    const char* u = nullptr;
    // Whatever error argString gives, the caller sees the type mismatch.
    if (argString(c, ERR_TYPE_MISMATCH, &u, DT_TEXT)) return ERR_TYPE_MISMATCH;
    *unit = dtUnitCode(u);
    return *unit < 0 ? ERR_INVALID_ARG : 0;
}

// Works in the cell of the first argument: that cell is converted to a matrix, its elements are
// overwritten one by one, and it stays on the stack as the result. The other arguments are checked
// before the elements are copied, so a bad step or unit costs no allocation there.
int32_t timedelta(const DtCall& call, CallFrame* frame, const DtForms& forms, bool strings) {
    if (tooFew(frame, call.top, 3)) return StackWhackError(call.ws, call.stack, call.freed, call.top, ERR_MISSING_ARGS);
    ValueCell *x = call.arg(1), *n = call.arg(2), *units = call.arg(3);
    for (ValueCell* c : {x, n, units})
        if (dtIsReference(c)) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (strings && (valType(x) == VT_STRING || valType(x) == VT_STRARRAY)) {
        int32_t e = dtStringsToPosix(call.ws, x, 1);
        // A negative result of dtStringsToPosix is not an error code to report, so it becomes the
        // type mismatch; a positive one is passed on.
        if (e) return call.fail(x, e < 0 ? ERR_TYPE_MISMATCH : e);
    }
    if (int32_t e = dtMatrixArg(x)) return call.fail(x, e);
    int64_t steps = 0;
    if (int32_t e = dtIntegerArg(n, &steps)) return call.fail(n, e);
    int32_t unit = 0;
    if (int32_t e = unitArg(units, &unit)) return call.fail(units, e);
    // The loop below writes in place. Without this step, a block shared with another cell would
    // change for that cell too.
    if (dtOwnElements(x)) return call.fail(nullptr, ERR_NOMEM);
    double* v = static_cast<double*>(x->data);
    const uint64_t count = uint64_t(x->rows) * uint64_t(x->cols);
    for (uint64_t i = 0; i < count; ++i) {
        datetime_parts p;
        // The step changes one field, and the conversion back normalises the date. 20210131 plus
        // one month becomes 31 February and is written as 20210303000000. A failure in the middle
        // leaves earlier elements changed, but call.fail releases the stack, so no partial result
        // remains.
        if (forms.from(v[i], 0, &p) || !dtAddToField(&p, unit, steps)) return call.fail(x, ERR_ARG_RANGE);
        v[i] = forms.to(&p, 0);
    }
    // The released cells are the top two; x, now at top - 2, is the result.
    valRelease(call.ws, units);
    valRelease(call.ws, n);
    return call.top - 2;
}

// Reads and checks all four arguments, builds the series in a separate block and puts it into the
// cell of the start value. Until that last step no cell owns the block, so each error exit after
// the allocation frees it first.
int32_t seqa(const DtCall& call, CallFrame* frame, const DtForms& forms, bool posix) {
    if (tooFew(frame, call.top, 4)) return StackWhackError(call.ws, call.stack, call.freed, call.top, ERR_MISSING_ARGS);
    ValueCell *start = call.arg(1), *step = call.arg(2), *units = call.arg(3), *count = call.arg(4);
    for (ValueCell* c : {start, step, units, count})
        if (dtIsReference(c)) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (posix && valType(start) == VT_STRING) {
        int32_t e = dtStringsToPosix(call.ws, start, 1);
        if (e) return call.fail(start, e < 0 ? ERR_TYPE_MISMATCH : e);
    }
    double s0;
    if (int32_t e = argOneElement(start, ERR_TYPE_MISMATCH, &s0, DT_NUMBER)) return call.fail(start, e);
    int64_t by = 0;
    if (int32_t e = dtIntegerArg(step, &by)) return call.fail(step, e);
    int32_t unit = 0;
    if (int32_t e = unitArg(units, &unit)) return call.fail(units, e);
    double c;
    if (int32_t e = argOneElement(count, ERR_TYPE_MISMATCH, &c, DT_NUMBER)) return call.fail(count, e);
    // Halves round away from zero, so a count of 2.5 gives 3 elements and 0.5 gives 1, while 0.4
    // becomes 0 and is refused by the next test, as is NaN.
    c = std::round(c);
    if (!(c >= 1)) return call.fail(count, ERR_ARG_RANGE);
    if (!posix) {
        // The check runs on a copy because dtNormalizeDTScalar pads the value it is given, and s0
        // is still needed as the caller wrote it.
        double padded = s0;
        if (dtNormalizeDTScalar(&padded)) return call.fail(start, ERR_START_DATE_OUT_RANGE);
    }
    // An infinite count passes the test for at least 1 and is answered here as out of memory,
    // before the conversion to an integer.
    if (!(c <= double(SIZE_MAX / sizeof(double)))) return call.fail(nullptr, ERR_NOMEM);
    const uint64_t total = uint64_t(c);
    double* out = static_cast<double*>(valBlockAlloc(total * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    // A single element is the start value unchanged: 20200115 stays 20200115, whereas in a longer
    // series the first element is written as 20200115000000.
    if (total == 1) {
        out[0] = s0;
    } else {
        datetime_parts p;
        if (forms.from(s0, 0, &p)) {
            std::free(out);
            return call.fail(start, ERR_ARG_RANGE);
        }
        // The record is carried from element to element, and forms.to normalises it each time, so
        // a step starts from the date just written. From 20210131 by one month the series runs
        // 20210131000000, 20210303000000, 20210403000000.
        for (uint64_t k = 0; k < total; ++k) {
            out[k] = forms.to(&p, 0);
            // No step is taken after the last element, so a date that would leave the field limit
            // beyond the end of the series is no error.
            if (k + 1 < total && !dtAddToField(&p, unit, by)) {
                std::free(out);
                return call.fail(step, ERR_ARG_RANGE);
            }
        }
    }
    // These are the three cells above start, released before start receives the series and becomes
    // the new top at top - 3.
    for (ValueCell* a : {count, units, step}) valRelease(call.ws, a);
    dtSetResultKeepingColumns(call.ws, start, out, int64_t(total), 1);
    return call.top - 3;
}

// Conformability of two operands: 0, 520, or 36 for a row or column broadcast.
int32_t diffShapes(int64_t ra, int64_t ca, int64_t rb, int64_t cb) {
    // The one-element case must come first: 1x1 against 3x1 also has equal column counts and would
    // otherwise be refused as a broadcast.
    if ((ra == rb && ca == cb) || ra * ca == 1 || rb * cb == 1) return 0;
    // For example 3x2 with 3x1 ends here, while 3x2 with 2x3 falls through to the other error.
    if ((ra == rb && (ca == 1 || cb == 1)) || (ca == cb && (ra == 1 || rb == 1))) return ERR_NOT_CONFORMABLE;
    return ERR_ARGUMENTS_NOT_CONFORMABLE;
}

// Both operands become real matrices, the shapes are compared, and the differences go into a new
// block that finally replaces the first operand. POSIX values are subtracted as numbers; DT
// scalars are first split into records, which can fail for an element.
int32_t timediff(const DtCall& call, CallFrame* frame, bool posix) {
    if (tooFew(frame, call.top, 3)) return StackWhackError(call.ws, call.stack, call.freed, call.top, ERR_MISSING_ARGS);
    ValueCell *a = call.arg(1), *b = call.arg(2), *units = call.arg(3);
    for (ValueCell* c : {a, b, units})
        if (dtIsReference(c)) return call.fail(nullptr, ERR_MISSING_ARGS);
    if (posix)
        for (ValueCell* c : {a, b})
            if (valType(c) == VT_STRING || valType(c) == VT_STRARRAY) {
                int32_t e = dtStringsToPosix(call.ws, c, 0);
                if (e) return call.fail(c, e < 0 ? ERR_TYPE_MISMATCH : e);
            }
    for (ValueCell* c : {a, b})
        if (int32_t e = dtMatrixArg(c)) return call.fail(c, e);
    int32_t unit = 0;
    if (int32_t e = unitArg(units, &unit)) return call.fail(units, e);
    // Years and months vary in length, so a difference in seconds has no fixed value in them. The
    // message is written before fail releases the stack.
    if (unit == DT_UNIT_YEAR || unit == DT_UNIT_MONTH) {
        reportErrorf(call.ws, "Unit specified is not supported for this function"); // the reporter ends the line
        return call.fail(units, ERR_INVALID_ARG);
    }
    if (int32_t e = diffShapes(a->rows, a->cols, b->rows, b->cols)) return call.fail(nullptr, e);
    const bool aOne = a->rows * a->cols == 1, bOne = b->rows * b->cols == 1;
    // When both operands have one element, the shape is taken from b, which is then 1x1 as well.
    const int64_t rows = aOne ? b->rows : a->rows, cols = aOne ? b->cols : a->cols;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    const double* va = static_cast<const double*>(a->data);
    const double* vb = static_cast<const double*>(b->data);
    double* out = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    for (uint64_t i = 0; i < n; ++i) {
        // A one-element operand stays at index 0 and is paired with each element of the other.
        double x = va[aOne ? 0 : i], y = vb[bOne ? 0 : i];
        if (posix) {
            out[i] = dtPosixDiff(x, y, unit);
            continue;
        }
        datetime_parts pa, pb;
        // Both conversions run before either result is tested, so when both elements are bad the
        // report names a.
        bool badA = dtFromDT(x, 0, &pa) != 0, badB = dtFromDT(y, 0, &pb) != 0;
        if (badA || badB) {
            std::free(out);
            const ValueCell* bad = badA ? a : b;
            bool one = badA ? aOne : bOne;
            // The error code depends on the operand: a single value is out of range, a matrix with
            // a bad element is an invalid argument.
            return call.fail(bad, one ? ERR_ARG_RANGE : ERR_INVALID_ARG);
        }
        out[i] = dtPartsDiff(&pa, &pb, unit);
    }
    valRelease(call.ws, units);
    valRelease(call.ws, b);
    // The cell of a is replaced last, since va points into its data during the loop.
    dtSetResult(call.ws, a, out, rows, cols);
    return call.top - 2;
}

} // namespace

// Pushes a 4x1 column: year, month, day and hundredths of a second since midnight. The year is the
// workspace's baseYear plus the C library's year count.
int32_t intr_date(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top) {
    double v[4];
    dtClockDate(ws->baseYear, v);
    return pushColumn(ws, stack, freed, top, v, 4);
}

int32_t intr_time(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top) {
    double v[4];
    dtClockTime(v);
    return pushColumn(ws, stack, freed, top, v, 4);
}

// The value counts hundredths of a second from local midnight, so it starts again at 0 each day.
int32_t intr_hsec(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top) {
    double v;
    dtClockHsec(&v);
    return pushScalar(ws, stack, freed, top, v);
}

int32_t intr_timeutc(Workspace* ws, ExecState*, ValueCell* stack, FreedBlockSet** freed, CallFrame*, int32_t top) {
    return pushScalar(ws, stack, freed, top, double(std::time(nullptr)));
}

int32_t intr_utctodtv(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    DtCall call = callOf(ws, st, stack, freed, frame, top, OPC_UTCTODV, 1);
    int32_t exit = 0;
    ValueCell* x = oneArgument(call, frame, &exit);
    if (!x) return exit;
    // Failures other than lack of memory are reported as "not scalar", the same code that the
    // column test below gives.
    if (int32_t e = dtMatrixArg(x)) return call.fail(x, e == ERR_NOMEM ? e : ERR_NOT_SCALAR);
    if (x->cols != 1) return call.fail(x, ERR_NOT_SCALAR);
    const int64_t n = x->rows;
    double* out = static_cast<double*>(valBlockAlloc(size_t(n) * DTV_COLUMNS * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    const double* v = static_cast<const double*>(x->data);
    for (int64_t i = 0; i < n; ++i) {
        datetime_parts p;
        if (dtFromPosixLocal(v[i], &p)) {
            std::free(out);
            return call.fail(x, ERR_ARG_RANGE);
        }
        // The result is stored row by row, so row i starts at element i * 8.
        writeDtvRow(out + i * DTV_COLUMNS, p);
    }
    dtSetResult(ws, x, out, n, DTV_COLUMNS);
    return top;
}

int32_t intr_dtvtoutc(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                      int32_t top) {
    DtCall call = callOf(ws, st, stack, freed, frame, top, OPC_DTVTOUTC, 1);
    int32_t exit = 0;
    ValueCell* x = oneArgument(call, frame, &exit);
    if (!x) return exit;
    if (int32_t e = dtvArg(ws, x)) return call.fail(x, e);
    const int64_t n = x->rows;
    double* out = static_cast<double*>(valBlockAlloc(size_t(n) * sizeof(double)));
    if (!out) return call.fail(nullptr, ERR_NOMEM);
    const double* v = static_cast<const double*>(x->data);
    for (int64_t i = 0; i < n; ++i) {
        datetime_parts p;
        // NaN is not replaced here, unlike in intr_dtvnormal, so a missing entry in the first six
        // columns ends the call with a range error.
        if (!readDtvRow(v + i * DTV_COLUMNS, false, &p)) {
            std::free(out);
            return call.fail(x, ERR_ARG_RANGE);
        }
        out[i] = dtToPosixLocal(&p);
    }
    dtSetResult(ws, x, out, n, 1);
    return top;
}

int32_t intr_dtvnormal(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    DtCall call = callOf(ws, st, stack, freed, frame, top, OPC_DTVNORMAL, 1);
    int32_t exit = 0;
    ValueCell* x = oneArgument(call, frame, &exit);
    if (!x) return exit;
    if (int32_t e = dtvArg(ws, x)) return call.fail(x, e);
    // Rows are normalised where they stand, which needs a block that no other cell shares.
    if (dtOwnElements(x)) return call.fail(nullptr, ERR_NOMEM);
    double* v = static_cast<double*>(x->data);
    for (int64_t i = 0; i < x->rows; ++i) {
        double* row = v + i * DTV_COLUMNS;
        datetime_parts p;
        if (!readDtvRow(row, true, &p)) return call.fail(x, ERR_ARG_RANGE);
        dtNormalize(&p);
        // All eight columns are rewritten, so whatever weekday and yearday the row held is
        // replaced by values that match the date.
        writeDtvRow(row, p);
    }
    return top;
}

int32_t intr_dttoposix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    DtCall call = callOf(ws, st, stack, freed, frame, top, OPC_DTTOPOSIX, 1);
    int32_t exit = 0;
    ValueCell* x = oneArgument(call, frame, &exit);
    if (!x) return exit;
    if (int32_t e = dtMatrixArg(x)) return call.fail(x, e);
    dfDetachMetainfo(ws, x);
    if (dtOwnElements(x)) return call.fail(nullptr, ERR_NOMEM);
    double* v = static_cast<double*>(x->data);
    const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols);
    for (uint64_t i = 0; i < n; ++i) {
        // Tests the number of digits separately, so that it gets its own error code. 12 fails
        // here, while 20201301 has enough digits and fails in dtFromDT because there is no month
        // 13.
        double padded = v[i];
        if (dtNormalizeDTScalar(&padded)) return call.fail(x, ERR_START_DATE_OUT_RANGE);
        datetime_parts p;
        if (dtFromDT(v[i], 0, &p)) return call.fail(x, ERR_ARG_RANGE);
        v[i] = dtToPosix(&p, 0);
    }
    return top;
}

int32_t intr_timedeltadt(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                         int32_t top) {
    return timedelta(callOf(ws, st, stack, freed, frame, top, OPC_TIMEDELTADT, 3), frame, DT_FORMS, false);
}

// The last argument lets dates be given as strings, which are turned into POSIX seconds first.
int32_t intr_timedeltaposix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                            CallFrame* frame, int32_t top) {
    return timedelta(callOf(ws, st, stack, freed, frame, top, OPC_TIMEDELTAPOSIX, 3), frame, POSIX_FORMS, true);
}

int32_t intr_seqadt(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                    int32_t top) {
    return seqa(callOf(ws, st, stack, freed, frame, top, OPC_SEQADT, 4), frame, DT_FORMS, false);
}

// With the last argument true a string start is accepted and the digit check for DT scalars is
// left out, as POSIX seconds may have any number of digits.
int32_t intr_seqaposix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                       int32_t top) {
    return seqa(callOf(ws, st, stack, freed, frame, top, OPC_SEQAPOSIX, 4), frame, POSIX_FORMS, true);
}

int32_t intr_timediffdt(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                        int32_t top) {
    return timediff(callOf(ws, st, stack, freed, frame, top, OPC_TIMEDIFFDT, 3), frame, false);
}

int32_t intr_timediffposix(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed,
                           CallFrame* frame, int32_t top) {
    return timediff(callOf(ws, st, stack, freed, frame, top, OPC_TIMEDIFFPOSIX, 3), frame, true);
}
