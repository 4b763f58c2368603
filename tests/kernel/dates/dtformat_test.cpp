// Date parsing and formatting: partial input, names in any case, 12-hour clocks, two-digit
// years, zones, quarters, every formatting directive, ISO weeks, bounded output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dates/dtformat.h"

namespace {

struct ParseCase {
    const char* name;
    const char* input;
    const char* pattern;
    bool ok;
    int32_t y, m, d, h, mi, s, ms; // m 1-based
    // Characters of the pattern consumed, not of the input. "2024" against DT gives 3, for "%Y-":
    // the separator at which the input ran out is counted. A composite that is cut short is not:
    // "%F %T" on "2024-03-05 10:20" gives 3, although hour and minute are set.
    int64_t length;
    const char* rest;
};

TEST(DtParse, Table) {
    const char* DT = "%Y-%m-%d %H:%M:%S.%L";
    // Input that ends early is accepted, and missing parts become year 0, month 1, day 1 and zero
    // times. Numbers stop before they exceed their maximum: for "99" the hour takes one 9, as 99
    // is over 23, and the minute takes the other. Quarter 3 sets 1 July, and 86461 seconds are one
    // day, one minute and one second.
    const ParseCase cases[] = {
        {"date only against the date-and-time format", "2024-03-05", DT, true, 2024, 3, 5, 0, 0, 0, 0, 9, ""},
        {"year only", "2024", DT, true, 2024, 1, 1, 0, 0, 0, 0, 3, ""},
        {"hours and minutes", "2024-03-05 10:30", DT, true, 2024, 3, 5, 10, 30, 0, 0, 15, ""},
        {"with seconds", "2024-03-05 10:30:45", DT, true, 2024, 3, 5, 10, 30, 45, 0, 18, ""},
        {"complete", "2024-03-05 10:30:45.123", DT, true, 2024, 3, 5, 10, 30, 45, 123, 20, ""},
        {"text after the pattern", "2024-03-05xyz", "%Y-%m-%d", true, 2024, 3, 5, 0, 0, 0, 0, 8, "xyz"},
        {"abbreviated month in lower case", "5 mar 2024", "%d %b %Y", true, 2024, 3, 5, 0, 0, 0, 0, 8, ""},
        {"full month in upper case", "05-MARCH-2024", "%d-%B-%Y", true, 2024, 3, 5, 0, 0, 0, 0, 8, ""},
        {"12:30 pm", "12:30 pm", "%I:%M %p", true, 0, 1, 1, 12, 30, 0, 0, 8, ""},
        {"12:30 am", "12:30 am", "%I:%M %p", true, 0, 1, 1, 0, 30, 0, 0, 8, ""},
        {"13:00 pm is refused", "13:00 pm", "%H:%M %p", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"two-digit year 24", "24", "%y", true, 2024, 1, 1, 0, 0, 0, 0, 2, ""},
        {"two-digit year 69", "69", "%y", true, 1969, 1, 1, 0, 0, 0, 0, 2, ""},
        {"century and year", "1999", "%C%y", true, 1999, 1, 1, 0, 0, 0, 0, 4, ""},
        {"zone offset checked, not applied", "2024-03-05T10:00+05:30", "%Y-%m-%dT%H:%M%z", true, 2024, 3, 5, 10, 0,
         0, 0, 16, ""},
        {"bad zone minutes", "10:00+05:77", "%H:%M%z", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"quarter", "Q3 2024", "Q%q %Y", true, 2024, 7, 1, 0, 0, 0, 0, 6, ""},
        {"quarter 5 is refused", "Q5 2024", "Q%q %Y", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"%H takes one digit of 99", "99", "%H%M", true, 0, 1, 1, 9, 9, 0, 0, 4, ""},
        {"posix seconds", "86461", "%s", true, 1970, 1, 2, 0, 1, 1, 0, 2, ""},
        {"negative posix seconds", "-1", "%s", true, 1969, 12, 31, 23, 59, 59, 0, 2, ""},
        {"%v", " 5-MAR-2024", "%v", true, 2024, 3, 5, 0, 0, 0, 0, 2, ""},
        {"literal mismatch", "2024/03", "%Y-%m", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"E refused by %d", "05", "%Ed", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"O allowed by %d", "05", "%Od", true, 0, 1, 5, 0, 0, 0, 0, 3, ""},
        {"two modifiers", "05", "%EOd", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"unknown directive", "05", "%Q", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"percent at the pattern end", "5x", "%d%", false, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
        {"composite %T", "10:20:30", "%T", true, 0, 1, 1, 10, 20, 30, 0, 2, ""},
        {"input ending inside a composite", "2024-03-05 10:20", "%F %T", true, 2024, 3, 5, 10, 20, 0, 0, 3, ""},
        {"weekday name then date", "tuesday 2024-03-05", "%A %F", true, 2024, 3, 5, 0, 0, 0, 0, 5, ""},
    };
    for (const ParseCase& c : cases) {
        datetime_parts p;
        // Starts at -1 so that the 0 expected after a failed parse must have been written by the
        // call.
        int64_t len = -1;
        const char* r = dtParseTextLen(c.input, c.pattern, &p, &len);
        ASSERT_EQ(r != nullptr, c.ok) << c.name;
        if (!c.ok) {
            EXPECT_EQ(len, 0) << c.name;
            continue;
        }
        EXPECT_EQ(p.year, c.y) << c.name;
        // The record's month is 0-based, the table's 1-based.
        EXPECT_EQ(p.month + 1, c.m) << c.name;
        EXPECT_EQ(p.day, c.d) << c.name;
        EXPECT_EQ(p.hour, c.h) << c.name;
        EXPECT_EQ(p.minute, c.mi) << c.name;
        EXPECT_EQ(p.second, c.s) << c.name;
        EXPECT_EQ(p.millisecond, c.ms) << c.name;
        EXPECT_EQ(len, c.length) << c.name;
        EXPECT_STREQ(r, c.rest) << c.name;
    }
}

TEST(DtParse, ZoneWordsAndDst) {
    struct {
        const char* in;
        bool ok;
        int32_t dst;
    } cases[] = {{"GMT", true, 0}, {"UT", true, 0}, {"Z", true, 0}, {"est", true, -1}, {"PDT", true, 1},
                 {"A", true, -1},  {"J", false, 0}, {"+05", true, 0}, {"-0530", true, 0}, {"+5", false, 0}};
    for (auto& c : cases) {
        datetime_parts p{};
        // Preset to -1 to show which zones write the flag: GMT, UT, Z and numeric offsets set 0,
        // PDT sets 1, while est and A end at -1. An offset needs two hour digits, so "+05" passes
        // and "+5" fails; J is no zone letter.
        p.dst = -1;
        const char* r = dtStrptime(c.in, "%z", &p, nullptr);
        ASSERT_EQ(r != nullptr, c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(p.dst, c.dst) << c.in;
        }
    }
}

TEST(DtParse, NumberReader) {
    int32_t v = -1;
    // Reading stops before the digit that would exceed the maximum: 9 is taken, 99 would pass 23,
    // so the second 9 is left for the next directive. A value below the minimum, a text without a
    // digit and a null text give null.
    EXPECT_STREQ(dtParseNumber("99", &v, 0, 23), "9");
    EXPECT_EQ(v, 9);
    EXPECT_STREQ(dtParseNumber("20245", &v, 0, 9999), "5");
    EXPECT_EQ(v, 2024);
    EXPECT_EQ(dtParseNumber("0", &v, 1, 12), nullptr);
    EXPECT_EQ(dtParseNumber("x", &v, 0, 9), nullptr);
    EXPECT_EQ(dtParseNumber(nullptr, &v, 0, 9), nullptr);
}

datetime_parts sample() {
    datetime_parts p;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one.
    EXPECT_EQ(dtFromPosixTm(1709647629.042, 0, &p), 0); // 2024-03-05 14:07:09.042, a Tuesday
    return p;
}

std::string fmt(const char* pattern, const datetime_parts& p) {
    char out[512];
    size_t n = dtStrftime(out, sizeof out, pattern, &p);
    // dtStrftime returns the length without the terminator and 0 on failure; the marker makes a
    // failure visible in a comparison.
    return n ? std::string(out, n) : std::string("<0>");
}

TEST(DtFormat, EveryDirective) {
    setenv("TZ", "UTC", 1);
    unsetenv("TZNAME");
    const datetime_parts p = sample();
    // The sample is year day 64 counted from 0, in a year that starts on a Monday, so %j is 065,
    // %U is (64 + 7 - 2) / 7 = 9 and %W is (64 + 7 - 1) / 7 = 10. A width covers the whole field:
    // %+6Y has six characters with its sign, and %+12F pads the year so that the date fills
    // twelve. An unknown directive is copied. %s prints 17 significant digits, which shows the
    // double's rounding.
    struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%Y-%m-%d %H:%M:%S.%L", "2024-03-05 14:07:09.042"},
        {"%v", " 5-MAR-2024"},
        {"%I %p", "02 PM"},
        {"%j", "065"},
        {"%q", "1"},
        {"%+6Y", "+02024"},
        {"%06Y", "002024"},
        {"%+6C", "+00020"},
        {"%C %N", "20 20"},
        {"%a %A %b %B %h", "Tue Tuesday Mar March Mar"},
        {"%c", "Tue Mar  5 14:07:09 2024"},
        {"%D|%x", "03/05/24|03/05/24"},
        {"%e|%k|%l", " 5|14| 2"},
        {"%F", "2024-03-05"},
        {"%+12F", "002024-03-05"},
        {"%G %g %V", "2024 24 10"},
        {"%U %W", "09 10"},
        {"%u %w", "2 2"},
        {"%o %y", "24 24"},
        {"%R|%T|%X|%r", "14:07|14:07:09|14:07:09|02:07:09 PM"},
        {"a%nb%tc", "a\nb\tc"},
        {"100%%", "100%"},
        {"%Q", "%Q"},
        {"end%", "end%"},
        {"%EY %Od", "2024 05"},
        {"%z", "+0000"},
        {"%s", "1709647629.0420001"},
    };
    for (auto& c : cases) EXPECT_EQ(fmt(c.pattern, p), c.text) << c.pattern;
}

TEST(DtFormat, OutOfRangeFieldsAreClamped) {
    datetime_parts p{};
    p.year = 124;
    p.month = 14;
    p.day = 40;
    p.hour = -3;
    p.minute = 75;
    p.second = 61;
    p.weekday = 9;
    p.millisecond = 1500;
    p.dst = -1;
    // Numbers are clamped to the nearest valid value: month index 14 prints 12, hour -3 prints 00,
    // second 61 prints 60. Names are not, so a month or weekday out of range prints "?". The
    // clamped hour 0 reads 12 on the 12-hour clock.
    EXPECT_EQ(fmt("%m %d %H %M %S %L %a %b %w %p %I%z", p), "12 31 00 59 60 999 ? ? 6 AM 12") << "no offset without dst";
}

TEST(DtFormat, IsoWeeksAtYearEnds) {
    struct {
        double seconds;
        // A week belongs to the year that holds its Thursday. For Monday 2024-12-30 that is 2
        // January 2025, hence 2025-W01; for Friday 2021-01-01 it is 31 December 2020, hence
        // 2020-W53.
        const char* text;
    } cases[] = {
        {1609459200, "2020-W53"}, // 2021-01-01, a Friday
        {1735516800, "2025-W01"}, // 2024-12-30, a Monday
        {1609372800, "2020-W53"}, // 2020-12-31
        {1798761600, "2026-W53"}, // 2027-01-01
        {1672531200, "2022-W52"}, // 2023-01-01, a Sunday
        {1577664000, "2020-W01"}, // 2019-12-30
    };
    for (auto& c : cases) {
        datetime_parts p;
        ASSERT_EQ(dtFromPosixTm(c.seconds, 0, &p), 0);
        EXPECT_EQ(fmt("%G-W%V", p), c.text) << c.seconds;
    }
}

TEST(DtFormat, BoundedOutput) {
    const datetime_parts p = sample();
    char out[64];
    // The size includes the terminator, so ten characters need 11 bytes. Text that does not fit
    // gives 0 and not a shortened result.
    EXPECT_EQ(dtStrftime(out, 11, "%Y-%m-%d", &p), 10u);
    EXPECT_STREQ(out, "2024-03-05");
    EXPECT_EQ(dtStrftime(out, 10, "%Y-%m-%d", &p), 0u) << "one character short";
    EXPECT_EQ(dtStrftime(out, 4, "abc", &p), 3u);
    EXPECT_EQ(dtStrftime(out, 3, "abc", &p), 0u);
    EXPECT_EQ(dtStrftime(out, 0, "abc", &p), 0u);
    EXPECT_EQ(dtStrftime(nullptr, 8, "abc", &p), 0u);
    EXPECT_EQ(dtStrftime(out, 8, nullptr, &p), 0u);
    // Twenty nines exceed a 64-bit integer, so the width cannot simply be accumulated from its
    // digits.
    EXPECT_EQ(dtStrftime(out, sizeof out, "%+99999999999999999999Y", &p), 0u) << "width digits read with a bound";
    EXPECT_EQ(dtStrftime(out, sizeof out, "%+300Y", &p), 0u);
    EXPECT_EQ(dtStrftime(out, 32, "%+40Y", &p), 0u) << "a field wider than the buffer";
    char big[512];
    // The same width of 40 that failed in 32 bytes succeeds here: the buffer's size was the limit,
    // not the width.
    EXPECT_EQ(dtStrftime(big, sizeof big, "%+40Y", &p), 40u);
}

TEST(DtFormat, ZoneNames) {
    setenv("TZ", "UTC", 1);
    datetime_parts p = sample();
    unsetenv("TZNAME");
    // dst selects the name: 0 takes the part of TZNAME before the comma, 1 the part after it.
    // Without TZNAME the name is WET here.
    p.dst = 0;
    EXPECT_EQ(fmt("%Z %z", p), "WET +0000");
    setenv("TZNAME", "ABC,XYZ", 1);
    EXPECT_EQ(fmt("%Z", p), "ABC");
    p.dst = 1;
    EXPECT_EQ(fmt("%Z", p), "XYZ");
    setenv("TZNAME", std::string(300, 'N').c_str(), 1);
    EXPECT_EQ(fmt("%Z", p), std::string(254, 'N')) << "a long TZNAME is cut to its buffer";
    // The environment is shared by the whole process, so a TZNAME left behind would reach later
    // tests.
    unsetenv("TZNAME");
}

TEST(DtFormat, ColumnDateText) {
    char out[32];
    const char* fb = "fallback";
    EXPECT_STREQ(dtColumnDateText(nullptr, 1709647629.042, out, sizeof out, fb), "2024-03-05");
    EXPECT_STREQ(dtColumnDateText("", 1709647629.042, out, sizeof out, fb), "2024-03-05");
    EXPECT_STREQ(dtColumnDateText("%H:%M:%S.%L", 1709647629.042, out, sizeof out, fb), "14:07:09.042");
    // EXPECT_EQ on char pointers compares addresses: on failure the fallback pointer itself comes
    // back, not a copy in out. The successful cases compare text instead.
    EXPECT_EQ(dtColumnDateText("%Y", NAN, out, sizeof out, fb), fb);
    EXPECT_EQ(dtColumnDateText("%Y", INFINITY, out, sizeof out, fb), fb);
    EXPECT_EQ(dtColumnDateText("%Y", 1e300, out, sizeof out, fb), fb);
    EXPECT_EQ(dtColumnDateText("%Y", 0, nullptr, 8, fb), fb);
    EXPECT_EQ(dtColumnDateText("%Y-%m-%d", 0, out, 11, fb), fb) << "needs room in size - 1 bytes";
    // Ten characters and their terminator need 11 bytes, which is what size - 1 leaves of 12.
    EXPECT_STREQ(dtColumnDateText("%Y-%m-%d", 0, out, 12, fb), "1970-01-01");
}

} // namespace
