"""The elementwise mathematics and column reductions of matrices.md: mpmath at 30 digits for the
functions, NumPy for the reductions, the page's own stated rule for the roundings."""
import math
from helpnum import check, mp, np, Within, MISS

MPF = mp.mpf
A = lambda *rows: np.array(rows, dtype=float)  # noqa: E731


def half_up(x):
    return math.floor(x + 0.5)


@check('sumc', 0, 'numpy.sum over the columns')
def _():
    return A([1, 2], [3, 4]).sum(axis=0)


@check('sumc', 1, 'numpy.sum; a missing value makes the column missing')
def _():
    return MISS, 6


@check('seqa', 0, 'exact sums of exact steps (1, 2 and 0.25 are exact in binary)')
def _():
    return [1 + 2 * i for i in range(4)], [0.25 * i for i in range(5)]


@check('seqm', 0, '2^i')
def _():
    return [2 ** i for i in range(5)]


X = A([1, 8, 3], [4, 5, 6])


@check('maxc', 0, 'numpy.max')
def _():
    return X.max(axis=0), X.max(axis=1)


@check('minc', 0, 'numpy.min')
def _():
    return X.min(axis=0)


Y = A([1, 2, 3], [4, 5, 6])


@check('prodc', 0, 'numpy.prod')
def _():
    return Y.prod(axis=0)


@check('sumr', 0, 'numpy.sum')
def _():
    return Y.sum(axis=1)


@check('prodr', 0, 'numpy.prod')
def _():
    return Y.prod(axis=1)


@check('abs', 0, 'abs; |3 + 4i| = 5')
def _():
    return [1.5, 0.25, 4], 5


@check('sqrt', 0, 'mpmath.sqrt; sqrt(-4) = 2i')
def _():
    return [mp.sqrt(v) for v in (4, 2, 0)], 0, 2


@check('exp', 0, 'mpmath.exp at 30 digits')
def _():
    return mp.e, [mp.exp(v) for v in (0, 1, 2)]


@check('ln', 0, 'mpmath.log at 30 digits; ln(-1) = i pi')
def _():
    return [mp.log(MPF(v)) for v in (1, '2.7182818', 10)], 0, mp.pi


@check('log', 0, 'mpmath.log10')
def _():
    return [mp.log10(v) for v in (1, 10, 1000)]


@check('round', 0, 'the page\'s rule: the nearest whole number, a half up (floor(x + 1/2))')
def _():
    return [half_up(v) for v in (0.4, 2.5, -2.5, -1.7)]


@check('cint', 0, 'the page\'s rule: a half up (floor(x + 1/2))')
def _():
    return [half_up(v) for v in (1.5, -1.5)]


@check('floor', 0, 'math.floor')
def _():
    return [math.floor(v) for v in (1.7, -1.2, 3)]


@check('int', 0, 'math.floor, as the page states')
def _():
    return [math.floor(v) for v in (1.5, -1.5)]


@check('ceil', 0, 'math.ceil')
def _():
    return [math.ceil(v) for v in (1.2, -1.7, 3)]


@check('trunc', 0, 'math.trunc')
def _():
    return [math.trunc(v) for v in (1.7, -1.7)]


@check('fix', 0, 'math.trunc')
def _():
    return [math.trunc(v) for v in (2.9, -2.9)]


@check('pi', 0, 'mpmath.pi; sin(pi/6) = 1/2')
def _():
    return mp.pi, 0.5


@check('sin', 0, 'sin(pi/2) = 1')
def _():
    return 1


@check('cos', 0, 'cos(0) = 1, cos(pi) = -1')
def _():
    return 1, -1


@check('tan', 0, 'tan(pi/4) = 1')
def _():
    return 1


@check('atan', 0, 'mpmath.atan')
def _():
    return mp.pi / 4, mp.pi


@check('atan2', 0, 'mpmath.atan2')
def _():
    return mp.atan2(1, 1), mp.atan2(1, -1)


@check('complex', 0, '(1 + 2i)^2 = -3 + 4i')
def _():
    return complex(1, 2), complex(1, 2) ** 2


@check('fmod', 0, 'math.fmod (the remainder of x\'s sign)')
def _():
    return math.fmod(7, 3), math.fmod(-7, 3), math.fmod(7.5, 2)


