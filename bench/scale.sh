#!/usr/bin/env bash
# The fast search at scale: for each size 10^e (vertices; ten times as many edge records) of the
# given exponents, generates a graph of power-law degrees with planted groups (bench/large_graph.cpp,
# fixed seed: largest expected degree 2000, a group of 20 per 1000 vertices at density 0.9) and
# prints one row: `--all` at gamma 0.9, min size 10 on one thread and on 8 (wall time, peak memory,
# that peak against the adjacency lists, 8 bytes per edge record), the microseconds per vertex of
# the one-thread run, the time per query of 1,000 random query vertices beyond the set-up alone
# (the named form with no group in reach), and the reading rates of the numbered file and of the
# same edges as an edge list of names like v123 (read_input_bench, 1 and 8 threads) beside the
# minimal parse-and-store loop on the same files (bench/minimal_parse.cpp). Then the growth
# exponent of the one-thread `--all` time in n. Graphs and the build stay under bench/work/scale/.
#   bench/scale.sh [exponents]      (default: 5 6 7)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$root/bench/work/scale
build=$work/build
exponents=${*:-5 6 7}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DKORVEX_BENCH_LARGE_GRAPH=ON \
  -DKORVEX_BENCH_READ_INPUT=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex large_graph read_input_bench minimal_parse -j 4 >/dev/null
korvex=$build/apps/korvex
search=(--gamma 0.9 --min-size 10)

# timed OUT COMMAND...: "wall peak_MiB" of one run.
timed() {
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$out"
  awk 'END { printf "%s %.0f\n", $1, $2 / 1024 }' "$work/time"
}
# rate PROGRAM_OUTPUT: the MB/s figure of read_input_bench's or minimal_parse's line.
read_rate() { awk '{ for (i = 2; i <= NF; ++i) if ($i == "MB/s") r = $(i - 1) } END { print r }'; }
input_rate() { awk '{ print $6 }'; }

printf '| n / m | --all 1 thread | --all 8 threads | 8 / 1 peak | us per vertex | per query (1,000) |'
printf ' numbered MB/s 1 / 8 | names MB/s 1 / 8 | minimal parser MB/s 1 / 8 |\n'
printf '|---|---|---|---|---|---|---|---|---|\n'
declare -A one_thread
for e in $exponents; do
  n=$((10 ** e))
  m=$((10 * n))
  graph=$work/graph-$n-$m.txt
  names=$work/vnames-$n-$m.txt
  queries=$work/random-$n.txt
  [[ -f $graph ]] || "$build/graph-store/large_graph" "$n" "$m" 2000 $((n / 1000)) 20 0.9 7 \
    "$graph" "$work/queries-$n-$m-100.txt" 100 >/dev/null
  [[ -f $names ]] || tail -n +2 "$graph" | sed 's/\([0-9][0-9]*\)/v\1/g' >"$names"
  [[ -f $queries ]] || awk -v n="$n" 'BEGIN { srand(5); for (i = 0; i < 1000; ++i) print int(rand() * n) }' \
    >"$queries"
  lists=$(echo "8 * $m / 1000000" | bc -l)
  read -r wall1 kb1 < <(timed "$work/summary" "$korvex" --all "${search[@]}" --threads 1 \
    --output "$work/all-1.txt" "$graph")
  read -r wall8 kb8 < <(timed "$work/summary" "$korvex" --all "${search[@]}" --threads 8 \
    --output "$work/all-8.txt" "$graph")
  cmp -s "$work/all-1.txt" "$work/all-8.txt" || echo "the 1- and 8-thread outputs differ at n = $n" >&2
  read -r setup _ < <(timed "$work/summary" "$korvex" "${search[@]}" --mu 0.05 --query 0 \
    --threads 1 --output /dev/null "$graph")
  read -r asked _ < <(timed "$work/summary" "$korvex" "${search[@]}" --mu 0.05 --query-file \
    "$queries" --threads 1 --output /dev/null "$graph")
  rates=()
  for t in 1 8; do
    rates+=("$("$build/readers/read_input_bench" --threads "$t" --runs 1 "$graph" | input_rate)")
  done
  for t in 1 8; do
    rates+=("$("$build/readers/read_input_bench" --threads "$t" --runs 1 "$names" | input_rate)")
  done
  for t in 1 8; do
    rates+=("$("$build/readers/minimal_parse" "$t" "$graph" | read_rate)")
  done
  one_thread[$e]=$wall1
  printf '| 10^%s / 10^%s | %.1f s, %s MiB (%.2fx the lists) | %.1f s, %s MiB (%.2fx) | %.2f |' \
    "$e" $((e + 1)) "$wall1" "$kb1" "$(echo "$kb1 / $lists" | bc -l)" "$wall8" "$kb8" \
    "$(echo "$kb8 / $lists" | bc -l)" "$(echo "$kb8 / $kb1" | bc -l)"
  printf ' %.1f | %.2f ms | %s / %s | %s / %s | %s / %s |\n' "$(echo "$wall1 * 1000000 / $n" | bc -l)" \
    "$(echo "($asked - $setup) * 1000 / 1000" | bc -l)" "${rates[@]}"
done
set -- $exponents
if (($# >= 2)); then
  first=$1
  last=${!#}
  printf 'growth of the one-thread --all time from 10^%s to 10^%s: n^%.2f\n' "$first" "$last" \
    "$(echo "l(${one_thread[$last]} / ${one_thread[$first]}) / l(10 ^ ($last - $first))" | bc -l)"
fi
echo "commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores here"
