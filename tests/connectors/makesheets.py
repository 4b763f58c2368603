# Writes small.xls, the cells of makesheets.cpp's small.xlsx through Debian's python3-xlwt: sheet
# "Data" (header, numbers, texts, a date column, a date and time column, empty cells) and sheet
# "Other". Usage: /usr/bin/python3 makesheets.py out.xls
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
data = book.add_sheet("Data")
other = book.add_sheet("Other")
day = xlwt.easyxf(num_format_str="mm/dd/yyyy")
stamp = xlwt.easyxf(num_format_str="mm/dd/yyyy hh:mm:ss")
for c, name in enumerate(["id", "name", "score", "day", "when"]):
    data.write(0, c, name)
names = ["ann", "bo", "caf\u00e9"]
scores = [1.5, None, -2.25]
days = [datetime.datetime(2025, 2, 23), datetime.datetime(2020, 1, 1), None]
stamps = [datetime.datetime(2025, 2, 23, 13, 45, 30), datetime.datetime(2020, 1, 1, 0, 0, 1),
          datetime.datetime(1999, 12, 31, 23, 59, 59)]
for r in range(3):
    data.write(r + 1, 0, r + 1)
    data.write(r + 1, 1, names[r])
    if scores[r] is not None:
        data.write(r + 1, 2, scores[r])
    if days[r] is not None:
        data.write(r + 1, 3, days[r], day)
    data.write(r + 1, 4, stamps[r], stamp)
other.write(0, 0, "a")
other.write(0, 1, "b")
other.write(1, 0, 10)
other.write(1, 1, 20)
book.save(sys.argv[1])
