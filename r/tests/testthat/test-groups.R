# tarnic's check on lists of sets, and the groups' union as an igraph graph.

test_that("contained gives every subset with its lowest container, from 1", {
  cases <- list(
    list(sets = list(c(1, 2, 3), c(7, 8), c(2, 3)), subset = 3L, container = 1L),
    list(sets = list(c("a", "b"), c("b", "a")), subset = 1:2, container = 2:1),
    list(sets = list(c("x", "x", "y"), c("y", "x", "z")), subset = 1L, container = 2L),
    list(sets = list(character(), "a"), subset = 1L, container = 2L),
    list(sets = list(1:3, 4:6), subset = integer(), container = integer()),
    list(sets = list(), subset = integer(), container = integer()))
  for (case in cases) {
    expect_identical(contained(case$sets),
                     data.frame(subset = case$subset, container = case$container),
                     label = deparse(case$sets))
  }
  expect_error(contained("a"), "sets must be a list of vectors of labels", fixed = TRUE)
})

test_that("the groups of the command line hold no group of another", {
  edges <- example_file("edges_weighted.txt")
  groups <- quasi_cliques(edges, 0.9, mu = 0.01, queries = c("YDL140C", "YFR004W"), min_size = 3)
  expect_gt(length(groups), 5)
  expect_identical(nrow(contained(groups)), 0L)
  expect_identical(contained(c(groups, list(groups[[2]][-1])))$container, 2L)
})

test_that("an igraph round trip: the union holds each group as it is in the graph", {
  table <- read_edges(example_file("edges_weighted.txt"))
  g <- igraph::graph_from_data_frame(table, directed = FALSE)
  queries <- c("YDL140C", "YOL021C")
  groups <- quasi_cliques(g, 0.9, mu = 0.01, queries = queries, min_size = 5)
  union <- as_igraph(groups, g, queries = queries)
  names <- igraph::V(union)$name
  expect_setequal(names, unique(unlist(groups)))
  expect_identical(sort(names[igraph::V(union)$query]), sort(queries))
  for (k in seq_along(groups)) {
    holding <- names[vapply(igraph::V(union)$membership, function(m) k %in% m, logical(1))]
    expect_setequal(holding, groups[[k]])
    inside <- igraph::induced_subgraph(g, groups[[k]])
    expect_identical(igraph::ecount(igraph::induced_subgraph(union, groups[[k]])),
                     igraph::ecount(inside))
    on_edges <- vapply(igraph::E(union)$membership, function(m) k %in% m, logical(1))
    expect_equal(sum(on_edges), igraph::ecount(inside))
  }
  # Searched again, the union gives every group back.
  again <- quasi_cliques(union, 0.9, mu = 0.01, queries = queries, min_size = 5)
  key <- function(groups) vapply(groups, function(g) paste(sort(g), collapse = " "), "")
  expect_true(all(key(groups) %in% key(again)))
  # Any form of the graph gives the same union.
  from_file <- as_igraph(groups, example_file("edges_weighted.txt"))
  edge_keys <- function(u) {
    e <- igraph::as_edgelist(u)
    sort(paste(pmin(e[, 1], e[, 2]), pmax(e[, 1], e[, 2])))
  }
  expect_identical(edge_keys(from_file), edge_keys(union))
  expect_setequal(igraph::V(from_file)$name, names)
  expect_error(as_igraph(list("NOPE"), g), "Group member \"NOPE\" is not a vertex of the graph",
               fixed = TRUE)
})
