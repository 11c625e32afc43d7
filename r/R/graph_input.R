# The graphs a caller hands the package, numbered for the search: an igraph graph in its vertex
# order, a data frame or a two-column matrix in order of first appearance (the label
# converter's numbering, so that the groups and their order are the command line's on the
# converted file), a graph file as the command line reads it. Each comes with the labels that
# the groups are given back in, and query labels are turned into vertex numbers.

# The prepared graph: list(graph = the glue's graph, num_vertices, labels, kind) where labels[v + 1]
# is vertex v's label (NULL for a numbered graph file: the numbers are the labels) and kind is
# "igraph", "table" or "file".
prepare_graph <- function(graph) {
  if (inherits(graph, "igraph")) return(igraph_graph(graph))
  if (is.data.frame(graph)) return(table_graph(edge_columns_of_frame(graph), "table"))
  if (is.matrix(graph)) return(table_graph(edge_columns_of_matrix(graph), "matrix"))
  if (is.character(graph) && length(graph) == 1L && !is.na(graph)) return(file_graph(graph))
  stop_plain("graph must be an igraph graph, a data frame, a two-column matrix or the path of a ",
             "graph file, not ", shown_class(graph))
}

shown_class <- function(value) {
  paste0("an object of class \"", paste(class(value), collapse = "\", \""), "\"")
}

igraph_graph <- function(graph) {
  if (igraph::is_directed(graph)) {
    stop_plain("The graph is directed; quasi-cliques are found in undirected graphs (pass ",
               "igraph::as.undirected(graph))")
  }
  n <- igraph::vcount(graph)
  ends <- as.vector(t(igraph::as_edgelist(graph, names = FALSE))) - 1L
  names <- igraph::vertex_attr(graph, "name")
  labels <- if (is.null(names)) seq_len(n) else as.character(names)
  list(graph = .korvex_numbered_graph(n, as.integer(ends)), num_vertices = n, labels = labels,
       kind = "igraph")
}

# The two end columns of a data frame: those named from and to (as igraph's
# graph_from_data_frame names them) where both exist, the first two otherwise.
edge_columns_of_frame <- function(frame) {
  columns <- names(frame)
  chosen <- if (all(c("from", "to") %in% columns)) c("from", "to") else {
    if (ncol(frame) < 2L) stop_plain("The edge table needs two columns, the ends of each edge")
    columns[1:2]
  }
  rows <- row.names(frame)
  for (column in chosen) {
    missing <- which(is.na(frame[[column]]))
    if (length(missing) > 0L) {
      stop_plain("Row ", rows[missing[1L]], " of the edge table has no value in column '", column,
                 "' (NA): every edge needs both ends")
    }
  }
  list(frame[[chosen[1L]]], frame[[chosen[2L]]])
}

edge_columns_of_matrix <- function(matrix) {
  if (ncol(matrix) != 2L || !(is.character(matrix) || is.numeric(matrix))) {
    stop_plain("An edge matrix has two columns of names or numbers, the ends of each edge, not ",
               ncol(matrix), " columns of type ", typeof(matrix))
  }
  for (column in 1:2) {
    missing <- which(is.na(matrix[, column]))
    if (length(missing) > 0L) {
      stop_plain("Row ", missing[1L], " of the edge matrix has no value in column ", column,
                 " (NA): every edge needs both ends")
    }
  }
  list(matrix[, 1L], matrix[, 2L])
}

# The labels of two end columns, of one type: names (character) unless both are numbers; whole
# numbers in R's integer range become integers.
common_labels <- function(from, to) {
  if (is.factor(from)) from <- as.character(from)
  if (is.factor(to)) to <- as.character(to)
  if (is.numeric(from) && is.numeric(to)) {
    both <- c(from, to)
    if (is.double(both) && all(both == trunc(both)) && all(abs(both) <= .Machine$integer.max)) {
      return(list(as.integer(from), as.integer(to)))
    }
    return(list(from, to))
  }
  list(as.character(from), as.character(to))
}

table_graph <- function(ends, kind) {
  ends <- common_labels(ends[[1L]], ends[[2L]])
  # Both ends of edge 1, then of edge 2, ...: the order in which the label converter meets them.
  interleaved <- c(rbind(ends[[1L]], ends[[2L]]))
  labels <- unique(interleaved)
  if (length(labels) > .Machine$integer.max) stop_plain("The graph has more than 2147483647 vertices")
  numbers <- match(interleaved, labels) - 1L
  list(graph = .korvex_numbered_graph(length(labels), numbers), num_vertices = length(labels),
       labels = labels, kind = kind)
}

file_graph <- function(path) {
  read <- .korvex_read_graph(path.expand(path))
  list(graph = read$graph, num_vertices = read$num_vertices, labels = read$names, kind = "file")
}

# The vertex numbers (from 0) of queries, in their order: labels of the graph; for an igraph
# graph also vertex ids (from 1) or an igraph vertex sequence. An unknown label is refused with
# the closest names of the graph.
query_numbers <- function(prepared, queries) {
  if (inherits(queries, "igraph.vs")) {
    return(as.integer(queries) - 1L)
  }
  if (is.factor(queries)) queries <- as.character(queries)
  if (!(is.character(queries) || is.numeric(queries)) || anyNA(queries)) {
    stop_plain("queries must be labels of the graph's vertices (names or numbers), not ",
               shown(queries))
  }
  labels <- prepared$labels
  if (is.character(queries) && !is.character(labels)) {
    # Numbers written as text ("3"), as a query file gives them: the numbers they write.
    as_numbers <- suppressWarnings(as.numeric(queries))
    if (!anyNA(as_numbers)) queries <- as_numbers
  }
  numbers <- if (is.null(labels)) {
    # A numbered graph file: the vertex numbers are the labels.
    if (is.numeric(queries)) {
      ifelse(queries == trunc(queries) & queries >= 0 & queries < prepared$num_vertices,
             queries, NA)
    } else {
      rep(NA_integer_, length(queries))
    }
  } else if (prepared$kind == "igraph" && is.numeric(queries)) {
    ifelse(queries == trunc(queries) & queries >= 1 & queries <= prepared$num_vertices,
           queries - 1, NA)
  } else if (is.character(labels)) {
    match(as.character(queries), labels) - 1L
  } else if (is.numeric(queries)) {
    match(queries, labels) - 1L
  } else {
    rep(NA_integer_, length(queries))
  }
  unknown <- which(is.na(numbers))
  if (length(unknown) > 0L) stop_plain(unknown_query_message(prepared, queries[[unknown[1L]]]))
  as.integer(numbers)
}

unknown_query_message <- function(prepared, label) {
  message <- paste0("Query vertex ", if (is.character(label)) paste0("'", label, "'") else label,
                    " is not a vertex of the graph")
  if (!is.character(label) || !is.character(prepared$labels)) return(message)
  near <- .korvex_closest_names(prepared$labels, label)
  if (length(near) == 0L) return(message)
  paste0(message, "; the closest names are ", paste0("'", near, "'", collapse = ", "))
}
