#!/usr/bin/env bash
# The fast search on hard seeds, a program before a change beside the one after it: rows A-E
# (few query vertices on hub proteins, and two whole-graph rows that do not end quickly), each on
# 1 and 8 threads, with the time to the first group written and the groups written by the time
# limit; the classic search once per row at 1 thread (stopped at the same limit). A row that does
# not end is stopped by SIGINT at the limit (every group is on a complete line then). Work files
# stay in bench/work/hard_seeds/.
#   bench/hard_seeds.sh [before program] [after program] [time limit in seconds]
# Defaults: /work/baseline/build/release/enumerator/korvex, this tree's build/release korvex, 60.
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
before=${1:-/work/baseline/build/release/enumerator/korvex}
after=${2:-$root/build/release/apps/korvex}
limit=${3:-60}
work=$root/bench/work/hard_seeds
mkdir -p "$work"

# The k-th highest-degree vertex of an edge list (ties by name).
ranked() {
  awk '{ d[$1]++; d[$2]++ } END { for (v in d) print d[v], v }' "$1" | sort -k1,1nr -k2 |
    sed -n "${2}p" | cut -d' ' -f2
}

biogrid=$data/yeast-biogrid/edges.txt
first=$(ranked "$biogrid" 1)
fifth=$(ranked "$biogrid" 5)
rows=(
  "A|$data/human-string-pc2p/edges.txt|--gamma 0.9 --mu 0.04 --min-size 5 -q PSMD14"
  "B|$biogrid|--gamma 0.8 --mu 0.04 --min-size 4 -q YJL164C -q YMR229C -q YDR412W"
  "C|$biogrid|--gamma 0.8 --mu 0.1 --min-size 4 -q $first -q $fifth"
  "D|$data/snap-email-Eu-core/edges.txt|--all --gamma 0.8 --min-size 10"
  "E|$data/snap-wiki-Vote/edges.txt|--all --gamma 0.9 --min-size 10"
)

# One run: "wall first_group groups status" in $work/result. The first group's time is when the
# output file first holds a line, polled every 50 ms.
run() {
  local program=$1 graph=$2 args=$3 out=$work/out.txt status=0 start first=-
  shift 3
  rm -f "$out"
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  timeout -s INT "$limit" "$program" $args "$@" --quiet -o "$out" "$graph" &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if [[ $first == - && -s $out ]]; then
      first=$(echo "$(date +%s.%N) - $start" | bc)
    fi
    sleep 0.05
  done
  wait "$pid" || status=$?
  local wall
  wall=$(echo "$(date +%s.%N) - $start" | bc)
  [[ $first == - && -s $out ]] && first=$wall
  echo "$wall $first $(wc -l <"$out") $status" >"$work/result"
}

# "1.23 s, first 0.10 s, 456 groups" or "stopped at 60 s: first 0.10 s, 456 groups".
describe() {
  local wall first lines status
  read -r wall first lines status <"$work/result"
  local head="$(printf '%.2f' "$wall") s"
  [[ $status -eq 0 ]] || head="stopped at $limit s"
  [[ $status -eq 0 || $status -eq 124 || $status -eq 130 || $status -eq 4 ]] ||
    head="failed ($status)"
  [[ $first == - ]] || first=$(printf '%.2f s' "$first")
  echo "$head, first $first, $lines groups"
}

echo "korvex on hard seeds, limit $limit s, before $before, after $after, $(nproc) cores"
echo
echo "| row | engine | threads | before | after |"
echo "|---|---|---|---|---|"
for row in "${rows[@]}"; do
  IFS='|' read -r name graph args <<<"$row"
  for threads in 1 8; do
    run "$before" "$graph" "$args" --engine fast --threads "$threads"
    b=$(describe)
    run "$after" "$graph" "$args" --engine fast --threads "$threads"
    a=$(describe)
    echo "| $name | fast | $threads | $b | $a |"
  done
  run "$after" "$graph" "$args" --engine classic --threads 1
  echo "| $name | classic | 1 | | $(describe) |"
done
