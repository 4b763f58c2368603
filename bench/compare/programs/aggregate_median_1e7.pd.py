import numpy as np
import pandas as pd
from bench_repeat import median_seconds
i = np.arange(1, 10**7 + 1, dtype=float); f = i * 0.6180339887498949; f = f - ((f + 6755399441055744.0) - 6755399441055744.0)
k = np.floor((f + 0.5) * 1000); v = i * 0.7548776662466927; v = v - np.floor(v); m = pd.DataFrame({"k": k, "v": v})
a = median_seconds(lambda: m.groupby("k")["v"].median(), rounds=5)
print("checksum", repr(float(np.dot(a.to_numpy(), np.arange(1, a.size + 1)))))
