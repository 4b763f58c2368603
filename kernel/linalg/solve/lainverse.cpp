// inv, invswp, det and detl: inverses and determinants of scalars, square matrices and the planes of
// N-dimensional arrays. Not the factorisation built-ins (lafactor.cpp) nor the LU kernels (numeric/).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/stackwhack.h"
#include "core/trap.h"
#include "linalg/solve/lahandlers.h"
#include "linalg/solve/lakernels.h"
#include "linalg/laconv.h"
#include "numeric/dense/cplxlu.h"
#include "numeric/dense/reallu.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

// Applies to real matrices in intr_inv: 10x10 has 100 elements and stays with the own kernel,
// 11x11 has 121 and goes to matInverseLapack. The planes of real arrays use the own kernel at
// every size.
constexpr int64_t INV_BLOCKED_MAX_ELEMENTS = 100; // inv: the own blocked kernel up to 10x10

// The complex kernel returns a determinant as two mantissas, det[0] and det[2], sharing the
// decimal exponent det[1]. For example, mantissa 2.5 with exponent 3 gives 2500.
double tenTo(double mantissa, double exponent) { return mantissa * std::pow(10.0, exponent); }

// A complex plane of an array gathered into one split block, and written back.
void gatherPlane(double* block, const double* re, const double* im, int64_t nn) {
    std::memcpy(block, re, sizeof(double) * size_t(nn));
    std::memcpy(block + nn, im, sizeof(double) * size_t(nn));
}
void scatterPlane(const double* block, double* re, double* im, int64_t nn) {
    std::memcpy(re, block, sizeof(double) * size_t(nn));
    std::memcpy(im, block + nn, sizeof(double) * size_t(nn));
}

// Real inverse of one plane in place by the own blocked kernel: 0, LU_SINGULAR or LU_NO_MEMORY.
int32_t realPlaneInverse(double* a, int64_t n, double* det) {
    std::vector<int64_t> piv;
    try {
        piv.resize(size_t(n));
    } catch (...) {
        return LU_NO_MEMORY;
    }
    return matLuInverseBlocked(a, n, piv.data(), LU_BLOCK_SIZE, det);
}

