import numpy as np
x = np.full((2000, 2000), 0.5) + 2000.0 * np.eye(2000)
b = x[:, :1].copy()
try:  # the Cholesky solve that solpd does; NumPy's LU solve where SciPy is missing
    from scipy.linalg import cho_factor, cho_solve
    y = cho_solve(cho_factor(x), b)
except ImportError:
    y = np.linalg.solve(x, b)
print("checksum", repr(float(np.sum(y))))
