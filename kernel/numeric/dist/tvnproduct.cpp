// Inclusion-exclusion over the positive limits and the half-range Hermite product rule of each
// term, with the LINPACK-style Cholesky factor, inverse and determinant it needs.
#include "numeric/dist/tvnproduct.h"

#include <cmath>

#include "values/valuecell.h"
#include "numeric/dense/blas1.h"

namespace {

// Computes a multivariate normal probability as a signed sum of terms whose limits are all zero or
// negative, each integrated on a grid of quadrature points. mvnInclusionExclusion writes each
// term's limits and signed correlations into the caller's work block and hands them to
// mvnProductRule. That copies the matrix, factors it with choleskyUpper, takes the inverse and
// determinant from cholInverseDet and then sums the grid. Both kernels share the one work block
// but write to different arrays of it, so a term cannot disturb the enumeration. A fault in a term
// ends the whole sum.
constexpr int32_t MAX_NODES = MVN_PRODUCT_MAX_ORDER;
constexpr double EXPONENT_FLOOR = -15; // points whose exponent is below this add nothing
constexpr double DET_POWER_FLOOR = -30;

// Half-range Hermite rules for int_0^inf exp(-y^2) f(y) dy, orders 2 to 10.
constexpr double HERMITE_NODE[9][MAX_NODES] = {
    {0.300193931060839, 1.25242104533372},
    {0.190554149798192, 0.848251867544577, 1.79977657841573},
    {0.133776446996068, 0.62432469018719, 1.34253782564499, 2.26266447701036},
    {0.100242151968216, 0.482813966046201, 1.06094982152572, 1.77972941852026, 2.66976035608766},
    {0.0786006594130979, 0.386739410270631, 0.866429471682044, 1.46569804966352, 2.172707796939, 3.03682016932287},
    {0.0637164846067008, 0.318192018888619, 0.724198989258373, 1.23803559921509, 1.83852822027095,
     2.53148815132768, 3.37345643012458},
    {0.0529786439318514, 0.267398372167767, 0.616302884182402, 1.06424631211623, 1.58885586227006,
     2.18392115309586, 2.86313388370808, 3.6860071627244},
    {0.0449390308011934, 0.228605305560535, 0.532195844331646, 0.927280745338081, 1.39292385519588,
     1.91884309919743, 2.50624783400574, 3.17269213348124, 3.97889886978978},
    {0.0387385243257289, 0.198233304013083, 0.465201111814767, 0.816861885592273, 1.23454132402818,
     1.70679814968913, 2.22994008892494, 2.80910374689875, 3.46387241949586, 4.25536180636608},
};
constexpr double HERMITE_WEIGHT[9][MAX_NODES] = {
    {0.640529179684379, 0.245697745768379},
    {0.446029770466658, 0.396468266998335, 0.0437288879877644},
    {0.325302999756919, 0.421107101852062, 0.13344250035752, 0.00637432348625728},
    {0.248406152028443, 0.392331066652399, 0.211418193076057, 0.0332466603513439, 0.000824853344515628},
    {0.196849675488598, 0.349154201525395, 0.257259520584421, 0.0760131375840057, 0.00685191862513596,
     9.84716452019267e-05},
    {0.160609965149261, 0.306319808158099, 0.275527141784905, 0.120630193130784, 0.0218922863438067,
     0.00123644672831056, 1.10841575911059e-05},
    {0.13410918845336, 0.26833075447264, 0.275953397988422, 0.15744828261879, 0.0448141099174625,
     0.00536793575602526, 0.000202063649132407, 1.19259692659532e-06},
    {0.114088970242118, 0.235940791223685, 0.266425473630253, 0.183251679101663, 0.0713440493066916,
     0.0139814184155604, 0.00116385272078519, 3.05670214897831e-05, 1.23790511337496e-07},
    {0.0985520975191087, 0.208678066608185, 0.252051688403761, 0.198684340038387, 0.097198422760062,
     0.0270244164355446, 0.00380464962249537, 0.000228886243044656, 4.34534479844469e-06, 1.24773714817825e-08},
};

// Upper Cholesky factor in place (row order, upper triangle), column by column; false when a
// pivot argument is not positive.
bool choleskyUpper(double* a, int32_t m) {
    for (int32_t j = 0; j < m; ++j) {
        double s = 0;
        for (int32_t k = 0; k < j; ++k) {
            // Stride m walks down columns k and j above row k, which earlier steps have finished.
            // The strict lower triangle is never read.
            double t = a[k * m + j] - blasDot(k, &a[k], m, &a[j], m);
            t /= a[k * m + k];
            a[k * m + j] = t;
            s += t * t;
        }
        s = a[j * m + j] - s;
        // The negated test also rejects a NaN pivot, which s <= 0 would let through.
        if (!(s > 0)) return false;
        a[j * m + j] = std::sqrt(s);
    }
    return true;
}

} // namespace

