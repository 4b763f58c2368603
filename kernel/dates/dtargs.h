// Argument reading and the error exit shared by the date built-ins. Not the built-ins themselves.
#pragma once

#include <cstdint>

#include "dates/dtcalendar.h"
#include "values/builtincall.h"

struct Workspace;
struct ExecState;
struct ValueCell;
struct FreedBlockSet;
struct CallFrame;

// One call of a date built-in (its arguments above the frame or marker) and how it leaves on an error.
struct DtCall : BuiltinCall {
    // Releases the stack and reports err naming the built-in and, when given, the argument.
    int32_t fail(const ValueCell* arg, int32_t err) const;
};

// The numbers the date built-ins read: real, an empty matrix giving its placeholder.
constexpr uint32_t DT_NUMBER = ARG_REAL | ARG_EMPTY;
// The texts they read: a string (without text, "") or a one-element string array.
constexpr uint32_t DT_TEXT = ARG_TEXTLESS | ARG_ELEMENT;

bool dtIsReference(const ValueCell* c);
// A real scalar or matrix with data (a scalar is made a 1x1 matrix): 0, 71 or 30.
int32_t dtMatrixArg(ValueCell* c);
// A rounded number within the field limit: 0, 71 (no number) or 94 (not finite or too large).
int32_t dtIntegerArg(const ValueCell* c, int64_t* out);
// A matrix cell's elements in a block the cell owns (a copy when it shares one): 0 or 30. A
// copied cell loses its column metadata, which it did not hold.
int32_t dtOwnElements(ValueCell* c);
// Replaces the cell by an owned rows x cols matrix over data; metadata released.
void dtSetResult(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols);
// As dtSetResult, but the metainfo of an owned dataframe with as many columns moves to the result.
void dtSetResultKeepingColumns(Workspace* ws, ValueCell* c, double* data, int64_t rows, int64_t cols);

// Unit codes of the date arithmetic.
enum DtUnit : int32_t {
    DT_UNIT_YEAR = 1,
    DT_UNIT_MONTH = 2,
    DT_UNIT_DAY = 5,
    DT_UNIT_HOUR = 6,
    DT_UNIT_MINUTE = 7,
    DT_UNIT_SECOND = 8,
    DT_UNIT_MILLISECOND = 9,
};
int32_t dtUnitCode(const char* text);
// Adds n to the unit's field; false when the field would leave the field limit.
bool dtAddToField(datetime_parts* p, int32_t unit, int64_t n);
double dtSecondsToUnit(double a, double b, int32_t unit);
double dtPosixDiff(double a, double b, int32_t unit);
double dtPartsDiff(datetime_parts* a, datetime_parts* b, int32_t unit);
