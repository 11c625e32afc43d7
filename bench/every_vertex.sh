# Shell functions of the scripts that run korvex with every vertex a query vertex; sourced, with
# $data (the data folder) and $work (the script's folder under bench/work) set.

# The query file of every vertex of graph folder $1 in vertex order, count first; written once.
all_queries() {
  local file=$work/all-$1.txt n
  n=$(head -c 64 "$data/$1/graph.txt" | awk 'NR == 1 { print $1 }')
  [[ -f $file ]] || { echo "$n"; seq 0 $((n - 1)); } >"$file"
  echo "$file"
}

# The median of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
