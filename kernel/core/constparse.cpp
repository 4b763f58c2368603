// Constants written outside expressions and the comment skippers they share.
// Not the expression translator's number writer (that one writes code words).
#include "core/constparse.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/valuecell.h"
#include "state/workspace.h"

namespace {

// Turns constant text into doubles by moving a pointer through it: a reader returns the place
// after what it took, or null when the text is malformed. parseConstant handles signs, pairs and
// imaginary parts and calls readValue for each number, which picks the quoted, radix, bit-pattern
// or plain reader by the first characters. The comment skippers share one loop and differ in
// whether white space and commas go too.
bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Skips what a comment opener at p starts; returns p when no comment starts there.
const char* skipOneComment(const char* p) {
    if (p[0] == '/' && p[1] == '*') {
        int32_t depth = 1;
        p += 2;
        while (*p && depth > 0) {
            if (p[0] == '/' && p[1] == '*') {
                if (depth < CONST_COMMENT_DEPTH_MAX) ++depth;
                p += 2;
            } else if (p[0] == '*' && p[1] == '/') {
                --depth;
                p += 2;
            } else {
                ++p;
            }
        }
        return p; // an open comment runs to the end
    }
    if (p[0] == '@') {
        // This kind does not nest: the next `@` closes it, and without one the rest of the text is
        // comment.
        const char* q = strchr(p + 1, '@');
        return q ? q + 1 : p + strlen(p);
    }
    return p;
}

// Starts over after every skip, since a comment may follow white space and the reverse; it ends
// where nothing more can be skipped.
const char* skipComments(const char* p, bool white, bool commas) {
    for (;;) {
        const char* q = skipOneComment(p);
        if (q != p) {
            p = q;
            continue;
        }
        if (white && isWhite(*p)) {
            ++p;
            continue;
        }
        if (commas && *p == ',') {
            ++p;
            continue;
        }
        return p;
    }
}

bool isHex(char c) { return std::isxdigit((unsigned char)c) != 0; }
// Needs a character that isHex accepted: `C` becomes `c`, 2 past `a`, so 12.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    return (std::tolower((unsigned char)c) - 'a') + 10;
}

// Folded to lower case, as isImagChar does with its character, so a unit set as `J` matches `j`
// too.
char imagChar(const Workspace* ws) {
    char c = ws ? ws->complexChar : 0;
    return c ? char(std::tolower((unsigned char)c)) : 'i';
}

bool isImagChar(const Workspace* ws, char c) {
    return c && char(std::tolower((unsigned char)c)) == imagChar(ws);
}

// A double quote: up to 8 characters stored in the bytes of a double.
const char* readCharConstant(const char* p, double* out) {
    // Unfilled bytes stay zero: `"AB"` gives 65, 66 and six zeros.
    unsigned char bytes[CONST_CHAR_MAX] = {};
    int32_t n = 0;
    ++p;
    for (;;) {
        if (*p == 0) return nullptr;
        if (*p == '"') break;
        if (n == CONST_CHAR_MAX) return nullptr; // a ninth character
        int32_t c;
        // An escape fills one byte, however many characters it is written with.
        if (*p == '\\') c = readEscapeChar(&p);
        else c = (unsigned char)*p++;
        bytes[n++] = (unsigned char)c;
    }
    std::memcpy(out, bytes, sizeof bytes);
    return p + 1;
}

// 0x and 0b: digits as an unsigned 32-bit number (a larger number saturates).
const char* readRadix(const char* p, int base, double* out) {
    uint64_t v = 0;
    const char* start = p;
    while (base == 16 ? isHex(*p) : (*p == '0' || *p == '1')) {
        v = v * uint64_t(base) + uint64_t(hexValue(*p));
        // Pinned at 2^32, the value cannot overflow 64 bits however many digits follow;
        // 0x1FFFFFFFF ends as 4294967295.
        if (v > 0xffffffffull) v = 0xffffffffull + 1; // keeps growing saturated
        ++p;
    }
    if (p == start) return nullptr;
    *out = double(v > 0xffffffffull ? 0xffffffffull : v);
    return p;
}

