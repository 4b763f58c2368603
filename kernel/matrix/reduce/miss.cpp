// miss and missrv: values equal to v made missing, and missing values replaced by v, element by
// element with broadcasting over matrices, character elements and N-dimensional arrays.
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "state/callframe.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "files/dataframes/dfservices.h"
#include "values/ndlayout.h"
#include "matrix/reduce/redhandlers.h"
#include "numeric/dense/colreduce.h"
#include "operators/broadcast.h"

namespace {

constexpr int32_t MISS_REPORTED = -1; // the conformability error has been reported already

// Equal bits, or zeros of either sign.
inline bool sameValue(double a, double b) {
    // An ordinary == is false for two NaNs, so the bits are compared to let a NaN match a NaN of
    // the same payload, while NaNs of different payloads stay different. The zero test is needed
    // because 0.0 and -0.0 differ in their sign bit.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a == 0.0 && b == 0.0);
}

// One operand of the walk: real parts, imaginary parts (null when real).
struct Operand {
    const double* re;
    const double* im;
};

// Step is added to an operand's position after each element and adj after each row, both counted
// in doubles. For an R x C result, a full-size operand needs step 1 and adj 0, a 1 x C row step 1
// and adj -C, an R x 1 column step 0 and adj 1, and a single element 0 for both.
struct Walk {
    int64_t outer, inner, adjX, stepX, adjV, stepV;
};

// Writes the result elements of one broadcast plane; with inPlace only the changed elements.
void walkPlane(bool miss, const Operand& x, const Operand& v, const Walk& w, double* oRe, double* oIm, bool inPlace) {
    // k numbers the result elements without a gap across rows, while px and pv follow the strides
    // and may revisit elements of a smaller operand.
    int64_t px = 0, pv = 0, k = 0;
    const double missing = missingValue();
    for (int64_t o = 0; o < w.outer; ++o) {
        for (int64_t i = 0; i < w.inner; ++i, ++k) {
            // A real operand counts as having imaginary part 0, so a real x matches a complex v
            // only where v's imaginary part is zero.
            const double xr = x.re[px], xi = x.im ? x.im[px] : 0.0;
            const double vr = v.re[pv], vi = v.im ? v.im[pv] : 0.0;
            if (miss) {
                if (sameValue(xr, vr) && sameValue(xi, vi)) {
                    oRe[k] = missing;
                    if (oIm) oIm[k] = 0.0;
                } else if (!inPlace) {
                    oRe[k] = xr;
                    if (oIm) oIm[k] = xi;
                }
            } else if (colIsMissing(xr)) {
                // Only the real part of x decides whether an element is missing; the replacement
                // then takes both parts of v.
                oRe[k] = vr;
                if (oIm) oIm[k] = vi;
            } else if (!inPlace) {
                oRe[k] = xr;
                if (oIm) oIm[k] = xi;
            }
            px += w.stepX;
            pv += w.stepV;
        }
        px += w.adjX;
        pv += w.adjV;
    }
}

int32_t strides(Workspace* ws, ExecState* st, int64_t xr, int64_t xc, int64_t vr, int64_t vc, Walk* w) {
    w->outer = xr > vr ? xr : vr;
    w->inner = xc > vc ? xc : vc;
    // Outer and inner are passed by address, so callers work out the result shape from the
    // operands again and do not read it back from the Walk.
    if (exeBroadcastStrides(ws, st, xr, xc, vr, vc, &w->adjX, &w->stepX, &w->adjV, &w->stepV, &w->outer, &w->inner))
        return MISS_REPORTED;
    return 0;
}

// A complex block holds all count real parts first, then all count imaginary parts.
Operand operandOf(const double* d, uint64_t count, bool cplx) { return Operand{d, cplx ? d + count : nullptr}; }

// There are three ways out: a real result of one element becomes a scalar cell, a suitable x is
// changed in its own block, and otherwise a new block replaces x's. v is only read here.
int32_t missMatrix(Workspace* ws, ExecState* st, ValueCell* x, ValueCell* v, bool miss) {
    int64_t xr, xc, vr, vc;
    double *xd, *vd;
    valMatrixView(x, &xr, &xc, &xd);
    valMatrixView(v, &vr, &vc, &vd);
    Walk w;
    // The shapes are checked before anything is released or written, so on an error x still holds
    // its data.
    if (int32_t err = strides(ws, st, xr, xc, vr, vc, &w)) return err;
    // Each result dimension is the larger of the two: x of 3 x 1 with v of 1 x 4 gives 3 x 4.
    const int64_t R = xr > vr ? xr : vr, C = xc > vc ? xc : vc;
    const uint64_t n = uint64_t(R) * uint64_t(C);
    const bool xc_ = valIsComplex(x), cplx = xc_ || valIsComplex(v);
    const Operand ox = operandOf(xd, uint64_t(xr) * uint64_t(xc), xc_);
    const Operand ov = operandOf(vd, uint64_t(vr) * uint64_t(vc), valIsComplex(v));
    if (!cplx && n == 1) {
        double r;
        // The result goes to a local first because x's data is still being read during the walk.
        walkPlane(miss, ox, ov, w, &r, nullptr, false);
        valReleaseAny(ws, x);
        valSetScalar(x, r);
        return 0;
    }
    // Writing into x needs a block that x alone may change and that already has n elements. A 3 x
    // 4 x with a 1 x 4 v qualifies, but a 3 x 1 x with that v does not, as 12 elements are needed.
    // A complex v rules it out too, since a real block has no room for imaginary parts.
    const bool inPlace = !cplx && valType(x) == VT_MAT && valOwnsBlock(x) && !(x->flags & VF_REFERENCE) &&
                         uint64_t(xr) * uint64_t(xc) == n;
    if (inPlace) {
        // Input and output are the same block here, which works because x is not broadcast:
        // element k is read before it is written, and unchanged elements are skipped.
        walkPlane(miss, ox, ov, w, xd, nullptr, true);
        x->rows = R;
        x->cols = C;
        return 0;
    }
    auto* out = static_cast<double*>(std::malloc(size_t((cplx ? 2 : 1) * n) * sizeof(double)));
    if (!out) return ERR_NOMEM;
    walkPlane(miss, ox, ov, w, out, cplx ? out + n : nullptr, false);
    const bool keepMeta = valType(x) == VT_MAT && C == xc && !cplx && (x->flags & VF_METADATA);
    // The old block goes only after the walk has read it. keepMeta was worked out before this
    // point because it depends on x's old type and flags, and the flag is set again once the cell
    // is rewritten.
    valReleaseEx(ws, x, keepMeta ? 0 : 1);
    valSetMatrix(x, out, R, C);
    if (keepMeta) x->flags |= VF_METADATA; // a dataframe of the same columns stays one
    if (cplx) {
        x->flags |= VF_COMPLEX;
        // The size counts doubles, so a complex matrix of n elements records 2 * n.
        x->size = 2 * n;
    }
    return 0;
}

// Plane shape of an array view: a one-dimensional array is one row.
void planeShape(const NdView& a, int64_t* r, int64_t* c) {
    *r = a.n == 1 ? 1 : a.order(a.n - 2);
    *c = a.order(a.n - 1);
}

// Only the last two dimensions broadcast. The branches first settle the plane shapes and the
// number of planes, then the result orders are built, and then walkPlane runs once for each plane
// with the same strides.
int32_t missArray(Workspace* ws, ExecState* st, ValueCell* x, ValueCell* v, bool miss) {
    NdView ax, av;
    if (ndViewOf(x, &ax) || ndViewOf(v, &av)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
    const bool cplx = ax.complex || av.complex;
    int64_t xr, xc, vr, vc;
    uint64_t planes = 1;
    bool vPerPlane = false;
    int64_t rn;              // result dimension count
    const double* lead = nullptr; // leading orders of the result (rn - 2 of them)
    // A one-element v has no plane structure to match, so x is walked as one long row: a 2 x 3 x 4
    // array becomes 1 x 24, and its orders are copied to the result later.
    if (av.n == 1 && ax.n >= 3) {
        if (av.count != 1) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        xr = 1;
        xc = int64_t(ax.count);
        vr = vc = 1;
        rn = ax.n;
    } else if (ax.n <= 2 && av.n <= 2) {
        planeShape(ax, &xr, &xc);
        planeShape(av, &vr, &vc);
        rn = ax.n > av.n ? ax.n : av.n;
    } else if (av.n == 2) {
        return ERR_ARGUMENTS_NOT_CONFORMABLE;
    } else {
        if (ax.n != av.n) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        // From here both arrays have the same number of dimensions, at least three, and all
        // leading orders must be equal.
        for (int64_t d = 0; d < ax.n - 2; ++d)
            if (ax.order(d) != av.order(d)) return ERR_ARGUMENTS_NOT_CONFORMABLE;
        planeShape(ax, &xr, &xc);
        planeShape(av, &vr, &vc);
        const uint64_t plane = uint64_t(xr) * uint64_t(xc);
        // A 5 x 2 x 3 array has 30 elements in planes of 6, hence 5 planes. An empty plane gives 0
        // planes instead of a division by zero.
        planes = plane ? ax.count / plane : 0;
        vPerPlane = true;
        rn = ax.n;
        lead = ax.orders;
    }
    Walk w;
    if (int32_t err = strides(ws, st, xr, xc, vr, vc, &w)) return err;
    const int64_t R = xr > vr ? xr : vr, C = xc > vc ? xc : vc;
    const uint64_t perPlane = uint64_t(R) * uint64_t(C);
    const uint64_t count = planes * perPlane;
    double* orders = static_cast<double*>(std::malloc(size_t(rn) * sizeof(double)));
    if (!orders) return ERR_NOMEM;
    if (av.n == 1 && ax.n >= 3) {
        std::memcpy(orders, ax.orders, size_t(rn) * sizeof(double));
    } else if (!cplx && count == 1) {
        // A real result with one element is reduced to the one-dimensional array [1], whatever the
        // operands' dimension count, except in the flattened case above, which keeps x's orders.
        rn = 1;
        orders[0] = 1;
    } else if (rn == 1) {
        orders[0] = double(C);
    } else {
        // lead is null when the result has one or two dimensions, but then this loop does not run.
        for (int64_t d = 0; d < rn - 2; ++d) orders[d] = lead[d];
        orders[rn - 2] = double(R);
        orders[rn - 1] = double(C);
    }
    double* block = ndAllocBlock(orders, rn, count, cplx);
    std::free(orders);
    if (!block) return ERR_NOMEM;
    const uint64_t xPlane = uint64_t(xr) * uint64_t(xc), vPlane = uint64_t(vr) * uint64_t(vc);
    // The block starts with the rn orders, followed by count real parts and, for complex results,
    // count imaginary parts.
    double* oRe = block + rn;
    double* oIm = cplx ? oRe + count : nullptr;
    for (uint64_t p = 0; p < planes; ++p) {
        const uint64_t vo = vPerPlane ? p * vPlane : 0;
        Operand ox{ax.elems + p * xPlane, ax.complex ? ax.imag() + p * xPlane : nullptr};
        Operand ov{av.elems + vo, av.complex ? av.imag() + vo : nullptr};
        walkPlane(miss, ox, ov, w, oRe + p * perPlane, oIm ? oIm + p * perPlane : nullptr, false);
    }
    // ax and lead point into x's storage, so x is released only when the orders and all planes
    // have been written.
    valReleaseAny(ws, x);
    ndSetArray(x, block, rn, count, cplx);
    return 0;
}

// A string compared with a dataframe: the code of its label when every column shares one label
// table, else its character element.
int32_t labelOrCharElement(Workspace* ws, const ValueCell* x, ValueCell* v) {
    // A nonzero return from the label lookup is not an error here; it only leads to the character
    // conversion.
    if ((x->flags & VF_METADATA) && dfStringToColumnCode(ws, v, x) == 0) return 0;
    return valStringToCharElement(v);
}

// x's cell receives the result; v's cell is released by the caller. 0, MISS_REPORTED or an error.
int32_t missCore(Workspace* ws, ExecState* st, ValueCell* x, ValueCell* v, bool miss) {
    // Both types are read once, before any conversion, so the branches below go by what the caller
    // passed even after a cell has been converted.
    const uint32_t tx = valType(x), tv = valType(v);
    if (tx == VT_SCALAR && tv == VT_SCALAR) {
        if (miss ? sameValue(x->value, v->value) : colIsMissing(x->value)) x->value = miss ? missingValue() : v->value;
        return 0;
    }
    switch (tx) {
    case VT_SCALAR:
        if (tv == VT_STRING) {
            if (int32_t err = valStringToCharElement(v)) return err;
        } else if (tv == VT_ARRAY) {
            if (valScalarToArray(x)) return ERR_NOMEM;
            return missArray(ws, st, x, v, miss);
        } else if (tv != VT_MAT) {
            return ERR_ARG_TYPE;
        }
        break;
    case VT_STRING:
        if (tv == VT_STRING) {
            if (int32_t err = valStringToCharElement(v)) return err;
        } else if (tv != VT_MAT && tv != VT_SCALAR) {
            return ERR_ARGUMENTS_NOT_CONFORMABLE;
        }
        if (int32_t err = valStringToCharElement(x)) return err;
        break;
    case VT_MAT:
        if (tv == VT_STRING) {
            if (int32_t err = labelOrCharElement(ws, x, v)) return err;
        } else if (tv != VT_MAT && tv != VT_SCALAR) {
            return ERR_ARG_TYPE;
        }
        break;
    case VT_ARRAY:
        if (tv == VT_SCALAR) {
            if (valScalarToArray(v)) return ERR_NOMEM;
        } else if (tv != VT_ARRAY) {
            return ERR_ARGUMENTS_NOT_CONFORMABLE;
        }
        return missArray(ws, st, x, v, miss);
    default:
        return ERR_ARG_TYPE;
    }
    return missMatrix(ws, st, x, v, miss);
}

int32_t fail(Workspace* ws, ValueCell* stack, FreedBlockSet** freed, int32_t top, int32_t err) {
    // An error already reported is passed on as 0, so that the stack is unwound without a second
    // error number.
    return StackWhackError(ws, stack, freed, top, err == MISS_REPORTED ? 0 : err);
}

} // namespace

// The argument count varies from none to two, so the marker below the arguments is searched for; d
// is the number of arguments above it. The result ends up in the marker's cell, which is why the
// returned top falls by d.
MAT_BUILTIN(intr_miss) {
    const int32_t d = valFindArgMarker(0, 2, int32_t(OPC_MISS), frame, stack, top);
    if (d < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* marker = stack + (top - d);
    for (ValueCell* c = marker; c <= stack + top; ++c)
        if (matIsReference(c)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    if (d == 0) {
        valSetMissing(marker);
        return top;
    }
    if (d == 1) {
        int32_t err = 0;
        const double code = valAsDouble(marker + 1, &err);
        if (err) return StackWhackError(ws, stack, freed, top, ERR_TYPE_MISMATCH);
        const double t = std::trunc(code);
        // The range test comes first because converting a NaN or too large a double to an integer
        // is undefined. A code of 65.9 gives 65, -1 wraps to 4294967295, and a magnitude of 2^32
        // or more gives 0.
        const uint32_t low = std::fabs(t) < 4294967296.0 ? uint32_t(int64_t(t)) : 0; // NaN gives 0
        valReleaseAny(ws, marker + 1);
        valSetScalar(marker, nanCode(low));
        return top - 1;
    }
    ValueCell* x = marker + 1;
    ValueCell* v = marker + 2;
    if (int32_t err = missCore(ws, st, x, v, true)) return fail(ws, stack, freed, top, err);
    valReleaseAny(ws, v);
    valSetScalar(v, 0);
    *marker = *x; // the result takes the marker's cell
    // The block now belongs to the marker's cell, so x's cell is reset; otherwise two cells would
    // hold the same block.
    valSetScalar(x, 0);
    return top - 2;
}

// With exactly two arguments there is no marker to find, and the result stays in x's cell. v is
// released and reset only after missCore has succeeded.
MAT_BUILTIN(intr_missrv) {
    if (int32_t err = matCheckArgs(frame, stack, top, 2)) return StackWhackError(ws, stack, freed, top, err);
    ValueCell* x = builtinArg(stack, top, 2, 1);
    ValueCell* v = builtinArg(stack, top, 2, 2);
    if (int32_t err = missCore(ws, st, x, v, false)) return fail(ws, stack, freed, top, err);
    valReleaseAny(ws, v);
    valSetScalar(v, 0);
    return matResultIndex(top, 2);
}
