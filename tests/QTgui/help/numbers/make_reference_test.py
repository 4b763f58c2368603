#!/usr/bin/python3
"""Writes tests/lang/mathfn/page_references.ovs: the values the help pages print for the linear
algebra, the distribution and special functions and the seeded draws, computed by torvex and
compared with references from mpmath at 30 digits, NumPy or the generators written here (as in
the checks_*.py), each to the accuracy the function has (double precision, or the accuracy its
page states). Run by hand:

    /usr/bin/python3 tests/QTgui/help/numbers/make_reference_test.py

The program prints one row of 1s per case; a 0 marks a value off its reference.
"""
import os
import re
import sys
sys.dont_write_bytecode = True  # no __pycache__ in the tree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import checks_random as R  # noqa: E402
import checks_statistics as S  # noqa: E402
from helpnum import mp, np, Phi, bvn, tvn  # noqa: E402

A = lambda *rows: np.array(rows, dtype=float)  # noqa: E731

MPF = mp.mpf
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'lang', 'mathfn',
                   'page_references.ovs')

# (the expression torvex computes, a row; its references; relative tolerance; absolute
# tolerance; how the references are obtained)
CASES = [
    ('cdfn({ -1 0 1.96 })', [Phi(x) for x in (-1, 0, 1.96)], 1e-15, 0, 'mpmath.ncdf'),
    ('cdfnc({ 1.96 5 10 })', [Phi(-x) for x in (1.96, 5, 10)], 1e-14, 0, 'mpmath.ncdf(-x)'),
    ('cdfni({ 0.025 0.975 })', [mp.sqrt(2) * mp.erfinv(2 * MPF(p) - 1) for p in (0.025, 0.975)], 1e-14, 0,
     'sqrt(2) mpmath.erfinv(2p - 1)'),
    ('pdfn({ 0 1 2 })', [mp.npdf(x) for x in (0, 1, 2)], 1e-15, 0, 'mpmath.npdf'),
    ('pdflognorm({ 0.5 2 })', [mp.npdf(mp.log(x)) / x for x in (0.5, 2)], 1e-14, 0, 'mpmath.npdf(ln x)/x'),
    ('erf({ -1 0.5 2 })', [mp.erf(x) for x in (-1, 0.5, 2)], 1e-15, 0, 'mpmath.erf'),
    ('erfc({ 0.5 5 })', [mp.erfc(x) for x in (0.5, 5)], 1e-14, 0, 'mpmath.erfc'),
    ('erfinv({ -0.5 0.5 })', [mp.erfinv(y) for y in (-0.5, 0.5)], 1e-14, 0, 'mpmath.erfinv'),
    ('cdfchic(3.84, { 1 2 3 })', [S.chic(3.84, d) for d in (1, 2, 3)], 1e-13, 0,
     'mpmath.gammainc(df/2, x/2, inf, regularized=True)'),
    ('cdftc(2, { 1 5 10 })', [S.tc(2, d) for d in (1, 5, 10)], 1e-13, 0,
     'mpmath.betainc(df/2, 1/2, 0, df/(df+x^2), regularized=True)/2'),
    ('cdftci(0.025, { 10 30 })', [mp.findroot(lambda x: S.tc(x, d) - MPF(0.025), 2) for d in (10, 30)],
     1e-12, 0, 'mpmath.findroot on the betainc form'),
    ('cdfgam({ 1 2 }, 1)', [mp.gammainc(a, 0, 1, regularized=True) for a in (1, 2)], 1e-14, 0,
     'mpmath.gammainc(a, 0, x, regularized=True)'),
    ('cdfpoisson({ 1 3 }, 1.5)', [S.poisson_cdf(x, 1.5) for x in (1, 3)], 1e-14, 0, 'the sum of e^-l l^j/j!'),
    ('cdfbeta({ 0.2 0.8 }, 2, 2)', [mp.betainc(2, 2, 0, x, regularized=True) for x in (0.2, 0.8)], 1e-14, 0,
     'mpmath.betainc, regularized'),
    ('cdfbetainv(0.5, 2, 3)', [mp.findroot(lambda x: mp.betainc(2, 3, 0, x, regularized=True) - MPF(0.5), 0.4)],
     1e-12, 0, 'mpmath.findroot on mpmath.betainc'),
    ('cdfbinomial({ 0 3 }, 10, 0.3)', [S.binom_cdf(k, 10, S.Fraction(3, 10)) for k in (0, 3)], 1e-13, 0,
     'the exact sum in fractions'),
    ('cdffc(3.5, 2, 20)', [S.fc(3.5, 2, 20)], 1e-13, 0, 'mpmath.betainc(d2/2, d1/2, 0, d2/(d2+d1 x))'),
    ('cdffnc(2, 3, 20, { 1 2 })', [S.fnc(2, 3, 20, nc) for nc in (1, 2)], 1e-11, 0,
     'the Poisson mixture of mpmath.betainc'),
    ('cdfchinc(3, 2, { 1 2 })', [S.chinc(3, 2, nc) for nc in (1, 2)], 1e-11, 0,
     'the Poisson mixture of mpmath.gammainc'),
    ('cdftnc(1, 10, 1)', [S.tnc(1, 10, 1)], 1e-11, 0, 'mpmath.quad of Phi(x sqrt(u/df) - nc) over the chi-square density'),
    ('cdfhypergeo({ 0 2 }, 50, 10, 5)', [sum(S.hyper_pdf(j, 50, 10, 5) for j in range(x + 1)) for x in (0, 2)],
     1e-13, 0, 'sums of C(k,x) C(m-k,n-x)/C(m,n) in fractions'),
    ('europeanbscall(100, { 90, 110 }, 0.05, 0, 1, 0.2)', [S.bs(100, k, 0.05, 0, 1, 0.2)[0] for k in (90, 110)],
     1e-13, 0, 'the Black-Scholes formula in mpmath'),
    ('lngamma(10)~lngamma(200)', [mp.loggamma(10), mp.loggamma(200)], 1e-15, 0, 'mpmath.loggamma'),
    ('trigamma(1)', [mp.pi ** 2 / 6], 1e-15, 0, 'pi^2/6'),
    ('besselk(0, 1)~besselk(1, 1)', [mp.besselk(0, 1), mp.besselk(1, 1)], 1e-15, 0, 'mpmath.besselk'),
    # The linear algebra of the pages, against NumPy (LAPACK) in double precision.
    ('inv({ 4 7, 2 6 })', np.linalg.inv(A([4, 7], [2, 6])).ravel(), 1e-14, 1e-16, 'numpy.linalg.inv'),
    ('det({ 4 7, 2 6 })', [10], 1e-14, 0, '4*6 - 7*2'),
    ('chol({ 4 2, 2 3 })', np.linalg.cholesky(A([4, 2], [2, 3])).T.ravel(), 1e-15, 1e-16,
     'numpy.linalg.cholesky, transposed'),
    ('solpd({ 1, 2 }, { 4 2, 2 3 })', np.linalg.solve(A([4, 2], [2, 3]), [1, 2]), 1e-14, 0, 'numpy.linalg.solve'),
    ('olsqr({ 1, 2, 4 }, { 1 0, 1 1, 1 2 })', np.linalg.lstsq(A([1, 0], [1, 1], [1, 2]), [1, 2, 4], rcond=None)[0],
     1e-14, 0, 'numpy.linalg.lstsq'),
    ('eigh({ 2 1, 1 2 })', np.linalg.eigvalsh(A([2, 1], [1, 2])), 1e-15, 0, 'numpy.linalg.eigvalsh'),
    ('svds({ 3 1, 1 4, 0 2 })', np.linalg.svd(A([3, 1], [1, 4], [0, 2]), compute_uv=False), 1e-14, 0,
     'numpy.linalg.svd'),
    ('ldlsol({ 1, 2 }, ldlp({ 4 1, 1 3 }))', np.linalg.solve(A([4, 1], [1, 3]), [1, 2]), 1e-14, 0,
     'numpy.linalg.solve'),
    ('bandsolpd({ 1, 2, 3 }, band({ 4 1 0, 1 4 1, 0 1 4 }, 1))',
     np.linalg.solve(A([4, 1, 0], [1, 4, 1], [0, 1, 4]), [1, 2, 3]), 1e-14, 0, 'numpy.linalg.solve'),
    ('norm({ 1 2, 3 4 }, "fro")', [np.sqrt(30)], 1e-15, 0, 'sqrt(30)'),
    # Option prices and closed forms.
    ('europeanbinomcall(100, { 90, 110 }, 0.05, 0, 1, 0.2, 500)',
     [S.crr(100, k, 0.05, 0, 1, 0.2, 500, False) for k in (90, 110)], 1e-12, 0,
     'a Cox-Ross-Rubinstein tree written in Python (mpmath)'),
    ('americanbinomput(100, { 90, 110 }, 0.05, 0, 1, 0.2, 500)',
     [S.crr(100, k, 0.05, 0, 1, 0.2, 500, True, True) for k in (90, 110)], 1e-12, 0,
     'a Cox-Ross-Rubinstein tree with early exercise written in Python (mpmath)'),
    ('cdfnegbinomial({ 1 3 }, 3, 0.5)', [S.negbin_cdf(x, 3, S.Fraction(1, 2)) for x in (1, 3)], 1e-14, 0,
     'the sum of C(j+r-1, j) p^r (1-p)^j in fractions'),
    ('cdflaplace(-1, 0, 1)~cdflaplaceinv(0.25, 1, 2)', [mp.exp(-1) / 2, 1 + 2 * mp.log(0.5)], 1e-15, 0,
     'e^x/2 and mu + b ln(2p)'),
    ('boxcox({ 0.5 2 4 }, 0.5)', [(mp.sqrt(x) - 1) / 0.5 for x in (0.5, 2, 4)], 1e-15, 0, '(x^l - 1)/l'),
    # The pages' draws: whole 32-bit outputs over 2^32, exactly; normal draws by the inverse
    # distribution function.
    ('uniforms(7)', R.sfmt_u(7, 4), 0, 0, 'SFMT19937 written in Python (sfmtref.py), output / 2^32'),
    ('uniforms(rndcreatestate("mt19937", 123))', R.mt_u(123, 4), 0, 0,
     'numpy MT19937 (RandomState(123)) raw outputs / 2^32'),
    ('normals(42)', R.norm.ppf(R.sfmt_mid(42, 6)), 1e-14, 0,
     'scipy norm.ppf of (x + 0.5)/2^32 of the SFMT19937 outputs x'),
    # The accuracy the pages state: 5e-11 relative for gamma, 2e-10 for digamma, about 1e-8 for J
    # and Y, 2e-9 for cdfbvn, eight decimals for cdftvn.
    ('gamma({ 5 0.5 })', [mp.gamma(x) for x in (5, 0.5)], 5e-11, 0, 'mpmath.gamma'),
    ('digamma(1)', [-mp.euler], 0, 2e-10, 'minus Euler\'s constant'),
    ('besselj(0, 1)~besselj(1, 1)~bessely(0, 1)', [mp.besselj(0, 1), mp.besselj(1, 1), mp.bessely(0, 1)],
     0, 1e-8, 'mpmath.besselj and mpmath.bessely'),
    ('cdfbvn(1, 1, { -0.5 0 0.5 })', [bvn(1, 1, r) for r in (-0.5, 0, 0.5)], 0, 2e-9,
     'mpmath.quad of phi(x) Phi((k - r x)/sqrt(1 - r^2)) up to h'),
    ('cdftvn({ 1, 1.97 }, { 1, -0.39 }, { 1, 0.45 }, { 0.9, -0.89 }, { 0.9, -0.6 }, { 0.9, 0.33 })',
     [tvn(1, 1, 1, 0.9, 0.9, 0.9), tvn(1.97, -0.39, 0.45, -0.89, -0.6, 0.33)], 0, 5e-9,
     'mpmath.quad of the bivariate conditional over X1 (15 digits)'),
    # cdfbvn2e is not bound to the accuracy of cdfbvn: its rectangles keep double precision.
    ('rectangle({ -0.5, 1.2 }, { 1, -2 }, { 0.2, -1 }, { 0.7, 1.5 }, { 0.3, -0.8 })',
     [S.rect(-0.5, 1, 0.2, 0.7, 0.3), S.rect(1.2, -2, -1, 1.5, -0.8)], 1e-13, 1e-16,
     'the four corners of mpmath.quad bivariate probabilities'),
]


