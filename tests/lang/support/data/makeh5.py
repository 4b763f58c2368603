# Writes sets.h5, the HDF5 fixture of loadd_hdf5 and of the damaged copies that
# tests/kernel/files/support/loadd_mutants.sh makes, through Debian's python3-h5py 3.7:
#   /x        3 x 4 doubles 0..11, headers attribute a, b, c, d
#   /short    the same values, headers attribute a, b, c (one name fewer than columns)
#   /numhead  the same values, headers attribute 1, 2, 3, 4 (numbers)
#   /lzf      3 x 2 doubles compressed by h5py's own lzf filter
#   /g        a group
#   /huge     a chunked set declaring 10^9 x 10^9 doubles that stores no chunk
#   /big      a chunked set declaring 40,000 x 40,000 doubles (12.8 GB) that stores no chunk
# Usage: /usr/bin/python3 makeh5.py (in this folder)
import h5py
import numpy as np

with h5py.File("sets.h5", "w") as f:
    v = np.arange(12.0).reshape(3, 4)
    for name, headers in [("x", [b"a", b"b", b"c", b"d"]), ("short", [b"a", b"b", b"c"]),
                          ("numhead", [1.0, 2.0, 3.0, 4.0])]:
        f[name] = v
        f[name].attrs["headers"] = np.array(headers)
    f.create_dataset("lzf", data=np.arange(6.0).reshape(3, 2), compression="lzf")
    f.create_group("g")
    f.create_dataset("huge", shape=(10**9, 10**9), dtype="f8", chunks=(1, 1))
    f.create_dataset("big", shape=(40000, 40000), dtype="f8", chunks=(100, 100))
