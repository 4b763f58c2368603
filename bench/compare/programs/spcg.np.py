# The 5-point Laplacian of a 500 x 500 grid (250000 unknowns) in compressed rows, and b = 1.
import numpy as np
import scipy.sparse as sp
g = 500
t = sp.diags([-np.ones(g - 1), 2 * np.ones(g), -np.ones(g - 1)], [-1, 0, 1])
a = (sp.kron(sp.identity(g), t) + sp.kron(t, sp.identity(g))).tocsr()
b = np.ones(g * g)
# Conjugate gradients as torvex runs them: from x = 0, the residual tested after each update until
# no element is above 0.5 (scipy's cg tests a norm, which stops at another update). The sparse
# products, the dominant cost, are scipy's.
from bench_repeat import median_seconds


def cg():
    x = np.zeros(g * g); r = b.copy(); p = r.copy(); q = a @ p
    rr = r @ r; alpha = rr / (p @ q); x += alpha * p; r -= alpha * q; rprev = b @ b
    for i in range(5002):
        if np.max(np.abs(r)) <= 0.5: break
        rr = r @ r; beta = rr / rprev; rprev = rr; p = r + beta * p; q = a @ p
        alpha = rr / (p @ q); x += alpha * p; r -= alpha * q
    return x


x = median_seconds(cg, rounds=5)
print("checksum", repr(float(np.sum(x))))
