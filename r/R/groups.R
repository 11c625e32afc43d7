# What is done with found groups: tarnic's containment check, and the groups' union as an igraph
# graph that says which groups hold each vertex and each edge.

# The containment check of tarnic on a list of sets (see man/contained.Rd).
contained <- function(sets) {
  if (!is.list(sets)) stop_plain("sets must be a list of vectors of labels, not ", shown_class(sets))
  members <- unlist(lapply(sets, function(set) if (is.factor(set)) as.character(set) else set),
                    use.names = FALSE)
  labels <- unique(members)
  if (length(labels) > .Machine$integer.max) {
    stop_plain("The sets hold more than 2147483647 distinct labels")
  }
  # A set's repeated labels are one member.
  numbered <- lapply(sets, function(set) unique(match(set, labels) - 1L))
  pairs <- .korvex_contained(as.integer(unlist(numbered, use.names = FALSE)),
                             as.integer(cumsum(lengths(numbered))), length(labels))
  data.frame(subset = pairs[, 1L], container = pairs[, 2L])
}

# The union of the groups' induced subgraphs of graph (see man/as_igraph.Rd).
as_igraph <- function(groups, graph, queries = NULL) {
  if (!is.list(groups)) {
    stop_plain("groups must be a list of vectors of labels, not ", shown_class(groups))
  }
  prepared <- prepare_graph(graph)
  labels <- prepared$labels
  if (is.null(labels)) labels <- seq.int(0L, length.out = prepared$num_vertices)
  edges <- if (inherits(graph, "igraph")) {
    igraph::as_edgelist(graph, names = FALSE) - 1L
  } else {
    .korvex_graph_edges(prepared$graph)
  }
  # Vertex numbers (from 0) of each group, refused with the query message when unknown.
  members <- lapply(groups, function(group) {
    numbers <- if (is.character(labels)) match(as.character(group), labels) else match(group, labels)
    unknown <- which(is.na(numbers))
    if (length(unknown) > 0L) {
      stop_plain("Group member ", shown(group[[unknown[1L]]]), " is not a vertex of the graph")
    }
    numbers - 1L
  })
  kept <- sort(unique(unlist(members, use.names = FALSE)))
  # Each vertex's groups and each kept edge's groups (both of its ends in the group).
  vertex_groups <- split(rep(seq_along(members), lengths(members)),
                         factor(unlist(members, use.names = FALSE), levels = kept))
  inside <- edges[, 1L] %in% kept & edges[, 2L] %in% kept & edges[, 1L] != edges[, 2L]
  low <- pmin(edges[inside, 1L], edges[inside, 2L])
  high <- pmax(edges[inside, 1L], edges[inside, 2L])
  once <- !duplicated(cbind(low, high))
  low <- match(low[once], kept)
  high <- match(high[once], kept)
  edge_groups <- unname(Map(intersect, vertex_groups[low], vertex_groups[high]))
  keep <- lengths(edge_groups) > 0L
  position <- rbind(low[keep], high[keep])
  edge_groups <- edge_groups[keep]
  result <- igraph::make_empty_graph(n = length(kept), directed = FALSE)
  result <- igraph::add_edges(result, as.vector(position))
  result <- igraph::set_vertex_attr(result, "name", value = as.character(labels[kept + 1L]))
  result <- igraph::set_vertex_attr(result, "membership", value = unname(vertex_groups))
  if (!is.null(queries)) {
    query <- query_numbers(prepared, queries)
    result <- igraph::set_vertex_attr(result, "query", value = kept %in% query)
  }
  igraph::set_edge_attr(result, "membership", value = edge_groups)
}
