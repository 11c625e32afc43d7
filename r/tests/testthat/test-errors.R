# Refusals: the texts of the command line and the Python module, as R errors.

#  a --- b        a triangle with a tail
#   \   /
#     c --- d
triangle <- data.frame(from = c("a", "a", "b", "c"), to = c("b", "c", "c", "d"))

test_that("arguments out of range are refused with the command line's texts", {
  cases <- list(
    list(args = list(gamma = 0.4), text = "Gamma must be between 0.5 and 1"),
    list(args = list(gamma = NaN), text = "Gamma must be between 0.5 and 1"),
    list(args = list(gamma = "0.9"), text = "gamma must be a number, not \"0.9\""),
    list(args = list(gamma = 0.9, mu = 0), text = "Mu must be a positive real less than or equal to 1"),
    list(args = list(gamma = 0.9, mu = 1.5), text = "Mu must be a positive real less than or equal to 1"),
    list(args = list(gamma = 0.9, queries = "a"),
         text = "mu is required unless every vertex is a query vertex: the least share of query vertices in a group, above 0 and at most 1"),
    list(args = list(gamma = 0.3, queries = "a"), text = "Gamma must be between 0.5 and 1"),
    list(args = list(gamma = 0.9, min_size = 0), text = "min_size must be a positive whole number, not 0"),
    list(args = list(gamma = 0.9, min_size = 2.5), text = "min_size must be a positive whole number, not 2.5"),
    list(args = list(gamma = 0.9, threads = 0), text = "threads must be a positive whole number at most 4096, not 0"),
    list(args = list(gamma = 0.9, threads = 5000), text = "threads must be a positive whole number at most 4096, not 5000"),
    list(args = list(gamma = 0.9, threads = 1.5), text = "threads must be a positive whole number, not 1.5"),
    list(args = list(gamma = 0.9, mu = 2, min_size = 0), text = "Mu must be a positive real less than or equal to 1"),
    list(args = list(gamma = 0.9, max_results = -1), text = "max_results must be a positive whole number, not -1"),
    list(args = list(gamma = 0.9, time_limit = 0), text = "time_limit must be a positive number of seconds, not 0"),
    list(args = list(gamma = 0.9, engine = "slow"), text = "engine must be \"fast\" or \"classic\", not \"slow\""))
  for (case in cases) {
    expect_error(do.call(quasi_cliques, c(list(triangle), case$args)), case$text, fixed = TRUE,
                 label = deparse(case$args))
  }
})

test_that("an unknown query is refused with the closest names of the graph", {
  proteins <- data.frame(from = c("RPN11", "RPN11", "RPN12"), to = c("RPN12", "RPN10", "RPN10"))
  expect_error(quasi_cliques(proteins, 0.9, mu = 0.5, queries = c("RPN11", "RPN13")),
               "Query vertex 'RPN13' is not a vertex of the graph; the closest names are 'RPN11', 'RPN12', 'RPN10'",
               fixed = TRUE)
  expect_error(quasi_cliques(proteins, 0.9, mu = 0.5, queries = "XYZZY"),
               "^Query vertex 'XYZZY' is not a vertex of the graph$")
  unnamed <- igraph::make_graph(c(1, 2, 2, 3), directed = FALSE)
  expect_error(quasi_cliques(unnamed, 0.9, mu = 0.5, queries = 4),
               "Query vertex 4 is not a vertex of the graph", fixed = TRUE)
  numbered <- tempfile()
  on.exit(unlink(numbered))
  writeLines(c("3 2", "0 1", "1 2"), numbered)
  expect_error(quasi_cliques(numbered, 0.9, mu = 0.5, queries = 3),
               "Query vertex 3 is not a vertex of the graph", fixed = TRUE)
})

test_that("graphs of no known form, directed graphs, missing ends and bad files are refused", {
  expect_error(quasi_cliques(list(1, 2), 0.9),
               "graph must be an igraph graph, a data frame, a two-column matrix or the path of a graph file, not an object of class \"list\"",
               fixed = TRUE)
  expect_error(quasi_cliques(igraph::make_graph(c(1, 2), directed = TRUE), 0.9),
               "The graph is directed", fixed = TRUE)
  gap <- data.frame(from = c("a", "b"), to = c("b", NA))
  expect_error(quasi_cliques(gap, 0.9),
               "Row 2 of the edge table has no value in column 'to' (NA): every edge needs both ends",
               fixed = TRUE)
  expect_error(quasi_cliques(matrix(1:6, ncol = 3), 0.9), "An edge matrix has two columns",
               fixed = TRUE)
  expect_error(quasi_cliques(data.frame(a = 1:3), 0.9),
               "The edge table needs two columns, the ends of each edge", fixed = TRUE)
  missing <- file.path(tempdir(), "no-such-graph.txt")
  expect_error(quasi_cliques(missing, 0.9),
               paste0("Unable to open \"", missing, "\": No such file or directory"), fixed = TRUE)
  # The reader's own text: gzip data cut short.
  half <- tempfile(fileext = ".gz")
  on.exit(unlink(half))
  writeBin(as.raw(c(0x1f, 0x8b, 0x08, 0, 0, 0, 0, 0, 0, 3)), half)
  expect_error(quasi_cliques(half, 0.9),
               paste0("Error reading \"", half, "\": compressed data ends early"), fixed = TRUE)
})
