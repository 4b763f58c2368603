# References of the standard normal density out to where it leaves the doubles and of the gamma
# function up to 171.5, from mpmath at 60 digits: one line per point, "f x value", f 1 for pdfn
# (0 where the density is below the smallest double) and 2 for gamma.
# Usage: python3 special_tails.py > special_tails.txt
import mpmath as mp

mp.mp.dps = 60
for a in (0.0, 1.0, 5.0, 10.0, 20.0, 30.0, 35.0, 37.0, 37.5, 37.6, 38.0, 38.5, 38.6, 39.0, 40.0):
    for x in ((a, -a) if a else (a,)):
        v = mp.npdf(x)
        print(1, repr(x), repr(float(v)))
for k in range(1, 344):
    x = 0.5 * k
    print(2, repr(x), repr(float(mp.gamma(x))))
