// Elementary functions with complex results: exp, ln, log, sqrt, sin, cos, tan, asin, acos, atan.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include <immintrin.h>

#include "values/blockalloc.h"
#include "base/errortable.h"
#include "core/opcodes.h"
#include "core/stackwhack.h"
#include "values/dfmeta.h"
#include "mathfn/ewframe.h"
#include "mathfn/mfhandlers.h"
#include "numeric/special/vml.h"
#include "state/workspace.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double LN10 = std::numbers::ln10;
constexpr int64_t VML_THRESHOLD = 35; // real blocks this long go through the vector functions
// |z| within this band takes ln |z| through log1p
constexpr double LN_NEAR_ONE_LOW = 0.5;
constexpr double LN_NEAR_ONE_HIGH = 2.0;
// square roots of parts beyond these bounds are taken of scaled parts: |z| would overflow, or the
// quotient of the smaller part lose its digits to underflow
constexpr double SQRT_SCALE_HIGH = 0x1p1020;
constexpr double SQRT_SCALE_LOW = 0x1p-1020;
constexpr int32_t SQRT_SCALE_UP = 500; // parts scaled by 2^1000 below the low bound

using RealFn = double (*)(double);
using BlockFn = void (*)(int64_t, const double*, double*);
// Complex element (a, b) to (*re, *im).
using CplxFn = void (*)(double a, double b, double* re, double* im);
// Real element outside the real domain to a complex value.
using OutsideFn = bool (*)(double x);

struct ElemSpec {
    RealFn real;
    CplxFn cplx;
    OutsideFn outside;   // real elements outside the real domain (`never`: none)
    OutsideFn inComplex; // once the result is complex: the elements that take outsideValue
    CplxFn outsideValue; // complex value of an element outside the domain (imaginary input 0)
    BlockFn block;       // vector form for real blocks of VML_THRESHOLD or more; null: none
    bool blockOnArrays;  // the vector form serves N-d arrays too
    bool needsSetting;   // negative arguments need complex_numbers on (else 104)
    bool detachAlways;   // metadata detached from a matrix even when the result stays real
    int32_t refused;     // error for kinds not accepted
};

// exp of a larger argument overflows although a factor below 1 may bring the product back
constexpr double EXP_OVERFLOW_ARG = 709.0;
// beyond |Im z| of this tan z is +-i within rounding: the correction is of the order e^-44
constexpr double TAN_FLAT_IMAG = 22.0;

// ---- complex kernels ----
// A real argument has the real exponential (no infinity times a zero sine); beyond the overflow
// bound e^a is applied as two halves, so that a factor below 1 keeps a product that is a double.
void cExp(double a, double b, double* re, double* im) {
    if (b == 0) {
        *re = std::exp(a);
        *im = b;
        return;
    }
    if (!(a > EXP_OVERFLOW_ARG)) {
        const double e = std::exp(a);
        *re = e * std::cos(b);
        *im = e * std::sin(b);
        return;
    }
    const double h = std::exp(a / 2);
    *re = (h * std::cos(b)) * h;
    *im = (h * std::sin(b)) * h;
}
// s cosh t and s sinh t without an overflowing intermediate: beyond the bound the hyperbolic
// function is e^|t| / 2 applied as two halves; a zero factor stays zero (no zero times infinity).
double mulCosh(double s, double t) {
    const double u = std::fabs(t);
    if (!(u >= EXP_OVERFLOW_ARG)) return s * std::cosh(t);
    if (s == 0) return s;
    const double h = std::exp(u / 2);
    return (s * 0.5 * h) * h;
}
double mulSinh(double s, double t) {
    const double u = std::fabs(t);
    if (!(u >= EXP_OVERFLOW_ARG)) return s * std::sinh(t);
    const double sign = t < 0 ? -1.0 : 1.0;
    if (s == 0) return s * sign;
    const double h = std::exp(u / 2);
    return sign * ((s * 0.5 * h) * h);
}
// |z|^2 - 1 for |z| near 1: the squares split into their rounded values and exact errors, which
// cancel exactly where the result is small.
double normSquaredMinusOne(double a, double b) {
    const double x = std::fmax(std::fabs(a), std::fabs(b)), y = std::fmin(std::fabs(a), std::fabs(b));
    const double xx = x * x, yy = y * y;
    return ((xx - 1) + yy) + (std::fma(x, x, -xx) + std::fma(y, y, -yy));
}

