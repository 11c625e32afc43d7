#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the examples need, when they are missing:
# nothing is downloaded but Debian packages by name. Run as root (or with sudo available); a
# machine that already has every package is left alone. Benchmark-only packages come with
# "--bench".
set -euo pipefail

packages=(
  g++ cmake make                        # the compiler and the build
  googletest libgtest-dev libgmock-dev  # the test suite
  libcli11-dev                          # the named command lines
  zlib1g-dev                            # compressed graph files
  libopenmpi-dev openmpi-bin            # korvex on several processes
  pybind11-dev python3-dev python3-networkx python3-pandas  # the Python module and its tests
  python3-pybind11 python3-venv         # pip install . (pyproject.toml) and its test
  help2man                              # the man pages, made from the programs' --help
  pkgconf                               # the installed libraries' pkg-config test
  chromium fonts-dejavu-core            # the HTML report's tests, in a headless browser
  clang-format clang-tidy               # scripts/check-style.sh
  r-base-dev r-cran-rcpp r-cran-igraph r-cran-testthat  # the R package and its tests
)
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(libbenchmark-dev python3-igraph linux-perf time clang)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing the Debian packages ${missing[*]}" >&2
sudo_prefix=()
if ((EUID != 0)); then
  if ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing and this is no root shell: ${missing[*]}" >&2
    exit 1
  fi
  sudo_prefix=(sudo)
fi
"${sudo_prefix[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_prefix[@]}" apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
