import numpy as np
try:
    import scipy.linalg
except ImportError:
    pass
x = np.full((2000, 2000), 0.5) + 2000.0 * np.eye(2000)
b = x[:, :1].copy()
