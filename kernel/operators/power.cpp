// The power operators .^ and ^ (both element by element): real N-d bases, and the broadcast
// element-wise path with the principal complex power. Not a matrix power: there is none.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/stackwhack.h"
#include "values/valuecell.h"
#include "values/valuekinds.h"
#include "state/execstate.h"
#include "operators/broadcast.h"
#include "operators/elementwise.h"
#include "operators/stackops.h"

namespace {

// Principal value of z^w with the rules for infinite and NaN parts and a zero base.
void cpow(double a, double b, double c, double d, double* re, double* im) {
    if (std::isinf(a) || std::isnan(a)) {
        *re = a, *im = b;
        return;
    }
    if (std::isinf(c) || std::isnan(c)) {
        *re = c, *im = 0.0;
        return;
    }
    if (a == 0.0 && b == 0.0) {
        *re = 0.0, *im = 0.0;
        return;
    }
    // ln|z|: the plain sum of squares where it is a normal double, else hypot's (|z| beyond 1e154
    // or below 1e-154 leaves the squares).
    const double squares = a * a + b * b;
    const double m = std::log(std::isfinite(squares) && squares >= DBL_MIN ? std::sqrt(squares) : std::hypot(a, b));
    const double t = std::atan2(b, a);
    const double mag = std::exp(c * m - d * t);
    const double ang = d * m + c * t;
    *re = mag * std::cos(ang);
    *im = mag * std::sin(ang);
}

int32_t arrayPower(Workspace* ws, ValueCell* L, ValueCell* R) {
    double e;
    const bool realExp = valType(R) == VT_SCALAR || !valIsComplex(R);
    if (!realExp || (valType(R) != VT_SCALAR && valType(R) != VT_MAT && valType(R) != VT_ARRAY) ||
        valGetSingleDouble(R, &e) != 0)
        return ERR_INCORRECT_INPUT_SECOND_INPUT;
    const uint64_t dims = uint64_t(L->rows), n = L->size - dims;
    double* out = static_cast<double*>(L->data);
    if (!valOwnsBlock(L)) {
        out = static_cast<double*>(valBlockAlloc((L->size ? L->size : 1) * sizeof(double)));
        if (!out) return ERR_NOMEM;
        memcpy(out, L->data, dims * sizeof(double));
    }
    const double* src = static_cast<const double*>(L->data);
    for (uint64_t k = dims; k < dims + n; ++k) out[k] = std::pow(src[k], e);
    L->data = out;
    L->flags &= ~VF_OWNERSHIP;
    valRelease(ws, R);
    return 0;
}

// An operand of the element-wise power: its elements and shape.
struct Base {
    const double* re;
    const double* im;
    int64_t rows, cols;
};

int32_t operand(ValueCell* c, Base* b) {
    switch (valType(c)) {
    case VT_SCALAR:
        *b = {&c->value, nullptr, 1, 1};
        return 0;
    case VT_STRING:
        if (valStringToCharElement(c)) return ERR_NOMEM;
        [[fallthrough]];
    case VT_MAT: {
        const double* d = static_cast<const double*>(c->data);
        *b = {d, valIsComplex(c) ? d + c->rows * c->cols : nullptr, c->rows, c->cols};
        return 0;
    }
    default:
        return ERR_ARG_TYPE;
    }
}

// A temporary operand with the result's shape and length takes the result: each element is read
// before its position is written. A named variable's block is borrowed, never written here.
bool takesResult(const ValueCell* c, int64_t rows, int64_t cols, uint64_t words) {
    return valType(c) == VT_MAT && valOwnsBlock(c) && !(c->flags & VF_REFERENCE) && c->data && c->rows == rows &&
           c->cols == cols && c->size == words;
}

// The operand's release once the result is in place: a block that holds the result stays.
void releaseOperand(Workspace* ws, ValueCell* c, const double* out) {
    if (c->data != out) {
        valRelease(ws, c);
        return;
    }
    valDetachMetadata(ws, c);
    c->data = nullptr;
    c->flags |= VF_OWNERSHIP;
}

} // namespace

int32_t powerElementwise(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    ValueCell* L = &stack[top - 1];
    ValueCell* R = &stack[top];
    if (valType(L) == VT_SCALAR && valType(R) == VT_SCALAR) {
        L->value = std::pow(L->value, R->value);
        return top - 1;
    }
    if (valType(L) != VT_SCALAR && (L->flags & VF_REFERENCE))
        return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    Base a, b;
    if (int32_t err = operand(L, &a)) return StackWhackError(ws, stack, freed, top, err);
    if (int32_t err = operand(R, &b)) return StackWhackError(ws, stack, freed, top, err);
    int64_t adj1, step1, adj2, step2;
    int64_t outer = a.rows > b.rows ? a.rows : b.rows, inner = a.cols > b.cols ? a.cols : b.cols;
    const int64_t rows = outer, cols = inner;
    if (exeBroadcastStrides(ws, exec, a.rows, a.cols, b.rows, b.cols, &adj1, &step1, &adj2, &step2, &outer, &inner))
        return StackWhackError(ws, stack, freed, top, 0);
    const bool complex = a.im || b.im;
    const uint64_t n = uint64_t(rows) * uint64_t(cols);
    if (!complex && n == 1) {
        const double v = std::pow(a.re[0], b.re[0]);
        valRelease(ws, L);
        valRelease(ws, R);
        valSetScalar(L, v);
        return top - 1;
    }
    const uint64_t words = (complex ? 2 : 1) * n;
    double* out = nullptr;
    if (n > 0) {
        if (takesResult(L, rows, cols, words)) out = static_cast<double*>(L->data);
        else if (takesResult(R, rows, cols, words)) out = static_cast<double*>(R->data);
    }
    if (!out) {
        out = static_cast<double*>(valBlockAlloc((words + 1) * sizeof(double)));
        if (!out) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
    }
    int64_t p1 = 0, p2 = 0;
    uint64_t o = 0;
    for (int64_t i = 0; i < outer; ++i, p1 += adj1, p2 += adj2)
        for (int64_t j = 0; j < inner; ++j, p1 += step1, p2 += step2, ++o) {
            if (!complex) {
                out[o] = std::pow(a.re[p1], b.re[p2]);
            } else {
                cpow(a.re[p1], a.im ? a.im[p1] : 0.0, b.re[p2], b.im ? b.im[p2] : 0.0, &out[o], &out[o + n]);
            }
        }
    releaseOperand(ws, L, out);
    releaseOperand(ws, R, out);
    L->flags = VT_MAT | (complex ? VF_COMPLEX : 0);
    L->data = out;
    L->size = words;
    L->rows = rows;
    L->cols = cols;
    return top - 1;
}

int32_t op_power(Workspace* ws, ExecState* exec, ValueCell* stack, FreedBlockSet** freed, int32_t top) {
    if (!opHasOperands(exec, top, 2)) return StackWhackError(ws, stack, freed, top, ERR_MISSING_ARGS);
    ValueCell* L = &stack[top - 1];
    if (valType(L) == VT_ARRAY && !valIsComplex(L)) {
        if (int32_t err = arrayPower(ws, L, &stack[top])) return StackWhackError(ws, stack, freed, top, err);
        return top - 1;
    }
    return powerElementwise(ws, exec, stack, freed, top);
}
