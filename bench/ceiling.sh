#!/usr/bin/env bash
# What the machine itself gives several searches at once, whatever korvex's threads do: the wall
# time of one sequential run alone and of N copies of it started together (each with its own
# output file), and the share of the machine's N cores they get, (one run's time) / (the N
# copies' time). N independent processes share nothing but the machine (caches, memory, the
# host's cores under a virtual machine), so N threads of one run, which must also share out the
# work, cannot beat N times that share. For each workload the same line also gives korvex on N
# threads against the sequential run, for comparison; and a loop that touches no memory shows
# what the processors alone give. Each figure is the median of [runs] runs.
#   bench/ceiling.sh [runs] [copies] [workload ...]     workload: graph:gamma:min:engine
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/ceiling
build=$work/build
runs=${1:-3}
copies=${2:-8}
shift $(($# < 2 ? $# : 2))
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex -j 4 >/dev/null
korvex=$build/apps/korvex

# shellcheck source=every_vertex.sh
source "$here/every_vertex.sh"
now() { date +%s.%N; }
# The wall seconds of count copies of the command started together, each given its copy's
# number in place of @ (its output file), all waited for.
copies_wall() {
  local count=$1 start k
  shift
  start=$(now)
  for ((k = 0; k < count; k++)); do
    "${@//@/$k}" >/dev/null &
  done
  wait
  printf '%.2f\n' "$(echo "$(now) - $start" | bc)"
}
median_copies() {
  local i
  for ((i = 0; i < runs; i++)); do copies_wall "$@"; done | median
}
ratio() { printf '%.2f' "$(echo "scale=4; $1 / $2" | bc)"; }
gain() { printf '%.2f' "$(echo "scale=4; $copies * $1 / $2" | bc)"; }

echo "What the machine gives $copies searches at once, commit $(git -C "$root" rev-parse --short HEAD), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| workload | one run alone (s) | $copies copies at once (s) | share of $copies cores they get | most a run on $copies threads can gain | korvex --threads $copies (s) | its speed-up |"
echo "|---|---|---|---|---|---|---|"
loop=(awk 'BEGIN { for (i = 0; i < 30000000; i++) x += i * 7 % 13; print x > "/dev/null" }')
one=$(median_copies 1 "${loop[@]}")
many=$(median_copies "$copies" "${loop[@]}")
echo "| a loop that touches no memory | $one | $many | $(ratio "$one" "$many") | $(gain "$one" "$many")x | | |"
if [[ $# -eq 0 ]]; then
  set -- planted-mid:0.9:10:classic planted-mid:0.9:10:fast snap-ca-GrQc:0.75:10:classic \
    yeast-biogrid:1:1:fast
fi
for row in "$@"; do
  IFS=: read -r name gamma min engine <<<"$row"
  graph=$data/$name/graph.txt
  queries=$(all_queries "$name")
  engine_flag=()
  [[ $engine == fast ]] && engine_flag=(--engine fast)
  command=("$korvex" "${engine_flag[@]}" "$graph" "$gamma" 0.5 "$queries" "$work/out-@.txt" "$min")
  one=$(median_copies 1 "${command[@]}")
  many=$(median_copies "$copies" "${command[@]}")
  threaded=("$korvex" "${engine_flag[@]}" --threads "$copies" "$graph" "$gamma" 0.5 "$queries"
    "$work/threads-@.txt" "$min")
  on_threads=$(median_copies 1 "${threaded[@]}")
  cmp -s "$work/out-0.txt" "$work/threads-0.txt" || echo "threads-0.txt differs from out-0.txt" >&2
  echo "| $name $gamma / $min, $engine | $one | $many | $(ratio "$one" "$many") | $(gain "$one" "$many")x | $on_threads | $(ratio "$one" "$on_threads")x |"
done
