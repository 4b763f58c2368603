import numpy as np
x = np.full((4000, 4000), 0.5)
y = 0.5 * x
z = x + 1.75
w = x * y + z
