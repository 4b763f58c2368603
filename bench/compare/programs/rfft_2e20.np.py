import numpy as np
i = np.arange(0, 1048576, dtype=float); x = i * 0.6180339887498949; x = x - ((x + 6755399441055744.0) - 6755399441055744.0)
for k in range(10): f = np.fft.fft(x) / 1048576.0
print("checksum", repr(float(np.sum(np.abs(f)))))
