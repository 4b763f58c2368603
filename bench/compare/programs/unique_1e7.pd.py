import time
import numpy as np
import pandas as pd
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
k = x * 1000; k = (k + 6755399441055744.0) - 6755399441055744.0
def run():
    return np.sort(pd.unique(k))  # hashing unique, then the sorted column unique returns
u = run()
t = []
for _ in range(5):
    t0 = time.perf_counter(); u = run(); t.append(time.perf_counter() - t0)
print("seconds", sorted(t)[2])
print("checksum", repr(float(np.sum(u * np.arange(1, len(u) + 1)))))
