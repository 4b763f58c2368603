"""The distribution functions and column statistics of statistics.md."""
from math import comb
from helpnum import check, col, Phi, bvn, tvn, Within, MISS, mp, np, st, Fraction

MPF = mp.mpf


def tc(x, df):
    """P(T > x), Student's t, by the regularised incomplete beta function."""
    x, df = MPF(x), MPF(df)
    half = mp.betainc(df / 2, MPF(1) / 2, 0, df / (df + x * x), regularized=True) / 2
    return half if x >= 0 else 1 - half


def chic(x, df):
    return mp.gammainc(MPF(df) / 2, MPF(x) / 2, mp.inf, regularized=True)


def fc(x, d1, d2):
    x, d1, d2 = MPF(x), MPF(d1), MPF(d2)
    return mp.betainc(d2 / 2, d1 / 2, 0, d2 / (d2 + d1 * x), regularized=True)


def fnc(x, d1, d2, nc):
    """Non-central F distribution function (non-centrality nc^2): the Poisson mixture of betas."""
    x, d1, d2, lam = MPF(x), MPF(d1), MPF(d2), MPF(nc) ** 2
    z = d1 * x / (d1 * x + d2)
    return mp.nsum(lambda j: mp.exp(-lam / 2) * (lam / 2) ** j / mp.factorial(j)
                   * mp.betainc(d1 / 2 + j, d2 / 2, 0, z, regularized=True), [0, mp.inf])


def chinc(x, df, nc):
    lam = MPF(nc) ** 2
    return mp.nsum(lambda j: mp.exp(-lam / 2) * (lam / 2) ** j / mp.factorial(j)
                   * mp.gammainc(MPF(df) / 2 + j, 0, MPF(x) / 2, regularized=True), [0, mp.inf])


def tnc(x, df, nc):
    """Non-central t distribution function: Phi(x sqrt(u/df) - nc) over the chi-square density."""
    x, df, nc = MPF(x), MPF(df), MPF(nc)
    dens = lambda u: u ** (df / 2 - 1) * mp.exp(-u / 2) / (2 ** (df / 2) * mp.gamma(df / 2))  # noqa: E731
    return mp.quad(lambda u: Phi(x * mp.sqrt(u / df) - nc) * dens(u), [0, df, mp.inf])


def rect(h, dh, k, dk, r):
    return bvn(h + dh, k + dk, r) - bvn(h, k + dk, r) - bvn(h + dh, k, r) + bvn(h, k, r)


def smallest(cdf, p):
    k = 0
    while cdf(k) < p:
        k += 1
    return k


def poisson_cdf(x, lam):
    lam = Fraction(lam)
    return sum(mp.exp(-MPF(lam.numerator) / lam.denominator) * MPF(lam.numerator) ** j
               / MPF(lam.denominator) ** j / mp.factorial(j) for j in range(x + 1))


def binom_cdf(k, n, p):
    p = Fraction(p)
    return sum(comb(n, j) * p ** j * (1 - p) ** (n - j) for j in range(k + 1))


def negbin_cdf(x, r, p):
    p = Fraction(p)
    return sum(comb(j + r - 1, j) * p ** r * (1 - p) ** j for j in range(x + 1))


def hyper_pdf(x, m, k, n):
    return Fraction(comb(k, x) * comb(m - k, n - x), comb(m, n))


def bs(s, k, r, q, tau, sigma):
    s, k, r, q, tau, sigma = map(MPF, (s, k, r, q, tau, sigma))
    d1 = (mp.log(s / k) + (r - q + sigma ** 2 / 2) * tau) / (sigma * mp.sqrt(tau))
    d2 = d1 - sigma * mp.sqrt(tau)
    call = s * mp.exp(-q * tau) * Phi(d1) - k * mp.exp(-r * tau) * Phi(d2)
    put = k * mp.exp(-r * tau) * Phi(-d2) - s * mp.exp(-q * tau) * Phi(-d1)
    return call, put


