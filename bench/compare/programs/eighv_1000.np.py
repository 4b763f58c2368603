import numpy as np
n = 1000
i = np.arange(1, n + 1, dtype=float)
x = np.minimum.outer(i, i) / n + np.eye(n)
e, v = np.linalg.eigh(x)
print("checksum", repr(float(np.sum(np.abs(v)))))
