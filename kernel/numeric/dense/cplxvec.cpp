// Level-1 kernels of complex LINPACK on split-complex vectors.
// Not dense matrix code; see cplxvec.h for the vector addressing.
#include "numeric/dense/cplxvec.h"

#include <cmath>
#include <utility>

#include "numeric/dense/densehelpers.h"

// The loops work on strided elements and keep no state between calls; those that mix the two parts
// of an element read both before writing either. The LU steps in cplxlu.cpp are built from them: a
// search for the pivot, a scaling of the column below it, then an axpy for each later column.
// cplxVecNorm2 switches between ways of summing to keep the squares in range.
constexpr double NORM_CUTLO = 1.0010415476e-146; // below: squares would underflow, sum scaled
constexpr double NORM_CUTHI = 1.340780793e154;   // above (over 2n): squares would overflow

// The phase only moves forward: ZEROS to SMALL or MID, SMALL to MID, MID to LARGE. A change made
// without ++t looks at the same part again in the new phase, so it is neither skipped nor added
// twice.
double cplxVecNorm2(int64_t n, const double* x, int64_t stride, int64_t offset) {
    if (n < 1) return 0.0;
    // The real and imaginary parts form one sequence of 2n magnitudes.
    const int64_t len = 2 * n;
    auto part = [&](int64_t t) { return (t & 1) ? x[(t >> 1) * stride + offset] : x[(t >> 1) * stride]; };
    // 2n squares below this bound sum to at most NORM_CUTHI squared over 2n, which stays finite.
    const double hitest = NORM_CUTHI / double(len);
    enum { ZEROS, SMALL, MID, LARGE } phase = ZEROS;
    double sum = 0.0, xmax = 0.0;
    for (int64_t t = 0; t < len;) {
        double v = part(t), a = std::fabs(v);
        switch (phase) {
        case ZEROS:
            if (v == 0.0) {
                ++t;
                continue;
            }
            if (a > NORM_CUTLO) {
                phase = MID;
                continue;
            }
            phase = SMALL;
            xmax = a;
            sum += (v / xmax) * (v / xmax);
            ++t;
            continue;
        case SMALL:
            if (a > NORM_CUTLO) {
                sum = (sum * xmax) * xmax;
                phase = MID;
                continue;
            }
            break;
        case MID:
            if (a >= hitest) {
                // Divides twice, as v * v itself could overflow.
                sum = (sum / v) / v;
                xmax = a;
                sum += (v / xmax) * (v / xmax);
                phase = LARGE;
            } else {
                sum += v * v;
            }
            ++t;
            continue;
        case LARGE: break;
        }
        // Small and large sums alike stay scaled by the largest magnitude seen.
        if (a <= xmax) {
            sum += (v / xmax) * (v / xmax);
        } else {
            // Moves the sum to the new scale: after a 3 the sum is 1, then a 4 gives 1 + (3/4)^2 =
            // 1.5625, and 4 * 1.25 = 5.
            sum = 1.0 + sum * (xmax / v) * (xmax / v);
            xmax = a;
        }
        ++t;
    }
    if (phase == MID) return std::sqrt(sum);
    return xmax * std::sqrt(sum);
}

// Multiplies by the conjugate of the divisor and divides by its squared modulus: 1 / 2i gives e =
// 4 and -0.5i. The operands come by value, so the results may overwrite them, as the LU code does.
void cplxDivide(double* qr, double* qi, double a, double b, double c, double d) {
    double e = c * c + d * d;
    *qr = (a * c + b * d) / e;
    *qi = (b * c - a * d) / e;
}

void cplxVecAxpy(int64_t n, double tr, double ti, const double* x, int64_t xs, int64_t xo, double* y, int64_t ys,
                 int64_t yo) {
    // A zero multiplier leaves y untouched, even where x holds an infinity or NaN.
    if (n < 1 || hypotSafe(tr, ti) == 0.0) return;
    for (int64_t i = 0; i < n; ++i) {
        double xr = x[i * xs], xi = x[i * xs + xo];
        y[i * ys] += tr * xr - ti * xi;
        y[i * ys + yo] += tr * xi + ti * xr;
    }
}

// Conjugates x, as the solve with ctrans(L) needs; n below 1 gives 0.
void cplxVecDotConj(double* rr, double* ri, int64_t n, const double* x, int64_t xs, int64_t xo, const double* y,
                    int64_t ys, int64_t yo) {
    double sr = 0.0, si = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        double xr = x[i * xs], xi = x[i * xs + xo], yr = y[i * ys], yi = y[i * ys + yo];
        sr += xr * yr + xi * yi;
        si += xr * yi - xi * yr;
    }
    *rr = sr;
    *ri = si;
}

void cplxVecRotate(int64_t n, double* x, int64_t xs, int64_t xo, double* y, int64_t ys, int64_t yo, double c,
                   double s) {
    for (int64_t i = 0; i < n; ++i) {
        double xr = x[i * xs], xi = x[i * xs + xo], yr = y[i * ys], yi = y[i * ys + yo];
        x[i * xs] = c * xr + s * yr;
        x[i * xs + xo] = c * xi + s * yi;
        y[i * ys] = c * yr - s * xr;
        y[i * ys + yo] = c * yi - s * xi;
    }
}

void cplxVecScale(int64_t n, double tr, double ti, double* x, int64_t stride, int64_t offset) {
    for (int64_t i = 0; i < n; ++i) {
        double xr = x[i * stride], xi = x[i * stride + offset];
        x[i * stride] = xr * tr - xi * ti;
        x[i * stride + offset] = xr * ti + xi * tr;
    }
}

void cplxVecSwap(int64_t n, double* x, int64_t xs, int64_t xo, double* y, int64_t ys, int64_t yo) {
    for (int64_t i = 0; i < n; ++i) {
        std::swap(x[i * xs], y[i * ys]);
        std::swap(x[i * xs + xo], y[i * ys + yo]);
    }
}

int64_t cplxVecMaxIndex(int64_t n, const double* x, int64_t stride, int64_t offset) {
    if (n < 2) return 0;
    int64_t best = 0;
    double bestMag = std::fabs(x[0]) + std::fabs(x[offset]);
    for (int64_t i = 1; i < n; ++i) {
        double mag = std::fabs(x[i * stride]) + std::fabs(x[i * stride + offset]);
        // Strictly larger, so the first of equals wins; a later NaN never does, and a NaN in front
        // stays chosen.
        if (mag > bestMag) {
            bestMag = mag;
            best = i;
        }
    }
    return best;
}

void cplxVecScaleReal(int64_t n, double s, double* x, int64_t offset) {
    for (int64_t i = 0; i < n; ++i) {
        x[i] *= s;
        x[i + offset] *= s;
    }
}
