# Writes the Stata files of loadd_stata_blanks through pandas' to_stata (Debian's pandas 1.5), and
# the test's expected output from pandas.read_stata of each file, so that the test compares the
# loader with pandas value for value:
#   blanks114.dta, blanks118.dta      releases 114 and 118, strings in str# fields
#   blanks114msf.dta                  release 114, most significant byte first
#   strl117.dta, strl118.dta, strl119.dta   the strings as long strings (strL)
#   blanks_numbers.csv                pandas' numbers of the files (empty: missing), dates as
#                                     seconds since 1970
# Every file holds one frame: strings with blanks before, after and inside them (the longest fills
# its field, no terminator), an empty one, one of a non-ASCII letter; integers of three widths at
# their ends, floats
# and doubles with a missing value and -0, and a date and time.
# Usage: /usr/bin/python3 makeblanks.py (in this folder); writes ../loadd_stata_blanks.out too.
import numpy as np
import pandas as pd

frame = pd.DataFrame({
    "s": ["  padded  ", "x", "", "\u00e9  ", "tail   ", " a b ", "fills6"],
    "i8": np.array([-127, -1, 0, 100, 5, 1, 2], dtype=np.int8),
    "i16": np.array([-32767, -1, 0, 32740, 7, 1, 2], dtype=np.int16),
    "i32": np.array([-2147483647, -1, 0, 2147483620, 9, 1, 2], dtype=np.int32),
    "f": np.array([-1.5, np.nan, 0, 1e30, -0.0, 0.1, 2], dtype=np.float32),
    "d": [-1e300, np.nan, 0.0, 8e307, -0.0, 0.1, 2.5],
    "when": pd.to_datetime(["2024-03-30 22:00:00", "1960-01-01", "1969-12-31 23:59:59", "2000-02-29 12:00:00",
                            "1900-01-01", "2038-01-19 03:14:08", "1970-01-01"]),
})
files = {"blanks114.dta": dict(version=114), "blanks118.dta": dict(version=118),
         "blanks114msf.dta": dict(version=114, byteorder=">")}
for v in (117, 118, 119):
    files[f"strl{v}.dta"] = dict(version=v, convert_strl=["s"])
for name, options in files.items():
    frame.to_stata(name, write_index=False, **options)

numbers = ["i8", "i16", "i32", "f", "d", "when"]
first = None
out = []
for name in files:
    back = pd.read_stata(name)
    if first is None:
        first = back
        table = pd.DataFrame({c: back[c].astype("float64") for c in numbers[:-1]})
        table["when"] = (back["when"] - pd.Timestamp("1970-01-01")).dt.total_seconds()
        with open("blanks_numbers.csv", "w") as f:
            f.write(",".join(numbers) + "\n")
            for row in table.itertuples(index=False):
                f.write(",".join("" if np.isnan(v) else repr(float(v)) for v in row) + "\n")
    assert back[numbers].equals(first[numbers]), name
    texts = back["s"]
    if name == "strl117.dta":  # pandas writes these long strings in UTF-8 and reads them as Latin-1
        texts = [s.encode("latin-1").decode("utf-8") for s in texts]
    out.append(name)
    out.extend("[" + s + "]" for s in texts)
    out.append("numbers that differ from pandas': 0")
with open("../loadd_stata_blanks.out", "w") as f:
    f.write("\n".join(out) + "\n")
