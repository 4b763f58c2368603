# References of the Poisson and binomial probabilities at counts near the largest doubles, from
# mpmath at 400 digits (the logarithms cancel over 310 of them): one line per point, "f x a b value", f 1 for pdfpoisson(x, a) and 2 for
# pdfbinomial(x, a, b).
# Usage: python3 dist_huge_counts.py > dist_huge_counts.txt
import mpmath as mp

mp.mp.dps = 400
for x in (1e307, 3e307, 9e307, 1e308, 1.7e308):
    v = mp.exp(mp.mpf(x) * mp.log(x) - x - mp.loggamma(mp.mpf(x) + 1))
    print(1, repr(x), repr(x), 0, repr(float(v)))
for x, n, p in ((5e307, 1e308, 0.5), (2.5e307, 1e308, 0.25), (1e306, 4e306, 0.25)):
    x, n, p = mp.mpf(x), mp.mpf(n), mp.mpf(p)
    lv = mp.loggamma(n + 1) - mp.loggamma(x + 1) - mp.loggamma(n - x + 1) + x * mp.log(p) + (n - x) * mp.log(1 - p)
    print(2, repr(float(x)), repr(float(n)), repr(float(p)), repr(float(mp.exp(lv))))
