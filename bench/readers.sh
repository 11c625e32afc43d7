#!/usr/bin/env bash
# Reading speed of korvex's named command line on the files users have, against the classic
# command line on the numbered graph file of the same network: the labelled edge list, a SNAP-style
# copy (comment lines, tabs, every edge in both directions), a gzip-compressed copy, and the
# numbered file read through the named form. Each run searches one seed with a minimum size no
# group can reach, so the time is the reading and the set-up. Then a whole search, the classic
# form on graph.txt against the named form on edges.txt with --format numbers (same bytes).
# Generated files stay under bench/work/, which git ignores; the build is build/bench (the bench
# preset), or the build folder KORVEX_BUILD_DIR names.
#   bench/readers.sh [graph folder name]     (default planted-100k)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
name=${1:-planted-100k}
work=$root/bench/work/readers
mkdir -p "$work"
if [[ -n ${KORVEX_BUILD_DIR:-} ]]; then
  cmake --build "$KORVEX_BUILD_DIR" --target korvex -j 2 >/dev/null
  korvex=$KORVEX_BUILD_DIR/apps/korvex
else
  # shellcheck source=bench/bench_build.sh
  source "$root/bench/bench_build.sh"
fi

folder=$data/$name
edges=$folder/edges.txt
snap=$work/$name-snap.txt
compressed=$work/$name-edges.txt.gz
[[ -f $snap ]] || { echo "# $name, both directions"; awk '{ print $1 "\t" $2; print $2 "\t" $1 }' "$edges"; } >"$snap"
[[ -f $compressed ]] || gzip -c "$edges" >"$compressed"
echo "1 0" >"$work/one.txt"

# median WALL of 5 runs of the command, and its peak resident MB
measure() {
  local runs=() kb=0
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
    read -r seconds kb <"$work/time"
    runs+=("$seconds")
  done
  printf '%s %.0f\n' "$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p)" "$((kb / 1024))"
}

mb() { awk -v bytes="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", bytes / 1e6 }'; }

echo "commit $(git -C "$root" rev-parse --short HEAD); median of 5 runs, wall seconds, peak MB"
echo "| input | MB | wall | MB/s | peak MB |"
echo "|---|---|---|---|---|"
row() {
  local label=$1 file=$2
  shift 2
  read -r seconds peak < <(measure "$@")
  printf '| %s | %s | %s | %.0f | %s |\n' "$label" "$(mb "$file")" "$seconds" \
    "$(awk -v b="$(stat -c %s "$file")" -v s="$seconds" 'BEGIN { print (s > 0 ? b / 1e6 / s : 0) }')" "$peak"
}
read_only=(-g 1 -m 1 -q 0 --min-size 1000000 --quiet -o "$work/out.txt")
row "classic, graph.txt" "$folder/graph.txt" "$korvex" "$folder/graph.txt" 1 1 "$work/one.txt" "$work/out.txt" 1000000
row "named, graph.txt" "$folder/graph.txt" "$korvex" "${read_only[@]}" "$folder/graph.txt"
row "named, edges.txt (ids as names)" "$edges" "$korvex" "${read_only[@]}" "$edges"
row "named, SNAP copy (both directions)" "$snap" "$korvex" "${read_only[@]}" "$snap"
row "named, gzip copy" "$compressed" "$korvex" "${read_only[@]}" "$compressed"

grqc=$data/snap-ca-GrQc
{ echo 5241; seq 0 5240; } >"$work/all-grqc.txt"
echo
echo "whole search, snap-ca-GrQc, every vertex a query vertex, gamma 0.9, min size 10:"
read -r seconds peak < <(measure "$korvex" "$grqc/graph.txt" 0.9 0.5 "$work/all-grqc.txt" "$work/classic.txt" 10)
echo "  classic on graph.txt: $seconds s, $peak MB"
read -r seconds peak < <(measure "$korvex" --all -g 0.9 --min-size 10 --format numbers --quiet \
  -o "$work/named.txt" "$grqc/edges.txt")
echo "  named on edges.txt:   $seconds s, $peak MB"
cmp -s "$work/classic.txt" "$work/named.txt" && echo "  the two outputs are the same bytes"