def crr(s, k, r, q, tau, sigma, n, put, american=False):
    """A Cox-Ross-Rubinstein tree written anew here (u = e^(sigma sqrt(dt)), d = 1/u)."""
    if n == 0:
        return max(k - s, 0) if put else max(s - k, 0)
    dt = MPF(tau) / n
    u = mp.exp(sigma * mp.sqrt(dt))
    d = 1 / u
    p = (mp.exp((r - q) * dt) - d) / (u - d)
    disc = mp.exp(-r * dt)
    pay = (lambda x: max(k - x, 0)) if put else (lambda x: max(x - k, 0))
    v = [pay(s * u ** (n - 2 * j)) for j in range(n + 1)]
    for step in range(n - 1, -1, -1):
        v = [disc * (p * v[j] + (1 - p) * v[j + 1]) for j in range(step + 1)]
        if american:
            v = [max(v[j], pay(s * u ** (step - 2 * j))) for j in range(step + 1)]
    return v[0]


MP = 'mpmath at 30 digits'


@check('cdfn', 0, 'mpmath.ncdf at 30 digits')
def _():
    return [Phi(x) for x in (-1, 0, 1.96)], Phi(MPF(2) / 2)


@check('cdfn', 1, 'the largest double below 1 the page states: 1 - (1 - 2^-52)')
def _():
    return [2.0 ** -52]


@check('cdfnc', 0, 'mpmath.ncdf(-x) at 30 digits; cdfnc(40) the floor the page states (DBL_MIN)')
def _():
    return [Phi(-x) for x in (1.96, 5, 10)], 2.2250738585072014e-308


@check('cdfni', 0, 'sqrt(2) erfinv(2p - 1), mpmath; cdfni(1) = that of 1 - 2^-52')
def _():
    q = lambda p: mp.sqrt(2) * mp.erfinv(2 * MPF(p) - 1)  # noqa: E731
    return [q(0.025), 0, q(0.975)], q(1 - MPF(2) ** -52)


@check('pdfn', 0, 'exp(-z^2/2)/(sigma sqrt(2 pi)), mpmath')
def _():
    return [mp.npdf(x) for x in (0, 1, 2)], mp.npdf(1, 1), mp.npdf(3, 1, 2)


@check('pdflognorm', 0, 'the standard lognormal density phi(ln x)/x, mpmath')
def _():
    return 0, [mp.npdf(mp.log(x)) / x for x in (0.5, 1, 2)]


@check('erf', 0, 'mpmath.erf at 30 digits')
def _():
    return [mp.erf(x) for x in (-1, 0, 0.5, 2)]


@check('erfc', 0, 'mpmath.erfc at 30 digits')
def _():
    return [mp.erfc(x) for x in (0, 0.5, 5)]


@check('erfinv', 0, 'mpmath.erfinv at 30 digits; erf(erfinv(0.3)) = 0.3')
def _():
    return [mp.erfinv(y) for y in (-0.5, 0, 0.5)], 0.3


@check('erfcinv', 0, 'mpmath.erfinv(1 - y) at 30 digits')
def _():
    return [mp.erfinv(1 - MPF(y)) for y in (0.5, 1, 1.5)]


@check('cdfchic', 0, 'mpmath.gammainc(df/2, x/2, inf), regularised; -1 the page\'s code for x < 0')
def _():
    return [chic(3.84, d) for d in (1, 2, 3)], None


@check('cdftc', 0, 'I_(df/(df+x^2))(df/2, 1/2)/2 by mpmath.betainc')
def _():
    return [tc(2, d) for d in (1, 5, 10)]


@check('cdftc', 1, 'I_(df/(df+x^2))(df/2, 1/2)/2 by mpmath.betainc')
def _():
    return [[tc(x, d) for d in (5, 30)] for x in (1, 2)]


@check('cdftci', 0, 'the root of P(T > x) = p, mpmath.findroot on the betainc form')
def _():
    return [mp.findroot(lambda x: tc(x, d) - MPF(0.025), 2) for d in (10, 30)]


@check('cdfgam', 0, 'mpmath.gammainc(a, 0, x), regularised')
def _():
    return [[mp.gammainc(a, 0, x, regularized=True) for x in (0.5, 1, 2)] for a in (1, 2)]


@check('cdfpoisson', 0, 'the sum of e^-l l^j/j!, mpmath')
def _():
    return [poisson_cdf(x, 1.5) for x in range(4)]


