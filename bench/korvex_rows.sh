# The rows of the korvex search benchmarks, sourced by bench/korvex.sh and bench/korvex_vs.sh:
# for each graph folder named (all of $data when none), every vertex as a query vertex at gamma
# 1, 0.9 and 0.75 with mu 0.5, and ten query vertices spread over the numbering at gamma 0.9
# with mu $small_mu. The query files are made once under $work.
#   for_each_row FUNCTION [graph folder names ...]
# calls FUNCTION NAME GRAPH QUERIES GAMMA MU LABEL for every row; needs $data, $work, $small_mu.
for_each_row() {
  local run=$1 graphs=() graph name n all small gamma
  shift
  if [[ $# -gt 0 ]]; then
    for name in "$@"; do graphs+=("$data/$name/graph.txt"); done
  else
    graphs=("$data"/*/graph.txt)
  fi
  for graph in "${graphs[@]}"; do
    [[ -f $graph ]] || continue
    name=$(basename "$(dirname "$graph")")
    n=$(head -c 64 "$graph" | awk 'NR == 1 { print $1 }')
    all=$work/all-$name.txt
    small=$work/small-$name.txt
    [[ -f $all ]] || { echo "$n"; seq 0 $((n - 1)); } >"$all"
    [[ -f $small ]] || { echo 10; for i in $(seq 0 9); do echo $((i * n / 10)); done; } >"$small"
    for gamma in 1 0.9 0.75; do
      "$run" "$name" "$graph" "$all" "$gamma" 0.5 "all $n"
    done
    "$run" "$name" "$graph" "$small" 0.9 "$small_mu" "10"
  done
}
