// Special-value texts, zero signs and one-conversion specifications of the runtime-printf
// writers. Every text goes into a caller's buffer with its size; nothing here can overrun it.
#include "core/fieldtext.h"

#include <cstdio>
#include <cstring>

#include "values/dblclassify.h"
#include "state/workspace.h"

namespace {
constexpr int32_t MISSING_TEXT_MAX = 8;
const char* const SPEC_FLAGS = "-+ #0";
const char* const SPEC_CONVERSIONS = "feEgGs";
} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void fieldPrintText(char* buf, uint64_t size, const char* textFormat, int32_t width, const char* text) {
    if (size == 0) return;
    if (std::snprintf(buf, size, textFormat, width, text) < 0) buf[0] = '\0';
}

void fieldPrintNumber(char* buf, uint64_t size, const char* numberFormat, int32_t width, int32_t prec, double x) {
    if (size == 0) return;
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
    std::snprintf(out->suffix, sizeof out->suffix, "%s", parse + 1);
    std::snprintf(out->numberFormat, sizeof out->numberFormat, "%%%s*.*%c", flags, conv);
    std::snprintf(out->textFormat, sizeof out->textFormat, "%%%s*s", flags);
    out->numeric = conv != 's';
    out->left = std::strchr(flags, '-') != nullptr;
    return 0;
}