// ln |z| by hypot, which neither overflows nor underflows; near |z| = 1 by log1p, which keeps the
// digits that log of a number near 1 loses.
void cLn(double a, double b, double* re, double* im) {
    const double h = std::hypot(a, b);
    *re = h > LN_NEAR_ONE_LOW && h < LN_NEAR_ONE_HIGH ? std::log1p(normSquaredMinusOne(a, b)) / 2 : std::log(h);
    *im = std::atan2(b, a);
}
void cLog(double a, double b, double* re, double* im) {
    cLn(a, b, re, im);
    *re /= LN10;
    *im /= LN10;
}
// The half-angle form: the larger part from sqrt((|a| + |z|) / 2), the smaller by division, so
// neither part cancels; a scale by an even power of two keeps |z| within the doubles.
void cSqrt(double a, double b, double* re, double* im) {
    const double big = std::fmax(std::fabs(a), std::fabs(b));
    if (big == 0) {
        *re = 0.0;
        *im = b < 0 ? -0.0 : 0.0;
        return;
    }
    int32_t e = 0; // a and b scaled by 2^(2e), the root by 2^e
    if (big > SQRT_SCALE_HIGH) e = -2;
    else if (big < SQRT_SCALE_LOW) e = SQRT_SCALE_UP;
    const double as = std::ldexp(a, 2 * e), bs = std::ldexp(b, 2 * e);
    const double t = std::sqrt((std::fabs(as) + std::hypot(as, bs)) / 2);
    double r, i;
    if (as >= 0) {
        r = t;
        i = bs / (2 * t);
    } else {
        r = std::fabs(bs) / (2 * t);
        i = bs < 0 ? -t : t;
    }
    *re = std::ldexp(r, -e);
    *im = std::ldexp(i, -e);
}
// sin z = sin a cosh b + i cos a sinh b: sinh keeps a small b's digits, which e^b - e^-b loses.
void cSin(double a, double b, double* re, double* im) {
    *re = mulCosh(std::sin(a), b);
    *im = mulSinh(std::cos(a), b);
}
void cCos(double a, double b, double* re, double* im) {
    *re = mulCosh(std::cos(a), b);
    *im = mulSinh(-std::sin(a), b);
}
// Kahan's form: with t = tan a, s = sinh b and beta = 1 + t^2, tan z = (t + i beta cosh(b) s) /
// (1 + beta s^2), which neither cancels nor overflows; for a large |b| the imaginary part is +-1 and
// the real part 4 sin a cos a e^-2|b|.
void cTan(double a, double b, double* re, double* im) {
    if (std::fabs(b) > TAN_FLAT_IMAG) {
        *re = 4 * std::sin(a) * std::cos(a) * std::exp(-2 * std::fabs(b));
        *im = std::copysign(1.0, b);
        return;
    }
    const double t = std::tan(a), s = std::sinh(b);
    const double beta = 1 + t * t, d = 1 + beta * s * s;
    *re = t / d;
    *im = beta * std::cosh(b) * s / d;
}
// atan z = (atan2(2a, 1 - |z|^2) + i ln(1 + 4b / (a^2 + (1 - b)^2)) / 2) / 2, with the quotient
// scaled by max(|a|, |1 - b|) so that it neither overflows nor underflows; where 1 plus the
// quotient cancels (near -i) or overflows, the logarithm is ln |z + i| - ln |z - i| by hypot; at
// z = +-i the imaginary part is the infinity of that sign.
void cAtan(double a, double b, double* re, double* im) {
    *re = std::atan2(a, ((1 - b) * (1 + b) - a * a) / 2) / 2;
    const double m = std::fmax(std::fabs(a), std::fabs(1 - b));
    if (m == 0) {
        *im = std::copysign(INFINITY, b);
        return;
    }
    const double ar = a / m, br = (1 - b) / m, q = ar * ar + br * br;
    const double t = 4 * (b / m) / m / q;
    *im = std::isfinite(t) && t > -0.5 ? std::log1p(t) / 4
                                        : (std::log(std::hypot(a, 1 + b)) - std::log(std::hypot(a, 1 - b))) / 2;
}

