#!/usr/bin/env bash
# Builds the programs and runs the bundled example: korvex reads the yeast co-complex network of
# Collins et al. 2007 as it comes (protein labels, a weight column) and writes, with protein
# names, the maximal dense groups around six well-known proteins; tarnic then confirms that no
# group written is contained in another. The groups stay in examples/results/groups.txt, and a
# page that draws them in examples/results/groups.html.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
data="$here/yeast-collins2007"
build="${KORVEX_BUILD_DIR:-$top/build/release}"
gamma="${GAMMA:-0.9}"
mu="${MU:-0.01}"
min_size="${MIN_SIZE:-5}"

"$top/scripts/install-packages.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build "$build" --target korvex tarnic -j 4 >/dev/null

# The result file stays: examples/results/groups.txt (or $RESULT_DIR/groups.txt).
results="${RESULT_DIR:-$here/results}"
mkdir -p "$results"
groups="$results/groups.txt"
page="$results/groups.html"

echo
echo "korvex: gamma $gamma, mu $mu, at least $min_size proteins, around:"
grep -v '^#' "$data/queries.txt" | sed 's/^/  /'
echo
# One command from the labelled edge list to named groups: the weights are read and ignored, the
# query proteins read from queries.txt as it is (one a line, a description after '#').
"$build/apps/korvex" --gamma "$gamma" --mu "$mu" --min-size "$min_size" \
  --query-file "$data/queries.txt" --output "$groups" --report "$page" \
  "$data/edges_weighted.txt"

echo
echo "Groups found (query protein first), in $groups:"
awk '{ print "  " FNR ": " $0 }' "$groups"

# tarnic reads the groups of names as korvex wrote them.
echo
echo "tarnic (a line for each group contained in another; none expected):"
"$build/apps/tarnic" "$groups"
echo "  done, $(wc -l <"$groups") groups checked."
echo
echo "The groups drawn, in one page that opens offline in any browser: $page"
