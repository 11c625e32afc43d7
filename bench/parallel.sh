#!/usr/bin/env bash
# korvex on several cores and processes: for each workload, every vertex a query vertex, the
# wall time of 1 thread and the speed-up of 2, 4, 8 and all cores against it (farm-bench runs
# the two commands in turn and takes the ratio pair by pair), then 2 and 4 MPI processes of 4
# threads against 8 and 16 threads of one process. Every output is compared byte for byte with
# the sequential run's. The build, the query files and the outputs stay under bench/work/.
#   bench/parallel.sh [runs]
# Environment: KORVEX_DATA (the data folder), CORES (the "all cores" figure, nproc by default).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/parallel
build=$work/build
runs=${1:-3}
cores=${CORES:-$(nproc)}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex -j 4 >/dev/null
korvex=$build/enumerator/korvex
mpirun_local=$root/parallel/mpirun_local.sh

all_queries() {
  local name=$1 file=$work/all-$1.txt n
  n=$(head -c 64 "$data/$name/graph.txt" | awk 'NR == 1 { print $1 }')
  [[ -f $file ]] || { echo "$n"; seq 0 $((n - 1)); } >"$file"
  echo "$file"
}

# The medians of farm-bench's wall lines: command A's, command B's, and the ratio A/B.
median_wall() { awk '/^A wall s/ { print $5; exit }' "$1"; }
median_wall_b() { awk '/^B wall s/ { print $5; exit }' "$1"; }
median_ratio() { awk '/^A\/B wall/ { print $4; exit }' "$1"; }

# One workload: graph folder, gamma, min size.
workload() {
  local name=$1 gamma=$2 min=$3 graph=$data/$1/graph.txt queries reference log
  queries=$(all_queries "$name")
  reference=$work/out.txt
  log=$work/log
  # The classic command line, with no --threads: the sequential run, and the reference.
  farm-bench -n "$runs" --timeout 3600 -- "$korvex" "$graph" "$gamma" 0.5 "$queries" \
    "$reference" "$min" >"$log"
  echo "### $name, gamma $gamma, min size $min, $(wc -l <"$reference") quasi-cliques"
  echo
  echo "| run | median wall (s) | speed-up over the sequential run | byte-identical |"
  echo "|---|---|---|---|"
  echo "| sequential (classic command line) | $(median_wall "$log") | 1 | reference |"
  for threads in 1 2 4 8 "$cores"; do
    farm-bench -n "$runs" --timeout 3600 \
      --vs "$korvex --threads $threads $graph $gamma 0.5 $queries $work/out-$threads.txt $min" \
      -- "$korvex" "$graph" "$gamma" 0.5 "$queries" "$reference" "$min" >"$log"
    echo "| $threads threads | $(median_wall_b "$log") | $(median_ratio "$log") | $(cmp -s "$reference" "$work/out-$threads.txt" && echo yes || echo NO) |"
  done
  for ranks in 2 4; do
    local threads=$((ranks * 4))
    farm-bench -n "$runs" --timeout 3600 \
      --vs "$korvex --threads $threads $graph $gamma 0.5 $queries $work/out-t.txt $min" \
      -- "$mpirun_local" mpirun "$ranks" "$korvex" --threads 4 "$graph" "$gamma" 0.5 "$queries" \
      "$work/out-mpi.txt" "$min" >"$log"
    echo "| $ranks processes x 4 threads (A) against $threads threads (B) | $(median_wall "$log") | A/B $(median_ratio "$log") | $(cmp -s "$reference" "$work/out-mpi.txt" && echo yes || echo NO) |"
  done
  echo
}

echo "korvex on several cores, commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
workload yeast-biogrid 1 1
workload planted-mid 0.9 10
workload snap-ca-GrQc 0.75 10
