#!/usr/bin/env bash
# Compiler launcher of the unity builds (cmake/OrvexOptions.cmake): runs the compile it is given.
# When a batch source (.../Unity/unity_N_cxx.cxx) fails, it compiles each file of the batch on its
# own with the same arguments and joins their objects into the batch's object (ld -r), so two
# file-local names that clash in one batch cost time and a note, never the build. A file that fails
# on its own fails the build with its own errors.
# Usage: unity-fallback.sh COMPILER-COMMAND...
set -u
src="" out="" dep=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[$i]} in
    -c) src=${args[$((i + 1))]:-} ;;
    -o) out=${args[$((i + 1))]:-} ;;
    -MF) dep=${args[$((i + 1))]:-} ;;
  esac
done
case $src in
  */Unity/unity_* | Unity/unity_*) ;;
  *) exec "$@" ;;
esac

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if "$@" >"$log" 2>&1; then
  cat "$log" >&2
  exit 0
fi
mapfile -t files < <(sed -n 's/^#include "\(.*\)"$/\1/p' "$src")
[ ${#files[@]} -gt 1 ] || { cat "$log" >&2; exit 1; }
# The first error names the later of two clashing files.
root=$(cd "$(dirname "$0")/.." && pwd)
clash=$(grep -m 1 -E '^[^ ]+:[0-9]+:[0-9]+: error: ' "$log" || true)
echo "unity-fallback: ${src##*/} failed${clash:+ at ${clash#"$root/"}}; compiling its ${#files[@]} files one by one (where two define one file-local name, rename one or list its file in cmake/OrvexUnity.cmake)" >&2

parts=()
deps=()
trap 'rm -f "$log" "${parts[@]}" "${deps[@]}"' EXIT
for f in "${files[@]}"; do
  n=${#parts[@]}
  part="$out.part$n.o"
  partdep="$out.part$n.d"
  cmd=()
  for ((i = 0; i < ${#args[@]}; i++)); do
    a=${args[$i]}
    case $a in
      -c | -o | -MF)
        cmd+=("$a")
        i=$((i + 1))
        case $a in
          -c) cmd+=("$f") ;;
          -o) cmd+=("$part") ;;
          -MF) cmd+=("$partdep") ;;
        esac
        ;;
      *) cmd+=("$a") ;;
    esac
  done
  parts+=("$part")
  deps+=("$partdep")
  "${cmd[@]}" || exit 1
done
ld -r -o "$out" "${parts[@]}" || exit 1
if [ -n "$dep" ]; then cat "${deps[@]}" >"$dep"; fi