@check('cdfpoissoninv', 0, 'the smallest x whose Poisson distribution function reaches p')
def _():
    return [smallest(lambda x: poisson_cdf(x, 3), p) for p in (0.1, 0.5, 0.9)]


@check('pdfpoisson', 0, 'e^-l l^x/x!, mpmath')
def _():
    return [mp.exp(-1.5) * MPF(1.5) ** x / mp.factorial(x) for x in range(4)]


X = np.array([[1, 2], [3, 4], [5, 9]], dtype=float)


@check('meanc', 0, 'numpy.mean over the columns')
def _():
    return X.mean(axis=0)


@check('meanc', 1, 'numpy.mean, the missing value kept, then the rows without it')
def _():
    return MISS, X[:, 1].mean(), X[[0, 2]].mean(axis=0)


@check('stdc', 0, 'numpy.std with ddof=1')
def _():
    return X.std(axis=0, ddof=1), 0


@check('stdsc', 0, 'numpy.std with ddof=0')
def _():
    return X.std(axis=0, ddof=0)


@check('modec', 0, 'the most frequent value of each column (Python collections.Counter)')
def _():
    from collections import Counter
    x = np.array([[1, 2], [1, 3], [4, 3]])
    return [Counter(x[:, j]).most_common(1)[0][0] for j in range(2)]


@check('moment', 0, "X'X by numpy")
def _():
    return X.T @ X


@check('moment', 1, "X'X by numpy: the rows with a missing value dropped (1), or each pair apart (2)")
def _():
    r = X[[0, 2]]
    pair = X.T @ X
    pair[0, 0] -= 9
    pair[0, 1] -= 12
    pair[1, 0] -= 12
    return r.T @ r, pair


@check('counts', 0, 'the values in (v[j-1], v[j]], numpy')
def _():
    x = np.array([1, 2, 2, 9])
    v = [1, 2, 5]
    return [np.sum((x <= v[j]) & (x > (v[j - 1] if j else -np.inf))) for j in range(3)]


@check('countwts', 0, 'the weights of the values in (v[j-1], v[j]], numpy')
def _():
    x = np.array([1, 2, 2, 9])
    w = np.array([0.5, 1, 2, 3])
    v = [1, 2, 5]
    return [w[(x <= v[j]) & (x > (v[j - 1] if j else -np.inf))].sum() for j in range(3)]


Z = np.array([[1, 2, 3, 4], [5, 6, 7, 8]], dtype=float)


@check('amean', 0, 'numpy.mean along each dimension')
def _():
    return Z.mean(axis=1), Z.mean(axis=0)


@check('astd', 0, 'numpy.std, ddof=1')
def _():
    return Z.std(axis=1, ddof=1)


@check('astds', 0, 'numpy.std, ddof=0')
def _():
    return Z.std(axis=1, ddof=0)


@check('cdfbeta', 0, 'mpmath.betainc, regularised')
def _():
    return [[mp.betainc(a, 2, 0, x, regularized=True) for a in (1, 2)] for x in (0.2, 0.5, 0.8)]


@check('cdfbetainv', 0, 'mpmath.findroot on mpmath.betainc; the round trip gives p back')
def _():
    return mp.findroot(lambda x: mp.betainc(2, 3, 0, x, regularized=True) - MPF(0.5), 0.4), 0.9


@check('cdfbinomial', 0, 'the exact sum in fractions; the error code is not checked')
def _():
    return [binom_cdf(k, 10, Fraction(3, 10)) for k in (0, 3, 10)], None


@check('cdfbinomialinv', 0, 'the smallest k whose binomial distribution function reaches p, fractions')
def _():
    return [smallest(lambda k: binom_cdf(k, 10, Fraction(3, 10)), Fraction(p)) for p in ('0.1', '0.5', '0.9')]


@check('pdfbinomial', 0, 'C(n,k) p^k (1-p)^(n-k) in fractions')
def _():
    return [Fraction(comb(3, k), 8) for k in range(4)]


@check('cdfbvn', 0, 'the integral of phi(x) Phi((k - r x)/sqrt(1 - r^2)) up to h, mpmath.quad at 30 digits, '
                  'to the 2e-9 the page states')