// Missing part for the arcsine: upper 16 bits without the sign equal 0x7ff8.
bool asinMissing(double x) { return ((dblHighWord(x) >> 16) & 0x7fffu) == 0x7ff8u; }

// The arcsine and arccosine of x + i y for x, y >= 0 after Hull, Fairgrieve and Tang (1997): the real
// parts of both (the arccosine's near 0 is not pi/2 minus the arcsine's near pi/2) and the common
// imaginary part. r and s by hypot, so that y^2 cannot underflow next to (x -+ 1)^2.
struct AsinParts {
    double asinRe, acosRe, im;
};

AsinParts asinParts(double x, double y) {
    constexpr double B_CROSS = 0.6417, A_CROSS = 1.5;
    constexpr double EPS = 2.220446049250313e-16, TINY_Y = 5.966672584960166e-154, LN2 = 0.6931471805599453;
    AsinParts p;
    const double r = std::hypot(x + 1, y), s = std::hypot(x - 1, y);
    const double A = (r + s) / 2, B = x / A;
    if (B <= B_CROSS) {
        p.asinRe = std::asin(B);
        p.acosRe = std::acos(B);
    } else if (x <= 1) {
        const double d = std::sqrt((A + x) / 2 * (y * y / (r + (x + 1)) + (s + (1 - x))));
        p.asinRe = std::atan(x / d);
        p.acosRe = std::atan(d / x);
    } else {
        const double d = y * std::sqrt(((A + x) / (r + (x + 1)) + (A + x) / (s + (x - 1))) / 2);
        p.asinRe = std::atan(x / d);
        p.acosRe = std::atan(d / x);
    }
    if (x < 1 && y < EPS * (1 - x)) {
        p.im = y / std::sqrt((1 - x) * (1 + x)); // y^2 would underflow; the next term is below rounding
    } else if (A <= A_CROSS) {
        const double am1 = x < 1 ? (y * y / (r + (x + 1)) + y * y / (s + (1 - x))) / 2
                                 : (y * y / (r + (x + 1)) + (s + (x - 1))) / 2;
        p.im = std::log1p(am1 + std::sqrt(am1 * (A + 1)));
    } else {
        p.im = std::log(A + std::sqrt(A * A - 1));
    }
    if (std::isfinite(p.asinRe) && std::isfinite(p.acosRe) && std::isfinite(p.im)) return p;
    if (y < EPS * std::fabs(x - 1) || y < TINY_Y) {
        // On the real axis (or nearly): the real functions, or the branch beyond 1.
        if (x <= 1) {
            p.asinRe = std::asin(x);
            p.acosRe = std::acos(x);
            p.im = y / std::sqrt((1 + x) * (1 - x));
        } else {
            p.asinRe = PI / 2;
            p.acosRe = y / std::sqrt((x - 1) * (x + 1));
            p.im = std::log(x) + LN2 + std::log1p(-1 / (x * x) / 4 + std::sqrt(1 - 1 / (x * x)) - 1);
        }
    } else if (x < EPS * y) {
        // On the imaginary axis: asinh of y.
        p.asinRe = x / y;
        p.acosRe = PI / 2 - x / y;
        p.im = std::log(y) + LN2;
    } else {
        // Far from the origin: -i ln(2iz).
        p.asinRe = std::atan2(x, y);
        p.acosRe = std::atan2(y, x);
        const double big = x > y ? x : y, small = x > y ? y : x;
        p.im = std::log(big) + LN2 + std::log1p((small / big) * (small / big)) / 2;
    }
    return p;
}

