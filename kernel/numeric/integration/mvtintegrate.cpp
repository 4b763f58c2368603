// Driver of the multivariate normal and t integration: reordering and Cholesky factor, the closed
// forms for one and two effective variables, and the integrand of the lattice rule.
// Not the lattice rule itself (mvtlattice.cpp) nor the scalar helpers (mvtdist.cpp).
#include "numeric/integration/mvtintegrate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Fixed figures that mvtIntegrate hands back for closed-form results; they are not estimated per
// call.
constexpr double MVT_ONE_DIM_ERROR = 2e-16; // error reported by the closed forms
constexpr double MVT_TWO_DIM_ERROR = 1e-15;
constexpr double MVT_PIVOT_TOL = 1e-6;      // times i^2: variances below count as zero
constexpr double MVT_DENSITY_FAR = 10;      // the normal density is taken as 0 beyond
constexpr double SQRT_2PI = 2.506628274631001;

// At the cutoff the dropped density is below 1e-22. It only feeds the expected values in
// mvtSortLimits, which steer the ordering.
double density(double x) { return std::fabs(x) < MVT_DENSITY_FAR ? std::exp(-x * x / 2) / SQRT_2PI : 0.0; }

// d = Phi(a) for a lower limit, e = Phi(b) for an upper limit, e >= d.
void limitProbabilities(double a, double b, int32_t flag, double* d, double* e) {
    *d = 0;
    *e = 1;
    // A negative flag keeps the full range 0 to 1. Crossed limits end as an empty range, since e
    // is raised to d.
    if (flag >= 0) {
        if (flag != MVT_UPPER_ONLY) *d = mvtPhi(a);
        if (flag != MVT_LOWER_ONLY) *e = mvtPhi(b);
    }
    *e = std::max(*e, *d);
}

// Moves the singular variable i in front of position l, one exchange with its predecessor at a time.
void moveBefore(int32_t i, int32_t l, double* a, double* b, double* dl, int32_t* infi, double* cov) {
    // Rows trade places but columns do not, because a column stands for an integration variable. A
    // displaced row therefore keeps its pivot in its old column, now left of the diagonal, which
    // is what mvtIntegrandValue looks for.
    for (int32_t k = i - 1; k >= l; --k) {
        for (int32_t m = 0; m <= k; ++m) std::swap(cov[mvtPacked(k, m)], cov[mvtPacked(k + 1, m)]);
        std::swap(a[k], a[k + 1]);
        std::swap(b[k], b[k + 1]);
        std::swap(dl[k], dl[k + 1]);
        std::swap(infi[k], infi[k + 1]);
    }
}

// Row i is a multiple of earlier ones: express its limits in the last variable it depends on.
void placeSingular(int32_t i, int32_t nd, double eps, double* a, double* b, double* dl, int32_t* infi, double* cov) {
    // Clears what rounding left in this column, since a singular row brings no integration
    // variable of its own.
    for (int32_t l = i + 1; l < nd; ++l) cov[mvtPacked(l, i)] = 0;
    // Searches backwards for the last column with a real coefficient; smaller ones on the way are
    // set to exact zero.
    for (int32_t j = i - 1; j >= 0; --j) {
        const double c = cov[mvtPacked(i, j)];
        if (!(std::fabs(c) > eps)) {
            cov[mvtPacked(i, j)] = 0;
            continue;
        }
        a[i] /= c;
        b[i] /= c;
        dl[i] /= c;
        // Dividing by a negative coefficient reverses the inequality. With c = -2 an upper limit
        // of 4 becomes a lower limit of -2, so the limits swap and flag 0 becomes 1 or the
        // reverse.
        if (c < 0) {
            std::swap(a[i], b[i]);
            if (infi[i] != MVT_BOTH) infi[i] = 1 - infi[i];
        }
        for (int32_t l = 0; l < j; ++l) cov[mvtPacked(i, l)] /= c;
        cov[mvtPacked(i, j)] = 1;
        // Constraints on one integration variable stand together: before the first later row
        // that already uses the next integration variable.
        for (int32_t l = j + 1; l < i; ++l)
            if (cov[mvtPacked(l, j + 1)] > 0) {
                moveBefore(i, l, a, b, dl, infi, cov);
                break;
            }
        return;
    }
}

} // namespace

