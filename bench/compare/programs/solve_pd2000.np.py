import numpy as np
from bench_repeat import median_seconds
x = np.full((2000, 2000), 0.5) + 2000.0 * np.eye(2000)
b = x[:, :1].copy()
y = median_seconds(lambda: np.linalg.solve(x, b), rounds=5)
print("checksum", repr(float(np.sum(y))))
