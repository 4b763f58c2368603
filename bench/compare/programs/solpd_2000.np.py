import numpy as np
from bench_repeat import median_seconds
x = np.full((2000, 2000), 0.5) + 2000.0 * np.eye(2000)
b = x[:, :1].copy()
try:  # the Cholesky solve that solpd does; NumPy's LU solve where SciPy is missing
    from scipy.linalg import cho_factor, cho_solve
    solve = lambda: cho_solve(cho_factor(x), b)
except ImportError:
    solve = lambda: np.linalg.solve(x, b)
y = median_seconds(solve, reps=5)
print("checksum", repr(float(np.sum(y))))
