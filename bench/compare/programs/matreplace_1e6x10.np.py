# numpy.save through the replacement torvex's save makes of an existing file: a temporary file in
# the same folder, its data forced to disk, then renamed over the old one.
import os
import numpy as np
f = lambda v: v - ((v + 6755399441055744.0) - 6755399441055744.0)
i = np.arange(1, 10**6 + 1, dtype=float); x = f(np.outer(i, np.arange(1, 11, dtype=float)) * 0.6180339887498949); y = f(x @ np.arange(1, 11, dtype=float) + i * 0.4142135623730950)
from bench_repeat import median_seconds


def save_replacing():
    with open("x.npy.tmp", "wb") as out:
        np.save(out, x)
        out.flush()
        os.fdatasync(out.fileno())
    os.replace("x.npy.tmp", "x.npy")


np.save("x.npy", x)
median_seconds(save_replacing)
print("checksum", repr(float(np.sum(x))))
