// The band built-ins band, bandrv, bandchol, bandcholsol, bandsolpd and bandltsol: argument
// checks, result blocks and trap handling. Not the arithmetic (bandkernels.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/dfmeta.h"
#include "linalg/band/bandkernels.h"
#include "linalg/band/bandhandlers.h"
#include "linalg/laconv.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "values/builtincall.h"

namespace {

constexpr LaTrapRule BAND_TRAP_CHOL_SINGULAR{ERR_SINGULAR, 71};    // bandchol, zero pivot
constexpr LaTrapRule BAND_TRAP_CHOL_NOT_PD{ERR_NOT_PD, 70};        // bandchol, negative pivot
constexpr LaTrapRule BAND_TRAP_SOLPD_SINGULAR{ERR_SINGULAR, 81};   // bandsolpd, zero pivot
constexpr LaTrapRule BAND_TRAP_SOLPD_NOT_PD{ERR_NOT_PD, 80};       // bandsolpd, negative pivot

inline bool isMarker(const ValueCell* c) { return c->flags == VF_MARKER; }

// An operand of the band built-ins: a scalar becomes a 1x1 matrix; then a real matrix
// (imaginary parts that vanish are dropped). 0 or the error.
int32_t realMatrixOperand(ExecState* st, ValueCell* c) {
    if (isMarker(c)) return ERR_MISSING_ARGS;
    if (valType(c) == VT_SCALAR)
        if (int32_t err = valScalarToMatrix(c)) return err;
    if (valType(c) != VT_MAT || !c->data) return ERR_ARG_TYPE;
    return laRealMatrix(st, c, ERR_COMPLEX);
}

// A compact band the factor and triangular solves can hold: at most rows + 1 columns (the
// first k = cols - 1 rows carry the partial band rows).
inline bool fitsCompact(const ValueCell* a) { return a->cols <= a->rows + 1; }

double* allocDoubles(int64_t count) {
    return static_cast<double*>(std::malloc(size_t(count > 0 ? count : 1) * sizeof(double)));
}

// L for the compact band a: a new block of a's size, the first k rows zeroed. Null when memory runs out.
double* newFactorBlock(const ValueCell* a) {
    const int64_t n = a->rows, w = a->cols, k = w - 1;
    double* L = allocDoubles(n * w);
    if (L) std::memset(L, 0, size_t((k < n ? k : n) * w) * sizeof(double));
    return L;
}

void clearDeterminant(ExecState* st) {
    st->linalg.detComplex = 0;
    st->linalg.detImag = 0.0;
}

// The two operands of bandcholsol, bandsolpd and bandltsol: b, then the band. 0 or the error.
int32_t solveOperands(ExecState* st, ValueCell* stack, const CallFrame* frame, int32_t top, ValueCell** b,
                      ValueCell** a) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return err;
    *b = builtinArg(stack, top, 2, 1);
    *a = builtinArg(stack, top, 2, 2);
    for (ValueCell* c : {*b, *a})
        if (int32_t err = realMatrixOperand(st, c)) return err;
    return (*b)->rows == (*a)->rows ? 0 : ERR_NOT_CONFORMABLE;
}

// Solves L L' X = B column by column on the n x m block B, polling the stop request between
// columns. 0, ERR_NOMEM or ERR_USER_INTERRUPT.
int32_t cholSolveColumns(double* B, const double* L, int64_t n, int64_t m, int64_t w) {
    if (m == 1) {
        bandCholSolve(B, B, L, n, w);
        return 0;
    }
    std::vector<double> v;
    try {
        v.resize(size_t(n));
    } catch (...) {
        return ERR_NOMEM;
    }
    for (int64_t c = 0; c < m; ++c) {
        if (engStopPoll()) return ERR_USER_INTERRUPT;
        for (int64_t i = 0; i < n; ++i) v[size_t(i)] = B[i * m + c];
        bandCholSolve(v.data(), v.data(), L, n, w);
        for (int64_t i = 0; i < n; ++i) B[i * m + c] = v[size_t(i)];
    }
    return 0;
}

// b's data becomes a block of its own to write the solution into. A borrowed block is copied
// without the column metadata, whose reference belongs to the variable it was borrowed from.
int32_t ownSolutionBlock(Workspace* ws, ValueCell* b) {
    if (valOwnsBlock(b)) return 0;
    return laOwnData(ws, b);
}

} // namespace

