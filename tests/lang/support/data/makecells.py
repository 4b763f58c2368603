# Writes the Python-made fixtures of loadd_no_header, loadd_delimiters, loadd_nul_bytes,
# loadd_long_fractions, loadd_record_rows and loadd_text_ids through Debian's python3-pandas 1.5,
# python3-openpyxl 3.0 and python3-xlwt 1.3.
# Usage: /usr/bin/python3 makecells.py (in this folder)
import openpyxl
import pandas as pd
import xlwt

# noheader_na.xlsx: no header row, the first row's number a text NA as R's writers leave it.
book = openpyxl.Workbook()
sheet = book.active
for row in [["Oslo", "NA", 1], ["Bergen", 5, 2], ["Tromso", 7.5, 3], ["Bodo", -2, 4]]:
    sheet.append(row)
book.save("noheader_na.xlsx")
# noheader_nan.csv: the same shape with pandas' NaN in the first row.
pd.DataFrame({"a": ["a1", "a2", "a3"], "b": [float("nan"), 2.5, 3.5], "c": [1, 2, 3]}).to_csv(
    "noheader_nan.csv", header=False, index=False, na_rep="NaN")
# nulpad.csv: a text whose end eight NUL bytes pad, as a killed writer or a preallocated copy
# leaves it; nulinside.csv: one NUL after a cell with more lines after it.
with open("nulpad.csv", "wb") as f:
    f.write(b"x\n10\n20\n30\n" + b"\0" * 8)
with open("nulinside.csv", "wb") as f:
    f.write(b"x\n10\n20\0\n30\n")
# utf16le.csv, utf16be.csv: two columns as UTF-16 without a byte order mark.
pd.DataFrame({"x": [10, 20, 30], "y": [1, 2, 3]}).to_csv("utf16le.csv", index=False, encoding="utf-16-le")
pd.DataFrame({"x": [10, 20, 30], "y": [1, 2, 3]}).to_csv("utf16be.csv", index=False, encoding="utf-16-be")
# pipe_datetime.csv, pipe_times.csv: pandas' to_csv(sep="|") with a date-time and a time column;
# tab_index.tsv: to_csv(sep="\t") with its index, whose header starts with an empty field.
pd.DataFrame({"id": range(1, 7), "name": ["n%d" % i for i in range(6)], "x": [0.5 * i for i in range(6)],
              "t": pd.date_range("2024-01-05 10:01:00", periods=6, freq="min")}).to_csv(
    "pipe_datetime.csv", sep="|", index=False)
pd.DataFrame({"id": range(1, 7), "name": ["n%d" % i for i in range(6)],
              "t": ["10:%02d:00" % i for i in range(6)]}).to_csv("pipe_times.csv", sep="|", index=False)
pd.DataFrame({"a": [1, 2, 3], "t": ["x", "y", "z"]}).to_csv("tab_index.tsv", sep="\t")
# instants.csv: instants with fractions of 4, 6 and 9 digits: pandas' to_csv of a UTC column of
# microseconds (t) and of a column of nanoseconds (ns), and ISO texts as Python and loggers write
# them (z: 6 digits, q: 4 digits).
t = pd.to_datetime(["2024-03-30T22:00:00.123456Z", "2024-03-30T22:00:01.5Z", "2024-03-30T22:00:02.000001Z"])
pd.DataFrame({"t": t,
              "ns": pd.to_datetime(["2024-03-30 22:00:00.123456789", "2024-03-30 22:00:01.000000001",
                                    "2024-03-30 22:00:02.999999999"]),
              "z": [x.strftime("%Y-%m-%dT%H:%M:%S.%fZ") for x in t],
              "q": [x.strftime("%Y-%m-%dT%H:%M:%S.%f")[:-2] + "Z" for x in t],
              "v": [1, 2, 3]}).to_csv("instants.csv", index=False)
# multiline_notes.csv: pandas' to_csv of notes that hold line feeds (quoted fields over two lines).
pd.DataFrame({"id": [1, 2, 3, 4, 5, 6], "note": ["a\nb", "c\nd", "x", "e\nf", "y", "z"]}).to_csv(
    "multiline_notes.csv", index=False)
# textids.xlsx: 18-digit order ids kept as text cells (format @), as a sheet of orders holds them,
# beside a number column; the first ids past 2^53 and no double holds them.
book = openpyxl.Workbook()
sheet = book.active
sheet.append(["id", "qty"])
for i, qty in enumerate([5, 7, 9, 11]):
    sheet.append([str(123456789012345678 + 2 * i + 1) if i < 3 else "42", qty])
    sheet.cell(row=i + 2, column=1).number_format = "@"
book.save("textids.xlsx")
# textids.xls: the same cells as a text-formatted .xls.
book = xlwt.Workbook()
sheet = book.add_sheet("orders")
text = xlwt.easyxf(num_format_str="@")
for j, name in enumerate(["id", "qty"]):
    sheet.write(0, j, name)
for i, qty in enumerate([5, 7, 9, 11]):
    sheet.write(i + 1, 0, str(123456789012345678 + 2 * i + 1) if i < 3 else "42", text)
    sheet.write(i + 1, 1, qty)
book.save("textids.xls")
