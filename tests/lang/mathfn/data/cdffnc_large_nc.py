# References of the non-central F distribution function for large non-centralities, from mpmath
# at 80 digits: P(F <= f) = sum over j of Poisson(j; d^2 / 2) I_z(n1/2 + j, n2/2), z = n1 f /
# (n1 f + n2), with j within 60 standard deviations of the Poisson mean (the mass left out is
# below e^-1800), the ratios by one continued fraction at the top and the downward recurrence
# I_z(a, b) = I_z(a + 1, b) + z^a (1 - z)^b Gamma(a + b) / (Gamma(a + 1) Gamma(b)), all terms
# positive. One line per point, "f n1 n2 d value"; d is the argument of cdffnc (d^2 = lambda).
# Usage: python3 cdffnc_large_nc.py > cdffnc_large_nc.txt
import mpmath as mp

from betafraction import fraction

mp.mp.dps = 80


def ratio(a, b, x):
    if x < (a + 1) / (a + b + 2):
        return fraction(a, b, x)
    return 1 - fraction(b, a, 1 - x)


def cdf(f, n1, n2, d):
    f, n1, n2, d = mp.mpf(f), mp.mpf(n1), mp.mpf(n2), mp.mpf(d)
    xi = d * d / 2
    z = n1 * f / (n1 * f + n2)
    b = n2 / 2
    spread = 60 * mp.sqrt(xi) + 60
    lo, hi = int(max(0, mp.floor(xi - spread))), int(mp.ceil(xi + spread))
    a = n1 / 2 + hi
    beta = ratio(a, b, z)
    lnz, lny = mp.log(z), mp.log1p(-z)
    total = mp.mpf(0)
    for j in range(hi, lo - 1, -1):
        a = n1 / 2 + j
        if j < hi:  # I(a) from I(a + 1)
            beta += mp.exp(mp.loggamma(a + b) - mp.loggamma(a + 1) - mp.loggamma(b) + a * lnz + b * lny)
        total += mp.exp(j * mp.log(xi) - xi - mp.loggamma(j + 1)) * beta
    return total


for n1, n2 in ((3, 4), (10, 50), (2.5, 1000)):
    for d in (30.0, 100.0, 300.0, 1000.0):
        lam = d * d
        mean = (n1 + lam) / n1 * (n2 / (n2 - 2))
        for k in (0.3, 0.8, 1.0, 1.25, 3.0):
            f = float(mp.nstr(mean * k, 8))
            v = cdf(f, n1, n2, d)
            if v > 1e-300:
                print(repr(f), repr(float(n1)), repr(float(n2)), repr(d), repr(float(v)))
