#!/usr/bin/env python3
"""Writes dist_reference.csv: distribution-core values at 40 significant digits (mpmath).

Columns: function, a1, a2, a3, value. Arguments are written as the shortest decimal of the
double they stand for, so the table is the exact function value at that double.
Run: python3 dist_reference.py > dist_reference.csv
"""
import mpmath as mp

mp.mp.dps = 60


def d(x):
    return repr(float(x))


def out(rows, fn, args, value):
    a = [d(v) for v in args] + [""] * (3 - len(args))
    rows.append(f"{fn},{a[0]},{a[1]},{a[2]},{mp.nstr(value, 40, min_fixed=-1, max_fixed=-1)}")


def phi(x):
    return mp.ncdf(mp.mpf(x))


rows = []
# Normal tails: both sides of the 1.8 / 2.8 switch points, far tails, near zero.
xs = [0.001, 0.1, 0.5, 1.0, 1.5, 1.79, 1.8, 1.81, 2.0, 2.5, 2.79, 2.8, 2.81, 3.0, 4.0, 5.0, 6.0,
      7.5, 8.0, 8.29, 10.0, 15.0, 20.0, 30.0, 37.0, 38.0]
for x in xs:
    for s in (1, -1):
        v = s * x
        out(rows, "normalCdf_lower", [v], phi(v))
        out(rows, "normalCdf_upper", [v], phi(-v))

# Log-gamma.
for x in [0.001, 0.1, 0.5, 0.9, 1.5, 2.5, 3.0, 4.25, 7.5, 8.9, 9.0, 12.5, 50.0, 171.5, 1000.0, 1e5, 1e10]:
    out(rows, "lnGammaStirling", [x], mp.loggamma(mp.mpf(x)))
for x in [0.001, 0.3, 0.8, 0.81, 1.2, 2.25, 2.3, 5.5, 9.9, 10.0, 33.3, 500.0, 1e6]:
    out(rows, "distLnGamma", [x], mp.loggamma(mp.mpf(x)))
for x in [0.05, 0.7, 1.5, 2.5, 3.5, 5.9, 6.0, 6.5, 11.9, 12.5, 100.0, 1e7]:
    out(rows, "distLnGammaCody", [x], mp.loggamma(mp.mpf(x)))

# Incomplete gamma (AS 32 region and the TOMS 654 ratio): limit x, shape a.
def gp(a, x):
    return mp.gammainc(mp.mpf(a), 0, mp.mpf(x), regularized=True)


def gq(a, x):
    return mp.gammainc(mp.mpf(a), mp.mpf(x), mp.inf, regularized=True)


as32 = [(0.5, 0.3), (1.0, 1.0), (2.0, 3.5), (3.5, 3.5), (5.0, 2.0), (5.0, 9.0), (10.0, 10.0),
        (10.0, 25.0), (30.0, 20.0), (30.0, 40.0), (100.0, 90.0), (100.0, 110.0), (0.1, 0.01)]
for x, a in as32:
    out(rows, "gammaIncomplete_lower", [x, a], gp(a, x))
    out(rows, "gammaIncomplete_upper", [x, a], gq(a, x))

ratio = [(0.5, 0.2), (0.5, 2.0), (0.3, 0.1), (0.3, 0.9), (0.7, 0.5), (0.01, 0.5), (0.9, 3.0),
         (0.2, 20.0), (3.0, 5.0), (4.0, 30.0), (2.5, 2.7), (3.5, 40.0), (1.7, 1.0), (1.7, 10.0),
         (7.3, 2.0), (15.0, 15.5), (19.5, 60.0), (25.0, 25.0), (25.0, 25.05), (30.0, 28.0),
         (100.0, 100.0), (100.0, 96.0), (100.0, 140.0), (1000.0, 1000.5), (500.0, 300.0),
         (1e4, 1e4), (50.0, 10.0), (21.0, 50.0)]
