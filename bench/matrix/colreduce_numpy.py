#!/usr/bin/python3
"""numpy's sum, mean and max along axis 0 of a 4000 x 4000 matrix, and one plain copy, in ms."""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from numpy_timing import best  # noqa: E402

N = 4000

x = np.random.default_rng(7).uniform(-1, 1, (N, N))
dst = np.empty_like(x)


for name, f in (("copy", lambda: np.copyto(dst, x)), ("sum", lambda: x.sum(axis=0)),
                ("mean", lambda: x.mean(axis=0)), ("max", lambda: x.max(axis=0))):
    print(f"{name:5s} {best(f):8.2f} ms")
