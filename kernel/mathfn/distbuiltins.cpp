// The distribution built-ins of three and four operands: operand checks, broadcasting of all
// operands to the largest extents, one kernel call per element. Not the kernels themselves.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "core/callsupport.h"
#include "state/interrupts.h"
#include "values/valuecell.h"
#include "mathfn/ewframe.h"
#include "mathfn/disthandlers.h"
#include "numeric/dist/bvn.h"
#include "numeric/dist/distcore.h"
#include "numeric/dist/distfamilies.h"
#include "numeric/dist/ftail.h"

namespace {

using Kernel3 = double (*)(double, double, double);
using Kernel4 = double (*)(double, double, double, double);

constexpr int32_t MAX_OPERANDS = 4;

// One operand of the walk: its elements and the steps of a row and of a column (0 when the operand
// has extent 1 there).
struct Operand {
    const double* data;
    int64_t rowStep, colStep;
};

// Checks and converts the n operands; 0, or the error number (ERR_NOT_CONFORMABLE reported already).
int32_t prepareOperands(ExecState* st, ValueCell* stack, int32_t top, int32_t n, int64_t* rows, int64_t* cols) {
    ValueCell* ops[MAX_OPERANDS];
    for (int32_t i = 0; i < n; ++i) {
        ops[i] = builtinArg(stack, top, n, i + 1);
        if (valType(ops[i]) == VT_SCALAR)
            if (int32_t err = valScalarToMatrix(ops[i])) return err;
    }
    for (int32_t i = 0; i < n; ++i)
        if (valType(ops[i]) != VT_MAT) return ERR_ARG_TYPE;
    for (int32_t i = 0; i < n; ++i)
        if (int32_t err = ewDropImag(st, ops[i])) return err;
    bool empty = false; // an empty operand has no element to pair with the others
    for (int32_t i = 0; i < n; ++i) empty = empty || valIsEmpty(ops[i]) || ops[i]->rows <= 0 || ops[i]->cols <= 0;
    if (empty || ewCommonShape(ops, n, rows, cols) != 0) {
        vmRaiseAtRun(st, ERR_NOT_CONFORMABLE, nullptr);
        return ERR_NOT_CONFORMABLE;
    }
    if (*rows > INT64_MAX / int64_t(sizeof(double)) / *cols) return ERR_NOMEM;
    return 0;
}

// The common handler: the kernel once per result element, missing elements skipped when
// skipMissing (the three-operand functions).
int32_t distApply(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                  int32_t top, int32_t n, Kernel3 k3, Kernel4 k4) {
    if (int32_t err = matCheckArgs(frame, stack, top, n)) return StackWhackError(ws, stack, freed, top, err);
    int64_t rows = 0, cols = 0;
    if (int32_t err = prepareOperands(st, stack, top, n, &rows, &cols))
        return StackWhackError(ws, stack, freed, top, err == ERR_NOT_CONFORMABLE ? 0 : err);
    const uint64_t count = uint64_t(rows) * uint64_t(cols);
    auto* out = static_cast<double*>(valBlockAlloc(count * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);

    Operand op[MAX_OPERANDS];
    for (int32_t i = 0; i < n; ++i) {
        const ValueCell* v = builtinArg(stack, top, n, i + 1);
        op[i].data = static_cast<const double*>(v->data);
        op[i].colStep = v->cols == 1 ? 0 : 1;
        op[i].rowStep = v->rows == 1 ? 0 : v->cols;
    }
    const double missing = missingValue();
    double* o = out;
    for (int64_t r = 0; r < rows; ++r) {
        const double* p[MAX_OPERANDS];
        for (int32_t i = 0; i < n; ++i) p[i] = op[i].data + r * op[i].rowStep;
        for (int64_t c = 0; c < cols; ++c) {
            if (engStopPoll()) { // every element: one may take a whole search
                std::free(out);
                return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
            }
            if (k3) {
                const double a = p[0][c * op[0].colStep], b = p[1][c * op[1].colStep], d = p[2][c * op[2].colStep];
                *o++ = ewMissingA(a) || ewMissingA(b) || ewMissingA(d) ? missing : k3(a, b, d);
            } else {
                *o++ = k4(p[0][c * op[0].colStep], p[1][c * op[1].colStep], p[2][c * op[2].colStep],
                          p[3][c * op[3].colStep]);
            }
        }
    }
    if (engStopPoll()) { // a stop inside the last element's kernel
        std::free(out);
        return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    }
    for (int32_t i = 1; i <= n; ++i) valRelease(ws, builtinArg(stack, top, n, i));
    ValueCell* result = builtinArg(stack, top, n, 1);
    valSetMatrix(result, out, rows, cols);
    return matResultIndex(top, n);
}

int32_t dist3(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
              Kernel3 k) {
    return distApply(ws, st, stack, freed, frame, top, 3, k, nullptr);
}

int32_t dist4(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
              Kernel4 k) {
    return distApply(ws, st, stack, freed, frame, top, 4, nullptr, k);
}

} // namespace

#define DIST3_BUILTIN(name, kernel) \
    MAT_BUILTIN(name) { return dist3(ws, st, stack, freed, frame, top, kernel); }
#define DIST4_BUILTIN(name, kernel) \
    MAT_BUILTIN(name) { return dist4(ws, st, stack, freed, frame, top, kernel); }

DIST3_BUILTIN(intr_cdfbeta, betaCdf)
DIST3_BUILTIN(intr_cdfbetainv, betaCdfInv)
DIST3_BUILTIN(intr_cdfbinomial, binomialCdf)
DIST3_BUILTIN(intr_cdfbinomialinv, binomialCdfInv)
DIST3_BUILTIN(intr_cdfbvn, mvnBivariateCdf)
DIST3_BUILTIN(intr_cdfchinc, chincCdf)
DIST3_BUILTIN(intr_cdfchincinv, chincCdfInv)
DIST3_BUILTIN(intr_cdflaplace, laplaceCdf)
DIST3_BUILTIN(intr_cdflaplaceinv, laplaceCdfInv)
DIST3_BUILTIN(intr_cdfnegbinomial, negBinomialCdf)
DIST3_BUILTIN(intr_cdfnegbinomialinv, negBinomialCdfInv)
DIST3_BUILTIN(intr_cdftnc, tncCdf)
DIST3_BUILTIN(intr_pdfbinomial, binomialPmf)
DIST4_BUILTIN(intr_cdffnc, fncCdf)
DIST4_BUILTIN(intr_cdffncinv, fncCdfInv)
DIST4_BUILTIN(intr_cdfgenpareto, genParetoCdf)
DIST4_BUILTIN(intr_cdfhypergeo, hypergeoCdf)
DIST4_BUILTIN(intr_pdfhypergeo, hypergeoPmf)

// cdffc: the kernel is chosen once per call by the first value of df1, rounded half away from
// zero: 1 takes the kernel through the non-central F, anything else the general tail.
MAT_BUILTIN(intr_cdffc) {
    Kernel3 k = fDistComplement;
    if (matCheckCount(frame, top, 3) == 0) {
        double df1;
        if (valGetDouble(builtinArg(stack, top, 3, 2), &df1) == 0 && std::round(df1) == 1) k = fCdfUpper;
    }
    return dist3(ws, st, stack, freed, frame, top, k);
}