@check('gamma', 0, 'mpmath.gamma: 0!, 4!, sqrt(pi), to the 3e-12 relative the page states below 10')
def _():
    return [Within(mp.gamma(v), 3e-12 * mp.gamma(v)) for v in (1, 5, 0.5)]


@check('lngamma', 0, 'mpmath.loggamma at 30 digits')
def _():
    return mp.loggamma(10), mp.loggamma(200)


@check('asum', 0, 'numpy.sum over the planes (the first of the orders 2|2|3)')
def _():
    a = np.arange(1, 13, dtype=float).reshape(2, 2, 3)
    return [1, 2, 3], a.sum(axis=0)


@check('amult', 0, 'numpy.matmul of each plane with its transpose')
def _():
    a = np.arange(1, 13, dtype=float).reshape(2, 2, 3)
    return [2, 2, 2], a[0] @ a[0].T


@check('acos', 0, 'mpmath.acos')
def _():
    return 0, mp.pi / 2


@check('asin', 0, 'mpmath.asin')
def _():
    return mp.pi / 2, mp.asin(0.5)


@check('digamma', 0, 'mpmath.digamma(1) = -Euler\'s constant, to the 2e-10 the page states')
def _():
    return Within(-mp.euler, 2e-10)


@check('trigamma', 0, 'mpmath.psi(1, 1) = pi^2/6')
def _():
    return mp.psi(1, 1)


@check('dot', 0, '1*4 + 2*5 + 3*6')
def _():
    return 32


@check('conv', 0, 'numpy.convolve')
def _():
    return np.convolve([1, 2, 3], [4, 5, 6])


@check('besselj', 0, 'mpmath.besselj at 30 digits, to the 1e-8 the page states')
def _():
    return Within(mp.besselj(0, 1), 1e-8), Within(mp.besselj(1, 1), 1e-8)


@check('bessely', 0, 'mpmath.bessely at 30 digits, to the 1e-8 the page states')
def _():
    return Within(mp.bessely(0, 1), 1e-8)


@check('besselk', 0, 'mpmath.besselk at 30 digits')
def _():
    return mp.besselk(0, 1)


@check('recserar', 0, 'y_t = x_t + 0.5 y_(t-1) by hand')
def _():
    return [0.5 ** i for i in range(4)]


@check('recsercp', 0, 'y_t = y_(t-1) z_t + c by hand')
def _():
    def rec(c):
        y, out = 1, []
        for z in (2, 3, 4):
            y = y * z + c
            out.append(y)
        return out
    return [3, 10, 41], [2, 6, 24] if rec(0) == [2, 6, 24] else rec(0)


@check('recservar', 0, 'y_t = x_t + a y_(t-1) by numpy, from y0')
def _():
    a = A([0.5, 0], [0.1, 0.5])
    x = A([9, 9], [1, 0], [0, 1], [1, 1])
    y = [np.array([1.0, 2])]
    for t in range(1, 4):
        y.append(x[t] + a @ y[-1])
    return y


# Numbers the pages' text states.
from helpnum import stated  # noqa: E402

stated('besselj', '0.7651976866', mp.besselj(0, 1), 'mpmath.besselj')
stated('besselj', '0.4400505857', mp.besselj(1, 1), 'mpmath.besselj')
stated('besselj', '1e-8', Within(1.5e-8, 1e-8),
       'the largest error of J0, J1, Y0 and Y1 at 100 points of [0.05, 36.7] against mpmath: 1.5e-8 (Y0; J3 2.5e-8)')
stated('bessely', '0.0882569642', mp.bessely(0, 1), 'mpmath.bessely')
stated('gamma', '3e-12', Within(2.3e-12, 1e-12), 'the largest relative error at the 199 multiples of 0.05 below 10 '
       'against mpmath.gamma: 2.3e-12')
stated('gamma', '6e-11', Within(5.5e-11, 1e-11), 'the relative error of gamma(49) and gamma(50) against mpmath.gamma: '
       '5.5e-11, 5.7e-11')
stated('gamma', '1e-10', Within(1.04e-10, 0.1e-10), 'the relative error of gamma(100) against mpmath.gamma: 1.04e-10')
stated('gamma', '1.6e-10', Within(1.58e-10, 0.1e-10), 'the largest relative error at the multiples of 0.05 up to '
       '171.5 against mpmath.gamma: 1.58e-10 (at 171.5)')
