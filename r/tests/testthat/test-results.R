# The groups and their order are those of the command line, whatever form the graph comes in.

#  0 --- 1        the worked example: the triangle {0, 1, 2} and the edge {2, 3}
#   \   /
#     2 --- 3
worked <- matrix(c(0, 1, 0, 2, 1, 2, 2, 3), ncol = 2, byrow = TRUE)

test_that("the worked example gives the sets of both searches in their order", {
  cases <- list(
    list(args = list(gamma = 0.5, mu = 0.5, queries = 0), want = list(c(0L, 2L), c(0L, 1L))),
    list(args = list(gamma = 1), want = list(c(3L, 2L), c(0L, 1L, 2L))),
    list(args = list(gamma = 1, engine = "classic"), want = list(c(0L, 1L, 2L), c(2L, 3L))),
    list(args = list(gamma = 1, min_size = 3), want = list(c(0L, 1L, 2L))))
  for (case in cases) {
    found <- suppressWarnings(do.call(quasi_cliques, c(list(worked), case$args)))
    expect_identical(bare(found), case$want, label = deparse(case$args))
    expect_true(attr(found, "complete"))
    expect_null(attr(found, "stop_reason"))
  }
})

test_that("every form of one graph gives the same groups as its labels", {
  named <- data.frame(from = c("a", "a", "b", "c"), to = c("b", "c", "c", "d"))
  want <- list(c("d", "c"), c("a", "b", "c"))
  file <- tempfile(fileext = ".txt")
  on.exit(unlink(file))
  writeLines(paste(named$from, named$to), file)
  forms <- list(
    frame = named,
    frame_other_names = data.frame(x = named$from, y = named$to, weight = 1:4),
    factors = data.frame(from = factor(named$from), to = factor(named$to)),
    matrix = as.matrix(named),
    igraph = igraph::graph_from_data_frame(named, directed = FALSE),
    file = file)
  for (name in names(forms)) {
    expect_identical(bare(quasi_cliques(forms[[name]], 1)), want, label = name)
  }
  # Without names: igraph's vertex ids from 1; a numbered graph file's numbers from 0.
  unnamed <- igraph::make_graph(c(1, 2, 1, 3, 2, 3, 3, 4), directed = FALSE)
  expect_identical(bare(quasi_cliques(unnamed, 1)), list(c(4L, 3L), c(1L, 2L, 3L)))
  numbered <- tempfile(fileext = ".txt")
  on.exit(unlink(numbered), add = TRUE)
  writeLines(c("4 4", "0 1", "0 2", "1 2", "2 3"), numbered)
  expect_identical(bare(quasi_cliques(numbered, 1)), list(c(3L, 2L), c(0L, 1L, 2L)))
  # Numbers as text name the same vertices, as in a query file.
  expect_identical(suppressWarnings(quasi_cliques(numbered, 0.5, mu = 0.5, queries = "3")),
                   suppressWarnings(quasi_cliques(numbered, 0.5, mu = 0.5, queries = 3)))
  expect_identical(suppressWarnings(quasi_cliques(worked, 0.5, mu = 0.5, queries = "0")),
                   suppressWarnings(quasi_cliques(worked, 0.5, mu = 0.5, queries = 0)))
  # Queries by name, by id and as an igraph vertex sequence.
  g <- forms$igraph
  by_name <- suppressWarnings(quasi_cliques(g, 0.5, mu = 0.5, queries = "d"))
  expect_identical(bare(by_name), list(c("d", "c")))
  expect_identical(suppressWarnings(quasi_cliques(g, 0.5, mu = 0.5, queries = 4)), by_name)
  expect_identical(suppressWarnings(quasi_cliques(g, 0.5, mu = 0.5, queries = igraph::V(g)["d"])),
                   by_name)
})

test_that("the bundled example gives the command line's groups as a file, a table and igraph", {
  edges <- example_file("edges_weighted.txt")
  queries <- sub(" .*", "", grep("^[^#]", readLines(example_file("queries.txt")), value = TRUE))
  table <- read_edges(edges)
  for (engine in c("fast", "classic")) {
    want <- command_line_groups(edges, 0.9, mu = 0.01, queries = queries, min_size = 5,
                                engine = engine)
    expect_gt(length(want), 10)
    # igraph's vertex order is the graph's numbering: in order of first appearance it is the
    # command line's; in graph_from_data_frame's own order the groups are the same sets.
    in_order <- unique(c(rbind(table[[1]], table[[2]])))
    forms <- list(file = edges, table = table,
                  igraph = igraph::graph_from_data_frame(table, directed = FALSE,
                                                         vertices = in_order))
    for (name in names(forms)) {
      found <- quasi_cliques(forms[[name]], 0.9, mu = 0.01, queries = queries, min_size = 5,
                             engine = engine)
      expect_identical(bare(found), want, label = paste(name, engine))
    }
    own_order <- quasi_cliques(igraph::graph_from_data_frame(table, directed = FALSE), 0.9,
                               mu = 0.01, queries = queries, min_size = 5, engine = engine)
    as_sets <- function(groups) sort(vapply(groups, function(g) paste(sort(g), collapse = " "), ""))
    expect_identical(as_sets(own_order), as_sets(want))
  }
  # Every vertex a query vertex.
  want <- command_line_groups(edges, 1, min_size = 5)
  expect_gt(length(want), 1000)
  expect_identical(bare(quasi_cliques(table, 1, min_size = 5)), want)
})

test_that("yeast-biogrid around five proteins gives the command line's groups, on threads too", {
  edges <- data_file("yeast-biogrid", "edges.txt")
  queries <- c("YDL140C", "YGR274C", "YER022W", "YDR448W", "YOL021C")
  want <- command_line_groups(edges, 0.9, mu = 0.2, queries = queries, min_size = 4)
  expect_gt(length(want), 100)
  table <- read_edges(edges)
  # Nearly every group has the five members mu 0.2 allows with one query vertex, and says so.
  cap <- "groups have the most members mu 0.2 allows for their query vertices"
  expect_warning(found <- quasi_cliques(table, 0.9, mu = 0.2, queries = queries, min_size = 4),
                 cap)
  expect_identical(bare(found), want)
  expect_warning(found <- quasi_cliques(edges, 0.9, mu = 0.2, queries = queries, min_size = 4,
                                        threads = 4), cap)
  expect_identical(bare(found), want)
  classic <- command_line_groups(edges, 0.9, mu = 0.2, queries = queries, min_size = 4,
                                 engine = "classic")
  found <- suppressWarnings(quasi_cliques(table, 0.9, mu = 0.2, queries = queries, min_size = 4,
                                          engine = "classic", threads = 3))
  expect_identical(bare(found), classic)
})
