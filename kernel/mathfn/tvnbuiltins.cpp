// The trivariate normal built-ins cdftvn (Owen's T method) and _interim_cdftvn_v806 (product rule):
// shared argument checks, one kernel call per row. Not the kernels (numeric/tvn*, tvnproduct*).
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "values/blockalloc.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "mathfn/mvnoptionhandlers.h"
#include "mathfn/ewframe.h"
#include "numeric/dist/tvn.h"
#include "numeric/dist/tvnproduct.h"

namespace {

constexpr int32_t TVN_ARGS = 6;
constexpr int32_t TVN_DIM = 3;
constexpr double ORDERS_AGREE = 1e-7; // successive product-rule orders that agree end a row

// The six columns: limits h1, h2, h3 of n rows, correlations r12, r23, r13 of n rows or one.
struct TvnColumns {
    const double* col[TVN_ARGS];
    int64_t step[TVN_ARGS];
    int64_t n;
    double at(int32_t k, int64_t i) const { return col[k][i * step[k]]; }
};

int32_t checkTvnArgs(ExecState* st, const CallFrame* frame, ValueCell* stack, int32_t top, TvnColumns* cols) {
    if (int32_t err = matCheckCount(frame, top, TVN_ARGS)) return err;
    for (int32_t k = 0; k < TVN_ARGS; ++k) {
        ValueCell* c = builtinArg(stack, top, TVN_ARGS, k + 1);
        if (valType(c) == VT_SCALAR) {
            if (int32_t err = valScalarToMatrix(c)) return err;
        } else {
            if (matIsReference(c)) return ERR_MISSING_ARGS; // shape words hold a location
            if (valType(c) != VT_MAT) return ERR_ARG_TYPE;
            if (valIsEmpty(c)) return ERR_MATRIX_EMPTY; // its placeholder is no limit or correlation
            if (c->cols != 1) return ERR_NOT_COLUMN;
            if (k >= 3 && c->rows != cols->n && c->rows != 1) return ERR_ROWS;
            if (int32_t err = ewDropImag(st, c)) return err;
        }
        if (k == 0) cols->n = c->rows;
        if ((k == 1 || k == 2) && c->rows != cols->n) return ERR_ROWS;
        cols->col[k] = static_cast<const double*>(c->data);
        cols->step[k] = c->rows > 1 ? 1 : 0;
    }
    return 0;
}

// Installs the n results in the first argument's cell (a scalar for one row) and releases the rest.
int32_t finishTvn(Workspace* ws, ValueCell* stack, int32_t top, double* out, int64_t n) {
    for (int32_t k = 1; k <= TVN_ARGS; ++k) valRelease(ws, builtinArg(stack, top, TVN_ARGS, k));
    ValueCell* result = builtinArg(stack, top, TVN_ARGS, 1);
    if (n == 1) {
        const double x = out[0];
        std::free(out);
        valSetScalar(result, x);
    } else {
        valSetMatrix(result, out, n, 1);
    }
    return matResultIndex(top, TVN_ARGS);
}

using TvnRow = double (*)(const TvnColumns& c, int64_t i, MvnProductWork* work);

double rowByOwensT(const TvnColumns& c, int64_t i, MvnProductWork*) {
    return tvnCdf(c.at(0, i), c.at(1, i), c.at(2, i), c.at(3, i), c.at(4, i), c.at(5, i));
}

// Orders 2, 3, ... until two successive results agree; the missing value when order 10 is passed.
double rowByProductRule(const TvnColumns& c, int64_t i, MvnProductWork* work) {
    const double h[TVN_DIM] = {c.at(0, i), c.at(1, i), c.at(2, i)};
    const double r12 = c.at(3, i), r23 = c.at(4, i), r13 = c.at(5, i);
    const double R[TVN_DIM * TVN_DIM] = {1, r12, r13, r12, 1, r23, r13, r23, 1};
    double previous = -1;
    for (int32_t order = MVN_PRODUCT_MIN_ORDER; order <= MVN_PRODUCT_MAX_ORDER; ++order) {
        int32_t fault = 0;
        const double r = mvnInclusionExclusion(TVN_DIM, order, h, R, &fault, work);
        if (fault || std::fabs(r - previous) <= ORDERS_AGREE) return r;
        previous = r;
    }
    return missingValue();
}

int32_t tvnHandler(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top, TvnRow row) {
    TvnColumns cols{};
    if (int32_t err = checkTvnArgs(st, frame, stack, top, &cols)) return StackWhackError(ws, stack, freed, top, err);
    auto* out = static_cast<double*>(valBlockAlloc(size_t(cols.n) * sizeof(double)));
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    MvnProductWork work;
    for (int64_t i = 0; i < cols.n; ++i) out[i] = row(cols, i, &work);
    return finishTvn(ws, stack, top, out, cols.n);
}

} // namespace

MAT_BUILTIN(intr_cdftvn) { return tvnHandler(ws, st, stack, freed, frame, top, rowByOwensT); }
MAT_BUILTIN(intr_interim_cdftvn_v806) { return tvnHandler(ws, st, stack, freed, frame, top, rowByProductRule); }
