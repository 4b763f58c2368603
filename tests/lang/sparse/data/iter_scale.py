# Reference solutions of a well-conditioned symmetric positive definite 4 x 4 system scaled by sa
# (the matrix) and sb (the right-hand side), from 1e-300 to 1e300, solved with mpmath at 60 digits
# in the doubles the test program forms (sa * a0 and sb * (a0 * x0), each product rounded once).
# One line per case: "sa sb tol x1 x2 x3 x4".
# Usage: python3 iter_scale.py > iter_scale.txt
import mpmath as mp

mp.mp.dps = 60
A0 = [[4, 1, 0, 0], [1, 4, 1, 0], [0, 1, 4, 1], [0, 0, 1, 4]]
X0 = [1.0, -2.0, 3.0, 0.5]
B0 = [sum(A0[i][j] * X0[j] for j in range(4)) for i in range(4)]

cases = [(float('1e%d' % k), float('1e%d' % k), 1e-12) for k in range(-300, 301, 20)]
cases += [(1.0, 1e-7, 1e-6), (1.0, 1e-7, 1e-12), (1e-12, 1.0, 1e-12), (1e150, 1e-150, 1e-12)]
for sa, sb, tol in cases:
    a = mp.matrix([[mp.mpf(sa * A0[i][j]) for j in range(4)] for i in range(4)])
    b = mp.matrix([mp.mpf(sb * B0[i]) for i in range(4)])
    x = mp.lu_solve(a, b)
    print(repr(sa), repr(sb), repr(tol), ' '.join(repr(float(v)) for v in x))
