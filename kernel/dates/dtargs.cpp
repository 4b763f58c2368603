// Argument reading, results and unit arithmetic of the date built-ins.
// Not the built-ins themselves (dtbuiltins.cpp, dtstrbuiltins.cpp).
#include "dates/dtargs.h"

#include <cmath>
#include <cstring>

#include "values/blockalloc.h"
#include "core/builtinargs.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"

int32_t DtCall::fail(const ValueCell* a, int32_t err) const { return builtinFailArg(*this, a, err); }

bool dtIsReference(const ValueCell* c) { return (c->flags & VF_REFERENCE) != 0; }

// Turns a scalar into a matrix in place, so callers can work on c->data alone. Complex values and
// matrices without a block are refused as a type mismatch.
int32_t dtMatrixArg(ValueCell* c) {
    if (valType(c) == VT_SCALAR) return valScalarToMatrix(c) ? ERR_NOMEM : 0;
    if (valType(c) != VT_MAT || !c->data || valIsComplex(c)) return ERR_TYPE_MISMATCH;
    return 0;
}

// Rounds to the nearest integer and accepts DT_FIELD_LIMIT on either side of zero. A wrong type
// and a number out of range give different errors.
int32_t dtIntegerArg(const ValueCell* c, int64_t* out) {
    return argIntegerInRange(c, ArgRound::Nearest, -DT_FIELD_LIMIT, DT_FIELD_LIMIT, ERR_TYPE_MISMATCH, ERR_ARG_RANGE,
                             out, DT_NUMBER);
}

// Gives the cell a block of its own before its elements are changed in place. It expects a real
// matrix with data, as dtMatrixArg leaves it, because only rows * cols doubles are copied. On
// failure the cell is unchanged.
int32_t dtOwnElements(ValueCell* c) {
    if (valOwnsBlock(c)) return 0;
    const uint64_t n = uint64_t(c->rows) * uint64_t(c->cols);
    double* copy = static_cast<double*>(valBlockAlloc(n * sizeof(double)));
    if (!copy) return ERR_NOMEM;
    std::memcpy(copy, c->data, n * sizeof(double));
    // The former block is not released here, since it belongs to another holder.
    valSetMatrix(c, copy, c->rows, c->cols);
    return 0;
}

// Consumes the old value before storing the new one, so data must not be a block that this cell
// owns. The metainfo is detached first, while the cell still holds its id.
void dtSetResult(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols) {
    dfDetachMetainfo(ws, c);
    valRelease(ws, c);
    *c = ValueCell{};
    valSetMatrix(c, data, rows, cols);
}

void dtSetResultKeepingColumns(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols) {
    if (!(valIsDataframe(c) && valOwnsBlock(c) && c->cols == cols)) return dtSetResult(ws, c, data, rows, cols);
    // The id lives in the value field, which the reset below wipes, so it is saved here and put
    // back with the flag at the end.
    const double id = c->value;
    c->flags &= ~VF_METADATA; // the block goes, the metainfo stays with the result
    valRelease(ws, c);
    *c = ValueCell{};
    valSetMatrix(c, data, rows, cols);
    c->flags |= VF_METADATA;
    c->value = id;
}

// Matches by prefix after leading blanks, ignoring ASCII case: "Months" gives DT_UNIT_MONTH, while
// a bare "m" gives -1.
int32_t dtUnitCode(const char* text) {
    if (!text) return -1;
    while (*text == ' ' || *text == '\t') ++text;
    auto starts = [text](const char* prefix) {
        // A text shorter than the prefix stops at its own terminator, which differs from the
        // prefix letter, so nothing past the end is read.
        for (size_t i = 0; prefix[i]; ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (starts("year")) return DT_UNIT_YEAR;
    if (starts("mon")) return DT_UNIT_MONTH;
    if (starts("day")) return DT_UNIT_DAY;
    if (starts("hour")) return DT_UNIT_HOUR;
    if (starts("min")) return DT_UNIT_MINUTE;
    if (starts("sec")) return DT_UNIT_SECOND;
    if (starts("msec") || starts("milli")) return DT_UNIT_MILLISECOND;
    return -1;
}

// Adds to one field without carrying into the next: month 11 plus 3 becomes 14. An unknown unit or
// a sum beyond the limit returns false and leaves the field as it was.
bool dtAddToField(datetime_parts* p, int32_t unit, int64_t n) {
    int32_t* f = nullptr;
    switch (unit) {
    case DT_UNIT_YEAR: f = &p->year; break;
    case DT_UNIT_MONTH: f = &p->month; break;
    case DT_UNIT_DAY: f = &p->day; break;
    case DT_UNIT_HOUR: f = &p->hour; break;
    case DT_UNIT_MINUTE: f = &p->minute; break;
    case DT_UNIT_SECOND: f = &p->second; break;
    case DT_UNIT_MILLISECOND: f = &p->millisecond; break;
    default: return false;
    }
    int64_t v = int64_t(*f) + n;
    // The shift is worked out from the new day number and added before the range check, so the
    // limit covers the final value.
    if (unit == DT_UNIT_DAY) v += dtReformGapShift(p, v);
    if (!(std::fabs(double(v)) <= DT_FIELD_LIMIT)) return false;
    *f = int32_t(v);
    return true;
}

// Takes a difference in seconds: 90 gives 1.5 minutes. Years and months have no fixed length here
// and fall to the default, which returns plain seconds.
double dtSecondsToUnit(double a, double b, int32_t unit) {
    const double d = a - b;
    switch (unit) {
    case DT_UNIT_DAY: return d / 86400;
    case DT_UNIT_HOUR: return d / 3600;
    case DT_UNIT_MINUTE: return d / 60;
    case DT_UNIT_MILLISECOND: return d * 1000;
    default: return d;
    }
}

double dtPosixDiff(double a, double b, int32_t unit) {
    if (unit == DT_UNIT_MILLISECOND) return std::round((a - b) * 1000);
    if (unit == DT_UNIT_SECOND) {
        // Whole parts truncated like the fractions, so that negative times keep their value.
        double wa, wb;
        // For -1.25 and 1.5 the wholes give -2 and the fractions -0.75, together -2.75.
        double fa = std::modf(a, &wa), fb = std::modf(b, &wb);
        return (wa - wb) + (fa - fb);
    }
    // Larger units count from whole seconds, rounded down: -0.5 counts as -1.
    return dtSecondsToUnit(std::floor(a), std::floor(b), unit);
}

double dtPartsDiff(datetime_parts* a, datetime_parts* b, int32_t unit) {
    // Fractions are cut toward zero, so -0.5 counts as 0, unlike the floor in dtPosixDiff. Even
    // milliseconds come out as multiples of 1000.
    return dtSecondsToUnit(std::trunc(dtToPosix(a, 0)), std::trunc(dtToPosix(b, 0)), unit);
}