for a, x in ratio:
    out(rows, "distGammaRatio_P", [a, x], gp(a, x))
    out(rows, "distGammaRatio_Q", [a, x], gq(a, x))

# Chi-square, both tails, on both sides of 1000 degrees of freedom.
for x, nu in [(0.5, 1.0), (3.0, 2.0), (10.0, 5.0), (1.0, 5.0), (50.0, 60.0), (990.0, 1000.0),
              (1100.0, 1000.0)]:
    out(rows, "chiSquareCdf_lower", [x, nu], gp(nu / 2, x / 2))
    out(rows, "chiSquareCdf_upper", [x, nu], gq(nu / 2, x / 2))
# Above 1000 degrees of freedom: the Peizer-Pratt normal approximation.
for x, nu in [(1500.0, 1200.0), (1001.0, 1001.0), (2100.0, 2000.0), (9000.0, 1e4)]:
    out(rows, "chiSquareCdf_normal_lower", [x, nu], gp(nu / 2, x / 2))
    out(rows, "chiSquareCdf_normal_upper", [x, nu], gq(nu / 2, x / 2))


# Incomplete beta ratio: x, a, b over every branch of the ratio.
def ib_lower(x, a, b):
    # x^a (1-x)^b / (a B(a, b)) 2F1(a + b, 1; a + 1; x): positive terms, no cancellation.
    f = mp.hyp2f1(a + b, 1, a + 1, x, maxterms=10**7)
    return mp.exp(a * mp.log(x) + b * mp.log(1 - x) - mp.log(a) - mp.log(mp.beta(a, b))) * f


def ib(x, a, b):
    """I_x(a, b) and 1 - I_x(a, b), the smaller one summed directly (no cancellation)."""
    x, a, b = mp.mpf(x), mp.mpf(a), mp.mpf(b)
    if x <= a / (a + b):
        v = ib_lower(x, a, b)
        return v, 1 - v
    v1 = ib_lower(1 - x, b, a)
    return 1 - v1, v1


beta = [(0.3, 0.5, 0.5), (0.9, 0.5, 0.5), (0.2, 0.05, 0.8), (0.5, 0.9, 0.9), (0.1, 0.001, 3.0),
        (0.4, 1e-16, 2.0), (0.3, 2.0, 1e-16), (0.1, 2.5, 0.5), (0.7, 2.5, 0.5), (0.05, 0.5, 5.0),
        (0.2, 0.5, 5.0), (0.5, 0.5, 5.0), (0.35, 0.3, 30.0), (0.05, 0.4, 30.0), (0.01, 0.2, 50.0),
        (0.3, 2.0, 3.0), (0.6, 2.0, 3.0), (0.95, 5.0, 30.0), (0.45, 50.0, 60.0), (0.454, 500.0, 600.0),
        (0.46, 500.0, 600.0), (0.3, 100.0, 200.0), (0.9, 10.5, 20.0), (0.99, 3.5, 2.5),
        (0.001, 1.5, 80.0), (0.5, 1.5, 80.0), (0.2, 45.0, 45.0), (0.6, 2000.0, 1500.0),
        (0.8, 12.0, 1.5), (0.99, 25.0, 0.7), (0.5, 0.2, 0.2), (0.95, 0.1, 0.9), (0.8, 30.0, 5.0),
        (0.2, 0.05, 0.8), (0.4, 0.05, 0.8), (0.2, 0.5, 30.0), (0.1, 2.0, 3.0), 
        (0.3, 1e-17, 1e5), (1e-6, 1e-17, 1e5), (1e-12, 1e-17, 1e10), (0.7, 0.5, 1e-17), (0.85, 40.0, 39.5), (0.5, 1e5, 1e5 + 300)]
for x, a, b in beta:
    v, v1 = ib(x, a, b)
    out(rows, "betaRatio_w", [x, a, b], v)
    out(rows, "betaRatio_w1", [x, a, b], v1)

print("# function,a1,a2,a3,value (40 significant digits)")
print("\n".join(rows))
