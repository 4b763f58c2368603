# Writes baddates.csv, the fixture of loadd_bad_dates: 300 rows of an id, an ISO day (day i
# after 2024-01-01), a US day (mm/dd/yyyy) of the same day and a value; row 151 of the data
# holds 2024-02-30 and 02/30/2024 (past the rows the loader sniffs), row 200 2023-02-29 and
# 04/31/2024. Usage: /usr/bin/python3 makedates.py (in this folder)
import datetime

start = datetime.date(2024, 1, 1)
with open("baddates.csv", "w", newline="") as f:
    f.write("id,iso,us,v\n")
    for i in range(1, 301):
        d = start + datetime.timedelta(days=i)
        iso, us = d.isoformat(), d.strftime("%m/%d/%Y")
        if i == 151:
            iso, us = "2024-02-30", "02/30/2024"
        if i == 200:
            iso, us = "2023-02-29", "04/31/2024"
        f.write("%d,%s,%s,%d\n" % (i, iso, us, i * 10))