def lit(v):
    if isinstance(v, np.floating):
        v = float(v)
    if isinstance(v, S.Fraction):
        v = MPF(v.numerator) / v.denominator
    return mp.nstr(MPF(v), 17, min_fixed=-5, max_fixed=5)


def main():
    lines = ['/* The values the help pages print for the distribution and special functions, the linear',
             '   algebra and the seeded draws, against references computed apart from torvex, written by',
             '   tests/QTgui/help/numbers/make_reference_test.py (mpmath at 30 digits unless said).',
             '   Each row compares a computed row with its references, to a relative tolerance (the',
             '   double precision the function keeps) or an absolute one (the accuracy its page states),',
             '   and prints 1 for each value within it. */',
             'proc 1 = within(got, want, rel, abstol);',
             "    retp((abs(vecr(got) - vecr(want)) .<= rel * abs(vecr(want)) + abstol)');",
             'endp;', '',
             '/* Draws from a seed or a state, without the new state. */',
             'proc 1 = uniforms(seed);',
             '    local u, s;',
             '    { u, s } = rndu(1, 4, seed);',
             '    retp(u);',
             'endp;',
             'proc 1 = normals(seed);',
             '    local z, s;',
             '    { z, s } = rndn(2, 3, seed);',
             '    retp(z);',
             'endp;', '',
             '/* The probabilities of cdfbvn2e, without their bounds. */',
             'proc 1 = rectangle(h, dh, k, dk, r);',
             '    local p, e;',
             '    { p, e } = cdfbvn2e(h, dh, k, dk, r);',
             '    retp(p);',
             'endp;', '']
    for expr, refs, rel, abstol, how in CASES:
        lines.append(f'/* {how} */')
        # matrix literals stand in assignments only
        for n, literal in enumerate(re.findall(r'\{[^}]*\}', expr)):
            lines.append(f'a{n} = {literal};')
            expr = expr.replace(literal, f'a{n}', 1)
        lines.append(f'want = {{ {" ".join(lit(r) for r in refs)} }};')
        lines.append(f'print within({expr}, want, {rel:g}, {abstol:g});')
    open(OUT, 'w').write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
