#!/usr/bin/python3
# Writes the HDF5 fixtures of the tests beside it with Debian's h5py (python3-h5py):
#   sets.h5         data sets and attributes as h5py writes them: variable-length string lists, scalar
#                   attributes, a 1-D "headers" list, and sets of strings, complex numbers, records,
#                   a null space and booleans; attributes of complex numbers, records, opaque bytes and
#                   an enumeration; chunked sets whose chunks do not divide them (k, k3)
#   forged_w*.h5    a small file with one 8-byte word of its first 4 KB set to all ones: the words of
#                   the systematic sweep (each word 0, all ones, an address past the end) that crashed
#                   the HDF5 library inside the program (016: everywhere, 086: a corrupted heap, 178:
#                   the group path /g1/g2 only)
#   forged_w110.h5  the same file with word 110 (inside the type of /x) set to an address past the end:
#                   it opens and reads, but a write of doubles crashed the type conversion
#   forged_heap.h5  the small file with the size of the third object of its global heap (a string of
#                   the "headers" list) set to 239: the library loops reading it
#   forged_cols.h5  the small file with the column count of /x (and its maximum) forged to 2^32
# Not a test itself. Usage: make_fixtures.py (writes into its own folder)
import os
import struct
import tempfile

import h5py
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))


def small(path):
    with h5py.File(path, "w") as f:
        f["x"] = np.arange(12.0).reshape(3, 4)
        g = f.create_group("g1").create_group("g2")
        d = g.create_dataset("x", data=np.arange(20.0).reshape(4, 5), chunks=(2, 5))
        d.attrs["headers"] = ["a", "b", "c", "d", "e"]
        f["x"].attrs["unit"] = "EUR"
        f["x"].attrs["n"] = 42


def sets(path):
    with h5py.File(path, "w") as f:
        m = f.create_dataset("m", data=np.arange(6.0).reshape(3, 2))
        m.attrs["headers"] = ["alpha", "beta"]
        m.attrs["n"] = 42
        m.attrs["cur"] = "EUR"
        m.attrs["list"] = ["one", "two", "three"]
        m.attrs["fixed"] = np.array([b"ab", b"cde"])
        m.attrs["grid"] = np.array([["a", "b"], ["c", "d"]], dtype=h5py.string_dtype())
        m.attrs["cplx"] = np.array([1 + 2j, 3 - 4j])
        m.attrs["rec"] = np.array([(1, 2.0)], dtype=[("a", "i4"), ("b", "f8")])
        m.attrs["raw"] = np.void(b"ab")
        m.attrs["flag"] = np.array([1, 2], dtype=h5py.enum_dtype({"A": 1, "B": 2}, basetype="i1"))
        f["s"] = np.array([b"x", b"yz"])
        f["vs"] = ["p", "q"]
        f["c"] = np.array([1 + 2j, 3 - 4j])
        f["r"] = np.array([(1, 2.0)], dtype=[("a", "i4"), ("b", "f8")])
        f["e"] = h5py.Empty("f8")
        f["b"] = np.array([True, False])
        f.create_dataset("k", data=np.arange(35.0).reshape(7, 5), chunks=(3, 2))
        f.create_dataset("k3", data=np.arange(60.0).reshape(3, 4, 5), chunks=(2, 3, 2), compression="gzip")


def forged(base, name, offset, value):
    b = bytearray(base)
    b[offset:offset + 8] = value
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(b)


sets(os.path.join(HERE, "sets.h5"))
with tempfile.TemporaryDirectory() as tmp:
    small(os.path.join(tmp, "small.h5"))
    with open(os.path.join(tmp, "small.h5"), "rb") as f:
        base = f.read()
for word in (16, 86, 178):
    forged(base, "forged_w%03d.h5" % word, word * 8, b"\xff" * 8)
forged(base, "forged_w110.h5", 110 * 8, struct.pack("<Q", 4 * len(base)))
# The global heap: a 16-byte header, then objects of 16-byte headers and 8 bytes of text each.
heap = base.index(b"GCOL")
looped = bytearray(base)
looped[heap + 16 + 2 * 24 + 8] = 239
with open(os.path.join(HERE, "forged_heap.h5"), "wb") as out:
    out.write(looped)
# /x is 3 x 4: its current and maximum sizes are the words holding 3, 4, 3, 4 in a row.
dims = base.index(struct.pack("<4Q", 3, 4, 3, 4))
cols = bytearray(base)
cols[dims + 8:dims + 16] = struct.pack("<Q", 2 ** 32)
cols[dims + 24:dims + 32] = struct.pack("<Q", 2 ** 32)
with open(os.path.join(HERE, "forged_cols.h5"), "wb") as out:
    out.write(cols)
