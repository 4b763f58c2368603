// rescale: columns centred and scaled by a named method, or by a given location and scale.
// Not the column kernels (rescalecols.cpp).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "values/blockalloc.h"
#include "core/messages.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "core/argmarker.h"
#include "mathfn/disthandlers.h"
#include "mathfn/rescalecols.h"
#include "values/ndlayout.h"

namespace {

// Centres and scales a matrix column by column, as (x - location) / scale. Location and scale come
// either from computeMethod, which fills two freshly allocated rows, or from the second and third
// arguments, which givenVector checks and which are then read in place. The handler checks its
// arguments before it allocates, and releases them only after the scaled copy is complete, because
// the data pointers lead into their cells. A failure frees the new blocks and goes through
// StackWhackError.
enum class Method { Standardize, Ustd, Range, Midrange, MaxAbs, Sum, Mad, Euclidean };

constexpr struct {
    const char* name;
    Method method;
} METHODS[] = {
    {"standardize", Method::Standardize}, {"ustd", Method::Ustd},     {"range", Method::Range},
    {"midrange", Method::Midrange},       {"maxabs", Method::MaxAbs}, {"sum", Method::Sum},
    {"mad", Method::Mad},                 {"euclidean", Method::Euclidean},
};

// The real elements of x as a rows x cols matrix; false for a kind rescale does not take.
bool denseView(ValueCell* x, const double** data, int64_t* rows, int64_t* cols) {
    switch (valType(x)) {
    // The pointer leads into the cell itself, so it holds only until that cell is released or
    // overwritten.
    case VT_SCALAR:
        *data = &x->value;
        *rows = *cols = 1;
        return true;
    case VT_MAT:
        if (valIsEmpty(x) || !x->data) return false;
        *data = static_cast<const double*>(x->data);
        *rows = x->rows;
        *cols = x->cols;
        return true;
    // A one-dimensional array is read as a single row: order 5 gives 1 x 5, while orders 4 and 3
    // give 4 x 3. Three or more dimensions are refused.
    case VT_ARRAY: {
        NdView v;
        if (ndViewOf(x, &v) || v.n > 2) return false;
        *data = v.elems;
        *rows = v.n == 1 ? 1 : v.order(0);
        *cols = v.order(v.n - 1);
        return true;
    }
    default:
        return false;
    }
}

// A given location or scale: a scalar or a dense real vector of cols elements.
enum class VectorArg { Fits, WrongKind, WrongShape };
VectorArg givenVector(const ValueCell* c, int64_t cols, const double** out) {
    if (valType(c) == VT_SCALAR) {
        *out = &c->value;
        // A scalar is not spread over the columns; it fits only a one-column matrix.
        return cols == 1 ? VectorArg::Fits : VectorArg::WrongShape;
    }
    if (valType(c) != VT_MAT || valIsEmpty(c) || !c->data) return VectorArg::WrongKind;
    *out = static_cast<const double*>(c->data);
    // Orientation does not matter: for three columns both 1 x 3 and 3 x 1 fit, while 3 x 3 and 1 x
    // 4 are the wrong shape. The pointer already set counts only when the answer is Fits.
    if (c->rows != 1 && c->cols != 1) return VectorArg::WrongShape;
    return c->rows * c->cols == cols ? VectorArg::Fits : VectorArg::WrongShape;
}

// The caller must zero loc first: Ustd reads it as its centre, and MaxAbs, Sum and Euclidean leave
// it untouched, so that zero becomes their location. Only Mad can return an error.
int32_t computeMethod(Method m, const double* x, int64_t rows, int64_t cols, double* loc, double* scale) {
    switch (m) {
    case Method::Standardize:
        rescaleMeans(x, rows, cols, loc);
        rescaleStdDev(x, rows, cols, loc, true, scale);
        break;
    case Method::Ustd:
        rescaleStdDev(x, rows, cols, loc, false, scale); // about the zero location
        break;
    case Method::Range:
    case Method::Midrange:
        rescaleMinMax(x, rows, cols, loc, scale);
        // The minima arrive in loc and the maxima in scale, so both are copied before being
        // overwritten. A column running from 2 to 10 gives location 2 and scale 8 for Range, 6 and
        // 4 for Midrange.
        for (int64_t j = 0; j < cols; ++j) {
            const double lo = loc[j], hi = scale[j];
            loc[j] = m == Method::Range ? lo : (hi + lo) / 2;
            scale[j] = m == Method::Range ? hi - lo : (hi - lo) / 2;
        }
        break;
    case Method::MaxAbs:
        rescaleMaxAbs(x, rows, cols, scale);
        break;
    case Method::Sum:
        rescaleSums(x, rows, cols, scale);
        break;
    case Method::Mad:
        return rescaleMedianMad(x, rows, cols, loc, scale);
    case Method::Euclidean:
        rescaleSumSquares(x, rows, cols, scale);
        for (int64_t j = 0; j < cols; ++j) scale[j] = std::sqrt(scale[j]);
        break;
    }
    return 0;
}

double* newRow(int64_t cols) { return static_cast<double*>(valBlockAlloc(size_t(cols) * sizeof(double))); }

} // namespace

