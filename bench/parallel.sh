#!/usr/bin/env bash
# korvex on several cores and processes, every vertex a query vertex: for each workload and
# engine, the wall time of the sequential run (the command line without --threads, which
# --threads 1 is) and of 2, 4, 8 and all cores, the speed-up against the sequential run, and
# whether the output holds the sequential run's bytes; then 2 and 4 MPI processes of 4 threads
# against 8 and 16 threads of one process (the two run in turn, the ratio taken pair by pair).
# Each figure is the median of [runs] runs. The build, the query files and the outputs stay under
# bench/work/.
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
korvex=$build/apps/korvex
mpirun_local=$root/parallel/mpirun_local.sh

# shellcheck source=every_vertex.sh
source "$here/every_vertex.sh"
# The wall seconds of one run of the command (its standard output discarded).
wall_of() {
  /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null
  tail -n 1 "$work/time"
}
# The median wall seconds of runs runs of the command.
median_wall() {
  local i
  for ((i = 0; i < runs; i++)); do wall_of "$@"; done | median
}
same() { cmp -s "$1" "$2" && echo yes || echo NO; }

# One workload: graph folder, gamma, min size, engine (classic or fast).
workload() {
  local name=$1 gamma=$2 min=$3 engine=$4 graph queries reference seq t engine_flag=()
  graph=$data/$name/graph.txt
  queries=$(all_queries "$name")
  [[ $engine == fast ]] && engine_flag=(--engine fast)
  reference=$work/seq.txt
  seq=$(median_wall "$korvex" "${engine_flag[@]}" "$graph" "$gamma" 0.5 "$queries" "$reference" \
    "$min")
  echo "### $name, gamma $gamma, min size $min, $engine search, $(wc -l <"$reference") quasi-cliques"
  echo
  echo "| run | median wall (s) | speed-up | speed-up / threads | byte-identical |"
  echo "|---|---|---|---|---|"
  echo "| sequential (also --threads 1) | $seq | 1 | 1 | reference |"
  for threads in 2 4 8 "$cores"; do
    t=$(median_wall "$korvex" "${engine_flag[@]}" --threads "$threads" "$graph" "$gamma" 0.5 \
      "$queries" "$work/out.txt" "$min")
    echo "| $threads threads | $t | $(echo "scale=2; $seq / $t" | bc) | $(echo "scale=2; $seq / $t / $threads" | bc) | $(same "$reference" "$work/out.txt") |"
  done
  for ranks in 2 4; do
    local mpi_walls=() thread_walls=() ratios=() i mpi_wall thread_wall
    for ((i = 0; i < runs; i++)); do
      mpi_wall=$(wall_of "$mpirun_local" mpirun "$ranks" "$korvex" "${engine_flag[@]}" --threads 4 \
        "$graph" "$gamma" 0.5 "$queries" "$work/out-mpi.txt" "$min")
      thread_wall=$(wall_of "$korvex" "${engine_flag[@]}" --threads $((ranks * 4)) "$graph" \
        "$gamma" 0.5 "$queries" "$work/out-t.txt" "$min")
      mpi_walls+=("$mpi_wall")
      thread_walls+=("$thread_wall")
      ratios+=("$(echo "scale=3; $mpi_wall / $thread_wall" | bc)")
    done
    echo "| $ranks processes x 4 threads | $(printf '%s\n' "${mpi_walls[@]}" | median) | against $((ranks * 4)) threads ($(printf '%s\n' "${thread_walls[@]}" | median) s): $(printf '%s\n' "${ratios[@]}" | median) of their time | | $(same "$reference" "$work/out-mpi.txt") |"
  done
  echo
}

echo "korvex on several cores, commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
if [[ $# -eq 0 ]]; then
  set -- yeast-biogrid:1:1:classic snap-ca-GrQc:0.75:10:classic planted-mid:0.9:10:classic \
    yeast-biogrid:1:1:fast snap-ca-GrQc:0.75:10:fast planted-mid:0.9:10:fast
fi
for row in "$@"; do
  IFS=: read -r name gamma min engine <<<"$row"
  workload "$name" "$gamma" "$min" "$engine"
done
