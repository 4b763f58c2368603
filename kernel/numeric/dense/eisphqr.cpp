// Real nonsymmetric eigenproblem: Francis double-shift QR on an upper Hessenberg matrix (hqr,
// hqr2 of the 1983 revision) and the conversion of its real eigenvector form to complex vectors.
// Not the balancing or the reduction (eispbalance.cpp).
#include <algorithm>
#include <cmath>

#include "numeric/dense/blas1.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/eispindex.h"

namespace {
constexpr int64_t QR_STEPS_PER_ORDER = 60; // budget for the whole matrix: 60 n double steps
constexpr double PERTURB_STEP = 0.01;      // a zero divisor becomes norm * 0.01^k, negligible to norm

// The smallest of ref*0.01^k (k >= 1) that still leaves ref unchanged when added.
double negligibleTo(double ref) {
    double t = ref;
    do t *= PERTURB_STEP;
    while (ref + t > ref);
    return t;
}

// The double-shift iteration; z is null for eigenvalues only. normOut receives the norm of h that
// the back-substitution measures negligible quantities against.
void qrIterate(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hp, double* wrp, double* wip, double* zp,
               int64_t* ierr, double* normOut) {
    EispMat H{hp, nm}, Z{zp, nm};
    EispVec wr{wrp}, wi{wip};
    *ierr = 0;
    double norm = 0.0;
    for (int64_t i = 1, k = 1; i <= n; ++i) {
        for (int64_t j = k; j <= n; ++j) norm += std::fabs(H(i, j));
        k = i;
        if (i < low || i > igh) {
            wr[i] = H(i, i);
            wi[i] = 0.0;
        }
    }
    *normOut = norm;
    int64_t en = igh, itn = QR_STEPS_PER_ORDER * n;
    double t = 0.0;
    while (en >= low) {
        int64_t its = 0;
        for (;;) {
            const int64_t na = en - 1, enm2 = na - 1;
            int64_t l = en;
            for (; l > low; --l) {
                double s = std::fabs(H(l - 1, l - 1)) + std::fabs(H(l, l));
                if (s == 0.0) s = norm;
                if (s + std::fabs(H(l, l - 1)) == s) break;
            }
            double x = H(en, en);
            if (l == en) { // one root
                H(en, en) = x + t;
                wr[en] = x + t;
                wi[en] = 0.0;
                en = na;
                break;
            }
            double y = H(na, na), w = H(en, na) * H(na, en);
            if (l == na) { // two roots
                double p = (y - x) / 2.0, q = p * p + w, zz = std::sqrt(std::fabs(q));
                H(en, en) = x + t;
                x = H(en, en);
                H(na, na) = y + t;
                if (q >= 0.0) {
                    zz = p + eispSign(zz, p);
                    wr[na] = x + zz;
                    wr[en] = zz != 0.0 ? x - w / zz : wr[na];
                    wi[na] = wi[en] = 0.0;
                    if (zp) { // triangularise the 2x2 block
                        x = H(en, na);
                        double s = std::fabs(x) + std::fabs(zz);
                        p = x / s;
                        q = zz / s;
                        const double r = std::sqrt(p * p + q * q);
                        p /= r;
                        q /= r;
                        for (int64_t j = na; j <= n; ++j) {
                            zz = H(na, j);
                            H(na, j) = q * zz + p * H(en, j);
                            H(en, j) = q * H(en, j) - p * zz;
                        }
                        for (int64_t i = 1; i <= en; ++i) {
                            zz = H(i, na);
                            H(i, na) = q * zz + p * H(i, en);
                            H(i, en) = q * H(i, en) - p * zz;
                        }
                        for (int64_t i = low; i <= igh; ++i) {
                            zz = Z(i, na);
                            Z(i, na) = q * zz + p * Z(i, en);
                            Z(i, en) = q * Z(i, en) - p * zz;
                        }
                    }
                } else {
                    wr[na] = wr[en] = x + p;
                    wi[na] = zz;
                    wi[en] = -zz;
                }
                en = enm2;
                break;
            }
            if (itn == 0 || baseStopPoll()) {
                *ierr = itn == 0 ? en : EISP_STOPPED;
                return;
            }
            if (its == 10 || its == 20) { // exceptional shift
                t += x;
                for (int64_t i = low; i <= en; ++i) H(i, i) -= x;
                const double s = std::fabs(H(en, na)) + std::fabs(H(na, enm2));
                x = y = 0.75 * s;
                w = -0.4375 * s * s;
            }
            ++its;
            --itn;
            double p = 0.0, q = 0.0, r = 0.0, zz;
            int64_t m = enm2;
            for (; m >= l; --m) { // two consecutive small subdiagonal elements
                zz = H(m, m);
                r = x - zz;
                double s = y - zz;
                p = (r * s - w) / H(m + 1, m) + H(m, m + 1);
                q = H(m + 1, m + 1) - zz - r - s;
                r = H(m + 2, m + 1);
                s = std::fabs(p) + std::fabs(q) + std::fabs(r);
                p /= s;
                q /= s;
                r /= s;
                if (m == l) break;
                const double tst1 =
                    std::fabs(p) * (std::fabs(H(m - 1, m - 1)) + std::fabs(zz) + std::fabs(H(m + 1, m + 1)));
                if (tst1 + std::fabs(H(m, m - 1)) * (std::fabs(q) + std::fabs(r)) == tst1) break;
            }
            for (int64_t i = m + 2; i <= en; ++i) {
                H(i, i - 2) = 0.0;
                if (i != m + 2) H(i, i - 3) = 0.0;
            }
            for (int64_t k = m; k <= na; ++k) { // double QR step on rows l..en, columns m..en
                const bool notlas = k != na;
                if (k != m) {
                    p = H(k, k - 1);
                    q = H(k + 1, k - 1);
                    r = notlas ? H(k + 2, k - 1) : 0.0;
                    x = std::fabs(p) + std::fabs(q) + std::fabs(r);
                    if (x == 0.0) continue;
                    p /= x;
                    q /= x;
                    r /= x;
                }
                const double s = eispSign(std::sqrt(p * p + q * q + r * r), p);
                if (k != m)
                    H(k, k - 1) = -s * x;
                else if (l != m)
                    H(k, k - 1) = -H(k, k - 1);
                p += s;
                x = p / s;
                y = q / s;
                zz = r / s;
                q /= p;
                r /= p;
                const int64_t jmax = std::min(en, k + 3);
                if (!notlas) {
                    for (int64_t j = k; j <= n; ++j) {
                        p = H(k, j) + q * H(k + 1, j);
                        H(k, j) -= p * x;
                        H(k + 1, j) -= p * y;
                    }
                    for (int64_t i = 1; i <= jmax; ++i) {
                        p = x * H(i, k) + y * H(i, k + 1);
                        H(i, k) -= p;
                        H(i, k + 1) -= p * q;
                    }
                    if (zp)
                        for (int64_t i = low; i <= igh; ++i) {
                            p = x * Z(i, k) + y * Z(i, k + 1);
                            Z(i, k) -= p;
                            Z(i, k + 1) -= p * q;
                        }
                } else {
                    for (int64_t j = k; j <= n; ++j) {
                        p = H(k, j) + q * H(k + 1, j) + r * H(k + 2, j);
                        H(k, j) -= p * x;
                        H(k + 1, j) -= p * y;
                        H(k + 2, j) -= p * zz;
                    }
                    for (int64_t i = 1; i <= jmax; ++i) {
                        p = x * H(i, k) + y * H(i, k + 1) + zz * H(i, k + 2);
                        H(i, k) -= p;
                        H(i, k + 1) -= p * q;
                        H(i, k + 2) -= p * r;
                    }
                    if (zp)
                        for (int64_t i = low; i <= igh; ++i) {
                            p = x * Z(i, k) + y * Z(i, k + 1) + zz * Z(i, k + 2);
                            Z(i, k) -= p;
                            Z(i, k + 1) -= p * q;
                            Z(i, k + 2) -= p * r;
                        }
                }
            }
        }
    }
}

// Back-substitution in the quasi-triangular form, then the transformation applied; false at a
// stop request.
bool backSubstitute(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hp, const double* wrp,
                    const double* wip, double* zp, double norm) {
    EispMat H{hp, nm}, Z{zp, nm};
    auto wr = [&](int64_t i) { return wrp[i - 1]; };
    auto wi = [&](int64_t i) { return wip[i - 1]; };
    for (int64_t en = n; en >= 1; --en) {
        if (baseStopPoll()) return false;
        const double p = wr(en), q = wi(en);
        const int64_t na = en - 1;
        if (q > 0.0) continue;
        if (q == 0.0) { // real vector
            int64_t m = en;
            H(en, en) = 1.0;
            double zz = 0.0, s = 0.0;
            for (int64_t i = na; i >= 1; --i) {
                const double w = H(i, i) - p;
                double r = 0.0;
                for (int64_t j = m; j <= en; ++j) r += H(i, j) * H(j, en);
                if (wi(i) < 0.0) {
                    zz = w;
                    s = r;
                    continue;
                }
                m = i;
                if (wi(i) == 0.0) {
                    double t = w;
                    if (t == 0.0) t = negligibleTo(norm);
                    H(i, en) = -r / t;
                } else {
                    const double x = H(i, i + 1), y = H(i + 1, i);
                    const double qq = (wr(i) - p) * (wr(i) - p) + wi(i) * wi(i);
                    const double t = (x * s - zz * r) / qq;
                    H(i, en) = t;
                    H(i + 1, en) = std::fabs(x) > std::fabs(zz) ? (-r - w * t) / x : (-s - y * t) / zz;
                }
                const double t = std::fabs(H(i, en));
                if (t == 0.0 || t + 1.0 / t > t) continue;
                for (int64_t j = i; j <= en; ++j) H(j, en) /= t;
            }
            continue;
        }
        // complex vector: en is the second of its pair, the last component imaginary
        int64_t m = na;
        if (std::fabs(H(en, na)) > std::fabs(H(na, en))) {
            H(na, na) = q / H(en, na);
            H(na, en) = -(H(en, en) - p) / H(en, na);
        } else {
            double cr, ci;
            eispComplexDiv(0.0, -H(na, en), H(na, na) - p, q, &cr, &ci);
            H(na, na) = cr;
            H(na, en) = ci;
        }
        H(en, na) = 0.0;
        H(en, en) = 1.0;
        double zz = 0.0, r = 0.0, s = 0.0;
        for (int64_t i = en - 2; i >= 1; --i) {
            const double w = H(i, i) - p;
            double ra = 0.0, sa = 0.0;
            for (int64_t j = m; j <= en; ++j) {
                ra += H(i, j) * H(j, na);
                sa += H(i, j) * H(j, en);
            }
            if (wi(i) < 0.0) {
                zz = w;
                r = ra;
                s = sa;
                continue;
            }
            m = i;
            double cr, ci;
            if (wi(i) == 0.0) {
                eispComplexDiv(-ra, -sa, w, q, &cr, &ci);
                H(i, na) = cr;
                H(i, en) = ci;
            } else {
                const double x = H(i, i + 1), y = H(i + 1, i);
                double vr = (wr(i) - p) * (wr(i) - p) + wi(i) * wi(i) - q * q;
                const double vi = (wr(i) - p) * 2.0 * q;
                if (vr == 0.0 && vi == 0.0)
                    vr = negligibleTo(norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) +
                                              std::fabs(zz)));
                eispComplexDiv(x * r - zz * ra + q * sa, x * s - zz * sa - q * ra, vr, vi, &cr, &ci);
                H(i, na) = cr;
                H(i, en) = ci;
                if (std::fabs(x) > std::fabs(zz) + std::fabs(q)) {
                    H(i + 1, na) = (-ra - w * H(i, na) + q * H(i, en)) / x;
                    H(i + 1, en) = (-sa - w * H(i, en) - q * H(i, na)) / x;
                } else {
                    eispComplexDiv(-r - y * H(i, na), -s - y * H(i, en), zz, q, &cr, &ci);
                    H(i + 1, na) = cr;
                    H(i + 1, en) = ci;
                }
            }
            const double t = std::max(std::fabs(H(i, na)), std::fabs(H(i, en)));
            if (t == 0.0 || t + 1.0 / t > t) continue;
            for (int64_t j = i; j <= en; ++j) {
                H(j, na) /= t;
                H(j, en) /= t;
            }
        }
    }
    for (int64_t i = 1; i <= n; ++i) { // vectors of the isolated roots
        if (i >= low && i <= igh) continue;
        for (int64_t j = i; j <= n; ++j) Z(i, j) = H(i, j);
    }
    for (int64_t j = n; j >= low; --j) {
        if (baseStopPoll()) return false;
        const int64_t m = std::min(j, igh);
        for (int64_t i = low; i <= igh; ++i) {
            double zz = 0.0;
            for (int64_t k = low; k <= m; ++k) zz += Z(i, k) * H(k, j);
            Z(i, j) = zz;
        }
    }
    return true;
}
} // namespace

