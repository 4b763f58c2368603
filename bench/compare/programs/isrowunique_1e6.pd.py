import numpy as np
import pandas as pd
from bench_repeat import median_seconds
k = np.arange(1, 500001, dtype=float); a = np.concatenate([k, k]); m = pd.DataFrame({"a": a, "b": a % 7})
u = median_seconds(lambda: ~m.duplicated(), reps=5)
print("checksum", repr(float(u.sum())))
