# Writes the .xls fixture of the book layer's tests: sheet "Data" with a header, numbers, a text
# and a date and time; sheet "Empty" with nothing. Usage: makexls.py out.xls
import datetime
import sys

import xlwt

book = xlwt.Workbook()
data = book.add_sheet("Data")
for c, name in enumerate(["id", "name", "when"]):
    data.write(0, c, name)
when = xlwt.easyxf(num_format_str="mm/dd/yyyy hh:mm:ss")
data.write(1, 0, 1)
data.write(1, 1, "ann")
data.write(1, 2, datetime.datetime(2020, 1, 1, 13, 5, 7), when)
data.write(2, 0, 2.5)
data.write(2, 1, "bo \u00e9")
book.add_sheet("Empty")
book.save(sys.argv[1])
