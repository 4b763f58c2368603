#!/usr/bin/env python3
# Writes dist_far_reference.csv: far tails and limits of distribution kernels against mpmath at
# 40 digits: the non-central F lower tail down to the double range and its quantile for tiny p,
# bivariate normal rectangles in the tails, the generalised Pareto cdf with shapes near 0, the
# Laplace quantile near 0 and 1, and the non-central t at huge and infinite t. Random cases and
# edge cases; run by hand, the tests read the committed table.
import random
import mpmath as mp

mp.mp.dps = 50
random.seed(20261230)
rows = []


def out(family, args, value):
    rows.append(family + "," + ",".join(repr(float(a)) for a in args) + "," + mp.nstr(value, 30))


def fnc_cdf(f, n1, n2, d):
    # every Poisson term from j = 0: in the lower tail the terms below the centre dominate
    f, n1, n2 = mp.mpf(f), mp.mpf(n1), mp.mpf(n2)
    xi = mp.mpf(d) ** 2 / 2
    x = n1 * f / (n1 * f + n2)
    total = mp.mpf(0)
    top = int(xi + 60 * mp.sqrt(xi) + 80)
    for j in range(top + 1):
        w = mp.exp(j * mp.log(xi) - xi - mp.loggamma(j + 1)) if xi > 0 else mp.mpf(j == 0)
        total += w * mp.betainc(n1 / 2 + j, n2 / 2, 0, x, regularized=True)
    return total


def fnc_inv(p, n1, n2, d):
    # root in ln f of ln F(f) = ln p, by the secant method from the leading power of the tail
    lp = mp.log(p)
    g = lambda lf: mp.log(fnc_cdf(mp.exp(lf), n1, n2, d)) - lp
    start = 2 * lp / n1
    return mp.exp(mp.findroot(g, (start, start + 1), solver="secant", tol=mp.mpf(10) ** -40, maxsteps=200))


for f, n1, n2, d in [(3.6e-93, 3, 7, 2), (3.5e-93, 3, 7, 2), (4e-216, 1, 5, 0.5), (1e-300, 2, 3, 1), (1e-150, 10, 4, 3),
                     (1e-5, 3, 7, 30), (1e-20, 1, 1, 10), (2e-10, 40, 9, 6)]:
    out("fncCdf", [f, n1, n2, d], fnc_cdf(f, n1, n2, d))
while sum(r.startswith("fncCdf,") for r in rows) < 60:
    n1 = random.choice([0.5, 1, 2, 3, 5, 12, 40])
    n2 = random.choice([1, 3, 7, 20, 100])
    d = random.choice([0.01, 0.5, 1, 2, 5, 12, 25])
    f = 10.0 ** random.uniform(-300, -1) * random.uniform(1, 10)
    v = fnc_cdf(f, n1, n2, d)
    if v > mp.mpf("1e-305"):
        out("fncCdf", [f, n1, n2, d], v)
for p, n1, n2, d in [(1e-150, 3, 7, 2), (1e-200, 3, 7, 2), (1e-300, 3, 7, 2), (1e-100, 1, 5, 0.5), (1e-250, 5, 10, 4),
                     (1e-60, 2, 2, 8), (1e-30, 12, 3, 1)]:
    out("fncCdfInv", [p, n1, n2, d], fnc_inv(mp.mpf(p), n1, n2, d))


def bvn_rect(h, dh, k, dk, r):
    h, dh, k, dk, r = (mp.mpf(v) for v in (h, dh, k, dk, r))
    s = mp.sqrt(1 - r * r)
    g = lambda x: mp.npdf(x) * (mp.ncdf((k + dk - r * x) / s) - mp.ncdf((k - r * x) / s))
    return mp.quad(g, mp.linspace(h, h + dh, 5))


for _ in range(150):
    h = random.uniform(2, 9) * random.choice([-1, 1])
    k = random.uniform(2, 9) * random.choice([-1, 1])
    dh = 10.0 ** random.uniform(-3, 0.5)
    dk = 10.0 ** random.uniform(-3, 0.5)
    r = random.uniform(-0.98, 0.98)
    out("bvnRect", [h, dh, k, dk, r], bvn_rect(h, dh, k, dk, r))