const char* readValue(const Workspace* ws, const char* p, double* out) {
    if (*p == '"') return readCharConstant(p, out);
    // The prefixes must be tested before the plain reader, which would take the 0 of `0x10` as the
    // whole number and stop at the `x`.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return readRadix(p + 2, 16, out);
    if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B')) return readRadix(p + 2, 2, out);
    if (p[0] == '0' && (p[1] == 'v' || p[1] == 'V')) {
        const char* end;
        *out = parseHexDoubleBits(p + 2, &end);
        return end;
    }
    return parseNumberWord(ws, p, out);
}

} // namespace

const char* skipBlanksAndComments(const char* text) { return skipComments(text, true, true); }
const char* skipWhiteAndComments(const char* text) { return skipComments(text, true, false); }
const char* skipCommentsOnly(const char* text) { return skipComments(text, false, false); }

// Expects *cursor on the backslash and moves it past the escape.
int32_t readEscapeChar(const char** cursor) {
    const char* p = *cursor + 1; // after the backslash
    int32_t c = (unsigned char)*p;
    // The cursor stays on the NUL, so the caller's loop still sees the end of the text.
    if (c == 0) {
        *cursor = p;
        return '\\';
    }
    if (std::isdigit(c)) {
        // Up to three decimal digits, not octal: `\65` is 65, `\300` wraps to 44, and in `\0651`
        // the last 1 is an ordinary character.
        int32_t v = 0, n = 0;
        while (n < 3 && std::isdigit((unsigned char)*p)) {
            v = v * 10 + (*p - '0');
            ++p;
            ++n;
        }
        *cursor = p;
        return v % 256;
    }
    *cursor = p + 1;
    switch (c) {
    case 'b': case 'B': return 8;
    case 'e': case 'E': return 27;
    case 'f': case 'F': return 12;
    case 'g': case 'G': return 7;
    case 'l': case 'L': case 'n': case 'N': return 10;
    case 'r': case 'R': return 13;
    case 't': case 'T': return 9;
    default: return c; // `"`, `\` and any other character stand for themselves
    }
}

// Reads the bit pattern of a double, highest digit first: 3FF0000000000000 is 1.0. A seventeenth
// digit is left at *end.
double parseHexDoubleBits(const char* text, const char** end) {
    constexpr int32_t maxDigits = 16;
    uint64_t bits = 0;
    int32_t n = 0;
    while (n < maxDigits && isHex(text[n])) {
        bits = (bits << 4) | uint64_t(hexValue(text[n]));
        ++n;
    }
    if (end) *end = text + n;
    return std::bit_cast<double>(bits); // fewer digits fill the low end
}

int32_t isInt32Value(const double* value) {
    double v = *value;
    if (std::isnan(v)) return 0;
    // The bounds are symmetric, so -2147483648 is refused; infinities fail here too.
    if (std::fabs(v) > 2147483647.0) return 0;
    return std::trunc(v) == v ? 1 : 0;
}

// Takes no sign: parseConstant removes it first, and here `-5` would be stored as a word.
const char* parseNumberWord(const Workspace* ws, const char* text, double* out) {
    const char* p = skipBlanksAndComments(text);
    char msym = (ws && ws->missingPrint[0]) ? ws->missingPrint[0] : '.';
    if (*p == '.' || *p == msym) {
        char n = p[1];
        // The mark means a missing value only when it stands alone, so `.5` goes on to the number
        // branch. Before an imaginary unit it counts as well, and the unit is left for
        // parseConstant.
        if (n == 0 || isWhite(n) || n == ',' || n == '}' || n == '@' || (n == '/' && p[2] == '*') ||
            isImagChar(ws, n)) {
            *out = missingValue();
            return p + 1;
        }
    }
    if (std::isdigit((unsigned char)*p) || *p == '.') {
        // A plain decimal number: digits, a point, digits, an exponent. No hexadecimal
        // floats or infinities through strtod.
        const char* q = p;
        while (std::isdigit((unsigned char)*q)) ++q;
        if (*q == '.') {
            ++q;
            while (std::isdigit((unsigned char)*q)) ++q;
        }
        if (q == p + 1 && *p == '.') return nullptr;
        // The exponent belongs to the number only if digits follow: `2e` reads as 2 and stops at
        // the `e`.
        if (*q == 'e' || *q == 'E') {
            const char* e = q + 1;
            if (*e == '+' || *e == '-') ++e;
            if (std::isdigit((unsigned char)*e)) {
                while (std::isdigit((unsigned char)*e)) ++e;
                q = e;
            }
        }
        if (q - p > CONST_NUMBER_TEXT_MAX) return nullptr;
        char buf[CONST_NUMBER_TEXT_MAX + 1];
        // strtod gets a copy of just the accepted characters, so it cannot read further than the
        // scan above.
        std::memcpy(buf, p, size_t(q - p));
        buf[q - p] = 0;
        char* used = nullptr;
        double v = std::strtod(buf, &used);
        if (used == buf) return nullptr;
        *out = v;
        return p + (used - buf);
    }
    if (*p == 0) return nullptr;
    // A word: its first 8 characters in the bytes of the double.
    unsigned char bytes[CONST_CHAR_MAX] = {};
    int32_t n = 0;
    while (*p && *p != '\t' && *p != '\n' && *p != '\r' && *p != ' ' && *p != ',' && *p != '@' &&
           !(p[0] == '/' && p[1] == '*')) {
        // Longer words are consumed whole though only 8 characters are kept: `ABCDEFGHIJ` stores
        // `ABCDEFGH`.
        if (n < CONST_CHAR_MAX) bytes[n++] = (unsigned char)*p;
        ++p;
    }
    std::memcpy(out, bytes, sizeof bytes);
    return p;
}

