// Calendar arithmetic of the British calendar and the conversions between the date-time record,
// DT scalars and POSIX times, in UTC and local time. Not the text parser or formatter.
#include "dates/dtcalendar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr int32_t REFORM_YEAR = 1752;       // September lost the 3rd to the 13th
constexpr int32_t REFORM_MONTH = 8;         // September
// 2 September 1752 was followed directly by 14 September, so the day numbers 3 to 13 do not exist
// in that month.
constexpr int32_t REFORM_LAST_OLD_DAY = 2;
constexpr int32_t REFORM_FIRST_NEW_DAY = 14;
constexpr int32_t REFORM_GAP = 11;
constexpr int32_t GREGORIAN_FROM = 1800;    // leap rule by 100 and 400 from here
// This is 1799 / 4: up to there each fourth year counts, including 1700.
constexpr int32_t JULIAN_LEAPS_TO_1799 = 449;
// That is 400 * 365 + 97 leap days. It holds for any 400 consecutive years under the later leap
// rule, wherever they start.
constexpr int64_t GREGORIAN_CYCLE_DAYS = 146097; // 400 Gregorian years
constexpr int32_t GREGORIAN_CYCLE_YEARS = 400;
constexpr int64_t JULIAN_CYCLE_DAYS = 1461;     // 4 Julian years
constexpr double POSIX_RUNTIME_MAX = 2147483647.0; // the C library's breakdown range used as is
// 2037 is the last year that lies wholly below the limit above, which falls in January 2038.
constexpr int32_t RUNTIME_YEAR_FIRST = 1970, RUNTIME_YEAR_LAST = 2037;

// Rows: common year, leap year, 1752.
constexpr int32_t MONTH_LENGTHS[3][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 19, 31, 30, 31},
};

const char DATE_FORMAT[] = "%Y-%m-%d";
const char DATE_TIME_FORMAT[] = "%Y-%m-%d %H:%M:%S.%L";
// The subtraction leaves out the terminating zero that sizeof counts.
constexpr int64_t DATE_TIME_FORMAT_LEN = sizeof DATE_TIME_FORMAT - 1;

bool isReformMonth(int32_t year, int32_t month) { return year == REFORM_YEAR && month == REFORM_MONTH; }

// Leap years among 1..n by the British rule; for n < 1, minus those among n + 1..0 (the Julian
// rule by the year's sign, year 0 a leap year), so that day counts run on before year 1.
int64_t leapsThrough(int64_t n) {
    // C++ division truncates towards zero, so the floor is formed by hand: -1 gives -1 (year 0),
    // -4 still gives -1, and -5 gives -2 (years -4 and 0).
    if (n < 0) return -((-n + 3) / 4); // floor(n / 4)
    if (n < GREGORIAN_FROM) return n / 4;
    auto greg = [](int64_t k) { return k / 4 - k / 100 + k / 400; };
    // For 1900 this is 449 + 460 - 436 = 473, so 24 leap years are added from 1804 to 1896 and
    // 1900 is not one of them.
    return JULIAN_LEAPS_TO_1799 + greg(n) - greg(GREGORIAN_FROM - 1);
}

// Days of the years 1..n; for n < 1, minus the days of the years n + 1..0.
int64_t daysThrough(int64_t n) {
    return 365 * n + leapsThrough(n) - (n >= REFORM_YEAR ? REFORM_GAP : 0);
}

// September 1752 counts with its 19 existing days, so for later months of that year the gap is
// already taken out.
int64_t daysBeforeMonth(int32_t year, int32_t month) {
    int64_t d = 0;
    for (int32_t m = 0; m < month && m < 12; ++m) d += dtMonthLength(year, m);
    return d;
}

// The day number of the k-th (1-based) existing day of a month.
int32_t dayOfPosition(int32_t year, int32_t month, int32_t k) {
    // In September 1752 position 2 is the 2nd, position 3 the 14th and position 19 the 30th.
    if (isReformMonth(year, month) && k > REFORM_LAST_OLD_DAY) return k + REFORM_GAP;
    return k;
}

void nextMonth(datetime_parts* p) {
    if (++p->month > 11) {
        p->month = 0;
        ++p->year;
    }
}

void previousMonth(datetime_parts* p) {
    if (--p->month < 0) {
        p->month = 11;
        --p->year;
    }
}

