// The LINPACK-style kernels of cholsol, choldn and cholup on square row-order blocks; the update and
// downdate work on the column-order view (the block transposed in place, and back at the end).
#include <cmath>

#include "linalg/solve/lakernels.h"
#include "numeric/dense/blas1.h"
#include "numeric/dense/densehelpers.h"

void cholSolveKernel(double* b, const double* C, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        const double* row = C + i * n;
        b[i] = (b[i] - blasDot(i, row, 1, b, 1)) / row[i];
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        const double* row = C + i * n;
        b[i] = (b[i] - blasDot(n - 1 - i, row + i + 1, 1, b + i + 1, 1)) / row[i];
    }
}

int32_t cholDowndateKernel(double* R, const double* x, double* work1, double* work2, int64_t n, int64_t k) {
    // Column order: R(i, j) = T[j*n + i]; column j of R is row j of T.
    matTransposeSquareInPlace(R, n);
    double* c = work1;
    double* s = work2;
    int32_t result = 1;
    for (int64_t r = 0; r < k && result == 1; ++r) {
        const double* z = x + r * n;
        // R' a = z: a is kept in s until the rotations are built.
        for (int64_t j = 0; j < n; ++j) s[j] = (z[j] - blasDot(j, R + j * n, 1, s, 1)) / R[j * n + j];
        const double rho = blasNrm2(n, s, 1);
        if (!(rho < 1.0)) { // a NaN norm cannot be removed either
            result = -1;
            break;
        }
        double alpha = std::sqrt(1.0 - rho * rho);
        for (int64_t i = n - 1; i >= 0; --i) {
            const double scale = alpha + std::fabs(s[i]);
            const double u = s[i] / scale, w = alpha / scale;
            const double nu = std::sqrt(u * u + w * w);
            c[i] = w / nu;
            s[i] = u / nu;
            alpha = scale * nu;
        }
        for (int64_t j = 0; j < n; ++j) {
            double* col = R + j * n;
            double xi = 0.0;
            for (int64_t i = j; i >= 0; --i) {
                const double t = c[i] * xi + s[i] * col[i];
                col[i] = c[i] * col[i] - s[i] * xi;
                xi = t;
            }
        }
    }
    matTransposeSquareInPlace(R, n);
    return result;
}

void cholUpdateKernel(double* R, const double* x, double* cosines, double* sines, int64_t n, int64_t k) {
    matTransposeSquareInPlace(R, n);
    for (int64_t r = 0; r < k; ++r) {
        const double* z = x + r * n;
        for (int64_t j = 0; j < n; ++j) {
            double* col = R + j * n;
            double xi = z[j];
            for (int64_t i = 0; i < j; ++i) {
                const double t = cosines[i] * col[i] + sines[i] * xi;
                xi = cosines[i] * xi - sines[i] * col[i];
                col[i] = t;
            }
            double a = col[j], b = xi;
            blasRotg(&a, &b, &cosines[j], &sines[j]); // c = 1, s = 0 and r = 0 when both are 0
            col[j] = a;
        }
    }
    matTransposeSquareInPlace(R, n);
}
