#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console interpreter.
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR=$(./scripts/build.sh | tail -n 1)
if [ -x "$BUILD_DIR/console/torvex" ]; then
  exec "$BUILD_DIR/console/torvex" "$@"
fi
echo "Built in $BUILD_DIR. The console interpreter is not part of this build yet."
