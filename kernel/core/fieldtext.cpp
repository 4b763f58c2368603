// Special-value texts, zero signs and one-conversion specifications of the runtime-printf
// writers. Every text goes into a caller's buffer with its size; nothing here can overrun it.
#include "core/fieldtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "values/dblclassify.h"
#include "state/workspace.h"

namespace {
constexpr int32_t MISSING_TEXT_MAX = 8;
const char* const SPEC_FLAGS = "-+ #0";
const char* const SPEC_CONVERSIONS = "feEgGs";
} // namespace

namespace {

constexpr size_t DIRECT_DIGITS = 2048; // a finite double at the largest precision of a field fits

// The parts of a "%<flags>*.*<conv>" number format.
struct DirectFormat {
    bool left = false, plus = false, space = false, zero = false;
    char conv = 0;
};

// False for a format of another shape or with '#', which the printf conversion keeps.
bool readDirectFormat(const char* f, DirectFormat* d) {
    if (*f++ != '%') return false;
    for (;; ++f) {
        if (*f == '-') d->left = true;
        else if (*f == '+') d->plus = true;
        else if (*f == ' ') d->space = true;
        else if (*f == '0') d->zero = true;
        else break;
    }
    if (f[0] != '*' || f[1] != '.' || f[2] != '*') return false;
    d->conv = f[3];
    return f[4] == '\0' && std::strchr("feEgG", d->conv) && d->conv != '\0';
}

} // namespace

bool fieldPrintNumberDirect(char* buf, uint64_t size, const char* numberFormat, int32_t width, int32_t prec, double x) {
    DirectFormat d;
    if (size == 0 || !std::isfinite(x) || prec < 0 || !readDirectFormat(numberFormat, &d)) return false;
    char digits[DIRECT_DIGITS];
    const char lower = char(d.conv | 0x20);
    const std::chars_format form = lower == 'f' ? std::chars_format::fixed
                                   : lower == 'e' ? std::chars_format::scientific
                                                  : std::chars_format::general;
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, x, form, prec);
    if (ec != std::errc()) return false;
    if (d.conv != lower)
        for (char* p = digits; p < end; ++p) *p = *p == 'e' ? 'E' : *p;
    const char* body = digits;
    char sign = 0;
    if (*body == '-') sign = *body++;
    else if (d.plus) sign = '+';
    else if (d.space) sign = ' ';
    const int64_t bodyLength = end - body, length = bodyLength + (sign ? 1 : 0);
    const int64_t pad = width > length ? width - length : 0;
    uint64_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < size) buf[n++] = c;
    };
    if (!d.left && !d.zero)
        for (int64_t i = 0; i < pad; ++i) put(' ');
    if (sign) put(sign);
    if (!d.left && d.zero)
        for (int64_t i = 0; i < pad; ++i) put('0');
    for (const char* p = body; p < end; ++p) put(*p);
    if (d.left)
        for (int64_t i = 0; i < pad; ++i) put(' ');
    buf[n] = '\0';
    return true;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void fieldPrintText(char* buf, uint64_t size, const char* textFormat, int32_t width, const char* text) {
    if (size == 0) return;
    if (std::snprintf(buf, size, textFormat, width, text) < 0) buf[0] = '\0';
}

void fieldPrintNumber(char* buf, uint64_t size, const char* numberFormat, int32_t width, int32_t prec, double x) {
    if (size == 0) return;
    if (fieldPrintNumberDirect(buf, size, numberFormat, width, prec, x)) return;
    if (std::snprintf(buf, size, numberFormat, width, prec, x) < 0) buf[0] = '\0';
}
#pragma GCC diagnostic pop

int32_t specialValueText(Workspace* ws, double x, double* number, char* buf, uint64_t size, int32_t width,
                         const char* textFormat) {
    int32_t cls = dblClassify(&x);
    const char* text;
    switch (cls) {
    case DBL_CLASS_ZERO: *number = 0.0; return 0;
    case DBL_CLASS_NORMAL:
    case -DBL_CLASS_NORMAL: *number = x; return 0;
    case DBL_CLASS_INF: text = "+INF"; break;
    case -DBL_CLASS_INF: text = "-INF"; break;
    case DBL_CLASS_OTHER_NAN: text = "+NAN"; break;
    case -DBL_CLASS_OTHER_NAN: text = "-NAN"; break;
    case DBL_CLASS_SUBNORMAL: text = "+DEN"; break;
    case -DBL_CLASS_SUBNORMAL: text = "-DEN"; break;
    default: {
        char m[MISSING_TEXT_MAX + 1] = {};
        std::memcpy(m, ws->missingPrint, strnlen(ws->missingPrint, MISSING_TEXT_MAX));
        fieldPrintText(buf, size, textFormat, width, m);
        return 1;
    }
    }
    fieldPrintText(buf, size, textFormat, width, text);
    return 1;
}

