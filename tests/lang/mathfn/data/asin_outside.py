# References of the arcsine and arccosine of real x outside [-1, 1], from mpmath at 50 digits: one
# line per point, "x m", m = acosh|x|, the magnitude of the imaginary part of both (asin(x) is
# sign(x) pi/2 - i sign(x) m, acos(x) is 0 or pi - i sign(x) m).
# Usage: python3 asin_outside.py > asin_outside.txt
import mpmath as mp

mp.mp.dps = 50
for a in (1.0000001, 1.5, 2.0, 10.0, 1e4, 1e7, 1e8, 1e15, 1e154, 1.5e154, 1e155, 1e300, 1.7e308):
    for x in (-a, a):
        print(repr(x), repr(float(mp.acosh(abs(mp.mpf(x))))))