// Carries a unit field into the next: 60 seconds, 60 minutes, 24 hours.
void carryField(int32_t& field, int32_t& next, int32_t base) {
    // 125 seconds add 2 minutes and leave 5.
    if (field >= base) {
        next += field / base;
        field %= base;
    } else if (field < 0) {
        int32_t neg = -field; // field >= -DT_FIELD_LIMIT - carries, no overflow
        // Rounds the borrow up, so that the field ends at 0 or above: -1 second borrows one minute
        // and leaves 59, while -60 also borrows one and leaves 0.
        next -= (neg + base - 1) / base;
        int32_t r = neg % base;
        field = r == 0 ? 0 : base - r;
    }
}

// Sunday is 0. Each branch counts days from a date with a known weekday: 1 January of year 1 was a
// Saturday, of 1752 a Wednesday and of 1970 a Thursday. The day counts leave out the reform gap,
// so the weeks run on across it.
int32_t weekdayOf(const datetime_parts* p) {
    int64_t w;
    if (p->year < REFORM_YEAR)
        w = (dtDaysSinceYearOne(p) - 1) % 7;
    else if (p->year == REFORM_YEAR)
        w = (int64_t(dtDayOfYear(p)) + 3) % 7;
    else
        w = (dtDaysSince1970(p) + 4) % 7;
    // The remainder takes the sign of the dividend, so for dates before the reference day it can
    // be negative and is moved up by 7.
    return int32_t(w < 0 ? w + 7 : w);
}

void copyTm(const struct tm& t, datetime_parts* p) {
    p->second = t.tm_sec;
    p->minute = t.tm_min;
    p->hour = t.tm_hour;
    p->day = t.tm_mday;
    p->month = t.tm_mon;
    // The record holds the full year, while struct tm counts from DT_YEAR_BASE; toTm takes the
    // base off again.
    p->year = t.tm_year + DT_YEAR_BASE;
    p->weekday = t.tm_wday;
    p->yearday = t.tm_yday;
    p->dst = t.tm_isdst;
}

struct tm toTm(const datetime_parts* p) {
    struct tm t {};
    t.tm_sec = p->second;
    t.tm_min = p->minute;
    t.tm_hour = p->hour;
    t.tm_mday = p->day;
    t.tm_mon = p->month;
    t.tm_year = p->year - DT_YEAR_BASE;
    // Lets mktime decide from the zone rules whether summer time applies. Weekday and yearday are
    // not copied, because mktime and timegm ignore them.
    t.tm_isdst = -1;
    return t;
}

// Whole seconds since 1970 of a normalised record by the calendar.
double calendarSeconds(const datetime_parts* p) {
    return double(dtDaysSinceYearOne(p) - DT_DAY_1970) * DT_SECONDS_PER_DAY + double(p->hour) * 3600.0 +
           double(p->minute) * 60.0 + double(p->second);
}

// Steps 3 of the POSIX breakdown: whole seconds I into year 1 plus a day count.
void calendarBreakdown(double I, datetime_parts* p) {
    p->year = 1;
    p->month = 0;
    int64_t s = int64_t(I);
    if (s >= 0) {
        // Up to 86399 seconds stay in this field, and the day counts from 1 January of year 1. The
        // record is a valid date only after the caller's dtNormalizeMs.
        p->second = int32_t(s % DT_SECONDS_PER_DAY);
        p->day = int32_t(s / DT_SECONDS_PER_DAY + DT_DAY_1970 + 1);
    } else {
        int64_t r = (-s) % DT_SECONDS_PER_DAY;
        // For I = -1 this gives second 86399 of the day before the epoch. For a whole number of
        // days r is 0 and the field becomes 86400, which carries into the next day; the day below
        // is one lower to match.
        p->second = int32_t(DT_SECONDS_PER_DAY - r);
        p->day = int32_t(DT_DAY_1970 - ((-s) - r) / DT_SECONDS_PER_DAY);
    }
    while (p->day > 400) {
        // From 1800 on whole cycles are skipped at once instead of year by year. More than 400
        // days are left over, so the loop goes on with single years and dtNormalize handles the
        // rest. Negative days skip the loop and reach dtBorrowDays.
        if (p->year >= GREGORIAN_FROM && p->day > GREGORIAN_CYCLE_DAYS + 400) {
            int64_t cycles = (int64_t(p->day) - 400) / GREGORIAN_CYCLE_DAYS;
            p->day -= int32_t(cycles * GREGORIAN_CYCLE_DAYS);
            p->year += int32_t(cycles * GREGORIAN_CYCLE_YEARS);
            continue;
        }
        p->day -= dtYearLength(p->year);
        ++p->year;
    }
}

