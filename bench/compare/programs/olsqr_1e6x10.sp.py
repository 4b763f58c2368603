import numpy as np
import scipy.linalg as sl
from bench_repeat import median_seconds
# The QR-based least squares (LAPACK's gelsy, a pivoted QR), as olsqr is; NumPy's lstsq is the SVD's.
f = lambda v: v - ((v + 6755399441055744.0) - 6755399441055744.0)
i = np.arange(1, 10**6 + 1, dtype=float); x = f(np.outer(i, np.arange(1, 11, dtype=float)) * 0.6180339887498949); y = f(x @ np.arange(1, 11, dtype=float) + i * 0.4142135623730950)
b = median_seconds(lambda: sl.lstsq(x, y, lapack_driver="gelsy", check_finite=False)[0])
print("checksum", repr(float(np.sum(b))))
