#!/usr/bin/env bash
# The runs of bench/korvex.sh with two korvex programs side by side: each row runs both programs
# in turn (A B A B ...), three times each, and prints the median wall time and peak memory of
# each and their ratio; the outputs must be the same bytes. A row whose first run of A passes
# the time limit is shown as stopped and not repeated.
#   bench/korvex_vs.sh KORVEX_A KORVEX_B [time limit in seconds] [graph folder names ...]
# Environment: KORVEX_DATA (the data folder), RUNS (runs per program, 3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
a=$1
b=$2
limit=${3:-20}
shift $(($# < 3 ? $# : 3))
runs=${RUNS:-3}
small_mu=0.02
work=$root/bench/work/korvex_vs
mkdir -p "$work"
# shellcheck source=bench/korvex_rows.sh
source "$here/korvex_rows.sh"

# one PROGRAM GRAPH QUERIES GAMMA MU OUT: "wall peak_kb" of one run, or "stopped".
one() {
  local status=0
  /usr/bin/time -f "%e %M" -o "$work/time" timeout "$limit" "$1" "$2" "$4" "$5" "$3" "$6" 5 \
    >"$work/summary" 2>/dev/null || status=$?
  if [[ $status -ne 0 ]]; then
    echo stopped
  else
    tail -n 1 "$work/time"
  fi
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

row() {
  local name=$1 graph=$2 queries=$3 gamma=$4 mu=$5 label=$6 first
  first=$(one "$a" "$graph" "$queries" "$gamma" "$mu" "$work/out-a.txt")
  if [[ $first == stopped ]]; then
    printf '| %s | %s | %s | %s | > %s s | | | |\n' "$name" "$label" "$gamma" "$mu" "$limit"
    return
  fi
  local wa=() ma=() wb=() mb=() result
  read -r w m <<<"$first"; wa+=("$w"); ma+=("$m")
  for ((i = 0; i < runs; i++)); do
    result=$(one "$b" "$graph" "$queries" "$gamma" "$mu" "$work/out-b.txt")
    if [[ $result == stopped ]]; then
      printf '| %s | %s | %s | %s | %.2f s, %.0f MB | failed or > %s s | | |\n' "$name" "$label" \
        "$gamma" "$mu" "${wa[0]}" "$(echo "${ma[0]} / 1024" | bc -l)" "$limit"
      return
    fi
    read -r w m <<<"$result"
    wb+=("$w"); mb+=("$m")
    if ((i + 1 < runs)); then
      read -r w m <<<"$(one "$a" "$graph" "$queries" "$gamma" "$mu" "$work/out-a.txt")"
      wa+=("$w"); ma+=("$m")
    fi
  done
  local same=same
  cmp -s "$work/out-a.txt" "$work/out-b.txt" || same=DIFFERENT
  local ta tb pa pb
  ta=$(printf '%s\n' "${wa[@]}" | median); tb=$(printf '%s\n' "${wb[@]}" | median)
  pa=$(printf '%s\n' "${ma[@]}" | median); pb=$(printf '%s\n' "${mb[@]}" | median)
  printf '| %s | %s | %s | %s | %.2f s, %.0f MB | %.2f s, %.0f MB | %.2f | %s |\n' "$name" \
    "$label" "$gamma" "$mu" "$ta" "$(echo "$pa / 1024" | bc -l)" "$tb" \
    "$(echo "$pb / 1024" | bc -l)" "$(echo "$ta / ($tb + 0.005)" | bc -l)" "$same"
}

echo "| graph | queries | gamma | mu | A | B | A/B | output |"
echo "|---|---|---|---|---|---|---|---|"
for_each_row row "$@"