// 1970-01-01 00:00:00 local time in POSIX seconds (summer time unknown).
double localEpochOffset() {
    struct tm t {};
    t.tm_mday = 1;
    t.tm_year = RUNTIME_YEAR_FIRST - DT_YEAR_BASE;
    t.tm_isdst = -1;
    return double(mktime(&t));
}

} // namespace

int32_t dtIsLeapYear(int32_t year) {
    // Before 1800 the century years count too, so 1700 is a leap year; multiples of four below
    // zero also leave no remainder.
    if (year < GREGORIAN_FROM) return year % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t dtMonthLength(int32_t year, int32_t month) {
    if (month < 0 || month > 11) return 31;
    // 1752 is itself a leap year, so the sum is 2 and selects the third row.
    int32_t row = dtIsLeapYear(year) + (year == REFORM_YEAR);
    return MONTH_LENGTHS[row][month];
}

// For September 1752 the last day number is 30 although the month has 19 days, so range tests on a
// day must use this function and not dtMonthLength.
int32_t dtMonthLastDay(int32_t year, int32_t month) {
    return isReformMonth(year, month) ? 30 : dtMonthLength(year, month);
}

int32_t dtYearLength(int32_t year) {
    if (year == REFORM_YEAR) return 366 - REFORM_GAP;
    return dtIsLeapYear(year) ? 366 : 365;
}

int32_t dtDayOfYear(const datetime_parts* p) {
    int64_t d = daysBeforeMonth(p->year, p->month) + p->day - 1;
    // 14 September 1752 gives 244 + 13 - 11 = 246, directly after the 245 of the 2nd.
    if (isReformMonth(p->year, p->month) && p->day > REFORM_FIRST_NEW_DAY - 1) d -= REFORM_GAP;
    return int32_t(d);
}

int64_t dtDaysSinceYearOne(const datetime_parts* p) {
    int64_t d = daysThrough(int64_t(p->year) - 1) + daysBeforeMonth(p->year, p->month) + p->day - 1;
    if (isReformMonth(p->year, p->month) && p->day > REFORM_FIRST_NEW_DAY - 1) d -= REFORM_GAP;
    return d;
}

// Exact for every year (the weekday rule reads it from 1753 on).
int64_t dtDaysSince1970(const datetime_parts* p) { return dtDaysSinceYearOne(p) - DT_DAY_1970; }

// Called by dtNormalize when the day lies beyond the month's last day, with the month already
// within 0-11. It walks forwards by cycles, years and then months, because a field near the limit
// would take too many single steps.
void dtCarryDays(datetime_parts* p) {
    int64_t k; // the position of the day among the existing days of the current month
    if (isReformMonth(p->year, p->month)) {
        k = int64_t(p->day) - dtMonthLength(p->year, p->month); // forward from the 30th
        nextMonth(p);
    } else {
        k = p->day;
    }
    for (;;) {
        if (p->month == 0 && k > 366) {
            int64_t cycles = 0;
            // Using k - 1 keeps at least one day: day 146098 from January 2000 skips one cycle and
            // becomes 1 January 2400.
            if (p->year >= GREGORIAN_FROM)
                cycles = (k - 1) / GREGORIAN_CYCLE_DAYS;
            else if (p->year + 4 <= REFORM_YEAR)
                cycles = std::min<int64_t>((k - 1) / JULIAN_CYCLE_DAYS, (REFORM_YEAR - p->year) / 4);
            // Before 1752 the Julian cycles are capped so that they stop at 1752 at the latest, as
            // the year with the gap does not fit a cycle. When no cycle fits, the single-year step
            // below takes over.
            if (cycles > 0) {
                bool gregorian = p->year >= GREGORIAN_FROM;
                k -= cycles * (gregorian ? GREGORIAN_CYCLE_DAYS : JULIAN_CYCLE_DAYS);
                p->year += int32_t(cycles * (gregorian ? GREGORIAN_CYCLE_YEARS : 4));
                continue;
            }
        }
        // A whole year can be removed only from January, since dtYearLength covers January to
        // December. From another month the loop steps month by month until it gets there.
        if (p->month == 0 && k > dtYearLength(p->year)) {
            k -= dtYearLength(p->year);
            ++p->year;
            continue;
        }
        int32_t n = dtMonthLength(p->year, p->month);
        if (k <= n) break;
        k -= n;
        nextMonth(p);
    }
    p->day = dayOfPosition(p->year, p->month, int32_t(k));
}

// The counterpart for days of 0 and below: day 0 gives back = 1 and so the last day of the
// preceding month.
void dtBorrowDays(datetime_parts* p) {
    int64_t back = 1 - int64_t(p->day); // steps back from day 1 of the month, at least 1
    for (;;) {
        if (p->month == 0 && back > 366) {
            // Whole cycles of the years before this one, each leaving at least one step.
            int64_t cycles = 0;
            if (p->year - 1 >= GREGORIAN_FROM + GREGORIAN_CYCLE_YEARS)
                cycles = std::min<int64_t>((back - 1) / GREGORIAN_CYCLE_DAYS,
                                           (p->year - GREGORIAN_FROM) / GREGORIAN_CYCLE_YEARS - 1);
            else if (p->year <= REFORM_YEAR)
                cycles = (back - 1) / JULIAN_CYCLE_DAYS;
            if (cycles > 0) {
                bool gregorian = p->year - 1 >= GREGORIAN_FROM + GREGORIAN_CYCLE_YEARS;
                back -= cycles * (gregorian ? GREGORIAN_CYCLE_DAYS : JULIAN_CYCLE_DAYS);
                p->year -= int32_t(cycles * (gregorian ? GREGORIAN_CYCLE_YEARS : 4));
                continue;
            }
        }
        if (p->month == 0 && back > dtYearLength(p->year - 1)) {
            back -= dtYearLength(p->year - 1);
            --p->year;
            continue;
        }
        previousMonth(p);
        int32_t n = dtMonthLength(p->year, p->month);
        if (back <= n) {
            // Counts from the month's end: in September 1752 a back of 1 is position 19, the 30th,
            // and a back of 18 is position 2, the 2nd.
            p->day = dayOfPosition(p->year, p->month, int32_t(n - back + 1));
            return;
        }
        back -= n;
    }
}

// The order matters: each carry can push the next field out of range, and the month must be within
// 0-11 before the day can be compared with its length. Callers may therefore pass fields outside
// their ranges, within the field limit.
void dtNormalize(datetime_parts* p) {
    carryField(p->second, p->minute, 60);
    carryField(p->minute, p->hour, 60);
    carryField(p->hour, p->day, 24);
    if (p->month > 11) {
        p->year += p->month / 12;
        p->month %= 12;
    } else if (p->month < 0) {
        int32_t below = -p->month; // months below January
        // Month -1 takes one year and becomes 11; month -12 takes one year as well and becomes 0.
        p->year -= (below + 11) / 12;
        p->month = (12 - below % 12) % 12;
    }
    int32_t last = dtMonthLastDay(p->year, p->month);
    // The last branch treats the missing days of September 1752 as old-style numbers, so the 3rd
    // becomes the 14th and the 13th the 24th.
    if (p->day > last)
        dtCarryDays(p);
    else if (p->day <= 0)
        dtBorrowDays(p);
    else if (isReformMonth(p->year, p->month) && p->day > REFORM_LAST_OLD_DAY && p->day < REFORM_FIRST_NEW_DAY)
        p->day += REFORM_GAP;
    // These depend on the final date, so they come last and replace whatever the caller had put
    // there.
    p->weekday = weekdayOf(p);
    p->yearday = dtDayOfYear(p);
}

// Gives the correction for a day number moved within September 1752. From the 14th one day back is
// 13, and -11 makes it the 2nd; from the 2nd one day on is 3, and +11 makes it the 14th.
int32_t dtReformGapShift(const datetime_parts* p, int64_t newDay) {
    if (!isReformMonth(p->year, p->month)) return 0;
    if (p->day >= REFORM_FIRST_NEW_DAY && newDay < REFORM_FIRST_NEW_DAY) return -REFORM_GAP;
    if (p->day <= REFORM_LAST_OLD_DAY && newDay > REFORM_LAST_OLD_DAY) return REFORM_GAP;
    return 0;
}

void dtNormalizeMs(datetime_parts* p) {
    // floored, so a negative count borrows from the seconds and leaves 0..999 milliseconds
    double m = double(p->millisecond) / 1000.0;
    double whole = std::floor(m);
    double frac = m - whole;
    // Rounding removes the small error of the division by 1000, which a plain cast would turn into
    // a value one too low.
    p->millisecond = int32_t(std::round(frac * 1000.0));
    p->second += int32_t(std::round(whole));
    dtNormalize(p);
}

int32_t dtNormalizeDTScalar(double* v) {
    double x = *v;
    // Written so that NaN is rejected as well. On each failure *v keeps its value.
    if (!(x > 100)) return 1;
    // One less than the number of digits before the decimal point. 20200115 gives 7 and is
    // multiplied by 10^6 to 20200115000000; a bare year such as 2020 gives 3.
    double d = std::floor(std::log10(x));
    if (d >= 3 && d <= 12)
        *v = x * std::pow(10.0, 13 - d);
    else if (d != 13)
        return 1;
    return 0;
}

double dtPadDTScalar(double x) {
    double d = std::floor(std::log10(x));
    // Zero gives minus infinity and a negative number NaN, and the negated test turns both into
    // -1.
    if (!(d >= 3 && d <= 13)) return -1;
    return d == 13 ? x : x * std::pow(10.0, 13 - d);
}

int32_t dtFromDT(double dt, double hours, datetime_parts* p) {
    double v = dt;
    if (dtNormalizeDTScalar(&v)) return 1;
    // Keeps the later conversion of W to an integer in range, and refuses NaN.
    if (!(std::fabs(hours) <= DT_HOURS_LIMIT)) return 1;
    double W;
    double F = std::modf(hours, &W);
    std::memset(p, 0, sizeof *p);
    p->dst = -1;
    // The padded value has 14 digits, so division and remainder by powers of ten cut out the
    // fields: 20200115123045 gives year 2020, month 1, day 15 and 12:30:45.
    p->year = int32_t(std::floor(v / 1e10));
    int32_t month = int32_t(std::floor(std::fmod(v, 1e10) / 1e8));
    p->month = month <= 1 ? 0 : month - 1;
    int32_t day = int32_t(std::floor(std::fmod(v, 1e8) / 1e6));
    p->day = day <= 1 ? 1 : day;
    const int32_t hour = int32_t(std::floor(std::fmod(v, 1e6) / 1e4)), minute = int32_t(std::floor(std::fmod(v, 1e4) / 100));
    p->second = int32_t(std::fmod(v, 100));
    // Fields that name no date or time of day (month 13, 30 February, hour 24, minute 61) cannot
    // be converted; month and day 00 stand for the first, as in a shortened scalar.
    if (month > 12 || p->day > dtMonthLastDay(p->year, p->month) || hour > 23 || minute > 59 || p->second > 59) return 1;
    // The offset is added after the range check, since it may move the hour beyond 0-23;
    // dtNormalize then carries it into the date. modf gives both parts the same sign, so -3.5
    // takes off 3 hours and 30 minutes.
    p->hour = hour + int32_t(W);
    p->minute = minute + int32_t(std::round(F * 60));
    dtNormalize(p);
    return 0;
}

int32_t dtFromDTTm(double dt, double hours, datetime_parts* p) {
    if (dtFromDT(dt, hours, p)) return 1;
    p->year -= DT_YEAR_BASE;
    return 0;
}

// Changes the caller's record: the offset is added and the fields are normalised. Milliseconds can
// carry into the seconds, but what remains of them is not written to the scalar.
double dtToDT(datetime_parts* p, double hours) {
    double W;
    double F = std::modf(hours, &W);
    p->minute += int32_t(std::floor(F * 60));
    p->hour += int32_t(W);
    dtNormalizeMs(p);
    return double(p->year) * 1e10 + double(p->month + 1) * 1e8 + double(p->day) * 1e6 + double(p->hour) * 1e4 +
           double(p->minute) * 100 + double(p->second);
}

int32_t dtFromPosix(double x, double hours, datetime_parts* p) {
    std::memset(p, 0, sizeof *p);
    // whole seconds floored: a time before the epoch with a fraction lies in the second below
    double I = std::floor(x);
    // For x = -0.25 the whole part is -1 and the fraction 0.75, which is 23:59:59 and 750
    // milliseconds on the day before the epoch.
    double frac = x - I;
    if (!std::isfinite(I)) return 1;
    if (!(std::fabs(I) <= DT_POSIX_LIMIT) || !(std::fabs(hours) <= DT_HOURS_LIMIT)) return 1;
    // A fraction such as 0.9996 rounds to 1000 here, and dtNormalizeMs below carries it into the
    // seconds. copyTm leaves this field alone, so setting it before the breakdown is fine.
    p->millisecond = int32_t(std::round(frac * 1000));
    if (I >= 0 && I <= POSIX_RUNTIME_MAX) {
        time_t t = time_t(I);
        struct tm b {};
        gmtime_r(&t, &b);
        copyTm(b, p);
    } else {
        calendarBreakdown(I, p);
    }
    double W;
    double F = std::modf(hours, &W);
    p->minute += int32_t(std::floor(F * 60));
    p->hour += int32_t(std::round(W));
    dtNormalizeMs(p);
    return 0;
}

int32_t dtFromPosixTm(double seconds, double hours, datetime_parts* p) {
    if (dtFromPosix(seconds, hours, p)) return 1;
    p->year -= DT_YEAR_BASE;
    return 0;
}

double dtToPosix(datetime_parts* p, double hours) {
    // Must come first, because the year that selects the branch may change when the other fields
    // carry.
    dtNormalizeMs(p);
    double s;
    if (p->year >= RUNTIME_YEAR_FIRST && p->year <= RUNTIME_YEAR_LAST) {
        struct tm t = toTm(p);
        s = double(timegm(&t));
    } else {
        s = calendarSeconds(p);
    }
    return s + hours * 3600.0 + (double(p->millisecond) / 1000.0 + p->fraction);
}

// A shortcut for records that are already normalised; it leaves the record as it is. On false
// *seconds is not written and the caller needs dtToPosix instead. Years before 1800 are refused,
// so the reform and the older leap rule play no part.
bool dtToPosixPlain(const datetime_parts* p, double* seconds) {
    constexpr int32_t PLAIN_YEAR_LAST = 9999;
    const int32_t y = p->year, m = p->month;
    if (y < GREGORIAN_FROM || y > PLAIN_YEAR_LAST || m < 0 || m > 11 || p->day < 1 || p->day > dtMonthLength(y, m) ||
        p->hour < 0 || p->hour > 23 || p->minute < 0 || p->minute > 59 || p->second < 0 || p->second > 59 ||
        p->millisecond < 0 || p->millisecond > 999 || !(p->fraction >= 0 && p->fraction < 0.001))
        return false;
    // Days from 1970-01-01 of the Gregorian date (the British calendar's from 1753 on), by the
    // year counted from March so that a leap day ends its year.
    const int64_t ym = m < 2 ? y - 1 : y;
    // January and February belong to the March-based year before. For 1 January 1970 that is 1969,
    // so era is 4 and yoe 369.
    const int64_t era = ym / GREGORIAN_CYCLE_YEARS; // ym > 0
    const int64_t yoe = ym - era * GREGORIAN_CYCLE_YEARS;
    const int64_t mp = (m + 10) % 12; // March 0 .. February 11
    // The first term gives the days before the month counted from March: 0 for March, 31 for
    // April, 61 for May and 306 for January. For 1 January 1970 doe is then 135080, and 4 * 146097
    // + 135080 - 719468 gives day 0.
    const int64_t doy = (153 * mp + 2) / 5 + p->day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    constexpr int64_t DAYS_0000_03_01_TO_1970 = 719468;
    const int64_t days = era * GREGORIAN_CYCLE_DAYS + doe - DAYS_0000_03_01_TO_1970;
    const int64_t s = days * DT_SECONDS_PER_DAY + int64_t(p->hour) * 3600 + int64_t(p->minute) * 60 + p->second;
    *seconds = double(s) + (double(p->millisecond) / 1000.0 + p->fraction);
    return true;
}

int32_t dtFromPosixLocal(double x, datetime_parts* p) {
    std::memset(p, 0, sizeof *p);
    // Fractions are dropped towards zero, unlike in dtFromPosix: -0.5 becomes 0 and lies in the
    // first second of the epoch.
    double I = std::trunc(x);
    if (!std::isfinite(I) || !(std::fabs(I) <= DT_POSIX_LIMIT)) return 1;
    if (I >= 0 && I <= POSIX_RUNTIME_MAX) {
        time_t t = time_t(I);
        struct tm b {};
        localtime_r(&t, &b);
        copyTm(b, p);
    } else {
        // Outside the C library's range the zone's offset at the start of 1970 is used for all
        // dates, with no summer time.
        calendarBreakdown(std::trunc(I - localEpochOffset()), p);
        dtNormalizeMs(p);
    }
    // Cleared in both branches, so a summer time flag from localtime_r does not reach the caller.
    p->dst = 0;
    p->millisecond = 0;
    return 0;
}

double dtToPosixLocal(datetime_parts* p) {
    dtNormalize(p);
    if (p->year >= RUNTIME_YEAR_FIRST && p->year <= RUNTIME_YEAR_LAST) {
        struct tm t = toTm(p);
        return double(mktime(&t));
    }
    return calendarSeconds(p) + localEpochOffset();
}

const char* dtDefaultDateFormat() { return DATE_FORMAT; }
const char* dtDefaultDateTimeFormat() { return DATE_TIME_FORMAT; }

// Returns a malloc block that the caller must free, or null without memory. An n of 0 or less
// gives the date format and an n of 20 or more the full one; in between n - 1 characters are
// copied, so 9 gives "%Y-%m-%d" and 1 an empty string.
char* dtDefaultFormatPrefix(int64_t n) {
    const char* src = DATE_TIME_FORMAT;
    int64_t len;
    if (n <= 0) {
        src = DATE_FORMAT;
        len = int64_t(sizeof DATE_FORMAT - 1);
    } else if (n < DATE_TIME_FORMAT_LEN) {
        len = n - 1;
    } else {
        len = DATE_TIME_FORMAT_LEN;
    }
    char* out = static_cast<char*>(std::malloc(size_t(len) + 1));
    if (!out) return nullptr;
    std::memcpy(out, src, size_t(len));
    out[len] = '\0';
    return out;
}

namespace {
// The local clock: broken-down time and milliseconds.
void readClock(struct tm* t, int32_t* ms) {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    // The time fields and the milliseconds come from one clock reading, so they belong to the same
    // second.
    time_t s = ts.tv_sec;
    localtime_r(&s, t);
    *ms = int32_t(ts.tv_nsec / 1000000);
}
} // namespace

void dtClockTime(double out[4]) {
    struct tm t {};
    int32_t ms;
    readClock(&t, &ms);
    out[0] = t.tm_hour;
    out[1] = t.tm_min;
    out[2] = t.tm_sec;
    // Integer division drops the last digit, so 987 milliseconds give 98 hundredths.
    out[3] = ms / 10;
}

void dtClockDate(int32_t yearBase, double out[4]) {
    struct tm t {};
    int32_t ms;
    readClock(&t, &ms);
    out[0] = double(yearBase) + t.tm_year;
    out[1] = t.tm_mon + 1;
    out[2] = t.tm_mday;
    // An hour has 360000 hundredths and a minute 6000, so 12:30:15.45 gives 4501545.
    out[3] = double(t.tm_hour) * 360000 + t.tm_min * 6000 + t.tm_sec * 100 + ms / 10;
}

// The last division is done in doubles, so the millisecond digit survives as a tenth: 457
// milliseconds add 45.7.
void dtClockHsec(double* out) {
    struct tm t {};
    int32_t ms;
    readClock(&t, &ms);
    *out = double(t.tm_hour) * 360000 + t.tm_min * 6000 + t.tm_sec * 100 + double(ms) / 10.0;
}

int32_t dtMonthlySeries(double* out, double start, int64_t count, int64_t stepMonths) {
    if (count == 0) return 2;
    if (stepMonths < 1) return 3;
    double v = start;
    if (dtNormalizeDTScalar(&v)) return 1;
    double Y = std::floor(v / 1e10) * 1e10;
    double M = std::floor(v / 1e8) * 1e8 - Y;
    // A start with month 00, such as a bare year, counts as January.
    if (M == 0) {
        v += 1e8;
        M = 1e8;
    }
    // The first element keeps the day and time of the start. Later ones have zeros there, so
    // 20200115 by one month gives 20200115000000 and then 20200200000000, whose day 00 dtFromDT
    // reads as the first.
    out[0] = v;
    for (int64_t k = 1; k < count; ++k) {
        M += double(stepMonths) * 1e8;
        if (M > 12e8) {
            // Subtracting one month first keeps December in its own year: 24 month units give one
            // year and month 12. November 2020 plus 3 is 14, which becomes month 2 of 2021.
            double years = std::floor((M - 1e8) / 12e8); // month parts 1-12 stay
            M -= years * 12e8;
            Y += years * 1e10;
        }
        out[k] = Y + M;
    }
    return 0;
}
