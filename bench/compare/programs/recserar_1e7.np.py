import numpy as np
from bench_repeat import median_seconds
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
y = median_seconds(lambda: np.cumsum(x), reps=5)
print("checksum", repr(float(np.sum(y))))