def _():
    return bvn(0, 0, 0.5), [Within(bvn(1, 1, r), 2e-9) for r in (-0.5, 0, 0.5)]


@check('cdfbvn2e', 0, 'the four corners of mpmath.quad bivariate probabilities; the bound test not checked')
def _():
    return rect(-0.5, 1, 0.2, 0.7, 0.3), None


@check('cdfbvn2e', 1, '(Phi(1) - 1/2)^2 by mpmath, signed by the widths; -1 the page\'s code for |r| > 1')
def _():
    a = (Phi(1) - 0.5) ** 2
    return a, -a, None, a


@check('lncdfbvn2', 0, 'ln of the mpmath.quad rectangle; a probability 0 gives -INF')
def _():
    v = mp.log(rect(-0.5, 1, 0.2, 0.7, 0.3))
    return v, float('-inf'), v


@check('cdftvn', 0, '1/8 + 3 asin(1/2)/(4 pi) = 1/4; Phi(h)^3 by mpmath, to the page\'s eight decimals')
def _():
    cube = [Phi(h) ** 3 for h in (-1, 0.5, 1.2)]
    return 0.25, [Within(c, 5e-9) for c in cube], cube


@check('cdftvn', 1, 'the bivariate conditional integrated over X1, mpmath.quad; -1 the page\'s code')
def _():
    return Within(tvn(1, 1, 1, 0.9, 0.9, 0.9), 5e-9), None


@check('_interim_cdftvn_v806', 0, '1/4 exactly, to the 1e-7 the page states; the flags not checked')
def _():
    return Within(0.25, 1e-7), None, MISS


@check('_cdfme001', 0, 'orthant 1/4 + asin(r)/(2 pi) = 1/3 and mpmath.quad rectangles; status not checked')
def _():
    r1 = rect(-1, 2, -1, 2, 0.5)
    r2 = rect(0, 2, 0, 2, 0.5)
    return 1 / MPF(3), None, r1, None, r2, None


@check('_cdfme001', 1, '1 - P(T > 1.5), df 5, by mpmath.betainc; the flag not checked')
def _():
    v = 1 - tc(1.5, 5)
    return None, v, v


@check('cdfchinc', 0, 'the Poisson mixture of regularised gammainc (non-centrality nc^2), mpmath')
def _():
    return [chinc(3, 2, nc) for nc in (0, 1, 2)], 1 - chic(3, 2)


@check('cdfchincinv', 0, 'mpmath.findroot on the Poisson mixture; the round trip gives 0.5')
def _():
    return mp.findroot(lambda x: chinc(x, 2, 1) - MPF(0.5), 2), 0.5


@check('cdffc', 0, 'I_(d2/(d2+d1 x))(d2/2, d1/2) by mpmath.betainc')
def _():
    return fc(3.5, 2, 20), [fc(x, 3, 30) for x in (1, 2, 4)]


@check('cdffnc', 0, 'the Poisson mixture of regularised betainc (non-centrality nc^2), mpmath')
def _():
    return [fnc(2, 3, 20, nc) for nc in (0, 1, 2)]


@check('cdffncinv', 0, 'mpmath.findroot on the Poisson mixture; the round trip gives 0.5')
def _():
    return mp.findroot(lambda x: fnc(x, 3, 20, 1) - MPF(0.5), 1), 0.5


@check('cdfgenpareto', 0, '1 - exp(-x) and 1 - (1 + k x)^(-1/k), the page\'s formula')
def _():
    return 1 - mp.exp(-2), 1 - (1 + MPF(0.5) * 2) ** -2


@check('cdfhypergeo', 0, 'sums of C(k,x) C(m-k,n-x)/C(m,n) in fractions')
def _():
    return [sum(hyper_pdf(j, 50, 10, 5) for j in range(x + 1)) for x in range(3)]


@check('pdfhypergeo', 0, 'C(k,x) C(m-k,n-x)/C(m,n) in fractions')
def _():
    return [hyper_pdf(x, 50, 10, 5) for x in range(3)]


