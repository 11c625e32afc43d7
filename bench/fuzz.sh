#!/usr/bin/env bash
# Runs the libFuzzer targets side by side, each for a fixed time (10 minutes by default) from its
# seed corpus in the repository, and prints one line per target: runs, runs per second, coverage
# (edges), corpus size and whether it found a failing input. Not part of CI. The build (the fuzz
# preset, clang++) and the grown corpora stay under build/fuzz; failing inputs are written to
# bench/work/fuzz/<target>/, from where they become regression cases.
#   bench/fuzz.sh [seconds per target] [target ...]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(checker/clique_file_fuzz converter/ranlo_fuzz enumerator/korvex_run_fuzz
    readers/input_graph_fuzz readers/query_file_fuzz readers/gzip_damage_fuzz)
fi
work=$root/bench/work/fuzz
mkdir -p "$work"

(cd "$root" && cmake --workflow --preset fuzz >/dev/null)

for target in "${targets[@]}"; do
  name=$(basename "$target")
  folder=$(dirname "$target")
  mkdir -p "$root/build/fuzz/corpus/$name" "$work/$name"
  # The grown corpus first (new inputs go there), the seeds of the repository second. The
  # targets' own output is closed (-close_fd_mask=3): the graph reader reports every bad edge;
  # libFuzzer's reports go through a descriptor of its own.
  (cd "$work/$name" &&
    "$root/build/fuzz/$target" "$root/build/fuzz/corpus/$name" "$root/$folder/fuzz-corpus/$name" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -close_fd_mask=3 \
      -artifact_prefix="$work/$name/" >"$work/$name.log" 2>&1) &
done
wait || true

printf '%-18s %10s %8s %6s %7s %s\n' target runs "runs/s" edges corpus result
for target in "${targets[@]}"; do
  name=$(basename "$target")
  log=$work/$name.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$root/build/fuzz/corpus/$name" -type f | wc -l)
  if compgen -G "$work/$name/crash-*" >/dev/null || compgen -G "$work/$name/leak-*" >/dev/null ||
    compgen -G "$work/$name/timeout-*" >/dev/null; then
    result="FAILING INPUT in $work/$name/"
  else
    result="no failure in ${seconds} s"
  fi
  printf '%-18s %10s %8s %6s %7s %s\n' "$name" "${runs:-?}" "${rate:-?}" "${edges:-?}" "$corpus" \
    "$result"
done
