// Field patterns of letters: writing a DT scalar into a pattern, reading one from fixed positions,
// and delimited token patterns. Every read stays within its text.
#include "dates/dtfields.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/errortable.h"

namespace {

// Turns DT scalars, numbers whose decimal digits read YYYYMODDHHMISS, into text laid out by letter
// patterns and back. dtFindPatternFields looks up the offset of each field; dtFillPattern and
// dtReadPatternFields then work at those offsets and pass over a field marked -1. The other route
// needs no fixed offsets: dtTokenPatternCompile splits a pattern into fields and delimiters, and
// dtTokenPatternParse cuts a text at those delimiters. Both routes share the name table,
// readNumber and the two-digit-year pivot, and no state is kept between calls.
struct FieldName {
    DtField field;
    const char* name;
};
constexpr FieldName PATTERN_FIELDS[] = {
    {DT_FIELD_YYYY, "YYYY"}, {DT_FIELD_YR, "YR"}, {DT_FIELD_QQ, "QQ"}, {DT_FIELD_MO, "MO"},
    {DT_FIELD_DD, "DD"},     {DT_FIELD_HH, "HH"}, {DT_FIELD_MI, "MI"}, {DT_FIELD_SS, "SS"},
};
constexpr double YR_PIVOT = 38; // two-digit years below it are 20xx, the others 19xx

bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number at the start of the n characters at s, stopping at the first character that
// does not belong to one; 0 when there is none.
double readNumber(const char* s, size_t n) {
    size_t i = 0;
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    double v = 0;
    while (i < n && isDigit(s[i])) v = v * 10 + (s[i++] - '0');
    if (i < n && s[i] == '.') {
        double scale = 0.1;
        for (++i; i < n && isDigit(s[i]); ++i, scale /= 10) v += (s[i] - '0') * scale;
    }
    return negative ? -v : v;
}

// The field of width w at position pos of a text of length len: absent (0) past the end.
double fieldAt(const char* text, size_t len, int32_t pos, size_t w) {
    if (pos < 0 || size_t(pos) >= len) return 0;
    size_t avail = len - size_t(pos);
    // The width cap separates fields that adjoin: in "20240315" the year at 0 takes 4 characters
    // and gives 2024. A field cut short by the end of the text is read from what remains.
    return readNumber(text + pos, avail < w ? avail : w);
}

// Copies the first w characters of the formatted value into the text at pos.
void put(char* text, int32_t pos, size_t w, const char* value) {
    if (pos < 0) return;
    size_t n = std::strlen(value);
    // No terminator is copied, so the text after the field stays in place. The length of text is
    // not known here: pos must come from a search of the same pattern, with w no longer than the
    // name found there.
    std::memcpy(text + pos, value, n < w ? n : w);
}

} // namespace

void dtFindPatternFields(const char* pattern, int32_t fields[DT_FIELD_COUNT]) {
    for (const FieldName& f : PATTERN_FIELDS) {
        const char* at = std::strstr(pattern, f.name);
        fields[f.field] = at ? int32_t(at - pattern) : -1;
    }
    if (fields[DT_FIELD_YYYY] >= 0) fields[DT_FIELD_YR] = -1;
}

void dtFillPattern(char* text, double v, const int32_t fields[DT_FIELD_COUNT]) {
    char t[64];
    // 20240315093000 / 1e10 rounds down to 2024; the remainder 315093000 / 1e8 rounds down to
    // month 3.
    const double year = std::floor(v / 1e10);
    const double month = std::floor(std::fmod(v, 1e10) / 1e8);
    std::snprintf(t, sizeof t, "%04.0lf", year);
    put(text, fields[DT_FIELD_YYYY], 4, t);
    if (std::strlen(t) >= 4) put(text, fields[DT_FIELD_YR], 2, t + 2);
    // Month 0 belongs to no quarter and shows as Q?; otherwise the division rounds up, so month 3
    // gives Q1 and month 4 gives Q2.
    if (month == 0)
        std::snprintf(t, sizeof t, "Q?");
    else
        std::snprintf(t, sizeof t, "Q%1.0lf", std::ceil(month / 3));
    put(text, fields[DT_FIELD_QQ], 2, t);
    const struct {
        DtField field;
        double value;
    } two[] = {
        {DT_FIELD_MO, month},
        {DT_FIELD_DD, std::floor(std::fmod(v, 1e8) / 1e6)},
        {DT_FIELD_HH, std::floor(std::fmod(v, 1e6) / 1e4)},
        {DT_FIELD_MI, std::floor(std::fmod(v, 1e4) / 100)},
        {DT_FIELD_SS, std::fmod(v, 100)}, // keeps its fraction; the format rounds it
    };
    for (const auto& f : two) {
        std::snprintf(t, sizeof t, "%02.0lf", f.value);
        put(text, fields[f.field], 2, t);
    }
}

