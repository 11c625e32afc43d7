#!/usr/bin/env bash
# The korvex search on the real networks of ../shared/data: wall time, peak memory, quasi-cliques
# written and search calls, with every vertex as a query vertex at gamma 1, 0.9 and 0.75, and
# with a small query set (ten vertices spread over the numbering). A run that exceeds the time
# limit is stopped and shown as such. The build and the query files stay under bench/work/.
#   bench/korvex.sh [time limit in seconds] [minimum size] [graph folder names ...]
# Environment: KORVEX_DATA (the data folder), SMALL_MU (mu of the small query set, 0.02).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/korvex
build=$work/build
limit=${1:-120}
min_size=${2:-5}
shift $(($# < 2 ? $# : 2))
small_mu=${SMALL_MU:-0.02}
mkdir -p "$work"
# shellcheck source=bench/korvex_rows.sh
source "$here/korvex_rows.sh"

cmake -S "$root" -B "$build" -DKORVEX_COMPONENTS="common;graph-store;enumerator" \
  -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex -j 2 >/dev/null
korvex=$build/apps/korvex

# One run: prints a table row with the wall time, the peak memory, the quasi-cliques written and
# the calls of enumerate, or the limit when the run was stopped.
measure() {
  local name=$1 graph=$2 queries=$3 gamma=$4 mu=$5 label=$6 status wall kb qcs calls
  status=0
  /usr/bin/time -f "%e %M" -o "$work/time" timeout "$limit" "$korvex" "$graph" "$gamma" "$mu" \
    "$queries" "$work/out.txt" "$min_size" >"$work/summary" || status=$?
  read -r wall kb < <(tail -n 1 "$work/time")
  if [[ $status -eq 124 ]]; then
    printf '| %s | %s | %s | %s | > %s s | %.0f | stopped | |\n' "$name" "$label" "$gamma" "$mu" \
      "$limit" "$(echo "$kb / 1024" | bc -l)"
    return
  fi
  if [[ $status -ne 0 ]]; then
    printf '| %s | %s | %s | %s | failed with status %s | | | |\n' "$name" "$label" "$gamma" "$mu" \
      "$status"
    return
  fi
  qcs=$(awk 'NR == 1 { print $1 }' "$work/summary")
  calls=$(awk '/^Enumerate\(\)/ { print $2 }' "$work/summary")
  printf '| %s | %s | %s | %s | %.2f s | %.0f | %s | %s |\n' "$name" "$label" "$gamma" "$mu" \
    "$wall" "$(echo "$kb / 1024" | bc -l)" "$qcs" "$calls"
}

echo "korvex search, minimum size $min_size, time limit $limit s, commit $(git -C "$root" rev-parse --short HEAD)"
echo
echo "| graph | query vertices | gamma | mu | wall | peak MB | quasi-cliques | Enumerate() calls |"
echo "|---|---|---|---|---|---|---|---|"
for_each_row measure "$@"
