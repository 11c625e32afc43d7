#!/usr/bin/env bash
# tarnic: wall time and peak memory of the whole check on korvex output for real networks of
# ../shared/data and on a generated file of many lines, and the reading rate of the first pass
# (format check and sizing) on a large generated file that ends in a bad line, so that the run
# stops right after that pass. The build and the generated files stay under bench/work/, which
# git ignores.
#   bench/tarnic.sh [generated MB for the reading rate] [generated lines for the whole check]
# KORVEX_SECONDS (default 60) bounds each korvex run that makes a clique file; TARNIC_BIG=1 adds
# the complete yeast-biogrid output at gamma 0.9, min 10 (long to make, kept once made). The last
# part times --threads 1, 2, 4 and 8 on the complete snap-ca-GrQc output (gamma 0.75, min 10) and
# on that file with planted subsets and repeated lines, and checks that every report is the same.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/tarnic
build=$work/build
megabytes=${1:-200}
lines=${2:-200000}
seconds=${KORVEX_SECONDS:-60}
mkdir -p "$work"

cmake -S "$root" -B "$build" \
  -DKORVEX_COMPONENTS="common;containment-index;graph-store;enumerator;checker" \
  -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex tarnic -j 2 >/dev/null
korvex=$build/apps/korvex
tarnic=$build/apps/tarnic

# A run of tarnic on clique file $2, labelled $1, with the options that follow: lines, MB, wall
# seconds, peak resident MB and the number of report lines.
measure() {
  local label=$1 file=$2 wall kb reports status=0
  shift 2
  /usr/bin/time -f "%e %M" -o "$work/time" "$tarnic" "$@" "$file" >"$work/report" \
    2>"$work/error" || status=$?
  # The last line: time puts a line on the exit status before it when that is not 0.
  read -r wall kb < <(tail -n 1 "$work/time")
  reports=$(wc -l <"$work/report")
  printf '%-30s %9d lines %8.1f MB %7.2f s %8.1f MB peak %7d reports, status %d\n' "$label" \
    "$(wc -l <"$file")" "$(echo "$(stat -c %s "$file") / 1000000" | bc -l)" "$wall" \
    "$(echo "$kb / 1024" | bc -l)" "$reports" "$status"
}

echo "== tarnic on korvex output (gamma 0.8, mu 0.2, at least 3 vertices, 200 query vertices;"
echo "   where korvex runs longer than $seconds s, the lines it wrote until then)"
for name in yeast-dip yeast-biogrid human-string-pc2p; do
  graph=$data/$name/graph.txt
  [[ -f $graph ]] || continue
  out=$work/korvex-$name.txt
  if [[ ! -f $out ]]; then
    n=$(head -c 64 "$graph" | awk 'NR == 1 { print $1 }')
    python3 - "$n" "$work/queries-$name.txt" <<'PY'
import random, sys
n, path = int(sys.argv[1]), sys.argv[2]
query = random.Random(17).sample(range(n), min(n, 200))
with open(path, "w") as f:
    f.write(f"{len(query)}\n" + "\n".join(map(str, query)) + "\n")
PY
    status=0
    timeout "$seconds" "$korvex" "$graph" 0.8 0.2 "$work/queries-$name.txt" "$out.part" 3 \
      >/dev/null || status=$?
    if [[ $status -ne 0 && $status -ne 124 ]]; then
      echo "$name: korvex failed with status $status; skipped"
      continue
    fi
    # Only the complete lines: a stopped run may have written part of a line last. What korvex
    # writes is maximal as a whole, so any prefix of it holds no line contained in another.
    head -n "$(wc -l <"$out.part")" "$out.part" >"$out"
    rm -f "$out.part"
  fi
  measure "$name" "$out"
done

# 601 short lines, one of which holds the largest vertex number korvex can write: the index
# grows with the lines, not with the numbers on them.
largest=$work/largest-vertex.txt
if [[ ! -f $largest ]]; then
  for k in $(seq 1 600); do echo "$((2 * k)) $((2 * k + 1)) $((3 * k))"; done >"$largest"
  echo "2147483647 7" >>"$largest"
fi
echo "== tarnic on 601 lines with the vertex 2147483647"
measure "largest vertex number" "$largest"

