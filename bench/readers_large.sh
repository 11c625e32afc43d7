#!/usr/bin/env bash
# Reading speed of the edge-list path on large generated files, the current tree against a
# baseline commit, both built here side by side: SNAP-style files of 2 million vertices with
# integer ids that are not contiguous (tabs, '#' comment lines, every edge in both directions,
# lines in order of their first id), one with uniform random edges (the worst case for every
# table) and one whose edges join vertices near each other in id order; and a STRING-style file
# of a million text names like 9606.ENSP00000354587 with a header and a score column.
# read_input_bench times readers::read_input alone (best of 3) and prints a fingerprint of the
# graph read, which must be the same for both builds; the korvex columns are the whole named
# command line with one seed no group can reach (median of 3), the search's set-up included.
# Generated files and both builds stay under bench/work/, which git ignores.
#   bench/readers_large.sh [baseline commit]     (default ffbe1f3, before the integer names)
#   bench/readers_large.sh threads [N]
# The second form builds the current tree only and reads each file with read_input on 1 thread,
# on N threads (default 8) and on every core the script may use (best of 3 each; the peak memory
# of one reading, in a process of its own), beside the whole named command line (median of 3),
# which reads on every core.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
work=$root/bench/work/readers
mode=compare
if [[ ${1:-} == threads ]]; then
  mode=threads
  some=${2:-8}
fi
baseline=${1:-ffbe1f3}
mkdir -p "$work"

# build SOURCE BUILD: the read_input benchmark and korvex of the tree at SOURCE.
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF \
    -DKORVEX_BENCH_READ_INPUT=ON >/dev/null
  cmake --build "$2" --target read_input_bench korvex -j 4 >/dev/null
}
base=$work/base-$baseline
if [[ $mode == compare && ! -x $base/build/readers/read_input_bench ]]; then
  rm -rf "$base/src"
  mkdir -p "$base/src"
  git -C "$root" archive "$baseline" | tar -x -C "$base/src"
  # The baseline may predate the benchmark program: give it this tree's one.
  if ! grep -q KORVEX_BENCH_READ_INPUT "$base/src/readers/CMakeLists.txt"; then
    cp "$root/bench/read_input.cpp" "$base/src/bench/"
    sed -n '/^# The reading benchmark of bench\/readers_large.sh/,$p' \
      "$root/readers/CMakeLists.txt" >>"$base/src/readers/CMakeLists.txt"
  fi
  build "$base/src" "$base/build"
fi
current=$work/build-current
build "$root" "$current"

# SNAP style: N vertices, M edges each written in both directions, ids id(u) of awk's u.
snap() {
  local file=$1 kind=$2
  [[ -f $file ]] && return
  awk -v n=2000000 -v m=5000000 -v kind="$kind" 'BEGIN {
    srand(1)
    for (i = 0; i < m; i++) {
      u = int(rand() * n)
      if (kind == "random") { v = int(rand() * n); a = (u * 104729) % 100000007; b = (v * 104729) % 100000007 }
      else { v = (u + 1 + int(rand() * 1000)) % n; a = u * 10 + (u * 7) % 10; b = v * 10 + (v * 7) % 10 }
      print a "\t" b; print b "\t" a
    }
  }' | sort -t "$(printf '\t')" -k1,1n -S 1G >"$file.body"
  { printf '# Undirected graph (each unordered pair of nodes is saved once): generated\n'
    printf '# Nodes: 2000000 Edges: 5000000\n# FromNodeId\tToNodeId\n'
    cat "$file.body"; } >"$file"
  rm "$file.body"
}
snap "$work/snap-random.txt" random
snap "$work/snap-local.txt" local
string=$work/string-names.txt
if [[ ! -f $string ]]; then
  awk -v n=1000000 -v m=1500000 'BEGIN {
    srand(2)
    for (i = 0; i < m; i++) {
      a = sprintf("9606.ENSP%011.0f", (int(rand() * n) * 104729) % 99999999977)
      b = sprintf("9606.ENSP%011.0f", (int(rand() * n) * 104729) % 99999999977)
      s = 150 + int(rand() * 850)
      print a " " b " " s; print b " " a " " s
    }
  }' | sort -k1,1 -S 1G | { echo "protein1 protein2 combined_score"; cat; } >"$string"
