// The %-directive date formatter, ISO weeks, the time-zone names of %Z, and the text of date
// columns. English names, independent of the process locale. Not the parser (dtparse.cpp).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "dates/dtformat.h"
#include "dates/dtnames.h"

namespace {


// Formats a broken-down date by a %-pattern into a caller's buffer. dtStrftime sets up a Writer,
// format copies plain characters and reads flag and width, and directive writes one field, calling
// format again for composites such as %c. The Writer's ok flag is the only error path: once
// cleared, nothing more is written and the result is empty. Records hold the year less
// DT_YEAR_BASE, months and yeardays from 0, and weekdays from Sunday as 0. The zone state is
// shared by the whole process and guarded by a mutex.
constexpr size_t SCRATCH = 512;       // one directive's text
constexpr int32_t WIDTH_MAX = 256;    // a wider field cannot be built in the scratch area
constexpr size_t ZONE_NAME_MAX = 254; // characters of a %Z name
constexpr int32_t F_DEFAULT_WIDTH = 10;
constexpr int32_t YEAR_TEXT_LIMIT = 9999; // %F writes larger years in parts

struct ZoneRow {
    int32_t minutesWest;
    const char* standard;
    const char* summer;
};
// Keyed by minutes west of Greenwich, so zones to the east are negative: 300 is five hours west. A
// null summer name makes zoneName write the numeric form instead.
constexpr ZoneRow ZONES[] = {
    {-60, "MET", "MET DST"}, {-120, "EET", "EET DST"}, {240, "AST", "ADT"},  {300, "EST", "EDT"},
    {360, "CST", "CDT"},     {420, "MST", "MDT"},      {480, "PST", "PDT"},  {0, "WET", "WET DST"},
    {-600, "EST", "EST"},    {-570, "CST", "CST"},     {-480, "WST", nullptr},
};

// The last seen TZ and the zone state it set; the runtime's zone variables are read under it too.
std::mutex zoneMutex;
// These three belong to zoneOffsetWest and may be touched only with zoneMutex held.
bool zoneFirstUse = true;
bool zoneCopied = false;
std::string zoneCopy;

// Seconds west of Greenwich after the TZ check of a formatting call.
long zoneOffsetWest() {
    // Held until the return so that no other formatting call runs tzset while timezone is being
    // read.
    std::lock_guard<std::mutex> lock(zoneMutex);
    const char* tz = std::getenv("TZ");
    if (zoneFirstUse) {
        zoneFirstUse = false;
        if (tz) {
            zoneCopy = tz;
            zoneCopied = true;
        }
        // tzset runs on the first call and later only when the text of TZ differs from the copy,
        // so ordinary calls cost one string comparison.
        tzset();
    } else if (tz && zoneCopied && zoneCopy != tz) {
        zoneCopy = tz;
        tzset();
    }
    return timezone;
}

// An index outside the table gives "?", so a damaged record cannot read beyond the names.
const char* nameOr(const char* const* table, int32_t count, int32_t i) {
    return i >= 0 && i < count ? table[i] : "?";
}

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Hours 0 and 12 both give 12, and 13 gives 1.
int32_t hour12(int32_t hour) {
    int32_t h = clamp(hour, 0, 23);
    if (h == 0) return 12;
    return h > 12 ? h - 12 : h;
}

// Renumbers the weekday so that Monday is 0 and Sunday 6.
int32_t mondayWeekday(int32_t weekday) { return weekday == 0 ? 6 : weekday - 1; }

int32_t gregorianYearLength(int64_t year) {
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 366 : 365;
}

// Week number from Monday-based weekday and yearday, without the ISO adjustments.
int32_t plainWeek(int32_t yearday, int32_t weekday) {
    // Days before the first Monday are week 0. If 1 January is a Sunday, (0 - 6 + 7) / 7 = 0; the
    // Monday after it gives (1 - 0 + 7) / 7 = 1.
    int32_t w = (yearday - mondayWeekday(weekday) + 7) / 7;
    return w < 0 ? 0 : w;
}

int32_t mod7(int32_t v) {
    // The remainder takes the sign of v in C++, so -3 gives -3 here and becomes 4.
    int32_t r = v % 7;
    return r < 0 ? r + 7 : r;
}

int32_t isoWeekOf(int64_t year, int32_t yearday, int32_t weekday, int32_t day, int32_t month) {
    int32_t w = plainWeek(yearday, weekday);
    // Weekday of 1 January, found by counting back yearday days; it decides whether the year's
    // first partial week is an ISO week.
    int32_t jan1 = mod7(weekday - yearday);
    // If the year starts on Friday, Saturday or Sunday, the days before its first Monday belong to
    // the last week of the year before. For 1 January 2021, a Friday, len is 366, dec31 is 4,
    // prevJan1 is 3 and pw is 52, so the result is 53.
    if ((jan1 == 5 || jan1 == 6 || jan1 == 0) && w == 0) {
        int32_t len = gregorianYearLength(year - 1);
        int32_t dec31 = mod7(jan1 - 1);
        int32_t prevJan1 = mod7(dec31 - (len - 1));
        int32_t pw = plainWeek(len - 1, dec31);
        return prevJan1 >= 2 && prevJan1 <= 4 ? pw + 1 : pw;
    }
    // With 1 January on Tuesday to Thursday the partial first week is ISO week 1, but plainWeek
    // calls it 0, so all weeks shift by one. A Monday start already counts from 1.
    if (jan1 >= 2 && jan1 <= 4) ++w;
    if (month == 11) {
        int32_t b = mondayWeekday(weekday);
        // Late December days whose week has its Thursday in January belong to week 1 of the next
        // year, as Monday 30 December 2024 does.
        if ((b == 0 && day >= 29) || (b == 1 && day >= 30) || (b == 2 && day == 31)) return 1;
    }
    return w;
}

// Bounded appender. n stays below size, so size - n cannot wrap; this needs a size of at least 1,
// which dtStrftime ensures. After the first text that does not fit, ok stays false and later puts
// do nothing.
struct Writer {
    char* out;
    size_t size;
    size_t n = 0;
    bool ok = true;

