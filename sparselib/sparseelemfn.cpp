// Element functions of the element-wise engines: arithmetic, comparisons and extrema on two elements.
// Not the walks over sparse operands; these see one pair of elements at a time.
#include "sparselib/sparseelemfn.h"
#include "sparselib/cplxquotient.h"

#include <bit>
#include <cmath>

namespace {

constexpr uint64_t TOP16_NO_SIGN = 0x7fff;  // bits 48-62
constexpr uint64_t NAN_TOP16_FLOOR = 0x7ff0; // above it: exponent all ones and a high fraction bit
constexpr uint64_t MISSING_MASK = 0x7ff8;    // bits 51-62 all ones

inline uint64_t top16(double x) { return (std::bit_cast<uint64_t>(x) >> 48) & TOP16_NO_SIGN; }
inline bool hasNanPattern(double x) { return top16(x) > NAN_TOP16_FLOOR; }
inline bool hasMissingPattern(double x) { return (top16(x) & MISSING_MASK) == MISSING_MASK; }
inline bool samePattern(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Equal as the comparisons see it: NaN equals NaN, +0 equals -0, otherwise identical patterns.
inline bool elemEqual(double a, double b) {
    if (hasNanPattern(a) && hasNanPattern(b)) return true;
    return samePattern(a, b) || (a == 0.0 && b == 0.0);
}
inline bool partEqual(double a, double b) { return samePattern(a, b) || (a == 0.0 && b == 0.0) ||
                                                   (hasNanPattern(a) && hasNanPattern(b)); }
inline bool complexEqual(double a, double b, double c, double d) {
    if (hasNanPattern(a) && hasNanPattern(c)) return true; // imaginary parts are then not looked at
    return (samePattern(a, c) || (a == 0.0 && c == 0.0)) && partEqual(b, d);
}

inline double truth(bool t) { return t ? 1.0 : 0.0; }

// The complex extremum: the operand of the larger (Max) or smaller modulus, the left one on a tie.
template <bool Max>
int complexExtremum(double a, double b, double c, double d, double* re, double* im) {
    double m1 = std::sqrt(a * a + b * b); // unscaled on purpose: the rule is defined on these moduli
    double m2 = std::sqrt(c * c + d * d);
    double m;
    if (hasMissingPattern(m1)) m = m2;
    else if (hasMissingPattern(m2)) m = m1;
    else if (Max) m = m1 > m2 ? m1 : m2;
    else m = m1 < m2 ? m1 : m2;
    if (m == m1) {
        *re = a, *im = b;
    } else {
        *re = c, *im = d;
    }
    return 0;
}

} // namespace

double sparseElemAdd(double a, double b) { return a + b; }
double sparseElemSub(double a, double b) { return a - b; }
double sparseElemMul(double a, double b) { return a * b; }
double sparseElemDiv(double a, double b) { return a / b; }
double sparseElemEq(double a, double b) { return truth(elemEqual(a, b)); }
double sparseElemNe(double a, double b) { return truth(!elemEqual(a, b)); }
double sparseElemGt(double a, double b) { return truth(a > b); }
double sparseElemGe(double a, double b) { return truth((hasNanPattern(a) && hasNanPattern(b)) || a >= b); }
double sparseElemLt(double a, double b) {
    if (hasMissingPattern(a) || hasMissingPattern(b)) return 0.0;
    return truth(a < b);
}
double sparseElemLe(double a, double b) {
    if (hasMissingPattern(a)) return truth(hasMissingPattern(b));
    if (hasMissingPattern(b)) return 0.0;
    return truth(a <= b);
}
double sparseElemMax(double a, double b) {
    if (hasMissingPattern(a)) return b;
    if (hasMissingPattern(b)) return a;
    return a > b ? a : b;
}
double sparseElemMin(double a, double b) {
    if (hasMissingPattern(a)) return b;
    if (hasMissingPattern(b)) return a;
    return a < b ? a : b;
}

int sparseElemAddComplex(double a, double b, double c, double d, double* re, double* im) {
    *re = a + c, *im = b + d;
    return 0;
}
int sparseElemSubComplex(double a, double b, double c, double d, double* re, double* im) {
    *re = a - c, *im = b - d;
    return 0;
}
int sparseElemMulComplex(double a, double b, double c, double d, double* re, double* im) {
    *re = a * c - b * d, *im = b * c + a * d;
    return 0;
}
int sparseElemDivComplex(double a, double b, double c, double d, double* re, double* im) {
    cplxQuotientScaled(a, b, c, d, re, im);
    return 0;
}
int sparseElemEqComplex(double a, double b, double c, double d, double* re, double*) {
    *re = truth(complexEqual(a, b, c, d));
    return 0;
}
int sparseElemNeComplex(double a, double b, double c, double d, double* re, double*) {
    *re = truth(!complexEqual(a, b, c, d));
    return 0;
}
int sparseElemGtComplex(double a, double, double c, double, double* re, double*) {
    *re = sparseElemGt(a, c);
    return 0;
}
int sparseElemGeComplex(double a, double, double c, double, double* re, double*) {
    *re = sparseElemGe(a, c);
    return 0;
}
int sparseElemLtComplex(double a, double, double c, double, double* re, double*) {
    *re = sparseElemLt(a, c);
    return 0;
}
int sparseElemLeComplex(double a, double, double c, double, double* re, double*) {
    *re = sparseElemLe(a, c);
    return 0;
}
int sparseElemMaxComplex(double a, double b, double c, double d, double* re, double* im) {
    return complexExtremum<true>(a, b, c, d, re, im);
}
int sparseElemMinComplex(double a, double b, double c, double d, double* re, double* im) {
    return complexExtremum<false>(a, b, c, d, re, im);
}
