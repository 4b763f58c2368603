// Digit conversion over std::to_chars, which rounds exactly and ignores the locale, and the
// e/f/g layout of those digits. Not printf: nothing here pads or signs.
#include "output/dtoa.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t SPECIAL_DECPT = 9999;
constexpr int32_t MAX_EXPONENT_TEXT = 8;   // "e+308" and room to spare
constexpr int32_t MAX_INTEGER_DIGITS = 310; // digits before the point of DBL_MAX
constexpr int32_t SHORTEST_DIGITS_MAX = 15; // digits of a double that always read back the same
constexpr int32_t SHORTEST_TEXT = 32;       // a shortest scientific text: 17 digits, point, exponent
constexpr uint64_t DTOA_TEXT_AREA = 128;    // texts up to this long are laid out on the stack first

char* dupText(const char* s, char** rve) {
    size_t n = std::strlen(s);
    char* r = static_cast<char*>(std::malloc(n + 1));
    if (!r) return nullptr;
    std::memcpy(r, s, n + 1);
    if (rve) *rve = r + n;
    return r;
}

// The digits of a conversion, at most DIGITS_MAX of them, without leading or trailing zeros.
constexpr int32_t DIGITS_MAX = MAX_INTEGER_DIGITS + DTOA_MAX_FRACTION_DIGITS + 8;
struct Digits {
    char d[DIGITS_MAX];
    int32_t n = 0;
    int32_t decpt = 0;
};

// Keeps the digit characters of text (before an 'e'), drops leading and trailing zeros and
// works out decpt from the point (or the exponent) position.
void collectDigits(const char* text, const char* end, Digits* g) {
    int32_t pointPos = -1, count = 0, exponent = 0;
    const char* p = text;
    for (; p < end && *p != 'e' && count < DIGITS_MAX; ++p) {
        if (*p == '.') pointPos = count;
        else g->d[count++] = *p;
    }
    if (p < end && *p == 'e') { // to_chars does not terminate: read the exponent up to end
        bool negative = ++p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    if (pointPos < 0) pointPos = count;
    int32_t lead = 0;
    while (lead < count && g->d[lead] == '0') ++lead;
    int32_t last = count;
    while (last > lead && g->d[last - 1] == '0') --last;
    if (lead == last) { // zero, or rounded away
        g->d[0] = '0';
        g->n = 1;
        g->decpt = 1;
        return;
    }
    g->n = last - lead;
    std::memmove(g->d, g->d + lead, size_t(g->n));
    g->decpt = pointPos - lead + exponent;
}

// The shortest digits that read back as a (a normal number or zero), when they are also the
// digits the rounding asks for: with at most 15 digits asked (mode 2) or 15 digits up to the last
// place asked (mode 3), any other candidate lies farther from a than one unit in its last place,
// so the shortest digits, when they fit, are the correctly rounded ones.
bool shortestFits(double a, int32_t mode, int32_t ndigits, Digits* g) {
    if ((mode == 2 && ndigits > SHORTEST_DIGITS_MAX) || (a != 0 && a < DBL_MIN)) return false; // subnormals hold fewer digits
    char text[SHORTEST_TEXT];
    const auto res = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific);
    if (res.ec != std::errc()) return false;
    collectDigits(text, res.ptr, g);
    if (mode == 2) return g->n <= ndigits;
    return a == 0 || (g->n - g->decpt <= ndigits && g->decpt + ndigits <= SHORTEST_DIGITS_MAX);
}

// The digits of |x| for mode and ndigits as dtoa gives them; false when to_chars fails.
bool digitsOf(double a, int32_t mode, int32_t ndigits, Digits* g) {
    char text[DIGITS_MAX + MAX_EXPONENT_TEXT + 8];
    if (mode == 3) {
        if (ndigits < 0) ndigits = 0;
        if (ndigits > DTOA_MAX_FRACTION_DIGITS) ndigits = DTOA_MAX_FRACTION_DIGITS;
        if (shortestFits(a, mode, ndigits, g)) return true;
        auto res = std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, ndigits);
        if (res.ec != std::errc()) return false;
        collectDigits(text, res.ptr, g);
        return true;
    }
    if (ndigits < 1) ndigits = 1;
    if (ndigits > DTOA_MAX_SIGNIFICANT_DIGITS) ndigits = DTOA_MAX_SIGNIFICANT_DIGITS;
    if (shortestFits(a, mode, ndigits, g)) return true;
    auto res = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, ndigits - 1);
    if (res.ec != std::errc()) return false;
    collectDigits(text, res.ptr, g);
    return true;
}

