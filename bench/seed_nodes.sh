#!/usr/bin/env bash
# The fast search's work per branch node against the subproblem size, one thread: the small
# subproblems of planted-mid (every vertex a query vertex, the first 3000 seeds), the mid ones
# of snap-email-Eu-core (the first 300 seeds) and the large ones of yeast-biogrid around three
# hub proteins (YJL164C, YMR229C, YDR412W: vertices 1014, 976, 1122 of graph.txt, gamma 0.8,
# mu 0.04, min 4), each seed stopped after the given thread seconds. Prints per row the seeds
# that took 100,000 nodes or more and the table of ns a node by subproblem size (thread time).
# Work files stay in bench/work/seed_nodes/.
#   bench/seed_nodes.sh [seconds a seed]
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
work=$root/bench/work/seed_nodes
limit=${1:-30}
mkdir -p "$work"

# shellcheck source=bench/bench_build.sh
source "$root/bench/bench_build.sh"
bench=$bench_programs/seed_nodes_bench

echo "## planted-mid, gamma 0.9, mu 1, min 10, every vertex (first 3000 seeds)"
"$bench" "$data/planted-mid/graph.txt" 0.9 1 10 "$limit" 3000 all
echo
echo "## snap-email-Eu-core, gamma 0.8, mu 1, min 10, every vertex (first 300 seeds)"
"$bench" "$data/snap-email-Eu-core/graph.txt" 0.8 1 10 "$limit" 300 all
echo
echo "## yeast-biogrid, gamma 0.8, mu 0.04, min 4, YJL164C YMR229C YDR412W"
"$bench" "$data/yeast-biogrid/graph.txt" 0.8 0.04 4 "$limit" 3 1014 976 1122
