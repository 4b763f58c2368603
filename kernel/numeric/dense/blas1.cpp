// Level-1 BLAS and EISPACK support routines, written from the reference definitions; unrolled as
// the reference routines are, without changing the order of the additions.
#include "numeric/dense/blas1.h"

#include <cmath>

namespace {
constexpr double NRM2_CUTLO = 1.002149049245481e-146; // below: squares may underflow
constexpr double NRM2_CUTHI = 1.339776100697426e154;  // above: squares may overflow
constexpr double DOUBLE_EPSILON = 2.220446049250313e-16;

constexpr int32_t MACH_INT_CONSTANTS[11] = {0, 2, 31, 2147483647, 2, 24, -125, 128, 53, -1021, 1024};
} // namespace

double blasDot(int64_t n, const double* x, int64_t incx, const double* y, int64_t incy) {
    if (n <= 0) return 0.0;
    double s = 0.0;
    if (incx == 1 && incy == 1) {
        const int64_t m = n % 5;
        for (int64_t i = 0; i < m; ++i) s += x[i] * y[i];
        for (int64_t i = m; i < n; i += 5)
            s = s + x[i] * y[i] + x[i + 1] * y[i + 1] + x[i + 2] * y[i + 2] + x[i + 3] * y[i + 3] +
                x[i + 4] * y[i + 4];
        return s;
    }
    int64_t ix = incx < 0 ? (1 - n) * incx : 0, iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) s += x[ix] * y[iy];
    return s;
}

double blasNrm2(int64_t n, const double* x, int64_t incx) {
    if (n <= 0 || incx <= 0) return 0.0;
    enum Phase { Zero, Small, Unscaled, Large };
    Phase phase = Zero;
    double sum = 0.0, xmax = 0.0;
    const double hitest = NRM2_CUTHI / double(n);
    for (int64_t k = 0; k < n; ++k) {
        const double v = x[k * incx], a = std::fabs(v);
        switch (phase) {
        case Zero:
            if (v == 0.0) continue;
            if (a > NRM2_CUTLO) {
                phase = Unscaled;
                break;
            }
            xmax = a;
            sum += 1.0;
            phase = Small;
            continue;
        case Small:
            if (a > NRM2_CUTLO) {
                sum = sum * xmax * xmax;
                phase = Unscaled;
                break;
            }
            [[fallthrough]];
        case Large:
            if (a <= xmax) {
                const double r = v / xmax;
                sum += r * r;
            } else {
                const double r = xmax / v;
                sum = 1.0 + sum * r * r;
                xmax = a;
            }
            continue;
        case Unscaled:
            break;
        }
        // unscaled phase from this element on
        if (a < hitest) {
            sum += v * v;
        } else {
            sum = (sum / v) / v + 1.0;
            xmax = a;
            phase = Large;
        }
    }
    if (phase == Unscaled || phase == Zero) return std::sqrt(sum);
    return xmax * std::sqrt(sum);
}

void blasScal(int64_t n, double a, double* x, int64_t incx) {
    if (n < 1 || incx <= 0) return;
    if (incx == 1) {
        const int64_t m = n % 5;
        for (int64_t i = 0; i < m; ++i) x[i] *= a;
        for (int64_t i = m; i < n; i += 5) {
            x[i] *= a, x[i + 1] *= a, x[i + 2] *= a, x[i + 3] *= a, x[i + 4] *= a;
        }
        return;
    }
    for (int64_t i = 0; i < n; ++i) x[i * incx] *= a;
}

void blasAxpy(int64_t n, double a, const double* x, int64_t incx, double* y, int64_t incy) {
    if (n <= 0 || a == 0.0) return;
    if (incx == 1 && incy == 1) {
        const int64_t m = n % 4;
        for (int64_t i = 0; i < m; ++i) y[i] += a * x[i];
        for (int64_t i = m; i < n; i += 4) {
            y[i] += a * x[i], y[i + 1] += a * x[i + 1], y[i + 2] += a * x[i + 2], y[i + 3] += a * x[i + 3];
        }
        return;
    }
    int64_t ix = incx < 0 ? (1 - n) * incx : 0, iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] += a * x[ix];
}

void blasRotg(double* a, double* b, double* c, double* s) {
    const double roe = std::fabs(*a) > std::fabs(*b) ? *a : *b;
    const double scale = std::fabs(*a) + std::fabs(*b);
    double r = 0.0;
    if (scale == 0.0) {
        *c = 1.0;
        *s = 0.0;
    } else {
        const double as = *a / scale, bs = *b / scale;
        r = scale * std::sqrt(as * as + bs * bs);
        if (roe <= 0.0) r = -r; // NaN roe keeps r as computed
        *c = *a / r;
        *s = *b / r;
    }
    double z = 1.0;
    if (std::fabs(*a) > std::fabs(*b)) z = *s;
    else if (*c != 0.0) z = 1.0 / *c;
    *a = r;
    *b = z;
}

void blasRot(int64_t n, double* x, int64_t incx, double* y, int64_t incy, double c, double s) {
    if (n <= 0) return;
    int64_t ix = incx < 0 ? (1 - n) * incx : 0, iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) {
        const double xv = x[ix], yv = y[iy];
        x[ix] = c * xv + s * yv;
        y[iy] = c * yv - s * xv;
    }
}

void blasSwap(int64_t n, double* x, int64_t incx, double* y, int64_t incy) {
    if (n <= 0) return;
    if (incx == 1 && incy == 1) {
        const int64_t m = n % 3;
        for (int64_t i = 0; i < m; ++i) std::swap(x[i], y[i]);
        for (int64_t i = m; i < n; i += 3) {
            std::swap(x[i], y[i]), std::swap(x[i + 1], y[i + 1]), std::swap(x[i + 2], y[i + 2]);
        }
        return;
    }
    int64_t ix = incx < 0 ? (1 - n) * incx : 0, iy = incy < 0 ? (1 - n) * incy : 0;
    for (int64_t i = 0; i < n; ++i, ix += incx, iy += incy) std::swap(x[ix], y[iy]);
}

void eispComplexDiv(double ar, double ai, double br, double bi, double* cr, double* ci) {
    const double s = std::fabs(br) + std::fabs(bi);
    const double ars = ar / s, ais = ai / s, brs = br / s, bis = bi / s;
    const double d = brs * brs + bis * bis;
    *cr = (ars * brs + ais * bis) / d;
    *ci = (ais * brs - ars * bis) / d;
}

void eispComplexSqrt(double xr, double xi, double* yr, double* yi) {
    double t = std::sqrt((std::sqrt(xr * xr + xi * xi) + std::fabs(xr)) * 0.5);
    double r = t, i = t; // a NaN xr sets neither below
    if (xr >= 0.0) r = t;
    if (xi < 0.0) t = -t;
    if (xr <= 0.0) i = t;
    if (xr < 0.0) r = xi / (2.0 * i);
    if (xr > 0.0) i = xi / (2.0 * r);
    *yr = r;
    *yi = i;
}

double eispEpsilon(double x) { return std::fabs(x) * DOUBLE_EPSILON; }

int32_t machIntConstant(const int32_t* i) {
    if (!i || *i < 0 || *i > 10) return 0;
    return MACH_INT_CONSTANTS[*i];
}
