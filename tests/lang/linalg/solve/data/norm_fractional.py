# References of vector p-norms (sum of |x_i|^p)^(1/p) with negative elements, from mpmath at 60
# digits: the short vector (-3, 4) and the long one (-1)^k k, k = 1..50 (past the plain loop's
# length), each scaled by s, for p in 0.5, 1.5, 2.5 and 3. One line per case: "n s p value".
# Usage: python3 norm_fractional.py > norm_fractional.txt
import mpmath as mp

mp.mp.dps = 60
VECTORS = {2: [-3.0, 4.0], 50: [float((-1) ** k * k) for k in range(1, 51)]}
for n, v in VECTORS.items():
    for s in (1.0, 1e-300, 1e300):
        for p in (0.5, 1.5, 2.5, 3.0):
            x = [mp.mpf(e * s) for e in v]
            r = mp.power(mp.fsum(mp.power(abs(e), p) for e in x), 1 / mp.mpf(p))
            print(n, repr(s), repr(p), repr(float(r)))
