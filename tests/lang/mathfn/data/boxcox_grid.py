# Reference values of the Box-Cox transform (x^l - 1)/l from mpmath at 60 digits, x from 1e-300 to
# 1e300 (every power of ten, their halves and a few points near 1) and l in +-0.5, +-2, +-0.01,
# -1: one line per point, "x l value use", use 1 for a value within the doubles, 2 (3) for one
# beyond them on the positive (negative) side, where the value column holds 0.
# Usage: python3 boxcox_grid.py > boxcox_grid.txt
import mpmath as mp

mp.mp.dps = 60
BIG = mp.mpf(1.7976931348623157e308)
XS = [float('1e%d' % k) for k in range(-300, 301, 10)] + [float('5e%d' % k) for k in range(-300, 300, 25)]
XS += [1 + d for d in (1e-15, 1e-10, 1e-6, 1e-3, 0.01, 0.5)] + [1 - d for d in (1e-15, 1e-10, 1e-6, 1e-3, 0.01, 0.5)]
for lam in (0.5, -0.5, 2.0, -2.0, 0.01, -0.01, -1.0):
    for x in XS:
        v = (mp.power(mp.mpf(x), lam) - 1) / lam
        use = 1 if abs(v) <= BIG else (2 if v > 0 else 3)
        print(repr(x), repr(lam), repr(float(v)) if use == 1 else '0', use)
