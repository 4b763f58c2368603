// Error function and normal distribution vector maths over libm's erf and erfc; the inverses by
// AS 241 (Wichura 1988) or a series start, each polished by Halley steps on erf or erfc.
// Not the interpreter's own normal kernels (distnormal.cpp).
#include "numeric/special/vmlnormal.h"

#include <cmath>
#include <limits>

#include <immintrin.h>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double SQRT1_2 = 0.70710678118654752440;
constexpr double SQRT2PI = 2.50662827463100050242;
constexpr double TWO_OVER_SQRT_PI = 1.12837916709551257390;
constexpr double PI = 3.14159265358979323846;
constexpr double ERFINV_SERIES_TOP = 0.5; // below: a series start polished on erf; above: through erfc
// Below: y/2 of erfcinv is no longer a normal double and erfc(z) itself underflows near the answer,
// so the root is taken on the logarithm of erfc's asymptotic series.
constexpr double ERFCINV_LOG_BELOW = 2 * std::numeric_limits<double>::min();
constexpr int32_t ERFC_ASYMPTOTIC_TERMS = 8; // the next term is below 1e-18 for z above 26
constexpr int32_t ERFCINV_LOG_STEPS = 6;     // Newton steps from sqrt(-ln y); quadratic from the start
constexpr double LN_SQRT_PI = 0.57236494292470008707;

constexpr double AS241_SPLIT1 = 0.425;
constexpr double AS241_SPLIT2 = 5;
constexpr double AS241_CONST1 = 0.180625;
constexpr double AS241_CONST2 = 1.6;

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

} // namespace

