import numpy as np
from bench_repeat import median_seconds
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
x[4] = np.nan  # one NaN: NumPy sorts it last
s = median_seconds(lambda: np.sort(x), rounds=5)[:-1]
print("checksum", repr(float(np.dot(s, np.arange(1, s.size + 1)))))
