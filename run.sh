#!/usr/bin/env bash
# Installs what is missing, builds the console interpreter torvex (with its home folder) and starts it;
# with --desktop, the desktop program orvex.
# The build's own output is shown only when the build fails; ./test.sh builds everything else.
set -euo pipefail
CALLER_DIR=$PWD
cd "$(dirname "$0")"
# With --desktop first: the desktop program orvex instead, over the build's home folder.
TARGET=torvex
if [ "${1:-}" = "--desktop" ]; then
  TARGET=orvex_desktop
  shift
fi
LOG=$(mktemp)
if ! BUILD_DIR=$(./scripts/build.sh "$TARGET" 2>"$LOG" | tail -n 1); then
  cat "$LOG" >&2
  rm -f "$LOG"
  echo "run.sh: the build of $TARGET failed" >&2
  exit 1
fi
rm -f "$LOG"
case $BUILD_DIR in /*) ;; *) BUILD_DIR=$PWD/$BUILD_DIR ;; esac # ORVEX_BUILD_DIR may be absolute
if [ "$TARGET" = orvex_desktop ]; then
  export ORVEXHOME25="${ORVEXHOME25:-$BUILD_DIR/home/}"
  PROGRAM="$BUILD_DIR/QTgui/orvex"
else
  PROGRAM="$BUILD_DIR/console/torvex"
fi
cd "$CALLER_DIR" # file names on the command line, and those the program writes, are the caller's
exec "$PROGRAM" "$@"
