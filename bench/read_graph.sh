#!/usr/bin/env bash
# Reading speed and peak memory of the graph store's read_graph: on generated numbered graph
# files of 12 million edges (uniform random vertices, the worst case for the degree counts and
# the list filling; edges in vertex order with nearby ends, as in files numbered by first
# appearance; and few vertices, where the parsing alone sets the pace), on generated graphs for
# the hash tables, and on the real graphs of ../shared/data. Generated data stays under
# bench/work/, which git ignores.
#   bench/read_graph.sh [edges]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/read_graph
edges=${1:-12000000}
mkdir -p "$work"

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench=$bench_programs/read_graph_bench

# generate NAME NVERTICES NEDGES SEED [SPAN]: the file $work/NAME.txt, made once.
generate() {
  local file=$work/$1.txt
  [[ -f $file ]] || "$bench" generate "$file" "$2" "$3" "$4" ${5:+"$5"}
  echo "$file"
}

uniform=$(generate "uniform-2M" 2000000 "$edges" 1)
ordered=$(generate "ordered-2M" 2000000 "$edges" 2 1000)
few=$(generate "few-1000" 1000 "$edges" 3)
medium=$(generate "uniform-100k" 100000 1000000 4)
medium_ordered=$(generate "ordered-200k" 200000 2000000 5 1000)

echo "commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores reported," \
  "$(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo)"
echo "best of 3 runs; lists = read_graph with lists only, hash = with hash tables"
printf "%-24s %8s %10s %8s %6s %8s %8s\n" graph MB edges lists MB/s hash "peak MB"
run() {
  /usr/bin/time -f "%M" -o "$work/time" "$bench" time "$@" >"$work/line"
  printf "%s %8.0f\n" "$(cat "$work/line")" "$(awk '{ print $1 / 1024 }' "$work/time")"
}
run "$uniform"
run "$ordered"
# 12 million records over 1000 vertices repeat every edge about 24 times; a repeated neighbour
# takes a slot of its own, so hash tables would probe quadratically here: lists only.
run --lists-only "$few"

for file in "$medium" "$medium_ordered" "$data"/*/graph.txt; do
  run "$file"
done
