// The loader's date shape and the parse of a cell that has it. Not the reader (delimtext/).
#include "files/delimited/delimdates.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "dates/dtcalendar.h"
#include "dates/dtformat.h"
#include "delimtext/delimread.h"

namespace {

constexpr uint64_t DATE_CELL_MAX = 255; // longest cell parsed here; a longer one is left to the loader
constexpr uint8_t FRACTION_DIGITS_MAX = 255; // a fraction of a second has any number of digits

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Characters a format may hold outside its fields: they stand for themselves in the shape.
bool isPlainMark(char c) { return isLetter(c) || isDigit(c) || std::strchr("-/:,_", c) != nullptr; }

using Part = DelimDatePart;

void digits(std::vector<Part>* parts, uint8_t least, uint8_t most) {
    parts->push_back({Part::Digits, 0, least, most});
}

// Whether [p, e) from part k on has the shape.
bool matches(const std::vector<Part>& parts, size_t k, const char* p, const char* e) {
    if (k == parts.size()) return p == e;
    const Part& part = parts[k];
    switch (part.kind) {
    case Part::Literal:
        return p < e && lower(*p) == lower(part.ch) && matches(parts, k + 1, p + 1, e);
    case Part::Blank:
        return p < e && (*p == ' ' || *p == '\t') && matches(parts, k + 1, p + 1, e);
    case Part::Quarter:
        return p < e && *p >= '1' && *p <= '4' && matches(parts, k + 1, p + 1, e);
    case Part::Meridiem:
        return e - p >= 2 && std::strchr("AaPp", p[0]) && (p[1] == 'M' || p[1] == 'm') &&
               matches(parts, k + 1, p + 2, e);
    case Part::Digits: {
        int n = 0;
        while (n < part.most && p + n < e && isDigit(p[n])) ++n;
        for (; n >= part.least; --n)
            if (matches(parts, k + 1, p + n, e)) return true;
        return false;
    }
    case Part::Letters: {
        int64_t n = 0;
        while (p + n < e && isLetter(p[n])) ++n;
        for (; n >= 1; --n)
            if (matches(parts, k + 1, p + n, e)) return true;
        return false;
    }
    case Part::Zone: { // Z, or a sign, two digits, an optional colon, up to four digits
        if (p < e && *p == 'Z' && matches(parts, k + 1, p + 1, e)) return true;
        if (e - p < 3 || (*p != '-' && *p != '+') || !isDigit(p[1]) || !isDigit(p[2])) return false;
        for (const char* s : {p + 3, p + 4}) {
            if (s == p + 4 && (s > e || s[-1] != ':')) break;
            int n = 0;
            while (n < 4 && s + n < e && isDigit(s[n])) ++n;
            for (; n >= 0; --n)
                if (matches(parts, k + 1, s + n, e)) return true;
        }
        return false;
    }
    }
    return false;
}

// The last cell a thread parsed and its result: a column's dates repeat, row after row.
struct LastCell {
    uint64_t serial = 0; // the format's; 0 before any
    uint64_t n = 0;
    char text[DATE_CELL_MAX];
    bool ok = false;
    double x = 0;
};
thread_local LastCell lastCell;

std::atomic<uint64_t> formatSerials{0};

// Two digits at p, or -1.
int twoDigits(const char* p) { return isDigit(p[0]) && isDigit(p[1]) ? (p[0] - '0') * 10 + (p[1] - '0') : -1; }

// A cell of the format's fixed layout with every field in range into *x as the parser and the
// conversion would give it; false for any other cell, which the parser then reads.
bool layoutCell(const DelimDateFormat* f, const char* p, uint64_t n, double* x) {
    if (f->layout.empty()) return false;
    const char* e = p + n;
    datetime_parts parts{};
    int32_t* fields[] = {&parts.year, &parts.month, &parts.day, &parts.hour, &parts.minute, &parts.second};
    constexpr int32_t LOW[] = {0, 1, 1, 0, 0, 0}, HIGH[] = {9999, 12, 31, 23, 59, 59};
    for (const DelimDateStep& step : f->layout) {
        if (step.kind == DelimDateStep::Mark) {
            if (p == e || *p != step.ch) return false;
            ++p;
            continue;
        }
        int v;
        if (step.kind == DelimDateStep::Year) {
            if (e - p < 4) return false;
            const int hi = twoDigits(p), lo = twoDigits(p + 2);
            if (hi < 0 || lo < 0) return false;
            v = hi * 100 + lo;
            p += 4;
        } else {
            if (e - p < 2 || (v = twoDigits(p)) < 0) return false;
            p += 2;
        }
        if (v < LOW[step.kind] || v > HIGH[step.kind]) return false;
        *fields[step.kind] = v;
    }
    --parts.month;
    if (f->layoutMilliseconds && !(p = dtParseFraction(p, e, &parts.millisecond, &parts.fraction))) return false;
    int32_t zone = 0;
    if (f->layoutZone) {
        if (p < e && *p == 'Z') {
            ++p;
        } else {
            if (e - p < 3 || (*p != '+' && *p != '-')) return false;
            const int32_t sign = *p == '-' ? -1 : 1;
            const int hours = twoDigits(p + 1);
            if (hours < 0) return false;
            p += 3;
            int minutes = 0;
            if (p < e) {
                if (*p == ':') ++p;
                if (e - p != 2 || (minutes = twoDigits(p)) < 0 || minutes >= 60) return false;
                p += 2;
            }
            zone = sign * (hours * 60 + minutes);
        }
    }
    double seconds;
    if (p != e || !dtToPosixPlain(&parts, &seconds)) return false;
    *x = seconds - 60.0 * zone;
    return true;
}

// The fixed layout of a pattern, or none (see DelimDateFormat).
void layoutOf(const std::string& pattern, DelimDateFormat* out) {
    std::vector<DelimDateStep>& steps = out->layout;
    using Step = DelimDateStep;
    bool fields = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (out->layoutMilliseconds && !(c == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'z')) break;
        if (c != '%') {
            if (!std::strchr("-/:T. ", c)) break;
            steps.push_back({Step::Mark, c});
            continue;
        }
        if (++i == pattern.size()) break;
        const char d = pattern[i];
        const char* const FIELDS = "YmdHMS";
        if (const char* k = std::strchr(FIELDS, d); k && d) {
            steps.push_back({Step::Kind(k - FIELDS)});
            fields = true;
        } else if (d == 'F') {
            steps.insert(steps.end(), {{Step::Year}, {Step::Mark, '-'}, {Step::Month}, {Step::Mark, '-'}, {Step::Day}});
            fields = true;
        } else if (d == 'L') {
            out->layoutMilliseconds = true;
        } else if (d == 'z' && i + 1 == pattern.size()) {
            out->layoutZone = true;
            return fields ? void() : steps.clear();
        } else {
            break;
        }
        if (i + 1 == pattern.size()) return fields ? void() : steps.clear();
    }
    steps.clear();
    out->layoutMilliseconds = out->layoutZone = false;
}

