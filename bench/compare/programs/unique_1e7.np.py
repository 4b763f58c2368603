import numpy as np
i = np.arange(1, 10**7 + 1, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
k = x * 1000; k = (k + 6755399441055744.0) - 6755399441055744.0
u = np.unique(k)
print("checksum", repr(float(np.sum(u))))
