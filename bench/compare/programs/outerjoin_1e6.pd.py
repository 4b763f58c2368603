import numpy as np
import pandas as pd
from bench_repeat import median_seconds
k = np.arange(1, 1000001, dtype=float)
l = pd.DataFrame({"a": k, "v": k * 2}); r = pd.DataFrame({"a": k, "w": k * 3})
j = median_seconds(lambda: l.merge(r, on="a", how="left"))
print("checksum", repr(float(j.to_numpy().sum())))
