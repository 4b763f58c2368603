"""The draws of random.md from their generators written apart from torvex: SFMT19937
(sfmtref.py) for the seeded draws, NumPy's MT19937 for "mt19937", the congruential generator
x <- 1664525 x + 1013904223 (mod 2^32) by hand; each uniform is the 32-bit output / 2^32, and the
distributions by their inverse distribution functions (SciPy's norm.ppf for the normal)."""
import math
from helpnum import check, np
from sfmtref import SFMT
from scipy.stats import norm


def sfmt_u(seed, n):
    g = SFMT(seed)
    return [g.next32() / 2 ** 32 for _ in range(n)]


def sfmt_mid(seed, n):
    """The uniforms the normal draws take: the middle of each step, (x + 0.5) / 2^32."""
    g = SFMT(seed)
    return [(g.next32() + 0.5) / 2 ** 32 for _ in range(n)]


def mt_u(seed, n):
    return np.random.RandomState(seed)._bit_generator.random_raw(n) / 2 ** 32


def lcg(seed, n, m=1664525, c=1013904223):
    out, x = [], seed
    for _ in range(n):
        x = (m * x + c) % 2 ** 32
        out.append(x)
    return out


SFMT_HOW = 'SFMT19937 in Python, '


@check('rndn', 0, SFMT_HOW + 'scipy norm.ppf of (x + 0.5)/2^32, the state carried on')
def _():
    return norm.ppf(sfmt_mid(42, 9))


@check('rndu', 0, SFMT_HOW + 'output / 2^32, row after row')
def _():
    return sfmt_u(7, 4)


@check('rndi', 0, SFMT_HOW + 'floor(6 u) + 1')
def _():
    return [math.floor(6 * u) + 1 for u in sfmt_u(5, 8)]


@check('rndcreatestate', 0, 'numpy MT19937 (RandomState(123)) raw outputs / 2^32; the third again after skipping 2')
def _():
    u = mt_u(123, 3)
    return u, u[2]


@check('rndstateskip', 0, 'numpy MT19937 raw outputs / 2^32')
def _():
    u = mt_u(123, 4)
    return u, u[2:]


@check('rndsetglobalstate', 0, 'numpy MT19937 raw outputs / 2^32')
def _():
    return mt_u(123, 3)


@check('rndgetglobalstate', 0, 'the same state gives the same draws')
def _():
    return 0, 0, 0


@check('rndbernoulli', 0, SFMT_HOW + '1 where u < p')
def _():
    u = np.array(sfmt_u(4, 12)).reshape(2, 6)
    return (u < np.array([[0.1], [0.9]])).astype(float)


@check('rndgeo', 0, SFMT_HOW + 'floor(ln(1 - u)/ln(1 - p)), the failures before the first success')
def _():
    return [math.floor(math.log(1 - u) / math.log(0.7)) for u in sfmt_u(4, 6)]


@check('rndexp', 0, SFMT_HOW + '-mean ln(1 - u)')
def _():
    return [-2 * math.log(1 - u) for u in sfmt_u(4, 6)]


@check('rndrayleigh', 0, SFMT_HOW + 'sigma sqrt(-2 ln(1 - u))')
def _():
    return [math.sqrt(-2 * math.log(1 - u)) for u in sfmt_u(4, 4)]


@check('rndcauchy', 0, SFMT_HOW + 'tan(pi (u - 1/2))')
def _():
    return [math.tan(math.pi * (u - 0.5)) for u in sfmt_u(4, 4)]


@check('rndgumbel', 0, SFMT_HOW + 'ln(-ln(1 - u)), the smallest extreme value (its negation the Gumbel)')
def _():
    return [math.log(-math.log(1 - u)) for u in sfmt_u(4, 4)]


@check('rndlaplace', 0, SFMT_HOW + 'mu - b sign(u - 1/2) ln(1 - 2|u - 1/2|)')
def _():
    return [1 - 2 * math.copysign(1, u - 0.5) * math.log(1 - 2 * abs(u - 0.5)) for u in sfmt_u(4, 4)]


@check('rndweibull', 0, SFMT_HOW + 'scale (-ln(1 - u))^(1/shape)')
def _():
    return [(-math.log(1 - u)) ** 0.5 for u in sfmt_u(4, 4)]


@check('rndmvn', 0, SFMT_HOW + 'mu + L z, L = numpy.linalg.cholesky(v), z by norm.ppf((x + 0.5)/2^32)')
def _():
    z = norm.ppf(sfmt_mid(42, 6)).reshape(3, 2)
    L = np.linalg.cholesky(np.array([[1, 0.5], [0.5, 2]]))
    return z @ L.T + [1, 2]


@check('rndlcu', 0, 'the congruential step by hand from 0: the state {x, m, c, seed}, then x / 2^32')
def _():
    return lcg(0, 1)[0], 1664525, 1013904223, 0, [x / 2 ** 32 for x in lcg(0, 3)]


@check('rndus', 0, 'the congruential step by hand from 7, and the last state')
def _():
    x = lcg(7, 3)
    return [v / 2 ** 32 for v in x], x[-1]


@check('_rndu', 0, 'the congruential step by hand from 0')
def _():
    return lcg(0, 1)[0] / 2 ** 32


@check('rndbinomial', 0, SFMT_HOW + 'scipy binom.ppf of its uniforms')
def _():
    from scipy.stats import binom
    return binom.ppf(sfmt_u(4, 6), 10, 0.3)


@check('rndlognorm', 0, SFMT_HOW + 'exp of Box-Muller pairs sqrt(-2 ln u1) (cos, sin)(2 pi u2)')
def _():
    u = sfmt_u(4, 4)
    out = []
    for u1, u2 in ((u[0], u[1]), (u[2], u[3])):
        r = math.sqrt(-2 * math.log(u1))
        out += [math.exp(r * math.cos(2 * math.pi * u2)), math.exp(r * math.sin(2 * math.pi * u2))]
    return out