@check('cdflaplace', 0, 'e^x/2 below 0, 1 - e^-x/2 above, mpmath')
def _():
    return mp.exp(-1) / 2, 0.5, 1 - mp.exp(-1) / 2


@check('cdflaplaceinv', 0, 'mu + b ln(2p) below 1/2, mu - b ln(2 - 2p) above, mpmath')
def _():
    return 1 + 2 * mp.log(0.5), 1, 1 - 2 * mp.log(0.5)


@check('cdfnegbinomial', 0, 'the sum of C(j+r-1, j) p^r (1-p)^j in fractions')
def _():
    return [negbin_cdf(x, 3, Fraction(1, 2)) for x in range(4)]


@check('cdfnegbinomialinv', 0, 'the smallest x whose negative binomial distribution function reaches p')
def _():
    return [smallest(lambda x: negbin_cdf(x, 3, Fraction(1, 2)), Fraction(p)) for p in ('0.1', '0.5', '0.9')]


@check('cdftnc', 0, 'Phi(x sqrt(u/df) - nc) integrated over the chi-square density, mpmath.quad')
def _():
    return tnc(1, 10, 0), tnc(1, 10, 1), 1 - tc(1, 10)


@check('europeanbscall', 0, 'the Black-Scholes formula, mpmath')
def _():
    return [bs(100, k, 0.05, 0, 1, 0.2) for k in (90, 100, 110)]


@check('europeanbinomcall', 0, 'a Cox-Ross-Rubinstein tree written in Python (mpmath); n = 0 the payoff')
def _():
    return [crr(100, k, 0.05, 0, 1, 0.2, 500, False) for k in (90, 100, 110)], 0


@check('americanbinomcall', 0, 'a Cox-Ross-Rubinstein tree with early exercise written in Python (mpmath)')
def _():
    return [[crr(100, k, 0.05, 0, 1, 0.2, 500, True, True), crr(100, k, 0.05, 0, 1, 0.2, 500, True)]
            for k in (90, 100, 110)]


@check('boxcox', 0, '(x^l - 1)/l and ln x for l = 0, mpmath; a negative x gives the missing value')
def _():
    return [[mp.log(x) for x in (0.5, 1, 2, 4)], [(mp.sqrt(x) - 1) / 0.5 for x in (0.5, 1, 2, 4)], MISS]


@check('rescale', 0, '(x - min)/(max - min) by numpy; the location min and the scale max - min')
def _():
    x = np.array([[1, 10], [2, 20], [3, 60]], dtype=float)
    lo, sc = x.min(axis=0), x.max(axis=0) - x.min(axis=0)
    return (x - lo) / sc, lo, sc


@check('rescale', 1, '(x - mean)/std with ddof=1 by numpy, then (x - loc)/sc')
def _():
    x = np.array([[1, 10], [2, 20], [3, 60]], dtype=float)
    return (x - x.mean(axis=0)) / x.std(axis=0, ddof=1), (x - [0, 10]) / np.array([1, 10])


# Numbers the pages' text states.
from helpnum import stated  # noqa: E402
import scipy.special as _sp  # noqa: E402

stated('cdfn', '0.9999999999999998', 1 - 2.0 ** -52, 'the largest double below 1, 1 - 2^-52')
stated('cdfnc', '2.2250738585072014e-308', 2.2250738585072014e-308, 'the smallest normal double, sys.float_info.min')
stated('cdfni', '8.125890664701906', mp.sqrt(2) * mp.erfinv(1 - 2 * MPF(2) ** -52),
       'sqrt(2) erfinv(2p - 1) at p = 1 - 2^-52, mpmath')
stated('cdfni', '4.6e-308', mp.ncdf(-37.5), 'Phi(-37.5), mpmath')
stated('cdfni', '−37.5', Within(_sp.ndtri(4.6e-308), 0.05), 'scipy.special.ndtri(4.6e-308), "about"')
stated('cdfbvn', '0.6864717942', bvn(1, 1, -0.5), 'mpmath.quad bivariate probability')
stated('cdfbvn', '2e-9', Within(1.85e-9, 0.5e-9),
       'the largest error of 343 (h, k, r) of [-3, 3]^2 x [-0.99, 0.95] against mpmath.quad: 1.85e-9')