// The determinant is taken first, because the inversion overwrites the diagonal it is read from.
// Diagonal entries 1 and sqrt(0.75) give 0.75, stored as mantissa 7.5 and power -1.
void cholInverseDet(double* a, int32_t m, double* mantissa, double* power) {
    double d = 1, e = 0;
    for (int32_t i = 0; i < m; ++i) {
        d *= a[i * m + i] * a[i * m + i];
        // A zero product would never leave the scaling loop below.
        if (d == 0) break;
        while (d < 1) d *= 10, e -= 1;
        while (d >= 10) d /= 10, e += 1;
    }
    *mantissa = d;
    *power = e;
    // Inverse of the factor, column by column.
    for (int32_t k = 0; k < m; ++k) {
        a[k * m + k] = 1 / a[k * m + k];
        blasScal(k, -a[k * m + k], &a[k], m);
        for (int32_t j = k + 1; j < m; ++j) {
            // The factor's entry is saved and cleared because column j now starts to collect
            // entries of the inverse, down to row k.
            const double t = a[k * m + j];
            a[k * m + j] = 0;
            blasAxpy(k + 1, t, &a[k], m, &a[j], m);
        }
    }
    // inverse(R) times its transpose.
    for (int32_t j = 0; j < m; ++j) {
        // Column j must still be unscaled here, since its entries are both the multipliers and the
        // vector added to earlier columns; its own diagonal is applied only afterwards.
        for (int32_t k = 0; k < j; ++k) blasAxpy(k + 1, a[k * m + j], &a[j], m, &a[k], m);
        blasScal(j + 1, a[j * m + j], &a[j], m);
    }
}

double mvnProductRule(int32_t m, int32_t order, const double* s, const double* R, int32_t* fault,
                      MvnProductWork* work) {
    *fault = 0;
    if (m > MVN_PRODUCT_MAX_DIM) {
        *fault = MVN_FAULT_DIMENSION;
        return 0;
    }
    if (order < MVN_PRODUCT_MIN_ORDER || order > MVN_PRODUCT_MAX_ORDER) order = MVN_PRODUCT_MAX_ORDER;
    // With every variable dropped the term is the empty probability 1, which the
    // inclusion-exclusion sum relies on.
    if (m <= 0) return 1;
    double* a = work->factor;
    // The factorization works in place, so the caller's matrix is copied.
    for (int32_t i = 0; i < m * m; ++i) a[i] = R[i];
    if (!choleskyUpper(a, m)) {
        *fault = MVN_FAULT_SINGULAR;
        return 0;
    }
    double d, e;
    cholInverseDet(a, m, &d, &e);
    if (!(d > 0) || e <= DET_POWER_FLOOR) {
        *fault = MVN_FAULT_SINGULAR;
        return 0;
    }
    // The inverse comes back as an upper triangle only, while the quadratic form below reads the
    // full matrix.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < i; ++j) a[i * m + j] = a[j * m + i];
    const double pi = 4 * std::atan(1.0);
    double c = d * std::pow(10.0, e);
    // Substituting x = s - scale * y turns the region x <= s into y >= 0. The normalizing constant
    // becomes the square root of the determinant times pi * a[i][i] over all i.
    for (int32_t i = 0; i < m; ++i) {
        work->scale[i] = std::sqrt(2 / a[i * m + i]);
        work->scaled[i] = s[i] / work->scale[i];
        work->ruleIndex[i] = 0;
        c *= pi * a[i * m + i];
    }
    c = std::sqrt(c);
    // This needs every scale and overwrites the diagonal they came from, so it cannot be merged
    // into the loop above. The scaled diagonal becomes 1.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t j = 0; j < m; ++j) a[i * m + j] *= work->scale[i] * work->scale[j] / 2;

    const double* node = HERMITE_NODE[order - MVN_PRODUCT_MIN_ORDER];
    const double* weight = HERMITE_WEIGHT[order - MVN_PRODUCT_MIN_ORDER];
    double sum = 0;
    for (;;) {
        // The rule's weights already contain exp(-y^2), so y^2 is added back before the quadratic
        // form is subtracted. For one variable, s = 0 and order 2, the exponent is 0 at both
        // nodes: the weights sum to 0.886227, c is sqrt(pi) = 1.772454, and the result is 0.5.
        double e2 = 0, w = 1;
        for (int32_t i = 0; i < m; ++i) {
            const double y = node[work->ruleIndex[i]];
            work->offset[i] = y - work->scaled[i];
            e2 += y * y;
            w *= weight[work->ruleIndex[i]];
        }
        for (int32_t i = 0; i < m; ++i)
            for (int32_t j = 0; j < m; ++j) e2 -= work->offset[i] * a[i * m + j] * work->offset[j];
        if (e2 >= EXPONENT_FLOOR) sum += std::exp(e2) * w;
        // Two variables at order 2 run (0,0), (1,0), (0,1), (1,1). The cost is order^m points, so
        // it grows quickly with the dimension.
        int32_t i = 0; // next combination, the first index fastest
        while (i < m && ++work->ruleIndex[i] == order) work->ruleIndex[i++] = 0;
        if (i == m) break;
    }
    return sum / c;
}

