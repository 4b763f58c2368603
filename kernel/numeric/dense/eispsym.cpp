// Symmetric and Hermitian eigenproblem: Householder tridiagonalisation (tred1, tred2, htridi),
// the QL iterations (tql2, tqlrat) and the Hermitian back-transformation (htribk), 1983 revision.
// Only the lower triangle of the input is read. Not the general eigenproblem (eisphqr.cpp).
#include <cmath>
#include <utility>

#include "numeric/dense/blas1.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/eispindex.h"

namespace {
constexpr int QL_ITERATIONS_PER_VALUE = 30;

// The rank-two update of one Householder step on the lower triangle of rows and columns 1..l:
// with u in d, p = M u / h, q = p - (u'p / 2h) u in e, then M = M - u q' - q u'.
void householderUpdate(EispMat M, EispVec d, EispVec e, int64_t l, double h) {
    for (int64_t j = 1; j <= l; ++j) e[j] = 0.0;
    for (int64_t j = 1; j <= l; ++j) {
        const double f = d[j];
        double g = e[j] + M(j, j) * f;
        for (int64_t k = j + 1; k <= l; ++k) {
            g += M(k, j) * d[k];
            e[k] += M(k, j) * f;
        }
        e[j] = g;
    }
    double f = 0.0;
    for (int64_t j = 1; j <= l; ++j) {
        e[j] /= h;
        f += e[j] * d[j];
    }
    const double hh = f / (h + h);
    for (int64_t j = 1; j <= l; ++j) e[j] -= hh * d[j];
    for (int64_t j = 1; j <= l; ++j) {
        const double fj = d[j], gj = e[j];
        for (int64_t k = j; k <= l; ++k) M(k, j) -= fj * e[k] + gj * d[k];
    }
}
} // namespace

void eispTred1(int64_t nm, int64_t n, double* ap, double* dp, double* ep, double* e2p) {
    EispMat A{ap, nm};
    EispVec d{dp}, e{ep}, e2{e2p};
    for (int64_t i = 1; i <= n; ++i) {
        d[i] = A(n, i);
        A(n, i) = A(i, i);
    }
    for (int64_t i = n; i >= 1; --i) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        const int64_t l = i - 1;
        double h = 0.0, scale = 0.0;
        for (int64_t k = 1; k <= l; ++k) scale += std::fabs(d[k]);
        if (l < 1 || scale == 0.0) {
            for (int64_t j = 1; j <= l; ++j) {
                d[j] = A(l, j);
                A(l, j) = A(i, j);
                A(i, j) = 0.0;
            }
            e[i] = e2[i] = 0.0;
            continue;
        }
        for (int64_t k = 1; k <= l; ++k) {
            d[k] /= scale;
            h += d[k] * d[k];
        }
        e2[i] = scale * scale * h;
        double f = d[l];
        double g = -eispSign(std::sqrt(h), f);
        e[i] = scale * g;
        h -= f * g;
        d[l] = f - g;
        if (l > 1) householderUpdate(A, d, e, l, h);
        for (int64_t j = 1; j <= l; ++j) {
            f = d[j];
            d[j] = A(l, j);
            A(l, j) = A(i, j);
            A(i, j) = f * scale;
        }
    }
}

