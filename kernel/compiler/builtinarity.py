#!/usr/bin/env python3
# Writes builtinarity.def: the argument count of every built-in function whose help page gives one
# count in all its forms. Not a check of the handlers (tests/kernel/compiler/arity_test.cpp).
# Built-ins with a MARKER record, forms with "..." or forms of different counts are left out, and
# so are built-ins without a page and vfor (the loop counter's reference, compiled on its own). Run from the tree's top: python3 kernel/compiler/builtinarity.py
import glob
import re

ROOT = '.'


def function_names():
    names = []
    for line in open(ROOT + '/kernel/core/builtins.def'):
        m = re.match(r'ORVEX_BUILTIN\("([^"]*)", (\d+), (\d+)\)', line)
        if m and m.group(2) == '90' and re.match(r'^[A-Za-z_][A-Za-z0-9_]*$', m.group(1)):
            names.append(m.group(1))
    return names


def count_arguments(text):
    """Arguments of the list that text opens (after its "("), or None when it does not close."""
    depth, commas, empty, quoted = 0, 0, True, False
    for c in text:
        if quoted:
            quoted = c != '"'
        elif c == '"':
            quoted, empty = True, False
        elif c in '([{':
            depth, empty = depth + 1, False
        elif c in ')]}':
            if depth == 0:
                return 0 if empty else commas + 1
            depth -= 1
        elif c == ',' and depth == 0:
            commas += 1
        elif not c.isspace():
            empty = False
    return None


def form_counts(names):
    counts = {}
    for path in sorted(glob.glob(ROOT + '/QTgui/help/src/*.md')):
        for section in re.split(r'\n## ', open(path).read())[1:]:
            forms = re.search(r'### Forms\n```\n(.*?)```', section, re.S)
            if not forms:
                continue
            for line in forms.group(1).split('\n'):
                for call in re.finditer(r'(?<![A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)\s*\(', line):
                    if call.group(1) not in names:
                        continue
                    rest = line[call.end():]
                    n = count_arguments(rest)
                    if n is None:
                        continue
                    counts.setdefault(call.group(1), set()).add(-1 if '...' in rest.split(';')[0] else n)
    return counts


def main():
    names = function_names()
    markers = set(re.findall(r'ORVEX_MARKER_BUILTIN\("([^"]*)"\)', open(ROOT + '/kernel/compiler/markerbuiltins.def').read()))
    counts = form_counts(set(names))
    with open(ROOT + '/kernel/compiler/builtinarity.def', 'w') as out:
        out.write('// Built-ins of a fixed argument count: a call with more arguments is refused (159).\n')
        out.write('// Not the ones with a MARKER record; written by builtinarity.py, ORVEX_BUILTIN_ARITY(name, count).\n')
        for name in names:
            c = counts.get(name)
            if name in markers or name == 'vfor' or not c or len(c) != 1 or -1 in c:
                continue
            out.write('ORVEX_BUILTIN_ARITY("%s", %d)\n' % (name, next(iter(c))))


main()