namespace {

// PPND16's rational functions, numerator and denominator coefficients from the highest power down.
constexpr int AS241_TERMS = 8;
constexpr double AS241_CENTRAL_NUM[AS241_TERMS] = {
    2.5090809287301226727e+3, 3.3430575583588128105e+4, 6.7265770927008700853e+4, 4.5921953931549871457e+4,
    1.3731693765509461125e+4, 1.9715909503065514427e+3, 1.3314166789178437745e+2, 3.3871328727963666080e+0};
constexpr double AS241_CENTRAL_DEN[AS241_TERMS] = {
    5.2264952788528545610e+3, 2.8729085735721942674e+4, 3.9307895800092710610e+4, 2.1213794301586595867e+4,
    5.3941960214247511077e+3, 6.8718700749205790830e+2, 4.2313330701600911252e+1, 1.0};
constexpr double AS241_NEAR_NUM[AS241_TERMS] = {
    7.74545014278341407640e-4, 2.27238449892691845833e-2, 2.41780725177450611770e-1, 1.27045825245236838258e+0,
    3.64784832476320460504e+0, 5.76949722146069140550e+0, 4.63033784615654529590e+0, 1.42343711074968357734e+0};
constexpr double AS241_NEAR_DEN[AS241_TERMS] = {
    1.05075007164441684324e-9, 5.47593808499534494600e-4, 1.51986665636164571966e-2, 1.48103976427480074590e-1,
    6.89767334985100004550e-1, 1.67638483018380384940e+0, 2.05319162663775882187e+0, 1.0};
constexpr double AS241_FAR_NUM[AS241_TERMS] = {
    2.01033439929228813265e-7, 2.71155556874348757815e-5, 1.24266094738807843860e-3, 2.65321895265761230930e-2,
    2.96560571828504891230e-1, 1.78482653991729133580e+0, 5.46378491116411436990e+0, 6.65790464350110377720e+0};
constexpr double AS241_FAR_DEN[AS241_TERMS] = {
    2.04426310338993978564e-15, 1.42151175831644588870e-7, 1.84631831751005468180e-5, 7.86869131145613259100e-4,
    1.48753612908506148525e-2, 1.36929880922735805310e-1, 5.99832206555887937690e-1, 1.0};
constexpr int64_t AVX_LANES = 4;
constexpr int AS241_TAIL_BATCH = 256; // tail lanes noted before the scalar tail pass runs

double horner(const double (&c)[AS241_TERMS], double r) {
    double acc = c[0];
    for (int k = 1; k < AS241_TERMS; ++k) acc = acc * r + c[k];
    return acc;
}

// |q| = |p - 0.5| <= AS241_SPLIT1.
double as241Central(double q) {
    const double r = AS241_CONST1 - q * q;
    return q * horner(AS241_CENTRAL_NUM, r) / horner(AS241_CENTRAL_DEN, r);
}

double as241Tail(double p, double q) {
    double r = std::sqrt(-std::log(q < 0 ? p : 1 - p));
    double x;
    if (r <= AS241_SPLIT2) {
        r -= AS241_CONST2;
        x = horner(AS241_NEAR_NUM, r) / horner(AS241_NEAR_DEN, r);
    } else {
        r -= AS241_SPLIT2;
        x = horner(AS241_FAR_NUM, r) / horner(AS241_FAR_DEN, r);
    }
    return q < 0 ? -x : x;
}

// The central form on four lanes, with the scalar form's operations in its order (no fused
// multiply-add), so every lane gives the scalar value; the lanes in the tails are redone.
__attribute__((target("avx"))) __m256d hornerAvx(const double (&c)[AS241_TERMS], __m256d r) {
    __m256d acc = _mm256_set1_pd(c[0]);
    for (int k = 1; k < AS241_TERMS; ++k) acc = _mm256_add_pd(_mm256_mul_pd(acc, r), _mm256_set1_pd(c[k]));
    return acc;
}

// Lanes in the tails are noted in a first pass and redone by the scalar tail in a second, so the
// first runs without branches.
__attribute__((target("avx"))) void vdAs241Avx(int64_t n, const double* a, double* y) {
    const __m256d half = _mm256_set1_pd(0.5), c1 = _mm256_set1_pd(AS241_CONST1);
    const __m256d split = _mm256_set1_pd(AS241_SPLIT1), signBit = _mm256_set1_pd(-0.0);
    double tailP[AS241_TAIL_BATCH];
    int64_t tailAt[AS241_TAIL_BATCH];
    int64_t i = 0;
    while (i + AVX_LANES <= n) {
        int tails = 0;
        for (; i + AVX_LANES <= n && tails + AVX_LANES <= AS241_TAIL_BATCH; i += AVX_LANES) {
            const __m256d p = _mm256_loadu_pd(a + i);
            const __m256d q = _mm256_sub_pd(p, half);
            const __m256d r = _mm256_sub_pd(c1, _mm256_mul_pd(q, q));
            const __m256d x =
                _mm256_div_pd(_mm256_mul_pd(q, hornerAvx(AS241_CENTRAL_NUM, r)), hornerAvx(AS241_CENTRAL_DEN, r));
            const int mask = _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(signBit, q), split, _CMP_NLE_UQ));
            double pv[AVX_LANES];
            _mm256_storeu_pd(pv, p); // a and y may be one array: p is kept before x lands
            for (int k = 0; k < AVX_LANES; ++k) { // branch-free compaction of the tail lanes
                tailP[tails] = pv[k];
                tailAt[tails] = i + k;
                tails += (mask >> k) & 1;
            }
            _mm256_storeu_pd(y + i, x);
        }
        for (int t = 0; t < tails; ++t) y[tailAt[t]] = as241Tail(tailP[t], tailP[t] - 0.5);
    }
    for (; i < n; ++i) y[i] = vmlAs241(a[i]);
}

const bool haveAvx = __builtin_cpu_supports("avx");

} // namespace

double vmlAs241(double p) {
    const double q = p - 0.5;
    if (std::fabs(q) <= AS241_SPLIT1) return as241Central(q);
    return as241Tail(p, q);
}

void vdAs241(int64_t n, const double* a, double* r) {
    if (haveAvx) return vdAs241Avx(n, a, r);
    for (int64_t i = 0; i < n; ++i) r[i] = vmlAs241(a[i]);
}

