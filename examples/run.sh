#!/usr/bin/env bash
# Builds the programs and runs the bundled example: the yeast co-complex network of Collins et al.
# 2007 is converted from protein labels to numbers with ranlo, the weights are dropped, and korvex
# finds the maximal dense groups around six well-known proteins; tarnic then confirms that no
# group written is contained in another. Groups are printed with protein names.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
data="$here/yeast-collins2007"
build="${KORVEX_BUILD_DIR:-$top/build/release}"
gamma="${GAMMA:-0.9}"
mu="${MU:-0.04}"
min_size="${MIN_SIZE:-5}"

"$top/scripts/install-packages.sh"
cmake --preset release -S "$top" >/dev/null
cmake --build "$build" --target korvex ranlo tarnic -j 4 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/converter/ranlo" "$data/edges_weighted.txt" "$work/weighted.txt" "$work/key.txt"
# The numbered graph file is the weighted graph file without its third column.
awk 'NR == 1 { print; next } { print $1, $2 }' "$work/weighted.txt" >"$work/graph.txt"

# Query vertex file: the count, then the numbers of the query proteins.
awk 'NR == FNR { number[$2] = $1; next } ($1 in number) { print number[$1] }' \
  "$work/key.txt" "$data/queries.txt" >"$work/numbers.txt"
{ wc -l <"$work/numbers.txt"; cat "$work/numbers.txt"; } >"$work/queries.txt"

echo
echo "korvex: gamma $gamma, mu $mu, at least $min_size proteins, around:"
sed 's/^/  /' "$data/queries.txt"
echo
"$build/enumerator/korvex" "$work/graph.txt" "$gamma" "$mu" "$work/queries.txt" "$work/groups.txt" \
  "$min_size"

echo
echo "Groups found (query protein first):"
awk 'NR == FNR { label[$1] = $2; next }
     { line = "  " FNR ":"; for (i = 1; i <= NF; ++i) line = line " " label[$i]; print line }' \
  "$work/key.txt" "$work/groups.txt"

echo
echo "tarnic (a line for each group contained in another; none expected):"
"$build/checker/tarnic" "$work/groups.txt"
echo "  done, $(wc -l <"$work/groups.txt") groups checked."
