// The loader's date shape and the parse of a cell that has it. Not the reader (delimtext/).
#include "files/delimited/delimdates.h"

#include <cstring>

#include "dates/dtcalendar.h"
#include "dates/dtformat.h"
#include "delimtext/delimread.h"

namespace {

constexpr uint64_t DATE_CELL_MAX = 255; // longest cell parsed here; a longer one is left to the loader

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

} // namespace

bool delimDateFormatOf(const std::string& pattern, DelimDateFormat* out) {
    out->pattern = pattern;
    out->parts.clear();
    out->known = false;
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
            case 'L': digits(&parts, 1, 3); break;
            case 'q': parts.push_back({Part::Quarter}); break;
            case 'B': case 'b': parts.push_back({Part::Letters}); break;
            case 'p': parts.push_back({Part::Meridiem}); break;
            case 'z': parts.push_back({Part::Zone}); break;
            default: return false;
            }
        }
    }
    out->known = true;
    return true;
}

bool delimDateCell(const void* format, const char* p, uint64_t n, double* x) {
    const auto* f = static_cast<const DelimDateFormat*>(format);
    double number;
    if (!f->known || n > DATE_CELL_MAX || !matches(f->parts, 0, p, p + n) || delimNumber(p, n, &number)) return false;
    char cell[DATE_CELL_MAX + 1];
    std::memcpy(cell, p, n);
    cell[n] = '\0';
    datetime_parts parts;
    int64_t length = 0;
    const char* rest = dtParseTextLen(cell, f->pattern.c_str(), &parts, &length);
    if (!rest || *rest) return false;
    *x = dtToPosix(&parts, 0) - 60.0 * parts.zoneMinutes; // the instant the text names
    return true;
}
