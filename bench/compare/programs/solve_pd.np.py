import numpy as np
x = np.full((2000, 2000), 0.5) + 2000 * np.eye(2000)
b = x[:, 0:1].copy()
z = np.linalg.solve(x, b)
