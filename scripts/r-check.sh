#!/usr/bin/env bash
# Checks the R package: builds its tarball (R CMD build r/), checks it (R CMD check, whose
# testthat tests compare the groups with this build's korvex program on the bundled example and
# the shared data) and fails on any error or warning; then runs the R code of docs/r.md with the
# package the check installed. Needs the Release build's korvex (KORVEX_BUILD_DIR, else
# build/release) and the Debian packages of scripts/install-packages.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KORVEX_BUILD_DIR:-$top/build/release}"
work="$build/r-check"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

R CMD build "$top/r" >build.log 2>&1 || { cat build.log >&2; exit 1; }
tarball=$(ls korvex_*.tar.gz)
# No network: the check's look-up of the current time on a server is left out, and R is given
# no package repository, so that the dependency check looks only at the installed packages.
echo 'options(repos = character())' >"$work/Rprofile"
if ! R_PROFILE_USER="$work/Rprofile" KORVEX_PROGRAM="$build/apps/korvex" KORVEX_DATA="$top/../shared/data" \
  KORVEX_BUILD_JOBS="${KORVEX_BUILD_JOBS:-2}" _R_CHECK_FUTURE_FILE_TIMESTAMPS_=false \
  R CMD check --no-manual "$tarball" >check.log 2>&1; then
  cat check.log >&2
  cat korvex.Rcheck/tests/testthat.Rout.fail >&2 2>/dev/null || true
  exit 1
fi
if grep -Eq '^Status: .*(ERROR|WARNING)' check.log; then
  cat check.log >&2
  exit 1
fi
grep '^Status:' check.log

# The R code blocks of docs/r.md, run one after the other in one session.
R_LIBS="$work/korvex.Rcheck" Rscript -e '
  lines <- readLines(commandArgs(TRUE)[1])
  fences <- grep("^```", lines)
  code <- character()
  for (k in seq(1, length(fences), by = 2)) {
    if (lines[fences[k]] == "```r") code <- c(code, lines[(fences[k] + 1):(fences[k + 1] - 1)])
  }
  stopifnot(length(code) > 0)
  exprs <- parse(text = code)
  for (e in exprs) eval(e, globalenv())
  cat("docs/r.md:", length(exprs), "expressions run\n")
' "$top/docs/r.md"