namespace {

// One Halley step towards Phi(x) = p for p <= 0.5, on the lower tail where erfc keeps its digits.
double refineLowerQuantile(double x, double p) {
    const double e = 0.5 * std::erfc(-x * SQRT1_2) - p;
    const double u = e * SQRT2PI * std::exp(x * x / 2);
    if (!std::isfinite(u)) return x;
    return x - u / (1 + x * u / 2);
}

// Halley step towards erfc(z) = y; erfc'' = -2z erfc'.
double refineErfc(double z, double y) {
    const double d = -TWO_OVER_SQRT_PI * std::exp(-z * z);
    if (d == 0) return z;
    const double u = (std::erfc(z) - y) / d;
    return z - u / (1 + z * u);
}

// Halley step towards erf(z) = x.
double refineErf(double z, double x) {
    const double u = (std::erf(z) - x) / (TWO_OVER_SQRT_PI * std::exp(-z * z));
    return z - u / (1 + z * u);
}

// erfc(z) = e^(-z^2) S / (z sqrt(pi)) for large z; S's series, and ln erfc(z) from it.
double erfcAsymptoticSum(double z) {
    const double u = 1 / (2 * z * z);
    double term = 1, sum = 1;
    for (int32_t k = 1; k <= ERFC_ASYMPTOTIC_TERMS; ++k) {
        term *= -(2 * k - 1) * u;
        sum += term;
    }
    return sum;
}

// The z with ln erfc(z) = ln y, for y below ERFCINV_LOG_BELOW: Newton on ln erfc, whose
// derivative is -2z/S.
double erfcInvFromLog(double y) {
    const double lnY = std::log(y);
    double z = std::sqrt(-lnY);
    for (int32_t i = 0; i < ERFCINV_LOG_STEPS; ++i) {
        const double s = erfcAsymptoticSum(z);
        const double h = -z * z - std::log(z) - LN_SQRT_PI + std::log(s) - lnY;
        z += h * s / (2 * z);
    }
    return z;
}

} // namespace

double vmlErf(double x) { return std::erf(x); }

double vmlErfc(double x) { return std::erfc(x); }

double vmlCdfNorm(double x) { return 0.5 * std::erfc(-x * SQRT1_2); }

double vmlCdfNormInv(double p) {
    if (std::isnan(p)) return p;
    if (p < 0 || p > 1) return nan();
    if (p == 0) return -INF;
    if (p == 1) return INF;
    const double x = vmlAs241(p);
    if (p <= 0.5) return refineLowerQuantile(x, p);
    return -refineLowerQuantile(-x, 1 - p); // 1 - p is exact here
}

double vmlErfcInv(double y) {
    if (std::isnan(y)) return y;
    if (y < 0 || y > 2) return nan();
    if (y == 0) return INF;
    if (y == 2) return -INF;
    if (y > 1) return -vmlErfcInv(2 - y); // exact for y in [1, 2]
    if (y < ERFCINV_LOG_BELOW) return erfcInvFromLog(y);
    // erfc(z) = 2 Phi(-z sqrt 2)
    const double z = -vmlCdfNormInv(y / 2) * SQRT1_2;
    return refineErfc(z, y);
}

double vmlErfInv(double x) {
    if (std::isnan(x)) return x;
    const double ax = std::fabs(x);
    if (ax > 1) return nan();
    if (ax == 1) return x > 0 ? INF : -INF;
    if (ax == 0) return x; // keeps -0
    if (ax > ERFINV_SERIES_TOP) {
        const double z = vmlErfcInv(1 - ax); // 1 - ax is exact here
        return x < 0 ? -z : z;
    }
    // Maclaurin series of erfinv to x^7, then two Halley steps on erf.
    const double t = PI * x * x;
    double z = 0.5 * std::sqrt(PI) * x * (1 + t / 12 + 7 * t * t / 480 + 127 * t * t * t / 40320);
    z = refineErf(z, x);
    return refineErf(z, x);
}

namespace {
template <double (*F)(double)>
void applyEach(int64_t n, const double* a, double* r) {
    for (int64_t i = 0; i < n; ++i) r[i] = F(a[i]);
}
} // namespace

void vdErf(int64_t n, const double* a, double* r) { applyEach<vmlErf>(n, a, r); }
void vdErfc(int64_t n, const double* a, double* r) { applyEach<vmlErfc>(n, a, r); }
void vdErfInv(int64_t n, const double* a, double* r) { applyEach<vmlErfInv>(n, a, r); }
void vdErfcInv(int64_t n, const double* a, double* r) { applyEach<vmlErfcInv>(n, a, r); }
void vdCdfNorm(int64_t n, const double* a, double* r) { applyEach<vmlCdfNorm>(n, a, r); }
void vdCdfNormInv(int64_t n, const double* a, double* r) { applyEach<vmlCdfNormInv>(n, a, r); }
