// LU kernels of dense complex square matrices in the split layout: factor, condition estimate,
// determinant and inverse, after LINPACK's ZGEFA, ZGECO and ZGEDI. Not the real kernels (reallu.cpp).
// Column j of A is the split vector (A + j, stride n, offset n*n).
#include "numeric/dense/cplxlu.h"

#include <cmath>

#include "base/stoppoll.h"
#include "numeric/dense/cplxvec.h"
#include "numeric/dense/densehelpers.h"

// Gaussian elimination with row pivoting overwrites A with U on and above the diagonal and the
// negated multipliers of L below it, the row swaps going to pivots. cplxLuFactorCond takes the
// norm of A, factors it and runs four triangular solves on one work vector, whose growth gives the
// estimate. cplxLuDetInverse reads the same A and pivots, so it must follow one of the two; the
// inverse overwrites the factors, and a determinant asked for in the same call is taken first.
constexpr double DET_RADIX = 10.0;

namespace {

// Cheap size without a root: 3+4i gives 7 where the modulus is 5. It is zero only when both parts
// are.
inline double cabs1(double re, double im) { return std::fabs(re) + std::fabs(im); }

struct Split {
    double* a;
    int64_t n;
    int64_t nn;
    double& re(int64_t i, int64_t j) const { return a[i * n + j]; }
    double& im(int64_t i, int64_t j) const { return a[nn + i * n + j]; }
    double mag1(int64_t i, int64_t j) const { return cabs1(re(i, j), im(i, j)); }
    double* col(int64_t i, int64_t j) const { return a + i * n + j; } // column j from row i
};

// Sum of the moduli of the work vector.
double workNorm(int64_t n, const double* z) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s += hypotSafe(z[i], z[i + n]);
    return s;
}

// Scales z to unit modulus sum; returns the factor. An all-zero z stays zero unless forced.
double normaliseWork(int64_t n, double* z, bool unconditional) {
    double sum = workNorm(n, z);
    double s = (unconditional || sum > 0.0) ? 1.0 / sum : sum;
    cplxVecScaleReal(n, s, z, n);
    return s;
}

} // namespace

void cplxLuFactor(double* A, int64_t n, int64_t* pivots, int64_t* info) {
    Split M{A, n, n * n};
    *info = 0;
    if (n < 1) return;
    for (int64_t k = 0; k < n - 1; ++k) {
        if (baseStopPoll()) return;
        int64_t l = cplxVecMaxIndex(n - k, M.col(k, k), n, M.nn) + k;
        pivots[k] = l;
        if (M.mag1(l, k) == 0.0) { // a NaN pivot is not zero
            *info = k + 1;
            // A zero pivot leaves this column alone and factoring goes on, so a later zero pivot
            // overwrites info.
            continue;
        }
        if (l != k) {
            std::swap(M.re(l, k), M.re(k, k));
            std::swap(M.im(l, k), M.im(k, k));
        }
        double tr, ti;
        // The multipliers are stored negated, so later steps add them: pivot 2 over an entry 4
        // stores -2, and -2 times the pivot row clears the 4.
        cplxDivide(&tr, &ti, -1.0, 0.0, M.re(k, k), M.im(k, k));
        cplxVecScale(n - k - 1, tr, ti, M.col(k + 1, k), n, M.nn);
        for (int64_t j = k + 1; j < n; ++j) {
            // Only columns right of k are swapped; earlier multipliers stay where they were, so
            // the solves with L must apply each swap next to its own column step, not all at once.
            tr = M.re(l, j);
            ti = M.im(l, j);
            if (l != k) {
                M.re(l, j) = M.re(k, j);
                M.im(l, j) = M.im(k, j);
                M.re(k, j) = tr;
                M.im(k, j) = ti;
            }
            cplxVecAxpy(n - k - 1, tr, ti, M.col(k + 1, k), n, M.nn, M.col(k + 1, j), n, M.nn);
        }
    }
    // The last step has no search, yet its entry must be set: the solves and the determinant read
    // it.
    pivots[n - 1] = n - 1;
    if (M.mag1(n - 1, n - 1) == 0.0) *info = n;
}