double mvnInclusionExclusion(int32_t n, int32_t order, const double* h, const double* R, int32_t* fault,
                             MvnProductWork* work) {
    *fault = 0;
    if (n > MVN_PRODUCT_MAX_DIM) {
        *fault = MVN_FAULT_DIMENSION;
        return missingValue();
    }
    // Code 0 keeps a variable as it is, 1 reflects it and 2 drops it. Only positive limits start
    // at 1 and alternate with 2; a NaN limit gets 0 and is caught when the first term is built.
    for (int32_t i = 0; i < n; ++i) work->code[i] = h[i] > 0 ? 1 : 0;
    double total = 0;
    for (;;) {
        int32_t m = 0, reversed = 0;
        for (int32_t i = 0; i < n; ++i)
            if (work->code[i] != 2) work->kept[m++] = i;
        for (int32_t a = 0; a < m; ++a) {
            const int32_t i = work->kept[a];
            const bool ri = work->code[i] == 1;
            reversed += ri ? 1 : 0;
            work->limit[a] = ri ? -h[i] : h[i];
            if (std::isnan(work->limit[a])) return work->limit[a];
            for (int32_t b = 0; b < m; ++b) {
                const int32_t j = work->kept[b];
                double v = R[i * n + j];
                if (std::isnan(v)) return v;
                // One sign change for each reflected variable: a pair with both reflected keeps
                // its correlation, and the diagonal stays positive.
                if (ri) v = -v;
                if (work->code[j] == 1) v = -v;
                work->sub[a * m + b] = v;
            }
        }
        // kept limits and sub-matrix live in work; the rule uses its own factor storage
        const double term = mvnProductRule(m, order, work->limit, work->sub, fault, work);
        if (*fault) return missingValue();
        // P(X <= h) is 1 - P(-X <= -h) for one variable, so each reflection flips the sign. For h
        // = 1 the terms are about -0.158655 and 1, giving 0.841345.
        total += reversed % 2 ? -term : term;
        // Counts through the 1 and 2 codes, first variable fastest, and skips the zeros. Two
        // positive limits give (1,1), (2,1), (1,2), (2,2); running past the end means all terms
        // are done.
        int32_t i = 0;
        for (; i < n; ++i) {
            if (work->code[i] == 1) {
                work->code[i] = 2;
                break;
            }
            if (work->code[i] == 2) work->code[i] = 1;
        }
        if (i == n) return total;
    }
}
