import numpy as np
from bench_repeat import median_seconds
n = 1000
i = np.arange(1, n + 1, dtype=float)
x = np.minimum.outer(i, i) / n + np.eye(n)
r = median_seconds(lambda: np.linalg.eigvalsh(x), rounds=5)
print("checksum", repr(float(np.sum(r))))
