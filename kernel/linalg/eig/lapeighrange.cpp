// lapeighb, lapeighi, lapeighvb, lapeighvi: eigenvalues (and eigenvectors) of a real symmetric or
// complex Hermitian matrix in a value range (vl, vu] or an index range il..iu, by dsyevx and zheevx.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "state/workspace.h"
#include "values/builtincall.h"

namespace {

constexpr int64_t RANGE_FALLBACK_WORK = 8;  // doubles per order when the queried real work is refused
constexpr int64_t RANGE_FALLBACK_ZWORK = 2; // complex values per order likewise
constexpr int64_t RANGE_IWORK = 5;          // integers per order of IWORK
constexpr int64_t RANGE_RWORK = 7;          // doubles per order of RWORK

struct RangeForm {
    // Chooses how the second and third arguments are read: as positions il and iu, or as bounds vl
    // and vu.
    bool byIndex;
    bool vectors;
    int32_t denseErr; // the error of a first argument that is not a dense matrix
};

// rangeRun fills only the pair that the form uses. The other stays zero, and LAPACK ignores it for
// the chosen range mode.
struct RangeArgs {
    double vl = 0.0, vu = 0.0, abstol = 0.0;
    lk_int il = 0, iu = 0;
};

// Results of one computation: M eigenvalues (value block) and, for the vector forms, n x M vectors.
struct RangeResult {
    double* w = nullptr;
    double* v = nullptr;
    // Set by LAPACK. When it is 0, w and v stay null, so it has to be checked before they are
    // stored.
    lk_int m = 0;
};

// dsyevx on the row-order data, which column order reads as the transpose: the lower triangle of x.
int32_t rangeReal(const ValueCell* x, const RangeForm& f, const RangeArgs& a, RangeResult* r, lk_int* info) {
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    const char* jobz = f.vectors ? "V" : "N";
    const char* range = f.byIndex ? "I" : "V";
    auto* data = static_cast<double*>(std::malloc(lsBytes(nn)));
    auto* iwork = lapAlloc<lk_int>(RANGE_IWORK * n);
    auto* ifail = lapAlloc<lk_int>(n);
    auto* w = lapAlloc<double>(n);
    // How many eigenvalues a value range holds is not known beforehand, so w and z are sized for
    // all n of them.
    double* z = f.vectors ? lapAlloc<double>(int64_t(nn)) : nullptr;
    double* work = nullptr;
    int32_t status = ERR_NOMEM;
    if (data && iwork && ifail && w && (z || !f.vectors)) {
        // dsyevx destroys the triangle it reads, so it works on a copy and x stays intact for the
        // error returns.
        std::memcpy(data, x->data, sizeof(double) * nn);
        const lk_int N = n, LD = n > 0 ? n : 1;
        // zdummy stands in for z in the value forms, where LAPACK still expects an address.
        double zdummy = 0.0, query = 0.0;
        lk_int lwork = -1;
        dsyevx(jobz, range, "U", &N, data, &LD, &a.vl, &a.vu, &a.il, &a.iu, &a.abstol, &r->m, w, z ? z : &zdummy,
               &LD, &query, &lwork, iwork, ifail, info);
        if (*info == 0) {
            work = lapWorkArea<double>(query, RANGE_FALLBACK_WORK * (n > 0 ? n : 1), &lwork);
            if (work)
                dsyevx(jobz, range, "U", &N, data, &LD, &a.vl, &a.vu, &a.il, &a.iu, &a.abstol, &r->m, w,
                       z ? z : &zdummy, &LD, work, &lwork, iwork, ifail, info);
        }
        // A nonzero info also gives status 0, leaving its meaning to rangeRun; only a missing work
        // area keeps ERR_NOMEM.
        if (work || *info != 0) status = 0;
        if (status == 0 && *info == 0 && r->m > 0) {
            // Only the first m entries of w are valid, so the result block is cut to that length.
            r->w = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(r->m))));
            if (r->w) std::memcpy(r->w, w, sizeof(double) * size_t(r->m));
            // Likewise only the first m columns of z are taken, giving an n x m block in row
            // order.
            if (f.vectors) r->v = lapRowBlock(z, n, r->m);
            if (!r->w || (f.vectors && !r->v)) status = ERR_NOMEM;
        }
    }
    std::free(data);
    std::free(iwork);
    std::free(ifail);
    std::free(w);
    std::free(z);
    std::free(work);
    return status;
}