    void put(const char* t, size_t len) {
        if (!ok) return;
        if (len >= size - n) { // no room for the text and the terminator
            ok = false;
            return;
        }
        std::memcpy(out + n, t, len);
        n += len;
        out[n] = '\0';
    }
    void put(const char* t) { put(t, std::strlen(t)); }
};

// Uses TZNAME first, then the table, then a numeric name. TZNAME may hold two names separated by a
// comma, the second for summer time; an unknown dst (negative) counts as standard time.
void zoneName(const datetime_parts* p, long west, char* buf, size_t size) {
    if (const char* names = std::getenv("TZNAME")) {
        const char* comma = std::strchr(names, ',');
        const char* from = names;
        size_t len = std::strlen(names);
        if (comma) {
            if (p->dst < 1) {
                len = size_t(comma - names);
            } else {
                from = comma + 1;
                len = std::strlen(from);
            }
        }
        if (len > ZONE_NAME_MAX) len = ZONE_NAME_MAX;
        if (len > size - 1) len = size - 1;
        std::memcpy(buf, from, len);
        buf[len] = '\0';
        return;
    }
    long minutes = west / 60;
    for (const ZoneRow& z : ZONES) {
        if (z.minutesWest != minutes) continue;
        const char* name = p->dst < 1 ? z.standard : z.summer;
        if (!name) break;
        std::snprintf(buf, size, "%s", name);
        return;
    }
    long a = minutes < 0 ? -minutes : minutes;
    // The sign is the reverse of the west offset: -330 minutes gives "GMT+5:30".
    std::snprintf(buf, size, "GMT%c%ld:%02ld", minutes < 0 ? '+' : '-', a / 60, a % 60);
}

// Declared ahead because directive and format call each other. The nesting ends soon: %c uses %T,
// which uses only %H, %M and %S.
void format(Writer& w, const char* pattern, const datetime_parts* p);

// The year with an optional flag and width: "%ld", "%+0*ld" or "%0*ld".
void yearText(char* s, long v, char flag, int32_t width, int32_t least) {
    if (!flag) {
        std::snprintf(s, SCRATCH, "%ld", v);
        return;
    }
    // A width counts only together with a flag, and the sign is part of it: flag '+' and width 6
    // write 2024 as "+02024".
    int32_t wd = width > least ? width : least;
    std::snprintf(s, SCRATCH, flag == '+' ? "%+0*ld" : "%0*ld", wd, v);
}

// The year modulo 100, 0..99 also before 1900 and before year 0.
long twoDigitYear(long year) { return (year % 100 + 100) % 100; }

// The year that goes with the ISO week, which differs from the calendar year near New Year: 1
// January 2021 is in week 53, so its ISO year is 2020.
long isoYear(const datetime_parts* p) {
    long year = long(p->year) + DT_YEAR_BASE;
    int32_t v = dtIsoWeek(p);
    if (p->month == 11 && v == 1) return year + 1;
    if (p->month == 0 && v >= 52) return year - 1;
    return year;
}

// Writes one directive. Simple ones are built in s and written after the switch; names and
// composites write directly and return. Numbers are mostly clamped to their range, so a damaged
// record still gives a field of the usual width.
void directive(Writer& w, char c, char flag, int32_t width, const datetime_parts* p) {
    char s[SCRATCH];
    s[0] = '\0';
    const long year = long(p->year) + DT_YEAR_BASE;
    switch (c) {
    case 'a': w.put(nameOr(DT_WEEKDAYS_ABBR, 7, p->weekday)); return;
    case 'A': w.put(nameOr(DT_WEEKDAYS, 7, p->weekday)); return;
    case 'b':
    case 'h': w.put(nameOr(DT_MONTHS_ABBR, 12, p->month)); return;
    case 'B': w.put(nameOr(DT_MONTHS, 12, p->month)); return;
    case 'C':
    case 'N':
        if (c == 'C' && flag) {
            int32_t least = flag == '+' ? 3 : 2;
            std::snprintf(s, sizeof s, flag == '+' ? "%+0*ld" : "%0*ld", width > least ? width : least, year / 100);
        } else {
            std::snprintf(s, sizeof s, "%02ld", year / 100);
        }
        break;
    case 'c': format(w, "%a %b %e %T %Y", p); return;
    case 'D':
    case 'x': format(w, "%m/%d/%y", p); return;
    case 'd': std::snprintf(s, sizeof s, "%02d", clamp(p->day, 1, 31)); break;
    case 'e': std::snprintf(s, sizeof s, "%2d", clamp(p->day, 1, 31)); break;
    case 'F': {
        if (year < -YEAR_TEXT_LIMIT || year > YEAR_TEXT_LIMIT) {
            long a = year < 0 ? -year : year;
            std::snprintf(s, sizeof s, "%c_%04ld_%ld", year < 0 ? '-' : '+', a / 10000, a % 10000);
        } else {
            // The width covers the whole date, and "-MM-DD" takes 6 characters of it: the default
            // 10 leaves 4 for the year, and %012F leaves 6, as in "002024-03-05".
            int32_t W = flag && width > F_DEFAULT_WIDTH ? width : F_DEFAULT_WIDTH;
            std::snprintf(s, sizeof s, "%0*ld", W - 6, year);
        }
        w.put(s);
        format(w, "-%m-%d", p);
        return;
    }
    case 'G': yearText(s, isoYear(p), flag, width, 4); break;
    case 'g': std::snprintf(s, sizeof s, "%02ld", twoDigitYear(isoYear(p))); break;
    case 'H': std::snprintf(s, sizeof s, "%02d", clamp(p->hour, 0, 23)); break;
    case 'I': std::snprintf(s, sizeof s, "%02d", hour12(p->hour)); break;
    case 'j': std::snprintf(s, sizeof s, "%03d", p->yearday + 1); break;
    case 'k': std::snprintf(s, sizeof s, "%2d", clamp(p->hour, 0, 23)); break;
    case 'L': std::snprintf(s, sizeof s, "%03d", clamp(p->millisecond, 0, 999)); break;
    case 'l': std::snprintf(s, sizeof s, "%2d", hour12(p->hour)); break;
    case 'M': std::snprintf(s, sizeof s, "%02d", clamp(p->minute, 0, 59)); break;
    case 'm': std::snprintf(s, sizeof s, "%02d", clamp(p->month + 1, 1, 12)); break;
    case 'n': w.put("\n"); return;
    case 't': w.put("\t"); return;
    case 'o':
    case 'y': std::snprintf(s, sizeof s, "%02ld", twoDigitYear(year)); break;
    case 'p': w.put(p->hour < 12 ? "AM" : "PM"); return;
    // Months count from 0, so August is 7 and 7 / 3 + 1 gives quarter 3.
    case 'q': std::snprintf(s, sizeof s, "%d", clamp(p->month, 0, 11) / 3 + 1); break;
    case 'R': format(w, "%H:%M", p); return;
    case 'r': format(w, "%I:%M:%S %p", p); return;
    // 60 is let through for a leap second.
    case 'S': std::snprintf(s, sizeof s, "%02d", clamp(p->second, 0, 60)); break;
    case 's': {
        // dtToPosix expects the full year, so the base is added to a copy and the caller's record
        // stays as it is.
        datetime_parts full = *p;
        full.year += DT_YEAR_BASE;
        // "%.17g" without the process locale's decimal point
        auto r = std::to_chars(s, s + sizeof s - 1, dtToPosix(&full, 0), std::chars_format::general, 17);
        *r.ptr = '\0';
        break;
    }
    case 'T':
    case 'X': format(w, "%H:%M:%S", p); return;
    case 'U': {
        // Weeks start on Sunday here: if 1 January is a Saturday, (0 - 6 + 7) / 7 = 0, and the
        // next day gives (1 - 0 + 7) / 7 = 1.
        int32_t v = (p->yearday - p->weekday + 7) / 7;
        std::snprintf(s, sizeof s, "%02d", v < 0 ? 0 : v);
        break;
    }
    case 'u': std::snprintf(s, sizeof s, "%d", p->weekday == 0 ? 7 : p->weekday); break;
    case 'V': std::snprintf(s, sizeof s, "%02d", dtIsoWeek(p)); break;
    case 'v': {
        char m[4] = "?";
        // The four-byte buffer cuts the name to three letters, which are then raised by ASCII
        // arithmetic, independent of the locale.
        std::snprintf(m, sizeof m, "%s", nameOr(DT_MONTHS_ABBR, 12, p->month));
        for (char* q = m; *q; ++q)
            if (*q >= 'a' && *q <= 'z') *q = char(*q - 'a' + 'A');
        std::snprintf(s, sizeof s, "%2d-%3.3s-%4ld", clamp(p->day, 1, 31), m, year);
        break;
    }
    case 'W': std::snprintf(s, sizeof s, "%02d", plainWeek(p->yearday, p->weekday)); break;
    case 'w': std::snprintf(s, sizeof s, "%d", clamp(p->weekday, 0, 6)); break;
    case 'Y': yearText(s, year, flag, width, 4); break;
    case 'Z': zoneName(p, zoneOffsetWest(), s, sizeof s); break;
    case 'z': {
        // Without knowledge of summer time the directive writes nothing.
        if (p->dst < 0) return;
        long west = zoneOffsetWest();
        long minutes = west / 60;
        long a = minutes < 0 ? -minutes : minutes;
        // West is negative in the output: 300 minutes west gives "-0500", and -330 gives "+0530".
        std::snprintf(s, sizeof s, "%c%02ld%02ld", minutes <= 0 ? '+' : '-', a / 60, a % 60);
        break;
    }
    case '%': w.put("%"); return;
    default: {
        // An unknown directive is written back as '%' and its character, without the flag and
        // width read before it.
        char t[2] = {'%', c};
        w.put(t, 2);
        return;
    }
    }
    w.put(s);
}

void format(Writer& w, const char* pattern, const datetime_parts* p) {
    for (const char* q = pattern; *q && w.ok; ++q) {
        if (*q != '%') {
            w.put(q, 1);
            continue;
        }
        ++q;
        // A '%' at the end of the pattern is written as itself.
        if (!*q) {
            w.put("%");
            return;
        }
        char flag = 0;
        // A leading 0 is taken as the flag and not as part of the width, so "%010F" has flag '0'
        // and width 10, while "%10F" has no flag.
        if (*q == '+' || *q == '0') flag = *q++;
        int32_t width = 0;
        while (*q >= '0' && *q <= '9') {
            width = width * 10 + (*q++ - '0');
            if (width > WIDTH_MAX) { // bounded read: such a field never fits the scratch area
                w.ok = false;
                return;
            }
        }
        while (*q == 'E' || *q == 'O') ++q;
        if (!*q) {
            w.put("%");
            return;
        }
        directive(w, *q, flag, width, p);
    }
}

} // namespace