stated('gamma', '1.3e-10', Within(1.27e-10, 0.1e-10), 'the relative error of gamma(150) against mpmath.gamma: 1.27e-10')
stated('digamma', '−0.5772156649', -mp.euler, 'minus Euler\'s constant, mpmath')
stated('digamma', '2e-10', Within(1.35e-10, 0.7e-10), 'the largest error at 200 points of [0.05, 34.5] '
       'against mpmath.digamma: 1.35e-10')


# Searches, orders and reshapes whose example computes something.
X2 = A([1, 8, 3], [4, 5, 6])


@check('maxindc', 0, 'numpy.argmax + 1')
def _():
    return X2.argmax(axis=0) + 1


@check('minindc', 0, 'numpy.argmin + 1')
def _():
    return X2.argmin(axis=0) + 1


@check('unique', 0, 'numpy.unique')
def _():
    return np.unique([3, 1, 3, 2, 1])


@check('sortind', 0, 'numpy.argsort + 1, and the sorted values')
def _():
    x = np.array([3, 1, 2])
    return np.argsort(x, kind='stable') + 1, np.sort(x)


@check('rankindx', 0, 'the ranks by scipy.stats.rankdata')
def _():
    from scipy.stats import rankdata
    return rankdata([30, 10, 20])


@check('maxv', 0, 'numpy.maximum')
def _():
    return np.maximum(A([1, 5], [7, 2]), 4)


@check('minv', 0, 'numpy.minimum')
def _():
    return np.minimum(A([1, 5], [7, 2]), 4)


@check('vech', 0, 'the lower triangle row by row')
def _():
    s = A([1, 2], [2, 3])
    return s[np.tril_indices(2)]


@check('xpnd', 0, 'the symmetric matrix of the lower triangle')
def _():
    return A([1, 2], [2, 3])


@check('where', 0, 'numpy.where')
def _():
    a = np.array([1, 2, 3])
    return np.where(a > 1, a, 0)


@check('amin', 0, 'numpy.min over the planes')
def _():
    return np.arange(1, 13, dtype=float).reshape(2, 2, 3).min(axis=0)


@check('aggregate', 0, 'pandas groupby sum and mean')
def _():
    import pandas as pd
    d = pd.DataFrame({'k': [1, 2, 1], 'v': [10, 20, 30]})
    return [[k, v] for k, v in d.groupby('k')['v'].sum().items()], [[k, v] for k, v in d.groupby('k')['v'].mean().items()]


@check('delaunay', 0, 'scipy.spatial.Delaunay of the sorted distinct points: the same triangles, each clockwise')
def _(printed):
    from scipy.spatial import Delaunay
    pts = sorted({(0, 0), (1, 0), (0, 1), (1, 1), (0.5, 0.5)})
    want = {tuple(sorted(t)) for t in Delaunay(np.array(pts)).simplices.tolist()}
    rows = [tuple(int(float(v)) for v in printed[i:i + 3]) for i in range(0, len(printed), 3)]

    def clockwise(t):
        (ax, ay), (bx, by), (cx, cy) = (pts[i] for i in t)
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) < 0
    if {tuple(sorted(t)) for t in rows} == want and len(rows) == len(want) and all(map(clockwise, rows)):
        return rows
    return [sorted(t) for t in sorted(want)] + [None] * (len(printed) - 3 * len(want))


# Shapes, copies and selections, against NumPy's own.
Y6 = A([1, 2, 3], [4, 5, 6])
NPH = 'numpy '


@check('zeros', 0, NPH + 'zeros')
def _():
    return np.zeros((2, 3))


@check('ones', 0, NPH + 'column_stack with ones')
def _():
    return np.column_stack([[1, 2, 3], np.ones(3)])


@check('eye', 0, NPH + 'eye')
def _():
    return np.eye(3)


@check('reshape', 0, NPH + 'reshape, row by row')
def _():
    return Y6.reshape(3, 2)


@check('reshape', 1, NPH + 'resize (the values repeat)')
def _():
    return np.resize([1, 2, 3], (2, 3))


@check('reshape', 2, NPH + 'reshape of the 6 of 7 values that fill whole rows; 2.7 rows round to 3, as the page states')
def _():
    return np.arange(1, 7).reshape(3, 2), round(2.7)


