#!/usr/bin/python3
# Writes the seed corpus of the HDF5 replies fuzz target (corpus/h5replies): for each program of
# h5programs.cpp, a selector byte and the replies a reader gives its requests (the exchange of
# connectors/h5read/h5stream.h, little-endian as on the machine), as every reader of the program
# gets the same stream.
# Usage: tests/fuzz/make_h5replies_corpus.py   (rewrites the folder's seeds; regress-* stay)
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "h5replies")


def opened():
    return b"F"


def info(dims, kind=0):
    return b"D" + struct.pack("<I", len(dims)) + b"".join(struct.pack("<Q", d) for d in dims) + bytes([kind])


def piece(offset, count, values):
    out = b"P" + b"".join(struct.pack("<Q", x) for x in offset) + b"".join(struct.pack("<Q", x) for x in count)
    return out + b"".join(struct.pack("<d", v) for v in values)


def end():
    return b"Z"


def shape(tag, dims):
    return tag + struct.pack("<I", len(dims)) + b"".join(struct.pack("<Q", d) for d in dims)


def texts(dims, items):
    return shape(b"T", dims) + b"".join(struct.pack("<I", len(t)) + t for t in items)


def numbers(dims, values, rounded=0, first=0):
    out = shape(b"M", dims) + b"".join(struct.pack("<d", v) for v in values)
    return out + struct.pack("<QQ", rounded, first)


def failed(step):
    return b"E" + bytes([step])


SEEDS = {
    "read-0": (0, opened() + info([3, 2]) + piece([0, 0], [3, 2], range(6)) + end()),
    "read-scalar-0": (0, opened() + info([]) + piece([], [], [2.5]) + end()),
    "read-pieces-0": (0, opened() + info([3, 2]) + piece([0, 0], [2, 2], range(4)) + piece([2, 0], [1, 2], [7, 8]) + end()),
    "read-strings-0": (0, opened() + info([3], 1)),
    "read-failed-0": (0, opened() + info([3, 2]) + failed(5)),
    "part-1": (1, opened() + info([4, 4]) + piece([0, 0], [2, 1], [1, 2]) + end()),
    "units-2": (2, opened() + info([3, 2]) + texts([], [b"metres"])),
    "scale-2": (2, opened() + info([3, 2]) + numbers([1, 2], [0.5, 2.0])),
    "ids-2": (2, opened() + info([3, 2]) + numbers([2], [9007199254740992.0, 3.0], 1, 0)),
    "none-2": (2, opened() + info([3, 2]) + b"N"),
    "headers-3": (3, opened() + info([3, 2]) + texts([2], [b"alpha", b"beta"])),
    "cube-3": (3, opened() + info([3, 2]) + numbers([2, 3, 4], range(24))),
    "handle-4": (4, opened() + info([3, 2]) + numbers([], [1.0]) + numbers([2], [1.0, 0.0]) +
                 texts([2], [b"a", b"b"]) + piece([0, 0], [2, 2], range(4)) + end() + piece([0, 0], [1, 2], [5, 6]) + end()),
    "handle-plain-4": (4, opened() + info([5]) + b"N" + b"N" + piece([0], [2], [1, 2]) + end() +
                       piece([0], [3], [3, 4, 5]) + end()),
    "cube-5": (5, opened() + info([2, 3, 4]) + piece([0, 0, 0], [2, 3, 4], range(24)) + end()),
    "notopen-5": (5, failed(0)),
}


def main():
    for name in os.listdir(HERE):
        if not name.startswith("regress-"):
            os.remove(os.path.join(HERE, name))
    for name, (selector, stream) in SEEDS.items():
        with open(os.path.join(HERE, name + ".bin"), "wb") as out:
            out.write(bytes([selector]) + stream)


main()
