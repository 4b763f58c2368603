// Singular value decomposition (LINPACK dsvdc and zsvdc): Householder bidiagonalisation, then the
// implicit-shift QR iteration on the bidiagonal matrix. Not the LAPACK driver (linalgkit/).
#include "numeric/dense/svdkernel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/stoppoll.h"
#include "numeric/dense/blas1.h"
#include "numeric/dense/cplxvec.h"
#include "numeric/dense/densehelpers.h"

namespace {
constexpr int64_t SVD_MAX_SWEEPS = 100; // sweeps allowed without a singular value converging

bool allFinite(const double* x, int64_t rows, int64_t cols, int64_t ld) {
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i)
            if (!std::isfinite(x[j * ld + i])) return false;
    return true;
}

// The QR iteration on the real bidiagonal matrix s(1..m), e(1..m) (1-based views s1, e1). The
// vector operations come from V: rotU(k, j, c, s), rotV(k, j, c, s), negV(l), swapU(l), swapV(l).
// Returns 0, or the number of values still outstanding when the sweep limit was hit. Deflations
// and splits count as sweeps too, so data that keeps every test failing cannot loop for ever.
template <class Vectors>
int64_t bidiagonalQr(double* s1, double* e1, int64_t m, int64_t n, int64_t p, bool wantu, bool wantv, Vectors& vx) {
    auto S = [&](int64_t i) -> double& { return s1[i - 1]; };
    auto E = [&](int64_t i) -> double& { return e1[i - 1]; };
    const int64_t mm = m;
    int64_t iter = 0;
    while (m > 0) {
        if (iter >= SVD_MAX_SWEEPS || baseStopPoll()) return m; // the caller asks for a stop first
        int64_t l = m - 1;
        for (; l >= 1; --l) {
            const double test = std::fabs(S(l)) + std::fabs(S(l + 1));
            if (test + std::fabs(E(l)) == test) {
                E(l) = 0.0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            int64_t ls = m;
            for (; ls > l; --ls) {
                double test = 0.0;
                if (ls != m) test += std::fabs(E(ls));
                if (ls != l + 1) test += std::fabs(E(ls - 1));
                if (test + std::fabs(S(ls)) == test) {
                    S(ls) = 0.0;
                    break;
                }
            }
            if (ls == l)
                kase = 3;
            else if (ls == m)
                kase = 1;
            else {
                kase = 2;
                l = ls;
            }
        }
        ++l;
        double cs, sn, f, g;
        switch (kase) {
        case 1: { // deflate a negligible s(m)
            f = E(m - 1);
            E(m - 1) = 0.0;
            for (int64_t k = m - 1; k >= l; --k) {
                double t1 = S(k);
                blasRotg(&t1, &f, &cs, &sn);
                S(k) = t1;
                if (k != l) {
                    f = -sn * E(k - 1);
                    E(k - 1) = cs * E(k - 1);
                }
                if (wantv) vx.rotV(k, m, cs, sn);
            }
            ++iter;
            break;
        }
        case 2: { // split at a negligible s(l-1)
            f = E(l - 1);
            E(l - 1) = 0.0;
            for (int64_t k = l; k <= m; ++k) {
                double t1 = S(k);
                blasRotg(&t1, &f, &cs, &sn);
                S(k) = t1;
                f = -sn * E(k);
                E(k) = cs * E(k);
                if (wantu) vx.rotU(k, l - 1, cs, sn);
            }
            ++iter;
            break;
        }
        case 3: { // one implicit-shift QR step
            const double scale = std::max({std::fabs(S(m)), std::fabs(S(m - 1)), std::fabs(E(m - 1)),
                                           std::fabs(S(l)), std::fabs(E(l))});
            const double sm = S(m) / scale, smm1 = S(m - 1) / scale, emm1 = E(m - 1) / scale;
            const double sl = S(l) / scale, el = E(l) / scale;
            const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
            const double c = (sm * emm1) * (sm * emm1);
            double shift = 0.0;
            if (b != 0.0 || c != 0.0) {
                shift = std::sqrt(b * b + c);
                if (b < 0.0) shift = -shift;
                shift = c / (b + shift);
            }
            // The trailing eigenvalue of B'B nearest sm^2 is sm^2 - shift.
            f = (sl + sm) * (sl - sm) + shift;
            g = sl * el;
            for (int64_t k = l; k <= m - 1; ++k) {
                blasRotg(&f, &g, &cs, &sn);
                if (k != l) E(k - 1) = f;
                f = cs * S(k) + sn * E(k);
                E(k) = cs * E(k) - sn * S(k);
                g = sn * S(k + 1);
                S(k + 1) = cs * S(k + 1);
                if (wantv) vx.rotV(k, k + 1, cs, sn);
                blasRotg(&f, &g, &cs, &sn);
                S(k) = f;
                f = cs * E(k) + sn * S(k + 1);
                S(k + 1) = -sn * E(k) + cs * S(k + 1);
                g = sn * E(k + 1);
                E(k + 1) = cs * E(k + 1);
                if (wantu && k < n) vx.rotU(k, k + 1, cs, sn);
            }
            E(m - 1) = f;
            ++iter;
            break;
        }
        default: { // convergence: make s(l) positive and sort it into place
            if (S(l) < 0.0) {
                S(l) = -S(l);
                if (wantv) vx.negV(l);
            }
            while (l < mm && S(l) < S(l + 1)) {
                std::swap(S(l), S(l + 1));
                if (wantv && l < p) vx.swapV(l);
                if (wantu && l < n) vx.swapU(l);
                ++l;
            }
            iter = 0;
            --m;
        }
        }
    }
    return 0;
}
} // namespace