void cplxLuFactorCond(double* A, int64_t n, int64_t* pivots, double* rcond, double* z) {
    Split M{A, n, n * n};
    if (n < 1) {
        *rcond = 0.0;
        return;
    }
    // The 1-norm, the largest column sum of moduli, is taken now because factoring overwrites A.
    double anorm = 0.0;
    for (int64_t j = 0; j < n; ++j) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += hypotSafe(M.re(i, j), M.im(i, j));
        if (!(anorm > s)) anorm = s;
    }
    int64_t info;
    cplxLuFactor(A, n, pivots, &info);
    if (baseStopPoll()) return;
    double* zr = z;
    double* zi = z + n;

    // Solve ctrans(U) w = e, the signs of e chosen to make w grow.
    double ekr = 1.0, eki = 0.0;
    for (int64_t i = 0; i < n; ++i) zr[i] = zi[i] = 0.0;
    for (int64_t k = 0; k < n; ++k) {
        double zk = cabs1(zr[k], zi[k]);
        // e is turned to point away from z_k, its size kept, so the difference below grows: z_k =
        // 3 and e = 1 give -1, and -1 - 3 = -4.
        if (zk != 0.0) {
            double e = cabs1(ekr, eki);
            ekr = e * (-zr[k] / zk);
            eki = e * (-zi[k] / zk);
        }
        double akk = M.mag1(k, k);
        double dr = ekr - zr[k], di = eki - zi[k];
        // Shrinks z and e before the division by the diagonal, so the quotient stays near 1 at
        // most: a difference of 2 over 0.5 scales by 0.25. A zero diagonal zeroes both, and w_k is
        // then set to 1.
        if (cabs1(dr, di) > akk) {
            double s = akk / cabs1(dr, di);
            cplxVecScaleReal(n, s, z, n);
            ekr *= s;
            eki *= s;
        }
        double wkr = ekr - zr[k], wki = eki - zi[k];
        double wkmr = -ekr - zr[k], wkmi = -eki - zi[k];
        double s = cabs1(wkr, wki), sm = cabs1(wkmr, wkmi);
        if (akk != 0.0) {
            double cr = M.re(k, k), ci = -M.im(k, k);
            cplxDivide(&wkr, &wki, wkr, wki, cr, ci);
            cplxDivide(&wkmr, &wkmi, wkmr, wkmi, cr, ci);
        } else {
            wkr = 1.0;
            wki = 0.0;
            wkmr = 1.0;
            wkmi = 0.0;
        }
        if (k + 1 < n) {
            // Both signs of e are tried in one pass: z takes the plus choice, while sm sums the
            // sizes the minus choice would give, read before z_j changes.
            for (int64_t j = k + 1; j < n; ++j) {
                double ar = M.re(k, j), ai = -M.im(k, j); // conj(a(k, j))
                sm += cabs1(zr[j] + (wkmr * ar - wkmi * ai), zi[j] + (wkmr * ai + wkmi * ar));
                zr[j] += wkr * ar - wki * ai;
                zi[j] += wkr * ai + wki * ar;
                s += cabs1(zr[j], zi[j]);
            }
            if (s < sm) {
                // The minus choice grows more, so z is moved over to it by the difference of the
                // two w_k.
                double tr = wkmr - wkr, ti = wkmi - wki;
                wkr = wkmr;
                wki = wkmi;
                for (int64_t j = k + 1; j < n; ++j) {
                    double ar = M.re(k, j), ai = -M.im(k, j);
                    zr[j] += tr * ar - ti * ai;
                    zi[j] += tr * ai + ti * ar;
                }
            }
        }
        zr[k] = wkr;
        zi[k] = wki;
    }
    normaliseWork(n, z, false);

    // Solve ctrans(L) y = w.
    for (int64_t k = n - 1; k >= 0; --k) {
        if (k < n - 1) {
            double dr, di;
            cplxVecDotConj(&dr, &di, n - k - 1, M.col(k + 1, k), n, M.nn, z + k + 1, 1, n);
            zr[k] += dr;
            zi[k] += di;
        }
        double zk = cabs1(zr[k], zi[k]);
        if (zk > 1.0) cplxVecScaleReal(n, 1.0 / zk, z, n);
        int64_t l = pivots[k];
        std::swap(zr[l], zr[k]);
        std::swap(zi[l], zi[k]);
    }
    normaliseWork(n, z, false);
    // From here on ynorm gathers the factors z is scaled by, so the growth of the solution can be
    // recovered at the end.
    double ynorm = 1.0;

    // Solve L v = y.
    for (int64_t k = 0; k < n; ++k) {
        int64_t l = pivots[k];
        std::swap(zr[l], zr[k]);
        std::swap(zi[l], zi[k]);
        if (k < n - 1) cplxVecAxpy(n - k - 1, zr[k], zi[k], M.col(k + 1, k), n, M.nn, z + k + 1, 1, n);
        double zk = cabs1(zr[k], zi[k]);
        if (zk > 1.0) {
            double s = 1.0 / zk;
            cplxVecScaleReal(n, s, z, n);
            ynorm *= s;
        }
    }
    ynorm *= normaliseWork(n, z, false);

    // Solve U z = v.
    for (int64_t k = n - 1; k >= 0; --k) {
        double akk = M.mag1(k, k), zk = cabs1(zr[k], zi[k]);
        // When the diagonal is zero and z_k is not, s is 0 and so ynorm becomes 0, the mark of a
        // singular U.
        if (zk > akk) {
            double s = akk / zk;
            cplxVecScaleReal(n, s, z, n);
            ynorm *= s;
        }
        if (akk != 0.0) {
            cplxDivide(&zr[k], &zi[k], zr[k], zi[k], M.re(k, k), M.im(k, k));
        } else {
            zr[k] = 1.0;
            zi[k] = 0.0;
        }
        cplxVecAxpy(k, -zr[k], -zi[k], M.col(0, k), n, M.nn, z, 1, n);
    }
    ynorm *= normaliseWork(n, z, true);
    *rcond = anorm != 0.0 ? ynorm / anorm : 0.0;
}

