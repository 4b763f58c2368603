// The %-directive date parser: text into a date-time record, case-insensitive English names,
// independent of the process locale. Not the formatter (dtstrftime.cpp).
#include <cstring>

#include "dates/dtformat.h"
#include "dates/dtnames.h"

namespace {

// Matches text against a %-directive pattern and fills a datetime_parts record, moving one input
// pointer forward as it goes. dtParseText and dtParseTextLen reset the record and call dtStrptime,
// whose Parser walks the pattern in run and hands each directive to directive; composites such as
// %c come back to run through sub. Values are stored as soon as they are read, so a failed parse
// can leave the record partly written. Input that ends early is no failure: the fields not reached
// keep their values. The day is checked against its month only after the walk.
constexpr int32_t POSIX_DIGITS_MAX = 10; // %s
constexpr int32_t PIVOT_2000 = 69;       // %y: below it 20xx, else 19xx

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Length of name when the input starts with it in any case, else 0.
size_t startsWithName(const char* in, const char* name) {
    size_t n = std::strlen(name);
    for (size_t i = 0; i < n; ++i)
        if (lower(in[i]) != lower(name[i])) return 0; // stops at the input's terminator too
    return n;
}

// Full name, else abbreviated; the index, or -1.
int32_t matchName(const char*& in, const char* const* full, const char* const* abbr, int32_t count) {
    // Full names are tried before the abbreviations: "Mar" would also match the start of "March"
    // and leave "ch" to fail against the rest of the pattern. The input pointer moves only on a
    // match.
    for (int32_t i = 0; i < count; ++i)
        if (size_t n = startsWithName(in, full[i])) {
            in += n;
            return i;
        }
    for (int32_t i = 0; i < count; ++i)
        if (size_t n = startsWithName(in, abbr[i])) {
            in += n;
            return i;
        }
    return -1;
}

int32_t digitCount(int32_t v) {
    int32_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

enum class Step { Fail, Done, Ended };

struct Parser {
    const char* in;
    datetime_parts* p;
    bool yearRead = false; // by %C or %y
    bool ended = false;    // the input ended inside a composite directive

    Step run(const char* pattern, const char** cursor);
    bool directive(char letter, char modifier);
    bool number(int32_t* out, int32_t low, int32_t high) {
        const char* next = dtParseNumber(in, out, low, high);
        if (!next) return false;
        in = next;
        return true;
    }
    // A composite directive; input that ends inside it ends the parse before the directive.
    bool sub(const char* pattern) {
        Step s = run(pattern, nullptr);
        // The flag outlives the nested run, so each enclosing run stops as well, and the outermost
        // one reports the position of its own composite directive.
        if (s == Step::Ended) ended = true;
        return s != Step::Fail;
    }
    bool zone();
};

// The test for a zero modifier is needed because strchr finds the terminator when asked for 0,
// which would refuse every directive written without a modifier.
bool refuses(char modifier, const char* refused) { return modifier && std::strchr(refused, modifier); }

bool Parser::zone() {
    while (isSpace(*in)) ++in;
    if (*in == '+' || *in == '-') {
        const int32_t sign = *in++ == '-' ? -1 : 1;
        if (!isDigit(in[0]) || !isDigit(in[1])) return false;
        const int32_t hours = (in[0] - '0') * 10 + (in[1] - '0');
        in += 2;
        // The colon and the minutes are optional: "+05:30", "+0530" and "+05" are all accepted.
        if (*in == ':') ++in;
        int32_t minutes = 0;
        if (isDigit(in[0])) {
            if (!isDigit(in[1])) return false;
            minutes = (in[0] - '0') * 10 + (in[1] - '0');
            if (minutes >= 60) return false;
            in += 2;
        }
        p->dst = 0; // the offset is checked and recorded, not applied by the conversions
        // The sign covers hours and minutes together: "-03:30" gives -(3 * 60 + 30) = -210.
        p->zoneMinutes = sign * (hours * 60 + minutes);
        return true;
    }
    if (std::strncmp(in, "GMT", 3) == 0) {
        in += 3;
        p->dst = 0;
        return true;
    }
    if (std::strncmp(in, "UT", 2) == 0) {
        in += 2;
        p->dst = 0;
        return true;
    }
    if (*in == 'Z') {
        ++in;
        p->dst = 0;
        return true;
    }
    // These names must be tried before the single letters below, or the E of "EST" would be taken
    // alone and "ST" left in the input. They leave zoneMinutes as it was; the summer names also
    // set dst.
    static const char* const STANDARD[] = {"EST", "CST", "MST", "PST"};
    static const char* const SUMMER[] = {"EDT", "CDT", "MDT", "PDT"};
    for (int32_t i = 0; i < 4; ++i) {
        if (startsWithName(in, STANDARD[i])) {
            in += 3;
            return true;
        }
        if (startsWithName(in, SUMMER[i])) {
            in += 3;
            p->dst = 1;
            return true;
        }
    }
    char c = *in;
    if ((c >= 'A' && c <= 'I') || (c >= 'L' && c <= 'Y')) {
        ++in;
        return true;
    }
    return false;
}

bool Parser::directive(char letter, char mod) {
    int32_t v = 0;
    switch (letter) {
    case '%':
        if (refuses(mod, "EO") || *in != '%') return false;
        ++in;
        return true;
    case 'A':
    case 'a':
        if (refuses(mod, "EO")) return false;
        v = matchName(in, DT_WEEKDAYS, DT_WEEKDAYS_ABBR, 7);
        if (v < 0) return false;
        p->weekday = v;
        return true;
    case 'B':
    case 'b':
    case 'h':
        if (refuses(mod, "EO")) return false;
        v = matchName(in, DT_MONTHS, DT_MONTHS_ABBR, 12);
        if (v < 0) return false;
        p->month = v;
        return true;
    case 'C': {
        if (refuses(mod, "O") || !number(&v, 0, 99)) return false;
        // %C and %y combine in either order. For "1999" read by %C%y, %C stores 1900 and %y then
        // adds 99; with %y first, its two digits are kept here as the rest.
        int32_t rest = yearRead ? p->year % 100 : 0;
        p->year = v * 100 + rest;
        yearRead = true;
        return true;
    }
    case 'c':
        if (refuses(mod, "O")) return false;
        return sub("%x %X");
    case 'D':
        if (refuses(mod, "EO")) return false;
        return sub("%m/%d/%y");
    case 'x':
        if (refuses(mod, "O")) return false;
        return sub("%m/%d/%y");
    case 'd':
        if (refuses(mod, "E") || !number(&v, 1, 31)) return false;
        p->day = v;
        return true;
    case 'e':
        if (refuses(mod, "E")) return false;
        if (isSpace(*in)) ++in;
        if (!number(&v, 1, 31)) return false;
        p->day = v;
        return true;
    case 'F':
        if (refuses(mod, "EO")) return false;
        return sub("%Y-%m-%d");
    case 'G':
        if (*in) ++in;
        while (isDigit(*in)) ++in;
        return true;
    case 'g':
        return number(&v, 0, 99);
    case 'H':
    case 'k':
        if (refuses(mod, letter == 'H' ? "E" : "EO") || !number(&v, 0, 23)) return false;
        p->hour = v;
        return true;
    case 'I':
    case 'l':
        if (refuses(mod, letter == 'I' ? "E" : "EO") || !number(&v, 1, 12)) return false;
        // 12 is stored as 0 so that %p can simply add 12 for PM: 12 AM stays 0, 12 PM becomes 12
        // and 1 PM becomes 13.
        p->hour = v == 12 ? 0 : v;
        return true;
    case 'j':
        if (refuses(mod, "EO") || !number(&v, 1, 366)) return false;
        // Only yearday is set; month and day do not follow from it here.
        p->yearday = v - 1;
        return true;
    case 'L': {
        // a fraction of a second of any number of digits
        const char* next = refuses(mod, "E") ? nullptr : dtParseFraction(in, in + std::strlen(in), &v, &p->fraction);
        if (!next) return false;
        in = next;
        p->millisecond = v;
        return true;
    }
    case 'M':
        if (refuses(mod, "E") || !number(&v, 0, 59)) return false;
        p->minute = v;
        return true;
    case 'm':
        if (refuses(mod, "E") || !number(&v, 1, 12)) return false;
        p->month = v - 1;
        return true;
    case 'n':
    case 't':
        if (refuses(mod, "EO")) return false;
        while (isSpace(*in)) ++in;
        return true;
    case 'p': {
        if (refuses(mod, "EO")) return false;
        bool am = startsWithName(in, "AM") != 0, pm = !am && startsWithName(in, "PM") != 0;
        // The hour has to be read before %p, since %p adjusts the stored value. An hour above 11
        // is already on the 24-hour clock and is refused.
        if ((!am && !pm) || p->hour > 11) return false;
        in += 2;
        if (pm) p->hour += 12;
        return true;
    }
    case 'q':
        if (refuses(mod, "E") || !isDigit(*in) || *in < '1' || *in > '4') return false;
        // Quarter 3 gives month 6, which is July in the 0-based field, and the day becomes the
        // first of that month.
        p->month = 3 * (*in - '1');
        p->day = 1;
        ++in;
        return true;
    case 'R':
        if (refuses(mod, "EO")) return false;
        return sub("%H:%M");
    case 'r':
        if (refuses(mod, "EO")) return false;
        return sub("%I:%M:%S %p");
    case 'S':
        if (refuses(mod, "E") || !number(&v, 0, 61)) return false;
        p->second = v;
        return true;
    case 's': {
        const char* q = in;
        bool negative = false;
        if (*q == '+' || *q == '-') negative = *q++ == '-';
        if (!isDigit(*q)) return false;
        double x = 0;
        // At most ten digits are taken; an eleventh stays in the input for the rest of the pattern
        // to match.
        for (int32_t n = 0; n < POSIX_DIGITS_MAX && isDigit(*q); ++n) x = x * 10 + (*q++ - '0');
        in = q;
        return dtFromPosix(negative ? -x : x, 0, p) == 0;
    }
    case 'T':
        if (refuses(mod, "EO")) return false;
        return sub("%H:%M:%S");
    case 'X':
        if (refuses(mod, "O")) return false;
        return sub("%H:%M:%S");
    case 'U':
    case 'W':
        if (refuses(mod, "E")) return false;
        // Week numbers are checked for range and consumed, but not stored, so they do not
        // influence the date.
        return number(&v, 0, 53);
    case 'u':
        if (refuses(mod, "E") || *in < '1' || *in > '7') return false;
        // Here Sunday is 7, and the remainder turns it into the record's 0.
        p->weekday = (*in - '0') % 7;
        ++in;
        return true;
    case 'V':
        return number(&v, 0, 53);
    case 'v':
        if (refuses(mod, "EO")) return false;
        return sub("%e-%b-%Y");
    case 'w':
        if (refuses(mod, "E") || !number(&v, 0, 6)) return false;
        p->weekday = v;
        return true;
    case 'Y':
        if (refuses(mod, "O")) return false;
        if (!number(&v, 0, 9999)) {
            p->year = 0;
            return false;
        }
        p->year = v;
        return true;
    case 'y':
        if (!number(&v, 0, 99)) return false;
        // After %C or an earlier %y only the last two digits are replaced. Without one the pivot
        // decides: 68 gives 2068 and 69 gives 1969.
        if (yearRead)
            p->year = p->year - p->year % 100 + v;
        else
            p->year = v < PIVOT_2000 ? 2000 + v : 1900 + v;
        yearRead = true;
        return true;
    case 'Z':
        if (std::strncmp(in, "GMT", 3) == 0) {
            in += 3;
            p->dst = 0;
        }
        return true;
    case 'z':
        return zone();
    default:
        return false;
    }
}

Step Parser::run(const char* pattern, const char** cursor) {
    const char* pc = pattern;
    while (*pc) {
        // Whitespace in the pattern matches any amount in the input, even none. It is handled
        // before the end-of-input test, so trailing blanks in a pattern still count as matched.
        if (isSpace(*pc)) {
            while (isSpace(*in)) ++in;
            ++pc;
            continue;
        }
        const char* after = pc + 1;
        if (!*in) {
            // For "2024-03" against "%Y-%m-%d" the input ends at the second hyphen, offset 5; a
            // directive follows it, so the cursor moves to offset 6.
            if (cursor) *cursor = *after == '%' ? after : pc;
            return Step::Ended;
        }
        if (*pc != '%') {
            if (lower(*pc) != lower(*in)) return Step::Fail;
            ++in;
            pc = after;
            continue;
        }
        const char* d = after;
        char mod = 0;
        if (*d == 'E' || *d == 'O') {
            mod = *d++;
            if (*d == 'E' || *d == 'O') return Step::Fail;
        }
        if (!*d) return Step::Fail;
        if (!directive(*d, mod)) return Step::Fail;
        if (ended) {
            if (cursor) *cursor = pc;
            return Step::Ended;
        }
        pc = d + 1;
    }
    if (cursor) *cursor = pc;
    return Step::Done;
}

} // namespace

const char* dtParseNumber(const char* text, int32_t* out, int32_t low, int32_t high) {
    if (!text || !isDigit(*text)) return nullptr;
    const int32_t maxDigits = digitCount(high < 0 ? 0 : high);
    int64_t v = 0;
    int32_t n = 0;
    // Stops before a digit that cannot fit as well as at the digit limit. With high 31, "45"
    // yields 4 and leaves "5", because 40 is over 31; "39" is read whole and then refused. With
    // high 9999, "20240315" yields 2024 and leaves "0315" for the next directive.
    while (isDigit(*text) && v * 10 <= high && n < maxDigits) {
        v = v * 10 + (*text++ - '0');
        ++n;
    }
    if (v < low || v > high) return nullptr;
    *out = int32_t(v);
    return text;
}

const char* dtParseFraction(const char* text, const char* end, int32_t* ms, double* below) {
    constexpr int32_t MILLI_DIGITS = 3;
    constexpr int32_t BELOW_DIGITS = 15; // digits past the milliseconds that a double's seconds can show
    constexpr double POWERS[BELOW_DIGITS + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int32_t v = 0, k = 0;
    for (; k < MILLI_DIGITS && text < end && isDigit(*text); ++k) v = v * 10 + (*text++ - '0');
    if (k == 0) return nullptr;
    // Missing digits count as zeros on the right: "5" becomes 500 and "25" becomes 250.
    for (; k < MILLI_DIGITS; ++k) v *= 10;
    // Digits past the milliseconds gather in an integer, which at 15 digits still converts to a
    // double exactly. For "123456" rest is 456 and m is 3, so 456 / 1000 / 1000 gives 0.000456.
    // Further digits are consumed but have no effect.
    uint64_t rest = 0;
    int32_t m = 0;
    for (; text < end && isDigit(*text); ++text)
        if (m < BELOW_DIGITS) rest = rest * 10 + uint64_t(*text - '0'), ++m;
    *ms = v;
    *below = double(rest) / POWERS[m] / 1000.0;
    return text;
}

const char* dtStrptime(const char* input, const char* pattern, datetime_parts* p, const char** cursor) {
    if (!input || !pattern || !p) return nullptr;
    Parser parser{input, p};
    // run leaves the cursor alone when it fails, so a mismatch reports the start of the pattern.
    const char* stop = pattern;
    Step s = parser.run(pattern, &stop);
    if (cursor) *cursor = stop;
    if (s == Step::Fail) return nullptr;
    // A day past its month's last (30 February, 29 February 2023, 31 April) names no date.
    if (p->day > dtMonthLastDay(p->year, p->month)) return nullptr;
    // Input left over after the pattern is not an error; a caller that wants the whole text
    // matched must check that this points at the terminator.
    return parser.in;
}

const char* dtParseText(const char* input, const char* pattern, datetime_parts* p) {
    std::memset(p, 0, sizeof *p);
    // Days count from 1, so a pattern without a day, such as "%Y-%m", still yields a real date:
    // the first of the month. The cleared month is January.
    p->day = 1;
    return dtStrptime(input, pattern, p, nullptr);
}

const char* dtParseTextLen(const char* input, const char* pattern, datetime_parts* p, int64_t* length) {
    std::memset(p, 0, sizeof *p);
    p->day = 1;
    const char* cursor = pattern;
    const char* r = dtStrptime(input, pattern, p, &cursor);
    if (length) {
        *length = 0;
        if (r && cursor) {
            while (cursor > pattern && *cursor && isSpace(*cursor)) --cursor;
            int64_t n = int64_t(cursor - pattern), len = int64_t(std::strlen(pattern));
            *length = n < len ? n : len;
        }
    }
    return r;
}
