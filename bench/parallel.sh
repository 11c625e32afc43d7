#!/usr/bin/env bash
# korvex on several cores and processes, every vertex a query vertex: for each workload and
# engine, the wall time of the sequential run (the command line without --threads, which
# --threads 1 is) and of 2, 4, 8 and all cores, the speed-up against the sequential run, and
# whether the output holds the sequential run's bytes; then 2 and 4 MPI processes of 4 threads
# against 8 and 16 threads of one process (farm-bench runs the two in turn and takes the ratio
# pair by pair). The build, the query files and the outputs stay under bench/work/.
#   bench/parallel.sh [runs] [workload ...]     workload: graph:gamma:min:engine
# Environment: KORVEX_DATA (the data folder), CORES (the "all cores" figure, nproc by default).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/parallel
build=$work/build
runs=${1:-1}
shift $(($# < 1 ? $# : 1))
cores=${CORES:-$(nproc)}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex -j 4 >/dev/null
korvex=$build/enumerator/korvex
mpirun_local=$root/parallel/mpirun_local.sh

all_queries() {
  local file=$work/all-$1.txt n
  n=$(head -c 64 "$data/$1/graph.txt" | awk 'NR == 1 { print $1 }')
  [[ -f $file ]] || { echo "$n"; seq 0 $((n - 1)); } >"$file"
  echo "$file"
}

# The medians of farm-bench's wall lines: command A's, command B's, and the ratio A/B.
median_wall() { awk '/^A wall s/ { print $5; exit }' "$1"; }
median_ratio() { awk '/^A\/B wall/ { print $4; exit }' "$1"; }
same() { cmp -s "$1" "$2" && echo yes || echo NO; }

# One workload: graph folder, gamma, min size, engine (classic or fast).
workload() {
  local name=$1 gamma=$2 min=$3 engine=$4 graph queries reference log seq t engine_flag=()
  graph=$data/$name/graph.txt
  queries=$(all_queries "$name")
  [[ $engine == fast ]] && engine_flag=(--engine fast)
  reference=$work/seq.txt
  log=$work/log
  farm-bench -n "$runs" --warmup 0 --timeout 3600 -- "$korvex" "${engine_flag[@]}" "$graph" \
    "$gamma" 0.5 "$queries" "$reference" "$min" >"$log"
  seq=$(median_wall "$log")
  echo "### $name, gamma $gamma, min size $min, $engine search, $(wc -l <"$reference") quasi-cliques"
  echo
  echo "| run | median wall (s) | speed-up | speed-up / threads | byte-identical |"
  echo "|---|---|---|---|---|"
  echo "| sequential (also --threads 1) | $seq | 1 | 1 | reference |"
  for threads in 2 4 8 "$cores"; do
    farm-bench -n "$runs" --warmup 0 --timeout 3600 -- "$korvex" "${engine_flag[@]}" \
      --threads "$threads" "$graph" "$gamma" 0.5 "$queries" "$work/out.txt" "$min" >"$log"
    t=$(median_wall "$log")
    echo "| $threads threads | $t | $(echo "scale=2; $seq / $t" | bc) | $(echo "scale=2; $seq / $t / $threads" | bc) | $(same "$reference" "$work/out.txt") |"
  done
  for ranks in 2 4; do
    farm-bench -n "$runs" --warmup 0 --timeout 3600 \
      --vs "$korvex ${engine_flag[*]} --threads $((ranks * 4)) $graph $gamma 0.5 $queries $work/out-t.txt $min" \
      -- "$mpirun_local" mpirun "$ranks" "$korvex" "${engine_flag[@]}" --threads 4 "$graph" \
      "$gamma" 0.5 "$queries" "$work/out-mpi.txt" "$min" >"$log"
    echo "| $ranks processes x 4 threads | $(median_wall "$log") | against $((ranks * 4)) threads: $(median_ratio "$log") of their time | | $(same "$reference" "$work/out-mpi.txt") |"
  done
  echo
}

echo "korvex on several cores, commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
if [[ $# -eq 0 ]]; then
  # planted-mid at 0.9 is not run with the classic search while its index is the block index,
  # whose growth past 262,144 sets asks for about 15 GB there.
  set -- yeast-biogrid:1:1:classic snap-ca-GrQc:0.75:10:classic yeast-biogrid:1:1:fast \
    snap-ca-GrQc:0.75:10:fast planted-mid:0.9:10:fast
fi
for row in "$@"; do
  IFS=: read -r name gamma min engine <<<"$row"
  workload "$name" "$gamma" "$min" "$engine"
done