def gpd(x, mu, s, xi):
    with mp.workdps(700):  # the subtraction of the closed form cancels up to 300 digits here
        z = (mp.mpf(x) - mu) / s
        return 1 - mp.exp(-z) if xi == 0 else 1 - (1 + xi * z) ** (-1 / mp.mpf(xi))


for x, mu, s, xi in [(2.4166e-4, 0, 1, 1e-12), (1.3e-6, 0, 1, -1e-12), (1e-10, 0, 1, 0), (1e-10, 0, 1, 1e-12),
                     (3, 1, 2, 1e-9), (1e-300, 0, 1, 0.3), (5, 0, 1, -1e-15), (40, 0, 1, 1e-14)]:
    out("genParetoCdf", [x, mu, s, xi], gpd(x, mu, s, xi))
for _ in range(30):
    xi = random.choice([0, 1, -1]) * 10.0 ** random.uniform(-16, -4)
    s = random.uniform(0.2, 5)
    mu = random.choice([0, -1, 2.5])
    x = mu + s * 10.0 ** random.uniform(-12, 1)
    out("genParetoCdf", [x, mu, s, xi], gpd(x, mu, s, xi))


def laplace_inv(p, mu, b):
    p = mp.mpf(p)
    return mu + b * mp.log(2 * p) if p <= 0.5 else mu - b * mp.log(2 * (1 - p))


for p in [1e-300, 1e-200, 1e-17, 1.1e-17, 1e-16, 3e-9, 0.1, 0.4999999, 0.5, 0.75, 1 - 2 ** -40, 1 - 2 ** -53]:
    for mu, b in [(0, 1), (3, 0.25), (-2, 4)]:
        out("laplaceCdfInv", [p, mu, b], laplace_inv(p, mu, b))
for _ in range(20):
    p = 10.0 ** random.uniform(-300, -0.31) if random.random() < 0.7 else 1 - 10.0 ** random.uniform(-15, -0.31)
    out("laplaceCdfInv", [p, 1.5, 2], laplace_inv(p, 1.5, 2))


def tnc_huge(t, nu, delta):
    # P(T <= t) for |t| beyond 1e150 with u = nu w^2/t^2: the small side is a power of 1/|t|
    t, nu, delta = mp.mpf(t), mp.mpf(nu), mp.mpf(delta)
    c = 2 / (2 ** (nu / 2) * mp.gamma(nu / 2)) * (nu / t ** 2) ** (nu / 2)
    small = c * mp.quad(lambda w: w ** (nu - 1) * mp.ncdf(-w - (delta if t < 0 else -delta)) *
                        mp.exp(-nu * w * w / (2 * t * t)), [0, 1, 10, mp.inf])
    return small if t < 0 else 1 - small


for t in [1e155, -1e155, 1.3e154, -1.3e154, 1e200, -1e300, float("inf"), float("-inf")]:
    for nu, delta in [(5, 1), (1, 0), (30, -2), (2.5, 4)]:
        if abs(t) == float("inf"):
            out("tncCdf", [t, nu, delta], 1 if t > 0 else 0)
        else:
            out("tncCdf", [t, nu, delta], tnc_huge(t, nu, delta))

# Tiny degrees of freedom keep a visible tail at huge t: the central case by its beta ratio
for t, nu in [(1e155, 0.01), (-1e155, 0.01), (1e300, 0.05), (-1e250, 0.2)]:
    tm, num = mp.mpf(t), mp.mpf(nu)
    half = mp.betainc(num / 2, mp.mpf(1) / 2, 0, num / (num + tm * tm), regularized=True) / 2
    out("tncCdf", [t, nu, 0], half if t < 0 else 1 - half)

with open("dist_far_reference.csv", "w") as f:
    f.write("# family,arguments...,value (30 significant digits)\n")
    for r in rows:
        f.write(r + "\n")
print(len(rows), "rows")
