#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; does nothing when all are present.
# Usage: install-deps.sh [--fuzz] [--tsan]: also the packages of the fuzz build or the thread-sanitizer run.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config flex bison
  libgtest-dev libgmock-dev libbenchmark-dev
  libopenblas-dev liblapack-dev liblapacke-dev
  libsuperlu-dev libarpack2-dev libsuitesparse-dev
  libtbb-dev libre2-dev nlohmann-json3-dev libhdf5-dev
  libcurl4-openssl-dev libreadstat-dev libdsfmt-dev libicu-dev
  hdf5-tools strace electric-fence procps
  locales
  fonts-dejavu-core
  qtbase5-dev libqt5svg5-dev libqt5charts5-dev libqt5datavisualization5-dev qt5-image-formats-plugins
  libqscintilla2-qt5-dev
  qtmultimedia5-dev
  libquazip1-qt5-dev libfreexl-dev libxlsxwriter-dev python3-xlwt
  qtkeychain-qt5-dev
  xvfb xauth libgl1-mesa-dri
  libqt5sql5-sqlite
  libqt5sql5-psql
  qttools5-dev qttools5-dev-tools libqt5webkit5-dev
  postgresql
)
FUZZ_PACKAGES=(clang libclang-rt-14-dev) # tests/fuzz/run.sh: the clang build and its fuzzer runtime
TSAN_PACKAGES=(dpkg-dev)                 # scripts/tsan-threads.sh: dpkg-source unpacks oneTBB's source

for option in "$@"; do
  case "$option" in
    --fuzz) PACKAGES+=("${FUZZ_PACKAGES[@]}") ;;
    --tsan) PACKAGES+=("${TSAN_PACKAGES[@]}") ;;
    *) echo "usage: $0 [--fuzz] [--tsan]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "error: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
