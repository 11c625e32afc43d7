#!/usr/bin/env bash
# Checks the project's own C++ sources against .clang-format (nothing is rewritten) and runs
# clang-tidy with .clang-tidy over every translation unit of the release build's
# compile_commands.json, one clang-tidy per core. Fails on the first step that finds anything.
# Vendored code (report/vendor) and the build folders (their generated sources) are left out.
#
#   scripts/check-style.sh [BUILD_DIR]    BUILD_DIR: a configured release build (build/release)
#
# KORVEX_FORMAT_CHECK=report lists the files that clang-format would change without failing;
# the default, "fail", fails on any of them. KORVEX_TIDY_EXCLUDE=REGEX (a Python regular
# expression over paths from the project's root, such as 'parallel/') leaves the translation
# units it matches out of clang-tidy's run; by default none is left out.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
build=${1:-build/release}
format_check=${KORVEX_FORMAT_CHECK:-fail}

for tool in clang-format clang-tidy run-clang-tidy; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-style.sh: $tool is missing (scripts/install-packages.sh installs it)" >&2
    exit 1
  fi
done
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "check-style.sh: no $build/compile_commands.json: configure the build first" \
       "(cmake --preset release)" >&2
  exit 1
fi

# The project's sources as git knows them (no build folder is tracked), vendored code and the R
# package's generated glue (Rcpp::compileAttributes writes RcppExports.cpp) left out.
mapfile -t sources < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc' ':!:report/vendor/*' \
  ':!:r/src/RcppExports.cpp')

echo "check-style.sh: clang-format over ${#sources[@]} files" >&2
unformatted=()
for source in "${sources[@]}"; do
  if ! clang-format --dry-run --Werror "$source" >/dev/null 2>&1; then
    unformatted+=("$source")
  fi
done
if ((${#unformatted[@]} > 0)); then
  echo "check-style.sh: ${#unformatted[@]} files differ from .clang-format" \
       "(clang-format -i FILE formats one):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  if [[ "$format_check" != report ]]; then
    exit 1
  fi
fi

# Every translation unit of the build but the generated ones (under the build folder).
escaped_top=$(python3 -c 'import re, sys; print(re.escape(sys.argv[1]))' "$top")
jobs=$(nproc)
echo "check-style.sh: clang-tidy over the translation units of $build on $jobs cores" >&2
# The build's flags are g++'s: clang's front end ignores the optimisation flags it lacks (the
# Python module's -fno-fat-lto-objects) without counting them as findings.
run-clang-tidy -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-ignored-optimization-argument \
  "^$escaped_top/(?!build/|report/vendor/${KORVEX_TIDY_EXCLUDE:+|$KORVEX_TIDY_EXCLUDE})" \
  >"$build/clang-tidy.log" 2>&1 || {
  sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E '(warning|error):' | sort -u >&2 || true
  echo "check-style.sh: clang-tidy found the above (whole log: $build/clang-tidy.log)" >&2
  exit 1
}
echo "check-style.sh: clean" >&2