MAT_BUILTIN(intr_band) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* nc = builtinArg(stack, top, 2, 2);
    if (isMarker(nc)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (int32_t err = realMatrixOperand(st, x)) return StackWhackError(ws, stack, freed, top, err);
    double nsub = 0.0;
    if (valType(nc) == VT_SCALAR) {
        nsub = nc->value;
    } else if (valType(nc) == VT_MAT) {
        if (argOneElement(nc, ERR_NOT_SCALAR, &nsub)) return StackWhackError(ws, stack, freed, top, ERR_NOT_SCALAR);
    } else {
        return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    }
    const int64_t rows = x->rows, cols = x->cols;
    const double cw = std::trunc(nsub + 1.0);
    if (!(cw >= 1.0) || cw > double(rows) || (rows > cols && cw > double(cols + 1)))
        return StackWhackError(ws, stack, freed, top, ERR_INVALID_NUMBER_SUBDIAGONALS);
    const int64_t c = int64_t(cw), p = rows < cols ? rows : cols;
    double* out = allocDoubles(p * c);
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* in = static_cast<const double*>(x->data);
    for (int64_t i = p - 1; i >= 0; --i) { // filled from the last element backwards
        double* row = out + i * c;
        for (int64_t j = c - 1; j >= 0; --j) {
            const int64_t col = i - (c - 1) + j;
            row[j] = col >= 0 ? in[i * cols + col] : 0.0;
        }
    }
    matReleaseRest(ws, stack, top, 2);
    valReleaseAny(ws, x);
    valSetMatrix(x, out, p, c);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_bandrv) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = stack + top;
    if (isMarker(a)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (valType(a) == VT_SCALAR) return top;
    if (int32_t err = realMatrixOperand(st, a)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = a->rows, w = a->cols, k = w - 1;
    if (n < w) return StackWhackError(ws, stack, freed, top, ERR_INVALID_NUMBER_SUBDIAGONALS);
    double* S = static_cast<double*>(std::calloc(size_t(n * n), sizeof(double)));
    if (!S) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* C = static_cast<const double*>(a->data);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = (i - k > 0 ? i - k : 0); j <= i; ++j) S[i * n + j] = S[j * n + i] = C[i * w + (j - i + k)];
    valReleaseAny(ws, a);
    valSetMatrix(a, S, n, n);
    return top;
}

MAT_BUILTIN(intr_bandchol) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* a = stack + top;
    if (int32_t err = realMatrixOperand(st, a)) return StackWhackError(ws, stack, freed, top, err);
    if (!fitsCompact(a)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_COMPACT_FORMAT);
    double* L = newFactorBlock(a);
    if (!L) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    clearDeterminant(st);
    double det = 0.0;
    const int32_t status = bandCholFactor(static_cast<const double*>(a->data), a->rows, a->cols, L, &det);
    if (status != BAND_CHOL_OK) {
        std::free(L);
        if (status == BAND_CHOL_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        return laTrapFail(st, stack, freed, top, a,
                          status == BAND_CHOL_ZERO_PIVOT ? BAND_TRAP_CHOL_SINGULAR : BAND_TRAP_CHOL_NOT_PD);
    }
    st->linalg.detReal = det;
    const int64_t n = a->rows, w = a->cols;
    valReleaseAny(ws, a);
    valSetMatrix(a, L, n, w);
    return top;
}

MAT_BUILTIN(intr_bandcholsol) {
    ValueCell *b = nullptr, *l = nullptr;
    if (int32_t err = solveOperands(st, stack, frame, top, &b, &l)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = ownSolutionBlock(ws, b)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = cholSolveColumns(static_cast<double*>(b->data), static_cast<const double*>(l->data), b->rows,
                                       b->cols, l->cols))
        return StackWhackError(ws, stack, freed, top, err);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_bandsolpd) {
    ValueCell *b = nullptr, *a = nullptr;
    if (int32_t err = solveOperands(st, stack, frame, top, &b, &a)) return StackWhackError(ws, stack, freed, top, err);
    if (a->rows < a->cols) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_COMPACT_FORMAT);
    if (valIsDataframe(b)) dfDetachMetainfo(ws, b);
    double* L = newFactorBlock(a);
    if (!L) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    clearDeterminant(st);
    double det = 0.0;
    const int64_t w = a->cols;
    const int32_t status = bandCholFactor(static_cast<const double*>(a->data), a->rows, w, L, &det);
    if (status != BAND_CHOL_OK) {
        std::free(L);
        if (status == BAND_CHOL_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        return laTrapFailArgs(ws, st, stack, freed, top, 2,
                              status == BAND_CHOL_ZERO_PIVOT ? BAND_TRAP_SOLPD_SINGULAR : BAND_TRAP_SOLPD_NOT_PD);
    }
    st->linalg.detReal = det;
    int32_t err = ownSolutionBlock(ws, b);
    if (!err) err = cholSolveColumns(static_cast<double*>(b->data), L, b->rows, b->cols, w);
    std::free(L);
    if (err) return StackWhackError(ws, stack, freed, top, err);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}

MAT_BUILTIN(intr_bandltsol) {
    ValueCell *b = nullptr, *a = nullptr;
    if (int32_t err = solveOperands(st, stack, frame, top, &b, &a)) return StackWhackError(ws, stack, freed, top, err);
    if (!fitsCompact(a)) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_COMPACT_FORMAT);
    if (valIsDataframe(b) && valOwnsBlock(b)) dfDetachMetainfo(ws, b);
    if (int32_t err = ownSolutionBlock(ws, b)) return StackWhackError(ws, stack, freed, top, err);
    if (!bandLowerSolve(static_cast<double*>(b->data), static_cast<const double*>(a->data), b->rows, b->cols,
                        a->cols))
        return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    matReleaseRest(ws, stack, top, 2);
    return matResultIndex(top, 2);
}
