\name{as_igraph}
\alias{as_igraph}
\title{The union of groups as an igraph graph}
\description{
The union of the induced subgraphs of \code{graph} on each of \code{groups}, as an undirected
igraph graph that says which groups hold each vertex and each edge.
}
\usage{
as_igraph(groups, graph, queries = NULL)
}
\arguments{
\item{groups}{a list of groups of labels of \code{graph}, as \code{quasi_cliques} returns them.}
\item{graph}{the graph the groups were found in, in any form \code{quasi_cliques} takes.}
\item{queries}{labels of query vertices to mark, or \code{NULL}.}
}
\value{
An igraph graph of the groups' members, in label order of the graph, and of every edge of
\code{graph} between two members of one group. Vertex attributes: \code{name} (the label as
text) and \code{membership} (a list: the indices of the groups, from 1, that hold the vertex),
with \code{query} (logical) when \code{queries} is given; the edge attribute \code{membership}
lists the groups that hold both ends.
}
\examples{
g <- igraph::make_graph("Zachary")
groups <- quasi_cliques(g, 0.9, min_size = 5)
union <- as_igraph(groups, g)
igraph::V(union)$membership[1:3]
}