double dtReadPatternFields(const char* text, const int32_t fields[DT_FIELD_COUNT]) {
    const size_t len = std::strlen(text);
    double year = 0;
    if (fields[DT_FIELD_YYYY] >= 0) {
        year = fieldAt(text, len, fields[DT_FIELD_YYYY], 4);
    } else if (fields[DT_FIELD_YR] >= 0) {
        year = fieldAt(text, len, fields[DT_FIELD_YR], 2);
        // 37 becomes 2037 and 38 becomes 1938.
        year += year < YR_PIVOT ? 2000 : 1900;
    }
    double month = fieldAt(text, len, fields[DT_FIELD_MO], 2);
    double day = fieldAt(text, len, fields[DT_FIELD_DD], 2);
    const int32_t q = fields[DT_FIELD_QQ];
    // A quarter field overrides DD, and MO too when its digit is 1 to 4: "2024Q3" read by YYYYQQ
    // gives month 3 * 2 + 1 = 7 and day 1, so 20240701000000.
    if (q >= 0) {
        day = 1;
        if (size_t(q) + 1 < len) {
            char c = text[q + 1];
            if (c >= '1' && c <= '4') month = 3 * (c - '1') + 1;
        }
    }
    const double hour = fieldAt(text, len, fields[DT_FIELD_HH], 2);
    const double minute = fieldAt(text, len, fields[DT_FIELD_MI], 2);
    const double second = fieldAt(text, len, fields[DT_FIELD_SS], 2);
    return year * 1e10 + month * 1e8 + day * 1e6 + hour * 1e4 + minute * 100 + second;
}

int32_t dtTokenPatternCompile(const char* pattern, DtTokenPattern* out) {
    out->count = 0;
    const char* p = pattern;
    while (*p) {
        int32_t field = -1;
        size_t n = 0;
        for (const FieldName& f : PATTERN_FIELDS) {
            if (f.field == DT_FIELD_QQ) continue;
            size_t k = std::strlen(f.name);
            bool same = true;
            for (size_t i = 0; i < k && same; ++i) {
                char c = p[i];
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
                // The pattern's terminator differs from every letter of a name, so the comparison
                // stops there and reads no further.
                same = c == f.name[i];
            }
            if (same) {
                field = f.field;
                n = k;
                break;
            }
        }
        if (field < 0) return ERR_INVALID_FORMAT_195;
        if (out->count == DT_TOKENS_MAX) return ERR_INVALID_FORMAT;
        p += n;
        char delimiter = 0;
        if (*p) {
            if (isAlnum(*p)) return ERR_INVALID_FORMAT;
            delimiter = *p++;
        }
        out->field[out->count] = field;
        out->delimiter[out->count] = delimiter;
        ++out->count;
    }
    return 0;
}

double dtTokenPatternParse(const char* text, const DtTokenPattern* tokens, int32_t count) {
    double value[DT_FIELD_COUNT] = {};
    const size_t len = std::strlen(text);
    size_t pos = 0;
    for (int32_t k = 0; k < count; ++k) {
        const bool last = k == count - 1 || tokens->delimiter[k] == 0;
        size_t end = len;
        if (!last) {
            const char* d = std::strchr(text + pos, tokens->delimiter[k]);
            if (!d) return -1;
            end = size_t(d - text);
        }
        const size_t n = end - pos;
        const int32_t field = tokens->field[k];
        // Years need their exact width, but other fields may be shorter or empty: two delimiters
        // in a row give a field of 0.
        const bool fits = field == DT_FIELD_YYYY ? n == 4 : field == DT_FIELD_YR ? n == 2 : n <= 2;
        if (!fits) return -1;
        double v = readNumber(text + pos, n);
        if (field == DT_FIELD_YR) {
            v += v < YR_PIVOT ? 2000 : 1900;
            // A two-digit year is stored as the full year, so the sum below needs just one year
            // slot.
            value[DT_FIELD_YYYY] = v;
        } else {
            value[field] = v;
        }
        if (last) break;
        // The delimiter was found before the terminator, so pos is at most len and the next search
        // starts inside the string.
        pos = end + 1;
    }
    return value[DT_FIELD_YYYY] * 1e10 + value[DT_FIELD_MO] * 1e8 + value[DT_FIELD_DD] * 1e6 +
           value[DT_FIELD_HH] * 1e4 + value[DT_FIELD_MI] * 100 + value[DT_FIELD_SS];
}
