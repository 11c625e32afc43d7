#!/usr/bin/env bash
# Throughput and peak memory of ranlo: on a generated labelled edge list of 10 million records
# (labels like protein identifiers, one weight per edge) and on the real networks of
# ../shared/data, whose converted files are also checked against the numbered graph files that
# ship with them. Generated data and the build stay under bench/work/, which git ignores.
#   bench/ranlo.sh [records] [distinct labels]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/ranlo
build=$work/build
records=${1:-10000000}
proteins=${2:-1000000}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_COMPONENTS="common;converter" -DKORVEX_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target ranlo -j 2 >/dev/null
ranlo=$build/apps/ranlo

# Runs ranlo on $1 (best wall time of $2 runs) and prints: records, MB of input, wall seconds,
# MB/s and the peak resident memory in MB.
measure() {
  local input=$1 runs=$2 best="" rss=0 start end wall kb
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time" "$ranlo" "$input" "$work/out.txt" "$work/key.txt" \
      >"$work/summary"
    end=$EPOCHREALTIME
    wall=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    if [[ -z $best ]] || awk "BEGIN { exit !($wall < $best) }"; then best=$wall; fi
    read -r kb <"$work/time"
    ((kb > rss)) && rss=$kb
  done
  local bytes edges
  bytes=$(stat -c %s "$input")
  edges=$(awk '{ print $3; exit }' "$work/summary")
  awk -v e="$edges" -v b="$bytes" -v t="$best" -v m="$rss" 'BEGIN {
    printf "%10d %9.2f %8.3f %7.0f %8.0f\n", e, b / 1e6, t, b / 1e6 / t, m / 1024 }'
}

generated=$work/protein_edges_${records}_${proteins}.txt
if [[ ! -s $generated ]]; then
  echo "generating $records records over $proteins labels ..." >&2
  # Skewed choice of the first label, so that some proteins have many partners.
  awk -v n="$records" -v p="$proteins" 'BEGIN {
    srand(20240611);
    for (i = 0; i < n; i++) {
      a = int(p * rand() * rand()); b = int(p * rand());
      printf "9606.ENSP%011d 9606.ENSP%011d 0.%03d\n", a * 7 + 3, b * 7 + 3, int(1000 * rand());
    }
  }' >"$generated.tmp"
  mv "$generated.tmp" "$generated"
fi

echo "ranlo at $(git -C "$root" rev-parse --short HEAD), $(nproc) cores"
printf "%-28s %10s %9s %8s %7s %8s\n" input records "input MB" "wall s" "MB/s" "peak MB"
printf "%-28s " "generated ($proteins labels)"
measure "$generated" 3
cat "$work/summary" >&2

for dir in "$data"/*/; do
  name=$(basename "$dir")
  [[ -f $dir/edges.txt ]] || continue
  if [[ -f $dir/edges_weighted.txt ]]; then
    input=$dir/edges_weighted.txt
  else
    input=$work/$name.weighted.txt
    awk '{ print $1, $2, 1 }' "$dir/edges.txt" >"$input"
  fi
  printf "%-28s " "$name"
  measure "$input" 5
  # The converted file with its weight column dropped is the shipped numbered graph file.
  if ! cmp -s <(awk 'NR == 1 { print; next } { print $1, $2 }' "$work/out.txt") "$dir/graph.txt" ||
    ! cmp -s "$work/key.txt" "$dir/labels.txt"; then
    echo "  MISMATCH: $name differs from its graph.txt or labels.txt" >&2
    exit 1
  fi
done
