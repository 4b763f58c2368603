import time
import numpy as np
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
k = x * 1000; k = (k + 6755399441055744.0) - 6755399441055744.0
u = np.unique(k)
t = []
for _ in range(5):
    t0 = time.perf_counter(); u = np.unique(k); t.append(time.perf_counter() - t0)
print("seconds", sorted(t)[2])
print("checksum", repr(float(np.sum(u * np.arange(1, len(u) + 1)))))
