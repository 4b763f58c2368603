// Digit conversion over std::to_chars, which rounds exactly and ignores the locale, and the
// e/f/g layout of those digits. Not printf: nothing here pads or signs.
#include "output/dtoa.h"

#include <bit>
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
constexpr int32_t SHORTEST_DIGITS_LONGEST = 17; // digits of the longest shortest text
constexpr int32_t SHORTEST_TEXT = 32;       // a shortest scientific text: 17 digits, point, exponent
constexpr double SHORTEST_ROUNDING_LOW = 1e-98; // shortest digits are rounded only for exponents
constexpr double SHORTEST_ROUNDING_HIGH = 1e98; // of two digits, with a margin
constexpr uint64_t DTOA_TEXT_AREA = 128;    // texts up to this long are laid out on the stack first
constexpr int32_t INTEGER_TEXT_DIGITS = 18; // whole numbers below 10^18 are written by an integer loop
constexpr int32_t EXACT_POWERS = 22;        // 10^22 is the largest power of ten a double holds exactly
constexpr double POWERS_OF_TEN[EXACT_POWERS + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr char DIGIT_PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";
constexpr uint32_t EIGHT_DIGITS = 100000000;


// Copies of a few characters without a library call: two overlapping fixed-size moves.
void copyFew(char* out, const char* in, size_t n) {
    if (n >= 8) {
        if (n > 16) {
            std::memcpy(out, in, n);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, in, 8);
        std::memcpy(&b, in + n - 8, 8);
        std::memcpy(out, &a, 8);
        std::memcpy(out + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, in, 4);
        std::memcpy(&b, in + n - 4, 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + n - 4, &b, 4);
    } else {
        for (size_t i = 0; i < n; ++i) out[i] = in[i];
    }
}

constexpr char ZEROS[] = "0000000000000000";

void zerosFew(char* out, size_t n) {
    if (n > 16) std::memset(out, '0', n);
    else copyFew(out, ZEROS, n);
}

// The eight decimal digits of v < 10^8, leading zeros included, as the bytes of one word in
// writing order: two four-digit lanes split into four two-digit lanes, then into eight digits,
// each by a multiply and shift that divide exactly in that range (by 100 below 43699, by 10
// below 179).
uint64_t eightDigits(uint32_t v) {
    uint64_t x = uint64_t(v / 10000) | (uint64_t(v % 10000) << 32);
    const uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;
    x = hundreds | ((x - hundreds * 100) << 16);
    const uint64_t tens = ((x * 103) >> 10) & 0x000F000F000F000Full;
    x = tens | ((x - tens * 10) << 8);
    x |= 0x3030303030303030ull; // the first digit in the lowest byte
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}

// The n (at most 18) last decimal digits of v, leading zeros included.
void writeDigits(uint64_t v, int32_t n, char* out) {
    if (n > 16) { // the low eight digits in 32 bits, then the rest
        while (n > 8) {
            uint32_t low = uint32_t(v % EIGHT_DIGITS);
            v /= EIGHT_DIGITS;
            for (int32_t i = 0; i < 4; ++i, low /= 100) std::memcpy(out + n - 2 - 2 * i, DIGIT_PAIRS + 2 * (low % 100), 2);
            n -= 8;
        }
        uint32_t w = uint32_t(v);
        for (; n >= 2; n -= 2, w /= 100) std::memcpy(out + n - 2, DIGIT_PAIRS + 2 * (w % 100), 2);
        if (n) out[0] = char('0' + w % 10);
        return;
    }
    char text[16];
    if (n > 8) { // the high n - 8 digits, then the low eight
        const uint64_t high = eightDigits(uint32_t(v / EIGHT_DIGITS)), low = eightDigits(uint32_t(v % EIGHT_DIGITS));
        std::memcpy(text, &high, 8);
        std::memcpy(text + 8, &low, 8);
    } else {
        const uint64_t low = eightDigits(uint32_t(v));
        std::memcpy(text + 8, &low, 8);
    }
    copyFew(out, text + 16 - n, size_t(n));
}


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

// collectDigits for to_chars' scientific text: one digit, a point and more digits when there
// are any, then the exponent.
void collectScientific(const char* text, const char* end, Digits* g) {
    int32_t n = 0;
    const char* p = text;
    g->d[n++] = *p++;
    if (p < end && *p == '.') {
        ++p;
        const auto* e = static_cast<const char*>(std::memchr(p, 'e', size_t(end - p)));
        const int32_t m = int32_t((e ? e : end) - p);
        const int32_t take = m < DIGITS_MAX - n ? m : DIGITS_MAX - n;
        std::memcpy(g->d + n, p, size_t(take));
        n += take;
        p += m;
    }
    int32_t exponent = 0;
    if (p < end && *p == 'e') {
        const bool negative = ++p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        for (; p < end; ++p) exponent = exponent * 10 + (*p - '0');
        if (negative) exponent = -exponent;
    }
    while (n > 1 && g->d[n - 1] == '0') --n;
    if (g->d[0] == '0') { // zero: its exponent is 0
        g->n = 1;
        g->decpt = 1;
        return;
    }
    g->n = n;
    g->decpt = exponent + 1;
}

// Rounds the digits g at position cut (cut digits kept, counted from the first): false when the
// dropped digits are a lone 5, which the digits alone cannot round.
bool roundAt(Digits* g, int32_t cut) {
    if (cut < 0) { // below half a unit of the last place kept
        g->d[0] = '0';
        g->n = 1;
        g->decpt = 1;
        return true;
    }
    if (g->d[cut] == '5' && cut + 1 == g->n) return false;
    int32_t n = cut;
    if (g->d[cut] >= '5') {
        while (n > 0 && g->d[n - 1] == '9') --n;
        if (n == 0) { // 9...9 carries into a new first digit
            g->d[0] = '1';
            n = 1;
            ++g->decpt;
        } else {
            ++g->d[n - 1];
        }
    } else {
        while (n > 0 && g->d[n - 1] == '0') --n;
        if (n == 0) {
            g->d[0] = '0';
            n = 1;
            g->decpt = 1;
        }
    }
    g->n = n;
    return true;
}

// The correctly rounded digits of a (a normal number or zero) for mode and ndigits taken from its
// shortest digits S, when they can be:
// - S has no more digits than the rounding keeps: with at most 15 digits asked (mode 2) or 15
//   digits up to the last place asked (mode 3), any other candidate lies farther from a than one
//   unit in its last place, so S is the rounding;
// - S has more: a rounding boundary strictly between a and S would be a text of no more digits
//   than S inside a's rounding interval and nearer to a, which the shortest conversion rules out,
//   so S rounded is a rounded, unless S ends on the boundary itself (a dropped lone 5). Only
//   where the exponent keeps its two digits, so that fewer digits also mean fewer characters.
bool shortestFits(double a, int32_t mode, int32_t ndigits, Digits* g) {
    if ((mode == 2 && ndigits >= SHORTEST_DIGITS_LONGEST) || (a != 0 && a < DBL_MIN)) return false; // subnormals hold fewer digits
    char text[SHORTEST_TEXT];
    const auto res = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific);
    if (res.ec != std::errc()) return false;
    collectScientific(text, res.ptr, g);
    const int32_t cut = mode == 2 ? ndigits : g->decpt + ndigits;
    if (cut < g->n) return a >= SHORTEST_ROUNDING_LOW && a < SHORTEST_ROUNDING_HIGH && roundAt(g, cut);
    if (mode == 2) return ndigits <= SHORTEST_DIGITS_MAX;
    return a == 0 || g->decpt + ndigits <= SHORTEST_DIGITS_MAX;
}

