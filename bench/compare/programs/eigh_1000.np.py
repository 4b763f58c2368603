import numpy as np
n = 1000
i = np.arange(1, n + 1, dtype=float)
x = np.minimum.outer(i, i) / n + np.eye(n)
e = np.linalg.eigvalsh(x)
print("checksum", repr(float(np.sum(e))))
