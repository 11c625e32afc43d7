#!/usr/bin/env bash
# The HTML report's benchmarks: (1) a report of 20,000 groups (snap-email-Enron, every vertex a
# query vertex, gamma 1, at least 9 members: 100,873 groups, the page holding the first 20,000)
# opened in headless Chromium, with the time from the navigation to the first group drawn as the
# page itself measures it (address #timing), and the browser's whole run; (2) what writing the
# report adds to runs that write those 100,873 groups: each row runs korvex without and with
# --report in turn (B A B A ...), RUNS times each, and prints the median wall seconds and the
# median of the pairwise ratios A/B.
#   bench/report.sh [korvex program]
# Environment: KORVEX_DATA (the data folder), RUNS (runs per program, 7), CHROMIUM.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
korvex=${1:-$root/build/release/apps/korvex}
chromium=${CHROMIUM:-/usr/bin/chromium}
runs=${RUNS:-7}
work=$root/bench/work/report
mkdir -p "$work"
graph=$data/snap-email-Enron/edges.txt
search=(--all -g 1 --min-size 9 --quiet)

"$korvex" "${search[@]}" -o "$work/groups.txt" --report "$work/groups.html" "$graph"
echo "report: $(wc -l <"$work/groups.txt") groups written, $(stat -c %s "$work/groups.html") bytes"

# (1) Opening the page and drawing its first group.
draws=()
for ((i = 0; i < runs; ++i)); do
  profile=$(mktemp -d)
  start=$(date +%s.%N)
  dom=$("$chromium" --headless --no-sandbox --disable-gpu --no-first-run \
    --user-data-dir="$profile" --window-size=1400,1000 --virtual-time-budget=20000 \
    --dump-dom "file://$work/groups.html#timing" 2>/dev/null)
  end=$(date +%s.%N)
  rm -rf "$profile"
  draw=$(sed -n 's/.*"firstDrawMs":\([0-9.]*\).*/\1/p' <<<"$dom")
  draws+=("$draw $(echo "$end - $start" | bc)")
done
printf '%s\n' "${draws[@]}" | python3 -c '
import statistics, sys
rows = [line.split() for line in sys.stdin]
draw = statistics.median(float(r[0]) for r in rows)
whole = statistics.median(float(r[1]) for r in rows)
print(f"first group drawn {draw:.0f} ms after the navigation (median of {len(rows)}); "
      f"headless Chromium run, start to exit: {whole:.2f} s")'

# (2) What the report adds to a run.
wall() {
  /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>&1
  cat "$work/time"
}
row() {
  local name=$1
  shift
  local pairs=()
  for ((i = 0; i < runs; ++i)); do
    local b a
    b=$(wall "$korvex" "$@" -o "$work/b.out" "$graph")
    a=$(wall "$korvex" "$@" -o "$work/a.out" --report "$work/a.html" "$graph")
    pairs+=("$a $b")
  done
  cmp -s "$work/a.out" "$work/b.out" || { echo "$name: the outputs differ" >&2; exit 1; }
  printf '%s\n' "${pairs[@]}" | NAME=$name python3 -c '
import os, statistics, sys
rows = [tuple(map(float, line.split())) for line in sys.stdin]
a = statistics.median(r[0] for r in rows)
b = statistics.median(r[1] for r in rows)
ratio = statistics.median(r[0] / r[1] for r in rows)
name = os.environ["NAME"]
print(f"{name:<34} without {b:6.3f} s  with --report {a:6.3f} s  A/B {ratio:.2f}")'
}
row "labels, every core" "${search[@]}"
row "labels, one thread" "${search[@]}" --threads 1
row "tsv, every core" "${search[@]}" --format tsv
row "classic search, tsv, one thread" "${search[@]}" --format tsv --engine classic
