# Writes filters.h5, the HDF5 fixture of loadd_hdf5_filters, through Debian's python3-h5py 3.7
# (HDF5 1.10): sets of 3 x 2 doubles 0..5 in one chunk each,
#   /lzf       compressed by h5py's own lzf filter (id 32000), which the HDF5 library lacks
#   /optional  an optional filter of id 40001 that nothing provides: its chunk is stored
#              unfiltered, and reads without it
#   /deflate   compressed by deflate (gzip), which the library has
#   /damaged   the same, its compressed chunk then overwritten with other bytes
# Usage: /usr/bin/python3 makefilters.py (in this folder)
import h5py
import numpy as np

v = np.arange(6.0).reshape(3, 2)
with h5py.File("filters.h5", "w") as f:
    f.create_dataset("lzf", data=v, chunks=(3, 2), compression="lzf")
    f.create_dataset("optional", data=v, chunks=(3, 2), compression=40001, allow_unknown_filter=True)
    f.create_dataset("deflate", data=v, chunks=(3, 2), compression="gzip")
    d = f.create_dataset("damaged", data=v, chunks=(3, 2), compression="gzip")
    chunk = d.id.get_chunk_info(0)
with open("filters.h5", "r+b") as f:
    f.seek(chunk.byte_offset)
    f.write(bytes(range(0xA0, 0xA0 + chunk.size)))
