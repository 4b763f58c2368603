// The multivariate draws: rndmvn, rndmvt and rndwishart, over a Cholesky factor of the covariance.
// Not the univariate draws (rnddraws.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/errortable.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/builtinargs.h"
#include "core/stackwhack.h"
#include "linalgkit/linalgkit.h"
#include "random/rngargs.h"
#include "random/rngdist.h"
#include "random/rngstream.h"
#include "random/rndhandlers.h"
#include "values/builtincall.h"
#include "core/argmarker.h"

namespace {

// Turns a built-in's stack arguments into multivariate normal, Student t or Wishart draws. Each
// handler opens its call with openMv, checks the covariance with squareMatrix and reduces it to a
// lower factor with lowerFactor before allocating any output. Only then does it open the random
// stream, since without a state argument that step takes the global stream's lock. Draws are
// written row by row into a malloc'ed buffer, which passes to rngFinishDraw on success or
// rngDrawFailed on a generator error; before that point the handler frees it itself.
int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

// Adds the parsed draw count to the common call record. marker() is the slot just below the first
// argument, where the result goes: with top = 10 and 4 arguments it is 6, and the arguments sit in
// 7 to 10.
struct MvCall : BuiltinCall {
    uint64_t draws = 0;
    int32_t marker() const { return top - args; }
};

// The call's arguments found from the record `at` of its handler.
int32_t openMv(const BuiltinCall& at, MvCall* c) {
    // The result is the number of arguments found, 3 or 4, and a negative value means no matching
    // call. The fourth argument, when present, is the seed or state.
    const int32_t d = valFindArgMarker(3, 4, at.opcode, at.frame, at.stack, at.top);
    if (d < 0) return ERR_MISSING_ARGS;
    *c = MvCall{at};
    c->args = d;
    // Reference cells are refused up front, so the handlers can read type and data from the cells
    // directly.
    for (int32_t i = 1; i <= d; ++i)
        if (c->arg(i)->flags & VF_REFERENCE) return ERR_MISSING_ARGS;
    if (valGetPositiveSize(c->arg(1), &c->draws)) return ERR_INCORRECT_INPUT_ROWS_PARAMETER;
    return 0;
}

// A scalar counts as a 1 by 1 matrix. Empty, complex and non-square matrices are refused, which
// lets later code divide by the order and read the elements as plain doubles.
bool squareMatrix(const ValueCell* c) {
    if (valType(c) == VT_SCALAR) return true;
    return valType(c) == VT_MAT && c->data && !valIsEmpty(c) && !valIsComplex(c) && c->rows == c->cols;
}

// Call orderOf and elementsOf only on a cell that has passed a type check: anything that is not a
// scalar is taken to be a real matrix.
uint64_t orderOf(const ValueCell* c) { return valType(c) == VT_SCALAR ? 1 : uint64_t(c->rows); }
// For a scalar the pointer leads into the cell itself, so it is good only while the cell is
// neither released nor overwritten.
const double* elementsOf(const ValueCell* c) {
    return valType(c) == VT_SCALAR ? &c->value : static_cast<const double*>(c->data);
}

// The lower factor L (covariance L L') of a copy of the row-order covariance; the strict upper
// triangle cleared. False when the covariance is not positive definite.
bool lowerFactor(const ValueCell* cov, std::vector<double>& l) {
    const uint64_t d = orderOf(cov);
    // dpotrf works in place, so the factor is made on a copy and the caller's matrix stays as it
    // was.
    l.assign(elementsOf(cov), elementsOf(cov) + d * d);
    const lk_int n = lk_int(d);
    lk_int info = 0;
    // For the covariance 4 2 / 2 5 the copy becomes 2 2 / 1 2: the lower part holds L, while the
    // upper 2 is left over from the input because dpotrf does not touch that triangle.
    dpotrf("U", &n, l.data(), &n, &info); // row order seen as column order: the lower triangle
    if (info != 0) return false;
    // Clearing the leftovers gives 2 0 / 1 2, whose product with its transpose is 4 2 / 2 5 again.
    // The Wishart product sums over whole rows of L and would pick up stale covariance entries
    // otherwise.
    for (uint64_t r = 0; r < d; ++r)
        for (uint64_t k = r + 1; k < d; ++k) l[r * d + k] = 0.0;
    return true;
}

} // namespace