void cAsin(double a, double b, double* re, double* im) {
    if (asinMissing(a) || asinMissing(b)) {
        *re = *im = missingValue();
        return;
    }
    const AsinParts p = asinParts(std::fabs(a), std::fabs(b));
    *re = std::copysign(p.asinRe, a);
    *im = std::copysign(p.im, b);
}
void cAcos(double a, double b, double* re, double* im) {
    if (asinMissing(a) || asinMissing(b)) {
        *re = *im = missingValue();
        return;
    }
    const AsinParts p = asinParts(std::fabs(a), std::fabs(b));
    *re = std::signbit(a) ? PI - p.acosRe : p.acosRe;
    *im = -std::copysign(p.im, b);
}

// ---- real elements outside the domain ----
bool outsideLog(double x) { return std::signbit(x) && !std::isnan(x); }
bool outsideSqrt(double x) { return x < 0.0; } // sign set, not -0, not NaN
bool outsideUnit(double x) { return std::fabs(x) > 1.0; }
bool signSet(double x) { return std::signbit(x); }
bool never(double) { return false; }

void oLn(double x, double, double* re, double* im) {
    *re = std::log(std::fabs(x));
    *im = PI;
}
void oLog(double x, double, double* re, double* im) {
    *re = std::log10(std::fabs(x));
    *im = PI / LN10;
}
void oSqrt(double x, double, double* re, double* im) {
    *re = 0.0;
    *im = std::sqrt(std::fabs(x));
}
// Beyond 1 in either direction: the imaginary part -ln|x + sqrt(x^2 - 1)| is -sign(x) acosh|x|,
// taken so (below -1 the sum cancels, and x^2 overflows from 1.34e154).
double outsideUnitImag(double x) { return -std::copysign(std::acosh(std::fabs(x)), x); }
void oAsin(double x, double, double* re, double* im) {
    *re = std::copysign(PI / 2, x);
    *im = outsideUnitImag(x);
}
void oAcos(double x, double, double* re, double* im) {
    *re = x < 0 ? PI : 0.0;
    *im = outsideUnitImag(x);
}

double rExp(double x) { return std::exp(x); }
double rLn(double x) { return std::log(x); }
double rLog(double x) { return std::log10(x); }
double rSqrt(double x) { return std::isnan(x) ? x : std::sqrt(x); }
// Square roots of a[0..n) into y (which may be a) up to the first negative element; its index, or
// n when there is none. Four lanes at a time where the processor has them; the lanes give the
// scalar sqrt's values.
__attribute__((target("avx"))) uint64_t sqrtUntilNegativeAvx(uint64_t n, const double* a, double* y) {
    const __m256d zero = _mm256_setzero_pd();
    uint64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_loadu_pd(a + i);
        if (_mm256_movemask_pd(_mm256_cmp_pd(v, zero, _CMP_LT_OQ))) break;
        _mm256_storeu_pd(y + i, _mm256_sqrt_pd(v));
    }
    for (; i < n; ++i) {
        if (a[i] < 0.0) return i;
        y[i] = std::sqrt(a[i]);
    }
    return n;
}

const bool haveAvx = __builtin_cpu_supports("avx");

uint64_t sqrtUntilNegative(uint64_t n, const double* a, double* y) {
    if (haveAvx) return sqrtUntilNegativeAvx(n, a, y);
    for (uint64_t i = 0; i < n; ++i) {
        if (a[i] < 0.0) return i;
        y[i] = std::sqrt(a[i]);
    }
    return n;
}

double rSin(double x) { return std::sin(x); }
double rCos(double x) { return std::cos(x); }
double rTan(double x) { return std::tan(x); }
double rAsin(double x) { return std::asin(x); }
double rAcos(double x) { return std::acos(x); }
double rAtan(double x) { return std::atan(x); }