int32_t missingValueText(Workspace* ws, double x, char* buf, uint64_t size, int32_t width, const char* textFormat) {
    if (dblClassify(&x) != DBL_CLASS_QNAN) return 0;
    char m[MISSING_TEXT_MAX + 1] = {};
    std::memcpy(m, ws->missingPrint, strnlen(ws->missingPrint, MISSING_TEXT_MAX));
    fieldPrintText(buf, size, textFormat, width, m);
    return 1;
}

void blankZeroSign(char* text, char c) {
    char* sign = nullptr;
    bool digit = false;
    for (char* p = text; *p; ++p) {
        if (*p >= '1' && *p <= '9') return;
        if (*p == '0') digit = true;
        else if ((*p == '+' || *p == '-') && !sign && !digit) sign = p;
        else if (*p == 'e' || *p == 'E') break; // the exponent of a zero says nothing of its sign
    }
    if (sign) *sign = c;
}

int32_t parseFormatSpec(const char* spec, FormatSpec* out) {
    std::memset(out, 0, sizeof *out);
    const char* pct = nullptr;
    for (const char* p = spec; *p; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        pct = p;
        break;
    }
    const char* prefixEnd;
    const char* parse;
    if (pct) {
        prefixEnd = pct;
        parse = pct + 1;
    } else {
        const char* conv = std::strpbrk(spec, SPEC_CONVERSIONS);
        if (!conv) return 1;
        const char* b = conv;
        if (b > spec && b[-1] == 'l') {
            if (*conv == 's') return 1; // "ls" is refused as in the '%' form
            --b;
        }
        if (b - spec >= 3 && b[-1] == '*' && b[-2] == '.' && b[-3] == '*') b -= 3;
        else if (b > spec && b[-1] == '*') --b;
        bool seen[5] = {};
        while (b > spec) {
            const char* f = std::strchr(SPEC_FLAGS, b[-1]);
            if (!f || !b[-1]) break;
            int32_t k = int32_t(f - SPEC_FLAGS);
            if (k == 2) k = 1; // '+' and blank share one place
            if (seen[k]) break;
            seen[k] = true;
            --b;
        }
        prefixEnd = b;
        parse = b;
    }
    char flags[8] = {};
    int32_t nf = 0;
    while (*parse && std::strchr(SPEC_FLAGS, *parse)) {
        if (nf < 5) flags[nf++] = *parse;
        ++parse;
    }
    if (parse[0] == '*' && parse[1] == '.' && parse[2] == '*') parse += 3;
    else if (parse[0] == '*') parse += 1;
    if (*parse == 'l') {
        if (parse[1] == 's') return 1;
        ++parse;
    }
    if (!*parse || !std::strchr(SPEC_CONVERSIONS, *parse)) return 1;
    char conv = *parse;
    size_t plen = size_t(prefixEnd - spec);
    if (plen >= sizeof out->prefix) plen = sizeof out->prefix - 1;
    std::memcpy(out->prefix, spec, plen);
    const size_t slen = strnlen(parse + 1, sizeof out->suffix - 1);
    std::memcpy(out->suffix, parse + 1, slen); // cut at the area's end; the memset ended it
    const size_t fl = size_t(nf);
    out->numberFormat[0] = out->textFormat[0] = '%';
    std::memcpy(out->numberFormat + 1, flags, fl);
    std::memcpy(out->numberFormat + 1 + fl, "*.*", 3);
    out->numberFormat[4 + fl] = conv;
    std::memcpy(out->textFormat + 1, flags, fl);
    std::memcpy(out->textFormat + 1 + fl, "*s", 2);
    out->numeric = conv != 's';
    out->left = std::strchr(flags, '-') != nullptr;
    return 0;
}
