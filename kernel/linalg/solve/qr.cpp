// The upper-triangular (trapezoidal) factor R of x = Q R: qr_new and its kernel qrFactorUpper.
#include "linalg/solve/qr.h"

#include <algorithm>
#include <cstdlib>

#include "base/errortable.h"
#include "core/mattranspose.h"
#include "core/stackwhack.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalg/solve/lshandlers.h"
#include "numeric/dense/detachedcall.h"
#include "numeric/dense/panelfactor.h"
#include "numeric/dense/reallu.h"

// Works on a column-order copy and writes x back only after the factorisation succeeds, which is
// how every failure return leaves x as it was.
int32_t qrFactorUpper(int64_t rows, int64_t cols, double* x) {
    const uint64_t words = uint64_t(rows) * uint64_t(cols);
    // A count of at least 1 keeps malloc from being asked for 0 bytes, where a null result would
    // read as out of memory.
    auto* tau = static_cast<double*>(std::malloc(size_t(cols > 0 ? cols : 1) * sizeof(double)));
    auto* A = static_cast<double*>(std::malloc(size_t(words ? words : 1) * sizeof(double)));
    if (!tau || !A) {
        std::free(tau);
        std::free(A);
        return QR_NO_MEMORY;
    }
    matTransposeCopy(x, uint64_t(rows), uint64_t(cols), A);
    lk_int info = 0;
    // From 400^3 the steps run on a thread of their own holding A and tau (nothing copied).
    DetachedCall call(detachedPays(rows, cols, std::min(rows, cols)));
    call.adopt(&A);
    call.adopt(&tau);
    lk_int* result = call.copy(&info, 1);
    double *a = A, *t = tau;
    const int32_t rc = call.runSteps([=] { return panelQr(rows, cols, a, rows > 0 ? rows : 1, t, result); });
    if (rc == 0 && info == 0) {
        matTransposeCopy(A, uint64_t(cols), uint64_t(rows), x);
        // The reflectors that QR leaves below the diagonal are cleared. The bound j < cols keeps a
        // tall matrix inside its row: for 3 x 2, row 1 clears column 0 and row 2 clears columns 0
        // and 1.
        for (int64_t i = 1; i < rows; ++i)
            for (int64_t j = 0; j < i && j < cols; ++j) x[i * cols + j] = 0.0;
    }
    std::free(tau);
    std::free(A);
    if (rc == LU_STOPPED) return QR_STOPPED;
    if (rc == LU_NO_MEMORY) return QR_NO_MEMORY;
    return int32_t(info);
}

MAT_BUILTIN(intr_qr_new) {
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 1, 1);
    int32_t err = matIsReference(x) ? ERR_MISSING_ARGS : lsMatrixArg(x, ERR_INCORRECT_INPUT_INPUT_MUST);
    if (!err) err = laRealMatrix(st, x, ERR_NOT_IMPLEMENTED_COMPLEX);
    // The factor overwrites the argument's block, so ownership is settled first, and x->data is
    // read only afterwards because this call may replace it.
    if (!err) err = laOwnData(ws, x);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    const int32_t rc = qrFactorUpper(x->rows, x->cols, static_cast<double*>(x->data));
    if (rc == QR_NO_MEMORY) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (rc == QR_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    if (rc != 0) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    // In row order the rows below R are the tail of the block, so a tall result is cut by changing
    // the header alone: 5 x 3 becomes 3 x 3, and size drops from 15 to 9. A wide 2 x 4 keeps its
    // shape.
    if (x->cols < x->rows) x->rows = x->cols;
    x->size = uint64_t(x->rows) * uint64_t(x->cols);
    return top;
}
