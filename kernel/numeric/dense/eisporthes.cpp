// Orthogonal reduction of a real matrix to upper Hessenberg form by Householder reflections (orthes)
// and the accumulation of its transformation (ortran). Not the elimination form (eispbalance.cpp).
#include <cmath>

#include "numeric/dense/eispack.h"
#include "numeric/dense/eispindex.h"

void eispOrthes(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ap, double* ortp) {
    EispMat A{ap, nm};
    EispVec ort{ortp};
    for (int64_t m = low + 1; m <= igh - 1; ++m) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        ort[m] = 0.0;
        double scale = 0.0;
        for (int64_t i = m; i <= igh; ++i) scale += std::fabs(A(i, m - 1));
        if (scale == 0.0) continue;
        double h = 0.0;
        for (int64_t i = igh; i >= m; --i) {
            ort[i] = A(i, m - 1) / scale;
            h += ort[i] * ort[i];
        }
        const double g = -eispSign(std::sqrt(h), ort[m]);
        h -= ort[m] * g;
        ort[m] -= g;
        for (int64_t j = m; j <= n; ++j) { // (I - u u'/h) A
            double f = 0.0;
            for (int64_t i = igh; i >= m; --i) f += ort[i] * A(i, j);
            f /= h;
            for (int64_t i = m; i <= igh; ++i) A(i, j) -= f * ort[i];
        }
        for (int64_t i = 1; i <= igh; ++i) { // (I - u u'/h) A (I - u u'/h)
            double f = 0.0;
            for (int64_t j = igh; j >= m; --j) f += ort[j] * A(i, j);
            f /= h;
            for (int64_t j = m; j <= igh; ++j) A(i, j) -= f * ort[j];
        }
        ort[m] *= scale;
        A(m, m - 1) = scale * g;
    }
}

void eispOrtran(int64_t nm, int64_t n, int64_t low, int64_t igh, const double* ap, double* ortp, double* zp) {
    EispMat A{const_cast<double*>(ap), nm}, Z{zp, nm};
    EispVec ort{ortp};
    for (int64_t j = 1; j <= n; ++j)
        for (int64_t i = 1; i <= n; ++i) Z(i, j) = i == j ? 1.0 : 0.0;
    for (int64_t mp = igh - 1; mp >= low + 1; --mp) {
        if (baseStopPoll()) return; // the caller asks for the stop and drops the result
        if (A(mp, mp - 1) == 0.0) continue;
        for (int64_t i = mp + 1; i <= igh; ++i) ort[i] = A(i, mp - 1);
        for (int64_t j = mp; j <= igh; ++j) {
            double g = 0.0;
            for (int64_t i = mp; i <= igh; ++i) g += ort[i] * Z(i, j);
            g = (g / ort[mp]) / A(mp, mp - 1); // two divisions: no underflow of the product
            for (int64_t i = mp; i <= igh; ++i) Z(i, j) += g * ort[i];
        }
    }
}
