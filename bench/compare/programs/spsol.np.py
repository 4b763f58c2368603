# The 5-point Laplacian of a 200 x 200 grid (40000 unknowns) in compressed rows, and b = 1 (as
# spsol.ovs).
import numpy as np
import scipy.sparse as sp
g = 200
t = sp.diags([-np.ones(g - 1), 2 * np.ones(g), -np.ones(g - 1)], [-1, 0, 1])
a = (sp.kron(sp.identity(g), t) + sp.kron(t, sp.identity(g))).tocsr()
b = np.ones(g * g)
import scipy.sparse.linalg as sl
from bench_repeat import median_seconds
x = median_seconds(lambda: sl.spsolve(a, b), rounds=3)
print("checksum", repr(float(np.sum(x))))