// zheevx: the value forms hand over the row-order data (the transpose, mode 'N'), the vector forms the
// column-order copy (mode 'T').
int32_t rangeComplex(const ValueCell* x, const RangeForm& f, const RangeArgs& a, RangeResult* r, lk_int* info) {
    const int64_t n = x->rows;
    const int64_t nn = n * n;
    const char* jobz = f.vectors ? "V" : "N";
    const char* range = f.byIndex ? "I" : "V";
    // The transpose has the same eigenvalues, so the value forms can use the data as it lies, but
    // its eigenvectors would come out conjugated. As both cases pass "U", the value forms read the
    // lower triangle of x and the vector forms the upper one.
    lk_complex16* data = lapInterleavedCopy(x, f.vectors ? 'T' : 'N');
    auto* iwork = lapAlloc<lk_int>(RANGE_IWORK * n);
    auto* ifail = lapAlloc<lk_int>(n);
    auto* w = lapAlloc<double>(n);
    auto* rwork = lapAlloc<double>(RANGE_RWORK * n);
    // Allocated at full n x n size for the same reason as in rangeReal.
    lk_complex16* z = f.vectors ? lapComplexAlloc(nn, n) : nullptr;
    lk_complex16* work = nullptr;
    int32_t status = ERR_NOMEM;
    if (data && iwork && ifail && w && rwork && (z || !f.vectors)) {
        const lk_int N = n, LD = n > 0 ? n : 1;
        lk_complex16 zdummy{0.0, 0.0}, query{0.0, 0.0};
        lk_int lwork = -1;
        zheevx(jobz, range, "U", &N, data, &LD, &a.vl, &a.vu, &a.il, &a.iu, &a.abstol, &r->m, w, z ? z : &zdummy,
               &LD, &query, &lwork, rwork, iwork, ifail, info);
        if (*info == 0) {
            work = lapWorkArea<lk_complex16>(query.re, RANGE_FALLBACK_ZWORK * (n > 0 ? n : 1), &lwork, n);
            if (work)
                zheevx(jobz, range, "U", &N, data, &LD, &a.vl, &a.vu, &a.il, &a.iu, &a.abstol, &r->m, w,
                       z ? z : &zdummy, &LD, work, &lwork, rwork, iwork, ifail, info);
        }
        if (work || *info != 0) status = 0;
        if (status == 0 && *info == 0 && r->m > 0) {
            r->w = static_cast<double*>(valBlockAlloc(lsBytes(uint64_t(r->m))));
            if (r->w) std::memcpy(r->w, w, sizeof(double) * size_t(r->m));
            // Takes the m valid columns. No conjugation is needed, as the vector forms gave LAPACK
            // the matrix itself and not its transpose.
            if (f.vectors) r->v = lapSplitBlock(z, n, r->m, 'T');
            if (!r->w || (f.vectors && !r->v)) status = ERR_NOMEM;
        }
    }
    std::free(data);
    std::free(iwork);
    std::free(ifail);
    std::free(w);
    std::free(rwork);
    std::free(z);
    std::free(work);
    return status;
}

