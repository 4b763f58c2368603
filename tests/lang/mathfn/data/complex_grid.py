# Reference values of the complex elementary functions on a grid of extreme arguments, computed
# with mpmath at 400 digits: one line per function and point, "f a b re im use" where f numbers the
# function (1 exp, 2 ln, 3 sqrt, 4 sin, 5 cos, 6 tan, 7 asin, 8 acos, 9 atan, 10 abs), z = a + b i,
# and use is 0 for the points the check passes over: a result beyond the doubles, a pole, or a point
# on a branch cut (where the sign of a zero part chooses the side).
# Usage: python3 complex_grid.py > complex_grid.txt
import mpmath as mp

mp.mp.dps = 400
GRID = [0.0, 1e-200, -1e-200, 1e-20, -1e-20, 1e-8, -1e-8, 1.0, -1.0, 1e8, -1e8, 1e300, -1e300]
FUNCTIONS = [mp.exp, mp.log, mp.sqrt, mp.sin, mp.cos, mp.tan, mp.asin, mp.acos, mp.atan, abs]
BIG = mp.mpf(1.7976931348623157e308)


def on_cut(k, a, b):
    if k in (2, 3): return b == 0 and a <= 0          # ln, sqrt: the negative real axis and 0
    if k in (7, 8): return b == 0 and abs(a) > 1      # asin, acos: the real axis beyond 1
    if k == 9: return a == 0 and abs(b) >= 1          # atan: the imaginary axis from i on
    return False


for k, f in enumerate(FUNCTIONS, 1):
    for a in GRID:
        for b in GRID:
            z = mp.mpc(a, b)
            w = mp.mpc(f(z))
            use = not on_cut(k, a, b) and abs(w.real) <= BIG and abs(w.imag) <= BIG
            re = float(w.real) if use else 0.0
            im = float(w.imag) if use else 0.0
            print(k, repr(a), repr(b), repr(re), repr(im), int(use))
