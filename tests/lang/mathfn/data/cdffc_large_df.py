# References of the upper tail of the F distribution, P(F > x) with n1 and n2 degrees of freedom,
# from mpmath at 60 digits: I_z(n2/2, n1/2) with z = n2 / (n2 + n1 x), by the continued fraction
# of the incomplete beta ratio on the side of the mean where it converges (mpmath's own betainc
# does not converge for parameters in the thousands); one line per point, "x n1 n2 value".
# Degrees of freedom from 2.5 to 1e7 on either side, values down to 1e-140.
# Usage: python3 cdffc_large_df.py > cdffc_large_df.txt
import mpmath as mp

from betafraction import fraction

mp.mp.dps = 60


def upper(x, n1, n2):
    x, n1, n2 = mp.mpf(x), mp.mpf(n1), mp.mpf(n2)
    a, b, z = n2 / 2, n1 / 2, n2 / (n2 + n1 * x)
    if z < (a + 1) / (a + b + 2):
        return fraction(a, b, z)
    return 1 - fraction(b, a, n1 * x / (n2 + n1 * x))


points = [(2.2077, 66.7, 1146.2), (291.1, 4861, 136), (1.05, 1200, 1300), (0.97, 5000, 20000)]
for n1 in (2.5, 7, 66.7, 501, 1146.2, 4861, 1e5, 1e7):
    for n2 in (3, 40, 999, 1146.2, 1e5, 1e7):
        if n1 <= 500 and n2 <= 500:
            continue
        for x in (0.5, 1.02, 1.3, 2.2077, 6.0):
            points.append((x, n1, n2))


def condition(x, n1, n2, v):
    """|d ln P / d ln x|: the relative change of P over a relative change of x."""
    x, n1, n2 = mp.mpf(x), mp.mpf(n1), mp.mpf(n2)
    ln_density = ((n1 / 2) * mp.log(n1 / n2) + (n1 / 2 - 1) * mp.log(x) - ((n1 + n2) / 2) * mp.log1p(n1 * x / n2)
                  - mp.log(mp.beta(n1 / 2, n2 / 2)))
    return x * mp.exp(ln_density) / v


# Points where rounding x and n1 x to doubles alone moves P by more than 5e-13 relatively are left
# out: no double computation could be held to 1e-12 there.
for x, n1, n2 in points:
    v = upper(x, n1, n2)
    if v > 1e-300 and condition(x, n1, n2, v) * 2.2e-16 * 3 < 5e-13:
        print(repr(x), repr(float(n1)), repr(float(n2)), repr(float(v)))
