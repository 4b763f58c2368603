import numpy as np
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
from bench_repeat import seconds_per_call
seconds_per_call(lambda: np.cumsum(x))
y = np.cumsum(x)
print("checksum", repr(float(np.sum(y))))
