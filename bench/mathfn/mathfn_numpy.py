#!/usr/bin/python3
"""numpy's exp, log and sqrt of the 4000 x 4000 matrix of mathfn_bench.cpp, and one copy, in ms."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from numpy_timing import best  # noqa: E402

N = 4000

x = 0.25 + 4.0 * np.fmod(np.arange(N * N, dtype=np.float64) * 0.6180339887498949, 1.0)
x = x.reshape(N, N)


for name, f in (("copy", lambda: x.copy()), ("exp", lambda: np.exp(x)), ("ln", lambda: np.log(x)),
                ("sqrt", lambda: np.sqrt(x))):
    print(f"{name:5s} {best(f):8.2f} ms")
