# Writes the Python-made fixtures of loadd_plain_quotes, loadd_no_header, loadd_delimiters and
# loadd_nul_bytes through Debian's python3-pandas 1.5 and python3-openpyxl 3.0.
# Usage: /usr/bin/python3 makecells.py (in this folder)
import openpyxl
import pandas as pd

# noheader_na.xlsx: no header row, the first row's number a text NA as R's writers leave it.
book = openpyxl.Workbook()
sheet = book.active
for row in [["Oslo", "NA", 1], ["Bergen", 5, 2], ["Tromso", 7.5, 3], ["Bodo", -2, 4]]:
    sheet.append(row)
book.save("noheader_na.xlsx")
# noheader_nan.csv: the same shape with pandas' NaN in the first row.
pd.DataFrame({"a": ["a1", "a2", "a3"], "b": [float("nan"), 2.5, 3.5], "c": [1, 2, 3]}).to_csv(
    "noheader_nan.csv", header=False, index=False, na_rep="NaN")
