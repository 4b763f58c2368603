import numpy as np
from bench_repeat import median_seconds
x = np.full((2000, 2000), 0.5) + 2000.0 * np.eye(2000)
y = median_seconds(lambda: np.linalg.inv(x), rounds=5)
print("checksum", repr(float(np.sum(y))))
