import numpy as np
import pandas as pd
k = np.arange(1, 500001, dtype=float); a = np.concatenate([k, k]); m = pd.DataFrame({"a": a, "b": a % 7})
u = ~m.duplicated()
print("checksum", repr(float(u.sum())))
