#!/usr/bin/env bash
# Installs what is missing, builds the console interpreter torvex (with its home folder) and starts it.
# The build's own output is shown only when the build fails; ./test.sh builds everything else.
set -euo pipefail
cd "$(dirname "$0")"
LOG=$(mktemp)
if ! BUILD_DIR=$(./scripts/build.sh torvex 2>"$LOG" | tail -n 1); then
  cat "$LOG" >&2
  rm -f "$LOG"
  echo "run.sh: the build of torvex failed" >&2
  exit 1
fi
rm -f "$LOG"
exec "$BUILD_DIR/console/torvex" "$@"
