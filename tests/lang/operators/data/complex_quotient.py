#!/usr/bin/env python3
# Prints the case table of complex_quotient_scales.ovs: rows a b c d re im with
# (a + bi)/(c + di) = re + im i, each part the exact rational quotient rounded once to a double.
# Run by hand; the program holds the printed table.
import random
from fractions import Fraction as F

random.seed(20261230)
cases = [
    (1, 1, 1e-300, 1e-300), (1, 1, 1e300, 1e300), (1e307, 1e-307, 1e205, 1e-205),
    (1e-300, 1e-300, 1e-300, 2e-300), (1, 0, 1e-300, 1e-300), (1e300, 1e300, 1e300, 0),
    (1, 1, 1e-200, 0), (2e-308, 1e-308, 3e-308, 4e-308), (1e308, 1e308, 4e307, 2e307),
    (1, 1, 1e-310, 3e-310), (-5, 10, 3, 4),
]
while len(cases) < 40:
    a, b, c, d = (random.uniform(1, 10) * 10.0 ** random.randint(-300, 300) * random.choice([-1, 1]) for _ in range(4))
    cases.append((a, b, c, d))
for a, b, c, d in cases:
    fa, fb, fc, fd = F(a), F(b), F(c), F(d)
    den = fc * fc + fd * fd
    re, im = (fa * fc + fb * fd) / den, (fb * fc - fa * fd) / den
    try:
        q = (float(re), float(im))
    except OverflowError:
        continue
    if max(abs(q[0]), abs(q[1])) < 2.3e-308:  # a quotient below the normal doubles is left out
        continue
    print(" ".join(repr(float(v)) for v in (a, b, c, d) + q))
