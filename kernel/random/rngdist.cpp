// The distributions drawn from a stream: inverse transforms where the inverse is closed, normals by
// the inverse normal cdf (Box-Muller pairs for the lognormal), Marsaglia-Tsang gammas, Hoermann's
// transformed rejection for large Poisson means, and beta splitting for large binomials.
// Not the generators (rngstream.cpp).
#include "random/rngdist.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "numeric/special/vmlnormal.h"
#include "random/rngstream.h"

namespace {

// Turns the uniform outputs of one stream into draws from a distribution. The public functions
// check parameters before the first draw, so a refused call leaves both the stream and out
// untouched. Closed-form cases fill out with uniforms and transform them in place; rejection and
// counting methods pull outputs one at a time, since the number they use varies from value to
// value. Each output taken advances the stream, so changing how many are drawn, or in what order,
// changes the later results for a given seed. Nothing here locks the stream.
constexpr double TWO_PI = 6.283185307179586476925286766559;
constexpr double HALF_ULP32 = 1.0 / 8589934592.0; // 2^-33: moves [0, 1) outputs into (0, 1)
// Must stay even: boxMullerBlock takes BLOCK / 2 pairs into a buffer of BLOCK outputs.
constexpr uint64_t BLOCK = 4096;                   // uniforms per block of a block draw
constexpr double POISSON_MULT_LIMIT = 10.0;        // below: the multiplication method
constexpr double BINOMIAL_INVERSION_LIMIT = 16.0;  // n min(p, 1-p) below: inversion
constexpr int32_t BINOMIAL_SPLIT_MIN = 40;         // trials above which beta splitting runs

// NaN fails x > 0.0, so one test refuses zero, negatives, infinities and NaN.
bool positiveFinite(double x) { return x > 0.0 && std::isfinite(x); }

inline double open01(RngStream* s) { return rngNextUniform(s) + HALF_ULP32; }

// The probability the inverse normal cdf takes for an output u: inside (0, 1) and mirror-symmetric
// about 1/2 for the 32-bit generators (u + 2^-33); the clamp keeps outputs of the double-valued
// generators just below 1 off 1.
inline double normalProbability(double u) {
    // An output of 0 becomes 2^-33 and the top 32-bit output 1 - 2^-32 becomes 1 - 2^-33, its
    // mirror image.
    const double p = u + HALF_ULP32;
    return p < 1.0 - HALF_ULP32 ? p : 1.0 - HALF_ULP32;
}

// One normal from one output, as the block draw gives it.
inline double normalOne(RngStream* s) { return vmlAs241(normalProbability(rngNextUniform(s))); }

// Marsaglia and Tsang (2000), with the shape < 1 boost G(a) = G(a + 1) U^(1/a).
double gammaStd(RngStream* s, double shape) {
    // Recurses once, because shape + 1 is at least 1. Shape 0.5 gives a draw of shape 1.5 times
    // U^2.
    if (shape < 1.0) {
        const double g = gammaStd(s, shape + 1.0);
        return g * std::pow(open01(s), 1.0 / shape);
    }
    const double d = shape - 1.0 / 3.0, c = 1.0 / std::sqrt(9.0 * d);
    for (;;) {
        double z, v;
        // A v of zero or less has no logarithm for the test below and would give a draw that is
        // not positive, so z is drawn again.
        do {
            z = normalOne(s);
            v = 1.0 + c * z;
        } while (v <= 0.0);
        v = v * v * v;
        const double u = open01(s);
        // Cheap squeeze that accepts most candidates without a logarithm; the exact test on the
        // next line decides the rest.
        if (u < 1.0 - 0.0331 * z * z * z * z) return d * v;
        if (std::log(u) < 0.5 * z * z + d * (1.0 - v + std::log(v))) return d * v;
    }
}

// Hoermann (1993), PTRS, for lambda >= 10.
int64_t poissonPtrs(RngStream* s, double lambda) {
    // The fitted constants hold only for means of at least 10; poissonOne sends smaller ones
    // elsewhere.
    const double slam = std::sqrt(lambda), loglam = std::log(lambda);
    const double b = 0.931 + 2.53 * slam, a = -0.059 + 0.02483 * b;
    const double invalpha = 1.1239 + 1.1328 / (b - 3.4), vr = 0.9277 - 3.6224 / (b - 2.0);
    for (;;) {
        const double u = rngNextUniform(s) - 0.5, v = open01(s);
        const double us = 0.5 - std::fabs(u);
        const double k = std::floor((2.0 * a / us + b) * u + lambda + 0.43);
        // Quick acceptance in the central region, which skips the logarithms and lgamma.
        if (us >= 0.07 && v <= vr) return int64_t(k);
        // A negative k is no count and must go before lgamma sees it; the second condition rejects
        // candidates in the far tails early.
        if (k < 0.0 || (us < 0.013 && v > us)) continue;
        // Exact test in logarithms: the right side is ln(e^-lambda lambda^k / k!), which would
        // overflow or underflow if its factors were formed directly.
        if (std::log(v) + std::log(invalpha) - std::log(a / (us * us) + b) <= -lambda + k * loglam - std::lgamma(k + 1.0))
            return int64_t(k);
    }
}

// Below the limit, counts how many uniforms can be multiplied before the product falls to
// e^-lambda. With lambda 1 the limit is 0.368: outputs 0.8, 0.5, 0.6 give products 0.8, 0.4, 0.24,
// so the result is 2. The work grows with lambda, hence the switch to poissonPtrs.
int64_t poissonOne(RngStream* s, double lambda) {
    if (lambda >= POISSON_MULT_LIMIT) return poissonPtrs(s, lambda);
    const double limit = std::exp(-lambda);
    int64_t k = 0;
    double p = open01(s);
    while (p > limit) {
        ++k;
        p *= open01(s);
    }
    return k;
}

// An integer draw as a 32-bit integer; false beyond them (never a clipped value).
bool toI32(double x, int32_t* out) {
    // Written as a negated <= so that NaN is refused too.
    if (!(x <= RNG_INT_MAX)) return false;
    *out = int32_t(x);
    return true;
}

// Inversion by the probability recurrence; p <= 0.5 and n p small.
int64_t binomialInversion(RngStream* s, int64_t n, double p) {
    // From P(0) = q^n, each later probability is P(x) = P(x - 1) (a / x - ratio). The loop
    // subtracts these masses from u until u falls inside one.
    const double q = 1.0 - p, ratio = p / q, a = double(n + 1) * ratio;
    for (;;) {
        double r = std::pow(q, double(n)), u = rngNextUniform(s);
        int64_t x = 0;
        while (u > r) {
            u -= r;
            ++x;
            if (x > n) break; // rounding left u above the total mass: draw again
            r *= a / double(x) - ratio;
        }
        if (x <= n) return x;
    }
}

// Each split fixes the count on one side of the beta draw and leaves a binomial of about half the
// trials. For n = 100, p = 0.3, a is 51; a beta of 0.5 leaves n = 50, p = 0.6. Then a is 26, and
// another 0.5 counts 26 successes and leaves n = 24, p = 0.2 for inversion.
int64_t binomialOne(RngStream* s, int64_t n, double p) {
    int64_t k = 0;
    // Beta splitting (Knuth, 3.4.1): the a-th order statistic of n uniforms is Beta(a, n + 1 - a).
    while (n > BINOMIAL_SPLIT_MIN && double(n) * std::fmin(p, 1.0 - p) >= BINOMIAL_INVERSION_LIMIT) {
        const int64_t a = 1 + n / 2, b = n + 1 - a;
        const double x = gammaStd(s, double(a)), y = gammaStd(s, double(b));
        const double beta = x / (x + y);
        // The a-th smallest uniform is at or above p, so only the a - 1 below it can be successes,
        // each uniform on [0, beta).
        if (beta >= p) {
            n = a - 1;
            p /= beta;
        } else {
            // The a smallest are all below p and count as successes; the remaining b - 1 are
            // uniform on (beta, 1), so p is rescaled to that interval.
            k += a;
            n = b - 1;
            p = (p - beta) / (1.0 - beta);
        }
    }
    if (p <= 0.5) return k + binomialInversion(s, n, p);
    // binomialInversion needs p <= 0.5, so failures are counted instead and subtracted.
    return k + n - binomialInversion(s, n, 1.0 - p);
}

// Box-Muller pairs from pairs of outputs: an odd count leaves the second of the last pair unused.
void boxMullerBlock(RngStream* s, uint64_t n, double* out, double mean, double sigma) {
    double u[BLOCK];
    uint64_t i = 0;
    while (i < n) {
        // Rounds up: 5 values take 3 pairs, 6 outputs, and the last sine is dropped.
        uint64_t pairs = (n - i + 1) / 2;
        if (pairs > BLOCK / 2) pairs = BLOCK / 2;
        rngUniform01(s, 2 * pairs, u);
        for (uint64_t k = 0; k < pairs; ++k) {
            // The offset keeps an output of 0 away from log(0).
            const double r = std::sqrt(-2.0 * std::log(u[2 * k] + HALF_ULP32));
            double sn, cs;
            ::sincos(TWO_PI * u[2 * k + 1], &sn, &cs); // one range reduction for both
            out[i++] = mean + sigma * r * cs;
            if (i < n) out[i++] = mean + sigma * r * sn;
        }
    }
}

} // namespace