void linpackSvdReal(double* x, int64_t ldx, int64_t n, int64_t p, double* s, double* e, double* u, int64_t ldu,
                    double* v, int64_t ldv, double* work, int32_t job, int64_t* info) {
    auto X = [&](int64_t i, int64_t j) -> double& { return x[(j - 1) * ldx + (i - 1)]; };
    auto U = [&](int64_t i, int64_t j) -> double& { return u[(j - 1) * ldu + (i - 1)]; };
    auto V = [&](int64_t i, int64_t j) -> double& { return v[(j - 1) * ldv + (i - 1)]; };
    auto S = [&](int64_t i) -> double& { return s[i - 1]; };
    auto E = [&](int64_t i) -> double& { return e[i - 1]; };
    auto W = [&](int64_t i) -> double& { return work[i - 1]; };
    const int64_t jobu = (job % 100) / 10;
    const int64_t ncu = jobu > 1 ? std::min(n, p) : n;
    const bool wantu = jobu != 0, wantv = job % 10 != 0;
    *info = 0;
    const int64_t nct = std::min(n - 1, p), nrt = std::max<int64_t>(0, std::min(p - 2, n));
    int64_t m = std::min(p, n + 1);
    if (!allFinite(x, n, p, ldx)) { // NaNs would defeat every negligibility test
        *info = m;
        return;
    }
    const int64_t lu = std::max(nct, nrt);
    for (int64_t l = 1; l <= lu; ++l) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        const int64_t lp1 = l + 1;
        if (l <= nct) {
            S(l) = blasNrm2(n - l + 1, &X(l, l), 1);
            if (S(l) != 0.0) {
                if (X(l, l) != 0.0) S(l) = std::copysign(std::fabs(S(l)), X(l, l) < 0.0 ? -1.0 : 1.0);
                blasScal(n - l + 1, 1.0 / S(l), &X(l, l), 1);
                X(l, l) = 1.0 + X(l, l);
            }
            S(l) = -S(l);
        }
        for (int64_t j = lp1; j <= p; ++j) {
            if (l <= nct && S(l) != 0.0) {
                const double t = -blasDot(n - l + 1, &X(l, l), 1, &X(l, j), 1) / X(l, l);
                blasAxpy(n - l + 1, t, &X(l, l), 1, &X(l, j), 1);
            }
            E(j) = X(l, j);
        }
        if (wantu && l <= nct)
            for (int64_t i = l; i <= n; ++i) U(i, l) = X(i, l);
        if (l <= nrt) {
            E(l) = blasNrm2(p - l, &E(lp1), 1);
            if (E(l) != 0.0) {
                if (E(lp1) != 0.0) E(l) = std::copysign(std::fabs(E(l)), E(lp1) < 0.0 ? -1.0 : 1.0);
                blasScal(p - l, 1.0 / E(l), &E(lp1), 1);
                E(lp1) = 1.0 + E(lp1);
            }
            E(l) = -E(l);
            if (lp1 <= n && E(l) != 0.0) {
                for (int64_t i = lp1; i <= n; ++i) W(i) = 0.0;
                for (int64_t j = lp1; j <= p; ++j) blasAxpy(n - l, E(j), &X(lp1, j), 1, &W(lp1), 1);
                for (int64_t j = lp1; j <= p; ++j) blasAxpy(n - l, -E(j) / E(lp1), &W(lp1), 1, &X(lp1, j), 1);
            }
            if (wantv)
                for (int64_t i = lp1; i <= p; ++i) V(i, l) = E(i);
        }
    }
    const int64_t nctp1 = nct + 1, nrtp1 = nrt + 1;
    if (nct < p) S(nctp1) = X(nctp1, nctp1);
    if (n < m) S(m) = 0.0;
    if (nrtp1 < m) E(nrtp1) = X(nrtp1, m);
    E(m) = 0.0;
    if (wantu) {
        for (int64_t j = nctp1; j <= ncu; ++j) {
            for (int64_t i = 1; i <= n; ++i) U(i, j) = 0.0;
            U(j, j) = 1.0;
        }
        for (int64_t l = nct; l >= 1; --l) {
            if (S(l) != 0.0) {
                for (int64_t j = l + 1; j <= ncu; ++j) {
                    const double t = -blasDot(n - l + 1, &U(l, l), 1, &U(l, j), 1) / U(l, l);
                    blasAxpy(n - l + 1, t, &U(l, l), 1, &U(l, j), 1);
                }
                blasScal(n - l + 1, -1.0, &U(l, l), 1);
                U(l, l) = 1.0 + U(l, l);
                for (int64_t i = 1; i < l; ++i) U(i, l) = 0.0;
            } else {
                for (int64_t i = 1; i <= n; ++i) U(i, l) = 0.0;
                U(l, l) = 1.0;
            }
        }
    }
    if (wantv)
        for (int64_t l = p; l >= 1; --l) {
            const int64_t lp1 = l + 1;
            if (l <= nrt && E(l) != 0.0)
                for (int64_t j = lp1; j <= p; ++j) {
                    const double t = -blasDot(p - l, &V(lp1, l), 1, &V(lp1, j), 1) / V(lp1, l);
                    blasAxpy(p - l, t, &V(lp1, l), 1, &V(lp1, j), 1);
                }
            for (int64_t i = 1; i <= p; ++i) V(i, l) = 0.0;
            V(l, l) = 1.0;
        }
    struct {
        decltype(U)& U_;
        decltype(V)& V_;
        int64_t n, p;
        void rotU(int64_t k, int64_t j, double c, double s) { blasRot(n, &U_(1, k), 1, &U_(1, j), 1, c, s); }
        void rotV(int64_t k, int64_t j, double c, double s) { blasRot(p, &V_(1, k), 1, &V_(1, j), 1, c, s); }
        void negV(int64_t l) { blasScal(p, -1.0, &V_(1, l), 1); }
        void swapU(int64_t l) { blasSwap(n, &U_(1, l), 1, &U_(1, l + 1), 1); }
        void swapV(int64_t l) { blasSwap(p, &V_(1, l), 1, &V_(1, l + 1), 1); }
    } vx{U, V, n, p};
    *info = bidiagonalQr(s, e, m, n, p, wantu, wantv, vx);
}

