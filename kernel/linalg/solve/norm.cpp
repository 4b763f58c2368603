// Vector p-norms and the matrix norms of norm (one, infinity, 2, Frobenius, nuclear), and the
// singular-value wrapper svdDgesdd. Matrices go to LAPACK as their column-order transposes.
#include "linalg/eig/svdwrap.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "linalg/solve/lshandlers.h"
#include "linalgkit/linalgkit.h"
#include "core/argmarker.h"

namespace {

constexpr int64_t NORM_LOOP_LIMIT = 40;      // vectors up to this length are summed in a plain loop
constexpr int64_t NORM_SVDX_IWORK = 12;      // integers of dgesvdx's IWORK per min(rows, cols)
constexpr int64_t NORM_SVDX_WORK_FACTOR = 8; // work block: this many times the queried size
constexpr int64_t NORM_SDD_IWORK = 8;        // integers of dgesdd's IWORK per min(rows, cols)

enum class NormKind { Number, Frobenius, Nuclear };

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    return StackWhackError(ws, stack, freed, top, err);
}

bool isQuietNaN(double v) { return ((std::bit_cast<uint64_t>(v) >> 48) & 0x7ff8) == 0x7ff8; }

double missingValue() { return std::bit_cast<double>(uint64_t(0x7fffffff) << 32); }

// The type argument: "fro" or "nuc" by their first three characters (case-sensitive), or a number.
int32_t readType(ValueCell* t, NormKind* kind, double* p) {
    if (valType(t) == VT_STRING) {
        const char* s = static_cast<const char*>(t->data);
        const int64_t len = valStringLength(t);
        if (s && len >= 3 && std::strncmp(s, "fro", 3) == 0) return *kind = NormKind::Frobenius, *p = 2.0, 0;
        if (s && len >= 3 && std::strncmp(s, "nuc", 3) == 0) return *kind = NormKind::Nuclear, *p = 2.0, 0;
        return ERR_INPUT_2_OUT_RANGE;
    }
    *kind = NormKind::Number;
    return valGetSingleDouble(t, p) == 0 ? 0 : ERR_INPUT_2_OUT_RANGE;
}

// The powers |x_i|^p leave the doubles (their sum past DBL_MAX, the largest below 2^NORM_POW_FLOOR)
// for the largest magnitude m: the sum is then taken of (|x_i|/m)^p, as LAPACK's nrm2 scales.
constexpr double NORM_POW_CEILING = 1020.0; // binary exponents
constexpr double NORM_POW_FLOOR = -960.0;

// The largest magnitude of the n finite elements; false when one is not finite or all are 0.
bool scaleFor(const double* x, int64_t n, double p, double* m) {
    double largest = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) return false;
        largest = std::max(largest, std::fabs(x[i]));
    }
    if (!(largest > 0.0) || !(p > 0.0) || !std::isfinite(p)) return false;
    const double e = p * std::log2(largest);
    *m = largest;
    return e > NORM_POW_CEILING - std::log2(double(n)) || e < NORM_POW_FLOOR;
}

// (sum |x_i^p|)^(1/p) over the n elements; x's block is overwritten when writable.
int32_t vectorPNorm(double* x, bool writable, int64_t n, double p, double* out) {
    double m = 0.0;
    if (scaleFor(x, n, p, &m)) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += std::pow(std::fabs(x[i]) / m, p);
        *out = m * std::pow(s, 1.0 / p);
        return 0;
    }
    if (n <= NORM_LOOP_LIMIT) {
        double s = 0.0;
        for (int64_t i = 0; i < n; ++i) s += std::pow(std::fabs(x[i]), p);
        *out = std::pow(s, 1.0 / p);
        return 0;
    }
    double* w = writable ? x : static_cast<double*>(std::malloc(size_t(n) * sizeof(double)));
    if (!w) return ERR_NOMEM;
    for (int64_t i = 0; i < n; ++i) w[i] = std::fabs(x[i]); // a power of a negative element is NaN
    vdPowx(n, w, p, w);
    const lk_int N = n, one = 1;
    int32_t status = LK_OK;
    const double s = dasum(&N, w, &one, &status);
    if (w != x) std::free(w);
    if (status != LK_OK) return ERR_TOO_LARGE;
    *out = std::pow(s, 1.0 / p);
    return 0;
}

