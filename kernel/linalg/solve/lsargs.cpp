// Shared argument and result steps of the solve, least-squares and norm built-ins.
#include "linalg/solve/lsargs.h"

#include <cstring>

#include "base/errortable.h"
#include "values/valuecell.h"
#include "matrix/matframe.h"

int32_t lsMatrixArg(ValueCell* c, int32_t wrongType) {
    if (matIsReference(c)) return ERR_MISSING_ARGS;
    if (valType(c) == VT_SCALAR) return valScalarToMatrix(c) ? ERR_NOMEM : 0;
    if (valType(c) != VT_MAT) return wrongType;
    return valIsEmpty(c) ? ERR_MATRIX_EMPTY : 0; // its one word is a placeholder, not an element
}

int32_t lsMakeComplex(ValueCell* c) {
    if (valIsComplex(c)) return 0;
    const uint64_t n = lsWords(c->rows, c->cols, false);
    if (int32_t err = matOwnBlock(c, 2 * n)) return err;
    if (n) std::memset(static_cast<double*>(c->data) + n, 0, size_t(n) * sizeof(double));
    c->flags |= VF_COMPLEX;
    return 0;
}

void lsStoreMatrix(Workspace* ws, ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex) {
    valReleaseAny(ws, c);
    valSetMatrix(c, block, rows, cols);
    if (complex) {
        c->flags |= VF_COMPLEX;
        c->size *= 2;
    }
}
