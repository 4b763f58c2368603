#!/usr/bin/env bash
# helpgen's missing mode on small tables: which names it reports and its status, so that the
# coverage test over the real tables cannot pass while a name lacks a page.
# Usage: missing_cases.sh HELPGEN
set -u
helpgen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
cat >"$work/src/tools.md" <<'MD'
# Tools

## alpha
Summary: A built-in with a page, which also answers for gamma.
Index: gamma

### Forms
```
y = alpha(x);
```

### Description
Returns `x`.

### Examples
```ovs norun
y = alpha(1);
```

## fold
Summary: A statement with a page.

### Forms
```
fold;
```

### Description
Does nothing.

### Examples
```ovs norun
fold;
```
MD

failed=0
# builtins | keywords | status | names printed
while IFS='|' read -r builtins keywords want_status want_names; do
  : >"$work/builtins.def"
  for n in $builtins; do echo "ORVEX_BUILTIN(\"$n\", 90, 1)" >>"$work/builtins.def"; done
  : >"$work/statements.def"
  for n in $keywords; do echo "ORVEX_STATEMENT(\"$n\", 1)" >>"$work/statements.def"; done
  args=(missing --src "$work/src" --builtins "$work/builtins.def" --keywords "$work/statements.def")
  "$helpgen" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  names=$(tr '\n' ' ' <"$work/out" | sed 's/ $//')
  if [ "$status" != "$want_status" ] || [ "$names" != "$want_names" ]; then
    echo "FAIL builtins '$builtins' keywords '$keywords':" \
         "status $status names '$names', expected $want_status '$want_names'"
    cat "$work/err"
    failed=1
  fi
done <<'CASES'
alpha|fold|0|
alpha gamma|fold|0|
alpha beta|fold|1|beta
alpha|fold unfold|1|unfold
alpha beta|fold unfold|1|beta unfold
CASES
exit $failed