void cplxLuDetInverse(double* A, int64_t n, const int64_t* pivots, double* det, double* work, int32_t job) {
    Split M{A, n, n * n};
    if (job / 10 != 0) {
        double d1r = 1.0, d1i = 0.0, d2 = 0.0;
        for (int64_t i = 0; i < n; ++i) {
            if (pivots[i] != i) {
                d1r = -d1r;
                d1i = -d1i;
            }
            double ar = M.re(i, i), ai = M.im(i, i);
            double tr = ar * d1r - ai * d1i;
            d1i = ar * d1i + ai * d1r;
            d1r = tr;
            if (cabs1(d1r, d1i) == 0.0) break;
            // An infinite factor would never leave the scaling loops: it is kept as it is.
            if (!std::isfinite(d1r) || !std::isfinite(d1i)) continue;
            // Brings |re| + |im| to at least 1 and below 10: pivots 5 and 50 give 250, kept as 2.5
            // with exponent 2.
            while (cabs1(d1r, d1i) < 1.0) {
                d1r *= DET_RADIX;
                d1i *= DET_RADIX;
                d2 -= 1.0;
            }
            while (cabs1(d1r, d1i) >= DET_RADIX) {
                d1r /= DET_RADIX;
                d1i /= DET_RADIX;
                d2 += 1.0;
            }
        }
        det[0] = d1r;
        det[1] = d2;
        det[2] = d1i;
        det[3] = 0.0;
    }
    if (job % 10 == 0) return;
    // Inverse of U.
    for (int64_t k = 0; k < n; ++k) {
        if (baseStopPoll()) return;
        cplxDivide(&M.re(k, k), &M.im(k, k), 1.0, 0.0, M.re(k, k), M.im(k, k));
        cplxVecScale(k, -M.re(k, k), -M.im(k, k), M.col(0, k), n, M.nn);
        // Row k of U is taken out entry by entry, since column j now gathers the inverse. For U =
        // [2 4; 0 8], step 0 leaves 0.5 and 2, and step 1 turns the 2 into -0.25 and the 8 into
        // 0.125.
        for (int64_t j = k + 1; j < n; ++j) {
            double tr = M.re(k, j), ti = M.im(k, j);
            M.re(k, j) = 0.0;
            M.im(k, j) = 0.0;
            cplxVecAxpy(k + 1, tr, ti, M.col(0, k), n, M.nn, M.col(0, j), n, M.nn);
        }
    }
    // inverse(U) * inverse(L).
    double* wr = work;
    double* wi = work + n;
    for (int64_t k = n - 2; k >= 0; --k) {
        if (baseStopPoll()) return;
        // The multipliers of column k move to work and their places are cleared, since the column
        // next gathers multiples of the finished columns right of it.
        for (int64_t i = k + 1; i < n; ++i) {
            wr[i] = M.re(i, k);
            wi[i] = M.im(i, k);
            M.re(i, k) = 0.0;
            M.im(i, k) = 0.0;
        }
        for (int64_t j = k + 1; j < n; ++j)
            cplxVecAxpy(n, wr[j], wi[j], M.col(0, j), n, M.nn, M.col(0, k), n, M.nn);
        // Row swaps of A become column swaps of the inverse, applied from last to first.
        int64_t l = pivots[k];
        if (l != k) cplxVecSwap(n, M.col(0, k), n, M.nn, M.col(0, l), n, M.nn);
    }
}