// A real element's value when the result is complex: ln and log put every sign-bit element on the
// negative axis (-0 included), the others use the outside test.
void complexOfReal(const ElemSpec& s, double x, double* re, double* im) {
    if (s.inComplex(x)) {
        s.outsideValue(x, 0.0, re, im);
    } else {
        *re = s.real(x);
        *im = 0.0;
    }
}

int32_t applyReal(const ElemSpec& s, ValueCell* c, const EwElements& e, bool isArray) {
    double* block = ewUnaryTarget(c);
    if (!block) return ERR_NOMEM;
    double* dst = block + e.orders;
    if (s.block && int64_t(e.count) >= VML_THRESHOLD && (!isArray || s.blockOnArrays))
        s.block(int64_t(e.count), e.re, dst);
    else
        for (uint64_t k = 0; k < e.count; ++k) dst[k] = s.real(e.re[k]);
    ewCommitBlock(c, block);
    return 0;
}

int32_t applyComplex(const ElemSpec& s, ValueCell* c, const EwElements& e) {
    double* block = ewUnaryTarget(c);
    if (!block) return ERR_NOMEM;
    double* re = block + e.orders;
    double* im = re + e.count;
    const double* sim = e.im();
    for (uint64_t k = 0; k < e.count; ++k) s.cplx(e.re[k], sim[k], re + k, im + k);
    ewCommitBlock(c, block);
    return 0;
}

// Real data with an element outside the domain: a complex block of the same orders.
// The elements before `start` are results already in done[] (real, imaginary part 0).
int32_t toComplex(Workspace* ws, const ElemSpec& s, ValueCell* c, const EwElements& e, const double* done = nullptr,
                  uint64_t start = 0) {
    const uint64_t words = e.orders + 2 * e.count;
    auto* block = static_cast<double*>(valBlockAlloc(size_t(words ? words : 1) * sizeof(double)));
    if (!block) return ERR_NOMEM;
    if (e.orders) std::memcpy(block, c->data, size_t(e.orders) * sizeof(double));
    double* re = block + e.orders;
    double* im = re + e.count;
    for (uint64_t k = 0; k < start; ++k) {
        re[k] = done[k];
        im[k] = 0.0;
    }
    for (uint64_t k = start; k < e.count; ++k) complexOfReal(s, e.re[k], re + k, im + k);
    if (valType(c) == VT_MAT) dfDetachMetainfo(ws, c);
    ewDropOldData(c, block);
    c->data = block;
    c->size = words;
    c->flags = (c->flags & ~VF_EMPTY) | VF_COMPLEX;
    return 0;
}

// Real square roots stored while the block is scanned; from the first negative element on the result is complex (or error 104 when that is not allowed).
int32_t sqrtReal(Workspace* ws, const ElemSpec& s, ValueCell* c, const EwElements& e, bool allowed) {
    double* block = ewUnaryTarget(c);
    if (!block) return ERR_NOMEM;
    double* dst = block + e.orders;
    const uint64_t first = sqrtUntilNegative(e.count, e.re, dst);
    const bool fresh = block != c->data;
    if (first == e.count) {
        ewCommitBlock(c, block);
        return 0;
    }
    int32_t err = allowed ? toComplex(ws, s, c, e, dst, first) : ERR_ARGUMENT_MUST_POSITIVE;
    if (fresh) std::free(block);
    return err;
}