// Arguments are the draw count, the mean, the covariance and an optional seed or state. The result
// has one row per draw and one column per dimension.
MAT_BUILTIN(intr_rndmvn) {
    MvCall c;
    if (int32_t err = openMv(builtinCallOf(ws, st, stack, freed, frame, top, OPC_RNDMVN, 0), &c)) return fail(ws, stack, freed, top, err);
    const ValueCell* mean = c.arg(2);
    const ValueCell* cov = c.arg(3);
    if (valType(mean) != VT_SCALAR && valType(mean) != VT_MAT) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_MEAN_VECTOR);
    if (!squareMatrix(cov)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX);
    const uint64_t d = orderOf(cov);
    // A scalar mean fits only a covariance of order 1. Otherwise the mean must be a real column
    // vector with as many rows as the covariance.
    const bool meanOk = valType(mean) == VT_SCALAR ? d == 1
                                                   : (uint64_t(mean->rows) == d && mean->cols == 1 && mean->data && !valIsComplex(mean));
    if (!meanOk) return fail(ws, stack, freed, top, ERR_MEAN_VECTOR_HAS_INCORRECT);
    std::vector<double> l;
    if (!lowerFactor(cov, l)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX);
    // The limit is tested by division because the product itself could wrap and lead to a buffer
    // that is too small. The order is at least 1 here, as squareMatrix refuses empty matrices.
    if (c.draws > UINT64_MAX / sizeof(double) / d) return fail(ws, stack, freed, top, ERR_NOMEM);
    // malloc(0) may return null, which the next line would report as lack of memory, so a request
    // for no draws still asks for one double.
    double* out = static_cast<double*>(std::malloc(sizeof(double) * (c.draws * d != 0 ? c.draws * d : 1)));
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    std::vector<double> mu(elementsOf(mean), elementsOf(mean) + d);
    RngDrawStream ds;
    // Without a fourth argument the null pointer selects the global stream, and ds then holds its
    // lock until the draw ends.
    if (int32_t err = rngOpenStateArgument(c.args == 4 ? c.arg(4) : nullptr, ds)) {
        std::free(out);
        return fail(ws, stack, freed, top, err);
    }
    const int32_t status = rngdGaussianMV(ds.stream, c.draws, out, d, mu.data(), l.data());
    // Both exits take over out, so it must not be freed here or after them.
    if (status) return rngDrawFailed(ws, stack, freed, top, ds, out, status);
    return rngFinishDraw(ws, stack, freed, top, c.marker(), c.args, ds, out, c.draws, d);
}

// Arguments are the draw count, the covariance, the degrees of freedom and an optional seed or
// state. Each row is a zero-mean normal vector divided by the square root of its own chi-square
// over df.
MAT_BUILTIN(intr_rndmvt) {
    MvCall c;
    if (int32_t err = openMv(builtinCallOf(ws, st, stack, freed, frame, top, OPC_RNDMVT, 0), &c)) return fail(ws, stack, freed, top, err);
    const ValueCell* cov = c.arg(2);
    double df = 0.0;
    if (int32_t e = argFirstElement(c.arg(3), ERR_FOURTH_INPUT_WRONG_TYPE, &df)) return fail(ws, stack, freed, top, e);
    if (!squareMatrix(cov)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX);
    const uint64_t d = orderOf(cov);
    std::vector<double> l;
    if (!lowerFactor(cov, l)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX);
    if (c.draws > UINT64_MAX / sizeof(double) / d) return fail(ws, stack, freed, top, ERR_NOMEM);
    double* out = static_cast<double*>(std::malloc(sizeof(double) * c.draws * d));
    // One chi-square value per row, kept apart from out because it is needed again in the scaling
    // pass.
    double* w = static_cast<double*>(std::malloc(sizeof(double) * c.draws));
    if (!out || !w) {
        std::free(out);
        std::free(w);
        return fail(ws, stack, freed, top, ERR_NOMEM);
    }
    std::vector<double> zero(d, 0.0);
    RngDrawStream ds;
    if (int32_t err = rngOpenStateArgument(c.args == 4 ? c.arg(4) : nullptr, ds)) {
        std::free(out);
        std::free(w);
        return fail(ws, stack, freed, top, err);
    }
    // Row by row, its chi-square before its normals: a draw taken in pieces is the one draw's rows.
    int32_t status = RNG_OK;
    for (uint64_t i = 0; i < c.draws && !status; ++i) {
        // A gamma with shape df / 2 and scale 2 is a chi-square with df degrees of freedom; df = 5
        // gives shape 2.5 and mean 5.
        status = rngdGamma(ds.stream, 1, w + i, df / 2.0, 0.0, 2.0);
        if (!status) status = rngdGaussianMV(ds.stream, 1, out + i * d, d, zero.data(), l.data());
    }
    if (status) {
        // rngDrawFailed knows only about out, so w has to be freed first.
        std::free(w);
        return rngDrawFailed(ws, stack, freed, top, ds, out, status);
    }
    for (uint64_t i = 0; i < c.draws; ++i) {
        // With df = 5 and w = 20 the factor is 1 / sqrt(4) = 0.5, so a row 2, -4 becomes 1, -2.
        // The whole row shares one factor; separate factors per element would not give a
        // multivariate t.
        const double s = 1.0 / std::sqrt(w[i] / df);
        for (uint64_t k = 0; k < d; ++k) out[i * d + k] *= s;
    }
    std::free(w);
    return rngFinishDraw(ws, stack, freed, top, c.marker(), c.args, ds, out, c.draws, d);
}

