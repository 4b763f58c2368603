import numpy as np
from bench_repeat import median_seconds
f = lambda v: v - ((v + 6755399441055744.0) - 6755399441055744.0)
i = np.arange(1, 10**6 + 1, dtype=float); x = f(np.outer(i, np.arange(1, 11, dtype=float)) * 0.6180339887498949); y = f(x @ np.arange(1, 11, dtype=float) + i * 0.4142135623730950)
b = median_seconds(lambda: np.linalg.lstsq(x, y, rcond=None)[0])
print("checksum", repr(float(np.sum(b))))
