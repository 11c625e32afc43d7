#!/usr/bin/env bash
# The fast search (korvex --engine fast) beside the classic korvex, single thread, in one run:
# every row of the fast search's target table (every vertex a query vertex) and rows with few
# query vertices on the protein networks. Per row: wall time and peak memory of both, their
# ratio, the sets written, and the fast search's tree size. The classic run is stopped at the
# time limit (SIGKILL: it stops on SIGTERM only between seeds). Work files stay in bench/work/.
#   bench/fast.sh [time limit of the classic run in seconds]
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/fast
build=$work/build
limit=${1:-120}
mkdir -p "$work"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DKORVEX_COMPONENTS="common;containment-index;graph-store;fast-search;enumerator;parallel" \
  >/dev/null
cmake --build "$build" --target korvex -j 2 >/dev/null
korvex=$build/apps/korvex

# The query file of every vertex, or of count vertices drawn with a fixed seed.
queries() {
  local graph=$1 count=$2 file=$3
  awk -v count="$count" 'NR == 1 {
      n = $1; srand(11)
      if (count == 0) { print n; for (v = 0; v < n; ++v) print v }
      else { print count; for (i = 0; i < count; ++i) print int(rand() * n) }
      exit }' "$graph" >"$file"
}

# One engine on one row: "wall peak_MB sets" or "> limit" / "failed".
run() {
  local engine=$1 graph=$2 gamma=$3 mu=$4 qfile=$5 min=$6 status=0 wall kb
  local args=("$graph" "$gamma" "$mu" "$qfile" "$work/out_$engine.txt" "$min")
  if [[ $engine == fast ]]; then
    /usr/bin/time -f "%e %M" -o "$work/time" "$korvex" --engine fast "${args[@]}" \
      >"$work/summary_fast" 2>/dev/null || status=$?
  else
    /usr/bin/time -f "%e %M" -o "$work/time" timeout -s KILL "$limit" "$korvex" "${args[@]}" \
      >"$work/summary_classic" 2>/dev/null || status=$?
  fi
  read -r wall kb < <(tail -n 1 "$work/time")
  if [[ $status -eq 137 ]]; then
    echo "> $limit"
  elif [[ $status -ne 0 ]]; then
    echo "failed"
  else
    echo "$wall $(echo "$kb / 1024" | bc) $(wc -l <"$work/out_$engine.txt")"
  fi
}

row() {
  local name=$1 gamma=$2 mu=$3 min=$4 count=$5 graph=$data/$1/graph.txt c f ratio nodes
  queries "$graph" "$count" "$work/queries.txt"
  c=$(run classic "$graph" "$gamma" "$mu" "$work/queries.txt" "$min")
  f=$(run fast "$graph" "$gamma" "$mu" "$work/queries.txt" "$min")
  read -r cw cm cs <<<"$c"
  read -r fw fm fs <<<"$f"
  ratio=""
  if [[ $cw =~ ^[0-9.]+$ && $fw =~ ^[0-9.]+$ ]]; then
    ratio=$(echo "scale=1; $cw / ($fw + 0.005)" | bc)
  fi
  nodes=$(awk '/^fast search:/ { print $7 }' "$work/summary_fast")
  [[ $c =~ ^[0-9] ]] || cm="" cs=""
  [[ $c =~ ^[0-9] ]] && c="$cw s" || c="$c s"
  printf '| %s | %s / %s / %s | %s | %s | %s s | %s | %s | %s | %s | %s |\n' "$name" "$gamma" "$mu" \
    "$min" "$([[ $count == 0 ]] && echo all || echo "$count")" "$c" "$fw" "$ratio" "${cm:-}" "$fm" \
    "$fs" "$nodes"
  [[ -z ${cs:-} || $cs == "$fs" ]] || echo "  sets differ: classic $cs, fast $fs" >&2
}

echo "korvex --engine fast beside the classic search, classic limit $limit s, commit" \
  "$(git -C "$root" rev-parse --short HEAD), $(nproc) cores"
echo
echo "| graph | gamma / mu / min | queries | classic | fast | ratio | classic MB | fast MB | sets | search nodes |"
echo "|---|---|---|---|---|---|---|---|---|---|"
row snap-ca-GrQc 0.9 0.5 10 0
row snap-ca-GrQc 0.75 0.5 10 0
row planted-small 0.9 0.5 10 0
row planted-mid 1.0 0.5 10 0
row planted-mid 0.9 0.5 10 0
row planted-mid 0.75 0.5 30 0
row snap-email-Enron 0.9 0.5 23 0
row planted-100k 0.9 0.5 10 0
row yeast-biogrid 1.0 0.5 3 0
row snap-wiki-Vote 1.0 0.5 3 0
row snap-ca-HepPh 1.0 0.5 3 0
# Few query vertices: mu binds.
row yeast-biogrid 0.9 0.1 4 5
row yeast-biogrid 0.8 0.3 3 30
row yeast-dip 0.7 0.2 3 100
row yeast-dip 0.9 0.04 3 1
row human-string-pc2p 0.8 0.5 3 100
row yeast-biogrid 1.0 0.5 3 10