// Inverts each plane in place, so the array must own its data before the plane pointers are taken
// from it.
int32_t invArray(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, ValueCell* x,
                 int32_t top) {
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    LaPlanes p;
    if (int32_t err = laSquarePlanes(x, &p)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = p.rows, nn = n * n;
    if (p.dims == 1) { // one element
        if (!p.im) {
            const double v = p.re[0];
            // A NaN is returned as it is and leaves the stored determinant alone. A zero becomes
            // infinity by the division, without an error.
            if (!std::isnan(v)) {
                laSetDeterminant(st, v);
                p.re[0] = 1.0 / v;
            }
            return top;
        }
        // The reciprocal is the conjugate over the squared magnitude: 3 + 4i has m = 25 and gives
        // 0.12 - 0.16i.
        const double re = p.re[0], im = p.im[0], m = re * re + im * im;
        laSetDeterminantComplex(st, re, im);
        // Zero is handled apart because 0 / 0 would give NaN in both parts.
        if (re == 0.0 && im == 0.0) {
            p.re[0] = p.im[0] = HUGE_VAL;
        } else {
            p.re[0] = re / m;
            p.im[0] = -im / m;
        }
        return top;
    }
    std::vector<double> block;
    if (p.im) {
        try {
            block.resize(size_t(2 * nn));
        } catch (...) {
            return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        }
    }
    // Several planes have no single determinant, so the stored one becomes 0 and the loop updates
    // it only for a two-dimensional array.
    if (p.dims > 2) laSetDeterminant(st, 0.0);
    for (int64_t k = 0; k < p.count; ++k) {
        double* re = p.re + k * nn;
        int32_t rc;
        if (!p.im) {
            double det = 0.0;
            rc = realPlaneInverse(re, n, &det);
            if (rc == 0 && p.dims == 2) laSetDeterminant(st, det);
        } else {
            double* im = p.im + k * nn;
            double det[4] = {0, 0, 0, 0};
            gatherPlane(block.data(), re, im, nn);
            const int32_t job = p.dims == 2 ? CPLX_JOB_DET + CPLX_JOB_INVERSE : CPLX_JOB_INVERSE;
            rc = cplxInvertSplit(block.data(), n, st->linalg.croutTol, job, det, true);
            // The plane is written back only on success; a singular one keeps its old elements
            // apart from the error code set below.
            if (rc == 0) {
                scatterPlane(block.data(), re, im, nn);
                if (p.dims == 2) laSetDeterminantComplex(st, tenTo(det[0], det[1]), tenTo(det[2], det[1]));
            }
        }
        if (rc == LU_NO_MEMORY) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        if (rc == LU_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
        if (rc) {
            // Without the trap the first singular plane ends the call with an error. With it, the
            // code goes into the first real element of that plane and the remaining planes are
            // still inverted.
            if (!laTrapSet(st)) return StackWhackError(ws, stack, freed, top, LA_TRAP_INV_SINGULAR.err);
            makeErrorCode(re, LA_TRAP_INV_SINGULAR.code);
        }
    }
    return top;
}

// The 1x1 complex matrix (re, im) in a new block.
int32_t setComplexScalarMatrix(ValueCell* c, double re, double im) {
    double* d = static_cast<double*>(std::malloc(2 * sizeof(double)));
    if (!d) return ERR_NOMEM;
    d[0] = re;
    d[1] = im;
    valSetMatrix(c, d, 1, 1);
    c->size = 2;
    c->flags |= VF_COMPLEX;
    return 0;
}

// Determinant of one real n x n block (destroyed) by the LINPACK-style LU; LU_NO_MEMORY or 0.
int32_t realDeterminant(ExecState* st, double* a, int64_t n, double* det) {
    std::vector<double> work;
    std::vector<int64_t> piv;
    try {
        work.resize(size_t(n));
        piv.resize(size_t(n));
    } catch (...) {
        return LU_NO_MEMORY;
    }
    // matLuDeterminant gets the execution state and the result is read back from detReal, so a
    // call here replaces the last determinant. A caller that must not change it has to save and
    // restore the state.
    st->linalg.detReal = 0.0;
    matLuDeterminant(st, a, work.data(), piv.data(), n);
    st->linalg.detComplex = 0;
    *det = st->linalg.detReal;
    return 0;
}

// Builds an array with one determinant per plane: the leading orders come first, then the real
// values, then any imaginary ones. A 4x2x3x3 array gives orders 4 and 2 and 8 determinants, 10
// doubles in all, or 18 if complex.
int32_t detArrayPlanes(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, ValueCell* x,
                       int32_t top) {
    LaPlanes p;
    if (int32_t err = laSquarePlanes(x, &p)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = p.rows, nn = n * n;
    const int64_t outDims = p.dims > 2 ? p.dims - 2 : 1;
    const bool cplx = p.im != nullptr;
    const uint64_t words = uint64_t(outDims) + uint64_t(p.count) * (cplx ? 2 : 1);
    double* out = static_cast<double*>(std::malloc(sizeof(double) * size_t(words)));
    std::vector<double> block;
    try {
        block.resize(size_t(cplx ? 2 * nn : nn));
    } catch (...) {
        std::free(out);
        out = nullptr;
    }
    if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    const double* orders = static_cast<const double*>(x->data);
    // The orders lie as doubles at the start of the data, so all but the last two are copied over.
    // An array of up to two dimensions gets the single order 1.
    if (p.dims > 2) std::memcpy(out, orders, sizeof(double) * size_t(outDims));
    else out[0] = 1.0;
    // The real path overwrites the determinant in the state for each plane. The saved copy is put
    // back on failure and at the end, so detl still reports what it did before.
    const LinalgState saved = st->linalg;
    for (int64_t k = 0; k < p.count; ++k) {
        int32_t rc;
        if (!cplx) {
            // The factorisation destroys its input, so it works on a copy and the operand is left
            // intact if a later plane fails.
            std::memcpy(block.data(), p.re + k * nn, sizeof(double) * size_t(nn));
            rc = realDeterminant(st, block.data(), n, &out[outDims + k]);
        } else {
            double det[4] = {0, 0, 0, 0};
            gatherPlane(block.data(), p.re + k * nn, p.im + k * nn, nn);
            rc = cplxInvertSplit(block.data(), n, 0.0, CPLX_JOB_DET, det, false);
            out[outDims + k] = tenTo(det[0], det[1]);
            out[outDims + p.count + k] = tenTo(det[2], det[1]);
        }
        if (rc) {
            st->linalg = saved;
            std::free(out);
            return StackWhackError(ws, stack, freed, top, rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM);
        }
    }
    st->linalg = saved;
    // Released only now, because the orders and the plane pointers refer to its data.
    valReleaseAny(ws, x);
    // For an array, rows holds the number of orders and cols is 0; size counts the orders and all
    // values together.
    x->data = out;
    x->rows = outDims;
    x->cols = 0;
    x->size = words;
    x->flags = VT_ARRAY | (cplx ? VF_COMPLEX : 0);
    return top;
}

} // namespace

namespace {

// Beyond 2^±CPLX_SCALE_EDGE the complex products and quotients of the factorisation (|z|^2 and its
// like) leave the doubles: such a block is factored scaled by a power of two.
constexpr int CPLX_SCALE_EDGE = 400;

// The binary exponent of the largest magnitude of the split n x n block when it lies beyond the
// edge, else 0 (the block is factored as it is, bit for bit).
int cplxScaleExponent(const double* a, int64_t n) {
    double m = 0.0;
    // The comparison in std::max is false for a NaN, so NaN elements are passed over. An infinite
    // element, or a block of zeros, gives exponent 0 and no scaling.
    for (int64_t i = 0; i < 2 * n * n; ++i) m = std::max(m, std::fabs(a[i]));
    if (!(m > 0.0) || !std::isfinite(m)) return 0;
    int e = 0;
    // frexp writes m as f * 2^e with f from 0.5 up to but not including 1. A largest magnitude of
    // 2^450 gives e = 451, and scaling by -e brings it to 0.5.
    std::frexp(m, &e);
    return e > CPLX_SCALE_EDGE || e < -CPLX_SCALE_EDGE ? e : 0;
}

// One power of two for all elements changes only their exponents, so no rounding is added unless a
// result falls below the normal range.
void scaleBlock(double* a, int64_t count, int e) {
    for (int64_t i = 0; i < count; ++i) a[i] = std::ldexp(a[i], e);
}

} // namespace

int32_t cplxInvertSplit(double* a, int64_t n, double tol, int32_t job, double* det, bool test) {
    // A = 2^e B: inv(A) = 2^-e inv(B), det(A) = 2^(e n) det(B).
    const int e = cplxScaleExponent(a, n);
    if (e) scaleBlock(a, 2 * n * n, -e);
    std::vector<int64_t> piv;
    std::vector<double> z;
    try {
        piv.resize(size_t(n));
        z.resize(size_t(2 * n));
    } catch (...) {
        return LU_NO_MEMORY;
    }
    double rcond = 0.0;
    cplxLuFactorCond(a, n, piv.data(), &rcond, z.data());
    // The stop is polled between the two long phases and again at the end; after LU_STOPPED
    // neither det nor the block is a result.
    if (engStopPoll()) return LU_STOPPED;
    // Callers that only want a determinant pass test as false, so that a singular matrix is not
    // refused.
    if (test && !(rcond > tol)) return LU_SINGULAR; // a NaN estimate counts as not above
    cplxLuDetInverse(a, n, piv.data(), det, z.data(), job);
    if (e) {
        // job is a sum of its parts, and the remainder tells whether an inverse was asked for. The
        // sign is again -e: for the 1x1 matrix 2^500, e is 501, B is 0.5, its inverse 2, and 2 *
        // 2^-501 is 2^-500.
        if (job % CPLX_JOB_DET == CPLX_JOB_INVERSE) scaleBlock(a, 2 * n * n, -e);
        // The factor 2^(e n) is added to the decimal exponent instead of being multiplied out,
        // which could overflow. With e = 501 and n = 2 it adds about 301.63, so the exponent need
        // not be whole.
        if (job >= CPLX_JOB_DET) det[1] += double(e) * double(n) * std::log10(2.0);
    }
    return engStopPoll() ? LU_STOPPED : 0;
}

void sweepInPlace(double* a, int64_t n, double tol) {
    for (int64_t i = 0; i < n; ++i) {
        double* ri = a + i * n;
        const double b = ri[i];
        // The test is written as a negation so that a NaN pivot fails it too. Zero is checked
        // separately because a tolerance of 0 would let it through to the divisions.
        if (!(std::fabs(b) >= tol) || b == 0.0) { // below tolerance, zero or NaN: the pivot is dropped
            // Clearing the row and the column takes this variable out of the later steps, so a
            // singular matrix yields a result instead of an error.
            for (int64_t k = 0; k < n; ++k) ri[k] = 0.0;
            for (int64_t j = 0; j < n; ++j) a[j * n + i] = 0.0;
            continue;
        }
        for (int64_t k = 0; k < n; ++k) ri[k] /= b;
        for (int64_t j = 0; j < n; ++j) {
            if (j == i) continue;
            double* rj = a + j * n;
            // Kept in a local because the element is overwritten below with its share of the
            // inverse. Row i has already been divided by the pivot, as the update requires.
            const double f = rj[i];
            for (int64_t k = 0; k < n; ++k)
                if (k != i) rj[k] -= f * ri[k];
            rj[i] = -f / b;
        }
        // Set last: the division above turned this element into 1, and its final value needs the
        // original pivot kept in b.
        ri[i] = 1.0 / b;
    }
}

// Chooses the route by type: scalars directly, arrays plane by plane, complex matrices by the
// split kernel, real ones by size. The result stays in the operand's cell, and successful routes
// store the determinant for detl.
MAT_BUILTIN(intr_inv) {
    if (int32_t err = matCheckCount(frame, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (matIsReference(x)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    const uint32_t type = valType(x);
    if (type == VT_SCALAR) {
        if (std::isnan(x->value)) return top; // the missing value and NaNs come back unchanged
        laSetDeterminant(st, x->value);
        // A scalar zero gives infinity rather than the singular error, with 0 stored as its
        // determinant.
        x->value = 1.0 / x->value;
        return top;
    }
    if (type == VT_ARRAY) return invArray(ws, st, stack, freed, x, top);
    if (type != VT_MAT || valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_MUST_SQUARE_INVERT);
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    double* a = static_cast<double*>(x->data);
    int32_t rc;
    if (valIsComplex(x)) {
        double det[4] = {0, 0, 0, 0};
        rc = cplxInvertSplit(a, n, st->linalg.croutTol, CPLX_JOB_DET + CPLX_JOB_INVERSE, det, true);
        if (rc == 0) laSetDeterminantComplex(st, tenTo(det[0], det[1]), tenTo(det[2], det[1]));
    } else if (n * n > INV_BLOCKED_MAX_ELEMENTS) {
        rc = matInverseLapack(st, &a, n);
        if (!a) valSetMissing(x); // a stop left the block to the job that holds it
        // Any other non-zero code of this route is treated as a singular matrix, so the checks
        // below have three failures to tell apart.
        if (rc != LU_NO_MEMORY && rc != LU_STOPPED && rc != 0) rc = LU_SINGULAR;
    } else {
        double det = 0.0;
        rc = realPlaneInverse(a, n, &det);
        // This route stores the determinant even if the matrix proves singular, unlike the complex
        // one, which does so only on success.
        if (rc != LU_NO_MEMORY) laSetDeterminant(st, det);
    }
    if (rc == LU_NO_MEMORY) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    if (rc == LU_STOPPED) return StackWhackError(ws, stack, freed, top, ERR_USER_INTERRUPT);
    if (rc) return laTrapFail(st, stack, freed, top, x, LA_TRAP_INV_SINGULAR);
    return top;
}

// The sweep reports no failure: pivots below croutTol are dropped and the result is returned, so a
// singular matrix does not reach the trap. The stored determinant is not set here.
MAT_BUILTIN(intr_invswp) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    if (int32_t err = laRealSquareOperand(ws, st, x, ERR_MATRIX_MUST_SQUARE_INVERT))
        return StackWhackError(ws, stack, freed, top, err);
    sweepInPlace(static_cast<double*>(x->data), x->rows, st->linalg.croutTol);
    return top;
}

MAT_BUILTIN(intr_det) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = stack + top;
    const uint32_t type = valType(x);
    if (type == VT_SCALAR) {
        laSetDeterminant(st, x->value);
        return top;
    }
    if (type == VT_ARRAY) return detArrayPlanes(ws, st, stack, freed, x, top);
    if (type != VT_MAT || valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_MUST_SQUARE_COMPUTE);
    // Both factorisations below overwrite the matrix, so it must not be shared with another value.
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    double* a = static_cast<double*>(x->data);
    if (!valIsComplex(x)) {
        double det = 0.0;
        // The call has already put the determinant into the state, so it is not stored again.
        // Running out of memory is its one failure.
        if (realDeterminant(st, a, n, &det)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        valReleaseAny(ws, x);
        valSetScalar(x, det);
        return top;
    }
    double d[4] = {0, 0, 0, 0};
    if (const int32_t rc = cplxInvertSplit(a, n, 0.0, CPLX_JOB_DET, d, false))
        return StackWhackError(ws, stack, freed, top, rc == LU_STOPPED ? ERR_USER_INTERRUPT : ERR_NOMEM);
    const double re = tenTo(d[0], d[1]), im = tenTo(d[2], d[1]);
    laSetDeterminantComplex(st, re, im);
    valReleaseAny(ws, x);
    // The old block is gone by now, so if this allocation fails the cell is set to 0 before the
    // error is raised and does not keep a released pointer.
    if (int32_t err = setComplexScalarMatrix(x, re, im)) {
        valSetScalar(x, 0.0);
        return StackWhackError(ws, stack, freed, top, err);
    }
    return top;
}

// Takes no argument and pushes the stored determinant, as a scalar if it is real and as a 1x1
// complex matrix otherwise.
MAT_BUILTIN(intr_detl) {
    (void)frame;
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* r = stack + top + 1;
    const LinalgState& la = st->linalg;
    if (!la.detComplex) {
        valSetScalar(r, la.detReal);
        return top + 1;
    }
    if (int32_t err = setComplexScalarMatrix(r, la.detReal, la.detImag)) {
        valSetScalar(r, 0.0);
        return StackWhackError(ws, stack, freed, top, err);
    }
    return top + 1;
}
