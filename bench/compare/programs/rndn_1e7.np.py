import numpy as np
from bench_repeat import median_seconds
g = np.random.default_rng(1)
x = median_seconds(lambda: g.standard_normal(10**7), reps=3)
print("checksum", repr(float(np.round(100 * np.dot(x, x) / x.size) / 100)))
