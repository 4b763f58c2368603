// The operand, non-finite scan and convergence-failure steps of eig, eigv, eigh, eighv and the SVD
// built-ins. Not the drivers (eig.cpp, eigh.cpp, svd.cpp).
#include "linalg/eig/eigsupport.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "values/blockalloc.h"
#include "core/callsupport.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "core/trap.h"
#include "values/valuecell.h"
#include "values/dfmeta.h"
#include "linalg/laconv.h"
#include "linalg/solve/lsargs.h"
#include "values/ndlayout.h"
#include "matrix/matframe.h"
#include "numeric/dense/eispack.h"
#include "state/execstate.h"
#include "state/interrupts.h"
#include "state/workspace.h"

namespace {

constexpr uint32_t EIG_MARKER_BITS = VF_TYPE_MASK | VF_COMPLEX | VF_EMPTY;
constexpr int32_t EIG_NONFINITE_CODE = -1; // error-code value of a refused non-finite operand

bool isArgMarker(const ValueCell* c) { return (c->flags & EIG_MARKER_BITS) == (VT_SCALAR | VF_COMPLEX | VF_EMPTY); }

} // namespace

int32_t eigOperand(Workspace* ws, const CallFrame* frame, ValueCell* stack, int32_t top, bool square,
                   EigOperand* kind) {
    if (int32_t err = matCheckArgs(frame, stack, top, 1)) return err;
    ValueCell* x = stack + top;
    if (isArgMarker(x)) return ERR_MISSING_ARGS;
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return ERR_NOMEM;
    if (valType(x) == VT_ARRAY) return *kind = EigOperand::Array, 0;
    if (valType(x) != VT_MAT) return ERR_ARG_TYPE;
    *kind = EigOperand::Matrix;
    if (valIsDataframe(x)) dfDetachMetainfo(ws, x);
    if (square && x->rows != x->cols) return ERR_MATRIX_NOT_SQUARE;
    return 0;
}

bool eigHasNonFinite(const ValueCell* x) {
    const uint64_t n = uint64_t(x->rows) * uint64_t(x->cols) * (valIsComplex(x) ? 2u : 1u);
    const auto* d = static_cast<const double*>(x->data);
    for (uint64_t i = 0; i < n; ++i)
        if (((std::bit_cast<uint64_t>(d[i]) >> 48) & 0x7ff0) == 0x7ff0) return true;
    return false;
}

int32_t eigRefuseNonFinite(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, int32_t top,
                           bool twoResults) {
    if (!laTrapSet(st)) return StackWhackError(ws, stack, freed, top, ERR_INVALID_INPUT_NAN_INF);
    if (twoResults && top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    valSetErrorCode(ws, stack + top, EIG_NONFINITE_CODE);
    if (!twoResults) return top;
    valSetScalar(stack + top + 1, 0.0);
    valSetErrorCode(ws, stack + top + 1, EIG_NONFINITE_CODE);
    return top + 1;
}

int32_t eigReportNoConvergence(Workspace*, ExecState* st, int32_t err, int32_t status, double* first) {
    if (!laTrapSet(st)) {
        vmRaiseAtRun(st, err, nullptr);
        return 0;
    }
    makeErrorCode(first, status);
    return 1;
}

int eigSafeScale(const double* a, uint64_t count, const double* b) {
    double big = 0;
    for (uint64_t i = 0; i < count; ++i) {
        if (std::isfinite(a[i])) big = std::fmax(big, std::fabs(a[i]));
        if (b && std::isfinite(b[i])) big = std::fmax(big, std::fabs(b[i]));
    }
    if (big == 0) return 0;
    const int e = std::ilogb(big);
    return e > EIG_SAFE_EXPONENT || e < -EIG_SAFE_EXPONENT ? -e : 0;
}

void eigScaleBy(double* a, uint64_t count, int e) {
    if (e == 0) return;
    for (uint64_t i = 0; i < count; ++i) a[i] = std::ldexp(a[i], e);
}

double* eigZeroBlock(uint64_t words) {
    auto* b = static_cast<double*>(valBlockAlloc(lsBytes(words)));
    if (b) std::memset(b, 0, lsBytes(words));
    return b;
}

void eigSetMatrix(ValueCell* c, double* block, int64_t rows, int64_t cols, bool complex) {
    valSetMatrix(c, block, rows, cols);
    if (complex) {
        c->flags |= VF_COMPLEX;
        c->size *= 2;
    }
}

int32_t eigStatusError(int64_t status) {
    return status < 0 ? ERR_ARGUMENT_CONTAINS_NANS : ERR_NOT_ALL_EIGENVALUES_CAN;
}

EigPlaneResults::~EigPlaneResults() {
    std::free(vals);
    std::free(vecs);
}

bool EigPlaneResults::allocate(const ValueCell* x, const LaPlanes& p, bool vectors, bool valuesComplex,
                               bool vectorsComplex) {
    dims = p.dims;
    valsComplex = valuesComplex;
    vecsComplex = vectorsComplex;
    valuesCount = uint64_t(p.count) * uint64_t(p.cols);
    vectorsCount = vectors ? valuesCount * uint64_t(p.cols) : 0;
    try {
        std::vector<double> orders(static_cast<const double*>(x->data), static_cast<const double*>(x->data) + dims);
        orders.back() = 1.0;
        vals = ndAllocBlock(orders.data(), dims, valuesCount, valsComplex);
        orders.back() = double(p.cols);
        if (vectors) vecs = ndAllocBlock(orders.data(), dims, vectorsCount, vecsComplex);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return vals && (!vectors || vecs);
}

double* EigPlaneResults::valuesRe() const { return vals + dims; }
double* EigPlaneResults::valuesIm() const { return valsComplex ? vals + dims + valuesCount : nullptr; }
double* EigPlaneResults::vectorsRe() const { return vecs ? vecs + dims : nullptr; }
double* EigPlaneResults::vectorsIm() const { return vecs && vecsComplex ? vecs + dims + vectorsCount : nullptr; }

int32_t EigPlaneResults::install(Workspace* ws, ValueCell* stack, int32_t top) {
    valReleaseAny(ws, stack + top);
    ndSetArray(stack + top, vals, dims, valuesCount, valsComplex);
    vals = nullptr;
    if (!vecs) return top;
    ndSetArray(stack + top + 1, vecs, dims, vectorsCount, vecsComplex);
    vecs = nullptr;
    return top + 1;
}

int32_t EigPlaneLoop::begin(ValueCell* x, bool vectors, EigPlaneKind kind) {
    if (int32_t err = laSquarePlanes(x, &p)) return err;
    const bool complex = p.im != nullptr;
    const int64_t nn = p.cols * p.cols;
    if (!out.allocate(x, p, vectors, kind.complexValues, kind.complexVectors || complex)) return ERR_NOMEM;
    try {
        a.resize(size_t(complex ? 2 * nn : nn));
    } catch (const std::bad_alloc&) {
        return ERR_NOMEM;
    }
    return 0;
}

double* EigPlaneLoop::load(int64_t k) {
    const int64_t nn = p.cols * p.cols;
    std::memcpy(a.data(), p.re + k * nn, sizeof(double) * size_t(nn));
    if (!p.im) return nullptr;
    std::memcpy(a.data() + nn, p.im + k * nn, sizeof(double) * size_t(nn));
    return a.data() + nn;
}

bool eigStopped(int64_t status) { return status == EISP_STOPPED || engStopPoll(); }
