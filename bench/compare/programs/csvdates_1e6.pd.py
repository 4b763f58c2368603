import time
import pandas as pd
# The two date columns parsed as dates; the checksum adds their POSIX seconds to the numbers.
def read():
    return pd.read_csv("csvdates_1e6.csv", parse_dates=["b", "d"])
x = read()
t = []
for _ in range(5):
    t0 = time.perf_counter(); x = read(); t.append(time.perf_counter() - t0)
print("seconds", sorted(t)[2])
c = sum(float((x[k].astype("int64") // 10**9).sum()) if k in ("b", "d") else float(x[k].sum()) for k in x.columns)
print("checksum", repr(c))
