// The British calendar: reform gap, leap days, weekdays, DT scalars, POSIX times both ways,
// field overflow, the default-format cut.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dates/dtcalendar.h"

namespace {

// Month is 0-based, so 8 is September. The fields are stored as given, out of range or not, and
// weekday and yearday stay 0 until dtNormalize fills them.
datetime_parts record(int32_t y, int32_t mon, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0) {
    datetime_parts p{};
    p.year = y;
    p.month = mon;
    p.day = d;
    p.hour = h;
    p.minute = mi;
    p.second = s;
    return p;
}

struct Ymd {
    int32_t y, m, d; // m 0-based
};

struct NormCase {
    const char* name;
    datetime_parts in;
    Ymd out;
};

TEST(DtCalendar, NormalisationCarriesFieldsAcrossTheReformAndYearEnds) {
    // September 1752 has no days 3 to 13, so a day past the 2nd moves on by 11: day 3 becomes the
    // 14th, day 13 the 24th, and day 31 becomes 42, which is 12 October after the month's 30.
    // Months carry with a floor: -13 is two years back plus month 11, so 2024 gives December 2022.
    const NormCase cases[] = {
        {"1752-09-02 plus one day", record(1752, 8, 3), {1752, 8, 14}},
        {"day 13 of September 1752", record(1752, 8, 13), {1752, 8, 24}},
        {"day 31 of September 1752", record(1752, 8, 31), {1752, 9, 12}},
        {"1700-02-29 is a Julian leap day", record(1700, 1, 29), {1700, 1, 29}},
        {"1800-02-29 becomes 1 March", record(1800, 1, 29), {1800, 2, 1}},
        {"2000-02-29 is valid", record(2000, 1, 29), {2000, 1, 29}},
        {"month 12 day 31", record(2023, 12, 31), {2024, 0, 31}},
        {"month -1", record(2024, -1, 15), {2023, 11, 15}},
        {"month -13", record(2024, -13, 1), {2022, 11, 1}},
        {"day 0 borrows from the previous month", record(2024, 2, 0), {2024, 1, 29}},
        {"day -365 reaches back past a whole year", record(2024, 0, -365), {2022, 11, 31}},
        {"hour 25 on 2024-02-30", record(2024, 1, 30, 25), {2024, 2, 2}},
        {"a million days forward", record(2000, 0, 1 + 1000000), {4737, 10, 28}},
        {"seconds -1 on New Year", record(2024, 0, 1, 0, 0, -1), {2023, 11, 31}},
    };
    for (const NormCase& c : cases) {
        datetime_parts p = c.in;
        dtNormalize(&p);
        EXPECT_EQ(p.year, c.out.y) << c.name;
        EXPECT_EQ(p.month, c.out.m) << c.name;
        EXPECT_EQ(p.day, c.out.d) << c.name;
    }
}

// The day count has no hole at the reform, so a date's distance from 1 January must equal the
// offset added to the day field. In 1752 offsets 250 and 255 land just behind the gap, on 18 and
// 23 September, since offset 245 is the 2nd and 246 the 14th.
TEST(DtCalendar, CarryAndBorrowAgreeWithDayCounts) {
    // Any day offset lands on the date whose count from year one differs by that offset.
    for (int32_t base : {1, 800, 1700, 1751, 1752, 1753, 1799, 1800, 1970, 2100, 2600}) {
        datetime_parts start = record(base, 0, 1);
        dtNormalize(&start);
        const int64_t d0 = dtDaysSinceYearOne(&start);
        for (int32_t off : {-800, -366, -1, 1, 250, 255, 400, 1000, 150000, -150000, 2000000, -200000}) {
            datetime_parts p = record(base, 0, 1 + off);
            dtNormalize(&p);
            if (p.year < 1) continue; // the count starts at year one
            EXPECT_EQ(dtDaysSinceYearOne(&p), d0 + off) << base << " " << off;
        }
    }
}

TEST(DtCalendar, WeekdaysAndDayCounts) {
    // Weekdays count from Sunday as 0 and year days from 0. The 2nd and 14th of September 1752 are
    // neighbours in both: Wednesday 3 and Thursday 4, year days 245 and 246.
    struct {
        datetime_parts p;
        int32_t weekday, yearday;
    } cases[] = {
        {record(1752, 8, 14), 4, 246}, {record(1970, 0, 1), 4, 0}, {record(1, 0, 1), 6, 0},
        {record(1752, 8, 2), 3, 245},  {record(1752, 0, 1), 3, 0}, {record(2024, 2, 15), 5, 74},
    };
    for (auto& c : cases) {
        datetime_parts p = c.p;
        dtNormalize(&p);
        EXPECT_EQ(p.weekday, c.weekday) << p.year << "-" << p.month + 1 << "-" << p.day;
        EXPECT_EQ(p.yearday, c.yearday) << p.year << "-" << p.month + 1 << "-" << p.day;
    }
    datetime_parts epoch = record(1970, 0, 1);
    // Two more than the 719162 days of a Gregorian calendar carried back to year one, because the
    // years before the reform are Julian and their 1 January of year 1 lies two days earlier.
    EXPECT_EQ(dtDaysSinceYearOne(&epoch), 719164);
    // The 11 dropped days shorten the leap year 1752 from 366 to 355 and September from 30 to 19,
    // yet its last day is still numbered 30. Length and last day are therefore not interchangeable
    // in this month.
    EXPECT_EQ(dtYearLength(1752), 355);
    EXPECT_EQ(dtMonthLength(1752, 8), 19);
    EXPECT_EQ(dtMonthLastDay(1752, 8), 30);
}

TEST(DtCalendar, DTScalarsOfFourSixAndFourteenDigits) {
    // The number of digits selects the reading: 4 are a year, 6 a year and month, 14 the full date
    // and time, with absent parts taken as the first month or day and midnight. Three digits, 15
    // digits (1e14), negative and non-finite values are refused with 1.
    struct {
        double dt;
        int32_t refused;
        Ymd date;
        int32_t h, mi, s;
    } cases[] = {
        {2024, 0, {2024, 0, 1}, 0, 0, 0},
        {202403, 0, {2024, 2, 1}, 0, 0, 0},
        {20240315143000, 0, {2024, 2, 15}, 14, 30, 0},
        {20240315143059.7, 0, {2024, 2, 15}, 14, 30, 59}, // a fraction is dropped
        {100, 1, {}, 0, 0, 0},
        {999, 1, {}, 0, 0, 0},
        {1e14, 1, {}, 0, 0, 0},
        {-20240101, 1, {}, 0, 0, 0},
        {NAN, 1, {}, 0, 0, 0},
        {INFINITY, 1, {}, 0, 0, 0},
    };
    for (auto& c : cases) {
        datetime_parts p;
        ASSERT_EQ(dtFromDT(c.dt, 0, &p), c.refused) << c.dt;
        // A refused case has no expected date, and p was not initialised here, so its fields must
        // not be read.
        if (c.refused) continue;
        EXPECT_EQ(p.year, c.date.y) << c.dt;
        EXPECT_EQ(p.month, c.date.m) << c.dt;
        EXPECT_EQ(p.day, c.date.d) << c.dt;
        EXPECT_EQ(p.hour, c.h) << c.dt;
        EXPECT_EQ(p.minute, c.mi) << c.dt;
        EXPECT_EQ(p.second, c.s) << c.dt;
    }
    // Padding only shifts the number to 14 digits: 2024 * 10^10 has month 00 and day 00, where
    // dtFromDT turns the same 2024 into 1 January. Refusal is -1 here, not 1.
    EXPECT_EQ(dtPadDTScalar(2024), 20240000000000.0);
    EXPECT_EQ(dtPadDTScalar(99), -1);
    EXPECT_EQ(dtPadDTScalar(1e14), -1);
    EXPECT_EQ(dtPadDTScalar(NAN), -1);
    EXPECT_EQ(dtPadDTScalar(-5000), -1);
}

TEST(DtCalendar, DTScalarWithHourOffsetAndBack) {
    datetime_parts p;
    // The offset is in hours and may be fractional: 14:30 plus 1.5 is 16:00. The next case carries
    // 23:00 plus 2 hours over the year end.
    ASSERT_EQ(dtFromDT(20240315143000, 1.5, &p), 0);
    EXPECT_EQ(p.hour, 16);
    EXPECT_EQ(p.minute, 0);
    EXPECT_EQ(dtToDT(&p, 0), 20240315160000.0);
    ASSERT_EQ(dtFromDT(20241231230000, 2, &p), 0);
    EXPECT_EQ(dtToDT(&p, 0), 20250101010000.0);
    EXPECT_EQ(dtFromDT(2024, 1e7, &p), 1) << "an hour offset beyond the limit is refused";
}

struct PosixCase {
    double seconds;
    Ymd date;
    int32_t h, mi, s, ms;
};

TEST(DtCalendar, PosixTimesAroundZeroAndPastTheRuntimeRange) {
    // Values on both sides of 2147483647 catch any use of a 32-bit time. For negative fractions
    // the second is the floor and the milliseconds count up from it: -1.5 gives second -2, which
    // is 23:59:58, plus 500 ms.
    const PosixCase cases[] = {
        {0, {1970, 0, 1}, 0, 0, 0, 0},
        {-1, {1969, 11, 31}, 23, 59, 59, 0},
        {-86400, {1969, 11, 31}, 0, 0, 0, 0},
        {2147483647, {2038, 0, 19}, 3, 14, 7, 0},
        {2147483648, {2038, 0, 19}, 3, 14, 8, 0},
        {0.5, {1970, 0, 1}, 0, 0, 0, 500},
        {-1.5, {1969, 11, 31}, 23, 59, 58, 500}, // the second below, and half of it
        {253402300799, {9999, 11, 31}, 23, 59, 59, 0},
    };
    for (const PosixCase& c : cases) {
        datetime_parts p;
        ASSERT_EQ(dtFromPosix(c.seconds, 0, &p), 0) << c.seconds;
        EXPECT_EQ(p.year, c.date.y) << c.seconds;
        EXPECT_EQ(p.month, c.date.m) << c.seconds;
        EXPECT_EQ(p.day, c.date.d) << c.seconds;
        EXPECT_EQ(p.hour, c.h) << c.seconds;
        EXPECT_EQ(p.minute, c.mi) << c.seconds;
        EXPECT_EQ(p.second, c.s) << c.seconds;
        EXPECT_EQ(p.millisecond, c.ms) << c.seconds;
        datetime_parts q = p;
        EXPECT_EQ(dtToPosix(&q, 0), c.seconds) << "round trip of " << c.seconds;
    }
}

TEST(DtCalendar, PosixRoundTripsThroughTheJulianYears) {
    // The first two values fall in about the years 5 and 1589, before the reform, and the others
    // after it, the last beyond the year 9999.
    for (double s : {-6.2e10, -1.2e10, -5e9, 5e9, 3e11}) {
        datetime_parts p;
        ASSERT_EQ(dtFromPosix(s, 0, &p), 0);
        EXPECT_EQ(dtToPosix(&p, 0), s) << s;
    }
    datetime_parts reform = record(1752, 8, 14);
    datetime_parts before = record(1752, 8, 2);
    // 2 and 14 September 1752 are consecutive days, so they are 86400 seconds apart and not twelve
    // days.
    EXPECT_EQ(dtToPosix(&reform, 0) - dtToPosix(&before, 0), 86400.0);
}

TEST(DtCalendar, PosixRefusals) {
    datetime_parts p;
    // The range is bounded on both sides of zero: 1e13 seconds either way still converts, while
    // 1.5e13 and -1e14 are refused with 1, as NaN and the infinities are.
    for (double s : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, -1e14, 1.5e13})
        EXPECT_EQ(dtFromPosix(s, 0, &p), 1) << s;
    EXPECT_EQ(dtFromPosix(1e13, 0, &p), 0);
    EXPECT_EQ(dtFromPosix(-1e13, 0, &p), 0);
}

