# Writes ids.h5, the fixture of loadd_hdf5_ids: integer sets past 2^53 as h5py 3.7 writes them
# (Debian's python3-h5py):
#   /ids    4 x 2 int64, headers attribute id, qty: ids 2^53 + 1, -(2^53 + 3), 12 and 2^53 + 5 with
#           small counts (3 of the ids round as doubles)
#   /uids   4 x 1 uint64: 2^64 - 1, 2^53 + 1, 5, 2^63 (2 round)
#   /exact  3 x 1 int64: 2^60, -(2^53 + 2), 7, all held exactly by doubles
#   /wide   2 x 3 int64: 2^53 + 1 in the second row's third column only
#   /tiled  4 x 3 int64 in chunks of 2 x 2: 2^53 + 1 at rows 2 (column 1), 1 and 4 (column 3), so
#           that a later chunk holds the first in row order
#   /pairs  3 x 2 uint64, headers attribute a, b: 2^53 + 1 in row 3 of a, 2^53 + 3 in rows 1 and 2 of b
#   /tagged 3 x 1 int64 of small counts, with integer attributes:
#           order  int64 scalar 2^53 + 1 (rounds)
#           ids    2 x 2 int64: 1, -(2^53 + 3); 2^53 + 5, 2 (2 round)
#           exact  int64: 2^60, -(2^53 + 2), 7 (held exactly), and count, an int64 scalar 42
#           uids   uint64: 5, 2^63 + 1, 2^64 - 1, 2^63 (2 round)
#           small  int32: 2^31 - 1, -2^31 (no 32-bit integer rounds)
# Usage: /usr/bin/python3 makeids.py (in this folder)
import h5py
import numpy as np

P = 2**53
with h5py.File("ids.h5", "w") as f:
    f["ids"] = np.array([[P + 1, 4], [-(P + 3), 2], [12, 7], [P + 5, 1]], dtype=np.int64)
    f["ids"].attrs["headers"] = np.array([b"id", b"qty"])
    f["uids"] = np.array([2**64 - 1, P + 1, 5, 2**63], dtype=np.uint64)
    f["exact"] = np.array([2**60, -(P + 2), 7], dtype=np.int64)
    f["wide"] = np.array([[1, 2, 3], [4, 5, P + 1]], dtype=np.int64)
    t = np.arange(12, dtype=np.int64).reshape(4, 3)
    t[1, 0] = t[0, 2] = t[3, 2] = P + 1
    f.create_dataset("tiled", data=t, chunks=(2, 2))
    f["pairs"] = np.array([[1, P + 3], [2, P + 3], [P + 1, 3]], dtype=np.uint64)
    f["pairs"].attrs["headers"] = np.array([b"a", b"b"])
    f["tagged"] = np.array([3, 1, 2], dtype=np.int64)
    a = f["tagged"].attrs
    a["order"] = np.int64(P + 1)
    a["ids"] = np.array([[1, -(P + 3)], [P + 5, 2]], dtype=np.int64)
    a["exact"] = np.array([2**60, -(P + 2), 7], dtype=np.int64)
    a["count"] = np.int64(42)
    a["uids"] = np.array([5, 2**63 + 1, 2**64 - 1, 2**63], dtype=np.uint64)
    a["small"] = np.array([2**31 - 1, -(2**31)], dtype=np.int32)