// A template on the table entry, so that the scan's domain test is inlined.
template <const ElemSpec* S>
int32_t elementary(Workspace* ws, ExecState* st, ValueCell* stack, FreedBlockSet** freed, CallFrame* frame,
                   int32_t top) {
    const ElemSpec& s = *S;
    ValueCell* c = nullptr;
    if (int32_t err = ewUnaryOperand(frame, stack, top, s.refused, &c))
        return StackWhackError(ws, stack, freed, top, err);
    const bool allowed = !s.needsSetting || ws->complexNumbers;
    if (valType(c) == VT_SCALAR) {
        const double x = c->value;
        if (!s.outside(x)) {
            c->value = s.real(x);
            return top;
        }
        if (!allowed) return StackWhackError(ws, stack, freed, top, ERR_ARGUMENT_MUST_POSITIVE);
        auto* block = static_cast<double*>(valBlockAlloc(2 * sizeof(double)));
        if (!block) return StackWhackError(ws, stack, freed, top, ERR_NOMEM);
        s.outsideValue(x, 0.0, block, block + 1);
        c->data = block;
        c->rows = 1;
        c->cols = 1;
        c->size = 2;
        c->flags = VT_MAT | VF_COMPLEX;
        return top;
    }
    if (valIsEmpty(c)) return top;
    EwElements e;
    if (ewElementsOf(c, &e)) return StackWhackError(ws, stack, freed, top, s.refused);
    const bool isArray = valType(c) == VT_ARRAY;
    if (s.detachAlways && !isArray) dfDetachMetainfo(ws, c);
    int32_t err = 0;
    if (e.complex) {
        err = applyComplex(s, c, e);
    } else if (s.real == rSqrt) {
        err = sqrtReal(ws, s, c, e, allowed);
    } else {
        bool found = false;
        for (uint64_t k = 0; k < e.count && !found; ++k) found = s.outside(e.re[k]);
        if (!found)
            err = applyReal(s, c, e, isArray);
        else if (!allowed)
            err = ERR_ARGUMENT_MUST_POSITIVE;
        else
            err = toComplex(ws, s, c, e);
    }
    if (err) return StackWhackError(ws, stack, freed, top, err);
    return top;
}

constexpr ElemSpec specExp{rExp, cExp, never, never, nullptr, vdExp, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specLn{rLn, cLn, outsideLog, signSet, oLn, vdLn, true, true, false, ERR_ARG_TYPE};
constexpr ElemSpec specLog{rLog, cLog, outsideLog, signSet, oLog, vdLog10, true, true, false, ERR_ARG_TYPE};
constexpr ElemSpec specSqrt{rSqrt, cSqrt, outsideSqrt, signSet, oSqrt, nullptr, false, true, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specSin{rSin, cSin, never, never, nullptr, nullptr, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specCos{rCos, cCos, never, never, nullptr, nullptr, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specTan{rTan, cTan, never, never, nullptr, nullptr, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specAsin{rAsin, cAsin, outsideUnit, outsideUnit, oAsin, nullptr, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specAcos{rAcos, cAcos, outsideUnit, outsideUnit, oAcos, nullptr, false, false, false, ERR_TYPE_MISMATCH};
constexpr ElemSpec specAtan{rAtan, cAtan, never, never, nullptr, nullptr, false, false, true, ERR_TYPE_MISMATCH};

template <const ElemSpec* S>
MAT_BUILTIN(ewElementary) {
    return elementary<S>(ws, st, stack, freed, frame, top);
}

} // namespace

void mfRegisterElementary() {
    vmRegisterHandler(OPC_EXP, matEntry<ewElementary<&specExp>>);
    vmRegisterHandler(OPC_LN, matEntry<ewElementary<&specLn>>);
    vmRegisterHandler(OPC_LOG, matEntry<ewElementary<&specLog>>);
    vmRegisterHandler(OPC_SQRT, matEntry<ewElementary<&specSqrt>>);
    vmRegisterHandler(OPC_SIN, matEntry<ewElementary<&specSin>>);
    vmRegisterHandler(OPC_COS, matEntry<ewElementary<&specCos>>);
    vmRegisterHandler(OPC_TAN, matEntry<ewElementary<&specTan>>);
    vmRegisterHandler(OPC_ARCSIN, matEntry<ewElementary<&specAsin>>);
    vmRegisterHandler(OPC_ARCCOS, matEntry<ewElementary<&specAcos>>);
    vmRegisterHandler(OPC_ATAN, matEntry<ewElementary<&specAtan>>);
}
