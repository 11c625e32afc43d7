#!/usr/bin/env bash
# Builds and runs every test: the Release build, then the AddressSanitizer + UndefinedBehaviorSanitizer
# build, then the ThreadSanitizer build of the parallel tests; then checks the sources' format and
# clang-tidy's checks (scripts/check-style.sh). Installs the Debian packages the build needs first.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-packages.sh
cmake --workflow --preset release
scripts/r-check.sh  # the R package, against the Release build's korvex
cmake --workflow --preset sanitize
cmake --workflow --preset tsan
scripts/check-style.sh build/release
