#!/usr/bin/env bash
# The R package's cost against the command line on one run of about 10^5 groups: snap-email-Enron,
# gamma 0.9, min size 16, every vertex a query vertex (103,382 groups), on 1 and on 4 search
# threads (the named command line's default is every core, the package's one thread, so each
# side is given the count). One R session alternates, run by run, the korvex command line
# writing its output file (started with system2, so its process start counts, as a user's run's
# does), quasi_cliques on the same file returning the whole list of groups, and quasi_cliques on
# the graph as an igraph graph (its conversion to the search's numbering included, igraph's own
# reading of the file not); medians of the wall times. The package is installed under
# bench/work/r/lib from r/.
#   bench/r_package.sh [graph folder name] [gamma] [minimum size] [runs]
# Environment: KORVEX_DATA (the data folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data=${KORVEX_DATA:-$root/../shared/data}
folder=$data/${1:-snap-email-Enron}
gamma=${2:-0.9}
min_size=${3:-16}
runs=${4:-9}
work=$root/bench/work/r
build=$work/build
mkdir -p "$work/lib"

cmake -S "$root" -B "$build" -DKORVEX_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target korvex -j 4 >/dev/null
KORVEX_R_BUILD_DIR="$work/r-build" KORVEX_BUILD_JOBS=4 \
  R CMD INSTALL --no-test-load --library="$work/lib" "$root/r" >"$work/install.log" 2>&1

R_LIBS="$work/lib" Rscript - "$build/apps/korvex" "$folder/graph.txt" "$gamma" "$min_size" \
  "$runs" "$work/out.txt" <<'R'
library(korvex)
arguments <- commandArgs(TRUE)
program <- arguments[1]; graph <- arguments[2]; gamma <- as.numeric(arguments[3])
min_size <- as.numeric(arguments[4]); runs <- as.integer(arguments[5]); output <- arguments[6]
edges <- read.table(graph, skip = 1)
g <- igraph::graph_from_edgelist(as.matrix(edges) + 1, directed = FALSE)
g <- igraph::add_vertices(g, as.integer(readLines(graph, 1L) |> strsplit(" ") |> unlist())[1] -
                            igraph::vcount(g))
wall <- function(expression) system.time(expression)[["elapsed"]]
for (threads in c(1, 4)) {
  times <- matrix(NA_real_, runs, 3, dimnames = list(NULL, c("command line", "path", "igraph")))
  for (run in seq_len(runs)) {
    times[run, 1] <- wall(system2(program, c("--quiet", "--gamma", gamma, "--min-size", min_size,
                                             "--all", "--threads", threads, "--output", output,
                                             graph)))
    times[run, 2] <- wall(path_groups <- quasi_cliques(graph, gamma, min_size = min_size,
                                                       threads = threads))
    times[run, 3] <- wall(igraph_groups <- quasi_cliques(g, gamma, min_size = min_size,
                                                         threads = threads))
  }
  written <- length(readLines(output))
  stopifnot(length(path_groups) == written, length(igraph_groups) == written)
  medians <- apply(times, 2, median)
  cat(sprintf("\n%d groups, %d threads, %d runs each, alternating\n", written, threads, runs))
  cat("| call | median wall s | min | max | against the command line |\n|---|---|---|---|---|\n")
  for (k in 1:3) {
    cat(sprintf("| %s | %.3f | %.3f | %.3f | %.3f |\n", colnames(times)[k], medians[k],
                min(times[, k]), max(times[, k]), medians[k] / medians[1]))
  }
}
R