// The e/f/g layout of the digits D (n of them, point after k) with precision p: its length
// without the terminator; written with the terminator into out when that fits cap.
uint64_t layoutText(const char* D, int64_t n, int32_t k, char conversion, int32_t p, char* out, uint64_t cap) {
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    const char lower = char(conversion | 0x20);
    const int32_t P = p == 0 ? 1 : p;
    const bool expForm = lower == 'e' || (lower == 'g' && (k <= -4 || k > P));
    int64_t end = lower == 'e' ? int64_t(p) + 1 : lower == 'f' ? int64_t(k) + p : n;
    int32_t exponent = 0;
    if (expForm) {
        exponent = k - 1;
        k = 1;
    }
    const int64_t start = k <= 0 ? int64_t(k) - 1 : 0;
    if (end < k) end = k;
    char expText[MAX_EXPONENT_TEXT];
    int32_t t = 0;
    if (expForm) {
        int32_t e = exponent < 0 ? -exponent : exponent;
        do {
            expText[t++] = char('0' + e % 10);
            e /= 10;
        } while (e);
        if (t < 2) expText[t++] = '0';
    }
    const uint64_t len = uint64_t(end - start) + (k - 1 >= start && k < end ? 1 : 0) + (expForm ? 2 + t : 0);
    if (len + 1 > cap) return len;
    uint64_t o = 0;
    for (int64_t i = start; i < end; ++i) {
        out[o++] = (i >= 0 && i < n) ? D[i] : '0';
        if (i == int64_t(k) - 1 && i + 1 < end) out[o++] = '.'; // a point at the very end is left out
    }
    if (expForm) {
        out[o++] = upper ? 'E' : 'e';
        out[o++] = exponent < 0 ? '-' : '+';
        while (t) out[o++] = expText[--t];
    }
    out[o] = '\0';
    return o;
}

// The layout of x under the conversion; UINT64_MAX when to_chars fails.
uint64_t textOf(double x, char conversion, int32_t p, char* out, uint64_t cap) {
    const bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    if (std::isinf(x) || std::isnan(x)) {
        const char* s = std::isinf(x) ? (upper ? "INF" : "inf") : (upper ? "NAN" : "nan");
        if (cap > 3) std::memcpy(out, s, 4);
        return 3;
    }
    if (p < 0) p = 0;
    const char lower = char(conversion | 0x20);
    const int32_t mode = lower == 'f' ? 3 : 2;
    const int32_t ndigits = lower == 'e' ? p + 1 : lower == 'f' ? p : (p == 0 ? 1 : p);
    Digits g;
    if (!digitsOf(std::fabs(x), mode, ndigits, &g)) return UINT64_MAX;
    return layoutText(g.d, g.n, g.decpt, conversion, p, out, cap);
}

} // namespace

char* dtoa(double x, int32_t mode, int32_t ndigits, int32_t* decpt, int32_t* sign, char** rve) {
    *sign = std::signbit(x) ? 1 : 0;
    if (std::isinf(x) || std::isnan(x)) {
        *decpt = SPECIAL_DECPT;
        return dupText(std::isinf(x) ? "Infinity" : "NaN", rve);
    }
    Digits g;
    if (!digitsOf(std::fabs(x), mode == 3 ? 3 : 2, ndigits, &g)) return nullptr;
    char* out = static_cast<char*>(std::malloc(size_t(g.n) + 1));
    if (!out) return nullptr;
    std::memcpy(out, g.d, size_t(g.n));
    out[g.n] = '\0';
    *decpt = g.decpt;
    if (rve) *rve = out + g.n;
    return out;
}

uint64_t dblToTextInto(double x, char conversion, int32_t p, char* out, uint64_t cap) {
    return textOf(x, conversion, p, out, cap);
}

char* dblToText(double x, char conversion, int32_t p) {
    char area[DTOA_TEXT_AREA];
    const uint64_t n = textOf(x, conversion, p, area, sizeof area);
    if (n == UINT64_MAX) return nullptr;
    char* out = static_cast<char*>(std::malloc(size_t(n) + 1));
    if (!out) return nullptr;
    if (n < sizeof area) std::memcpy(out, area, size_t(n) + 1);
    else textOf(x, conversion, p, out, n + 1);
    return out;
}

void freedtoa(char* s) { std::free(s); }
