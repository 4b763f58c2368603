import numpy as np
from bench_repeat import median_seconds
x = np.full((4000, 4000), 0.5)
y = 0.5 * x
z = x + 1.75
w = median_seconds(lambda: x * y + z, reps=5)
print("checksum", repr(float(np.sum(w))))
