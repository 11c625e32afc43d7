#!/usr/bin/env bash
# Set-up of korvex: wall time, peak memory and initialisation cycles of a korvex run with no
# query vertices (loading, allocations) on the real networks of ../shared/data and on a generated
# graph, then the kernels of containment_index_bench: recording sets and containment tests. The
# build and the generated files stay under bench/work/, which git ignores.
#   bench/korvex_setup.sh [generated vertices] [generated edges]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/korvex_setup
build=$work/build
vertices=${1:-200000}
edges=${2:-2000000}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_COMPONENTS="common;containment-index;graph-store;enumerator" \
  -DKORVEX_TESTS=OFF -DKORVEX_BENCH_CONTAINMENT=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex containment_index_bench -j 2 >/dev/null
korvex=$build/apps/korvex
bench=$build/containment-index/containment_index_bench
echo 0 >"$work/no-queries.txt"

# A run of korvex on graph $1 with no query vertices: vertices, wall seconds, peak resident MB
# and the initialisation line of the summary.
measure() {
  local graph=$1 n wall kb init
  n=$(head -c 64 "$graph" | awk 'NR == 1 { print $1 }')
  /usr/bin/time -f "%e %M" -o "$work/time" "$korvex" "$graph" 0.5 0.5 "$work/no-queries.txt" \
    "$work/out.txt" >"$work/summary"
  read -r wall kb <"$work/time"
  init=$(awk '/^Initialization/ { print $2 }' "$work/summary")
  printf '%-28s %9d vertices %7.2f s %8.1f MB peak, %10s kcycles set-up\n' \
    "$(basename "$(dirname "$graph")")" "$n" "$wall" "$(echo "$kb / 1024" | bc -l)" "$init"
}

echo "== korvex set-up, no query vertices"
for graph in "$data"/*/graph.txt; do
  measure "$graph"
done
generated=$work/generated-$vertices-$edges.txt
if [[ ! -f $generated ]]; then
  python3 - "$vertices" "$edges" "$generated" <<'PY'
import random, sys
n, m, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(4242)
with open(path, "w") as f:
    f.write(f"{n} {m}\n")
    for _ in range(m):
        u = rng.randrange(n)
        f.write(f"{u} {(u + 1 + rng.randrange(200)) % n}\n")
PY
fi
mkdir -p "$work/generated"
cp -f "$generated" "$work/generated/graph.txt"
measure "$work/generated/graph.txt"

echo "== containment index kernels"
/usr/bin/time -f "  %e s wall, %M KB peak" "$bench" record 1000000 100000
for args in "100000 0 20 1000000" "100000 4096 10 1000000" "100000 4096 20 1000000" \
  "100000 30000 20 1000000"; do
  # shellcheck disable=SC2086
  "$bench" test $args
done