// Arguments are the draw count, the covariance, the degrees of freedom and an optional seed or
// state. Each draw follows the Bartlett decomposition, which needs d chi-squares and d(d-1)/2
// normals instead of a full set of normal vectors.
MAT_BUILTIN(intr_rndwishart) {
    MvCall c;
    if (int32_t err = openMv(builtinCallOf(ws, st, stack, freed, frame, top, OPC_RNDWISHART, 0), &c)) return fail(ws, stack, freed, top, err);
    const ValueCell* cov = c.arg(2);
    const ValueCell* dfCell = c.arg(3);
    double df = 0.0;
    if (valType(dfCell) == VT_SCALAR) {
        df = dfCell->value;
    } else if (valType(dfCell) == VT_MAT) {
        if (valIsEmpty(dfCell) || !dfCell->data || dfCell->rows * dfCell->cols != 1 ||
            !(static_cast<const double*>(dfCell->data)[0] >= 0.0))
            return fail(ws, stack, freed, top, ERR_DEGREES_FREEDOM_PARAMETER_MUST);
        df = static_cast<const double*>(dfCell->data)[0];
    } else {
        return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_MEAN_VECTOR);
    }
    if (!squareMatrix(cov)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX_648);
    const uint64_t d = orderOf(cov);
    // Written as a negated comparison so that a NaN is refused too.
    if (!(df >= double(d))) {
        reportErrorf(ws, "df = %g; rows of cov = %zd\n", df, size_t(d));
        return fail(ws, stack, freed, top, ERR_DEG_FREEDOM_MUST_ROWS);
    }
    std::vector<double> l;
    if (!lowerFactor(cov, l)) return fail(ws, stack, freed, top, ERR_INCORRECT_INPUT_COVARIANCE_MATRIX_648);
    // A fraction is dropped: df = 4.7 gives k = 4. As df is at least the whole number d, k is too,
    // so the unsigned k - j below stays at 1 or more.
    const uint64_t k = uint64_t(df);
    // The count of elements strictly below the diagonal: 3 for order 3, and 0 for order 1, where
    // no normals are drawn.
    const uint64_t f = d * (d - 1) / 2;
    if (c.draws > UINT64_MAX / sizeof(double) / (d * d)) return fail(ws, stack, freed, top, ERR_NOMEM);
    double* out = static_cast<double*>(std::malloc(sizeof(double) * c.draws * d * d));
    if (!out) return fail(ws, stack, freed, top, ERR_NOMEM);
    std::vector<double> chi(d), z(f ? f : 1), b(d * d), v(d * d);
    RngDrawStream ds;
    if (int32_t err = rngOpenStateArgument(c.args == 4 ? c.arg(4) : nullptr, ds)) {
        std::free(out);
        return fail(ws, stack, freed, top, err);
    }
    int32_t status = RNG_OK;
    for (uint64_t draw = 0; draw < c.draws && !status; ++draw) {
        // For k = 4 and order 3 the chi-squares have 4, 3 and 2 degrees of freedom. They are drawn
        // before the normals of the same matrix, and changing that order would change the results
        // for a given seed.
        for (uint64_t j = 0; j < d && !status; ++j) status = rngdGamma(ds.stream, 1, &chi[j], double(k - j) / 2.0, 0.0, 2.0);
        if (!status && f) status = rngdGaussian(ds.stream, f, z.data(), 0.0, 1.0);
        if (status) break;
        // B: lower triangular, the normals below the diagonal in draw order, sqrt(chi) on it.
        std::fill(b.begin(), b.end(), 0.0);
        // The index runs through z row by row: for order 3, z[0] goes to row 1, and z[1] and z[2]
        // go to row 2.
        uint64_t next = 0;
        for (uint64_t j = 0; j < d; ++j) {
            for (uint64_t q = 0; q < j; ++q) b[j * d + q] = z[next++];
            b[j * d + j] = std::sqrt(chi[j]);
        }
        // V = B' U with U = L' (covariance U' U): V[r][s] = sum_t B[t][r] L[s][t].
        for (uint64_t r = 0; r < d; ++r)
            for (uint64_t s = 0; s < d; ++s) {
                // In order 1 with covariance 4 the factor L is 2; a chi-square of 9 gives B = 3, V
                // = 6 and W = 36, which is 4 times 9.
                double acc = 0.0;
                for (uint64_t t = 0; t < d; ++t) acc += b[t * d + r] * l[s * d + t];
                v[r * d + s] = acc;
            }
        // W = V' V, symmetric by construction: the upper triangle mirrored.
        double* wout = out + draw * d * d;
        for (uint64_t r = 0; r < d; ++r)
            for (uint64_t s = r; s < d; ++s) {
                double acc = 0.0;
                for (uint64_t t = 0; t < d; ++t) acc += v[t * d + r] * v[t * d + s];
                wout[r * d + s] = wout[s * d + r] = acc;
            }
    }
    if (status) return rngDrawFailed(ws, stack, freed, top, ds, out, status);
    // The matrices are stacked: 2 draws of order 3 come back as a 6 by 3 matrix.
    return rngFinishDraw(ws, stack, freed, top, c.marker(), c.args, ds, out, c.draws * d, d);
}
