#!/usr/bin/python3
"""numpy's exp, log and sqrt of the 4000 x 4000 matrix of mathfn_bench.cpp, and one copy, in ms."""
import time

import numpy as np

N = 4000
REPEATS = 10

x = 0.25 + 4.0 * np.fmod(np.arange(N * N, dtype=np.float64) * 0.6180339887498949, 1.0)
x = x.reshape(N, N)


def best(f):
    f()
    times = []
    for _ in range(REPEATS):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times) * 1e3


for name, f in (("copy", lambda: x.copy()), ("exp", lambda: np.exp(x)), ("ln", lambda: np.log(x)),
                ("sqrt", lambda: np.sqrt(x))):
    print(f"{name:5s} {best(f):8.2f} ms")