// Exchanges two variables in the packed lower triangle and needs p < q. The three loops cover the
// columns before p, the stretch between p and q, and the rows after q; the entry (q, p) stays, as
// it is its own mirror image.
void mvtSwapVariables(int32_t p, int32_t q, double* a, double* b, double* dl, int32_t* infi, int32_t n, double* cov) {
    std::swap(a[p], a[q]);
    std::swap(b[p], b[q]);
    std::swap(dl[p], dl[q]);
    std::swap(infi[p], infi[q]);
    std::swap(cov[mvtPacked(p, p)], cov[mvtPacked(q, q)]);
    for (int32_t j = 0; j < p; ++j) std::swap(cov[mvtPacked(p, j)], cov[mvtPacked(q, j)]);
    for (int32_t j = p + 1; j < q; ++j) std::swap(cov[mvtPacked(j, p)], cov[mvtPacked(q, j)]);
    for (int32_t j = q + 1; j < n; ++j) std::swap(cov[mvtPacked(j, p)], cov[mvtPacked(j, q)]);
}

// Builds the row-scaled Cholesky factor while choosing the order: each step takes the remaining
// variable with the narrowest conditional probability range, with earlier variables fixed at their
// expected values in y. On return the first *nd positions hold the variables with finite limits.
void mvtSortLimits(int32_t n, const double* lower, const double* upper, const double* delta, const double* correl,
                   const int32_t* infin, double* y, bool pivot, int32_t* nd, double* a, double* b, double* dl,
                   double* cov, int32_t* infi, int32_t* inform) {
    *inform = MVT_OK;
    int32_t m = n;
    for (int32_t i = 0; i < n; ++i) {
        a[i] = b[i] = dl[i] = 0;
        infi[i] = infin[i];
        if (infi[i] < 0) {
            --m;
        } else {
            if (infi[i] != MVT_UPPER_ONLY) a[i] = lower[i];
            if (infi[i] != MVT_LOWER_ONLY) b[i] = upper[i];
            dl[i] = delta[i];
        }
        // correl holds the strict lower triangle row by row, so row i starts at i * (i - 1) / 2;
        // row 2 occupies positions 1 and 2.
        for (int32_t j = 0; j < i; ++j) cov[mvtPacked(i, j)] = correl[i * (i - 1) / 2 + j];
        cov[mvtPacked(i, i)] = 1;
    }
    *nd = m;
    if (m <= 0) return;
    // Variables without finite limits go behind all the others.
    for (int32_t i = n - 1; i >= m; --i) {
        // Positions above i already hold unbounded variables, so if i holds a bounded one, an
        // unbounded one must still sit below it. That also gives mvtSwapVariables its smaller
        // index first.
        if (infi[i] < 0) continue;
        for (int32_t j = 0; j < i; ++j)
            if (infi[j] < 0) {
                mvtSwapVariables(j, i, a, b, dl, infi, n, cov);
                break;
            }
    }
    for (int32_t i = 0; i < m; ++i) {
        // The tolerance grows with the number of eliminations done, from 0 at i = 0 to 9e-6 at i =
        // 3.
        const double eps = MVT_PIVOT_TOL * double(i) * double(i);
        double bestSpan = 1, bestSigma = 0, bestA = 0, bestB = 0;
        int32_t best = i;
        for (int32_t j = i; j < m; ++j) {
            if (!pivot && j > i) break;
            const double var = cov[mvtPacked(j, j)];
            // Variables with no usable variance left are passed over, so when pivoting they come
            // last. If none qualifies, bestSigma stays 0 and the singular branch runs.
            if (!(var > eps)) continue;
            const double sigma = std::sqrt(var);
            double s = dl[j];
            for (int32_t k = 0; k < i; ++k) s += cov[mvtPacked(j, k)] * y[k];
            const double al = (a[j] - s) / sigma, be = (b[j] - s) / sigma;
            double d, e;
            limitProbabilities(al, be, infi[j], &d, &e);
            // A span never exceeds the starting value 1, so the first usable candidate is
            // accepted; on ties the later one wins.
            if (bestSpan >= e - d) {
                best = j;
                bestSpan = e - d;
                bestSigma = sigma;
                bestA = al;
                bestB = be;
            }
        }
        if (best > i) mvtSwapVariables(i, best, a, b, dl, infi, n, cov);
        // A variance clearly below zero cannot come from a valid correlation matrix. mvtIntegrate
        // then returns value 0 with error 1.
        if (cov[mvtPacked(i, i)] < -eps) *inform = MVT_NOT_PSD;
        cov[mvtPacked(i, i)] = bestSigma;
        if (bestSigma > 0) {
            for (int32_t l = i + 1; l < m; ++l) {
                cov[mvtPacked(l, i)] /= bestSigma;
                // Removes the chosen variable's share from the remaining block. Rows run upwards,
                // so every cov entry of column i used here has already been divided by bestSigma.
                for (int32_t k = i + 1; k <= l; ++k) cov[mvtPacked(l, k)] -= cov[mvtPacked(l, i)] * cov[mvtPacked(k, i)];
            }
            if (bestSpan > eps) {
                const double lo = infi[i] != MVT_UPPER_ONLY ? density(bestA) : 0.0;
                const double hi = infi[i] != MVT_LOWER_ONLY ? density(bestB) : 0.0;
                // Mean of a standard normal truncated to the limits: for [0, inf) it is 0.3989 /
                // 0.5, about 0.80. If the span is too small to divide by, the finite limit or the
                // midpoint stands in.
                y[i] = (lo - hi) / bestSpan;
            } else if (infi[i] == MVT_UPPER_ONLY) {
                y[i] = bestB;
            } else if (infi[i] == MVT_LOWER_ONLY) {
                y[i] = bestA;
            } else {
                y[i] = (bestA + bestB) / 2;
            }
            // Scales the row to a unit diagonal, with its limits and shift, so the integrand can
            // compare the limits with the integration variable directly.
            for (int32_t j = 0; j <= i; ++j) cov[mvtPacked(i, j)] /= bestSigma;
            a[i] /= bestSigma;
            b[i] /= bestSigma;
            dl[i] /= bestSigma;
        } else {
            placeSingular(i, m, eps, a, b, dl, infi, cov);
            y[i] = 0;
        }
    }
}

