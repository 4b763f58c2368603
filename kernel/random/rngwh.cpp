// Wichmann-Hill generator parameters and steps. Not the stream's state or image (rngstream.cpp).
//
// No table of the family's parameters is published, so they are chosen here, fixed, and checked by
// the tests: set N (1..271) takes as moduli the primes 4N-3 to 4N counted downward from 2^24
// (16777213, 16777199, 16777183, 16777153 for set 1), and as each multiplier the smallest primitive
// root of its modulus that is at least floor(m * 0.6180339887) (a large multiplier, far from the
// small roots). The output is frac(x1/m1 + x2/m2 + x3/m3 + x4/m4) as in Wichmann and Hill's
// combined generator; with distinct prime moduli the period is lcm(m_k - 1).
#include "random/rngwh.h"

#include <array>
#include <cmath>
#include <mutex>

#include "random/rngstream.h"

namespace {

constexpr uint64_t WH_PRIME_CEILING = uint64_t(1) << 24;
constexpr double WH_MULTIPLIER_FRACTION = 0.6180339887;

bool isPrime(uint64_t n) {
    if (n < 2) return false;
    for (uint64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

uint64_t powMod(uint64_t a, uint64_t e, uint64_t m) {
    uint64_t r = 1 % m;
    a %= m;
    for (; e; e >>= 1, a = a * a % m)
        if (e & 1u) r = r * a % m;
    return r;
}

bool primitiveRoot(uint64_t a, uint64_t m) {
    uint64_t rest = m - 1;
    for (uint64_t q = 2; q * q <= rest; ++q)
        if (rest % q == 0) {
            if (powMod(a, (m - 1) / q, m) == 1) return false;
            while (rest % q == 0) rest /= q;
        }
    return rest == 1 || powMod(a, (m - 1) / rest, m) != 1;
}

using WhTable = std::array<std::array<WhComponent, WH_COMPONENTS>, RNG_WH_SETS>;

void build(WhTable& t) {
    uint64_t p = WH_PRIME_CEILING;
    for (auto& set : t)
        for (WhComponent& c : set) {
            do --p;
            while (!isPrime(p));
            c.m = p;
            c.a = uint64_t(std::floor(double(p) * WH_MULTIPLIER_FRACTION));
            while (!primitiveRoot(c.a, p)) ++c.a;
        }
}

const WhTable& table() {
    static WhTable t;
    static std::once_flag once;
    std::call_once(once, [] { build(t); });
    return t;
}

} // namespace

const WhComponent* whComponents(uint32_t set) { return table()[set - 1].data(); }

void whSeed(uint64_t* x, uint32_t set, uint32_t seed) {
    const WhComponent* c = whComponents(set);
    x[0] = seed % c[0].m;
    if (x[0] == 0) x[0] = 1;
    for (int k = 1; k < WH_COMPONENTS; ++k) x[k] = 1;
}

double whNext(uint64_t* x, const WhComponent* c) {
    double s = 0.0;
    for (int k = 0; k < WH_COMPONENTS; ++k) {
        x[k] = x[k] * c[k].a % c[k].m;
        s += double(x[k]) / double(c[k].m);
    }
    const double u = s - std::floor(s);
    return u < 1.0 ? u : 0.0; // the sum is never an integer; rounding may still reach 1
}

void whSkip(uint64_t* x, const WhComponent* c, uint64_t n) {
    for (int k = 0; k < WH_COMPONENTS; ++k) x[k] = x[k] * powMod(c[k].a, n, c[k].m) % c[k].m;
}
