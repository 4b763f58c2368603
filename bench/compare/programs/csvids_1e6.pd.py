import time
import pandas as pd
x = pd.read_csv("csvids_1e6.csv")
t = []
for _ in range(5):
    t0 = time.perf_counter(); x = pd.read_csv("csvids_1e6.csv"); t.append(time.perf_counter() - t0)
print("seconds", sorted(t)[2])
print("checksum", repr(float(x[["a", "e"]].to_numpy().sum())))