void mvtIntegrandValue(int32_t m, const double* w, double r, const double* dl, const int32_t* infi, const double* a,
                       const double* b, const double* cov, double* y, double* di, double* ei, int32_t* k,
                       double* value) {
    *value = 1;
    *k = 0;
    *di = 0;
    *ei = 1;
    // Running intersection of the limits from consecutive rows that constrain the same integration
    // variable.
    bool hasLower = false, hasUpper = false;
    double lo = 0, hi = 0;
    for (int32_t i = 0; i < m; ++i) {
        double s = dl[i];
        // Only variables already fixed enter the sum; the coefficient of the current one is 1 and
        // stays implicit.
        const int32_t used = std::min(i, *k);
        for (int32_t j = 0; j < used; ++j) s += cov[mvtPacked(i, j)] * y[j];
        if (infi[i] != MVT_UPPER_ONLY) {
            // The radius r scales the limits but not the shift contained in s.
            const double v = r * a[i] - s;
            lo = hasLower ? std::max(lo, v) : v;
            hasLower = true;
        }
        if (infi[i] != MVT_LOWER_ONLY) {
            const double v = r * b[i] - s;
            hi = hasUpper ? std::min(hi, v) : v;
            hasUpper = true;
        }
        const bool last = i == m - 1;
        // Unless the next row has a positive coefficient for the next integration variable, it
        // restricts the current one too, so its limits are gathered before a factor is taken.
        if (!last && !(cov[mvtPacked(i + 1, *k + 1)] > 0)) continue;
        double d = hasLower ? mvtPhi(lo) : 0.0;
        double e = hasUpper ? mvtPhi(hi) : 1.0;
        e = std::max(e, d);
        *di = d;
        *ei = e;
        if (d >= e) {
            *value = 0;
            return;
        }
        *value *= e - d;
        // Places y inside the allowed range by inverting the cdf. With d = 0.2, e = 0.6 and w =
        // 0.5 it takes the point where the cdf is 0.4, and the factor is also 0.4. The last
        // variable needs no point, so m variables use at most m - 1 entries of w.
        if (!last) y[*k] = mvtPhiInv(d + w[*k] * (e - d));
        ++*k;
        hasLower = hasUpper = false;
    }
}

void mvtIntegrand(int32_t d, const double* w, int32_t /*f*/, double* values, void* data) {
    auto* p = static_cast<MvtIntegrandData*>(data);
    double r = 1;
    int32_t m = d + 1; // the innermost normal variable in closed form
    if (p->nu >= 1) {
        // For t the last coordinate of w supplies the radius, a chi quantile over sqrt(nu), so d
        // coordinates serve d variables. The call updates the cache in *p.
        r = mvtChiInv(p->nu, w[d - 1], &p->chiNu, &p->chiLog) / p->sqrtNu;
        m = d;
    }
    double y[MVT_MAX_VARIABLES];
    double di, ei;
    int32_t k;
    mvtIntegrandValue(m, w, r, p->dl, p->infi, p->a, p->b, p->cov, y, &di, &ei, &k, &values[0]);
}

