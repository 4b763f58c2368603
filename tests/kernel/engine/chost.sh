#!/usr/bin/env bash
# Runs the C host and checks that it passed and wrote nothing to standard error.
# Usage: chost.sh <chost> <home folder>
set -u
unset ORVEX25_CFG ORVEXHOME25
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$1" "$2" 2>"$err"
status=$?
if [ -s "$err" ]; then echo "standard error:"; cat "$err"; exit 1; fi
exit $status
