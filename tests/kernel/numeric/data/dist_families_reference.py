#!/usr/bin/env python3
# Writes dist_families_reference.csv: reference values of the discrete, F, t and non-central
# distribution kernels at 40 digits with mpmath. Run by hand; the tests read the committed table.
import random
import mpmath as mp

mp.mp.dps = 60
random.seed(20261219)
rows = []


def out(family, args, value):
    rows.append(family + "," + ",".join(repr(float(a)) for a in args) + "," + mp.nstr(value, 30))


def ibeta(a, b, x):
    return mp.betainc(a, b, 0, x, regularized=True)


def binom_cdf(s, n, p):
    s = mp.floor(s)
    return ibeta(n - s, s + 1, 1 - mp.mpf(p))  # 1 - I_p(s + 1, n - s) without the cancellation


def nbinom_cdf(s, r, p):
    return ibeta(r, s + 1, p)


def pois_cdf(s, lam):
    return mp.gammainc(mp.floor(s) + 1, lam, mp.inf, regularized=True)


def f_upper(f, n1, n2):
    return ibeta(n2 / 2, n1 / 2, n2 / (n2 + n1 * f))


def pois_mixture(lam, term):
    # sum over j of Poisson(j; lam) * term(j), from the mode outward until negligible
    centre = int(mp.floor(lam))
    total = mp.mpf(0)
    j = centre
    while j >= 0:
        w = mp.exp(j * mp.log(lam) - lam - mp.loggamma(j + 1)) if lam > 0 else (1 if j == 0 else 0)
        t = w * term(j)
        total += t
        if w < mp.mpf(10) ** -45:
            break
        j -= 1
    j = centre + 1
    while True:
        w = mp.exp(j * mp.log(lam) - lam - mp.loggamma(j + 1))
        total += w * term(j)
        if w < mp.mpf(10) ** -45:
            break
        j += 1
    return total


def fnc_cdf(f, n1, n2, d):
    lam = mp.mpf(d) ** 2 / 2
    x = n1 * f / (n1 * f + n2)
    return pois_mixture(lam, lambda j: ibeta(n1 / 2 + j, n2 / 2, x))


def chinc_cdf(x, nu, d):
    lam = mp.mpf(d) ** 2 / 2
    return pois_mixture(lam, lambda j: mp.gammainc(nu / 2 + j, 0, x / 2, regularized=True))


def t_upper(t, nu):
    t = mp.mpf(t)
    x = nu / (nu + t * t)
    if x > 0.5:
        half = (1 - ibeta(mp.mpf(1) / 2, nu / 2, t * t / (nu + t * t))) / 2
    else:
        half = ibeta(nu / 2, mp.mpf(1) / 2, x) / 2
    return half if t >= 0 else 1 - half


def tnc_cdf(t, nu, delta):
    # P(T <= t) = integral over the chi variable of Phi(t*sqrt(u/nu) - delta)
    t, nu, delta = mp.mpf(t), mp.mpf(nu), mp.mpf(delta)
    dens = lambda u: mp.exp((nu / 2 - 1) * mp.log(u) - u / 2 - (nu / 2) * mp.log(2) - mp.loggamma(nu / 2))
    g = lambda u: mp.ncdf(t * mp.sqrt(u / nu) - delta) * dens(u)
    return mp.quad(g, [0, nu / 4, nu, 4 * nu, mp.inf])


def bisect(fun, target, lo, hi, steps=400):
    # fun increasing on [lo, hi]
    for _ in range(steps):
        mid = (lo + hi) / 2
        if fun(mid) < target:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


for n in [1, 2, 5, 10, 17, 30, 60, 100, 500, 2000]:
    for p in [0.01, 0.2, 0.5, 0.77, 0.999]:
        for s in sorted({0, int(n * p), max(0, n - 1)} | {random.randrange(0, n + 1)}):
            if s >= n:
                continue
            out("binomialCdf", [s, n, p], binom_cdf(s, n, p))
for r in [0.5, 1, 3, 7.5, 20, 100]:
    for p in [0.05, 0.3, 0.6, 0.95]:
        for s in [0, 1, 4, 13.5, 60]:
            out("negBinomialCdf", [s, r, p], nbinom_cdf(mp.mpf(s), r, p))
for lam in [0.001, 0.3, 1, 2.5, 9, 19.5, 30, 150, 1000, 1e5]:
    for k in [0, 0.5, 1.2, 3, 0.5 * lam, lam - lam ** 0.5, lam, lam + lam ** 0.5, lam + 3 * lam ** 0.5 + 1, 2 * lam + 10]:
        s = int(k)
        out("poissonCdf", [s, lam], pois_cdf(s, lam))
for a in [0.3, 1, 2.5, 10, 70]:
    for b in [0.5, 1, 4, 33]:
        for q in [1e-10, 0.01, 0.5, 0.9, 0.999999]:
            out("betaCdfInv", [q, a, b], bisect(lambda v: ibeta(a, b, v), q, mp.mpf(0), mp.mpf(1)))
for n1 in [1, 2, 5, 12.5, 40, 300]:
    for n2 in [1, 3, 10, 50, 1000]:
        for f in [0.05, 1, 3.7, 40]:
            out("fCdfUpper", [f, n1, n2], f_upper(mp.mpf(f), n1, n2))