void eispHqr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, int64_t* ierr) {
    double norm;
    qrIterate(nm, n, low, igh, h, wr, wi, nullptr, ierr, &norm);
}

void eispHqr2(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, double* z,
              int64_t* ierr) {
    double norm;
    qrIterate(nm, n, low, igh, h, wr, wi, z, ierr, &norm);
    if (*ierr != 0 || norm == 0.0) return;
    if (!backSubstitute(nm, n, low, igh, h, wr, wi, z, norm)) *ierr = EISP_STOPPED;
}

void eispHqrSchur(int64_t nm, int64_t n, int64_t low, int64_t igh, double* h, double* wr, double* wi, double* z,
                  int64_t* ierr) {
    double norm;
    qrIterate(nm, n, low, igh, h, wr, wi, z, ierr, &norm);
}

void eispRealToComplexVectors(const double* wi, double* zr, double* zi, int64_t n) {
    for (int64_t j = 0; j < n; ++j) {
        if (wi[j] == 0.0) {
            for (int64_t i = 0; i < n; ++i) zi[i * n + j] = 0.0;
        } else if (wi[j] > 0.0) {
            for (int64_t i = 0; i < n; ++i) zi[i * n + j] = zr[i * n + j + 1];
        } else {
            for (int64_t i = 0; i < n; ++i) {
                zr[i * n + j] = zr[i * n + j - 1];
                zi[i * n + j] = -zi[i * n + j - 1];
            }
        }
    }
}
