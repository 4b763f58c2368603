// Balancing, Hessenberg reduction and back-transformation for the EISPACK-type eigen kernels.
// Not the QR iterations (eisphqr.cpp, eispcomqr.cpp). Loops follow balanc, balbak, cbal, cbabk2,
// elmhes, eltran and corth; indices are 1-based as in those routines.
#include <cmath>
#include <utility>

#include "numeric/dense/eispack.h"
#include "numeric/dense/eispindex.h"

namespace {
constexpr double BALANCE_RADIX = 2.0;        // scaling factors are powers of 2
constexpr double BALANCE_RADIX_SQUARED = 4.0;
constexpr double BALANCE_GAIN = 0.95;        // a scaling is kept only when it shrinks the norm by 5%

// The permutation and scaling steps shared by the real and the complex balancing; ai is null for
// a real matrix.
int balance(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low, int64_t* igh, double* scale) {
    EispMat A{ar, nm}, B{ai, nm};
    auto isZero = [&](int64_t i, int64_t j) { return A(i, j) == 0.0 && (!ai || B(i, j) == 0.0); };
    auto mag = [&](int64_t i, int64_t j) { return std::fabs(A(i, j)) + (ai ? std::fabs(B(i, j)) : 0.0); };
    // Exchanges row and column j with m: columns over rows 1..l, rows over columns k..n.
    auto exchange = [&](int64_t j, int64_t m, int64_t k, int64_t l) {
        for (int64_t i = 1; i <= l; ++i) {
            std::swap(A(i, j), A(i, m));
            if (ai) std::swap(B(i, j), B(i, m));
        }
        for (int64_t i = k; i <= n; ++i) {
            std::swap(A(j, i), A(m, i));
            if (ai) std::swap(B(j, i), B(m, i));
        }
    };
    int64_t k = 1, l = n;
    for (;;) { // rows isolating an eigenvalue, pushed down to l
        int64_t j = l;
        for (; j >= 1; --j) {
            bool zero = true;
            for (int64_t i = 1; i <= l && zero; ++i)
                if (i != j && !isZero(j, i)) zero = false;
            if (zero) break;
        }
        if (j < 1) break;
        scale[l - 1] = double(j);
        if (j != l) exchange(j, l, k, l);
        if (l == 1) {
            *low = k;
            *igh = l;
            return 0;
        }
        --l;
    }
    for (;;) { // columns isolating an eigenvalue, pushed left to k
        int64_t j = k;
        for (; j <= l; ++j) {
            bool zero = true;
            for (int64_t i = k; i <= l && zero; ++i)
                if (i != j && !isZero(i, j)) zero = false;
            if (zero) break;
        }
        if (j > l) break;
        scale[k - 1] = double(j);
        if (j != k) exchange(j, k, k, l);
        ++k;
    }
    for (int64_t i = k; i <= l; ++i) scale[i - 1] = 1.0;
    bool changed;
    do {
        changed = false;
        for (int64_t i = k; i <= l; ++i) {
            double c = 0.0, r = 0.0;
            for (int64_t j = k; j <= l; ++j) {
                if (j == i) continue;
                c += mag(j, i);
                r += mag(i, j);
            }
            if (c == 0.0 || r == 0.0) continue;
            // A NaN or an infinite sum would keep the loops below from ending.
            if (!std::isfinite(c) || !std::isfinite(r)) return 1;
            double g = r / BALANCE_RADIX, f = 1.0;
            const double s = c + r;
            while (!(c >= g)) {
                f *= BALANCE_RADIX;
                c *= BALANCE_RADIX_SQUARED;
            }
            g = r * BALANCE_RADIX;
            while (c >= g && std::isfinite(c)) { // c or g may overflow for huge finite sums
                f /= BALANCE_RADIX;
                c /= BALANCE_RADIX_SQUARED;
            }
            if ((c + r) / f < BALANCE_GAIN * s) {
                g = 1.0 / f;
                scale[i - 1] *= f;
                changed = true;
                for (int64_t j = k; j <= n; ++j) {
                    A(i, j) *= g;
                    if (ai) B(i, j) *= g;
                }
                for (int64_t j = 1; j <= l; ++j) {
                    A(j, i) *= f;
                    if (ai) B(j, i) *= f;
                }
            }
        }
    } while (changed);
    *low = k;
    *igh = l;
    return 0;
}

void balanceBack(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale, int64_t m, double* zr,
                 double* zi) {
    if (m == 0) return;
    EispMat R{zr, nm}, I{zi, nm};
    if (igh != low)
        for (int64_t i = low; i <= igh; ++i)
            for (int64_t j = 1; j <= m; ++j) {
                R(i, j) *= scale[i - 1];
                if (zi) I(i, j) *= scale[i - 1];
            }
    for (int64_t ii = 1; ii <= n; ++ii) {
        int64_t i = ii;
        if (i >= low && i <= igh) continue;
        if (i < low) i = low - ii;
        const int64_t k = int64_t(scale[i - 1]);
        if (k == i) continue;
        for (int64_t j = 1; j <= m; ++j) {
            std::swap(R(i, j), R(k, j));
            if (zi) std::swap(I(i, j), I(k, j));
        }
    }
}
} // namespace

