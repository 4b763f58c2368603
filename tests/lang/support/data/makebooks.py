# Writes the workbook fixtures of loadd_sheet_formulas and loadd_sheet_far through Debian's
# python3-openpyxl, and copies small.xls and small.xlsx under each other's extension.
# Not a reader. Usage: /usr/bin/python3 makebooks.py (in this folder)
import shutil

import openpyxl

# formulas.xlsx: openpyxl keeps a formula without its result (<f>A2*2</f><v></v>). Sheet
# "data" has plain numbers and texts; sheet "calc" a column of formulas beside its numbers.
book = openpyxl.Workbook()
data = book.active
data.title = "data"
for row in [["x", "y"], [1, 2.5], [2, None], [3, -4]]:
    data.append(row)
calc = book.create_sheet("calc")
calc.append(["a", "twice", "flag"])
calc.append([3, "=A2*2", True])
calc.append([5, "=A3*2", "=A3>4"])
calc.append([7, 14, False])
book.save("formulas.xlsx")

# far.xlsx: A1, B1 and the sheet's last cell XFD1048576.
book = openpyxl.Workbook()
sheet = book.active
sheet["A1"] = 1
sheet["B1"] = 2
sheet["XFD1048576"] = 3
book.save("far.xlsx")

shutil.copyfile("small.xls", "xlsnamed.xlsx")
shutil.copyfile("small.xlsx", "xlsxnamed.xls")