void eispTred2(int64_t nm, int64_t n, const double* ap, double* dp, double* ep, double* zp) {
    EispMat Z{zp, nm};
    EispVec d{dp}, e{ep};
    for (int64_t i = 1; i <= n; ++i) {
        for (int64_t j = i; j <= n; ++j) Z(j, i) = ap[(j - 1) * nm + (i - 1)];
        d[i] = ap[(n - 1) * nm + (i - 1)];
    }
    if (n > 1) {
        for (int64_t i = n; i >= 2; --i) {
            if (baseStopPoll()) return; // the caller asks for the stop and drops the result
            const int64_t l = i - 1;
            double h = 0.0, scale = 0.0;
            if (l >= 2)
                for (int64_t k = 1; k <= l; ++k) scale += std::fabs(d[k]);
            if (l < 2 || scale == 0.0) {
                e[i] = d[l];
                for (int64_t j = 1; j <= l; ++j) {
                    d[j] = Z(l, j);
                    Z(i, j) = 0.0;
                    Z(j, i) = 0.0;
                }
                d[i] = h;
                continue;
            }
            for (int64_t k = 1; k <= l; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            double f = d[l];
            double g = -eispSign(std::sqrt(h), f);
            e[i] = scale * g;
            h -= f * g;
            d[l] = f - g;
            for (int64_t j = 1; j <= l; ++j) Z(j, i) = d[j]; // u kept for the accumulation
            householderUpdate(Z, d, e, l, h);
            for (int64_t j = 1; j <= l; ++j) {
                d[j] = Z(l, j);
                Z(i, j) = 0.0;
            }
            d[i] = h;
        }
        for (int64_t i = 2; i <= n; ++i) { // accumulate the transformations
            if (baseStopPoll()) return; // the caller asks for the stop and drops the result
            const int64_t l = i - 1;
            Z(n, l) = Z(l, l);
            Z(l, l) = 1.0;
            const double h = d[i];
            if (h != 0.0) {
                for (int64_t k = 1; k <= l; ++k) d[k] = Z(k, i) / h;
                for (int64_t j = 1; j <= l; ++j) {
                    double g = 0.0;
                    for (int64_t k = 1; k <= l; ++k) g += Z(k, i) * Z(k, j);
                    for (int64_t k = 1; k <= l; ++k) Z(k, j) -= g * d[k];
                }
            }
            for (int64_t k = 1; k <= l; ++k) Z(k, i) = 0.0;
        }
    }
    for (int64_t i = 1; i <= n; ++i) {
        d[i] = Z(n, i);
        Z(n, i) = 0.0;
    }
    Z(n, n) = 1.0;
    e[1] = 0.0;
}

void eispTql2(int64_t nm, int64_t n, double* dp, double* ep, double* zp, int64_t* ierr) {
    EispMat Z{zp, nm};
    EispVec d{dp}, e{ep};
    *ierr = 0;
    if (n == 1) return;
    for (int64_t i = 2; i <= n; ++i) e[i - 1] = e[i];
    double f = 0.0, tst1 = 0.0;
    e[n] = 0.0;
    for (int64_t l = 1; l <= n; ++l) {
        int j = 0;
        const double h = std::fabs(d[l]) + std::fabs(e[l]);
        if (tst1 < h) tst1 = h; // a NaN sum leaves tst1 as it was
        int64_t m = l;
        while (m <= n && tst1 + std::fabs(e[m]) != tst1) ++m;
        if (m > n) {
            *ierr = -1;
            return;
        }
        if (m != l) {
            do {
                if (j == QL_ITERATIONS_PER_VALUE || baseStopPoll()) {
                    *ierr = j == QL_ITERATIONS_PER_VALUE ? l : EISP_STOPPED;
                    return;
                }
                ++j;
                const int64_t l1 = l + 1;
                double g = d[l];
                double p = (d[l1] - g) / (2.0 * e[l]);
                double r = std::sqrt(p * p + 1.0);
                d[l] = e[l] / (p + eispSign(r, p));
                d[l1] = e[l] * (p + eispSign(r, p));
                const double dl1 = d[l1];
                double h2 = g - d[l];
                for (int64_t i = l + 2; i <= n; ++i) d[i] -= h2;
                f += h2;
                p = d[m];
                double c = 1.0, c2 = 1.0, c3 = 1.0, s = 0.0, s2 = 0.0;
                const double el1 = e[l1];
                for (int64_t i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h2 = c * p;
                    r = std::sqrt(p * p + e[i] * e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h2 + s * (c * g + s * d[i]);
                    for (int64_t k = 1; k <= n; ++k) {
                        const double zk = Z(k, i + 1);
                        Z(k, i + 1) = s * Z(k, i) + c * zk;
                        Z(k, i) = c * Z(k, i) - s * zk;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (tst1 + std::fabs(e[l]) > tst1);
        }
        d[l] += f;
        e[l] = 0.0;
    }
    for (int64_t i = 1; i < n; ++i) { // ascending, the first of equal values staying first
        int64_t k = i;
        double p = d[i];
        for (int64_t j = i + 1; j <= n; ++j)
            if (d[j] < p) {
                k = j;
                p = d[j];
            }
        if (k == i) continue;
        d[k] = d[i];
        d[i] = p;
        for (int64_t j = 1; j <= n; ++j) std::swap(Z(j, i), Z(j, k));
    }
}

void eispTqlrat(int64_t n, double* dp, double* e2p, int64_t* ierr) {
    EispVec d{dp}, e2{e2p};
    *ierr = 0;
    if (n == 1) return;
    for (int64_t i = 2; i <= n; ++i) e2[i - 1] = e2[i];
    double f = 0.0, t = 0.0, b = 0.0, c = 0.0;
    e2[n] = 0.0;
    for (int64_t l = 1; l <= n; ++l) {
        int j = 0;
        double h = std::fabs(d[l]) + std::sqrt(e2[l]);
        if (!(t > h)) { // a NaN h replaces t
            t = h;
            b = eispEpsilon(t);
            c = b * b;
        }
        int64_t m = l;
        while (m <= n && !(e2[m] <= c)) ++m;
        if (m > n) {
            *ierr = -1;
            return;
        }
        if (m != l) {
            for (;;) {
                if (j == QL_ITERATIONS_PER_VALUE || baseStopPoll()) {
                    *ierr = j == QL_ITERATIONS_PER_VALUE ? l : EISP_STOPPED;
                    return;
                }
                ++j;
                const int64_t l1 = l + 1;
                double s = std::sqrt(e2[l]);
                double g = d[l];
                double p = (d[l1] - g) / (2.0 * s);
                double r = std::sqrt(p * p + 1.0);
                d[l] = s / (p + eispSign(r, p));
                h = g - d[l];
                for (int64_t i = l1; i <= n; ++i) d[i] -= h;
                f += h;
                g = d[m];
                if (g == 0.0) g = b;
                h = g;
                s = 0.0;
                for (int64_t i = m - 1; i >= l; --i) {
                    p = g * h;
                    r = p + e2[i];
                    e2[i + 1] = s * r;
                    s = e2[i] / r;
                    d[i + 1] = h + s * (h + d[i]);
                    g = d[i] - e2[i] / g;
                    if (g == 0.0) g = b;
                    h = g * p / r;
                }
                e2[l] = s * g;
                d[l] = h;
                if (h == 0.0 || std::fabs(e2[l]) <= std::fabs(c / h)) break;
                e2[l] = h * e2[l];
                if (e2[l] == 0.0) break;
            }
        }
        const double p = d[l] + f;
        int64_t i = l;
        for (; i >= 2 && !(d[i - 1] <= p); --i) d[i] = d[i - 1];
        d[i] = p;
    }
}

void eispHtridi(int64_t nm, int64_t n, double* arp, double* aip, double* dp, double* ep, double* e2p, double* taup) {
    EispMat AR{arp, nm}, AI{aip, nm};
    EispVec d{dp}, e{ep}, e2{e2p};
    auto tr = [&](int64_t k) -> double& { return taup[2 * (k - 1)]; };
    auto ti = [&](int64_t k) -> double& { return taup[2 * (k - 1) + 1]; };
    tr(n) = 1.0;
    ti(n) = 0.0;
    for (int64_t i = 1; i <= n; ++i) {
        d[i] = AR(i, i);
        AI(i, i) = 0.0; // a Hermitian diagonal is real: its imaginary parts are ignored
    }
    for (int64_t i = n; i >= 1; --i) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        const int64_t l = i - 1;
        double h = 0.0, scale = 0.0;
        for (int64_t k = 1; k <= l; ++k) scale += std::fabs(AR(i, k)) + std::fabs(AI(i, k));
        if (l < 1 || scale == 0.0) {
            if (l >= 1) {
                tr(l) = 1.0;
                ti(l) = 0.0;
            }
            e[i] = e2[i] = 0.0;
        } else {
            for (int64_t k = 1; k <= l; ++k) {
                AR(i, k) /= scale;
                AI(i, k) /= scale;
                h += AR(i, k) * AR(i, k) + AI(i, k) * AI(i, k);
            }
            e2[i] = scale * scale * h;
            double g = std::sqrt(h);
            e[i] = scale * g;
            double f = std::sqrt(AR(i, l) * AR(i, l) + AI(i, l) * AI(i, l));
            double si;
            if (f != 0.0) {
                tr(l) = (AI(i, l) * ti(i) - AR(i, l) * tr(i)) / f;
                si = (AR(i, l) * ti(i) + AI(i, l) * tr(i)) / f;
                h += f * g;
                g = 1.0 + g / f;
                AR(i, l) *= g;
                AI(i, l) *= g;
            } else {
                tr(l) = -tr(i);
                si = ti(i);
                AR(i, l) = g;
            }
            if (l > 1 || f == 0.0) {
                f = 0.0;
                for (int64_t j = 1; j <= l; ++j) {
                    double gr = 0.0, gi = 0.0;
                    for (int64_t k = 1; k <= j; ++k) {
                        gr += AR(j, k) * AR(i, k) + AI(j, k) * AI(i, k);
                        gi += -AR(j, k) * AI(i, k) + AI(j, k) * AR(i, k);
                    }
                    for (int64_t k = j + 1; k <= l; ++k) {
                        gr += AR(k, j) * AR(i, k) - AI(k, j) * AI(i, k);
                        gi += -AR(k, j) * AI(i, k) - AI(k, j) * AR(i, k);
                    }
                    e[j] = gr / h;
                    ti(j) = gi / h;
                    f += e[j] * AR(i, j) - ti(j) * AI(i, j);
                }
                const double hh = f / (h + h);
                for (int64_t j = 1; j <= l; ++j) {
                    f = AR(i, j);
                    const double gr = e[j] - hh * f;
                    e[j] = gr;
                    const double fi = -AI(i, j);
                    const double gi = ti(j) - hh * fi;
                    ti(j) = -gi;
                    for (int64_t k = 1; k <= j; ++k) {
                        AR(j, k) = AR(j, k) - f * e[k] - gr * AR(i, k) + fi * ti(k) + gi * AI(i, k);
                        AI(j, k) = AI(j, k) - f * ti(k) - gr * AI(i, k) - fi * e[k] - gi * AR(i, k);
                    }
                }
            }
            for (int64_t k = 1; k <= l; ++k) {
                AR(i, k) *= scale;
                AI(i, k) *= scale;
            }
            ti(l) = -si;
        }
        const double hh = d[i];
        d[i] = AR(i, i);
        AR(i, i) = hh;
        AI(i, i) = scale * std::sqrt(h);
    }
}

void eispHtribk(int64_t nm, int64_t n, const double* ar, const double* ai, const double* tau, int64_t m, double* zrp,
                double* zip) {
    if (m == 0) return;
    EispMat ZR{zrp, nm}, ZI{zip, nm};
    auto AR = [&](int64_t i, int64_t j) { return ar[(i - 1) * nm + (j - 1)]; };
    auto AI = [&](int64_t i, int64_t j) { return ai[(i - 1) * nm + (j - 1)]; };
    for (int64_t k = 1; k <= n; ++k)
        for (int64_t j = 1; j <= m; ++j) {
            ZI(k, j) = -ZR(k, j) * tau[2 * (k - 1) + 1];
            ZR(k, j) = ZR(k, j) * tau[2 * (k - 1)];
        }
    for (int64_t i = 2; i <= n; ++i) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        const int64_t l = i - 1;
        const double h = AI(i, i);
        if (h == 0.0) continue;
        for (int64_t j = 1; j <= m; ++j) {
            double s = 0.0, si = 0.0;
            for (int64_t k = 1; k <= l; ++k) {
                s += AR(i, k) * ZR(k, j) - AI(i, k) * ZI(k, j);
                si += AR(i, k) * ZI(k, j) + AI(i, k) * ZR(k, j);
            }
            s = (s / h) / h;
            si = (si / h) / h;
            for (int64_t k = 1; k <= l; ++k) {
                ZR(k, j) -= s * AR(i, k) + si * AI(i, k);
                ZI(k, j) -= si * AR(i, k) - s * AI(i, k);
            }
        }
    }
}
