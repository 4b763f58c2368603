// The calendar: the broken-down date-time record, DT scalars, POSIX times, normalisation under the
// British calendar (Julian until 2 September 1752), clocks. Not the text parser and formatter.
#pragma once

#include <cstdint>

// Broken-down date-time; the first nine fields are laid out like the C library's tm.
struct datetime_parts {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t day;         // 1-31
    int32_t month;       // 0-11
    int32_t year;        // full year; the formatter's convention is year - 1900
    int32_t weekday;     // 0 = Sunday
    int32_t yearday;     // 0-based
    int32_t dst;         // -1 unknown, 0 standard, 1 summer time
    int32_t millisecond; // 0-999; negative for negative non-integral POSIX times
    int32_t zoneMinutes; // the UTC offset a parsed %z named (east positive, Z 0); the conversions leave it out
    double fraction;     // seconds below the millisecond a parsed %L read (0 to under 0.001); the POSIX conversions add it
};

constexpr int32_t DT_YEAR_BASE = 1900;       // the formatter's year offset
constexpr int64_t DT_DAY_1970 = 719164;      // days from 0001-01-01 to 1970-01-01
constexpr int32_t DT_SECONDS_PER_DAY = 86400;
// POSIX seconds beyond this magnitude (about 317,000 years) are refused: the fields stay in 32 bits.
constexpr double DT_POSIX_LIMIT = 1e13;
// Hour offsets beyond this magnitude are refused.
constexpr double DT_HOURS_LIMIT = 1e6;
// Largest magnitude a field read from a double may have (callers refuse larger ones): every carry
// of the normalisation then stays within 32 bits.
constexpr double DT_FIELD_LIMIT = 1e9;

int32_t dtIsLeapYear(int32_t year);
int32_t dtMonthLength(int32_t year, int32_t month);
int32_t dtMonthLastDay(int32_t year, int32_t month);
// Days in a year: 355 for 1752.
int32_t dtYearLength(int32_t year);
int32_t dtDayOfYear(const datetime_parts* p);
int64_t dtDaysSinceYearOne(const datetime_parts* p);
int64_t dtDaysSince1970(const datetime_parts* p);

void dtNormalize(datetime_parts* p);
// The days to add beside a step of the day field from p's day to newDay in the month of the 1752
// reform, so that the step counts the existing days only: -11 back over the gap, 11 forward, else 0.
int32_t dtReformGapShift(const datetime_parts* p, int64_t newDay);
void dtNormalizeMs(datetime_parts* p);
void dtBorrowDays(datetime_parts* p);
void dtCarryDays(datetime_parts* p);

// 0 (the value padded in place to 14 digits) or 1 when it is no DT scalar.
int32_t dtNormalizeDTScalar(double* v);
// The padded value, or -1 when the digit count is outside 4-14.
double dtPadDTScalar(double x);

// Conversions: 0, or 1 when the input cannot be converted.
int32_t dtFromDT(double dt, double hours, datetime_parts* p);
int32_t dtFromDTTm(double dt, double hours, datetime_parts* p);
double dtToDT(datetime_parts* p, double hours);
int32_t dtFromPosix(double seconds, double hours, datetime_parts* p);
int32_t dtFromPosixTm(double seconds, double hours, datetime_parts* p);
double dtToPosix(datetime_parts* p, double hours);
// dtToPosix(p, 0) of a record whose fields need no normalising (second 0-59, minute 0-59, hour
// 0-23, a day of its month, milliseconds 0-999) in a year 1800-9999, in integer arithmetic and
// leaving p as it is: false for any other record, which dtToPosix converts.
bool dtToPosixPlain(const datetime_parts* p, double* seconds);
int32_t dtFromPosixLocal(double seconds, datetime_parts* p);
double dtToPosixLocal(datetime_parts* p);

const char* dtDefaultDateFormat();
const char* dtDefaultDateTimeFormat();
// A new copy of the date-and-time format cut to what a consumed length n covered; null when out
// of memory. The caller frees it with free().
char* dtDefaultFormatPrefix(int64_t n);

// Local clock: {hour, minute, second, hundredths}; {yearBase + years since 1900, month, day,
// hundredths since midnight}; hundredths since midnight.
void dtClockTime(double out[4]);
void dtClockDate(int32_t yearBase, double out[4]);
void dtClockHsec(double* out);

// Monthly DT series: 0, 1 (start no DT scalar), 2 (count 0) or 3 (step below 1).
int32_t dtMonthlySeries(double* out, double start, int64_t count, int64_t stepMonths);
