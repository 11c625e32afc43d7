\name{quasi_cliques}
\alias{quasi_cliques}
\title{Maximal quasi-cliques around query vertices}
\description{
Finds the maximal (mu, gamma)-quasi-cliques of an undirected graph that hold at least a share mu
of query vertices: the groups, and their order, that the korvex command line writes for the same
graph and search.
}
\usage{
quasi_cliques(graph, gamma, mu = NULL, queries = NULL, min_size = 1, threads = NULL,
              max_results = NULL, time_limit = NULL, engine = "fast")
}
\arguments{
\item{graph}{an undirected igraph graph (its vertex names, when it has them, are the labels;
  otherwise its vertex ids from 1); a data frame whose columns \code{from} and \code{to} (as
  \code{igraph::graph_from_data_frame} names them), or else its first two columns, hold the ends
  of each edge; a two-column character or numeric matrix of edges; or the path of a graph file in
  any format the command line reads (a numbered graph file gives vertex numbers from 0, an edge
  list gives names). Data frames and matrices number their labels in order of first appearance,
  as the label converter does.}
\item{gamma}{how dense a group is, from 0.5 to 1: every member is adjacent to at least
  gamma x (size - 1) others.}
\item{mu}{the least share of query vertices in a group, above 0 and at most 1 (a group with q
  query vertices has at most q / mu members). Needed when \code{queries} is given; without
  queries every vertex is a query vertex and the search runs at mu 0.5.}
\item{queries}{labels of the query vertices (names, or numbers; for an igraph graph also vertex
  ids or a vertex sequence), or \code{NULL} for every vertex.}
\item{min_size}{the least number of members of a group written.}
\item{threads}{\code{NULL} or 1 for the sequential search; more runs the parallel driver on that
  many threads, with the same groups in the same order.}
\item{max_results}{stop after this many groups (\code{NULL}: no limit).}
\item{time_limit}{stop after this many seconds (\code{NULL}: no limit).}
\item{engine}{\code{"fast"} (the default) or \code{"classic"}, as the command line's
  \code{--engine}.}
}
\details{
The search runs on a thread of its own (and on \code{threads} threads of its own when more are
asked for) while R's thread waits for its groups; an interrupt (Ctrl-C) stops it within a few
thousand search steps and is signalled as R's usual interrupt condition.

Values out of range are refused with the command line's texts ("Gamma must be between 0.5 and
1", "Mu must be a positive real less than or equal to 1"); a query label that is no vertex of
the graph is refused with the closest names of the graph. A limit that stops the search, and
groups that reach mu's size cap, are warned of.
}
\value{
A list of groups, each a vector of labels (a query vertex first): character vectors for names,
integer vectors for vertex ids or numbers. Its attribute \code{complete} is \code{FALSE} when
\code{max_results} or \code{time_limit} stopped the search, and \code{stop_reason} then says
which (\code{"max_results"} or \code{"time_limit"}); \code{NULL} for a complete run.
}
\examples{
edges <- matrix(c(0, 1, 0, 2, 1, 2, 2, 3), ncol = 2, byrow = TRUE)
quasi_cliques(edges, gamma = 0.5, mu = 0.5, queries = 0)
g <- igraph::make_graph("Zachary")
groups <- quasi_cliques(g, 0.9, min_size = 5)
attr(groups, "complete")
}
