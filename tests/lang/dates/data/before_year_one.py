#!/usr/bin/env python3
# Prints the expected dates of before_year_one.ovs: days before 0001-01-01 on the proleptic Julian
# calendar with a year 0 (leap, as every year divisible by 4 with its sign), by Julian day numbers,
# with their weekdays. Run by hand; the expected output holds the printed lines.
DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]


def jdn(y, m, d):
    a = (14 - m) // 12
    yy, mm = y + 4800 - a, m + 12 * a - 3
    return d + (153 * mm + 2) // 5 + 365 * yy + yy // 4 - 32083


def from_jdn(j):
    c = j + 32082
    d = (4 * c + 3) // 1461
    e = c - 1461 * d // 4
    m = (5 * e + 2) // 153
    return d - 4800 + m // 10, m + 3 - 12 * (m // 10), e - (153 * m + 2) // 5 + 1


start = jdn(1, 1, 1)
for k in [0, 1, 2, 59, 60, 306, 365, 366, 367, 1461, 1462, 10000, 100000, 730000]:
    y, m, d = from_jdn(start - k)
    print("%d-%02d-%02d %s" % (y, m, d, DAYS[(start - k + 1) % 7]))
