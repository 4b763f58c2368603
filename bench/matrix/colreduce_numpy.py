#!/usr/bin/python3
"""numpy's sum, mean and max along axis 0 of a 4000 x 4000 matrix, and one plain copy, in ms."""
import time

import numpy as np

N = 4000
REPEATS = 10

x = np.random.default_rng(7).uniform(-1, 1, (N, N))
dst = np.empty_like(x)


def best(f):
    f()
    times = []
    for _ in range(REPEATS):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times) * 1e3


for name, f in (("copy", lambda: np.copyto(dst, x)), ("sum", lambda: x.sum(axis=0)),
                ("mean", lambda: x.mean(axis=0)), ("max", lambda: x.max(axis=0))):
    print(f"{name:5s} {best(f):8.2f} ms")