TEST(DtCalendar, FractionalSecondsAndMilliseconds) {
    datetime_parts p = record(2024, 0, 1);
    p.millisecond = 2500;
    dtNormalizeMs(&p);
    EXPECT_EQ(p.second, 2);
    EXPECT_EQ(p.millisecond, 500);
    p = record(2024, 0, 1);
    double base = dtToPosix(&p, 0);
    // The record is built anew because dtToPosix takes a writable pointer and may normalise what
    // it is given.
    p = record(2024, 0, 1);
    p.millisecond = 1500;
    EXPECT_EQ(dtToPosix(&p, 0), base + 1.5);
    // The second argument is an offset in hours, so 2 adds 7200 seconds. The 1500 ms count once,
    // even though p has already been through a conversion.
    EXPECT_EQ(dtToPosix(&p, 2), base + 1.5 + 7200);
}

TEST(DtCalendar, LocalTimeUnderUtc) {
    setenv("TZ", "UTC", 1);
    // The C library takes a changed TZ over at tzset. The setting belongs to the process and stays
    // in force after this test.
    tzset();
    datetime_parts p;
    ASSERT_EQ(dtFromPosixLocal(86400 + 3661, &p), 0);
    EXPECT_EQ(p.year, 1970);
    EXPECT_EQ(p.day, 2);
    EXPECT_EQ(p.hour, 1);
    EXPECT_EQ(p.minute, 1);
    EXPECT_EQ(p.second, 1);
    EXPECT_EQ(dtToPosixLocal(&p), 86400 + 3661);
    ASSERT_EQ(dtFromPosixLocal(-86400, &p), 0);
    EXPECT_EQ(p.year, 1969);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(dtToPosixLocal(&p), -86400);
    ASSERT_EQ(dtFromPosixLocal(4102444800.0, &p), 0); // 2100-01-01
    EXPECT_EQ(p.year, 2100);
    EXPECT_EQ(dtToPosixLocal(&p), 4102444800.0);
}

