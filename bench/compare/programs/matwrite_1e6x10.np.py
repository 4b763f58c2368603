import numpy as np
f = lambda v: v - ((v + 6755399441055744.0) - 6755399441055744.0)
i = np.arange(1, 10**6 + 1, dtype=float); x = f(np.outer(i, np.arange(1, 11, dtype=float)) * 0.6180339887498949); y = f(x @ np.arange(1, 11, dtype=float) + i * 0.4142135623730950)
from bench_repeat import median_seconds
import os


def remove():
    if os.path.exists("x.npy"):
        os.remove("x.npy")


# A new file each time, as torvex's save of a new file (no sync), its removal timed with it as on
# every side; matreplace_1e6x10 replaces one.
median_seconds(lambda: (remove(), np.save("x.npy", x)))
print("checksum", repr(float(np.sum(x))))