// The singular values of the row-order r x c block (overwritten) by svdDgesdd, summed (nuclear) or
// the largest.
int32_t singularValueNorm(double* A, int64_t r, int64_t c, bool nuclear, double* out) {
    const int64_t mn = r < c ? r : c;
    auto* S = static_cast<double*>(std::malloc(size_t(mn) * sizeof(double)));
    auto* iwork = static_cast<lk_int*>(std::malloc(size_t(NORM_SDD_IWORK * mn) * sizeof(lk_int)));
    lk_int info = 0;
    int32_t err = S && iwork ? svdDgesdd("N", A, c, r, S, nullptr, 1, nullptr, 1, iwork, &info) : ERR_NOMEM;
    if (!err && info < 0) err = ERR_INTERNAL_CALL_SUPPORT;
    if (!err && info > 0) err = ERR_NOT_ALL_SINGULAR_VALUES;
    if (!err) {
        double s = 0.0;
        for (int64_t i = 0; i < mn; ++i) s += S[i];
        *out = nuclear ? s : S[0];
    }
    std::free(S);
    std::free(iwork);
    return err;
}

// The largest singular value of the row-order r x c block (overwritten).
int32_t largestSingularValue(double* A, int64_t r, int64_t c, double* out) {
    if (svdByPanels(r, c)) return singularValueNorm(A, r, c, false, out); // polled steps, all values
    const int64_t mn = r < c ? r : c;
    const lk_int M = c, N = r, LDA = c, IL = 1, IU = 1, LD1 = 1;
    const double VL = 0.0, VU = 0.0;
    lk_int ns = 0, info = 0, lwork = -1;
    auto* S = static_cast<double*>(std::malloc(size_t(mn) * sizeof(double)));
    auto* iwork = static_cast<lk_int*>(std::malloc(size_t(NORM_SVDX_IWORK * mn) * sizeof(lk_int)));
    if (!S || !iwork) {
        std::free(S);
        std::free(iwork);
        return ERR_NOMEM;
    }
    double size = 0.0;
    dgesvdx("N", "N", "I", &M, &N, A, &LDA, &VL, &VU, &IL, &IU, &ns, S, nullptr, &LD1, nullptr, &LD1, &size, &lwork,
            iwork, &info);
    double* work = nullptr;
    if (info == 0) {
        lwork = NORM_SVDX_WORK_FACTOR * laWorkSize(size, 1);
        work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
        if (work)
            dgesvdx("N", "N", "I", &M, &N, A, &LDA, &VL, &VU, &IL, &IU, &ns, S, nullptr, &LD1, nullptr, &LD1, work,
                    &lwork, iwork, &info);
    }
    const double s1 = S[0];
    std::free(S);
    std::free(iwork);
    const bool haveWork = work != nullptr;
    std::free(work);
    if (info < 0) return ERR_INTERNAL_CALL_SUPPORT;
    if (!haveWork) return ERR_NOMEM;
    if (info > 0 || ns < 1) return ERR_NOT_ALL_SINGULAR_VALUES;
    *out = s1;
    return 0;
}

// dlange of the row-order r x c block seen as its c x r column-order transpose.
int32_t transposedNorm(const char* which, const double* A, int64_t r, int64_t c, double* out) {
    const lk_int M = c, N = r, LDA = c;
    double* work = nullptr;
    if (*which == 'I') {
        work = static_cast<double*>(std::malloc(size_t(c) * sizeof(double)));
        if (!work) return ERR_NOMEM;
    }
    int32_t status = LK_OK;
    *out = dlange(which, &M, &N, A, &LDA, work, &status);
    std::free(work);
    return status == LK_OK ? 0 : ERR_TOO_LARGE;
}

