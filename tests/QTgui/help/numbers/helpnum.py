"""Shared part of check_numbers.py: the group files' examples and their printed values, the
comparison at the printed precision, and the reference helpers the checks use."""
import math
import os
import re
import sys
from fractions import Fraction

import mpmath as mp
import numpy as np
import scipy.linalg as sla
import scipy.special as sp
import scipy.stats as st

mp.mp.dps = 30
HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.join(HERE, '..', '..', '..', '..', 'QTgui', 'help', 'src')
MISS = 'MISS'   # the missing value, printed "."

# --- the group files -------------------------------------------------------------------------


def parse_group(path):
    """Pages of a group file: name, line and its examples (program, output lines, line)."""
    pages, cur = [], None
    lines = open(path, encoding='utf-8').read().split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith('## '):
            cur = {'name': line[3:].strip(), 'line': i + 1, 'examples': [], 'text': ''}
            pages.append(cur)
        elif line.startswith('```ovs') and cur is not None:
            norun = 'norun' in line
            j = i + 1
            while lines[j] != '```':
                j += 1
            program = '\n'.join(lines[i + 1:j])
            output = None
            if not norun:
                k = j + 1
                while lines[k].strip() == '':
                    k += 1
                if lines[k].startswith('```out'):
                    m = k + 1
                    while lines[m] != '```':
                        m += 1
                    output = lines[k + 1:m]
                    j = m
            cur['examples'].append({'line': i + 1, 'program': program, 'output': output})
            i = j
        elif cur is not None:
            cur['text'] += line + '\n'  # the prose, the forms and the lists (not the examples)
        i += 1
    return pages


NUMBER = re.compile(r'^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$')


def printed_values(output):
    """The values of an output block: numbers as printed (strings), '.', INF, -INF, NaN."""
    values = []
    for line in output or []:
        toks = line.split()
        for n, tok in enumerate(toks):
            if tok.endswith('i') and NUMBER.match(tok[:-1]) and n and toks[n - 1] in '+-':
                values.append(('' if toks[n - 1] == '+' else '-') + tok[:-1])  # an imaginary part
            elif NUMBER.match(tok) or tok in ('.', 'INF', '-INF', '+INF', 'NaN', '-NaN', 'NAN', '-NAN'):
                values.append(tok)
    return values


def agrees(tok, ref):
    if ref is None:
        return True
    if ref is MISS:
        return tok == '.'
    if isinstance(ref, str):
        return tok == ref.strip()
    ref = float(ref)
    if math.isnan(ref):
        return tok.upper().lstrip('-+') == 'NAN'
    if math.isinf(ref):
        return tok in (('INF', '+INF') if ref > 0 else ('-INF',))
    if not NUMBER.match(tok):
        return False
    return abs(float(tok) - ref) <= 0.5 * last_unit(tok) * (1 + 1e-9) + 4e-16 * abs(ref)


def last_unit(tok):
    """The value of one unit in the last digit printed."""
    mant, _, exp = tok.lower().partition('e')
    decimals = len(mant.split('.')[1]) if '.' in mant else 0
    return 10.0 ** (int(exp or 0) - decimals)


# --- the checks ------------------------------------------------------------------------------

CHECKS = {}   # page -> list of (example index, values function, how obtained)
STATED = {}   # page -> list of (a number as the page's text states it, its reference, how obtained)


def check(page, example=0, how=''):
    def register(fn):
        CHECKS.setdefault(page, []).append((example, fn, how))
        return fn
    return register


def stated(page, text, ref, how):
    """A number the text of a page states (as written there, with the minus sign the page uses)."""
    STATED.setdefault(page, []).append((text, ref, how))


def flat(*parts):
    """Values in print order: matrices row by row."""
    out = []
    for p in parts:
        if isinstance(p, (list, tuple)):
            out.extend(flat(*p))
        elif isinstance(p, np.ndarray):
            out.extend(flat(*p.ravel().tolist()))
        elif isinstance(p, complex):
            out.extend([p.real, p.imag] if p.imag else [p.real])  # print shows no zero imaginary part
        elif isinstance(p, mp.mpc):
            out.extend([p.real, p.imag] if p.imag else [p.real])
        elif isinstance(p, mp.matrix):
            out.extend(flat(*[p[i, j] for i in range(p.rows) for j in range(p.cols)]))
        else:
            out.append(p)
    return out


def col(*v):
    return np.array(v, dtype=float).reshape(-1, 1)


def Phi(x):
    return mp.ncdf(x)


def bvn(h, k, r):
    """P(X <= h, Y <= k) for standard normals of correlation r: one integral at 30 digits."""
    h, k, r = mp.mpf(h), mp.mpf(k), mp.mpf(r)
    if r == 0:
        return Phi(h) * Phi(k)
    s = mp.sqrt(1 - r * r)
    return mp.quad(lambda x: mp.npdf(x) * Phi((k - r * x) / s), [-mp.inf, 0, h])


def tvn(h1, h2, h3, r12, r23, r13):
    """P(X1 <= h1, X2 <= h2, X3 <= h3): the bivariate conditional integrated over X1."""
    old = mp.mp.dps
    mp.mp.dps = 15
    s2, s3 = mp.sqrt(1 - r12 ** 2), mp.sqrt(1 - r13 ** 2)
    rc = (r23 - r12 * r13) / (s2 * s3)
    v = mp.quad(lambda x: mp.npdf(x) * bvn((h2 - r12 * x) / s2, (h3 - r13 * x) / s3, rc), [-mp.inf, 0, h1])
    mp.mp.dps = old
    return v




def show(ref):
    if ref is MISS:
        return '.'
    if isinstance(ref, str):
        return ref
    return mp.nstr(mp.mpf(ref), 17) if not isinstance(ref, float) else repr(ref)


class Within:
    """A reference the page states only to a given absolute accuracy (the page says so)."""

    def __init__(self, value, tol):
        self.value, self.tol = value, tol


_agrees_exact = agrees


def agrees(tok, ref):  # noqa: F811
    if isinstance(ref, Within):  # the stated accuracy plus the rounding of the print
        return NUMBER.match(tok) is not None and abs(float(tok) - float(ref.value)) <= ref.tol + last_unit(tok) / 2
    return _agrees_exact(tok, ref)


_show = show


def show(ref):  # noqa: F811
    if isinstance(ref, Within):
        return f'{_show(ref.value)} within {ref.tol}'
    return _show(ref)
