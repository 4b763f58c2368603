# The 5-point Laplacian of a 500 x 500 grid (250000 unknowns) in compressed rows, and b = 1.
import numpy as np
import scipy.sparse as sp
g = 500
t = sp.diags([-np.ones(g - 1), 2 * np.ones(g), -np.ones(g - 1)], [-1, 0, 1])
a = (sp.kron(sp.identity(g), t) + sp.kron(t, sp.identity(g))).tocsr()
b = np.ones(g * g)
