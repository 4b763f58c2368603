"""The number formats of language.md: each printed text against Python's %-formatting (C's printf
rules) in the format the example sets."""
from helpnum import check

X = [[1.25, -2], [3, 4.5]]


@check('print', 0, 'Python %.7f')
def _():
    return ['%.7f' % v for v in (1.5, 1, 2, 3, 4)]


@check('print', 1, 'Python %g (format /rz drops the trailing zeros) and %.7f')
def _():
    return '%g' % 2.5, '%.7f' % 2.5


@check('format', 0, 'Python %8.2f and %12.3e')
def _():
    return [['%.2f' % v for v in r] for r in X], [['%.3e' % v for v in r] for r in X]


@check('prcsn', 0, 'Python %.8f of 1/3')
def _():
    return '%.8f' % (1 / 3)


@check('printfm', 0, 'Python %6.2f, and %5.1f after the text')
def _():
    return [['%.2f' % v for v in r] for r in ((1, 2), (3, 4))], '%.1f' % 3
