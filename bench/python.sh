#!/usr/bin/env bash
# The Python module's overhead against the command line on one large run: planted-mid, gamma 0.9,
# min 10, every vertex a query (658,523 sets). Three programs, each timed with /usr/bin/time:
# the korvex command line writing its output file; the module on the same numbered graph file,
# returning the whole list; and the module on the labelled edge list read into Python tuples,
# iterating the generator. The build and the scripts stay under bench/work/python/.
#   bench/python.sh [graph folder name] [gamma] [minimum size]
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
folder=$data/${1:-planted-mid}
gamma=${2:-0.9}
min_size=${3:-10}
work=$root/bench/work/python
build=$work/build
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex korvex_module -j 4 >/dev/null

n=$(head -1 "$folder/graph.txt" | cut -d' ' -f1)
{ echo "$n"; seq 0 $((n - 1)); } >"$work/queries.txt"
cat >"$work/path.py" <<PY
import sys
sys.path.insert(0, "$build/python")
import korvex
print(len(korvex.quasi_cliques(sys.argv[1], $gamma, min_size=$min_size)))
PY
cat >"$work/labels.py" <<PY
import sys
sys.path.insert(0, "$build/python")
import korvex
with open(sys.argv[1]) as lines:
    edges = [tuple(line.split()) for line in lines]
count = 0
for group in korvex.iter_quasi_cliques(edges, $gamma, min_size=$min_size):
    count += 1
print(count)
PY

measure() {
  local name=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/stdout"
  read -r wall peak <"$work/time"
  printf '| %s | %s | %.0f | %s |\n' "$name" "$wall" "$((peak / 1024))" "$(head -c 40 "$work/stdout" | head -1)"
}

echo "| program | wall s | peak MB | sets / summary |"
echo "|---|---|---|---|"
measure "korvex command line" "$build/apps/korvex" "$folder/graph.txt" "$gamma" 1 \
  "$work/queries.txt" "$work/out.txt" "$min_size"
measure "korvex.quasi_cliques(path)" /usr/bin/python3 "$work/path.py" "$folder/graph.txt"
measure "korvex.iter_quasi_cliques(edge tuples)" /usr/bin/python3 "$work/labels.py" "$folder/edges.txt"