int32_t dtIsoWeek(const datetime_parts* p) {
    return isoWeekOf(int64_t(p->year) + DT_YEAR_BASE, p->yearday, p->weekday, p->day, p->month);
}

// Returns the length without the terminator. On overflow the buffer is emptied and 0 returned,
// which an empty pattern gives too, so callers cannot tell the two apart.
size_t dtStrftime(char* out, size_t size, const char* pattern, const datetime_parts* p) {
    if (!out || !pattern || !p || size == 0) return 0;
    Writer w{out, size};
    out[0] = '\0';
    format(w, pattern, p);
    if (!w.ok) {
        out[0] = '\0';
        return 0;
    }
    return w.n;
}

// Returns either out or fallback, so the caller must keep both alive while it uses the text. An
// empty or null format means the default date format, and a result of no characters also gives the
// fallback.
const char* dtColumnDateText(const char* format, double seconds, char* out, size_t size, const char* fallback) {
    if (!out || size < 2) return fallback;
    datetime_parts p;
    if (dtFromPosixTm(seconds, 0, &p)) return fallback; // not finite, or out of range
    const char* f = format && *format ? format : dtDefaultDateFormat();
    out[0] = '\0';
    if (dtStrftime(out, size - 1, f, &p) == 0) return fallback;
    return out;
}
