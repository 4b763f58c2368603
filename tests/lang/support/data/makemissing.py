# Writes the fixtures of loadd_missing_words and prints pandas' reading of each one, cell by cell
# as that program prints them (NaN for a missing value, inf and -inf, other numbers "%.17g").
# r_writecsv.csv is written by hand in the form R's write.csv gives (quoted header with an empty
# first name, row names, unquoted NA, quoted texts): the first ten rows of R's airquality and a
# column v = 1.5, NA, -0.25, 1e300, 2, 3 (R writes 1e+300). The others are written here.
# Usage: /usr/bin/python3 makemissing.py (in this folder; pandas 1.5.3, NumPy 1.24.2)
import numpy as np
import pandas as pd

rows = [(41, 190, 7.4, "1.5"), (36, 118, 8, "NA"), (12, 149, 12.6, "-0.25"), (18, 313, 11.5, "1e+300"),
        ("NA", "NA", 14.3, "2"), (28, "NA", 14.9, "3"), (23, 299, 8.6, "NA"), (19, 99, 13.8, "NA"),
        (8, 19, 20.1, "NA"), ("NA", 194, 8.6, "NA")]
with open("r_writecsv.csv", "w", newline="") as f:
    f.write('"","Ozone","Solar.R","Wind","v","site"\n')
    for i, (o, s, w, v) in enumerate(rows, 1):
        site = "NA" if i == 3 else '"s%d"' % i
        f.write('"%d",%s,%s,%s,%s,%s\n' % (i, o, s, w, v, site))

# pandas: missing written as empty (its default) and as NaN, infinities as inf and -inf.
df = pd.DataFrame({"x": [1.25, np.nan, np.inf, -np.inf, 0.1],
                   "n": [1.0, 2.0, np.nan, 4.0, 5.0],
                   "t": ["a", None, "c", "d", "e"]})
df.to_csv("pandas_inf.csv", index=False)
df.to_csv("pandas_nan.csv", index=False, na_rep="NaN")

# NumPy: nan and inf as savetxt prints them.
a = np.array([[1.0, np.nan, 3.0], [np.inf, 5.5, -np.inf], [7.0, 8.0, np.nan]])
np.savetxt("numpy_savetxt.csv", a, delimiter=",", header="a,b,c", comments="")

# A sheet: number columns with text cells n/a and NA, a column with a word that is no missing value.
import openpyxl
book = openpyxl.Workbook()
sheet = book.active
for row in [["a", "b", "c"], [1, 2.5, "x"], ["n/a", "NA", 2], [3.5, -1, "y"]]:
    sheet.append(row)
book.save("words.xlsx")

# The other words, and Inf in other cases; column w holds a word that is no missing value.
with open("words.csv", "w", newline="") as f:
    f.write("k,u,w\n1,N/A,1\n2,NULL,2\n3,#N/A,x\n4,nan,4\n5,NaN,5\n6,INF,6\n7,-Infinity,7\n8,n/a,8\n")


def cell(v):
    if isinstance(v, str):
        return v
    if np.isnan(v):
        return "NaN"
    if np.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%.17g" % v


# A column without a name is X and its position, as loadd names it.
for name in ["r_writecsv.csv", "pandas_inf.csv", "pandas_nan.csv", "numpy_savetxt.csv", "words.csv", "words.xlsx"]:
    p = pd.read_excel(name) if name.endswith(".xlsx") else pd.read_csv(name)
    print(name)
    for j, c in enumerate(p.columns):
        if p[c].dtype.kind == "f" or p[c].dtype.kind == "i":
            shown = "X%d" % (j + 1) if str(c).startswith("Unnamed: ") else c
            print(" ".join([str(shown) + ":"] + [cell(float(v)) for v in p[c]]))
