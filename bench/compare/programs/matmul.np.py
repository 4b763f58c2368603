import numpy as np
x = np.full((2000, 2000), 0.5)
y = x @ x
print("checksum", repr(float(np.sum(y))))