// The digits of a (normal) rounded to ndigits <= 15 significant digits, from a scaled into
// [10^(ndigits-1), 10^ndigits) by one exact power of ten: that product or quotient is within half
// a unit in its last place of the exact one, below 2^-3, so its nearest whole number is a's
// rounding unless the fraction lies within one such unit of a half. False where the scaled value
// cannot decide (near a half, at either end of the range, beyond the exact powers).
bool scaledDigits(double a, int32_t ndigits, Digits* g) {
    if (ndigits > SHORTEST_DIGITS_MAX || !(a >= DBL_MIN && a <= DBL_MAX)) return false;
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    // floor(e2 log10(2)) as (e2 * 78913) >> 18: log10(a) or one less (a wrong guess only fails below)
    int32_t e10 = ((int32_t(bits >> 52) - 1023) * 78913) >> 18;
    for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t s = ndigits - 1 - e10;
        if (s > EXACT_POWERS || s < -EXACT_POWERS) return false;
        const double y = s >= 0 ? a * POWERS_OF_TEN[s] : a / POWERS_OF_TEN[-s];
        if (y >= POWERS_OF_TEN[ndigits] - 1) {
            if (y < POWERS_OF_TEN[ndigits]) return false;
            ++e10;
            continue;
        }
        if (y < POWERS_OF_TEN[ndigits - 1] + 1) return false;
        uint64_t yb;
        std::memcpy(&yb, &y, sizeof yb);
        const uint64_t ulpBits = ((yb >> 52) - 52) << 52; // 2^(exponent of y - 52); y >= 1
        double ulp;
        std::memcpy(&ulp, &ulpBits, sizeof ulp);
        uint64_t v = uint64_t(y); // y is positive and below 10^15: its floor
        const double fraction = y - double(v);
        if (std::fabs(fraction - 0.5) <= ulp) return false;
        v += fraction > 0.5 ? 1 : 0;
        // Trailing zeros dropped before the digits are written, at most 14 of them (the first
        // digit is not zero): 8, 4, 2 and 1 at a time.
        int32_t n = ndigits;
        const auto drop = [&](int32_t k, uint64_t p) { // p is 10^k
            if (n > k && v % p == 0) {
                v /= p;
                n -= k;
            }
        };
        drop(8, 100000000);
        drop(4, 10000);
        drop(2, 100);
        drop(1, 10);
        writeDigits(v, n, g->d);
        g->n = n;
        g->decpt = e10 + 1;
        return true;
    }
    return false;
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
    if (scaledDigits(a, ndigits, g) || shortestFits(a, mode, ndigits, g)) return true;
    auto res = std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, ndigits - 1);
    if (res.ec != std::errc()) return false;
    collectScientific(text, res.ptr, g);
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
    const bool point = k - 1 >= start && k < end; // a point at the very end is left out
    const uint64_t len = uint64_t(end - start) + (point ? 1 : 0) + (expForm ? 2 + t : 0);
    if (len + 1 > cap) return len;
    uint64_t o = 0;
    // Places from..to-1 of the digits, zeros outside 0..n-1.
    auto places = [&](int64_t from, int64_t to) {
        if (from >= to) return;
        const int64_t zerosBefore = from < 0 ? (to < 0 ? to : 0) - from : 0;
        zerosFew(out + o, size_t(zerosBefore));
        o += uint64_t(zerosBefore);
        const int64_t a = from < 0 ? 0 : from, b = to < n ? to : n;
        if (a < b) {
            copyFew(out + o, D + a, size_t(b - a));
            o += uint64_t(b - a);
        }
        const int64_t z = to - (from > n ? from : n);
        if (z > 0) {
            zerosFew(out + o, size_t(z));
            o += uint64_t(z);
        }
    };
    if (point) {
        places(start, k);
        out[o++] = '.';
        places(k, end);
    } else {
        places(start, end);
    }
    if (expForm) {
        out[o++] = upper ? 'E' : 'e';
        out[o++] = exponent < 0 ? '-' : '+';
        while (t) out[o++] = expText[--t];
    }
    out[o] = '\0';
    return o;
}

// The g text of a whole number a of at most P digits is its digits: no rounding, no point and
// no exponent. UINT64_MAX for any other a.
uint64_t integerText(double a, int32_t P, char* out, uint64_t cap) {
    const int32_t most = P < INTEGER_TEXT_DIGITS ? P : INTEGER_TEXT_DIGITS;
    if (!(a < POWERS_OF_TEN[most])) return UINT64_MAX;
    const uint64_t v = uint64_t(a); // a is not negative and below 10^18
    if (a != double(v)) return UINT64_MAX;
    // digits from the bit length (log10(2) ~ 1233 / 4096), one less where a is below that power
    const int32_t guess = ((64 - __builtin_clzll(v | 1)) * 1233) >> 12;
    const int32_t n = v == 0 ? 1 : guess + 1 - (a < POWERS_OF_TEN[guess] ? 1 : 0);
    if (uint64_t(n) + 1 > cap) return uint64_t(n);
    writeDigits(v, n, out);
    out[n] = '\0';
    return uint64_t(n);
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
    if (lower == 'g') {
        const uint64_t n = integerText(std::fabs(x), p == 0 ? 1 : p, out, cap);
        if (n != UINT64_MAX) return n;
    }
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
