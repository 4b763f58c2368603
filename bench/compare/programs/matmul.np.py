import numpy as np
from bench_repeat import median_seconds
x = np.full((2000, 2000), 0.5)
y = median_seconds(lambda: x @ x, reps=3)
print("checksum", repr(float(np.sum(y))))
