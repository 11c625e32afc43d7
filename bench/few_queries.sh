#!/usr/bin/env bash
# The fast and the classic search around few query vertices on the protein networks: gamma 0.8,
# min 3, mu 0.04 / 0.2 / 0.5, 1 / 5 / 30 / 100 queries drawn with a fixed seed (as bench/fast.sh
# draws them). Both engines run at once, each on a core of its own, stopped by SIGINT at the
# time limit; a run stopped there reports the lines it had written (both write only complete
# lines), so that rows neither engine finishes still compare how fast each writes. Work files stay
# in bench/work/few_queries/.
#   bench/few_queries.sh [time limit in seconds] [core of the fast run] [core of the classic run]
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/few_queries
build=$work/build
limit=${1:-15}
fast_core=${2:-2}
classic_core=${3:-3}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DKORVEX_COMPONENTS="common;containment-index;graph-store;fast-search;enumerator;parallel" \
  >/dev/null
cmake --build "$build" --target korvex -j 2 >/dev/null
korvex=$build/apps/korvex

# One engine on one row, in the background: writes "wall peak_MB lines status" to its file.
run() {
  local engine=$1 core=$2 graph=$3 mu=$4 flag=()
  [[ $engine == fast ]] && flag=(--engine fast)
  (
    status=0
    /usr/bin/time -f "%e %M" -o "$work/time_$engine" timeout -s INT "$limit" \
      taskset -c "$core" "$korvex" "${flag[@]}" "$graph" 0.8 "$mu" "$work/queries.txt" \
      "$work/out_$engine.txt" 3 >/dev/null 2>&1 || status=$?
    read -r wall kb < <(tail -n 1 "$work/time_$engine")
    echo "$wall $((kb / 1024)) $(wc -l <"$work/out_$engine.txt") $status" >"$work/row_$engine"
  ) &
}

# "1.23 s, 45 MB, 678 lines" or "stopped at 15 s: 678 lines, 45 MB".
describe() {
  local wall mb lines status
  read -r wall mb lines status <"$1"
  if [[ $status -eq 0 ]]; then
    echo "$wall s, $mb MB, $lines lines"
  elif [[ $status -eq 124 || $status -eq 130 ]]; then
    echo "stopped at $limit s: $lines lines, $mb MB"
  else
    echo "failed ($status)"
  fi
}

echo "| graph | mu | queries | classic | fast |"
echo "|---|---|---|---|---|"
for name in yeast-biogrid yeast-dip human-string-pc2p; do
  graph=$data/$name/graph.txt
  for mu in 0.04 0.2 0.5; do
    for count in 1 5 30 100; do
      awk -v count="$count" 'NR == 1 { n = $1; srand(11); print count
          for (i = 0; i < count; ++i) print int(rand() * n); exit }' "$graph" >"$work/queries.txt"
      run fast "$fast_core" "$graph" "$mu"
      run classic "$classic_core" "$graph" "$mu"
      wait
      echo "| $name | $mu | $count | $(describe "$work/row_classic") | $(describe "$work/row_fast") |"
    done
  done
done