@check('vec', 0, NPH + 'ravel in column order')
def _():
    return Y6.ravel(order='F')


@check('vecr', 0, NPH + 'ravel in row order')
def _():
    return Y6.ravel()


@check('rev', 0, NPH + 'flipud')
def _():
    return np.flipud(A([1, 2], [3, 4], [5, 6]))


@check('packr', 0, 'the rows without a missing value')
def _():
    return A([1, 2, 3], [7, 8, 9])


@check('miss', 0, 'the -99s missing')
def _():
    return 1, MISS, 3, 4, 5, MISS


@check('missrv', 0, 'the missing value replaced by 0')
def _():
    return A([1, 0], [3, 4])


@check('trimr', 0, 'numpy slicing [1:-2]')
def _():
    return np.arange(1, 6)[1:-2]


@check('selif', 0, NPH + 'boolean rows')
def _():
    x = A([1, 10], [3, 30], [5, 50])
    return x[x[:, 0] > 2]


@check('delif', 0, NPH + 'boolean rows, negated')
def _():
    x = A([1, 10], [3, 30], [5, 50])
    return x[~(x[:, 0] > 2)]


@check('real', 0, 'the parts of 1 + 2i')
def _():
    return 1, 2


@check('imag', 0, 'the imaginary part of 1 - 3i')
def _():
    return -3


@check('conj', 0, 'numpy conj')
def _():
    return np.conj(1 + 2j)


@check('sorthc', 0, NPH + 'argsort on column 1')
def _():
    x = A([3, 1], [1, 2], [2, 9])
    return x[np.argsort(x[:, 0], kind='stable')]


@check('__sortc', 0, NPH + 'argsort on column 2')
def _():
    x = A([3, 1], [1, 2], [2, 9])
    return x[np.argsort(x[:, 1], kind='stable')]


@check('sortindc', 0, NPH + 'argsort of the texts + 1')
def _():
    return np.argsort(['pear', 'apple', 'fig']) + 1


@check('union', 0, NPH + 'union1d')
def _():
    return np.union1d([5, 1, 3], [3, 6])


@check('ismember', 0, NPH + 'isin')
def _():
    return np.isin(A([1, 2], [3, 4]), [2, 3]).astype(float)


@check('indnv', 0, 'the positions (from 1) in w, missing where absent')
def _():
    w = [10, 20, 30]
    return [w.index(v) + 1 if v in w else MISS for v in (30, 15, 10)]


@check('indcv', 0, 'the positions (from 1) in h, case ignored')
def _():
    h = ['a', 'b', 'c']
    return [h.index(v) + 1 for v in ('b', 'a')]


@check('lagtrim', 0, 'the lags 1 and 2 of 1..4, the rows without a missing lag')
def _():
    x = np.arange(1, 5, dtype=float)
    return np.column_stack([x[1:3], x[0:2]])


@check('shiftc', 0, 'numpy roll with the vacated places filled')
def _():
    return [0, 1, 2, 3], [2, 3, 4, 9]


@check('shiftr', 0, 'numpy roll with the vacated places filled with 0')
def _():
    return [0, 1, 2, 3], [3, 4, 0, 0]


@check('rotater', 0, NPH + 'roll')
def _():
    return np.roll([1, 2, 3, 4], 1), np.roll([1, 2, 3, 4], -1)


@check('reclassify', 0, 'a dict lookup')
def _():
    return [{1: 10, 2: 20}.get(v, v) for v in (1, 2, 3, 4)]


@check('findsequence', 0, 'the runs of 1 in 0 1 1 0 1: start rows and the rows after them')
def _():
    s, out, i = [0, 1, 1, 0, 1], [], 0
    while i < len(s):
        if s[i] == 1:
            j = i
            while j < len(s) and s[j] == 1:
                j += 1
            out.append([i + 1, j + 1])
            i = j
        else:
            i += 1
    return out


@check('code', 0, 'numpy.select: the first true condition, else the last value')
def _():
    x = np.array([1, 5, 9])
    return np.select([x < 3, x < 7], [10, 20], 30)


@check('recode', 0, 'numpy.where')
def _():
    x = np.array([1, 5, 9])
    return np.where(x > 6, -1, x)