fi

# read_input_bench's line and its peak resident MB: name MB vertices lines seconds MB/s print peak
# (bench_line PROGRAM FILE [read_input_bench options])
bench_line() {
  /usr/bin/time -f "%M" -o "$work/time" "$1" "${@:3}" "$2" >"$work/line"
  echo "$(cat "$work/line") $(($(cat "$work/time") / 1024))"
}
# median wall seconds of 3 whole runs of korvex on FILE, querying QUERY, and the peak MB
korvex_run() {
  local runs=() kb=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$1" -g 1 -m 1 -q "$3" --min-size 1000000 --quiet \
      -o "$work/out.txt" "$2"
    read -r seconds kb <"$work/time"
    runs+=("$seconds")
  done
  echo "$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p) $((kb / 1024))"
}

commit="$(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet || echo ' (modified)')"
if [[ $mode == threads ]]; then
  cores=$(nproc)
  echo "commit $commit, $cores cores; read_input best of 3, korvex median of 3; seconds, MB/s, peak MB"
  echo "| file | MB | vertices | edge lines | read_input 1 thread | $some threads | $cores threads | speed-up $some / $cores | korvex | same graph |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for entry in "snap-random.txt 0" "snap-local.txt 0" "string-names.txt 9606.ENSP00000000000"; do
    read -r name query <<<"$entry"
    program=$current/readers/read_input_bench
    read -r _ mb vertices lines s1 r1 f1 _ < <(bench_line "$program" "$work/$name" --threads 1)
    read -r _ _ _ _ s2 r2 f2 _ < <(bench_line "$program" "$work/$name" --threads "$some")
    read -r _ _ _ _ s3 r3 f3 _ < <(bench_line "$program" "$work/$name" --threads 0)
    p1=$(bench_line "$program" "$work/$name" --threads 1 --runs 1 | awk '{print $NF}')
    p2=$(bench_line "$program" "$work/$name" --threads "$some" --runs 1 | awk '{print $NF}')
    p3=$(bench_line "$program" "$work/$name" --threads 0 --runs 1 | awk '{print $NF}')
    read -r k q < <(korvex_run "$current/apps/korvex" "$work/$name" "$query")
    same=no
    [[ $f1 == "$f2" && $f1 == "$f3" ]] && same=yes
    printf '| %s | %s | %s | %s | %s s = %s MB/s, %s MB | %s s = %s MB/s, %s MB | %s s = %s MB/s, %s MB | %.1f / %.1f | %s s, %s MB | %s |\n' \
      "$name" "$mb" "$vertices" "$lines" "$s1" "$r1" "$p1" "$s2" "$r2" "$p2" "$s3" "$r3" "$p3" \
      "$(echo "$s1 / $s2" | bc -l)" "$(echo "$s1 / $s3" | bc -l)" "$k" "$q" "$same"
  done
  exit 0
fi
echo "commit $commit against $baseline; read_input best of 3, korvex median of 3; seconds, MB/s, peak MB"
echo "| file | MB | vertices | edge lines | read_input before | after | korvex before | after | same graph |"
echo "|---|---|---|---|---|---|---|---|---|"
for entry in "snap-random.txt 0" "snap-local.txt 0" "string-names.txt 9606.ENSP00000000000"; do
  read -r name query <<<"$entry"
  read -r _ mb vertices lines s0 r0 f0 p0 < <(bench_line "$base/build/readers/read_input_bench" "$work/$name")
  read -r _ _ _ _ s1 r1 f1 p1 < <(bench_line "$current/readers/read_input_bench" "$work/$name")
  read -r k0 q0 < <(korvex_run "$base/build/enumerator/korvex" "$work/$name" "$query")
  read -r k1 q1 < <(korvex_run "$current/apps/korvex" "$work/$name" "$query")
  same=no
  [[ $f0 == "$f1" ]] && same=yes
  printf '| %s | %s | %s | %s | %s s = %s MB/s, %s MB | %s s = %s MB/s, %s MB | %s s, %s MB | %s s, %s MB | %s |\n' \
    "$name" "$mb" "$vertices" "$lines" "$s0" "$r0" "$p0" "$s1" "$r1" "$p1" "$k0" "$q0" "$k1" "$q1" "$same"
done
