#!/usr/bin/python3
"""Checks the numbers the help pages print against references computed independently of torvex
(mpmath at 30 digits, SciPy, NumPy, Python's fractions and datetime, or a closed form).

Each example's ```out block is split into its printed values; a check (checks_<group>.py) gives
the values the example prints, in order (None for a value that is not a computed result, such as
a status code or a true/false test), and says where they come from. A printed value agrees when
it is the reference rounded to the digits printed: within half a unit of its last digit, and
4e-16 relative for the rounding of the double itself. Run by hand, with Debian's Python (numpy,
scipy, mpmath); no test needs it:

    /usr/bin/python3 tests/QTgui/help/numbers/check_numbers.py [--table FILE] [page ...]

It prints every disagreement and exits with 1 when there is one; --table writes the summary table
of the pages (pages.md beside this script is that table, committed).
"""
import glob
import os
import sys
sys.dont_write_bytecode = True  # no __pycache__ in the tree
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helpnum as H  # noqa: E402
import checks_statistics  # noqa: E402,F401
import checks_linalg  # noqa: E402,F401
import checks_matrices  # noqa: E402,F401
import checks_strings  # noqa: E402,F401
import checks_language  # noqa: E402,F401
import checks_random  # noqa: E402,F401
import checks_dataframes  # noqa: E402,F401





# What the first run found, and what was done (kept here so that the table keeps it).
FINDINGS = '''
## Disagreements found

Each printed the method's own value, correct to fewer digits than the page prints. The methods
are the ones the kernels are built on (Simpson rules of Owen's T, Numerical Recipes' rational
approximations, a six-term Lanczos series, a short asymptotic series); the pages now state the
accuracy they keep, and the checks above hold the printed values to it.

| page | printed | reference | what was done |
|---|---|---|---|
| cdfbvn | cdfbvn(1, 1, -0.5) = 0.68647180 | 0.6864717942 (mpmath.quad) | the page states an accuracy of about 2e-9 (largest error 1.85e-9 over 343 points) |
| besselj | besselj(0, 1) = 0.76519768 | 0.7651976866 (mpmath.besselj) | the page states about 1e-8 for orders 0 and 1, a few times that above, and that a fractional order is cut off |
| bessely | bessely(0, 1) = 0.088256971 | 0.0882569642 (mpmath.bessely) | the page states about 1e-8 |
| gamma | gamma(5) = 24 printed, 24 − 5.4e-11 computed | 24 | the page states the relative accuracy by range of x: about 3e-12 below 10 to 1.6e-10 near 171 (found by the language test at double precision and mpmath up to 171.5) |
| digamma | digamma(1) off by 9.5e-11 | -0.5772156649 (Euler's constant) | the page states about 2e-10 (found by the language test) |

The random page said each normal draw is the inverse normal distribution function of a uniform
"as rndu draws them" (x/2^32); the draws are those of (x + 0.5)/2^32, which the 8 printed digits
hide (3.5e-10 apart) and the language test's double precision showed: the page now says so.

Claims of the pages' text sampled by hand (torvex against references, not rerun by this script):
cdftvn's "about eight decimals": largest error 2.2e-9 at 40 random limits in [-2.5, 2.5] and
admissible correlations in [-0.95, 0.95] (SciPy quad of the bivariate conditional); cdfbvn2e's
error bound: never exceeded at 40 random rectangles, largest error 2.4e-16 (mpmath.quad).

tests/lang/mathfn/page_references.ovs holds these pages' values (and those of the other
distribution, special and linear-algebra pages) against the references at double precision or at
the stated accuracy.
'''


def main(argv):
    table = None
    if '--table' in argv:
        i = argv.index('--table')
        table = argv[i + 1]
        del argv[i:i + 2]
    only = set(argv)
    rows, bad, unchecked = [], 0, []
    for path in sorted(glob.glob(os.path.join(H.SRC, '*.md'))):
        group = os.path.basename(path)[:-3]
        for page in H.parse_group(path):
            name = page['name']
            if only and name not in only:
                continue
            numeric = [n for n, e in enumerate(page['examples']) if H.printed_values(e['output'])]
            checks = H.CHECKS.get(name, [])
            texts = H.STATED.get(name, [])
            if not checks and not texts:
                if numeric:
                    unchecked.append((group, name, sum(len(H.printed_values(page['examples'][n]['output']))
                                                       for n in numeric)))
                continue
            n_values = n_bad = 0
            hows, notes = [], []
            for example, fn, how in checks:
                ex = page['examples'][example]
                printed = H.printed_values(ex['output'])
                try:
                    # a check of one argument gets the printed values (to judge, not to copy)
                    refs = H.flat(fn(printed) if fn.__code__.co_argcount else fn())
                except Exception:
                    traceback.print_exc()
                    refs = []
                if len(refs) != len(printed):
                    print(f'{group}.md:{ex["line"]}: {name} example {example}: {len(printed)} printed '
                          f'values, {len(refs)} references')
                    n_bad += 1
                    continue
                for tok, ref in zip(printed, refs):
                    if ref is None:
                        continue
                    n_values += 1
                    if not H.agrees(tok, ref):
                        n_bad += 1
                        print(f'{group}.md:{ex["line"]}: {name} example {example}: printed {tok}, '
                              f'reference {H.show(ref)} ({how})')
                if how not in hows:
                    hows.append(how)
            for text, ref, how in texts:
                n_values += 1
                tok = text.replace('\u2212', '-')
                if text not in page['text']:
                    print(f'{group}.md:{page["line"]}: {name}: the text no longer states {text}')
                    n_bad += 1
                elif not H.agrees(tok, ref):
                    print(f'{group}.md:{page["line"]}: {name}: the text states {text}, reference {H.show(ref)} ({how})')
                    n_bad += 1
                if how not in hows:
                    hows.append('text: ' + how)
            bad += n_bad
            rows.append((group, name, n_values, n_bad, '; '.join(hows)))
    print(f'{len(rows)} pages checked, {sum(r[2] for r in rows)} values, {bad} disagreement(s); '
          f'{len(unchecked)} pages print numbers with no check')
    if table:
        with open(table, 'w', encoding='utf-8') as f:
            f.write('# The help pages\' printed numbers against independent references\n\n'
                    'Made by `check_numbers.py --table` (beside this file); a value agrees when it is the\n'
                    'reference rounded to the digits the page prints. "disagree" counts the values that do\n'
                    'not (see the script\'s output for each).\n\n'
                    '| group | page | values checked | disagree | reference |\n|---|---|---|---|---|\n')
            for r in rows:
                f.write(f'| {r[0]} | {r[1]} | {r[2]} | {r[3]} | {r[4]} |\n')
            f.write(FINDINGS)
            f.write('\n## Pages that print numbers, not checked\n\n'
                    'Their examples print values the references above do not cover (mostly results that are\n'
                    'exact by construction: counts, indices, shapes, copies, flags, file and graphics\n'
                    'state, or random draws).\n\n| group | page | printed values |\n|---|---|---|\n')
            for g, n, c in unchecked:
                f.write(f'| {g} | {n} | {c} |\n')
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