TEST(DtCalendar, DefaultFormatCutByConsumedLength) {
    // n counts characters of the full format, as dtParseTextLen reports them, and a separator left
    // at the cut is dropped. For n = 3 the cut "%Y-" gives "%Y"; for 15 the cut ends in "%M:" and
    // loses the colon. 0 gives the date format, and an n past the end the whole format.
    struct {
        int64_t n;
        const char* expect;
    } cases[] = {
        {0, "%Y-%m-%d"},          {3, "%Y"},
        {9, "%Y-%m-%d"},          {15, "%Y-%m-%d %H:%M"},
        {18, "%Y-%m-%d %H:%M:%S"}, {20, "%Y-%m-%d %H:%M:%S.%L"},
        {99, "%Y-%m-%d %H:%M:%S.%L"},
    };
    for (auto& c : cases) {
        char* f = dtDefaultFormatPrefix(c.n);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f, c.expect) << c.n;
        // The returned text is the caller's, to be released with free.
        std::free(f);
    }
}

TEST(DtCalendar, MonthlySeries) {
    double out[4];
    // The arguments are start, count and step in months; results have day 00. From January 2024 a
    // step of 25 months reaches February 2026. A bad start returns 1, a count of 0 returns 2, a
    // step of 0 returns 3.
    ASSERT_EQ(dtMonthlySeries(out, 202311, 4, 1), 0);
    EXPECT_EQ(out[0], 20231100000000.0);
    EXPECT_EQ(out[1], 20231200000000.0);
    EXPECT_EQ(out[2], 20240100000000.0);
    EXPECT_EQ(out[3], 20240200000000.0);
    ASSERT_EQ(dtMonthlySeries(out, 2024, 2, 25), 0);
    EXPECT_EQ(out[0], 20240100000000.0);
    EXPECT_EQ(out[1], 20260200000000.0);
    EXPECT_EQ(dtMonthlySeries(out, 2024, 0, 1), 2);
    EXPECT_EQ(dtMonthlySeries(out, 2024, 2, 0), 3);
    EXPECT_EQ(dtMonthlySeries(out, 99, 2, 1), 1);
}

} // namespace

