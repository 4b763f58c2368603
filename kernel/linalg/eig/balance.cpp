// balance: diagonal scaling and permutation B = Z^-1 x Z of a square matrix or of every square plane
// of an N-dimensional array, on the own balancing kernels; Z is real.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "linalg/eig/eigsupport.h"
#include "linalg/laconv.h"
#include "linalg/eig/lapeighandlers.h"
#include "linalg/eig/lapeigsupport.h"
#include "linalg/solve/lsargs.h"
#include "values/ndlayout.h"
#include "numeric/dense/eispack.h"
#include "state/workspace.h"

namespace {

// Balances the n x n plane (re, im null when real) in place and writes its transformation into z,
// which holds the identity. false when the kernel met a NaN or an infinity.
bool balancePlane(int64_t n, double* re, double* im, double* z, double* scale, double* zi) {
    // low, igh and scale record what the balancing step did, so the back-transformation must get
    // them unchanged. Applied to the identity in z, it yields Z itself.
    int64_t low = 0, igh = 0;
    if (!im) {
        if (eispBalanc(n, n, re, &low, &igh, scale)) return false;
        eispBalbak(n, n, low, igh, scale, n, z);
        return true;
    }
    if (eispCbal(n, n, re, im, &low, &igh, scale)) return false;
    // zi is shared by all planes of an array, so it is cleared for each one before the complex
    // back-transformation uses it.
    std::memset(zi, 0, sizeof(double) * size_t(n) * size_t(n));
    eispCbabk2(n, n, low, igh, scale, n, z, zi); // Z is real: its imaginary part stays zero
    return true;
}

// Writes only the diagonals, so the caller must supply zeroed planes. With n = 3, plane k = 1 and
// i = 2, the index is 9 + 6 + 2 = 17.
void setIdentityPlanes(double* z, int64_t n, int64_t count) {
    for (int64_t k = 0; k < count; ++k)
        for (int64_t i = 0; i < n; ++i) z[k * n * n + i * n + i] = 1.0;
}

// Balances the planes of x in place, leaving B in slot top, and puts Z as a new array in slot top
// + 1.
int32_t balanceArray(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, ValueCell* x) {
    LaPlanes p;
    if (int32_t err = laSquarePlanes(x, &p)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    laSquarePlanes(x, &p); // the block may have moved
    const int64_t n = p.cols;
    // Counts real elements only; a complex x gets no imaginary half in Z.
    const uint64_t total = uint64_t(p.count) * uint64_t(n) * uint64_t(n);
    double* z = ndAllocBlock(static_cast<const double*>(x->data), p.dims, total, false);
    std::vector<double> scale, zi;
    try {
        scale.resize(size_t(n > 0 ? n : 1));
        if (p.im) zi.resize(size_t(n) * size_t(n));
    } catch (const std::bad_alloc&) {
        // A failed vector allocation is folded into the null z case, so both failures leave by the
        // same exit.
        std::free(z);
        z = nullptr;
    }
    if (!z) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // The first p.dims doubles of the block precede the elements, so the planes start after them.
    double* zp = z + p.dims;
    std::memset(zp, 0, sizeof(double) * total);
    setIdentityPlanes(zp, n, p.count);
    for (int64_t k = 0; k < p.count; ++k) {
        const int64_t off = k * n * n;
        // scale and zi are reused from plane to plane. A single plane with a NaN or an infinity
        // fails the whole call.
        if (!balancePlane(n, p.re + off, p.im ? p.im + off : nullptr, zp + off, scale.data(), zi.data())) {
            std::free(z);
            return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_CONTAINS_NANS);
        }
    }
    ndSetArray(stack + top + 1, z, p.dims, total, false);
    return top + 1;
}

} // namespace

MAT_BUILTIN(intr_balance) {
    if (matCheckCount(frame, top, 1) || lapIsMarker(stack + top) || matIsReference(stack + top))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // Z needs a slot above the argument, so the room is checked before any data is changed.
    if (top + 1 >= ws->stackSize) return StackWhackError(ws, stack, freed, top, ERR_STACK_DEEP);
    ValueCell* x = stack + top;
    if (valType(x) == VT_SCALAR && valScalarToMatrix(x)) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    // Arrays branch off here because the checks below read rows and cols of a plain matrix.
    if (valType(x) == VT_ARRAY) return balanceArray(ws, stack, freed, top, x);
    if (valType(x) != VT_MAT) return StackWhackError(ws, stack, freed, top, ERR_ARG_TYPE);
    // Squareness is tested before emptiness, so a 0 x 3 operand gets the not-square error and not
    // the empty one.
    if (x->rows != x->cols) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_NOT_SQUARE);
    if (valIsEmpty(x)) return StackWhackError(ws, stack, freed, top, ERR_MATRIX_EMPTY);
    // Balancing overwrites the elements, so x needs a block of its own first; re is taken from
    // x->data only after this call.
    if (int32_t err = laOwnData(ws, x)) return StackWhackError(ws, stack, freed, top, err);
    const int64_t n = x->rows;
    const uint64_t nn = uint64_t(n) * uint64_t(n);
    double* z = eigZeroBlock(nn);
    std::vector<double> scale, zi;
    try {
        scale.resize(size_t(n));
        // For a real x, zi stays empty; balancePlane does not touch it when im is null.
        if (valIsComplex(x)) zi.resize(size_t(nn));
    } catch (const std::bad_alloc&) {
        std::free(z);
        z = nullptr;
    }
    if (!z) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    setIdentityPlanes(z, n, 1);
    auto* re = static_cast<double*>(x->data);
    // The imaginary parts follow the nn real parts in the same block.
    if (!balancePlane(n, re, valIsComplex(x) ? re + nn : nullptr, z, scale.data(), zi.data())) {
        // z is not on the stack yet, so it has to be freed here.
        std::free(z);
        return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_CONTAINS_NANS);
    }
    eigSetMatrix(stack + top + 1, z, n, n, false);
    return top + 1;
}
