import numpy as np
import pandas as pd
k = np.arange(1, 1000001, dtype=float)
l = pd.DataFrame({"a": k, "v": k * 2}); r = pd.DataFrame({"a": k, "w": k * 3})
