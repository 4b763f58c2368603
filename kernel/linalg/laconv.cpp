// Error numbers, trap codes, real-only demotion and workspace sizes of the dense linear-algebra
// built-ins. Not the converters (operators/cplxlayout.cpp) nor the trap exit itself (core/trap.cpp).
#include "linalg/laconv.h"

#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "core/imagtrim.h"
#include "values/dfmeta.h"
#include "matrix/matframe.h"
#include "state/execstate.h"

// Turns LAPACK outcomes and operand checks into the error numbers, trap codes and prepared cells
// that the built-ins work with. An operand is demoted to real and made the built-in's own before a
// kernel overwrites it; a kernel failure then leaves through a trap rule, with the run's trap flag
// choosing between code and error. Determinants go to the run's state in exec->linalg. The operand
// checks return 0 for success, while the trap helpers return what the built-in itself returns.
int32_t laInfoError(lk_int info, int32_t positiveErr) {
    if (info == 0) return 0;
    return info < 0 ? ERR_INTERNAL_CALL_SUPPORT : positiveErr;
}

int32_t laTrapFail(ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* result,
                   const LaTrapRule& rule) {
    return vmTrapError(exec, stack, freed, top, result, rule.code, rule.err);
}

int32_t laTrapFailArgs(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                       int32_t nargs, const LaTrapRule& rule) {
    if (!laTrapSet(exec)) return StackWhackError(ws, stack, freed, top, rule.err);
    matReleaseRest(ws, stack, top, nargs);
    valSetErrorCode(ws, builtinArg(stack, top, nargs, 1), rule.code);
    return matResultIndex(top, nargs);
}

bool laTrapSet(const ExecState* exec) { return (exec->trapFlags & TRAP_RETURN_CODES) != 0; }

int32_t laRealMatrix(ExecState* exec, ValueCell* c, int32_t err) {
    if (!valIsComplex(c)) return 0;
    return matDropRelativeImag(exec, c) ? 0 : err;
}

int32_t laRealArray(ExecState* exec, ValueCell* c, int32_t err) {
    if (!valIsComplex(c)) return 0;
    return arrayDropRelativeImag(exec, c) ? 0 : err;
}

lk_int laWorkSize(double query, lk_int minimum) {
    // The negated test also catches NaN, and the upper bound is 2^63, so the cast never gets a
    // value outside 64 bits.
    if (!(query >= 0.0) || query >= 9.2233720368547758e18) return minimum;
    const lk_int v = lk_int(query);
    return v < minimum ? minimum : v;
}

lk_int laWorkSize32(double query, lk_int minimum) {
    // The bound is 2^31: a query of 3e9 yields minimum instead of overflowing the int32_t cast.
    if (!(query >= 0.0) || query >= 2147483648.0) return minimum;
    const lk_int v = lk_int(int32_t(query));
    return v < minimum ? minimum : v;
}


int32_t laOwnData(Workspace* ws, ValueCell* c) {
    if (valIsDataframe(c)) dfDetachMetainfo(ws, c);
    if (valOwnsBlock(c)) return 0;
    return matOwnBlock(c, c->size);
}

int32_t laRealSquareOperand(Workspace* ws, ExecState* exec, ValueCell* c, int32_t notSquareErr) {
    if (valType(c) == VT_SCALAR) {
        if (int32_t err = valScalarToMatrix(c)) return err;
    }
    if (valType(c) != VT_MAT || valIsEmpty(c)) return ERR_ARG_TYPE;
    // Demotion precedes the shape test, so a non-square matrix with significant imaginary parts
    // reports ERR_COMPLEX, not notSquareErr.
    if (int32_t err = laRealMatrix(exec, c, ERR_COMPLEX)) return err;
    if (c->rows != c->cols) return notSquareErr;
    return laOwnData(ws, c);
}

void laSetDeterminant(ExecState* exec, double re) {
    exec->linalg.detReal = re;
    // detImag keeps its earlier value, so it means something only while detComplex is 1.
    exec->linalg.detComplex = 0;
}

void laSetDeterminantComplex(ExecState* exec, double re, double im) {
    exec->linalg.detReal = re;
    exec->linalg.detImag = im;
    exec->linalg.detComplex = 1;
}

// The planes point into the cell's block, so a caller must call this again after laOwnData, which
// may move the block.
int32_t laSquarePlanes(ValueCell* c, LaPlanes* out) {
    const int64_t N = c->rows;
    double* d = static_cast<double*>(c->data);
    out->dims = N;
    if (N < 1 || !d) return ERR_ARG_TYPE;
    out->cols = int64_t(d[N - 1]);
    out->rows = N >= 2 ? int64_t(d[N - 2]) : 1;
    out->count = 1;
    for (int64_t i = 0; i + 2 < N; ++i) out->count *= int64_t(d[i]);
    if (N == 1 && out->cols != 1) return ERR_N1_DIMENSIONAL_ARGUMENT_MUST;
    if (N == 2 && out->rows != out->cols) return ERR_BOTH_DIMENSIONS_ARGUMENT_MUST;
    if (N > 2 && out->rows != out->cols) return ERR_TWO_TRAILING_DIMENSIONS_ARGUMENT;
    // For a complex 2x3x4x4 array, count is 6 and total is 96, so re starts at d + 4 and im at d +
    // 100.
    const uint64_t total = uint64_t(out->count) * uint64_t(out->rows) * uint64_t(out->cols);
    out->re = d + N;
    out->im = valIsComplex(c) ? d + N + total : nullptr;
    return 0;
}
