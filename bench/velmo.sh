#!/usr/bin/env bash
# Kernels of the velmo library on real graphs of ../shared/data: the bench build (build/bench) is
# installed into a scratch prefix and the benchmark program is built against its velmo through
# find_package(korvex), as another program would be. Each graph's triangle count is checked
# against its stats.txt; peak memory of each run comes from /usr/bin/time. The prefix and the
# benchmark's build stay under bench/work/velmo.
#   bench/velmo.sh [graph folder names ...]   (default: snap-facebook_combined snap-ca-HepPh)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/velmo
graphs=("$@")
((${#graphs[@]})) || graphs=(snap-facebook_combined snap-ca-HepPh)
mkdir -p "$work"

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
cmake --install "$bench_build" --prefix "$work/prefix" >/dev/null
cmake -S "$here/velmo" -B "$work/bench-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/bench-build" -j 2 >/dev/null

echo "velmo at $(git -C "$root" rev-parse --short HEAD), $(nproc) cores"
for name in "${graphs[@]}"; do
  dir=$data/$name
  echo "== $name: $(head -1 "$dir/graph.txt")"
  triangles=$(awk '$1 == "triangles:" { print $2 }' "$dir/stats.txt")
  VELMO_GRAPH=$dir/graph.txt VELMO_TRIANGLES=$triangles /usr/bin/time -f "peak memory %M KB" \
    -o "$work/time" "$work/bench-build/velmo_bench" --benchmark_min_time=0.5 \
    --benchmark_counters_tabular=true | tee "$work/$name.out"
  cat "$work/time"
  if grep -q "ERROR OCCURRED" "$work/$name.out"; then
    echo "MISMATCH: the triangle count of $name differs from its stats.txt ($triangles)" >&2
    exit 1
  fi
done
