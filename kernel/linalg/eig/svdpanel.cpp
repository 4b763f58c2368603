// The SVD wrappers' stepped form for larger matrices: dgesdd's and dgesvd's results through
// panelSvd, which polls the stop request between steps. Wide matrices are solved as their
// transposes, the vectors swapped.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/errortable.h"
#include "linalg/eig/svdwrap.h"
#include "numeric/dense/paneleig.h"
#include "numeric/dense/reallu.h"

namespace {

double* doubles(int64_t n) { return static_cast<double*>(std::malloc(sizeof(double) * size_t(n > 0 ? n : 1))); }

// x (rows x cols, column order, leading dimension ld) transposed into y (cols x rows, leading dimension ldy).
void transposeInto(const double* x, int64_t rows, int64_t cols, int64_t ld, double* y, int64_t ldy) {
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t i = 0; i < rows; ++i) y[i * ldy + j] = x[j * ld + i];
}

int32_t statusError(int32_t rc) { return rc == 0 ? 0 : rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM; }

} // namespace

bool svdByPanels(int64_t m, int64_t n) { return panelSvdPays(m, n); }

int32_t svdPanelled(SvdDriver driver, char ujob, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu,
                    double* vt, int64_t ldvt, lk_int* info) {
    const bool vectors = ujob != 'N';
    if (m >= n) {
        if (!vectors) return statusError(panelSvd(driver, m, n, a, m, s, nullptr, 1, 0, nullptr, 1, info));
        const int64_t ucols = ujob == 'A' ? m : n;
        double* into = ujob == 'O' ? doubles(m * n) : u;
        if (!into) return ERR_NOMEM;
        const int64_t ld = ujob == 'O' ? m : ldu;
        const int32_t rc = panelSvd(driver, m, n, a, m, s, into, ld, ucols, vt, ldvt, info);
        if (ujob == 'O') {
            if (rc == 0 && *info == 0) std::memcpy(a, into, sizeof(double) * size_t(m * n));
            std::free(into);
        }
        return statusError(rc);
    }
    // A' = U2 S VT2: A's U is VT2', its VT is U2'.
    double* at = doubles(n * m);
    double* u2 = vectors ? doubles(n * n) : nullptr;
    double* vt2 = vectors ? doubles(m * m) : nullptr;
    int32_t rc = LU_NO_MEMORY;
    if (at && (!vectors || (u2 && vt2))) {
        transposeInto(a, m, n, m, at, n);
        rc = panelSvd(driver, n, m, at, n, s, u2, n, n, vt2, m, info);
        if (rc == 0 && *info == 0 && vectors) {
            transposeInto(vt2, m, m, m, ujob == 'O' ? a : u, ujob == 'O' ? m : ldu);
            transposeInto(u2, n, n, n, vt, ldvt);
        }
    }
    std::free(at);
    std::free(u2);
    std::free(vt2);
    return statusError(rc);
}
