// The scaled complex quotient of the element-wise division, dense and sparse alike (Baudin and
// Smith's robust form of Smith's method). Not the unscaled quotients of the LINPACK-type kernels.
#pragma once

#include <cfloat>
#include <cmath>

namespace cplxquotient_detail {

// One part of the quotient with r = d/c and den = c + d r; r or b r underflowing to 0 is
// taken the long way round, so a tiny ratio does not drop the other term.
inline double part(double a, double b, double c, double d, double r, double den) {
    if (r != 0) {
        const double br = b * r;
        return br != 0 ? (a + br) / den : a / den + (b / den) * r;
    }
    return (a + d * (b / c)) / den;
}

} // namespace cplxquotient_detail

// (a + bi) / (c + di) in *re, *im. Operands near the ends of the double range are scaled by
// powers of two first, so a quotient that is itself a double comes out as one. A zero divisor
// gives NaN in both parts (0/0), a real divisor c gives a/c and b/c.
inline void cplxQuotientScaled(double a, double b, double c, double d, double* re, double* im) {
    if (d == 0) {
        const double den = c == 0 ? c * c : c; // a zero divisor is 0/0 in both parts
        *re = (c == 0 ? c * a : a) / den;
        *im = (c == 0 ? c * b : b) / den;
        return;
    }
    constexpr double kHalfMax = DBL_MAX / 2;
    constexpr double kTiny = DBL_MIN * 2 / DBL_EPSILON;   // below: scale up before the ratios
    constexpr double kUp = 2 / (DBL_EPSILON * DBL_EPSILON); // a power of two, so scaling is exact
    const double ab = std::fmax(std::fabs(a), std::fabs(b));
    const double cd = std::fmax(std::fabs(c), std::fabs(d));
    double s = 1;
    if (ab >= kHalfMax) a /= 2, b /= 2, s *= 2;
    if (cd >= kHalfMax) c /= 2, d /= 2, s /= 2;
    if (ab <= kTiny) a *= kUp, b *= kUp, s /= kUp;
    if (cd <= kTiny) c *= kUp, d *= kUp, s *= kUp;
    using cplxquotient_detail::part;
    if (std::fabs(d) <= std::fabs(c)) {
        const double r = d / c, den = c + d * r;
        *re = s * part(a, b, c, d, r, den);
        *im = s * part(b, -a, c, d, r, den);
    } else {
        const double r = c / d, den = d + c * r;
        *re = s * part(b, a, d, c, r, den);
        *im = -s * part(a, -b, d, c, r, den);
    }
}