MAT_BUILTIN(intr_rescale) {
    (void)st;
    const int32_t n = valFindArgMarker(1, 3, int32_t(OPC_RESCALE), frame, stack, top);
    if (n < 0) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    // The marker lies just below the arguments: with n = 2, x is at top - 1 and the method name at
    // top.
    ValueCell* marker = &stack[top - n];
    ValueCell* x = marker + 1;
    const double* xd;
    int64_t rows, cols;
    if (!denseView(x, &xd, &rows, &cols)) {
        reportErrorf(ws, "'rescale' : supports only dense matrices\n");
        return StackWhackError(ws, stack, freed, top, ERR_INPUT_1_WRONG_TYPE);
    }
    const double *givenLoc = nullptr, *givenScale = nullptr;
    // Applies when x is the only argument.
    Method method = Method::Standardize;
    if (n == 3) {
        const VectorArg l = givenVector(&stack[top - 1], cols, &givenLoc);
        const VectorArg s = givenVector(&stack[top], cols, &givenScale);
        // Kind is tested for both vectors before shape, so a third input of the wrong kind is
        // reported ahead of a second input of the wrong length.
        if (l == VectorArg::WrongKind || s == VectorArg::WrongKind) {
            reportErrorf(ws, "'rescale' : with 3 inputs, the second and third inputs must be dense vectors\n");
            return StackWhackError(ws, stack, freed, top,
                                   l == VectorArg::WrongKind ? ERR_INPUT_2_WRONG_TYPE : ERR_INPUT_3_WRONG_TYPE);
        }
        if (l != VectorArg::Fits || s != VectorArg::Fits) {
            reportErrorf(ws, "'rescale' : inputs 2 and 3 must be vectors whose length is equal to the number of "
                             "columns of the matrix to be scaled\n");
            return StackWhackError(ws, stack, freed, top, ERR_NOT_CONFORMABLE);
        }
    } else if (n == 2) {
        const ValueCell* m = &stack[top];
        const bool text = valType(m) == VT_STRING || (valType(m) == VT_STRARRAY && m->rows == 1 && m->cols == 1);
        if (!text) {
            reportErrorf(ws, "'rescale' : when passing two inputs to 'rescale', the second input must be a string "
                             "or 1x1 string array\n");
            return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_INVALID);
        }
        char name[VAL_CSTRING_MAX + 1];
        valToCString(name, m);
        bool found = false;
        // Names match in any letter case, but only in full.
        for (const auto& e : METHODS)
            if (strcasecmp(name, e.name) == 0) {
                method = e.method;
                found = true;
                break;
            }
        if (!found) {
            reportErrorf(ws, "'rescale' : scaling method '%s' not supported\n", name);
            return StackWhackError(ws, stack, freed, top, ERR_INPUT_2_INVALID);
        }
    }

    const uint64_t count = uint64_t(rows) * uint64_t(cols);
    auto* out = static_cast<double*>(valBlockAlloc(count * sizeof(double)));
    double* loc = givenLoc ? nullptr : newRow(cols);
    double* scale = givenScale ? nullptr : newRow(cols);
    // givenLoc and givenScale are set together, so testing givenLoc alone covers both rows. The
    // frees accept whichever pointers are null.
    if (!out || (!givenLoc && (!loc || !scale))) {
        std::free(out);
        std::free(loc);
        std::free(scale);
        return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    if (!givenLoc) {
        for (int64_t j = 0; j < cols; ++j) loc[j] = scale[j] = 0;
        if (int32_t err = computeMethod(method, xd, rows, cols, loc, scale)) {
            std::free(out);
            std::free(loc);
            std::free(scale);
            return StackWhackError(ws, stack, freed, top, err);
        }
    }
    const double* l = givenLoc ? givenLoc : loc;
    const double* s = givenScale ? givenScale : scale;
    // A zero scale gets no special treatment: a constant finite column under Range divides 0 by 0
    // and becomes NaN.
    for (int64_t i = 0; i < rows; ++i)
        for (int64_t j = 0; j < cols; ++j) out[i * cols + j] = (xd[i * cols + j] - l[j]) / s[j];

    // The result takes the marker's slot with x's column metadata.
    const bool frameDf = valIsDataframe(x);
    // Read before x is released, since the cell is reused below and its value overwritten.
    const double metaId = x->value;
    valReleaseEx(ws, x, 0);
    valSetMatrix(marker, out, rows, cols);
    if (frameDf) {
        marker->flags |= VF_METADATA;
        marker->value = metaId;
    }
    valSetScalar(x, 0);
    // Two arguments leave three results: the scaled matrix at top - 2, the location at top - 1 and
    // the scale at top. The cells take over both rows, so neither is freed here.
    if (n == 2) {
        valSetMatrix(x, loc, 1, cols);
        valRelease(ws, &stack[top]);
        valSetMatrix(&stack[top], scale, 1, cols);
        return top;
    }
    // Here loc and scale are null, so there is nothing to free; the argument cells are released
    // and left as plain zeros.
    if (n == 3) {
        valRelease(ws, &stack[top - 1]);
        valRelease(ws, &stack[top]);
        valSetScalar(&stack[top - 1], 0);
        valSetScalar(&stack[top], 0);
    } else {
        std::free(loc);
        std::free(scale);
    }
    // This is the marker's index, so the scaled matrix is the only result.
    return top - n;
}
