# Runs that stop early: the limits, which say so, and an interrupt, which stops the search and
# reaches R as its interrupt condition.

# A graph whose search runs for minutes, writing groups all the while: every vertex of a
# random graph a query vertex.
dense_graph <- function() igraph::sample_gnp(2000, 0.02)

test_that("max_results and time_limit end the run with the groups found until then", {
  g <- dense_graph()
  expect_warning(first <- quasi_cliques(g, 0.6, max_results = 25),
                 "max_results=25 stopped the search: the sets are the first of the complete run, not all of them",
                 fixed = TRUE)
  expect_length(first, 25)
  expect_false(attr(first, "complete"))
  expect_identical(attr(first, "stop_reason"), "max_results")
  expect_warning(timed <- quasi_cliques(g, 0.6, time_limit = 0.2),
                 "^time_limit=0.2 stopped the search after [0-9]+ sets: the result is not complete$")
  expect_false(attr(timed, "complete"))
  expect_identical(attr(timed, "stop_reason"), "time_limit")
  # The first groups of a limited run are the first of the complete run's order.
  expect_identical(unclass(timed)[seq_len(min(25, length(timed)))],
                   unclass(first)[seq_len(min(25, length(timed)))])
})

test_that("an interrupt stops the search and is R's interrupt condition", {
  skip_on_os("windows")
  work <- tempfile()
  dir.create(work)
  on.exit(unlink(work, recursive = TRUE))
  started <- file.path(work, "started")
  outcome <- file.path(work, "outcome")
  script <- file.path(work, "search.R")
  writeLines(c(
    "library(korvex)",
    "set.seed(1)",
    "g <- igraph::sample_gnp(2000, 0.02)",
    sprintf("writeLines(as.character(Sys.getpid()), %s)", deparse(started)),
    "result <- tryCatch({",
    "  quasi_cliques(g, 0.6, threads = 2)",
    "  'finished'",
    "}, interrupt = function(condition) 'interrupted')",
    sprintf("writeLines(result, %s)", deparse(outcome))), script)
  # setsid keeps the shell's own handling of SIGINT for background jobs away from the child.
  system2(file.path(R.home("bin"), "Rscript"), c("--vanilla", script), wait = FALSE,
          stdout = FALSE, stderr = FALSE)
  wait_for <- function(path, seconds) {
    deadline <- Sys.time() + seconds
    while (!file.exists(path) && Sys.time() < deadline) Sys.sleep(0.05)
    file.exists(path)
  }
  expect_true(wait_for(started, 60))
  Sys.sleep(1)  # well inside the search, which runs for minutes
  pid <- as.integer(readLines(started))
  expect_true(tools::pskill(pid, tools::SIGINT))
  # Generous: the search stops within a second, but the machine may be busy.
  expect_true(wait_for(outcome, 30))
  expect_identical(readLines(outcome), "interrupted")
  tools::pskill(pid, tools::SIGKILL)
})
