// Complex eigenproblem: shifted complex QR on an upper Hessenberg matrix left by eispCorth
// (comqr, comqr2 of the 1983 revision, with a 60 n step budget and plain moduli).
// Not the real double-shift iteration (eisphqr.cpp).
#include <algorithm>
#include <cmath>

#include "numeric/dense/blas1.h"
#include "numeric/dense/eispack.h"
#include "numeric/dense/eispindex.h"

namespace {
constexpr int64_t QR_STEPS_PER_ORDER = 60; // budget for the whole matrix: 60 n steps
constexpr double PERTURB_STEP = 0.01;      // a zero divisor becomes norm * 0.01^k, negligible to norm

double modulus(double re, double im) { return std::sqrt(re * re + im * im); }

// Both kernels; vec selects comqr2 (whole rows and columns, the transformation in zr, zi).
void complexQr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortrp, double* ortip, double* hrp,
               double* hip, double* wrp, double* wip, double* zrp, double* zip, int64_t* ierr, bool vec) {
    EispMat HR{hrp, nm}, HI{hip, nm}, ZR{zrp, nm}, ZI{zip, nm};
    EispVec wr{wrp}, wi{wip}, ortr{ortrp}, orti{ortip};
    *ierr = 0;
    const int64_t iend = igh - low - 1;
    if (vec) {
        for (int64_t i = 1; i <= n; ++i)
            for (int64_t j = 1; j <= n; ++j) {
                ZR(i, j) = i == j ? 1.0 : 0.0;
                ZI(i, j) = 0.0;
            }
        for (int64_t i = igh - 1; iend > 0 && i >= low + 1; --i) { // accumulate corth's reflections
            if (ortr[i] == 0.0 && orti[i] == 0.0) continue;
            if (HR(i, i - 1) == 0.0 && HI(i, i - 1) == 0.0) continue;
            const double norm = HR(i, i - 1) * ortr[i] + HI(i, i - 1) * orti[i];
            for (int64_t k = i + 1; k <= igh; ++k) {
                ortr[k] = HR(k, i - 1);
                orti[k] = HI(k, i - 1);
            }
            for (int64_t j = i; j <= igh; ++j) {
                double sr = 0.0, si = 0.0;
                for (int64_t k = i; k <= igh; ++k) {
                    sr += ortr[k] * ZR(k, j) + orti[k] * ZI(k, j);
                    si += ortr[k] * ZI(k, j) - orti[k] * ZR(k, j);
                }
                sr /= norm;
                si /= norm;
                for (int64_t k = i; k <= igh; ++k) {
                    ZR(k, j) += sr * ortr[k] - si * orti[k];
                    ZI(k, j) += sr * orti[k] + si * ortr[k];
                }
            }
        }
    }
    if (vec ? iend >= 0 : low != igh) { // make the subdiagonal real
        for (int64_t i = low + 1; i <= igh; ++i) {
            if (HI(i, i - 1) == 0.0) continue;
            const int64_t ll = std::min(i + 1, igh);
            const double norm = modulus(HR(i, i - 1), HI(i, i - 1));
            const double yr = HR(i, i - 1) / norm, yi = HI(i, i - 1) / norm;
            HR(i, i - 1) = norm;
            HI(i, i - 1) = 0.0;
            for (int64_t j = i; j <= (vec ? n : igh); ++j) {
                const double si = yr * HI(i, j) - yi * HR(i, j);
                HR(i, j) = yr * HR(i, j) + yi * HI(i, j);
                HI(i, j) = si;
            }
            for (int64_t j = vec ? 1 : low; j <= ll; ++j) {
                const double si = yr * HI(j, i) + yi * HR(j, i);
                HR(j, i) = yr * HR(j, i) - yi * HI(j, i);
                HI(j, i) = si;
            }
            if (vec)
                for (int64_t j = low; j <= igh; ++j) {
                    const double si = yr * ZI(j, i) + yi * ZR(j, i);
                    ZR(j, i) = yr * ZR(j, i) - yi * ZI(j, i);
                    ZI(j, i) = si;
                }
        }
    }
    for (int64_t i = 1; i <= n; ++i) {
        if (i >= low && i <= igh) continue;
        wr[i] = HR(i, i);
        wi[i] = HI(i, i);
    }
    int64_t en = igh, itn = QR_STEPS_PER_ORDER * n;
    double tr = 0.0, ti = 0.0;
    while (en >= low) {
        int64_t its = 0;
        for (;;) {
            const int64_t enm1 = en - 1;
            int64_t l = en;
            for (; l > low; --l) {
                const double tst1 = std::fabs(HR(l - 1, l - 1)) + std::fabs(HI(l - 1, l - 1)) +
                                    std::fabs(HR(l, l)) + std::fabs(HI(l, l));
                if (tst1 + std::fabs(HR(l, l - 1)) == tst1) break;
            }
            if (l == en) { // a root
                const double r = HR(en, en) + tr, im = HI(en, en) + ti;
                if (vec) {
                    HR(en, en) = r;
                    HI(en, en) = im;
                }
                wr[en] = r;
                wi[en] = im;
                en = enm1;
                break;
            }
            if (itn == 0 || baseStopPoll()) {
                *ierr = itn == 0 ? en : EISP_STOPPED;
                return;
            }
            double sr, si;
            if (its == 10 || its == 20) { // exceptional shift
                sr = std::fabs(HR(en, enm1)) + (en > 2 ? std::fabs(HR(enm1, en - 2)) : 0.0); // no column 0
                si = 0.0;
            } else {
                sr = HR(en, en);
                si = HI(en, en);
                double xr = HR(enm1, en) * HR(en, enm1), xi = HI(enm1, en) * HR(en, enm1);
                if (xr != 0.0 || xi != 0.0) {
                    const double yr = (HR(enm1, enm1) - sr) / 2.0, yi = (HI(enm1, enm1) - si) / 2.0;
                    double zzr, zzi;
                    eispComplexSqrt(yr * yr - yi * yi + xr, 2.0 * yr * yi + xi, &zzr, &zzi);
                    if (yr * zzr + yi * zzi < 0.0) {
                        zzr = -zzr;
                        zzi = -zzi;
                    }
                    eispComplexDiv(xr, xi, yr + zzr, yi + zzi, &xr, &xi);
                    sr -= xr;
                    si -= xi;
                }
            }
            for (int64_t i = low; i <= en; ++i) {
                HR(i, i) -= sr;
                HI(i, i) -= si;
            }
            tr += sr;
            ti += si;
            ++its;
            --itn;
            const int64_t rowEnd = vec ? n : en;
            for (int64_t i = l + 1; i <= en; ++i) { // reduce to triangular form by rows
                const double s0 = HR(i, i - 1);
                HR(i, i - 1) = 0.0;
                const double norm = modulus(modulus(HR(i - 1, i - 1), HI(i - 1, i - 1)), s0);
                const double xr = HR(i - 1, i - 1) / norm, xi = HI(i - 1, i - 1) / norm;
                wr[i - 1] = xr;
                wi[i - 1] = xi;
                HR(i - 1, i - 1) = norm;
                HI(i - 1, i - 1) = 0.0;
                HI(i, i - 1) = s0 / norm;
                const double s = HI(i, i - 1);
                for (int64_t j = i; j <= rowEnd; ++j) {
                    const double yr = HR(i - 1, j), yi = HI(i - 1, j), zzr = HR(i, j), zzi = HI(i, j);
                    HR(i - 1, j) = xr * yr + xi * yi + s * zzr;
                    HI(i - 1, j) = xr * yi - xi * yr + s * zzi;
                    HR(i, j) = xr * zzr - xi * zzi - s * yr;
                    HI(i, j) = xr * zzi + xi * zzr - s * yi;
                }
            }
            si = HI(en, en);
            if (si != 0.0) {
                const double norm = modulus(HR(en, en), si);
                sr = HR(en, en) / norm;
                si /= norm;
                HR(en, en) = norm;
                HI(en, en) = 0.0;
                if (vec)
                    for (int64_t j = en + 1; j <= n; ++j) {
                        const double yr = HR(en, j), yi = HI(en, j);
                        HR(en, j) = sr * yr + si * yi;
                        HI(en, j) = sr * yi - si * yr;
                    }
            }
            for (int64_t j = l + 1; j <= en; ++j) { // inverse operation by columns
                const double xr = wr[j - 1], xi = wi[j - 1], s = HI(j, j - 1);
                for (int64_t i = vec ? 1 : l; i <= j; ++i) {
                    const double yr = HR(i, j - 1), zzr = HR(i, j), zzi = HI(i, j);
                    double yi = 0.0;
                    if (i != j) {
                        yi = HI(i, j - 1);
                        HI(i, j - 1) = xr * yi + xi * yr + s * zzi;
                    }
                    HR(i, j - 1) = xr * yr - xi * yi + s * zzr;
                    HR(i, j) = xr * zzr + xi * zzi - s * yr;
                    HI(i, j) = xr * zzi - xi * zzr - s * yi;
                }
                if (vec)
                    for (int64_t i = low; i <= igh; ++i) {
                        const double yr = ZR(i, j - 1), yi = ZI(i, j - 1), zzr = ZR(i, j), zzi = ZI(i, j);
                        ZR(i, j - 1) = xr * yr - xi * yi + s * zzr;
                        ZI(i, j - 1) = xr * yi + xi * yr + s * zzi;
                        ZR(i, j) = xr * zzr + xi * zzi - s * yr;
                        ZI(i, j) = xr * zzi - xi * zzr - s * yi;
                    }
            }
            if (si != 0.0) {
                for (int64_t i = vec ? 1 : l; i <= en; ++i) {
                    const double yr = HR(i, en), yi = HI(i, en);
                    HR(i, en) = sr * yr - si * yi;
                    HI(i, en) = sr * yi + si * yr;
                }
                if (vec)
                    for (int64_t i = low; i <= igh; ++i) {
                        const double yr = ZR(i, en), yi = ZI(i, en);
                        ZR(i, en) = sr * yr - si * yi;
                        ZI(i, en) = sr * yi + si * yr;
                    }
            }
        }
    }
    if (!vec) return;
    double norm = 0.0; // back-substitution in the triangular form
    for (int64_t i = 1; i <= n; ++i)
        for (int64_t j = i; j <= n; ++j) norm = std::max(norm, std::fabs(HR(i, j)) + std::fabs(HI(i, j)));
    if (n == 1 || norm == 0.0) return;
    for (en = n; en >= 2; --en) {
        if (baseStopPoll()) {
            *ierr = EISP_STOPPED;
            return;
        }
        const double xr = wr[en], xi = wi[en];
        HR(en, en) = 1.0;
        HI(en, en) = 0.0;
        for (int64_t i = en - 1; i >= 1; --i) {
            double zzr = 0.0, zzi = 0.0;
            for (int64_t j = i + 1; j <= en; ++j) {
                zzr += HR(i, j) * HR(j, en) - HI(i, j) * HI(j, en);
                zzi += HR(i, j) * HI(j, en) + HI(i, j) * HR(j, en);
            }
            double yr = xr - wr[i];
            const double yi = xi - wi[i];
            if (yr == 0.0 && yi == 0.0) {
                yr = norm;
                do yr *= PERTURB_STEP;
                while (norm + yr > norm);
            }
            double cr, ci;
            eispComplexDiv(zzr, zzi, yr, yi, &cr, &ci);
            HR(i, en) = cr;
            HI(i, en) = ci;
            const double t = std::fabs(cr) + std::fabs(ci);
            if (t == 0.0 || t + 1.0 / t > t) continue;
            for (int64_t j = i; j <= en; ++j) {
                HR(j, en) /= t;
                HI(j, en) /= t;
            }
        }
    }
    for (int64_t i = 1; i < n; ++i) { // vectors of the isolated roots
        if (i >= low && i <= igh) continue;
        for (int64_t j = i + 1; j <= n; ++j) {
            ZR(i, j) = HR(i, j);
            ZI(i, j) = HI(i, j);
        }
    }
    for (int64_t j = n; j >= low + 1; --j) {
        if (baseStopPoll()) {
            *ierr = EISP_STOPPED;
            return;
        }
        const int64_t m = std::min(j, igh);
        for (int64_t i = low; i <= igh; ++i) {
            double zzr = 0.0, zzi = 0.0;
            for (int64_t k = low; k <= m; ++k) {
                zzr += ZR(i, k) * HR(k, j) - ZI(i, k) * HI(k, j);
                zzi += ZR(i, k) * HI(k, j) + ZI(i, k) * HR(k, j);
            }
            ZR(i, j) = zzr;
            ZI(i, j) = zzi;
        }
    }
}
} // namespace

void eispComqr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hr, double* hi, double* wr, double* wi,
               int64_t* ierr) {
    complexQr(nm, n, low, igh, nullptr, nullptr, hr, hi, wr, wi, nullptr, nullptr, ierr, false);
}

void eispComqr2(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr, double* orti, double* hr, double* hi,
                double* wr, double* wi, double* zr, double* zi, int64_t* ierr) {
    complexQr(nm, n, low, igh, ortr, orti, hr, hi, wr, wi, zr, zi, ierr, true);
}