// A real constant sets *re and *im but leaves *isComplex as it was, so the caller must set it
// beforehand. On null no output is written.
const char* parseConstant(const Workspace* ws, const char* text, double* re, double* im,
                          int32_t* isComplex) {
    if (!text || !*text) return nullptr;
    const char* p = text;
    bool pair = false;
    if (*p == '(') {
        pair = true;
        p = skipWhiteAndComments(p + 1);
    }
    double value = 0;
    bool negate = false;
    bool imagFromSign = false;
    if (*p == '+' || *p == '-') {
        const char* q = skipCommentsOnly(p + 1);
        if (!pair && isWhite(*q)) {
            imagFromSign = true; // "- 2": real part 0, the sign begins the imaginary part
        } else {
            negate = *p == '-';
            p = pair ? skipWhiteAndComments(p + 1) : q;
        }
    }
    if (!imagFromSign) {
        if (*p == 0) return nullptr;
        const char* end = readValue(ws, p, &value);
        if (!end) return nullptr;
        if (negate) value = -value;
        p = end;
        // An imaginary-unit character right after the value.
        if (isImagChar(ws, *p) && p > text && p[-1] != ' ') {
            if (pair) return nullptr;
            *re = 0;
            *im = value;
            *isComplex = 1;
            return p + 1;
        }
        if (pair) {
            // Commas must not be skipped here, or a missing separator could not be noticed.
            p = skipWhiteAndComments(p);
            if (*p != ',') return nullptr;
            p = skipWhiteAndComments(p + 1);
            if (*p == 0) return nullptr;
        } else {
            const char* q = skipWhiteAndComments(p);
            if (*q == '+' || *q == '-') {
                const char* afterValue = skipCommentsOnly(p);
                const char* afterSign = skipCommentsOnly(q + 1);
                // Decides whether the sign continues this constant or starts the next. `3+4`, `3+
                // 4` and `3 + 4` are one complex number; `3 +4` is two values, and the result
                // points at `+4`.
                bool direct = *afterValue && !isWhite(*afterValue);
                if (direct || isWhite(*afterSign)) {
                    p = q;
                    imagFromSign = true;
                }
            }
            if (!imagFromSign) {
                *re = value;
                *im = 0;
                return q;
            }
        }
    } else {
        value = 0;
    }
    // The imaginary part.
    double real = value;
    // For `- 2` the sign is still unread here, giving real part 0 and imaginary part -2.
    bool imNeg = false;
    if (*p == '+' || *p == '-') {
        imNeg = *p == '-';
        ++p;
    }
    p = skipWhiteAndComments(p);
    if (*p == 0) return nullptr;
    double imag = 0;
    const char* end = readValue(ws, p, &imag);
    if (!end) return nullptr;
    p = end;
    if (pair) {
        p = skipWhiteAndComments(p);
        if (*p != ')') return nullptr;
        // Outside a pair the unit is optional, so `3+4` equals `3+4i`; inside one, `(1,2i)` fails
        // for want of the `)`.
        ++p;
    } else if (isImagChar(ws, *p) && p[-1] != ' ') {
        ++p;
    }
    *re = real;
    *im = imNeg ? -imag : imag;
    *isComplex = 1;
    return p;
}