int32_t rngdUniform(RngStream* s, uint64_t n, double* out, double a, double b) {
    // The negated comparison refuses NaN bounds as well as empty intervals.
    if (!(a < b)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    const double w = b - a;
    for (uint64_t i = 0; i < n; ++i) {
        const double x = a + w * out[i];
        // Replacing with a rather than b keeps the interval half open.
        out[i] = x < b ? x : a; // rounding may reach b
    }
    return RNG_OK;
}

int32_t rngdGaussian(RngStream* s, uint64_t n, double* out, double mean, double sigma) {
    if (!(sigma > 0.0) || !std::isfinite(mean) || !std::isfinite(sigma)) return RNG_STATUS_BAD_ARG;
    // Works directly in out, block by block, without a scratch buffer: 5000 values run as 4096 and
    // then 904. If a block fails, the earlier ones are already written.
    for (uint64_t i = 0; i < n; i += BLOCK) {
        const uint64_t m = n - i < BLOCK ? n - i : BLOCK;
        double* b = out + i;
        if (int32_t st = rngUniform01(s, m, b)) return st;
        for (uint64_t k = 0; k < m; ++k) b[k] = normalProbability(b[k]);
        vdAs241(int64_t(m), b, b);
        if (mean != 0.0 || sigma != 1.0) // x itself otherwise (never -0)
            for (uint64_t k = 0; k < m; ++k) b[k] = mean + sigma * b[k];
    }
    return RNG_OK;
}

int32_t rngdExponential(RngStream* s, uint64_t n, double* out, double a, double beta) {
    if (!positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    // log1p(-u) is ln(1 - u), finite for u in [0, 1); u = 0 gives exactly a.
    for (uint64_t i = 0; i < n; ++i) out[i] = a - beta * std::log1p(-out[i]);
    return RNG_OK;
}

int32_t rngdRayleigh(RngStream* s, uint64_t n, double* out, double a, double beta) {
    if (!positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    // There is no factor 2 under the root: P(X > x) = exp(-((x - a) / beta)^2). An output of 0.5
    // gives a + 0.8326 beta.
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * std::sqrt(-std::log1p(-out[i]));
    return RNG_OK;
}

int32_t rngdGamma(RngStream* s, uint64_t n, double* out, double shape, double a, double beta) {
    if (!positiveFinite(shape) || !positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * gammaStd(s, shape);
    return RNG_OK;
}

int32_t rngdBeta(RngStream* s, uint64_t n, double* out, double p, double q, double a, double beta) {
    if (!positiveFinite(p) || !positiveFinite(q) || !positiveFinite(beta) || !std::isfinite(a))
        return RNG_STATUS_BAD_ARG;
    for (uint64_t i = 0; i < n; ++i) {
        const double x = gammaStd(s, p), y = gammaStd(s, q);
        // With very small shapes both gammas can underflow to 0 and the ratio would be NaN. The
        // mass then sits at the ends, so 1 is chosen with probability p / (p + q): 0.25 for p =
        // 1e-4, q = 3e-4.
        const double v = x + y > 0.0 ? x / (x + y) : (rngNextUniform(s) < p / (p + q) ? 1.0 : 0.0);
        out[i] = a + beta * v;
    }
    return RNG_OK;
}

int32_t rngdCauchy(RngStream* s, uint64_t n, double* out, double a, double beta) {
    if (!positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    // TWO_PI * 0.5 is pi; the offset keeps an output of 0 off the pole at -pi/2. An output of 0.75
    // gives about a + beta.
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * std::tan(TWO_PI * 0.5 * (out[i] + HALF_ULP32 - 0.5));
    return RNG_OK;
}

int32_t rngdGumbel(RngStream* s, uint64_t n, double* out, double a, double beta) {
    if (!positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    // Without the offset an output of 0 would reach log(0).
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * std::log(-std::log1p(-(out[i] + HALF_ULP32)));
    return RNG_OK;
}

int32_t rngdLaplace(RngStream* s, uint64_t n, double* out, double mean, double beta) {
    if (!positiveFinite(beta) || !std::isfinite(mean)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    for (uint64_t i = 0; i < n; ++i) {
        const double u = out[i] + HALF_ULP32;
        // Each half inverts its own tail about the median: u = 0.25 gives mean - 0.693 beta.
        out[i] = u < 0.5 ? mean + beta * std::log(2.0 * u) : mean - beta * std::log(2.0 * (1.0 - u));
    }
    return RNG_OK;
}

int32_t rngdLognormal(RngStream* s, uint64_t n, double* out, double mu, double sigma, double a, double beta) {
    if (!positiveFinite(sigma) || !std::isfinite(mu) || !positiveFinite(beta) || !std::isfinite(a))
        return RNG_STATUS_BAD_ARG;
    // out holds the normals first and is then exponentiated in place.
    boxMullerBlock(s, n, out, mu, sigma);
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * std::exp(out[i]);
    return RNG_OK;
}

int32_t rngdWeibull(RngStream* s, uint64_t n, double* out, double shape, double a, double beta) {
    if (!positiveFinite(shape) || !positiveFinite(beta) || !std::isfinite(a)) return RNG_STATUS_BAD_ARG;
    rngUniform01(s, n, out);
    const double inv = 1.0 / shape;
    // Shape 1 reduces to the exponential, shape 2 to rngdRayleigh's form.
    for (uint64_t i = 0; i < n; ++i) out[i] = a + beta * std::pow(-std::log1p(-out[i]), inv);
    return RNG_OK;
}

// out must hold n * d values, one vector per row, and mean and lower must hold d and d * d.
int32_t rngdGaussianMV(RngStream* s, uint64_t n, double* out, uint64_t d, const double* mean, const double* lower) {
    if (d == 0) return RNG_STATUS_BAD_ARG;
    std::vector<double> z;
    try {
        z.resize(d);
    } catch (const std::bad_alloc&) {
        return RNG_STATUS_NOMEM;
    }
    for (uint64_t i = 0; i < n; ++i) {
        rngdGaussian(s, d, z.data(), 0.0, 1.0);
        double* row = out + i * d;
        for (uint64_t r = 0; r < d; ++r) {
            double acc = mean[r];
            const double* l = lower + r * d;
            // Stops at the diagonal, so entries of lower above it are never read.
            for (uint64_t c = 0; c <= r; ++c) acc += l[c] * z[c];
            row[r] = acc;
        }
    }
    return RNG_OK;
}

int32_t rngiBits32(RngStream* s, uint64_t n, uint32_t* out) { return rngBits32(s, n, out); }

int32_t rngiUniform(RngStream* s, uint64_t n, int32_t* out, int32_t a, int32_t b) {
    if (!(a < b)) return RNG_STATUS_BAD_ARG;
    // Subtracted in 64 bits because b - a can exceed an int32_t: the full span gives 2^32 - 1.
    const uint64_t range = uint64_t(int64_t(b) - int64_t(a));
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t x;
        rngBits32(s, 1, &x);
        // Lemire's multiply-and-reject: every value of the range equally likely.
        uint64_t m = uint64_t(x) * range;
        // The threshold is below range, so the costly modulo is needed only here. For range 6 it
        // is 2^32 mod 6 = 4, and low words 0 to 3 are redrawn.
        if (uint32_t(m) < range) {
            const uint32_t threshold = uint32_t((uint64_t(1) << 32) % range);
            while (uint32_t(m) < threshold) {
                rngBits32(s, 1, &x);
                m = uint64_t(x) * range;
            }
        }
        // The high word lies in 0 to range - 1; adding it to a in 64 bits avoids overflow.
        out[i] = int32_t(int64_t(a) + int64_t(m >> 32));
    }
    return RNG_OK;
}

int32_t rngiBernoulli(RngStream* s, uint64_t n, int32_t* out, double p) {
    if (!(p >= 0.0 && p <= 1.0)) return RNG_STATUS_BAD_ARG;
    // The strict comparison makes p = 0 give only zeros and, with outputs below 1, p = 1 only
    // ones.
    for (uint64_t i = 0; i < n; ++i) out[i] = rngNextUniform(s) < p ? 1 : 0;
    return RNG_OK;
}

int32_t rngiGeometric(RngStream* s, uint64_t n, int32_t* out, double p) {
    if (!(p > 0.0 && p <= 1.0)) return RNG_STATUS_BAD_ARG;
    // Handled apart because log1p(-1) is minus infinity; no output is drawn.
    if (p == 1.0) {
        for (uint64_t i = 0; i < n; ++i) out[i] = 0;
        return RNG_OK;
    }
    // floor(ln(1 - u) / ln(1 - p)) is at least k with probability (1 - p)^k. For p = 0.5, u = 0.8
    // the quotient is 2.32, so the draw is 2.
    const double lq = std::log1p(-p);
    for (uint64_t i = 0; i < n; ++i)
        if (!toI32(std::floor(std::log1p(-rngNextUniform(s)) / lq), &out[i])) return RNG_STATUS_INT_RANGE;
    return RNG_OK;
}

int32_t rngiPoisson(RngStream* s, uint64_t n, int32_t* out, double lambda) {
    if (!positiveFinite(lambda)) return RNG_STATUS_BAD_ARG;
    for (uint64_t i = 0; i < n; ++i)
        if (!toI32(double(poissonOne(s, lambda)), &out[i])) return RNG_STATUS_INT_RANGE;
    return RNG_OK;
}

int32_t rngiBinomial(RngStream* s, uint64_t n, int32_t* out, int32_t trials, double p) {
    if (trials < 0 || !(p >= 0.0 && p <= 1.0)) return RNG_STATUS_BAD_ARG;
    for (uint64_t i = 0; i < n; ++i) {
        // The certain outcomes draw nothing and keep p strictly inside (0, 1) for binomialOne.
        if (p == 0.0 || trials == 0) out[i] = 0;
        else if (p == 1.0) out[i] = trials;
        else out[i] = int32_t(binomialOne(s, trials, p));
    }
    return RNG_OK;
}

int32_t rngiNegBinomial(RngStream* s, uint64_t n, int32_t* out, double a, double p) {
    if (!positiveFinite(a) || !(p > 0.0 && p <= 1.0)) return RNG_STATUS_BAD_ARG;
    const double scale = (1.0 - p) / p;
    for (uint64_t i = 0; i < n; ++i) {
        // Gamma-Poisson mixture.
        const double lambda = scale * gammaStd(s, a);
        out[i] = 0;
        // lambda is 0 when p is 1 or the gamma underflows; the count then stays 0 without a
        // Poisson draw.
        if (lambda > 0.0 && !toI32(double(poissonOne(s, lambda)), &out[i])) return RNG_STATUS_INT_RANGE;
    }
    return RNG_OK;
}

int32_t rngiHypergeometric(RngStream* s, uint64_t n, int32_t* out, int32_t l, int32_t ss, int32_t m) {
    if (l < 0 || ss < 0 || m < 0 || ss > l || m > l) return RNG_STATUS_BAD_ARG;
    // Sequential drawing of the smaller of the sample and its complement.
    const bool complement = ss > l / 2;
    // For l = 10, ss = 8, m = 4 only the 2 units left out are drawn; if 1 of them is marked, the
    // sample holds 4 - 1 = 3.
    const int64_t draws = complement ? int64_t(l) - ss : ss;
    for (uint64_t i = 0; i < n; ++i) {
        int64_t left = l, marked = m, got = 0;
        for (int64_t k = 0; k < draws; ++k) {
            // The next unit is marked with probability marked / left. At marked = 0 the test
            // cannot succeed, so the count never goes negative.
            if (rngNextUniform(s) * double(left) < double(marked)) {
                ++got;
                --marked;
            }
            --left;
        }
        out[i] = int32_t(complement ? m - got : got);
    }
    return RNG_OK;
}
