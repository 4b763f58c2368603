#!/usr/bin/python3
# Writes the seed corpus of the HDF5 fuzz target (corpus/hdf5): small files made with h5py (Debian's
# python3-h5py, run as /usr/bin/python3), each with a selector byte before it that picks the
# target's program. Every file holds a set /x and a set /g1/g2/x of a kind of its own.
# Usage: tests/fuzz/make_hdf5_corpus.py   (rewrites the folder's seeds; the regress-* inputs, kept
# from the fuzzer's findings, stay)
import io
import os

import h5py
import numpy as np

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "hdf5")
PROGRAMS = 6  # the target's program count
STR = h5py.string_dtype()


def numbers(f):
    x = f.create_dataset("x", data=np.arange(6, dtype="f8").reshape(3, 2))
    x.attrs["units"] = np.bytes_("metres")
    x.attrs["scale"] = np.array([[0.5, 2.0]])
    x.attrs["headers"] = np.array(["alpha", "beta"], dtype=STR)
    x.attrs["types"] = np.array([1.0, 0.0])
    x.attrs["odat_version"] = 1.0
    g = f.create_dataset("g1/g2/x", data=np.arange(16, dtype="i4").reshape(4, 4), chunks=(2, 2),
                         compression="gzip", shuffle=True)
    g.attrs["units"] = "seconds"


def shapes(f):
    f.create_dataset("x", data=np.float64(2.5))
    f["x"].attrs["units"] = np.array([[b"ab", b"cd"], [b"ef", b"gh"]], dtype="S2")
    g = f.create_dataset("g1/g2/x", data=np.arange(24, dtype="f4").reshape(2, 3, 4))
    g.attrs["units"] = np.array([1 + 2j, 3 - 1j])


def kinds(f):
    f.create_dataset("x", data=np.array(["one", "two", "three"], dtype=STR))
    f["x"].attrs["scale"] = np.arange(24.0).reshape(2, 3, 4)
    rec = np.zeros(3, dtype=[("a", "i4"), ("b", "f8"), ("c", "S3")])
    f.create_dataset("g1/g2/x", data=rec)


def rows(f):
    x = f.create_dataset("x", shape=(5, 3), maxshape=(None, 3), chunks=(2, 3), dtype="u2", fillvalue=7)
    x[:2] = np.arange(6).reshape(2, 3)
    x.attrs["headers"] = np.array([b"p", b"q", b"r"])
    x.attrs["types"] = np.array([0.0, 1.0, 1.0])
    x.attrs["odat_version"] = 1.0
    f.create_dataset("g1/g2/x", data=np.arange(20, dtype=">f8").reshape(4, 5), chunks=(4, 1))


def empty(f):
    f.create_dataset("x", data=h5py.Empty("f8"))
    f["x"].attrs["units"] = h5py.Empty("S1")
    e = h5py.enum_dtype({"no": 0, "yes": 1}, basetype="u1")
    f.create_dataset("g1/g2/x", data=np.array([[0, 1], [1, 0]], dtype="u1"), dtype=e)


def column(f):
    f.create_dataset("x", data=np.linspace(0, 1, 4))
    f["x"].attrs["headers"] = np.bytes_("only")
    f.create_dataset("g1/g2/x", data=np.arange(9.0).reshape(3, 3), compression="lzf")


def image(make):
    buf = io.BytesIO()
    with h5py.File(buf, "w") as f:
        make(f)
    return buf.getvalue()


def main():
    for name in os.listdir(HERE):
        if not name.startswith("regress-"):
            os.remove(os.path.join(HERE, name))
    for k, make in enumerate([numbers, shapes, kinds, rows, empty, column]):
        data = image(make)
        for sel in (k, k + 1, k + 3):
            with open(os.path.join(HERE, "%s-%d.bin" % (make.__name__, sel % PROGRAMS)), "wb") as out:
                out.write(bytes([sel % PROGRAMS]) + data)


main()
