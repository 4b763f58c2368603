"""The timing rule of the NumPy comparison scripts: the best of several runs after a warm-up, in ms."""
import time


def best(f, repeats=10):
    f()
    times = []
    for _ in range(repeats):
        t = time.perf_counter()
        f()
        times.append(time.perf_counter() - t)
    return min(times) * 1e3