int32_t matrixNorm(Workspace* ws, ValueCell* x, NormKind kind, double p, double* out) {
    const int64_t r = x->rows, c = x->cols;
    auto* A = static_cast<double*>(x->data);
    const uint64_t n = uint64_t(r) * uint64_t(c);
    if (kind == NormKind::Frobenius) {
        for (uint64_t i = 0; i < n; ++i)
            if (isQuietNaN(A[i])) return *out = missingValue(), 0;
        return transposedNorm("F", A, r, c, out);
    }
    if (p == 1.0 && kind == NormKind::Number) return transposedNorm("I", A, r, c, out);
    if (p == INFINITY && kind == NormKind::Number) return transposedNorm("1", A, r, c, out);
    if (p != 2.0) return ERR_INPUT_2_OUT_RANGE;
    // The singular-value routines overwrite the block.
    if (int32_t err = laOwnData(ws, x)) return err;
    A = static_cast<double*>(x->data);
    return kind == NormKind::Nuclear ? singularValueNorm(A, r, c, true, out) : largestSingularValue(A, r, c, out);
}

int32_t vectorNorm(ValueCell* x, double p, double* out) {
    const int64_t n = x->rows * x->cols;
    auto* v = static_cast<double*>(x->data);
    if (p == INFINITY) {
        const lk_int M = x->cols, N = x->rows, LDA = x->cols;
        int32_t status = LK_OK;
        *out = dlange("M", &M, &N, v, &LDA, nullptr, &status);
        return status == LK_OK ? 0 : ERR_TOO_LARGE;
    }
    if (p == -INFINITY) {
        double m = DBL_MAX;
        for (int64_t i = 0; i < n; ++i) {
            if (isQuietNaN(v[i])) return *out = v[i], 0;
            if (std::fabs(v[i]) < m) m = std::fabs(v[i]);
        }
        *out = m;
        return 0;
    }
    if (std::isnan(p)) return ERR_INPUT_2_OUT_RANGE;
    return vectorPNorm(v, valOwnsBlock(x), n, p, out);
}

} // namespace

int32_t svdDgesdd(const char* jobz, double* a, int64_t m, int64_t n, double* s, double* u, int64_t ldu, double* vt,
                  int64_t ldvt, lk_int* iwork, lk_int* info) {
    if (svdByPanels(m, n)) return svdPanelled(SvdDriver::DivideAndConquer, *jobz, a, m, n, s, u, ldu, vt, ldvt, info);
    const lk_int M = m, N = n, LDA = m > 0 ? m : 1, LDU = ldu, LDVT = ldvt;
    lk_int lwork = -1;
    double size = 0.0;
    dgesdd(jobz, &M, &N, a, &LDA, s, u, &LDU, vt, &LDVT, &size, &lwork, iwork, info);
    if (*info != 0) return 0;
    lwork = laWorkSize(size, 1);
    auto* work = static_cast<double*>(std::malloc(size_t(lwork) * sizeof(double)));
    if (!work) return ERR_NOMEM;
    dgesdd(jobz, &M, &N, a, &LDA, s, u, &LDU, vt, &LDVT, work, &lwork, iwork, info);
    std::free(work);
    return 0;
}

MAT_BUILTIN(intr_norm) {
    const int32_t d = valFindArgMarker(1, 2, int32_t(OPC_NORM), frame, stack, top);
    if (d < 0) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    const int32_t m = top - d;
    for (int32_t i = m + 1; i <= top; ++i)
        if (matIsReference(stack + i)) return fail(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = stack + m + 1;
    NormKind kind = NormKind::Number;
    double p = 2.0;
    if (d == 2)
        if (int32_t err = readType(stack + top, &kind, &p)) return fail(ws, stack, freed, top, err);
    double result = 0.0;
    int32_t err = 0;
    if (valType(x) == VT_SCALAR) {
        result = std::isnan(x->value) ? x->value : std::fabs(x->value);
    } else if (valType(x) != VT_MAT) {
        err = ERR_INPUT_1_WRONG_TYPE;
    } else if (valIsEmpty(x)) {
        err = ERR_MATRIX_EMPTY;
    } else if (valIsComplex(x)) {
        err = ERR_COMPLEX;
    } else if (x->rows * x->cols == 1) {
        const double v = static_cast<const double*>(x->data)[0];
        result = std::isnan(v) ? v : std::fabs(v);
    } else if (x->rows == 1 || x->cols == 1) {
        err = vectorNorm(x, p, &result);
    } else {
        err = matrixNorm(ws, x, kind, p, &result);
    }
    if (err) return fail(ws, stack, freed, top, err);
    for (int32_t i = m + 1; i <= top; ++i) valReleaseAny(ws, stack + i);
    valSetScalar(stack + m, result);
    return m;
}
