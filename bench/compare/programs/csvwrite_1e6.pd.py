import time
import numpy as np
import pandas as pd
i = np.arange(1, 10**6 + 1, dtype=float)
m = pd.DataFrame({"a": i, "b": i / 7, "c": i % 13, "d": i * 0.001, "e": np.sin(i) * 500, "f": (i * 7919) % 100000, "g": i * 1e-9})
def run():
    m.to_csv("csvwrite_1e6.csv", index=False)
run()
t = []
for _ in range(5):
    t0 = time.perf_counter(); run(); t.append(time.perf_counter() - t0)
print("seconds", sorted(t)[2])
print("checksum", repr(float(pd.read_csv("csvwrite_1e6.csv").to_numpy().sum())))