void linpackSvdComplex(double* x, int64_t n, int64_t p, double* s, double* e, double* u, double* v, double* work,
                       int32_t job, int64_t* info) {
    const int64_t ms = std::min(n + 1, p); // s holds ms complex numbers, e p, work n
    const int64_t xo = n * p;
    const int64_t jobu = job / 10;
    const int64_t ncu = jobu > 1 ? std::min(n, p) : n;
    const int64_t ldu = ncu, uo = n * ncu, vo = p * p;
    const bool wantu = jobu != 0, wantv = job % 10 != 0;
    // Element addresses (real part; the imaginary part sits at the block's offset).
    auto X = [&](int64_t i, int64_t j) { return x + (i - 1) * p + (j - 1); };
    auto U = [&](int64_t i, int64_t j) { return u + (i - 1) * ldu + (j - 1); };
    auto V = [&](int64_t i, int64_t j) { return v + (i - 1) * p + (j - 1); };
    auto Sr = [&](int64_t i) -> double& { return s[i - 1]; };
    auto Si = [&](int64_t i) -> double& { return s[ms + i - 1]; };
    auto Er = [&](int64_t i) -> double& { return e[i - 1]; };
    auto Ei = [&](int64_t i) -> double& { return e[p + i - 1]; };
    auto cabs1 = [](double re, double im) { return std::fabs(re) + std::fabs(im); };
    // |a| times the phase of b.
    auto withPhase = [](double& ar, double& ai, double br, double bi) {
        const double a = hypotSafe(ar, ai), b = hypotSafe(br, bi);
        ar = a * (br / b);
        ai = a * (bi / b);
    };
    *info = 0;
    const int64_t nct = std::min(n - 1, p), nrt = std::max<int64_t>(0, std::min(p - 2, n));
    int64_t m = std::min(p, n + 1);
    if (!allFinite(x, 2 * n * p, 1, 0)) {
        *info = std::max<int64_t>(m - 1, 1);
        return;
    }
    const int64_t lu = std::max(nct, nrt);
    for (int64_t l = 1; l <= lu; ++l) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        const int64_t lp1 = l + 1;
        if (l <= nct) {
            Sr(l) = cplxVecNorm2(n - l + 1, X(l, l), p, xo);
            Si(l) = 0.0;
            if (cabs1(Sr(l), Si(l)) != 0.0) {
                if (cabs1(X(l, l)[0], X(l, l)[xo]) != 0.0) withPhase(Sr(l), Si(l), X(l, l)[0], X(l, l)[xo]);
                double qr, qi;
                cplxDivide(&qr, &qi, 1.0, 0.0, Sr(l), Si(l));
                cplxVecScale(n - l + 1, qr, qi, X(l, l), p, xo);
                X(l, l)[0] += 1.0;
            }
            Sr(l) = -Sr(l);
            Si(l) = -Si(l);
        }
        for (int64_t j = lp1; j <= p; ++j) {
            if (l <= nct && cabs1(Sr(l), Si(l)) != 0.0) {
                double dr, di, tr, ti;
                cplxVecDotConj(&dr, &di, n - l + 1, X(l, l), p, xo, X(l, j), p, xo);
                cplxDivide(&tr, &ti, -dr, -di, X(l, l)[0], X(l, l)[xo]);
                cplxVecAxpy(n - l + 1, tr, ti, X(l, l), p, xo, X(l, j), p, xo);
            }
            Er(j) = X(l, j)[0];
            Ei(j) = -X(l, j)[xo];
        }
        if (wantu && l <= nct)
            for (int64_t i = l; i <= n; ++i) {
                U(i, l)[0] = X(i, l)[0];
                U(i, l)[uo] = X(i, l)[xo];
            }
        if (l <= nrt) {
            Er(l) = cplxVecNorm2(p - l, &Er(lp1), 1, p);
            Ei(l) = 0.0;
            if (cabs1(Er(l), Ei(l)) != 0.0) {
                if (cabs1(Er(lp1), Ei(lp1)) != 0.0) withPhase(Er(l), Ei(l), Er(lp1), Ei(lp1));
                double qr, qi;
                cplxDivide(&qr, &qi, 1.0, 0.0, Er(l), Ei(l));
                cplxVecScale(p - l, qr, qi, &Er(lp1), 1, p);
                Er(lp1) += 1.0;
            }
            Er(l) = -Er(l); // -conj(e(l))
            if (lp1 <= n && cabs1(Er(l), Ei(l)) != 0.0) {
                for (int64_t i = lp1; i <= n; ++i) work[i - 1] = work[n + i - 1] = 0.0;
                for (int64_t j = lp1; j <= p; ++j)
                    cplxVecAxpy(n - l, Er(j), Ei(j), X(lp1, j), p, xo, work + lp1 - 1, 1, n);
                for (int64_t j = lp1; j <= p; ++j) {
                    double qr, qi;
                    cplxDivide(&qr, &qi, -Er(j), -Ei(j), Er(lp1), Ei(lp1));
                    cplxVecAxpy(n - l, qr, -qi, work + lp1 - 1, 1, n, X(lp1, j), p, xo);
                }
            }
            if (wantv)
                for (int64_t i = lp1; i <= p; ++i) {
                    V(i, l)[0] = Er(i);
                    V(i, l)[vo] = Ei(i);
                }
        }
    }
    const int64_t nctp1 = nct + 1, nrtp1 = nrt + 1;
    if (nct < p) {
        Sr(nctp1) = X(nctp1, nctp1)[0];
        Si(nctp1) = X(nctp1, nctp1)[xo];
    }
    if (n < m) Sr(m) = Si(m) = 0.0;
    if (nrtp1 < m) {
        Er(nrtp1) = X(nrtp1, m)[0];
        Ei(nrtp1) = X(nrtp1, m)[xo];
    }
    Er(m) = Ei(m) = 0.0;
    if (wantu) {
        for (int64_t j = nctp1; j <= ncu; ++j) {
            for (int64_t i = 1; i <= n; ++i) U(i, j)[0] = U(i, j)[uo] = 0.0;
            U(j, j)[0] = 1.0;
        }
        for (int64_t l = nct; l >= 1; --l) {
            if (cabs1(Sr(l), Si(l)) != 0.0) {
                for (int64_t j = l + 1; j <= ncu; ++j) {
                    double dr, di, tr, ti;
                    cplxVecDotConj(&dr, &di, n - l + 1, U(l, l), ldu, uo, U(l, j), ldu, uo);
                    cplxDivide(&tr, &ti, -dr, -di, U(l, l)[0], U(l, l)[uo]);
                    cplxVecAxpy(n - l + 1, tr, ti, U(l, l), ldu, uo, U(l, j), ldu, uo);
                }
                cplxVecScale(n - l + 1, -1.0, 0.0, U(l, l), ldu, uo);
                U(l, l)[0] += 1.0;
                for (int64_t i = 1; i < l; ++i) U(i, l)[0] = U(i, l)[uo] = 0.0;
            } else {
                for (int64_t i = 1; i <= n; ++i) U(i, l)[0] = U(i, l)[uo] = 0.0;
                U(l, l)[0] = 1.0;
            }
        }
    }
    if (wantv)
        for (int64_t l = p; l >= 1; --l) {
            const int64_t lp1 = l + 1;
            if (l <= nrt && cabs1(Er(l), Ei(l)) != 0.0)
                for (int64_t j = lp1; j <= p; ++j) {
                    double dr, di, tr, ti;
                    cplxVecDotConj(&dr, &di, p - l, V(lp1, l), p, vo, V(lp1, j), p, vo);
                    cplxDivide(&tr, &ti, -dr, -di, V(lp1, l)[0], V(lp1, l)[vo]);
                    cplxVecAxpy(p - l, tr, ti, V(lp1, l), p, vo, V(lp1, j), p, vo);
                }
            for (int64_t i = 1; i <= p; ++i) V(i, l)[0] = V(i, l)[vo] = 0.0;
            V(l, l)[0] = 1.0;
        }
    for (int64_t i = 1; i <= m; ++i) { // make s and e real
        if (cabs1(Sr(i), Si(i)) != 0.0) {
            const double t = hypotSafe(Sr(i), Si(i));
            double rr, ri;
            cplxDivide(&rr, &ri, Sr(i), Si(i), t, 0.0);
            Sr(i) = t;
            Si(i) = 0.0;
            if (i < m) {
                double qr, qi;
                cplxDivide(&qr, &qi, Er(i), Ei(i), rr, ri);
                Er(i) = qr;
                Ei(i) = qi;
            }
            if (wantu) cplxVecScale(n, rr, ri, U(1, i), ldu, uo);
        }
        if (i == m) break;
        if (cabs1(Er(i), Ei(i)) != 0.0) {
            const double t = hypotSafe(Er(i), Ei(i));
            double rr, ri;
            cplxDivide(&rr, &ri, t, 0.0, Er(i), Ei(i));
            Er(i) = t;
            Ei(i) = 0.0;
            const double qr = Sr(i + 1) * rr - Si(i + 1) * ri, qi = Sr(i + 1) * ri + Si(i + 1) * rr;
            Sr(i + 1) = qr;
            Si(i + 1) = qi;
            if (wantv) cplxVecScale(p, rr, ri, V(1, i + 1), p, vo);
        }
    }
    struct {
        decltype(U)& U_;
        decltype(V)& V_;
        int64_t n, p, ldu, uo, vo;
        void rotU(int64_t k, int64_t j, double c, double s) { cplxVecRotate(n, U_(1, k), ldu, uo, U_(1, j), ldu, uo, c, s); }
        void rotV(int64_t k, int64_t j, double c, double s) { cplxVecRotate(p, V_(1, k), p, vo, V_(1, j), p, vo, c, s); }
        void negV(int64_t l) { cplxVecScale(p, -1.0, 0.0, V_(1, l), p, vo); }
        void swapU(int64_t l) { cplxVecSwap(n, U_(1, l), ldu, uo, U_(1, l + 1), ldu, uo); }
        void swapV(int64_t l) { cplxVecSwap(p, V_(1, l), p, vo, V_(1, l + 1), p, vo); }
    } vx{U, V, n, p, ldu, uo, vo};
    const int64_t left = bidiagonalQr(s, e, m, n, p, wantu, wantv, vx);
    for (int64_t i = 1; i <= ms; ++i) Si(i) = 0.0;
    *info = left > 0 ? std::max<int64_t>(left - 1, 1) : 0;
}
