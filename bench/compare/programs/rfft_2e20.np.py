import os
import numpy as np
from bench_repeat import median_seconds
try:
    import scipy.fft as sf
    workers = len(os.sched_getaffinity(0))  # the processors the run is bound to
    fft, rfft = (lambda v: sf.fft(v, norm="forward", workers=workers)), (lambda v: sf.rfft(v, norm="forward", workers=workers))
except ImportError:
    fft, rfft = (lambda v: np.fft.fft(v, norm="forward")), (lambda v: np.fft.rfft(v, norm="forward"))
i = np.arange(0, 1048576, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
y = i * 0.4142135623730950; y = y - ((y + 6755399441055744.0) - 6755399441055744.0); z = x + y * 1j
f = median_seconds(lambda: fft(x), reps=5)  # the full spectrum of real data
print("checksum", repr(float(np.sum(np.abs(f)))))
