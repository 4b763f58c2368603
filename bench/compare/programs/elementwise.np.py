import numpy as np
x = np.full((4000, 4000), 0.5)
y = 0.5 * x
z = x + 1.75
from bench_repeat import seconds_per_call
seconds_per_call(lambda: x * y + z)
w = x * y + z
print("checksum", repr(float(np.sum(w))))