for n1 in [1, 4, 15]:
    for n2 in [2, 9, 60]:
        for d in [0.5, 2, 6]:
            for f in [0.3, 1.5, 6]:
                out("fncCdf", [f, n1, n2, d], fnc_cdf(mp.mpf(f), n1, n2, d))
for nu in [1, 2, 3, 7, 12.5, 29, 30, 30.5, 45, 99, 99.5, 100, 150, 199, 250, 1e4, 1e40]:
    for t in [-3, 0.4, 1.5, 2.9, 3.2, 8]:
        out("tCdfUpper", [t, nu], t_upper(t, nu))
for nu in [1, 2, 3, 5.5, 12, 40, 300, 5e6]:
    for p in [1e-12, 0.001, 0.1, 0.3, 0.5, 0.8, 0.995]:
        target = mp.mpf(p)
        if p == 0.5:
            out("tCdfUpperInv", [p, nu], 0)
            continue
        bound = mp.mpf(1e14 if nu <= 2 else 1e6 if nu <= 12 else 1e3 if nu <= 300 else 50)
        out("tCdfUpperInv", [p, nu], bisect(lambda v: 1 - t_upper(v, nu), 1 - target, -bound, bound, 200))
for nu in [1, 3, 8, 25, 90]:
    for delta in [-1.5, 0, 0.7, 3, 8]:
        for t in [-2, 0.5, 2.5, 6]:
            out("tncCdf", [t, nu, delta], tnc_cdf(t, nu, delta))
for nu in [0.5, 1, 4, 11, 60]:
    for d in [0, 0.8, 3, 7]:
        for x in [0.2, 2, 9, 40, 120]:
            out("chincCdf", [x, nu, d], chinc_cdf(mp.mpf(x), nu, d))
for x, nu, d in [(1500, 1400, 5), (1600, 1500, 10), (900, 10, 36), (1500, 40, 38)]:
    out("chincCdf", [x, nu, d], chinc_cdf(mp.mpf(x), nu, d))
for n in [1, 3, 10, 40, 200, 5000, 1e6]:
    for p in [0.02, 0.3, 0.5, 0.9]:
        for x in sorted({1, int(n * p), int(n * p) + 2, int(n) - 1}):
            if x < 1 or x >= n:
                continue
            out("binomialPmf", [x, n, p], mp.binomial(n, x) * mp.mpf(p) ** x * (1 - mp.mpf(p)) ** (n - x))
for lam in [0.01, 0.7, 3, 12.5, 40, 300, 1e4, 1e7, 1e12]:
    for k in [1, 2, 7, 16, int(lam), int(lam) + 5, int(lam + 3 * lam ** 0.5), int(2 * lam) + 3, int(5 * lam) + 20]:
        if k < 1:
            continue
        lam_m = mp.mpf(lam)
        out("poissonPmf", [k, lam], mp.exp(k * mp.log(lam_m) - lam_m - mp.loggamma(k + 1)))
for N, K, n in [(20, 7, 5), (50, 25, 10), (100, 3, 40), (500, 200, 300), (1000, 10, 500), (60, 59, 30),
                (30, 12, 12), (200, 100, 100), (5000, 2500, 1000), (80, 5, 70), (15, 15, 7), (400, 90, 35)]:
    lo = max(0, K + n - N)
    hi = min(K, n)
    xs = sorted({lo, (lo + hi) // 2, hi, min(hi, lo + 1), max(lo, hi - 1)})
    pmf = lambda x: mp.binomial(K, x) * mp.binomial(N - K, n - x) / mp.binomial(N, n)
    for x in xs:
        out("hypergeoPmf", [x, N, K, n], pmf(x))
        out("hypergeoCdf", [x, N, K, n], mp.fsum(pmf(j) for j in range(lo, x + 1)))
for x in [1e-8, 0.001, 0.1, 0.25, 0.5, 0.75, 0.999, 1.001, 1.25, 1.5, 1.9, 2, 2.5, 3, 3.3, 4.5, 5, 6.7, 7, 8.2, 10, 10.5,
          12.25, 15, 19.9, 25, 33.3, 40, 50.5, 60.2, 75, 88.8, 100, 120.7, 140, 150.5, 160, 165.5, 168, 169, 169.5, 170,
          170.7, 171, 171.3, 171.6]:
    out("gammaLanczos", [x], mp.gamma(mp.mpf(x)))
for x, mu, s, xi in [(x, mu, s, xi) for x in [0.3, 1.2, 4, 25] for mu in [0, 0.1] for s in [0.5, 3] for xi in [-0.05, 0, 0.25, 2]
                     if xi >= 0 or x - mu < -s / xi]:
    z = (mp.mpf(x) - mu) / s
    out("genParetoCdf", [x, mu, s, xi], 1 - mp.exp(-z) if xi == 0 else 1 - (1 + xi * z) ** (-1 / mp.mpf(xi)))
for x, mu, b in [(x, mu, b) for x in [-7, -2, -0.1, 0.5, 3, 30] for mu in [-6, 0, 1] for b in [0.5, 2]]:
    x = mp.mpf(x)
    out("laplaceCdf", [x, mu, b], 1 - mp.exp((mu - x) / b) / 2 if x > mu else mp.exp((x - mu) / b) / 2)

with open("dist_families_reference.csv", "w") as f:
    f.write("# family,arguments...,value (30 significant digits)\n")
    for r in rows:
        f.write(r + "\n")
print(len(rows), "rows")
