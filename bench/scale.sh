#!/usr/bin/env bash
# korvex at scale: generates a graph of power-law degrees with planted dense groups (fixed seed,
# bench/large_graph.cpp) and searches around one vertex of each of the first query-count groups,
# timing the set-up alone (no query vertex) and the whole run: wall time, peak memory, the
# reading rate and the time per query vertex, against the bytes of the adjacency lists (4 per
# list entry, 2 per edge record). The graph and the build stay under bench/work/scale/.
#   bench/scale.sh [vertices] [edges] [query count] [gamma] [mu] [min size]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$root/bench/work/scale
build=$work/build
n=${1:-10000000}
m=${2:-100000000}
queries=${3:-100}
gamma=${4:-0.9}
mu=${5:-0.05}
min_size=${6:-10}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_COMPONENTS="common;graph-store;enumerator" \
  -DKORVEX_TESTS=OFF -DKORVEX_BENCH_LARGE_GRAPH=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex large_graph -j 2 >/dev/null
korvex=$build/enumerator/korvex

graph=$work/graph-$n-$m.txt
query_file=$work/queries-$n-$m-$queries.txt
# Largest expected degree 2000; a group of 20 per 1000 vertices, pairs joined with probability 0.9.
[[ -f $graph && -f $query_file ]] ||
  "$build/graph-store/large_graph" "$n" "$m" 2000 $((n / 1000)) 20 0.9 7 "$graph" "$query_file" \
    "$queries" >/dev/null
echo 0 >"$work/none.txt"

# run QUERY_FILE: "wall peak_kb" of one korvex run.
run() {
  /usr/bin/time -f "%e %M" -o "$work/time" "$korvex" "$graph" "$gamma" "$mu" "$1" \
    "$work/out.txt" "$min_size" >"$work/summary"
  tail -n 1 "$work/time"
}
read -r setup_wall setup_kb < <(run "$work/none.txt")
read -r wall kb < <(run "$query_file")
megabytes=$(echo "$(stat -c %s "$graph") / 1000000" | bc -l)
lists=$(echo "8 * $m / 1000000" | bc -l)
echo "commit $(git -C "$root" rev-parse --short HEAD), $n vertices, $m edge records," \
  "$(printf '%.0f' "$megabytes") MB of graph file, adjacency lists $(printf '%.0f' "$lists") MB"
printf 'set-up alone: %.2f s (%.0f MB/s), peak %.0f MB\n' "$setup_wall" \
  "$(echo "$megabytes / $setup_wall" | bc -l)" "$(echo "$setup_kb / 1024" | bc -l)"
printf 'whole run, %s query vertices at gamma %s, mu %s, min %s: %.2f s, peak %.0f MB (%.2f x the lists),' \
  "$queries" "$gamma" "$mu" "$min_size" "$wall" "$(echo "$kb / 1024" | bc -l)" \
  "$(echo "$kb / 1024 / $lists" | bc -l)"
printf ' %.1f ms per query vertex, %s quasi-cliques\n' \
  "$(echo "($wall - $setup_wall) * 1000 / $queries" | bc -l)" "$(awk 'NR == 1 { print $1 }' "$work/summary")"
