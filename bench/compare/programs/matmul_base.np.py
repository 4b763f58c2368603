import numpy as np
x = np.full((2000, 2000), 0.5)
