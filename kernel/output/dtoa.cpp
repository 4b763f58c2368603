// Digit conversion over std::to_chars, which rounds exactly and ignores the locale, and the
// e/f/g layout of those digits. Not printf: nothing here pads or signs.
#include "output/dtoa.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t SPECIAL_DECPT = 9999;
constexpr int32_t MAX_EXPONENT_TEXT = 8;   // "e+308" and room to spare
constexpr int32_t MAX_INTEGER_DIGITS = 310; // digits before the point of DBL_MAX

char* dupText(const char* s, char** rve) {
    size_t n = std::strlen(s);
    char* r = static_cast<char*>(std::malloc(n + 1));
    if (!r) return nullptr;
    std::memcpy(r, s, n + 1);
    if (rve) *rve = r + n;
    return r;
}

// Keeps the digit characters of text (before an 'e'), drops leading and trailing zeros and
// works out decpt from the point (or the exponent) position.
char* collectDigits(const char* text, const char* end, int32_t* decpt, char** rve) {
    int32_t pointPos = -1, count = 0, exponent = 0;
    const char* p = text;
    size_t room = size_t(end - text) + 2;
    char* digits = static_cast<char*>(std::malloc(room));
    if (!digits) return nullptr;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') pointPos = count;
        else digits[count++] = *p;
    }
    if (p < end && *p == 'e') { // to_chars does not terminate: read the exponent up to end
        bool negative = ++p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    if (pointPos < 0) pointPos = count;
    int32_t lead = 0;
    while (lead < count && digits[lead] == '0') ++lead;
    int32_t last = count;
    while (last > lead && digits[last - 1] == '0') --last;
    if (lead == last) { // zero, or rounded away
        digits[0] = '0';
        digits[1] = '\0';
        *decpt = 1;
        if (rve) *rve = digits + 1;
        return digits;
    }
    int32_t n = last - lead;
    std::memmove(digits, digits + lead, size_t(n));
    digits[n] = '\0';
    *decpt = pointPos - lead + exponent;
    if (rve) *rve = digits + n;
    return digits;
}

} // namespace

char* dtoa(double x, int32_t mode, int32_t ndigits, int32_t* decpt, int32_t* sign, char** rve) {
    *sign = std::signbit(x) ? 1 : 0;
    if (std::isinf(x) || std::isnan(x)) {
        *decpt = SPECIAL_DECPT;
        return dupText(std::isinf(x) ? "Infinity" : "NaN", rve);
    }
    double a = std::fabs(x);
    if (mode == 3) {
        if (ndigits < 0) ndigits = 0;
        if (ndigits > DTOA_MAX_FRACTION_DIGITS) ndigits = DTOA_MAX_FRACTION_DIGITS;
        size_t size = size_t(MAX_INTEGER_DIGITS + ndigits + 4);
        char* buf = static_cast<char*>(std::malloc(size));
        if (!buf) return nullptr;
        auto res = std::to_chars(buf, buf + size, a, std::chars_format::fixed, ndigits);
        char* out = res.ec == std::errc() ? collectDigits(buf, res.ptr, decpt, rve) : nullptr;
        std::free(buf);
        return out;
    }
    if (ndigits < 1) ndigits = 1;
    if (ndigits > DTOA_MAX_SIGNIFICANT_DIGITS) ndigits = DTOA_MAX_SIGNIFICANT_DIGITS;
    size_t size = size_t(ndigits + MAX_EXPONENT_TEXT + 4);
    char* buf = static_cast<char*>(std::malloc(size));
    if (!buf) return nullptr;
    auto res = std::to_chars(buf, buf + size, a, std::chars_format::scientific, ndigits - 1);
    char* out = nullptr;
    if (res.ec == std::errc()) out = collectDigits(buf, res.ptr, decpt, rve);
    std::free(buf);
    return out;
}

void freedtoa(char* s) { std::free(s); }

char* dblToText(double x, char conversion, int32_t p) {
    bool upper = conversion == 'E' || conversion == 'F' || conversion == 'G';
    if (std::isinf(x)) return dupText(upper ? "INF" : "inf", nullptr);
    if (std::isnan(x)) return dupText(upper ? "NAN" : "nan", nullptr);
    if (p < 0) p = 0;
    char lower = char(conversion | 0x20);
    int32_t mode, ndigits;
    int32_t P = p == 0 ? 1 : p;
    if (lower == 'e') {
        mode = 2;
        ndigits = p + 1;
    } else if (lower == 'f') {
        mode = 3;
        ndigits = p;
    } else {
        mode = 2;
        ndigits = P;
    }
    int32_t k = 0, sign = 0;
    char* rve = nullptr;
    char* D = dtoa(x, mode, ndigits, &k, &sign, &rve);
    if (!D) return nullptr;
    int64_t n = rve - D;
    bool expForm = lower == 'e' || (lower == 'g' && (k <= -4 || k > P));
    int64_t end = lower == 'e' ? int64_t(p) + 1 : lower == 'f' ? int64_t(k) + p : n;
    int32_t exponent = 0;
    if (expForm) {
        exponent = k - 1;
        k = 1;
    }
    int64_t start = k <= 0 ? int64_t(k) - 1 : 0;
    if (end < k) end = k;
    size_t size = size_t(end - start) + 2 + MAX_EXPONENT_TEXT;
    char* out = static_cast<char*>(std::malloc(size));
    if (!out) {
        freedtoa(D);
        return nullptr;
    }
    size_t o = 0;
    for (int64_t i = start; i < end; ++i) {
        out[o++] = (i >= 0 && i < n) ? D[i] : '0';
        if (i == int64_t(k) - 1 && i + 1 < end) out[o++] = '.'; // a point at the very end is left out
    }
    freedtoa(D);
    if (expForm) {
        out[o++] = upper ? 'E' : 'e';
        out[o++] = exponent < 0 ? '-' : '+';
        int32_t e = exponent < 0 ? -exponent : exponent;
        char tmp[8];
        int32_t t = 0;
        do {
            tmp[t++] = char('0' + e % 10);
            e /= 10;
        } while (e);
        if (t < 2) tmp[t++] = '0';
        while (t) out[o++] = tmp[--t];
    }
    out[o] = '\0';
    return out;
}