// The integer conversion of a plain record gives dtToPosix's seconds bit for bit on every day of
// 1790-9999 (times and milliseconds varied), and refuses the records dtToPosix must normalise.
TEST(DtCalendar, PlainPosixMatchesTheConversion) {
    int64_t compared = 0;
    for (int32_t y = 1790; y <= 9999; ++y)
        for (int32_t m = 0; m < 12; ++m)
            for (int32_t d = 1; d <= 31; ++d) {
                // The time fields vary with the date but stay in range, so the date alone decides
                // whether the plain conversion accepts the record.
                datetime_parts p = record(y, m, d, (y + d) % 24, (m * 7 + d) % 60, (y * 3 + d) % 60);
                p.millisecond = (y * 31 + m * 5 + d) % 1000;
                double plain = 0;
                const bool ok = dtToPosixPlain(&p, &plain);
                const bool exists = d <= dtMonthLength(y, m);
                // The plain conversion starts at 1800, so real dates of 1790-1799 are refused as
                // well as days like 30 February.
                if (y < 1800 || !exists) {
                    EXPECT_FALSE(ok) << y << "-" << m + 1 << "-" << d;
                    continue;
                }
                ASSERT_TRUE(ok) << y << "-" << m + 1 << "-" << d;
                const double slow = dtToPosix(&p, 0);
                // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal.
                ASSERT_EQ(std::memcmp(&plain, &slow, sizeof plain), 0) << y << "-" << m + 1 << "-" << d;
                ++compared;
            }
    // 8200 years of 365 days plus 1988 leap days (2050 multiples of 4, less 82 centuries, plus 20
    // multiples of 400). The count proves that the loop did not skip a valid day.
    EXPECT_EQ(compared, 2994988); // the days of 1800-9999
    // Each case puts one field just outside its range on a date that exists, 29 February 2024, so
    // that field is the cause of the refusal.
    for (auto [h, mi, s, ms] : {std::array{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}}) {
        datetime_parts p = record(2024, 1, 29, h, mi, s);
        p.millisecond = ms;
        double x;
        EXPECT_FALSE(dtToPosixPlain(&p, &x)) << h << ":" << mi << ":" << s << "." << ms;
    }
    datetime_parts far = record(10000, 0, 1);
    double x;
    EXPECT_FALSE(dtToPosixPlain(&far, &x));
}