// Takes four arguments: the matrix, the two ends of the range and the tolerance abstol. The matrix
// cell receives the eigenvalues, and in the vector forms the second cell receives the vectors.
int32_t rangeRun(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame, int32_t top,
                 const RangeForm& f) {
    if (matCheckArgs(frame, stack, top, 4)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* x = builtinArg(stack, top, 4, 1);
    RangeArgs a;
    double second = 0.0, third = 0.0;
    // The third argument is tested before the second, so when both are wrong the error names the
    // third.
    if (argOneElement(builtinArg(stack, top, 4, 3), ERR_NOT_SCALAR, &third))
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_THIRD_INPUT_606);
    if (argOneElement(builtinArg(stack, top, 4, 2), ERR_NOT_SCALAR, &second))
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_SECOND_INPUT);
    if (argOneElement(builtinArg(stack, top, 4, 4), ERR_NOT_SCALAR, &a.abstol))
        return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_FOURTH_INPUT);
    bool nomem = false;
    const bool dense = lapDenseMatrix(x, &nomem);
    if (nomem) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // Fractions are cut off first: for order 5, the inputs 1.9 and 3.2 select eigenvalues 1 to 3,
    // while 0.5 becomes 0 and is refused.
    if (f.byIndex) {
        // NaN and out-of-range doubles fail the comparisons before they are converted.
        const double il = std::trunc(second), iu = std::trunc(third);
        if (!(il >= 1.0 && il <= iu && iu <= double(x->rows)))
            return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_1_IL);
        a.il = lk_int(il);
        a.iu = lk_int(iu);
    } else {
        a.vl = second;
        a.vu = third;
    }
    // LAPACK refuses vu <= vl (and NaN bounds) as an illegal argument; refused here without its report.
    const bool badRange = !f.byIndex && !(a.vl < a.vu);
    // Errors of the matrix come before a bad value range, which is why badRange is only remembered
    // above and reported after these two tests.
    if (dense && x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_INCORRECT_INPUT_INPUT_1);
    if (!dense) return StackWhackError(ws, stack, freed, top, f.denseErr);
    if (badRange) return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    if (valIsDataframe(x)) dfDetachMetainfo(ws, x);
    RangeResult r;
    lk_int info = 0;
    const bool complex = valIsComplex(x);
    int32_t status = complex ? rangeComplex(x, f, a, &r, &info) : rangeReal(x, f, a, &r, &info);
    if (status) return StackWhackError(ws, stack, freed, top, status);
    // A positive info gives the internal error only for eigenvalues by value range; the other
    // three forms report a failure to converge.
    if (info < 0 || (info > 0 && !f.vectors && !f.byIndex))
        return StackWhackError(ws, stack, freed, top, ERR_INTERNAL_CALL_SUPPORT);
    if (info > 0) return StackWhackError(ws, stack, freed, top, ERR_FAILURE_CONVERGE);
    // A value range may contain no eigenvalue at all. This return also keeps the null blocks of
    // that case away from the store below.
    if (r.m == 0) return StackWhackError(ws, stack, freed, top, ERR_NO_VALUES_FOUND_WITHIN);
    const int64_t n = x->rows;
    // Eigenvalues are real for Hermitian input too, so this m x 1 column is never complex, whereas
    // the vectors follow the type of x.
    lsStoreMatrix(ws, x, r.w, r.m, 1, false);
    if (!f.vectors) {
        // The three cells above the matrix are released and top drops by three, leaving the
        // eigenvalues on top.
        matReleaseRest(ws, stack, top, 4);
        return top - 3;
    }
    // The scalar in this cell was read long before, so the cell is free to take the vectors.
    lsStoreMatrix(ws, builtinArg(stack, top, 4, 2), r.v, n, r.m, complex);
    valReleaseAny(ws, builtinArg(stack, top, 4, 3));
    valReleaseAny(ws, builtinArg(stack, top, 4, 4));
    return top - 2;
}

} // namespace

// Eigenvalues with vl < lambda <= vu.
MAT_BUILTIN(intr_lapeighb) {
    return rangeRun(ws, stack, freed, frame, top, {false, false, ERR_INCORRECT_INPUT_INPUT_MUST});
}
// Eigenvalues number il to iu in ascending order, both ends included.
MAT_BUILTIN(intr_lapeighi) {
    return rangeRun(ws, stack, freed, frame, top, {true, false, ERR_INCORRECT_INPUT_INPUT_MUST});
}
// As lapeighb, with the eigenvectors as a second result.
MAT_BUILTIN(intr_lapeighvb) {
    return rangeRun(ws, stack, freed, frame, top, {false, true, ERR_INCORRECT_INPUT_INPUT_1_610});
}
// As lapeighi, with the eigenvectors as a second result.
MAT_BUILTIN(intr_lapeighvi) {
    return rangeRun(ws, stack, freed, frame, top, {true, true, ERR_INCORRECT_INPUT_INPUT_1_610});
}
