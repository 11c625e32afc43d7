# quasi_cliques: the caller's graph (igraph graph, data frame, two-column matrix or file path)
# numbered for the search, its arguments checked with the command line's and the Python
# module's texts, and the search run by the compiled glue on a thread of its own.

# mu of a run with every vertex a query vertex and no mu, as on the command line (the run
# interface's all_queries_mu): such a run's groups do not depend on mu, and the search is far
# slower at mu 1 than below it.
all_queries_mu <- 0.5
# The most searching threads a run may ask for, refused before any is started.
max_threads <- 4096

stop_plain <- function(...) stop(paste0(...), call. = FALSE)

# How a value is shown in a message: R's own printed form of a short value.
shown <- function(value) {
  text <- paste(deparse(value, width.cutoff = 60L), collapse = " ")
  if (nchar(text) > 60L) paste0(substr(text, 1L, 60L), "...") else text
}

real_parameter <- function(value, name) {
  if (!is.numeric(value) || length(value) != 1L) {
    stop_plain(name, " must be a number, not ", shown(value))
  }
  as.double(value)
}

# A whole number, or an error naming the parameter; NULL stays NULL. Its range is checked with
# the others.
whole_parameter <- function(value, name) {
  if (is.null(value)) return(NULL)
  if (!is.numeric(value) || length(value) != 1L || is.na(value) || value != trunc(value)) {
    stop_plain(name, " must be a positive whole number, not ", shown(value))
  }
  as.double(value)
}

# The checked parameters of a call, as a list for the glue: the types here, the ranges by the
# run interface in its order (gamma, mu, min_size, max_results, time_limit, threads), with its
# texts, which are the command line's.
search_parameters <- function(gamma, mu, queries, min_size, threads, max_results, time_limit,
                              engine) {
  gamma <- real_parameter(gamma, "gamma")
  if (!is.null(mu)) mu <- real_parameter(mu, "mu")
  min_size <- if (is.null(min_size)) 1 else whole_parameter(min_size, "min_size")
  max_results <- whole_parameter(max_results, "max_results")
  if (!is.null(time_limit)) time_limit <- real_parameter(time_limit, "time_limit")
  threads <- whole_parameter(threads, "threads")
  every_vertex <- is.null(queries)
  # -1 is the run interface's "no limit": a max_results below 1 is refused here, after the
  # parameters that come before it.
  if (!is.null(max_results) && max_results < 1) {
    problem <- .korvex_check_parameters(gamma, if (is.null(mu)) NA_real_ else mu, every_vertex,
                                        min_size, -1, -1, 1)
    if (!is.null(problem)) stop_plain(problem)
    stop_plain("max_results must be a positive whole number, not ", shown(max_results))
  }
  problem <- .korvex_check_parameters(
    gamma, if (is.null(mu)) NA_real_ else mu, every_vertex, min_size,
    if (is.null(max_results)) -1 else max_results, if (is.null(time_limit)) -1 else time_limit,
    if (is.null(threads)) 1 else threads)
  if (!is.null(problem)) stop_plain(problem)
  if (!is.null(threads) && (threads < 1 || threads > max_threads)) {
    stop_plain("threads must be a positive whole number at most ", max_threads, ", not ",
               shown(threads))
  }
  if (!is.character(engine) || length(engine) != 1L || is.na(engine) ||
      !(engine %in% c("fast", "classic"))) {
    stop_plain("engine must be \"fast\" or \"classic\", not ", shown(engine))
  }
  list(gamma = gamma, mu = if (is.null(mu)) all_queries_mu else mu, min_size = min_size,
       threads = if (is.null(threads)) 1L else as.integer(threads),
       max_results = if (is.null(max_results)) -1 else max_results,
       time_limit = if (is.null(time_limit)) -1 else time_limit, fast = engine == "fast")
}

# The groups around queries of graph (see man/quasi_cliques.Rd).
quasi_cliques <- function(graph, gamma, mu = NULL, queries = NULL, min_size = 1, threads = NULL,
                          max_results = NULL, time_limit = NULL, engine = "fast") {
  if (missing(graph)) stop_plain("quasi_cliques() needs a graph")
  if (missing(gamma)) stop_plain("quasi_cliques() needs gamma")
  p <- search_parameters(gamma, mu, queries, min_size, threads, max_results, time_limit, engine)
  prepared <- prepare_graph(graph)
  every_vertex <- is.null(queries)
  numbers <- if (every_vertex) {
    seq.int(0L, length.out = prepared$num_vertices)
  } else {
    query_numbers(prepared, queries)
  }
  run <- .korvex_search(prepared$graph, numbers, every_vertex, p$gamma, p$mu, p$min_size,
                        p$threads, p$max_results, p$time_limit, p$fast, prepared$labels)
  groups <- run$sets
  reason <- run$stop_reason
  if (identical(reason, "max_results")) {
    warning("max_results=", format(p$max_results, scientific = FALSE),
            " stopped the search: the sets are the first of the complete run, not all of them",
            call. = FALSE)
  } else if (identical(reason, "time_limit")) {
    warning("time_limit=", format(p$time_limit), " stopped the search after ", length(groups),
            " sets: the result is not complete", call. = FALSE)
  }
  if (!is.null(run$note)) warning(run$note, call. = FALSE)
  structure(groups, complete = is.null(reason), stop_reason = reason)
}