// Whether every cell of the layout steps is no number: it holds a / : or T, or a - after a field
// (a number's minus only starts it, or follows an exponent's e), or a blank between fields (a
// number's blanks only stand around it).
bool layoutIsNoNumber(const std::vector<DelimDateStep>& steps) {
    using Step = DelimDateStep;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind != Step::Mark) continue;
        const auto isField = [](const Step& s) { return s.kind != Step::Mark; };
        const bool before = std::any_of(steps.begin(), steps.begin() + int64_t(i), isField);
        const bool after = std::any_of(steps.begin() + int64_t(i) + 1, steps.end(), isField);
        const char c = steps[i].ch;
        if (c == '/' || c == ':' || c == 'T' || (c == '-' && before) || (c == ' ' && before && after)) return true;
    }
    return false;
}

bool parseCell(const DelimDateFormat* f, const char* p, uint64_t n, double* x) {
    if (!f->known || n > DATE_CELL_MAX) return false;
    if (f->layoutNoNumber && layoutCell(f, p, n, x)) return true;
    double number;
    if (delimNumber(p, n, &number)) return false;
    if (!f->layoutNoNumber && layoutCell(f, p, n, x)) return true;
    if (!matches(f->parts, 0, p, p + n)) return false;
    char cell[DATE_CELL_MAX + 1];
    std::memcpy(cell, p, n);
    cell[n] = '\0';
    datetime_parts parts;
    int64_t length = 0;
    const char* rest = dtParseTextLen(cell, f->pattern.c_str(), &parts, &length);
    if (!rest || *rest) return false;
    double seconds;
    if (!dtToPosixPlain(&parts, &seconds)) seconds = dtToPosix(&parts, 0);
    *x = seconds - 60.0 * parts.zoneMinutes; // the instant the text names
    return true;
}

} // namespace

bool delimDateFormatOf(const std::string& pattern, DelimDateFormat* out) {
    out->pattern = pattern;
    out->parts.clear();
    out->known = false;
    out->layout.clear();
    out->layoutMilliseconds = out->layoutZone = out->layoutNoNumber = false;
    out->serial = ++formatSerials;
    std::vector<Part>& parts = out->parts;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == ' ') {
            parts.push_back({Part::Blank});
        } else if (c == '.') {
            parts.push_back({Part::Literal, '.'});
        } else if (c != '%') {
            if (!isPlainMark(c)) return false;
            parts.push_back({Part::Literal, c});
        } else {
            if (++i == pattern.size()) return false;
            switch (pattern[i]) {
            case 'F':
                digits(&parts, 4, 4);
                parts.push_back({Part::Literal, '-'});
                digits(&parts, 1, 2);
                parts.push_back({Part::Literal, '-'});
                digits(&parts, 1, 2);
                break;
            case 'Y': digits(&parts, 4, 4); break;
            case 'y': digits(&parts, 2, 2); break;
            case 'm': case 'd': case 'H': case 'I': case 'M': case 'S': digits(&parts, 1, 2); break;
            case 'L': digits(&parts, 1, FRACTION_DIGITS_MAX); break;
            case 'q': parts.push_back({Part::Quarter}); break;
            case 'B': case 'b': parts.push_back({Part::Letters}); break;
            case 'p': parts.push_back({Part::Meridiem}); break;
            case 'z': parts.push_back({Part::Zone}); break;
            default: return false;
            }
        }
    }
    out->known = true;
    layoutOf(pattern, out);
    out->layoutNoNumber = layoutIsNoNumber(out->layout);
    return true;
}

bool delimDateCell(const void* format, const char* p, uint64_t n, double* x) {
    const auto* f = static_cast<const DelimDateFormat*>(format);
    LastCell& last = lastCell;
    if (last.serial == f->serial && last.n == n && std::memcmp(last.text, p, n) == 0) {
        if (last.ok) *x = last.x;
        return last.ok;
    }
    const bool ok = parseCell(f, p, n, x);
    if (n <= DATE_CELL_MAX) {
        last.serial = f->serial;
        last.n = n;
        std::memcpy(last.text, p, n);
        last.ok = ok;
        if (ok) last.x = *x;
    }
    return ok;
}
