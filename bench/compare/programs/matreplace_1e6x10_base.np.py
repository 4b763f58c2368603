import numpy as np
f = lambda v: v - ((v + 6755399441055744.0) - 6755399441055744.0)
i = np.arange(1, 10**6 + 1, dtype=float); x = f(np.outer(i, np.arange(1, 11, dtype=float)) * 0.6180339887498949); y = f(x @ np.arange(1, 11, dtype=float) + i * 0.4142135623730950)
