import numpy as np
import pandas as pd
k = np.arange(1, 500001, dtype=float); m = pd.DataFrame({"a": np.concatenate([k, k])})
