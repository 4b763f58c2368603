# Writes the fixtures of loadd_header_shapes, loadd_quoted_delimiters, loadd_cell_edges and
# loadd_trapped_errors through Debian's python3-pandas 1.5, python3-openpyxl 3.0 and python3-h5py 3.7.
# Usage: /usr/bin/python3 makeshapes.py (in this folder)
import datetime

import h5py
import numpy as np
import openpyxl
import pandas as pd

# rownames.txt: a data frame with row names as R's write.table writes it (no header field over
# the row names), space-separated and quoted: mtcars' first three rows.
with open("rownames.txt", "w", newline="\n") as f:
    f.write('"mpg" "cyl" "disp" "hp" "drat" "wt" "qsec" "vs" "am" "gear" "carb"\n')
    f.write('"Mazda RX4" 21 6 160 110 3.9 2.62 16.46 0 1 4 4\n')
    f.write('"Mazda RX4 Wag" 21 6 160 110 3.9 2.875 17.02 0 1 4 4\n')
    f.write('"Datsun 710" 22.8 4 108 93 3.85 2.32 18.61 1 1 4 1\n')
# rowname2.csv: the same shape with commas; pandas' index_label=False writes it so.
pd.DataFrame({"a": [1, 3], "b": [2, 4]}, index=["r1", "r2"]).to_csv("rowname2.csv", index_label=False)
# yearhead.csv, yearvalue.csv: one header name that looks like a number.
pd.DataFrame({"id": [1, 2, 3], "name": ["alice", "bob", "carol"], "2020": [10, 20, 30]}).to_csv(
    "yearhead.csv", index=False)
pd.DataFrame({"id": [1, 2, 3], "value": [4.5, 5.5, 6.5], "2020": [10, 20, 30]}).to_csv(
    "yearvalue.csv", index=False)
# yearhead.xlsx: sheet "text" with the header cell "2020" a text, sheet "number" with it a number.
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "text"
for row in [["id", "name", "2020"], [1, "alice", 10], [2, "bob", 20], [3, "carol", 30]]:
    sheet.append(row)
sheet = book.create_sheet("number")
for row in [["id", "name", 2020], [1, "alice", 10], [2, "bob", 20], [3, "carol", 30]]:
    sheet.append(row)
book.save("yearhead.xlsx")
# longhead.csv: a header with one name more than the rows have fields.
with open("longhead.csv", "w", newline="\n") as f:
    f.write("a,b,c\n1,2\n3,4\n")
# blanknum.csv: numbers with a blank before the delimiter.
with open("blanknum.csv", "w", newline="\n") as f:
    f.write("x,y,z\n12 ,a, 7\n14 ,b, 8\n")

# quoted_*.csv: pandas' to_csv of frames whose text column has quoted delimiters beside a column
# of times, URLs, HH:MM times or UTC instants; a ";" file with quoted ";".
rng = np.random.default_rng(157)
n = 40
names = [("Bo, Jr" if i % 3 == 0 else "Ann " + str(i)) for i in range(n)]
stamps = pd.date_range("2024-07-08 02:24:09", periods=n, freq="37min")
frame = pd.DataFrame({"id": np.arange(1, n + 1), "name": names, "stamp": stamps})
for j in range(8):
    frame["v" + str(j)] = np.round(rng.normal(size=n), 4)
frame.to_csv("quoted_datetime.csv", index=False)
small = pd.DataFrame({"id": range(1, 7), "name": ["Bo, Jr", "Al", "Cy", "Bo, Jr", "Di", "Ed"]})
small.assign(url=["http://example.org/p" + str(i) for i in range(6)]).to_csv("quoted_url.csv", index=False)
small.assign(at=["10:0" + str(i) for i in range(6)]).to_csv("quoted_hhmm.csv", index=False)
small.assign(at=["2024-07-08T10:05:0" + str(i) + "Z" for i in range(6)]).to_csv("quoted_isoz.csv", index=False)
small.assign(name=["Bo; Jr", "Al", "Cy", "Bo; Jr", "Di", "Ed"],
             at=["10:0" + str(i) for i in range(6)]).to_csv("quoted_semi.csv", index=False, sep=";")

# shapes.h5: sets loadd cannot take as a matrix (3-D, scalar) and one without rows.
with h5py.File("shapes.h5", "w") as f:
    f["cube"] = np.arange(24.0).reshape(2, 3, 4)
    f["scalar"] = 3.5
    f["empty"] = np.zeros((0, 3))

# dblmax.xlsx: openpyxl writes the largest double as 1.797693134862316e+308.
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["x"])
for v in [1.5, 1.7976931348623157e308, -1.7976931348623157e308, 2.5]:
    sheet.append([v])
book.save("dblmax.xlsx")

# fraction.csv: UTC instants with one to three digits of fractional seconds, as Go's RFC 3339
# formatting with trimmed zeros writes them, and R's %OS1 style without a zone.
with open("fraction.csv", "w", newline="\n") as f:
    f.write("at,local\n2024-03-30T22:00:00.5Z,2024-03-30 22:00:00.5\n"
            "2024-03-30T22:00:00.25Z,2024-03-30 22:00:00.25\n2024-03-30T22:00:00.125Z,2024-03-30 22:00:00.125\n")
# bigids.csv: int64 ids past 2^53 beside small ones (pandas writes them whole).
pd.DataFrame({"id": np.array([9007199254740993, 9007199254740992, 12], dtype=np.int64),
              "n": [1, 2, 3]}).to_csv("bigids.csv", index=False)
with open("longids.csv", "w", newline="\n") as f:
    f.write("id,n\n12345678901234567890,1\n98765432109876543210,2\n")
# blanktail.csv: a frame whose file ends in a line of blanks, as editors leave it.
pd.DataFrame({"a": [1, 2], "b": [3, 4]}).to_csv("blanktail.csv", index=False)
with open("blanktail.csv", "a", newline="\n") as f:
    f.write("   \n\t\n")
# utf16.csv: pandas' to_csv in UTF-16 (a byte order mark first).
pd.DataFrame({"a": [1, 2, 3], "b": ["x", "y", "z"]}).to_csv("utf16.csv", index=False, encoding="utf-16")
# empty.csv: no bytes at all.
open("empty.csv", "w").close()
# tiny118.dta: a Stata file of release 118 with one double column of three rows; the address-space
# test (tests/kernel/files/support/loadd_limits.sh) makes a sparse copy of 1.5x10^8 rows from it.
pd.DataFrame({"a": np.arange(3.0)}).to_stata("tiny118.dta", write_index=False, version=118)