int eispBalanc(int64_t nm, int64_t n, double* a, int64_t* low, int64_t* igh, double* scale) {
    return balance(nm, n, a, nullptr, low, igh, scale);
}

int eispCbal(int64_t nm, int64_t n, double* ar, double* ai, int64_t* low, int64_t* igh, double* scale) {
    return balance(nm, n, ar, ai, low, igh, scale);
}

void eispBalbak(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale, int64_t m, double* z) {
    balanceBack(nm, n, low, igh, scale, m, z, nullptr);
}

void eispCbabk2(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* scale, int64_t m, double* zr,
                double* zi) {
    balanceBack(nm, n, low, igh, scale, m, zr, zi);
}

void eispElmhes(int64_t nm, int64_t n, int64_t low, int64_t igh, double* a, int64_t* pivot) {
    EispMat A{a, nm};
    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        if (baseStopPoll()) { // the rest left as no exchange, so that eispEltran reads valid pivots
            for (int64_t k = m; k <= igh - 1; ++k) pivot[k - 1] = k;
            return;
        }
        const int64_t mm1 = m - 1;
        double x = 0.0;
        int64_t i = m;
        for (int64_t j = m; j <= igh; ++j)
            if (std::fabs(A(j, mm1)) > std::fabs(x)) {
                x = A(j, mm1);
                i = j;
            }
        pivot[m - 1] = i;
        if (i != m) {
            for (int64_t j = mm1; j <= n; ++j) std::swap(A(i, j), A(m, j));
            for (int64_t j = 1; j <= igh; ++j) std::swap(A(j, i), A(j, m));
        }
        if (x == 0.0) continue;
        for (int64_t r = m + 1; r <= igh; ++r) {
            double y = A(r, mm1);
            if (y == 0.0) continue;
            y /= x;
            A(r, mm1) = y;
            for (int64_t j = m; j <= n; ++j) A(r, j) -= y * A(m, j);
            for (int64_t j = 1; j <= igh; ++j) A(j, m) += y * A(j, r);
        }
    }
}

void eispEltran(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* a, const int64_t* pivot, double* z) {
    EispMat Z{z, nm};
    auto A = [&](int64_t i, int64_t j) { return a[(i - 1) * nm + (j - 1)]; };
    for (int64_t j = 1; j <= n; ++j)
        for (int64_t i = 1; i <= n; ++i) Z(i, j) = i == j ? 1.0 : 0.0;
    if (igh - low < 2) return;
    for (int64_t mp = igh - 1; mp >= low + 1; --mp) {
        for (int64_t i = mp + 1; i <= igh; ++i) Z(i, mp) = A(i, mp - 1);
        const int64_t i = pivot[mp - 1];
        if (i == mp) continue;
        for (int64_t j = mp; j <= igh; ++j) {
            Z(mp, j) = Z(i, j);
            Z(i, j) = 0.0;
        }
        Z(i, mp) = 1.0;
    }
}

void eispCorth(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ar, double* ai, double* ortr, double* orti) {
    EispMat R{ar, nm}, I{ai, nm};
    EispVec orr{ortr}, ori{orti};
    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        double h = 0.0, scale = 0.0;
        orr[m] = ori[m] = 0.0;
        for (int64_t i = m; i <= igh; ++i) scale += std::fabs(R(i, m - 1)) + std::fabs(I(i, m - 1));
        if (scale == 0.0) continue;
        for (int64_t i = igh; i >= m; --i) {
            orr[i] = R(i, m - 1) / scale;
            ori[i] = I(i, m - 1) / scale;
            h += orr[i] * orr[i] + ori[i] * ori[i];
        }
        double g = std::sqrt(h);
        const double f = std::sqrt(orr[m] * orr[m] + ori[m] * ori[m]);
        if (f == 0.0) {
            orr[m] = g;
            R(m, m - 1) = scale;
        } else {
            h += f * g;
            g /= f;
            orr[m] *= 1.0 + g;
            ori[m] *= 1.0 + g;
        }
        for (int64_t j = m; j <= n; ++j) {
            double fr = 0.0, fi = 0.0;
            for (int64_t i = igh; i >= m; --i) {
                fr += orr[i] * R(i, j) + ori[i] * I(i, j);
                fi += orr[i] * I(i, j) - ori[i] * R(i, j);
            }
            fr /= h;
            fi /= h;
            for (int64_t i = m; i <= igh; ++i) {
                R(i, j) += -fr * orr[i] + fi * ori[i];
                I(i, j) += -fr * ori[i] - fi * orr[i];
            }
        }
        for (int64_t i = 1; i <= igh; ++i) {
            double fr = 0.0, fi = 0.0;
            for (int64_t j = igh; j >= m; --j) {
                fr += orr[j] * R(i, j) - ori[j] * I(i, j);
                fi += orr[j] * I(i, j) + ori[j] * R(i, j);
            }
            fr /= h;
            fi /= h;
            for (int64_t j = m; j <= igh; ++j) {
                R(i, j) += -fr * orr[j] - fi * ori[j];
                I(i, j) += fr * ori[j] - fi * orr[j];
            }
        }
        orr[m] *= scale;
        ori[m] *= scale;
        R(m, m - 1) *= -g;
        I(m, m - 1) *= -g;
    }
}
