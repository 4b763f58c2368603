import numpy as np
from bench_repeat import median_seconds
n = 10**7; i = np.arange(1, n + 1, dtype=float); f = i * 0.6180339887498949; g = np.floor((f - np.floor(f)) * 1000); x = np.column_stack([g, i])
s = median_seconds(lambda: x[np.argsort(x[:, 0], kind="stable")], rounds=5)
print("checksum", repr(float(np.dot(s[:, 0], np.arange(1, n + 1)))))
