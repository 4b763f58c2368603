# Reference least-squares solutions of a 6 x 4 system scaled by s (matrix and right-hand side
# alike), from 1e-300 to 1e300, solved with mpmath at 60 digits through the normal equations of
# the doubles the test program forms (s * a0 and s * b0, each product rounded once). One line per
# case: "s x1 x2 x3 x4".
# Usage: python3 lsq_scale.py > lsq_scale.txt
import mpmath as mp

mp.mp.dps = 60
A0 = [[1, 2, 0, 1], [0, 1, 3, 0], [2, 0, 1, 1], [1, 1, 0, 3], [0, 2, 1, 0], [1, 0, 2, 2]]
B0 = [3, 1, 2, 4, 1, 2]

for k in list(range(-300, 301, 25)) + [-170, -160, -150, 160]:
    s = float('1e%d' % k)
    a = mp.matrix([[mp.mpf(s * A0[i][j]) for j in range(4)] for i in range(6)])
    b = mp.matrix([mp.mpf(s * B0[i]) for i in range(6)])
    x = mp.lu_solve(a.T * a, a.T * b)
    print(repr(s), ' '.join(repr(float(v)) for v in x))