# yeast-biogrid at gamma 0.9, mu 0.5, at least 10 vertices, every vertex a query: the complete
# output, several million lines. korvex needs a long time to write it, so it runs only with
# TARNIC_BIG=1 and the file is kept under bench/work/ for later runs.
if [[ ${TARNIC_BIG:-0} == 1 && -f $data/yeast-biogrid/graph.txt ]]; then
  big=$work/korvex-yeast-biogrid-0.9-10.txt
  if [[ ! -f $big ]]; then
    n=$(head -c 64 "$data/yeast-biogrid/graph.txt" | awk 'NR == 1 { print $1 }')
    { echo "$n"; seq 0 $((n - 1)); } >"$work/queries-all-yeast-biogrid.txt"
    /usr/bin/time -f "korvex: %e s wall, %M KB peak" "$korvex" "$data/yeast-biogrid/graph.txt" 0.9 \
      0.5 "$work/queries-all-yeast-biogrid.txt" "$big.part" 10 >/dev/null
    mv "$big.part" "$big"
  fi
  echo "== tarnic on the complete korvex output of yeast-biogrid, gamma 0.9, mu 0.5, min 10"
  measure "yeast-biogrid 0.9 / min 10" "$big"
fi

# Lines of 3 to 10 vertices drawn near a random centre among 10000 vertex numbers, like the
# neighbourhoods korvex writes; every 100th line repeats part of an earlier one.
many=$work/generated-$lines.txt
if [[ ! -f $many ]]; then
  python3 - "$lines" "$many" <<'PY'
import random, sys
count, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(99)
written = []
with open(path, "w") as f:
    for k in range(count):
        if k % 100 == 99:
            line = written[rng.randrange(len(written))][1:]
        else:
            centre = rng.randrange(10000)
            size = rng.randrange(3, 11)
            line = rng.sample(sorted({(centre + d) % 10000 for d in range(-40, 41)}), size)
        if len(line) == 0:
            line = [0]
        written.append(line)
        f.write(" ".join(map(str, line)) + "\n")
PY
fi
echo "== tarnic on a generated file"
measure "generated, $lines lines" "$many"

# About $megabytes MB of lines of 8 vertex numbers below 100000, then a line that is not in the
# format: tarnic reads and checks the whole file once and stops with a message.
large=$work/reading-$megabytes.txt
if [[ ! -f $large ]]; then
  python3 - "$megabytes" "$large" <<'PY'
import random, sys
megabytes, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(5)
block = "".join(" ".join(str(rng.randrange(100000)) for _ in range(8)) + "\n" for _ in range(20000))
with open(path, "w") as f:
    written = 0
    while written < megabytes * 1000000:
        f.write(block)
        written += len(block)
    f.write("1 x\n")
PY
fi
echo "== first pass only (the file ends in a bad line)"
cat "$large" >/dev/null  # read from the page cache, as the later passes would be
measure "reading, $megabytes MB" "$large"
tail -n 1 "$work/time" |
  awk -v size="$(stat -c %s "$large")" '{ printf "  reading rate %.0f MB/s\n", size / 1000000 / $1 }'

# The complete snap-ca-GrQc output at gamma 0.75, min 10 (181,303 lines, all maximal), and a copy
# with 20000 lines that lose one vertex and 5000 repeated lines inserted at random places.
if [[ -f $data/snap-ca-GrQc/graph.txt ]]; then
  grqc=$work/korvex-snap-ca-GrQc-0.75-10.txt
  if [[ ! -f $grqc ]]; then
    "$korvex" --all -g 0.75 --min-size 10 --engine classic -o "$grqc" \
      "$data/snap-ca-GrQc/graph.txt" >/dev/null
  fi
  planted=$work/planted-snap-ca-GrQc-0.75-10.txt
  if [[ ! -f $planted ]]; then
    python3 - "$grqc" "$planted" <<'PY'
import random, sys
rng = random.Random(7)
lines = open(sys.argv[1]).read().split("\n")[:-1]
out = list(lines)
for i in rng.sample(range(len(lines)), 20000):
    v = lines[i].split()
    del v[rng.randrange(len(v))]
    out.insert(rng.randrange(len(out)), " ".join(v))
for i in rng.sample(range(len(lines)), 5000):
    out.insert(rng.randrange(len(out)), lines[i])
open(sys.argv[2], "w").write("\n".join(out) + "\n")
PY
  fi
  echo "== tarnic --threads N (load average: $(cut -d ' ' -f 1-3 /proc/loadavg))"
  for file in "$grqc" "$planted"; do
    for threads in 1 2 4 8; do
      measure "$(basename "$file" .txt), $threads threads" "$file" --threads "$threads"
      if [[ $threads == 1 ]]; then
        cp "$work/report" "$work/report-one-thread"
      elif ! cmp -s "$work/report" "$work/report-one-thread"; then
        echo "  the report differs from the one of 1 thread"
      fi
    done
  done
fi