void mvtIntegrate(int32_t n, int32_t nu, const double* lower, const double* upper, const int32_t* infin,
                  const double* correl, const double* delta, int32_t maxpts, double abseps, double releps,
                  double* error, double* value, int32_t* inform, double* work, MvtRngState* rng) {
    // The working arrays below have fixed sizes, so this check must come before any of them is
    // filled.
    if (n < 1 || n > MVT_MAX_VARIABLES) {
        *value = 0;
        *error = 1;
        *inform = MVT_BAD_DIMENSION;
        return;
    }
    double a[MVT_MAX_VARIABLES] = {}, b[MVT_MAX_VARIABLES] = {}, dl[MVT_MAX_VARIABLES] = {};
    double y[MVT_MAX_VARIABLES] = {};
    int32_t infi[MVT_MAX_VARIABLES] = {};
    double cov[MVT_PACKED_MAX] = {};
    int32_t nd = 0;
    mvtSortLimits(n, lower, upper, delta, correl, infin, y, true, &nd, a, b, dl, cov, infi, inform);
    if (*inform > 0) {
        *value = 0;
        *error = 1;
        return;
    }
    if (nd == 0) {
        *value = 1;
        *error = 0;
        return;
    }
    // For t a nonzero shift is not scaled by the radius, so it cannot be folded into the limits
    // and the case goes on to the lattice rule.
    if (nd == 1 && (nu < 1 || dl[0] == 0)) {
        double v = 1;
        if (infi[0] != MVT_LOWER_ONLY) v = mvtStudentCdf(nu, b[0] - dl[0]);
        if (infi[0] != MVT_UPPER_ONLY) v -= mvtStudentCdf(nu, a[0] - dl[0]);
        *value = std::max(v, 0.0);
        *error = MVT_ONE_DIM_ERROR;
        return;
    }
    if (nd == 2 && (nu < 1 || std::fabs(dl[0]) + std::fabs(dl[1]) == 0)) {
        for (int32_t i = 0; i < 2; ++i) {
            if (infi[i] != MVT_UPPER_ONLY) a[i] -= dl[i];
            if (infi[i] != MVT_LOWER_ONLY) b[i] -= dl[i];
        }
        if (cov[2] != 0) {
            // The second row is y1 + cov[1] * y0 with variance 1 + cov[1]^2. Dividing by s
            // restores unit variance: cov[1] = 0.75 gives s = 1.25 and a correlation of 0.6.
            const double s = std::sqrt(1 + cov[1] * cov[1]);
            if (infi[1] != MVT_UPPER_ONLY) a[1] /= s;
            if (infi[1] != MVT_LOWER_ONLY) b[1] /= s;
            *value = mvtBvt(nu, a, b, infi, cov[1] / s);
            *error = MVT_TWO_DIM_ERROR;
            return;
        }
        // Here the second variable depends fully on the first, and placeSingular has already
        // turned its limits into limits on the first. What remains is to intersect two intervals.
        if (infi[0] != MVT_UPPER_ONLY) {
            if (infi[1] != MVT_UPPER_ONLY) a[0] = std::max(a[0], a[1]);
        } else if (infi[1] != MVT_UPPER_ONLY) {
            a[0] = a[1];
        }
        if (infi[0] != MVT_LOWER_ONLY) {
            if (infi[1] != MVT_LOWER_ONLY) b[0] = std::min(b[0], b[1]);
        } else if (infi[1] != MVT_LOWER_ONLY) {
            b[0] = b[1];
        }
        // Differing flags mean that the two intervals together supply both a lower and an upper
        // limit. An upper limit 1 and a lower limit -1 combine to [-1, 1].
        if (infi[0] != infi[1]) infi[0] = MVT_BOTH;
        double v = 1;
        if (infi[0] != MVT_LOWER_ONLY) v = mvtStudentCdf(nu, b[0]);
        if (infi[0] != MVT_UPPER_ONLY) v -= mvtStudentCdf(nu, a[0]);
        *value = std::max(v, 0.0);
        *error = MVT_ONE_DIM_ERROR;
        return;
    }
    MvtIntegrandData data{nu, nu > 0 ? std::sqrt(double(nu)) : 0.0, infi, a, b, dl, cov, 0, 0.0};
    // The innermost normal variable is integrated in closed form, matching m = d + 1 in
    // mvtIntegrand. Normal cases with one or two variables have returned above, so at least two
    // dimensions remain.
    if (nu < 1) --nd;
    int32_t minpts = 0, samples = 0, sizeIndex = 0;
    mvtLatticeRule(nd, &minpts, maxpts, 1, mvtIntegrand, abseps, releps, error, value, inform, &data, work, rng,
                   &samples, &sizeIndex);
}
